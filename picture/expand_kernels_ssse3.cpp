// The 128-bit B, G, R and R, G, B to 32-bit 0xFFRRGGBB kernels for x86-64 CPUs with SSSE3.
#if defined(__x86_64__)

#include <immintrin.h>

#include "picture/expand_kernels.h"
#include "picture/expand_kernels_x86.h"

#define TINTORA_TARGET __attribute__((target("ssse3")))

namespace tintora::x86 {

namespace {

// Four pixels' twelve bytes, from the start of a register, to four 32-bit values whose top byte
// the shuffle zeroes and the OR sets; `Rgb` takes R, G, B triples in place of B, G, R.
template <bool Rgb>
TINTORA_TARGET inline void expandRow(const std::uint8_t* in, std::uint32_t* out,
                                     std::size_t pixels) {
    const __m128i spread =
        Rgb ? _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
            : _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // Blocks of sixteen pixels, 48 bytes in and 64 out, lying wholly within both rows.
    const std::size_t blocks = pixels / 16;
    for (std::size_t i = 0; i < blocks; ++i, in += 48, out += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        // Source bytes 0, 12, 24 and 36 brought to the start of a register.
        const __m128i quads[4] = {a, _mm_alignr_epi8(b, a, 12), _mm_alignr_epi8(c, b, 8),
                                  _mm_srli_si128(c, 4)};
        for (int k = 0; k < 4; ++k) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * k),
                             _mm_or_si128(_mm_shuffle_epi8(quads[k], spread), opaque));
        }
    }
    if (Rgb) {
        expandRgbRowScalar(in, out, pixels % 16);
    } else {
        expandBgrRowScalar(in, out, pixels % 16);
    }
}

}  // namespace

TINTORA_TARGET void expandBgrRowSsse3(const std::uint8_t* bgr, std::uint32_t* out,
                                      std::size_t pixels) {
    expandRow<false>(bgr, out, pixels);
}

TINTORA_TARGET void expandRgbRowSsse3(const std::uint8_t* rgb, std::uint32_t* out,
                                      std::size_t pixels) {
    expandRow<true>(rgb, out, pixels);
}

}  // namespace tintora::x86

#endif
