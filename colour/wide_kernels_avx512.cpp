// The 512-bit kernel of 10-bit samples for x86-64 CPUs with AVX-512 BW and VBMI.
#if defined(__x86_64__)

// GCC 12's AVX-512 headers start many results from a deliberately undefined vector, which its
// optimiser then reports as (maybe) uninitialized once the code around them is inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include <array>

#include "colour/convert_kernels_x86.h"
#include "colour/wide_conversion.h"
#include "colour/wide_kernels_x86.h"

#define TINTORA_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace tintora::x86 {
namespace {

// ---- Tables ------------------------------------------------------------------------------------

// Word permutes that take sixteen groups (64 words, in two registers) apart: Cb and Cr of group g
// into words 2g and 2g + 1, and the Y of pixel p into word p.
struct Apart {
    std::array<short, 32> chroma{};
    std::array<short, 32> luma{};
};
constexpr Apart apart() {
    Apart t;
    for (int g = 0; g < 16; ++g) {
        t.chroma[2 * g] = static_cast<short>(4 * g);
        t.chroma[2 * g + 1] = static_cast<short>(4 * g + 2);
    }
    for (int p = 0; p < 32; ++p) {
        t.luma[p] = static_cast<short>(4 * (p / 2) + 1 + 2 * (p % 2));
    }
    return t;
}
constexpr Apart kApart = apart();

// Each group's 32-bit lane's low word into both of its pixels' words.
constexpr std::array<char, 64> bothPixelsPattern() {
    std::array<char, 64> bytes{};
    for (int i = 0; i < 64; ++i) {
        const int lane = i / 16 * 16;
        const int word = i % 16 / 2;  // the word within the lane, a pixel
        bytes[i] = static_cast<char>(lane + word / 2 * 4 + i % 2);
    }
    return bytes;
}
constexpr std::array<char, 64> kBothPixels = bothPixelsPattern();

// Where the packed bytes of pixel p lie: the pack of pixels 0-31 with pixels 32-63 takes eight
// of each in turn in each 128-bit lane.
constexpr int packedPlace(int pixel) {
    const int half = pixel / 32;
    const int q = pixel % 32;
    return 16 * (q / 8) + 8 * half + q % 8;
}

// Byte permutes that interleave 64 pixels' packed R, G and B into 192 output bytes: output byte j
// is channel j % 3 of pixel j / 3. The first permute takes R and G (64 + place), the second puts
// B in the bytes of its mask.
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
            const int place = packedPlace(j / 3);
            const int channel = j % 3;
            t.redGreen[k][i] = static_cast<char>(channel == 1 ? 64 + place : place);
            t.blue[k][i] = static_cast<char>(place);
            if (channel == 2) {
                t.blueMask[k] |= 1ULL << i;
            }
        }
    }
    return t;
}
constexpr Interleave kInterleave = interleave();

template <typename T>
TINTORA_TARGET inline __m512i load(const std::array<T, 64 / sizeof(T)>& values) {
    return _mm512_loadu_si512(values.data());
}

// ---- Taking groups apart -----------------------------------------------------------------------

// Sixteen groups: Cb low and Cr high in group g's 32-bit lane g, pixel p's Y in word p.
struct GroupSet {
    __m512i chroma;
    __m512i luma;
};

TINTORA_TARGET inline GroupSet takeApart(__m512i first, __m512i second) {
    return {_mm512_permutex2var_epi16(first, load(kApart.chroma), second),
            _mm512_permutex2var_epi16(first, load(kApart.luma), second)};
}

struct Pixels {
    __m512i red;
    __m512i green;
    __m512i blue;
};

// ---- Fixed coefficients ------------------------------------------------------------------------

// The bias of floor((n +- 1/2)/10000): 1/2 x 10^-4 with the sign bit of `down`.
TINTORA_TARGET inline __m512 tieBias(__m512i down) {
    constexpr int kSignOrMagnitude = 0xEA;  // (a & b) | c
    return _mm512_castsi512_ps(_mm512_ternarylogic_epi32(
        down, _mm512_set1_epi32(INT32_MIN),
        _mm512_castps_si512(_mm512_set1_ps(kWideHalfTenThousandth)), kSignOrMagnitude));
}

TINTORA_TARGET inline __m512i floorToInt(__m512 v) {
    return _mm512_cvt_roundps_epi32(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

TINTORA_TARGET inline __m512i quarter(__m512i luma, __m512i term) {
    return _mm512_srai_epi16(_mm512_add_epi16(luma, _mm512_shuffle_epi8(term, load(kBothPixels))),
                             2);
}

TINTORA_TARGET inline Pixels convertFixedSet(const GroupSet& set) {
    // db in the low, dr in the high 16 bits of each group's lane.
    const __m512i d = _mm512_sub_epi16(set.chroma, _mm512_set1_epi16(kWideChromaCentre));
    const __m512i dr = _mm512_srai_epi32(d, 16);
    const __m512i greenN =
        _mm512_madd_epi16(d, _mm512_set1_epi32(wordPair(kWideGreenDb, kWideGreenDr)));
    const __m512i blueN =
        _mm512_madd_epi16(d, _mm512_set1_epi32(wordPair(kWideBlueDb, kWideBlueDr)));
    const __m512i greenTie =
        _mm512_madd_epi16(d, _mm512_set1_epi32(wordPair(kWideGreenTieDb, kWideGreenTieDr)));
    const __m512i red = _mm512_srai_epi32(
        _mm512_mullo_epi32(dr, _mm512_set1_epi32(kWideRedMultiplier)), kWideRedShift);
    const __m512 scale = _mm512_set1_ps(kWideTenThousandth);
    const __m512i green = _mm512_sub_epi32(
        floorToInt(_mm512_fmadd_ps(_mm512_cvtepi32_ps(greenN), scale, tieBias(greenTie))), dr);
    const __m512 blueF = _mm512_cvtepi32_ps(blueN);
    const __m512i blue = floorToInt(_mm512_fmadd_ps(
        blueF, scale,
        _mm512_fmadd_ps(blueF, _mm512_set1_ps(kWideTenThousandthLow), tieBias(blueN))));
    return {quarter(set.luma, red), quarter(set.luma, green), quarter(set.luma, blue)};
}

// ---- Standard matrices -------------------------------------------------------------------------

struct MatrixConstants {
    __m512d redCr, redConstant;
    __m512d greenCb, greenCr, greenConstant;
    __m512d blueCb, blueConstant;
    __m512 reciprocal;  // float(1/D)
    __m512 half;        // float(1/(2D))
    __m512 lumaStep;    // float(85/D)
};

TINTORA_TARGET inline MatrixConstants matrixConstants(const WideMatrixTerms& terms) {
    const WideChannelTerm& red = terms.channels[0];
    const WideChannelTerm& green = terms.channels[1];
    const WideChannelTerm& blue = terms.channels[2];
    const double divisor = terms.divisor;
    return {_mm512_set1_pd(red.cr),
            _mm512_set1_pd(red.constant),
            _mm512_set1_pd(green.cb),
            _mm512_set1_pd(green.cr),
            _mm512_set1_pd(green.constant),
            _mm512_set1_pd(blue.cb),
            _mm512_set1_pd(blue.constant),
            _mm512_set1_ps(static_cast<float>(1.0 / divisor)),
            _mm512_set1_ps(static_cast<float>(0.5 / divisor)),
            _mm512_set1_ps(static_cast<float>(terms.lumaScale / divisor))};
}

// (Q + 1/2)/D of sixteen groups as floats, from Q's unrounded doubles for eight groups each.
TINTORA_TARGET inline __m512 groupTerm(__m512d low, __m512d high, const MatrixConstants& k) {
    constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
    const __m512i q =
        _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvt_roundpd_epi32(low, kNearest)),
                           _mm512_cvt_roundpd_epi32(high, kNearest), 1);
    return _mm512_fmadd_ps(_mm512_cvtepi32_ps(q), k.reciprocal, k.half);
}

// floor((85Y + Q)/D) of 32 pixels in 16-bit words, from Y as floats in the order of the unpacks
// (pixels 0-3, then 4-7, of each lane's eight) and the groups' (Q + 1/2)/D in group order, whose
// unpacks with themselves give the same order.
TINTORA_TARGET inline __m512i matrixChannel(__m512 lumaLow, __m512 lumaHigh, __m512 term,
                                            const MatrixConstants& k) {
    const __m512i low =
        _mm512_cvttps_epi32(_mm512_fmadd_ps(lumaLow, k.lumaStep, _mm512_unpacklo_ps(term, term)));
    const __m512i high =
        _mm512_cvttps_epi32(_mm512_fmadd_ps(lumaHigh, k.lumaStep, _mm512_unpackhi_ps(term, term)));
    return _mm512_packs_epi32(low, high);
}

TINTORA_TARGET inline Pixels convertMatrixSet(const GroupSet& set, const MatrixConstants& k) {
    const __m512i cb = _mm512_and_si512(set.chroma, _mm512_set1_epi32(0xFFFF));
    const __m512i cr = _mm512_srli_epi32(set.chroma, 16);
    // Groups 0-7, then 8-15.
    const __m512d cbLow = _mm512_cvtepi32_pd(_mm512_castsi512_si256(cb));
    const __m512d cbHigh = _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(cb, 1));
    const __m512d crLow = _mm512_cvtepi32_pd(_mm512_castsi512_si256(cr));
    const __m512d crHigh = _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(cr, 1));
    // Red depends on Cr only, blue on Cb only.
    const __m512 red = groupTerm(_mm512_fmadd_pd(crLow, k.redCr, k.redConstant),
                                 _mm512_fmadd_pd(crHigh, k.redCr, k.redConstant), k);
    const __m512 green = groupTerm(
        _mm512_fmadd_pd(cbLow, k.greenCb, _mm512_fmadd_pd(crLow, k.greenCr, k.greenConstant)),
        _mm512_fmadd_pd(cbHigh, k.greenCb, _mm512_fmadd_pd(crHigh, k.greenCr, k.greenConstant)), k);
    const __m512 blue = groupTerm(_mm512_fmadd_pd(cbLow, k.blueCb, k.blueConstant),
                                  _mm512_fmadd_pd(cbHigh, k.blueCb, k.blueConstant), k);
    const __m512i zero = _mm512_setzero_si512();
    const __m512 lumaLow = _mm512_cvtepi32_ps(_mm512_unpacklo_epi16(set.luma, zero));
    const __m512 lumaHigh = _mm512_cvtepi32_ps(_mm512_unpackhi_epi16(set.luma, zero));
    return {matrixChannel(lumaLow, lumaHigh, red, k), matrixChannel(lumaLow, lumaHigh, green, k),
            matrixChannel(lumaLow, lumaHigh, blue, k)};
}

// ---- The runs ----------------------------------------------------------------------------------

// Word masks of the first n words (n <= 32) and byte masks of the first n bytes (n <= 64).
inline __mmask32 firstWords(std::size_t n) {
    return n >= 32 ? ~0U : (1U << n) - 1;
}
inline __mmask64 firstBytes(std::size_t n) {
    return n >= 64 ? ~0ULL : (1ULL << n) - 1;
}

// Converts 32 groups, given as four registers of eight, into the 192 bytes of their 64 pixels.
template <typename ConvertSet>
TINTORA_TARGET inline void convertThirtyTwoGroups(const __m512i in[4], __m512i out[3],
                                                  ConvertSet convertSet) {
    const Pixels p0 = convertSet(takeApart(in[0], in[1]));
    const Pixels p32 = convertSet(takeApart(in[2], in[3]));
    // The saturating pack is the clamp to 0..255: one byte per pixel and channel.
    const __m512i red = _mm512_packus_epi16(p0.red, p32.red);
    const __m512i green = _mm512_packus_epi16(p0.green, p32.green);
    const __m512i blue = _mm512_packus_epi16(p0.blue, p32.blue);
    for (int k = 0; k < 3; ++k) {
        out[k] = _mm512_mask_permutexvar_epi8(
            _mm512_permutex2var_epi8(red, load(kInterleave.redGreen[k]), green),
            kInterleave.blueMask[k], load(kInterleave.blue[k]), blue);
    }
}

template <typename ConvertSet>
TINTORA_TARGET inline void convertRun(const std::uint16_t* groups, std::uint8_t* rgb,
                                      std::size_t pixelCount, ConvertSet convertSet) {
    __m512i in[4];
    __m512i out[3];
    std::size_t done = 0;
    for (; pixelCount - done >= 64; done += 64) {
        for (int r = 0; r < 4; ++r) {
            in[r] = _mm512_loadu_si512(groups + done * 2 + 32 * r);
        }
        convertThirtyTwoGroups(in, out, convertSet);
        for (int k = 0; k < 3; ++k) {
            _mm512_storeu_si512(rgb + done * 3 + 64 * k, out[k]);
        }
    }
    // The last groups through masked loads and stores, which touch none of the words and bytes
    // left out.
    if (done < pixelCount) {
        const std::size_t pixels = pixelCount - done;
        const std::size_t words = (pixels + 1) / 2 * 4;
        const std::size_t outBytes = pixels * 3;
        for (std::size_t r = 0; r < 4; ++r) {
            in[r] = 32 * r < words ? _mm512_maskz_loadu_epi16(firstWords(words - 32 * r),
                                                              groups + done * 2 + 32 * r)
                                   : _mm512_setzero_si512();
        }
        convertThirtyTwoGroups(in, out, convertSet);
        for (std::size_t k = 0; k < 3 && 64 * k < outBytes; ++k) {
            _mm512_mask_storeu_epi8(rgb + done * 3 + 64 * k, firstBytes(outBytes - 64 * k), out[k]);
        }
    }
}

}  // namespace

TINTORA_TARGET void convertWideGroupsAvx512(const std::uint16_t* groups, std::uint8_t* rgb,
                                            std::size_t pixelCount, const ColourMatrix& matrix) {
    if (matrix.fixed()) {
        convertRun(groups, rgb, pixelCount,
                   [](const GroupSet& set) TINTORA_TARGET { return convertFixedSet(set); });
    } else {
        const MatrixConstants k = matrixConstants(wideMatrixTerms(matrix));
        convertRun(groups, rgb, pixelCount,
                   [&k](const GroupSet& set) TINTORA_TARGET { return convertMatrixSet(set, k); });
    }
}

}  // namespace tintora::x86

#endif
