// Storing 32 pixels' 16-bit R, G and B values as 96 bytes of R, G, B triples, for the 256-bit
// conversion kernels.
#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>

namespace tintora::x86 {

// Repeats a 16-byte shuffle pattern in both 128-bit lanes.
#define TINTORA_STORE_LANES(...) _mm256_setr_epi8(__VA_ARGS__, __VA_ARGS__)

// The values of pixels 0-7 and 16-23 come in red0, green0 and blue0 (one 128-bit lane each), those
// of pixels 8-15 and 24-31 in red8, green8 and blue8. Values outside 0..255 are clamped.
__attribute__((target("avx2"))) inline void storeThirtyTwoPixels(__m256i red0, __m256i green0,
                                                                 __m256i blue0, __m256i red8,
                                                                 __m256i green8, __m256i blue8,
                                                                 std::uint8_t* rgb) {
    constexpr char kZ = -1;  // a shuffle index that yields a zero byte
    // The saturating pack is the clamp to 0..255. Per lane: R and G of pixels 0-7, of pixels
    // 8-15, and B of all sixteen, one byte per pixel and channel; each 16-byte run of output
    // gathers its bytes from them.
    const __m256i redGreen0 = _mm256_packus_epi16(red0, green0);
    const __m256i redGreen8 = _mm256_packus_epi16(red8, green8);
    const __m256i blue = _mm256_packus_epi16(blue0, blue8);
    const __m256i run0 = _mm256_or_si256(
        _mm256_shuffle_epi8(
            redGreen0, TINTORA_STORE_LANES(0, 8, kZ, 1, 9, kZ, 2, 10, kZ, 3, 11, kZ, 4, 12, kZ, 5)),
        _mm256_shuffle_epi8(
            blue, TINTORA_STORE_LANES(kZ, kZ, 0, kZ, kZ, 1, kZ, kZ, 2, kZ, kZ, 3, kZ, kZ, 4, kZ)));
    const __m256i run1 = _mm256_or_si256(
        _mm256_or_si256(
            _mm256_shuffle_epi8(redGreen0, TINTORA_STORE_LANES(13, kZ, 6, 14, kZ, 7, 15, kZ, kZ, kZ,
                                                               kZ, kZ, kZ, kZ, kZ, kZ)),
            _mm256_shuffle_epi8(redGreen8, TINTORA_STORE_LANES(kZ, kZ, kZ, kZ, kZ, kZ, kZ, kZ, 0, 8,
                                                               kZ, 1, 9, kZ, 2, 10))),
        _mm256_shuffle_epi8(
            blue, TINTORA_STORE_LANES(kZ, 5, kZ, kZ, 6, kZ, kZ, 7, kZ, kZ, 8, kZ, kZ, 9, kZ, kZ)));
    const __m256i run2 = _mm256_or_si256(
        _mm256_shuffle_epi8(redGreen8, TINTORA_STORE_LANES(kZ, 3, 11, kZ, 4, 12, kZ, 5, 13, kZ, 6,
                                                           14, kZ, 7, 15, kZ)),
        _mm256_shuffle_epi8(blue, TINTORA_STORE_LANES(10, kZ, kZ, 11, kZ, kZ, 12, kZ, kZ, 13, kZ,
                                                      kZ, 14, kZ, kZ, 15)));
    // The low lanes hold output bytes 0-47, the high lanes bytes 48-95.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgb),
                        _mm256_permute2x128_si256(run0, run1, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgb + 32),
                        _mm256_permute2x128_si256(run2, run0, 0x30));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgb + 64),
                        _mm256_permute2x128_si256(run1, run2, 0x31));
}

#undef TINTORA_STORE_LANES

}  // namespace tintora::x86

#endif
