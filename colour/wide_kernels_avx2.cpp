// The 256-bit kernel of 10-bit samples for x86-64 CPUs with AVX2 and FMA.
#if defined(__x86_64__)

#include <immintrin.h>

#include "colour/convert_kernels_x86.h"
#include "colour/rgb_store_avx2.h"
#include "colour/wide_conversion.h"
#include "colour/wide_kernels_x86.h"

#define TINTORA_TARGET __attribute__((target("avx2,fma")))

namespace tintora::x86 {
namespace {

// Repeats a 16-byte shuffle pattern in both 128-bit lanes.
#define TINTORA_LANES(...) _mm256_setr_epi8(__VA_ARGS__, __VA_ARGS__)

// Eight groups taken apart: Cb in the low and Cr in the high 16 bits of each group's 32-bit lane,
// and the pixels' Y in 16-bit words, both pixels of a group side by side. The low 128-bit lanes
// hold groups 0-3 (pixels 0-7), the high lanes groups 8-11 (pixels 16-23), or 4-7 and 12-15.
struct GroupSet {
    __m256i chroma;
    __m256i luma;
};

// Sixteen groups (128 bytes) into the two sets whose pixels storeThirtyTwoPixels() takes.
TINTORA_TARGET inline void loadSixteenGroups(const std::uint16_t* groups, GroupSet& set0,
                                             GroupSet& set8) {
    const auto* in = reinterpret_cast<const __m256i*>(groups);
    const __m256i l0 = _mm256_loadu_si256(in);      // groups 0, 1 | 2, 3
    const __m256i l1 = _mm256_loadu_si256(in + 1);  // 4, 5 | 6, 7
    const __m256i l2 = _mm256_loadu_si256(in + 2);  // 8, 9 | 10, 11
    const __m256i l3 = _mm256_loadu_si256(in + 3);  // 12, 13 | 14, 15
    // Within each lane, two groups' words Cb Y0 Cr Y1 Cb Y0 Cr Y1 become Cb Cr Cb Cr Y0 Y1 Y0 Y1.
    const __m256i apart = TINTORA_LANES(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
    const __m256i a = _mm256_shuffle_epi8(_mm256_permute2x128_si256(l0, l2, 0x20), apart);
    const __m256i b = _mm256_shuffle_epi8(_mm256_permute2x128_si256(l0, l2, 0x31), apart);
    const __m256i c = _mm256_shuffle_epi8(_mm256_permute2x128_si256(l1, l3, 0x20), apart);
    const __m256i d = _mm256_shuffle_epi8(_mm256_permute2x128_si256(l1, l3, 0x31), apart);
    set0 = {_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b)};
    set8 = {_mm256_unpacklo_epi64(c, d), _mm256_unpackhi_epi64(c, d)};
}

// Each group's 32-bit value in the 16-bit words of both its pixels.
TINTORA_TARGET inline __m256i bothPixels(__m256i perGroup) {
    return _mm256_shuffle_epi8(perGroup,
                               TINTORA_LANES(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13));
}

struct Pixels {
    __m256i red;
    __m256i green;
    __m256i blue;
};

// ---- Fixed coefficients ------------------------------------------------------------------------

// The bias of floor((n +- 1/2)/10000) less 1/2, down where `down` has its sign bit set.
TINTORA_TARGET inline __m256 tieBias(__m256i down) {
    return _mm256_blendv_ps(_mm256_set1_ps(kTieUpBias), _mm256_set1_ps(kTieDownBias),
                            _mm256_castsi256_ps(down));
}

TINTORA_TARGET inline Pixels convertFixedSet(const GroupSet& set) {
    // db in the low, dr in the high 16 bits of each group's lane.
    const __m256i d = _mm256_sub_epi16(set.chroma, _mm256_set1_epi16(kWideChromaCentre));
    const __m256i dr = _mm256_srai_epi32(d, 16);
    const __m256i greenN =
        _mm256_madd_epi16(d, _mm256_set1_epi32(wordPair(kWideGreenDb, kWideGreenDr)));
    const __m256i blueN =
        _mm256_madd_epi16(d, _mm256_set1_epi32(wordPair(kWideBlueDb, kWideBlueDr)));
    const __m256i greenTie =
        _mm256_madd_epi16(d, _mm256_set1_epi32(wordPair(kWideGreenTieDb, kWideGreenTieDr)));
    const __m256i red = _mm256_srai_epi32(
        _mm256_mullo_epi32(dr, _mm256_set1_epi32(kWideRedMultiplier)), kWideRedShift);
    const __m256 scale = _mm256_set1_ps(kWideTenThousandth);
    const __m256i green = _mm256_sub_epi32(
        _mm256_cvtps_epi32(_mm256_fmadd_ps(_mm256_cvtepi32_ps(greenN), scale, tieBias(greenTie))),
        dr);
    const __m256 blueF = _mm256_cvtepi32_ps(blueN);
    const __m256i blue = _mm256_cvtps_epi32(_mm256_fmadd_ps(
        blueF, scale,
        _mm256_fmadd_ps(blueF, _mm256_set1_ps(kWideTenThousandthLow), tieBias(blueN))));
    // (Y + term) >> 2, clamped by the pack.
    return {_mm256_srai_epi16(_mm256_add_epi16(set.luma, bothPixels(red)), 2),
            _mm256_srai_epi16(_mm256_add_epi16(set.luma, bothPixels(green)), 2),
            _mm256_srai_epi16(_mm256_add_epi16(set.luma, bothPixels(blue)), 2)};
}

// ---- Standard matrices -------------------------------------------------------------------------

struct MatrixConstants {
    __m256d redCr, redConstant;
    __m256d greenCb, greenCr, greenConstant;
    __m256d blueCb, blueConstant;
    __m256 reciprocal;  // float(1/D)
    __m256 half;        // float(1/(2D))
    __m256 lumaStep;    // float(85/D)
};

TINTORA_TARGET inline MatrixConstants matrixConstants(const WideMatrixTerms& terms) {
    const WideChannelTerm& red = terms.channels[0];
    const WideChannelTerm& green = terms.channels[1];
    const WideChannelTerm& blue = terms.channels[2];
    const double divisor = terms.divisor;
    return {_mm256_set1_pd(red.cr),
            _mm256_set1_pd(red.constant),
            _mm256_set1_pd(green.cb),
            _mm256_set1_pd(green.cr),
            _mm256_set1_pd(green.constant),
            _mm256_set1_pd(blue.cb),
            _mm256_set1_pd(blue.constant),
            _mm256_set1_ps(static_cast<float>(1.0 / divisor)),
            _mm256_set1_ps(static_cast<float>(0.5 / divisor)),
            _mm256_set1_ps(static_cast<float>(terms.lumaScale / divisor))};
}

// (Q + 1/2)/D of eight groups as floats, from Q's unrounded doubles for four groups each.
TINTORA_TARGET inline __m256 groupTerm(__m256d low, __m256d high, const MatrixConstants& k) {
    const __m256i q = _mm256_set_m128i(_mm256_cvtpd_epi32(high), _mm256_cvtpd_epi32(low));
    return _mm256_fmadd_ps(_mm256_cvtepi32_ps(q), k.reciprocal, k.half);
}

// floor((85Y + Q)/D) of sixteen pixels in 16-bit words, from Y as floats (pixels 0-3 and 4-7 of
// each lane) and the groups' (Q + 1/2)/D (groups 0-3 of each lane).
TINTORA_TARGET inline __m256i matrixChannel(__m256 lumaLow, __m256 lumaHigh, __m256 term,
                                            const MatrixConstants& k) {
    const __m256i low =
        _mm256_cvttps_epi32(_mm256_fmadd_ps(lumaLow, k.lumaStep, _mm256_unpacklo_ps(term, term)));
    const __m256i high =
        _mm256_cvttps_epi32(_mm256_fmadd_ps(lumaHigh, k.lumaStep, _mm256_unpackhi_ps(term, term)));
    return _mm256_packs_epi32(low, high);
}

TINTORA_TARGET inline Pixels convertMatrixSet(const GroupSet& set, const MatrixConstants& k) {
    const __m256i cb = _mm256_and_si256(set.chroma, _mm256_set1_epi32(0xFFFF));
    const __m256i cr = _mm256_srli_epi32(set.chroma, 16);
    // Groups 0-3 of the set, then groups 8-11 (or 4-7, then 12-15).
    const __m256d cbLow = _mm256_cvtepi32_pd(_mm256_castsi256_si128(cb));
    const __m256d cbHigh = _mm256_cvtepi32_pd(_mm256_extracti128_si256(cb, 1));
    const __m256d crLow = _mm256_cvtepi32_pd(_mm256_castsi256_si128(cr));
    const __m256d crHigh = _mm256_cvtepi32_pd(_mm256_extracti128_si256(cr, 1));
    // Red depends on Cr only, blue on Cb only.
    const __m256 red = groupTerm(_mm256_fmadd_pd(crLow, k.redCr, k.redConstant),
                                 _mm256_fmadd_pd(crHigh, k.redCr, k.redConstant), k);
    const __m256 green = groupTerm(
        _mm256_fmadd_pd(cbLow, k.greenCb, _mm256_fmadd_pd(crLow, k.greenCr, k.greenConstant)),
        _mm256_fmadd_pd(cbHigh, k.greenCb, _mm256_fmadd_pd(crHigh, k.greenCr, k.greenConstant)), k);
    const __m256 blue = groupTerm(_mm256_fmadd_pd(cbLow, k.blueCb, k.blueConstant),
                                  _mm256_fmadd_pd(cbHigh, k.blueCb, k.blueConstant), k);
    const __m256i zero = _mm256_setzero_si256();
    const __m256 lumaLow = _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(set.luma, zero));
    const __m256 lumaHigh = _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(set.luma, zero));
    return {matrixChannel(lumaLow, lumaHigh, red, k), matrixChannel(lumaLow, lumaHigh, green, k),
            matrixChannel(lumaLow, lumaHigh, blue, k)};
}

// ---- The runs ----------------------------------------------------------------------------------

TINTORA_TARGET void convertFixedRun(const std::uint16_t* groups, std::uint8_t* rgb,
                                    std::size_t blocks) {
    for (std::size_t i = 0; i < blocks; ++i, groups += 64, rgb += 96) {
        GroupSet set0, set8;
        loadSixteenGroups(groups, set0, set8);
        const Pixels p0 = convertFixedSet(set0);
        const Pixels p8 = convertFixedSet(set8);
        storeThirtyTwoPixels(p0.red, p0.green, p0.blue, p8.red, p8.green, p8.blue, rgb);
    }
}

TINTORA_TARGET void convertMatrixRun(const std::uint16_t* groups, std::uint8_t* rgb,
                                     std::size_t blocks, const WideMatrixTerms& terms) {
    const MatrixConstants k = matrixConstants(terms);
    for (std::size_t i = 0; i < blocks; ++i, groups += 64, rgb += 96) {
        GroupSet set0, set8;
        loadSixteenGroups(groups, set0, set8);
        const Pixels p0 = convertMatrixSet(set0, k);
        const Pixels p8 = convertMatrixSet(set8, k);
        storeThirtyTwoPixels(p0.red, p0.green, p0.blue, p8.red, p8.green, p8.blue, rgb);
    }
}

#undef TINTORA_LANES

}  // namespace

void convertWideGroupsAvx2(const std::uint16_t* groups, std::uint8_t* rgb, std::size_t pixelCount,
                           const ColourMatrix& matrix) {
    // Whole blocks of sixteen groups that lie entirely within the input and the output.
    const std::size_t blocks = pixelCount / 32;
    if (matrix.fixed()) {
        convertFixedRun(groups, rgb, blocks);
    } else {
        convertMatrixRun(groups, rgb, blocks, wideMatrixTerms(matrix));
    }
    const std::size_t done = blocks * 32;
    convertWideGroupsScalar(groups + done * 2, rgb + done * 3, pixelCount - done, matrix);
}

}  // namespace tintora::x86

#endif
