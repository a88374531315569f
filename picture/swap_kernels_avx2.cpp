// The 256-bit R, G, B to B, G, R kernel for x86-64 CPUs with AVX2.
#if defined(__x86_64__)

#include <immintrin.h>

#include "picture/swap_kernels_x86.h"

#define TINTORA_TARGET __attribute__((target("avx2")))

namespace tintora::x86 {
namespace {

// A 96-byte block is three registers of two 16-byte chunks each. The byte shuffle stays within
// its chunk, so output chunk k is gathered from source chunks k - 1, k and k + 1, brought into
// line by lane permutes.
constexpr auto kShuffles = [] {
    std::array<std::array<std::int8_t, 32>, 9> all{};
    for (std::size_t r = 0; r < 3; ++r) {
        for (int delta = -1; delta <= 1; ++delta) {
            all[r * 3 + static_cast<std::size_t>(delta + 1)] = laneShuffle<2>(r * 2, delta);
        }
    }
    return all;
}();

TINTORA_TARGET inline __m256i control(std::size_t r, int delta) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
        kShuffles[r * 3 + static_cast<std::size_t>(delta + 1)].data()));
}

TINTORA_TARGET inline __m256i gather(__m256i previous, __m256i current, __m256i next,
                                     __m256i fromPrevious, __m256i fromCurrent, __m256i fromNext) {
    return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(previous, fromPrevious),
                                           _mm256_shuffle_epi8(current, fromCurrent)),
                           _mm256_shuffle_epi8(next, fromNext));
}

}  // namespace

TINTORA_TARGET void swapRedBlueAvx2(const std::uint8_t* rgb, std::uint8_t* bgr,
                                    std::size_t pixels) {
    const __m256i c0p = control(0, -1), c0c = control(0, 0), c0n = control(0, 1);
    const __m256i c1p = control(1, -1), c1c = control(1, 0), c1n = control(1, 1);
    const __m256i c2p = control(2, -1), c2c = control(2, 0), c2n = control(2, 1);
    // Blocks of 32 pixels, 96 bytes, lying wholly within both rows.
    const std::size_t blocks = pixels / 32;
    for (std::size_t i = 0; i < blocks; ++i, rgb += 96, bgr += 96) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rgb));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rgb + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rgb + 64));
        // Chunks (-, 0), (1, 2), (3, 4) and (5, -): each register's lanes one chunk back.
        const __m256i before0 = _mm256_permute2x128_si256(a, a, 0x08);
        const __m256i ab = _mm256_permute2x128_si256(a, b, 0x21);
        const __m256i bc = _mm256_permute2x128_si256(b, c, 0x21);
        const __m256i after2 = _mm256_permute2x128_si256(c, c, 0x81);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(bgr), gather(before0, a, ab, c0p, c0c, c0n));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(bgr + 32), gather(ab, b, bc, c1p, c1c, c1n));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(bgr + 64),
                            gather(bc, c, after2, c2p, c2c, c2n));
    }
    // Every CPU with AVX2 has SSSE3, whose kernel takes the rest.
    swapRedBlueSsse3(rgb, bgr, pixels % 32);
}

}  // namespace tintora::x86

#endif
