// The 256-bit conversion kernel for x86-64 CPUs with AVX2.
#if defined(__x86_64__)

#include <immintrin.h>

#include "colour/conversion.h"
#include "colour/convert_kernels_x86.h"
#include "colour/rgb_store_avx2.h"

#define TINTORA_TARGET __attribute__((target("avx2")))

namespace tintora::x86 {
namespace {

// Repeats a 16-byte shuffle pattern in both 128-bit lanes.
#define TINTORA_LANES(...) _mm256_setr_epi8(__VA_ARGS__, __VA_ARGS__)

// Converts eight groups, four per 128-bit lane, into 16-bit R, G and B values (before clamping)
// of their pixels.
TINTORA_TARGET inline void convertEightGroups(__m256i in, __m256i& red, __m256i& green,
                                              __m256i& blue) {
    const __m256i luma = _mm256_srli_epi16(in, 8);
    // db in the low, dr in the high 16 bits of each group's 32-bit lane.
    const __m256i chroma =
        _mm256_sub_epi16(_mm256_and_si256(in, _mm256_set1_epi16(0xFF)), _mm256_set1_epi16(128));

    // High 16 bits: the red term; the low 16 bits are unused.
    const __m256i redTerm =
        _mm256_add_epi16(chroma, _mm256_mulhi_epi16(chroma, _mm256_set1_epi16(kRedFraction)));

    // Green and blue terms plus kTermOffset, by truncation of positive quotients.
    const __m256i blueN = _mm256_madd_epi16(chroma, _mm256_set1_epi32(wordPair(kBlueDb, -kBlueDr)));
    const __m256i greenN =
        _mm256_madd_epi16(chroma, _mm256_set1_epi32(wordPair(-kGreenDb, -kGreenDr)));
    const __m256 up = _mm256_set1_ps(kOffsetNumeratorUp);
    const __m256 down = _mm256_set1_ps(kOffsetNumeratorDown);
    const __m256 scale = _mm256_set1_ps(kTenThousandth);
    const __m256 blueBias = _mm256_blendv_ps(up, down, _mm256_castsi256_ps(blueN));
    const __m256 greenBias = _mm256_blendv_ps(
        up, down, _mm256_castsi256_ps(_mm256_cmpgt_epi32(blueN, _mm256_setzero_si256())));
    const __m256i blueTerm = _mm256_cvttps_epi32(
        _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(blueN), blueBias), scale));
    const __m256i greenTerm = _mm256_cvttps_epi32(
        _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(greenN), greenBias), scale));

    // Each term in both pixels of its group, plus their Y.
    const __m256i lowWords = TINTORA_LANES(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13);
    const __m256i highWords = TINTORA_LANES(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15);
    const __m256i lumaLessOffset = _mm256_sub_epi16(luma, _mm256_set1_epi16(kTermOffset));
    red = _mm256_add_epi16(luma, _mm256_shuffle_epi8(redTerm, highWords));
    green = _mm256_add_epi16(lumaLessOffset, _mm256_shuffle_epi8(greenTerm, lowWords));
    blue = _mm256_add_epi16(lumaLessOffset, _mm256_shuffle_epi8(blueTerm, lowWords));
}

// Converts sixteen groups (64 bytes) into 32 pixels (96 bytes). The low 128-bit lanes carry
// groups 0-7, the high lanes groups 8-15, so that each lane ends with 16 whole pixels.
// When kReorder, each 128-bit lane's groups are first shuffled into UYVY order.
template <bool kReorder>
TINTORA_TARGET inline void convertSixteenGroups(const std::uint8_t* uyvy, std::uint8_t* rgb,
                                                __m256i toUyvy) {
    __m256i groups0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(uyvy));
    __m256i groups8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(uyvy + 32));
    if constexpr (kReorder) {
        groups0 = _mm256_shuffle_epi8(groups0, toUyvy);
        groups8 = _mm256_shuffle_epi8(groups8, toUyvy);
    }
    __m256i red0, green0, blue0, red4, green4, blue4;
    convertEightGroups(_mm256_permute2x128_si256(groups0, groups8, 0x20), red0, green0, blue0);
    convertEightGroups(_mm256_permute2x128_si256(groups0, groups8, 0x31), red4, green4, blue4);
    storeThirtyTwoPixels(red0, green0, blue0, red4, green4, blue4, rgb);
}

#undef TINTORA_LANES

}  // namespace

TINTORA_TARGET void convertPixelsAvx2(const std::uint8_t* uyvy, std::uint8_t* rgb,
                                      std::size_t pixelCount) {
    // Whole blocks of sixteen groups that lie entirely within the input and the output.
    const std::size_t blocks = pixelCount / 32;
    for (std::size_t i = 0; i < blocks; ++i) {
        convertSixteenGroups<false>(uyvy + i * 64, rgb + i * 96, _mm256_setzero_si256());
    }
    const std::size_t done = blocks * 32;
    convertPixelsScalar(uyvy + done * 2, rgb + done * 3, pixelCount - done);
}

TINTORA_TARGET void convertPixelsAvx2(const std::uint8_t* packed, std::uint8_t* rgb,
                                      std::size_t pixelCount, PixelOrder order) {
    if (order == PixelOrder::Uyvy) {
        convertPixelsAvx2(packed, rgb, pixelCount);
        return;
    }
    const std::array<char, 16> pattern = toUyvyPattern(order);
    const __m256i toUyvy = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern.data())));
    const std::size_t blocks = pixelCount / 32;
    for (std::size_t i = 0; i < blocks; ++i) {
        convertSixteenGroups<true>(packed + i * 64, rgb + i * 96, toUyvy);
    }
    const std::size_t done = blocks * 32;
    convertPixelsScalar(packed + done * 2, rgb + done * 3, pixelCount - done, order);
}

}  // namespace tintora::x86

#endif
