// The 512-bit conversion kernel for x86-64 CPUs with AVX-512 BW and VBMI.
#if defined(__x86_64__)

// GCC 12's AVX-512 headers start many results from a deliberately undefined vector, which its
// optimiser then reports as (maybe) uninitialized once the code around them is inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include <array>

#include "colour/convert_kernels_x86.h"

#define TINTORA_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace tintora::x86 {
namespace {

// A 16-byte shuffle pattern, repeated in all four 128-bit lanes.
constexpr std::array<char, 64> inLanes(const std::array<char, 16>& pattern) {
    std::array<char, 64> bytes{};
    for (int i = 0; i < 64; ++i) {
        bytes[i] = pattern[i % 16];
    }
    return bytes;
}
constexpr std::array<char, 64> kLowWords =
    inLanes({0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13});
constexpr std::array<char, 64> kHighWords =
    inLanes({2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15});

// Byte permutes that interleave 64 pixels' R, G and B planes into 192 output bytes: output byte
// j is channel j % 3 of pixel j / 3. The first permute takes R (index p) and G (64 + p), the
// second puts B in the bytes of its mask.
struct Interleave {
    std::array<std::array<char, 64>, 3> redGreen{};
    std::array<std::array<char, 64>, 3> blue{};
    std::array<unsigned long long, 3> blueMask{};
};
constexpr Interleave interleave() {
    Interleave t;
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 64; ++i) {
            const int j = 64 * k + i;
            const int pixel = j / 3;
            const int channel = j % 3;
            t.redGreen[k][i] = static_cast<char>(channel == 1 ? 64 + pixel : pixel);
            t.blue[k][i] = static_cast<char>(pixel);
            if (channel == 2) {
                t.blueMask[k] |= 1ULL << i;
            }
        }
    }
    return t;
}
constexpr Interleave kInterleave = interleave();

TINTORA_TARGET inline __m512i load(const std::array<char, 64>& bytes) {
    return _mm512_loadu_si512(bytes.data());
}

// Byte masks of the first n bytes (n <= 64).
inline __mmask64 firstBytes(std::size_t n) {
    return n >= 64 ? ~0ULL : (1ULL << n) - 1;
}

// Converts sixteen groups, four per 128-bit lane, into 16-bit R, G and B values (before clamping)
// of their pixels.
TINTORA_TARGET inline void convertSixteenGroups(__m512i in, __m512i& red, __m512i& green,
                                                __m512i& blue) {
    const __m512i luma = _mm512_srli_epi16(in, 8);
    // db in the low, dr in the high 16 bits of each group's 32-bit lane.
    const __m512i chroma =
        _mm512_sub_epi16(_mm512_and_si512(in, _mm512_set1_epi16(0xFF)), _mm512_set1_epi16(128));

    // High 16 bits: the red term; the low 16 bits are unused.
    const __m512i redTerm =
        _mm512_add_epi16(chroma, _mm512_mulhi_epi16(chroma, _mm512_set1_epi16(kRedFraction)));

    // Green and blue terms, rounding the quotients down.
    const __m512i blueN = _mm512_madd_epi16(chroma, _mm512_set1_epi32(wordPair(kBlueDb, -kBlueDr)));
    const __m512i greenN =
        _mm512_madd_epi16(chroma, _mm512_set1_epi32(wordPair(-kGreenDb, -kGreenDr)));
    const __m512 half = _mm512_set1_ps(0.5f);
    const __m512 minusHalf = _mm512_set1_ps(-0.5f);
    const __m512 scale = _mm512_set1_ps(kTenThousandth);
    const __m512i zero = _mm512_setzero_si512();
    constexpr int kFloor = _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC;
    const __m512 blueBias =
        _mm512_mask_blend_ps(_mm512_cmplt_epi32_mask(blueN, zero), half, minusHalf);
    const __m512 greenBias =
        _mm512_mask_blend_ps(_mm512_cmpgt_epi32_mask(blueN, zero), half, minusHalf);
    const __m512i blueTerm = _mm512_cvt_roundps_epi32(
        _mm512_mul_ps(_mm512_add_ps(_mm512_cvtepi32_ps(blueN), blueBias), scale), kFloor);
    const __m512i greenTerm = _mm512_cvt_roundps_epi32(
        _mm512_mul_ps(_mm512_add_ps(_mm512_cvtepi32_ps(greenN), greenBias), scale), kFloor);

    // Each term in both pixels of its group, plus their Y.
    red = _mm512_add_epi16(luma, _mm512_shuffle_epi8(redTerm, load(kHighWords)));
    green = _mm512_add_epi16(luma, _mm512_shuffle_epi8(greenTerm, load(kLowWords)));
    blue = _mm512_add_epi16(luma, _mm512_shuffle_epi8(blueTerm, load(kLowWords)));
}

// Converts 32 groups, given as their first and last 64 bytes, into the 192 bytes of their 64
// pixels.
TINTORA_TARGET inline void convertThirtyTwoGroups(__m512i groups0, __m512i groups16,
                                                  __m512i out[3]) {
    // Lanes of groups 0-3, 8-11, 16-19, 24-27 and of groups 4-7, 12-15, 20-23, 28-31, so that
    // each lane packs into 16 consecutive pixels.
    const __m512i even = _mm512_setr_epi64(0, 1, 4, 5, 8, 9, 12, 13);
    const __m512i odd = _mm512_setr_epi64(2, 3, 6, 7, 10, 11, 14, 15);
    __m512i red0, green0, blue0, red4, green4, blue4;
    convertSixteenGroups(_mm512_permutex2var_epi64(groups0, even, groups16), red0, green0, blue0);
    convertSixteenGroups(_mm512_permutex2var_epi64(groups0, odd, groups16), red4, green4, blue4);
    // The saturating pack is the clamp to 0..255: one byte per pixel and channel.
    const __m512i red = _mm512_packus_epi16(red0, red4);
    const __m512i green = _mm512_packus_epi16(green0, green4);
    const __m512i blue = _mm512_packus_epi16(blue0, blue4);
    for (int k = 0; k < 3; ++k) {
        out[k] = _mm512_mask_permutexvar_epi8(
            _mm512_permutex2var_epi8(red, load(kInterleave.redGreen[k]), green),
            kInterleave.blueMask[k], load(kInterleave.blue[k]), blue);
    }
}

// Converts pixelCount pixels; when kReorder, each 128-bit lane's groups are first shuffled into
// UYVY order.
template <bool kReorder>
TINTORA_TARGET inline void convertRun(const std::uint8_t* uyvy, std::uint8_t* rgb,
                                      std::size_t pixelCount, __m512i toUyvy) {
    // Captured by default: the UYVY instantiation never uses the pattern, which clang would
    // warn about for a named capture.
    const auto reorder = [=](__m512i groups) TINTORA_TARGET {
        if constexpr (kReorder)
            return _mm512_shuffle_epi8(groups, toUyvy);
        else
            return groups;
    };
    __m512i out[3];
    std::size_t done = 0;
    for (; pixelCount - done >= 64; done += 64) {
        convertThirtyTwoGroups(reorder(_mm512_loadu_si512(uyvy + done * 2)),
                               reorder(_mm512_loadu_si512(uyvy + done * 2 + 64)), out);
        for (int k = 0; k < 3; ++k) {
            _mm512_storeu_si512(rgb + done * 3 + 64 * k, out[k]);
        }
    }
    // The last groups through masked loads and stores, which touch none of the bytes left out.
    if (done < pixelCount) {
        const std::size_t pixels = pixelCount - done;
        const std::size_t inBytes = groupBytes(pixels);
        const std::size_t outBytes = pixels * 3;
        const std::uint8_t* in = uyvy + done * 2;
        const __m512i groups0 = _mm512_maskz_loadu_epi8(firstBytes(inBytes), in);
        const __m512i groups16 = inBytes > 64
                                     ? _mm512_maskz_loadu_epi8(firstBytes(inBytes - 64), in + 64)
                                     : _mm512_setzero_si512();
        convertThirtyTwoGroups(reorder(groups0), reorder(groups16), out);
        for (std::size_t k = 0; k < 3 && 64 * k < outBytes; ++k) {
            _mm512_mask_storeu_epi8(rgb + done * 3 + 64 * k, firstBytes(outBytes - 64 * k), out[k]);
        }
    }
}

}  // namespace

TINTORA_TARGET void convertPixelsAvx512(const std::uint8_t* uyvy, std::uint8_t* rgb,
                                        std::size_t pixelCount) {
    convertRun<false>(uyvy, rgb, pixelCount, _mm512_setzero_si512());
}

TINTORA_TARGET void convertPixelsAvx512(const std::uint8_t* packed, std::uint8_t* rgb,
                                        std::size_t pixelCount, PixelOrder order) {
    if (order == PixelOrder::Uyvy) {
        convertRun<false>(packed, rgb, pixelCount, _mm512_setzero_si512());
        return;
    }
    const std::array<char, 64> pattern = inLanes(toUyvyPattern(order));
    convertRun<true>(packed, rgb, pixelCount, load(pattern));
}

}  // namespace tintora::x86

#endif
