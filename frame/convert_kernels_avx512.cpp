// The 512-bit conversion kernel for x86-64 CPUs with AVX-512 BW and VBMI.
#if defined(__x86_64__)

// GCC 12's AVX-512 headers start many results from a deliberately undefined vector, which its
// optimiser then reports as maybe uninitialized.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <array>

#include "frame/convert_kernels_x86.h"

#define TINTORA_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace tintora::x86 {
namespace {

constexpr char kZ = -1;  // a shuffle index that yields a zero byte

// A 16-byte shuffle pattern, repeated in all four 128-bit lanes.
using LanePattern = std::array<char, 16>;
constexpr std::array<char, 64> inLanes(const LanePattern& pattern) {
    std::array<char, 64> bytes{};
    for (int i = 0; i < 64; ++i) {
        bytes[i] = pattern[i % 16];
    }
    return bytes;
}
// dr in the low, db in the high 16 bits of each group's 32-bit lane.
constexpr std::array<char, 64> kChromaShuffle =
    inLanes({2, kZ, 0, kZ, 6, kZ, 4, kZ, 10, kZ, 8, kZ, 14, kZ, 12, kZ});
// Y of the first and second pixels of a lane's groups 0, 1 and 2, 3, in three 16-bit words each.
constexpr std::array<char, 64> kY0Shuffle01 =
    inLanes({1, kZ, 1, kZ, 1, kZ, kZ, kZ, 5, kZ, 5, kZ, 5, kZ, kZ, kZ});
constexpr std::array<char, 64> kY1Shuffle01 =
    inLanes({3, kZ, 3, kZ, 3, kZ, kZ, kZ, 7, kZ, 7, kZ, 7, kZ, kZ, kZ});
constexpr std::array<char, 64> kY0Shuffle23 =
    inLanes({9, kZ, 9, kZ, 9, kZ, kZ, kZ, 13, kZ, 13, kZ, 13, kZ, kZ, kZ});
constexpr std::array<char, 64> kY1Shuffle23 =
    inLanes({11, kZ, 11, kZ, 11, kZ, kZ, kZ, 15, kZ, 15, kZ, 15, kZ, kZ, kZ});

TINTORA_TARGET inline __m512i load(const std::array<char, 64>& bytes) {
    return _mm512_loadu_si512(bytes.data());
}

// Sixteen groups give 96 output bytes. Output byte j belongs to group g = j / 6, pixel
// p = j % 6 / 3, channel c = j % 3. Before placement, group g sits in 128-bit lane g / 4 of the
// first packed vector (g % 4 < 2) or the second, at byte 8p + 4 (g % 2) + c of that lane; a
// two-source byte permute takes index 64 * source + that position.
constexpr std::array<char, 96> placementIndices() {
    std::array<char, 96> index{};
    for (int j = 0; j < 96; ++j) {
        const int g = j / 6;
        const int p = j % 6 / 3;
        const int c = j % 3;
        const int source = g % 4 < 2 ? 0 : 1;
        index[j] = static_cast<char>(64 * source + 16 * (g / 4) + 8 * p + 4 * (g % 2) + c);
    }
    return index;
}
constexpr std::array<char, 96> kPlacement = placementIndices();

// Byte masks of the first n bytes (n <= 64).
inline __mmask64 firstBytes(std::size_t n) {
    return n >= 64 ? ~0ULL : (1ULL << n) - 1;
}

// Converts the 16 groups of `in` into the 96 output bytes, the first 64 in out0, the rest in the
// low half of out1. Every step up to the placement works within 128-bit lanes.
TINTORA_TARGET inline void convertSixteenGroups(__m512i in, __m512i& out0, __m512i& out1) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i chroma =
        _mm512_sub_epi16(_mm512_shuffle_epi8(in, load(kChromaShuffle)), _mm512_set1_epi16(128));

    // Low 16 bits: red; the high 16 bits are unused.
    const __m512i red =
        _mm512_add_epi16(chroma, _mm512_mulhi_epi16(chroma, _mm512_set1_epi16(kRedFraction)));

    const __m512 half = _mm512_set1_ps(0.5f);
    const __m512 minusHalf = _mm512_set1_ps(-0.5f);
    const __m512 scale = _mm512_set1_ps(kTenThousandth);
    constexpr int kFloor = _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC;

    // Green: floor((-n + bias) / 10000), bias -0.5 where db > 0 (the lane is then positive).
    const __m512i greenN =
        _mm512_madd_epi16(chroma, _mm512_set1_epi32(wordPair(-kGreenDr, -kGreenDb)));
    const __m512 greenBias =
        _mm512_mask_blend_ps(_mm512_cmpgt_epi32_mask(chroma, zero), half, minusHalf);
    const __m512i green = _mm512_cvt_roundps_epi32(
        _mm512_mul_ps(_mm512_add_ps(_mm512_cvtepi32_ps(greenN), greenBias), scale), kFloor);

    // Blue: floor((n + bias) / 10000), bias -0.5 where db < 0.
    const __m512i blueN = _mm512_madd_epi16(chroma, _mm512_set1_epi32(wordPair(-kBlueDr, kBlueDb)));
    const __m512 blueBias =
        _mm512_mask_blend_ps(_mm512_cmplt_epi32_mask(chroma, zero), half, minusHalf);
    const __m512i blue = _mm512_cvt_roundps_epi32(
        _mm512_mul_ps(_mm512_add_ps(_mm512_cvtepi32_ps(blueN), blueBias), scale), kFloor);

    // Terms as 16-bit R, G, B, 0 per group, two groups per lane.
    const __m512i redGreen = _mm512_mask_blend_epi16(0xAAAAAAAA, red, _mm512_slli_epi32(green, 16));
    const __m512i blueZero = _mm512_mask_blend_epi16(0xAAAAAAAA, blue, zero);
    const __m512i termsA = _mm512_unpacklo_epi32(redGreen, blueZero);  // groups 0, 1 of a lane
    const __m512i termsB = _mm512_unpackhi_epi32(redGreen, blueZero);  // groups 2, 3 of a lane

    // Each pixel's Y in the three channel words; the saturating pack is the clamp to 0..255.
    const __m512i y0A = _mm512_shuffle_epi8(in, load(kY0Shuffle01));
    const __m512i y1A = _mm512_shuffle_epi8(in, load(kY1Shuffle01));
    const __m512i y0B = _mm512_shuffle_epi8(in, load(kY0Shuffle23));
    const __m512i y1B = _mm512_shuffle_epi8(in, load(kY1Shuffle23));
    const __m512i packedA =
        _mm512_packus_epi16(_mm512_add_epi16(termsA, y0A), _mm512_add_epi16(termsA, y1A));
    const __m512i packedB =
        _mm512_packus_epi16(_mm512_add_epi16(termsB, y0B), _mm512_add_epi16(termsB, y1B));

    out0 = _mm512_permutex2var_epi8(packedA, _mm512_loadu_si512(kPlacement.data()), packedB);
    out1 = _mm512_permutex2var_epi8(
        packedA, _mm512_maskz_loadu_epi8(firstBytes(32), kPlacement.data() + 64), packedB);
}

}  // namespace

TINTORA_TARGET void convertPixelsAvx512(const std::uint8_t* uyvy, std::uint8_t* rgb,
                                        std::size_t pixelCount) {
    __m512i out0, out1;
    std::size_t done = 0;
    for (; pixelCount - done >= 32; done += 32) {
        convertSixteenGroups(_mm512_loadu_si512(uyvy + done * 2), out0, out1);
        _mm512_storeu_si512(rgb + done * 3, out0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgb + done * 3 + 64),
                            _mm512_castsi512_si256(out1));
    }
    // The last groups through masked loads and stores, which touch none of the bytes left out.
    if (done < pixelCount) {
        const std::size_t pixels = pixelCount - done;
        const std::size_t inBytes = (pixels + 1) / 2 * 4;
        const std::size_t outBytes = pixels * 3;
        convertSixteenGroups(_mm512_maskz_loadu_epi8(firstBytes(inBytes), uyvy + done * 2), out0,
                             out1);
        _mm512_mask_storeu_epi8(rgb + done * 3, firstBytes(outBytes), out0);
        if (outBytes > 64) {
            _mm512_mask_storeu_epi8(rgb + done * 3 + 64, firstBytes(outBytes - 64), out1);
        }
    }
}

bool avx512Supported() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}

}  // namespace tintora::x86

#endif
