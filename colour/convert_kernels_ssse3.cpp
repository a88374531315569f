// The 128-bit conversion kernel for x86-64 CPUs with SSSE3 and SSE4.1.
#if defined(__x86_64__)

#include <immintrin.h>

#include "colour/conversion.h"
#include "colour/convert_kernels_x86.h"

#define TINTORA_TARGET __attribute__((target("ssse3,sse4.1")))

namespace tintora::x86 {
namespace {

constexpr char kZ = -1;  // a shuffle index that yields a zero byte

// Converts four groups into 16-bit R, G and B values (before clamping) of their eight pixels.
TINTORA_TARGET inline void convertFourGroups(__m128i in, __m128i& red, __m128i& green,
                                             __m128i& blue) {
    const __m128i luma = _mm_srli_epi16(in, 8);
    // db in the low, dr in the high 16 bits of each group's 32-bit lane.
    const __m128i chroma =
        _mm_sub_epi16(_mm_and_si128(in, _mm_set1_epi16(0xFF)), _mm_set1_epi16(128));

    // High 16 bits: the red term; the low 16 bits are unused.
    const __m128i redTerm =
        _mm_add_epi16(chroma, _mm_mulhi_epi16(chroma, _mm_set1_epi16(kRedFraction)));

    // Green and blue terms plus kTermOffset, by truncation of positive quotients.
    const __m128i blueN = _mm_madd_epi16(chroma, _mm_set1_epi32(wordPair(kBlueDb, -kBlueDr)));
    const __m128i greenN = _mm_madd_epi16(chroma, _mm_set1_epi32(wordPair(-kGreenDb, -kGreenDr)));
    const __m128 up = _mm_set1_ps(kOffsetNumeratorUp);
    const __m128 down = _mm_set1_ps(kOffsetNumeratorDown);
    const __m128 scale = _mm_set1_ps(kTenThousandth);
    const __m128 blueBias = _mm_blendv_ps(up, down, _mm_castsi128_ps(blueN));
    const __m128 greenBias =
        _mm_blendv_ps(up, down, _mm_castsi128_ps(_mm_cmpgt_epi32(blueN, _mm_setzero_si128())));
    const __m128i blueTerm =
        _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(blueN), blueBias), scale));
    const __m128i greenTerm =
        _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(greenN), greenBias), scale));

    // Each term in both pixels of its group, plus their Y.
    const __m128i lowWords = _mm_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13);
    const __m128i highWords = _mm_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15);
    const __m128i lumaLessOffset = _mm_sub_epi16(luma, _mm_set1_epi16(kTermOffset));
    red = _mm_add_epi16(luma, _mm_shuffle_epi8(redTerm, highWords));
    green = _mm_add_epi16(lumaLessOffset, _mm_shuffle_epi8(greenTerm, lowWords));
    blue = _mm_add_epi16(lumaLessOffset, _mm_shuffle_epi8(blueTerm, lowWords));
}

// Loads four groups, shuffled into UYVY order when kReorder.
template <bool kReorder>
TINTORA_TARGET inline __m128i loadGroups(const std::uint8_t* in, __m128i toUyvy) {
    const __m128i groups = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    return kReorder ? _mm_shuffle_epi8(groups, toUyvy) : groups;
}

// Converts eight groups (32 bytes) into sixteen pixels (48 bytes).
template <bool kReorder>
TINTORA_TARGET inline void convertEightGroups(const std::uint8_t* uyvy, std::uint8_t* rgb,
                                              __m128i toUyvy) {
    __m128i red0, green0, blue0, red1, green1, blue1;
    convertFourGroups(loadGroups<kReorder>(uyvy, toUyvy), red0, green0, blue0);
    convertFourGroups(loadGroups<kReorder>(uyvy + 16, toUyvy), red1, green1, blue1);
    // The saturating pack is the clamp to 0..255: R and G of pixels 0-7, of pixels 8-15, and B of
    // all sixteen, one byte per pixel and channel. Each store gathers its bytes from them.
    const __m128i redGreen0 = _mm_packus_epi16(red0, green0);
    const __m128i redGreen8 = _mm_packus_epi16(red1, green1);
    const __m128i blue = _mm_packus_epi16(blue0, blue1);
    const __m128i out0 = _mm_or_si128(
        _mm_shuffle_epi8(redGreen0,
                         _mm_setr_epi8(0, 8, kZ, 1, 9, kZ, 2, 10, kZ, 3, 11, kZ, 4, 12, kZ, 5)),
        _mm_shuffle_epi8(blue,
                         _mm_setr_epi8(kZ, kZ, 0, kZ, kZ, 1, kZ, kZ, 2, kZ, kZ, 3, kZ, kZ, 4, kZ)));
    const __m128i out1 = _mm_or_si128(
        _mm_or_si128(_mm_shuffle_epi8(redGreen0, _mm_setr_epi8(13, kZ, 6, 14, kZ, 7, 15, kZ, kZ, kZ,
                                                               kZ, kZ, kZ, kZ, kZ, kZ)),
                     _mm_shuffle_epi8(redGreen8, _mm_setr_epi8(kZ, kZ, kZ, kZ, kZ, kZ, kZ, kZ, 0, 8,
                                                               kZ, 1, 9, kZ, 2, 10))),
        _mm_shuffle_epi8(blue,
                         _mm_setr_epi8(kZ, 5, kZ, kZ, 6, kZ, kZ, 7, kZ, kZ, 8, kZ, kZ, 9, kZ, kZ)));
    const __m128i out2 = _mm_or_si128(
        _mm_shuffle_epi8(redGreen8,
                         _mm_setr_epi8(kZ, 3, 11, kZ, 4, 12, kZ, 5, 13, kZ, 6, 14, kZ, 7, 15, kZ)),
        _mm_shuffle_epi8(
            blue, _mm_setr_epi8(10, kZ, kZ, 11, kZ, kZ, 12, kZ, kZ, 13, kZ, kZ, 14, kZ, kZ, 15)));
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
        convertEightGroups<false>(uyvy + i * 32, rgb + i * 48, _mm_setzero_si128());
    }
    const std::size_t done = blocks * 16;
    convertPixelsScalar(uyvy + done * 2, rgb + done * 3, pixelCount - done);
}

TINTORA_TARGET void convertPixelsSsse3(const std::uint8_t* packed, std::uint8_t* rgb,
                                       std::size_t pixelCount, PixelOrder order) {
    if (order == PixelOrder::Uyvy) {
        convertPixelsSsse3(packed, rgb, pixelCount);
        return;
    }
    const std::array<char, 16> pattern = toUyvyPattern(order);
    const __m128i toUyvy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern.data()));
    const std::size_t blocks = pixelCount / 16;
    for (std::size_t i = 0; i < blocks; ++i) {
        convertEightGroups<true>(packed + i * 32, rgb + i * 48, toUyvy);
    }
    const std::size_t done = blocks * 16;
    convertPixelsScalar(packed + done * 2, rgb + done * 3, pixelCount - done, order);
}

}  // namespace tintora::x86

#endif
