// The 256-bit conversion kernel for x86-64 CPUs with AVX2.
#if defined(__x86_64__)

#include <immintrin.h>

#include "frame/convert_kernels_x86.h"
#include "frame/frame_format.h"

#define TINTORA_TARGET __attribute__((target("avx2")))

namespace tintora::x86 {
namespace {

constexpr char kZ = -1;  // a shuffle index that yields a zero byte

// Repeats a 16-byte shuffle pattern in both 128-bit lanes.
#define TINTORA_LANES(...) _mm256_setr_epi8(__VA_ARGS__, __VA_ARGS__)

// Converts eight groups (32 bytes) into sixteen pixels (48 bytes). Every step up to the final
// placement works within 128-bit lanes: the low lane holds groups 0-3, the high lane groups 4-7.
TINTORA_TARGET inline void convertEightGroups(const std::uint8_t* uyvy, std::uint8_t* rgb) {
    const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(uyvy));
    const __m256i zero = _mm256_setzero_si256();
    // dr in the low, db in the high 16 bits of each group's lane.
    const __m256i chroma = _mm256_sub_epi16(
        _mm256_shuffle_epi8(
            in, TINTORA_LANES(2, kZ, 0, kZ, 6, kZ, 4, kZ, 10, kZ, 8, kZ, 14, kZ, 12, kZ)),
        _mm256_set1_epi16(128));

    // Low 16 bits: red; the high 16 bits are unused.
    const __m256i red =
        _mm256_add_epi16(chroma, _mm256_mulhi_epi16(chroma, _mm256_set1_epi16(kRedFraction)));

    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 minusHalf = _mm256_set1_ps(-0.5f);
    const __m256 scale = _mm256_set1_ps(kTenThousandth);

    // Green: floor((-n + bias) / 10000), bias -0.5 where db > 0 (the lane is then positive).
    const __m256i greenN =
        _mm256_madd_epi16(chroma, _mm256_set1_epi32(wordPair(-kGreenDr, -kGreenDb)));
    const __m256 greenBias =
        _mm256_blendv_ps(half, minusHalf, _mm256_castsi256_ps(_mm256_cmpgt_epi32(chroma, zero)));
    const __m256i green = _mm256_cvttps_epi32(_mm256_floor_ps(
        _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(greenN), greenBias), scale)));

    // Blue: floor((n + bias) / 10000), bias -0.5 where db < 0, the sign bit of the lane.
    const __m256i blueN = _mm256_madd_epi16(chroma, _mm256_set1_epi32(wordPair(-kBlueDr, kBlueDb)));
    const __m256 blueBias = _mm256_blendv_ps(half, minusHalf, _mm256_castsi256_ps(chroma));
    const __m256i blue = _mm256_cvttps_epi32(
        _mm256_floor_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(blueN), blueBias), scale)));

    // Terms as 16-bit R, G, B, 0 per group, two groups per lane.
    const __m256i redGreen = _mm256_blend_epi16(red, _mm256_slli_epi32(green, 16), 0xAA);
    const __m256i blueZero = _mm256_blend_epi16(blue, zero, 0xAA);
    const __m256i termsA = _mm256_unpacklo_epi32(redGreen, blueZero);  // groups 0, 1 | 4, 5
    const __m256i termsB = _mm256_unpackhi_epi32(redGreen, blueZero);  // groups 2, 3 | 6, 7

    // Each pixel's Y in the three channel words; the saturating pack is the clamp to 0..255.
    const __m256i y0A = _mm256_shuffle_epi8(
        in, TINTORA_LANES(1, kZ, 1, kZ, 1, kZ, kZ, kZ, 5, kZ, 5, kZ, 5, kZ, kZ, kZ));
    const __m256i y1A = _mm256_shuffle_epi8(
        in, TINTORA_LANES(3, kZ, 3, kZ, 3, kZ, kZ, kZ, 7, kZ, 7, kZ, 7, kZ, kZ, kZ));
    const __m256i y0B = _mm256_shuffle_epi8(
        in, TINTORA_LANES(9, kZ, 9, kZ, 9, kZ, kZ, kZ, 13, kZ, 13, kZ, 13, kZ, kZ, kZ));
    const __m256i y1B = _mm256_shuffle_epi8(
        in, TINTORA_LANES(11, kZ, 11, kZ, 11, kZ, kZ, kZ, 15, kZ, 15, kZ, 15, kZ, kZ, kZ));
    // Per lane: pixels a0, b0, a1, b1 of its two groups, each as R, G, B, 0.
    const __m256i packedA =
        _mm256_packus_epi16(_mm256_add_epi16(termsA, y0A), _mm256_add_epi16(termsA, y1A));
    const __m256i packedB =
        _mm256_packus_epi16(_mm256_add_epi16(termsB, y0B), _mm256_add_epi16(termsB, y1B));

    // In pixel order a0 a1 b0 b1 a lane's bytes are 0 1 2 8 9 10 4 5 6 12 13 14: 12 bytes, three
    // 32-bit words, called A (groups 0, 1), B (2, 3), C (4, 5) and D (6, 7) below. They are
    // gathered as A0 A1 A2 - | C2 C0 C1 - and B0 B1 B2 - | - D0 D1 D2, then put in order.
    const __m256i runsAC = _mm256_shuffle_epi8(
        packedA, _mm256_setr_epi8(0, 1, 2, 8, 9, 10, 4, 5, 6, 12, 13, 14, kZ, kZ, kZ, kZ,  //
                                  6, 12, 13, 14, 0, 1, 2, 8, 9, 10, 4, 5, kZ, kZ, kZ, kZ));
    const __m256i runsBD = _mm256_shuffle_epi8(
        packedB, _mm256_setr_epi8(0, 1, 2, 8, 9, 10, 4, 5, 6, 12, 13, 14, kZ, kZ, kZ, kZ,  //
                                  kZ, kZ, kZ, kZ, 0, 1, 2, 8, 9, 10, 4, 5, 6, 12, 13, 14));
    const __m256i out0 = _mm256_blend_epi32(
        _mm256_permutevar8x32_epi32(runsAC, _mm256_setr_epi32(0, 1, 2, 0, 0, 0, 5, 6)),
        _mm256_permutevar8x32_epi32(runsBD, _mm256_setr_epi32(0, 0, 0, 0, 1, 2, 0, 0)), 0x38);
    const __m128i out1 = _mm_blend_epi32(_mm256_extracti128_si256(runsAC, 1),
                                         _mm256_extracti128_si256(runsBD, 1), 0xE);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgb), out0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 32), out1);
}

#undef TINTORA_LANES

}  // namespace

TINTORA_TARGET void convertPixelsAvx2(const std::uint8_t* uyvy, std::uint8_t* rgb,
                                      std::size_t pixelCount) {
    // Whole blocks of eight groups that lie entirely within the input and the output.
    const std::size_t blocks = pixelCount / 16;
    for (std::size_t i = 0; i < blocks; ++i) {
        convertEightGroups(uyvy + i * 32, rgb + i * 48);
    }
    const std::size_t done = blocks * 16;
    convertPixelsScalar(uyvy + done * 2, rgb + done * 3, pixelCount - done);
}

bool avx2Supported() {
    return __builtin_cpu_supports("avx2");
}

}  // namespace tintora::x86

#endif
