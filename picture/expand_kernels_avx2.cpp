// The 256-bit B, G, R and R, G, B to 32-bit 0xFFRRGGBB kernels for x86-64 CPUs with AVX2.
#if defined(__x86_64__)

#include <immintrin.h>

#include "picture/expand_kernels.h"
#include "picture/expand_kernels_x86.h"

#define TINTORA_TARGET __attribute__((target("avx2")))

namespace tintora::x86 {
namespace {

// Eight pixels from `from`: a 32-bit permute by `words` puts the first four pixels' 12 bytes at
// the start of the low lane and the next four's at the start of the high lane, since the byte
// shuffle stays within its 16-byte lane; the shuffle then spreads them to 32-bit values whose top
// byte it zeroes and the OR sets.
// `Rgb` takes R, G, B triples in place of B, G, R.
template <bool Rgb>
TINTORA_TARGET inline void expand8(const std::uint8_t* from, __m256i words, std::uint32_t* to) {
    const __m256i spread =
        Rgb ? _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, 2, 1, 0, -1, 5,
                               4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
            : _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3,
                               4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i split = _mm256_permutevar8x32_epi32(loaded, words);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                        _mm256_or_si256(_mm256_shuffle_epi8(split, spread), opaque));
}

template <bool Rgb>
TINTORA_TARGET inline void expandRow(const std::uint8_t* in, std::uint32_t* out,
                                     std::size_t pixels) {
    // Source words 0..5 of a register, or 2..7 for the last eight pixels of a block, whose load
    // may not run past the block.
    const __m256i fromStart = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
    const __m256i fromWord2 = _mm256_setr_epi32(2, 3, 4, 0, 5, 6, 7, 0);
    // Blocks of 32 pixels, 96 bytes in and 128 out, lying wholly within both rows.
    const std::size_t blocks = pixels / 32;
    for (std::size_t i = 0; i < blocks; ++i, in += 96, out += 32) {
        expand8<Rgb>(in, fromStart, out);
        expand8<Rgb>(in + 24, fromStart, out + 8);
        expand8<Rgb>(in + 48, fromStart, out + 16);
        expand8<Rgb>(in + 64, fromWord2, out + 24);
    }
    // Every CPU with AVX2 has SSSE3, whose kernel takes the rest.
    if (Rgb) {
        expandRgbRowSsse3(in, out, pixels % 32);
    } else {
        expandBgrRowSsse3(in, out, pixels % 32);
    }
}

}  // namespace

TINTORA_TARGET void expandBgrRowAvx2(const std::uint8_t* bgr, std::uint32_t* out,
                                     std::size_t pixels) {
    expandRow<false>(bgr, out, pixels);
}

TINTORA_TARGET void expandRgbRowAvx2(const std::uint8_t* rgb, std::uint32_t* out,
                                     std::size_t pixels) {
    expandRow<true>(rgb, out, pixels);
}

}  // namespace tintora::x86

#endif
