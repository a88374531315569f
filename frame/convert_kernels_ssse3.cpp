// The 128-bit conversion kernel for x86-64 CPUs with SSSE3 and SSE4.1.
#if defined(__x86_64__)

#include <immintrin.h>

#include "frame/convert_kernels_x86.h"
#include "frame/frame_format.h"

#define TINTORA_TARGET __attribute__((target("ssse3,sse4.1")))

namespace tintora::x86 {
namespace {

constexpr char kZ = -1;  // a shuffle index that yields a zero byte

// Converts four groups into two vectors of packed bytes: each holds the R, G, B and a zero of the
// first pixels of two groups, then of their second pixels.
TINTORA_TARGET inline void convertFourGroups(__m128i in, __m128i& first, __m128i& second) {
    const __m128i zero = _mm_setzero_si128();
    // dr in the low, db in the high 16 bits of each group's lane.
    const __m128i chroma = _mm_sub_epi16(
        _mm_shuffle_epi8(in,
                         _mm_setr_epi8(2, kZ, 0, kZ, 6, kZ, 4, kZ, 10, kZ, 8, kZ, 14, kZ, 12, kZ)),
        _mm_set1_epi16(128));

    // Low 16 bits: red; the high 16 bits are unused.
    const __m128i red =
        _mm_add_epi16(chroma, _mm_mulhi_epi16(chroma, _mm_set1_epi16(kRedFraction)));

    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 minusHalf = _mm_set1_ps(-0.5f);
    const __m128 scale = _mm_set1_ps(kTenThousandth);

    // Green: floor((-n + bias) / 10000), bias -0.5 where db > 0 (the lane as a whole is then
    // positive; db == 0 with dr != 0 never gives a multiple of 10000, so its bias is free).
    const __m128i greenN = _mm_madd_epi16(chroma, _mm_set1_epi32(wordPair(-kGreenDr, -kGreenDb)));
    const __m128 greenBias =
        _mm_blendv_ps(half, minusHalf, _mm_castsi128_ps(_mm_cmpgt_epi32(chroma, zero)));
    const __m128i green = _mm_cvttps_epi32(
        _mm_floor_ps(_mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(greenN), greenBias), scale)));

    // Blue: floor((n + bias) / 10000), bias -0.5 where db < 0, the sign bit of the lane.
    const __m128i blueN = _mm_madd_epi16(chroma, _mm_set1_epi32(wordPair(-kBlueDr, kBlueDb)));
    const __m128 blueBias = _mm_blendv_ps(half, minusHalf, _mm_castsi128_ps(chroma));
    const __m128i blue = _mm_cvttps_epi32(
        _mm_floor_ps(_mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(blueN), blueBias), scale)));

    // Terms as 16-bit R, G, B, 0 per group, two groups per vector.
    const __m128i redGreen = _mm_blend_epi16(red, _mm_slli_epi32(green, 16), 0xAA);
    const __m128i blueZero = _mm_blend_epi16(blue, zero, 0xAA);
    const __m128i terms01 = _mm_unpacklo_epi32(redGreen, blueZero);
    const __m128i terms23 = _mm_unpackhi_epi32(redGreen, blueZero);

    // Each pixel's Y in the three channel words; the saturating pack is the clamp to 0..255.
    const __m128i y0Groups01 = _mm_shuffle_epi8(
        in, _mm_setr_epi8(1, kZ, 1, kZ, 1, kZ, kZ, kZ, 5, kZ, 5, kZ, 5, kZ, kZ, kZ));
    const __m128i y1Groups01 = _mm_shuffle_epi8(
        in, _mm_setr_epi8(3, kZ, 3, kZ, 3, kZ, kZ, kZ, 7, kZ, 7, kZ, 7, kZ, kZ, kZ));
    const __m128i y0Groups23 = _mm_shuffle_epi8(
        in, _mm_setr_epi8(9, kZ, 9, kZ, 9, kZ, kZ, kZ, 13, kZ, 13, kZ, 13, kZ, kZ, kZ));
    const __m128i y1Groups23 = _mm_shuffle_epi8(
        in, _mm_setr_epi8(11, kZ, 11, kZ, 11, kZ, kZ, kZ, 15, kZ, 15, kZ, 15, kZ, kZ, kZ));
    first =
        _mm_packus_epi16(_mm_add_epi16(terms01, y0Groups01), _mm_add_epi16(terms01, y1Groups01));
    second =
        _mm_packus_epi16(_mm_add_epi16(terms23, y0Groups23), _mm_add_epi16(terms23, y1Groups23));
}

// Converts eight groups (32 bytes) into sixteen pixels (48 bytes).
TINTORA_TARGET inline void convertEightGroups(const std::uint8_t* uyvy, std::uint8_t* rgb) {
    __m128i q0, q1, q2, q3;
    convertFourGroups(_mm_loadu_si128(reinterpret_cast<const __m128i*>(uyvy)), q0, q1);
    convertFourGroups(_mm_loadu_si128(reinterpret_cast<const __m128i*>(uyvy + 16)), q2, q3);

    // A packed vector holds pixels a0, b0, a1, b1 as RGB0; in order a0 a1 b0 b1 they are its bytes
    // 0 1 2 8 9 10 4 5 6 12 13 14. The four 12-byte runs fill three 16-byte stores.
    const __m128i out0 = _mm_or_si128(
        _mm_shuffle_epi8(q0, _mm_setr_epi8(0, 1, 2, 8, 9, 10, 4, 5, 6, 12, 13, 14, kZ, kZ, kZ, kZ)),
        _mm_shuffle_epi8(
            q1, _mm_setr_epi8(kZ, kZ, kZ, kZ, kZ, kZ, kZ, kZ, kZ, kZ, kZ, kZ, 0, 1, 2, 8)));
    const __m128i out1 = _mm_or_si128(
        _mm_shuffle_epi8(q1,
                         _mm_setr_epi8(9, 10, 4, 5, 6, 12, 13, 14, kZ, kZ, kZ, kZ, kZ, kZ, kZ, kZ)),
        _mm_shuffle_epi8(q2,
                         _mm_setr_epi8(kZ, kZ, kZ, kZ, kZ, kZ, kZ, kZ, 0, 1, 2, 8, 9, 10, 4, 5)));
    const __m128i out2 = _mm_or_si128(
        _mm_shuffle_epi8(
            q2, _mm_setr_epi8(6, 12, 13, 14, kZ, kZ, kZ, kZ, kZ, kZ, kZ, kZ, kZ, kZ, kZ, kZ)),
        _mm_shuffle_epi8(q3,
                         _mm_setr_epi8(kZ, kZ, kZ, kZ, 0, 1, 2, 8, 9, 10, 4, 5, 6, 12, 13, 14)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb), out0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 16), out1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 32), out2);
}

}  // namespace

TINTORA_TARGET void convertPixelsSsse3(const std::uint8_t* uyvy, std::uint8_t* rgb,
                                       std::size_t pixelCount) {
    // Whole blocks of eight groups that lie entirely within the input and the output.
    const std::size_t blocks = pixelCount / 16;
    for (std::size_t i = 0; i < blocks; ++i) {
        convertEightGroups(uyvy + i * 32, rgb + i * 48);
    }
    const std::size_t done = blocks * 16;
    convertPixelsScalar(uyvy + done * 2, rgb + done * 3, pixelCount - done);
}

bool ssse3Supported() {
    return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
}

}  // namespace tintora::x86

#endif
