// The 256-bit conversion kernel of the standard matrices for x86-64 CPUs with AVX2 and FMA.
#if defined(__x86_64__)

#include <immintrin.h>

#include <array>

#include "colour/convert_kernels_x86.h"
#include "colour/matrix_kernels_x86.h"
#include "colour/rgb_store_avx2.h"

#define TINTORA_TARGET __attribute__((target("avx2,fma")))

namespace tintora::x86 {
namespace {

constexpr char kZ = -1;  // a shuffle index that yields a zero byte

// Repeats a 16-byte shuffle pattern in both 128-bit lanes.
#define TINTORA_LANES(...) _mm256_setr_epi8(__VA_ARGS__, __VA_ARGS__)

// One channel's terms, each in all four doubles.
struct ChannelVectors {
    __m256d cb;
    __m256d cr;
    __m256d constant;
};

struct TermVectors {
    std::array<ChannelVectors, 3> channels;
};

TINTORA_TARGET inline TermVectors termVectors(const MatrixTerms& terms) {
    TermVectors v;
    for (std::size_t c = 0; c < 3; ++c) {
        v.channels[c] = {_mm256_set1_pd(terms.channels[c].cb), _mm256_set1_pd(terms.channels[c].cr),
                         _mm256_set1_pd(terms.channels[c].constant)};
    }
    return v;
}

// Cb and Cr of two pairs of groups as doubles: of groups 2k and 2k + 1 of each 128-bit lane's
// four, the low lane's first. `pick` takes their Cb and Cr bytes into 32-bit words.
struct PairSamples {
    __m256d cb;
    __m256d cr;
};

TINTORA_TARGET inline PairSamples pairSamples(__m256i groups, __m256i pick) {
    // [Cb Cb Cr Cr | Cb Cb Cr Cr] words, then [Cb x 4 | Cr x 4].
    const __m256i words = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(groups, pick), 0xD8);
    return {_mm256_cvtepi32_pd(_mm256_castsi256_si128(words)),
            _mm256_cvtepi32_pd(_mm256_extracti128_si256(words, 1))};
}

// Q of one channel for the four pairs, each in the low 32 bits of its double.
TINTORA_TARGET inline __m256d pairTerms(const PairSamples& s, const ChannelVectors& t) {
    return _mm256_add_pd(_mm256_fmadd_pd(s.cb, t.cb, _mm256_fmadd_pd(s.cr, t.cr, t.constant)),
                         _mm256_set1_pd(kRoundingShift));
}

// The low 32 bits of each double of `low` and `high`: [low 0, low 1, high 0, high 1 | low 2,
// low 3, high 2, high 3].
TINTORA_TARGET inline __m256i lowWords(__m256d low, __m256d high) {
    return _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castpd_ps(low), _mm256_castpd_ps(high), 0x88));
}

// The Q words of sixteen groups: groups 0-3 and 4-7 in the low lane, 8-11 and 12-15 in the high.
struct GroupTerms {
    __m256i words[3];
};

// a holds groups 0-3 and 8-11, b groups 4-7 and 12-15, as the lanes of the output want them.
template <bool kLimited>
TINTORA_TARGET inline GroupTerms groupTerms(__m256i a, __m256i b, const TermVectors& t) {
    const __m256i pickFirst =
        TINTORA_LANES(0, kZ, kZ, kZ, 4, kZ, kZ, kZ, 2, kZ, kZ, kZ, 6, kZ, kZ, kZ);
    const __m256i pickSecond =
        TINTORA_LANES(8, kZ, kZ, kZ, 12, kZ, kZ, kZ, 10, kZ, kZ, kZ, 14, kZ, kZ, kZ);
    // Groups 0, 1, 8, 9; 2, 3, 10, 11; 4, 5, 12, 13; 6, 7, 14, 15.
    const PairSamples s0 = pairSamples(a, pickFirst);
    const PairSamples s2 = pairSamples(a, pickSecond);
    const PairSamples s4 = pairSamples(b, pickFirst);
    const PairSamples s6 = pairSamples(b, pickSecond);
    GroupTerms g;
    for (std::size_t c = 0; c < 3; ++c) {
        const ChannelVectors& v = t.channels[c];
        // [0 1 2 3 | 8 9 10 11] and [4 5 6 7 | 12 13 14 15] as 32-bit words.
        const __m256i first = lowWords(pairTerms(s0, v), pairTerms(s2, v));
        const __m256i second = lowWords(pairTerms(s4, v), pairTerms(s6, v));
        g.words[c] =
            kLimited ? _mm256_packus_epi32(first, second) : _mm256_packs_epi32(first, second);
    }
    return g;
}

// One channel of sixteen pixels from their luma words (85Y in limited range) and their groups'
// terms in `terms` (see groupTerms), spread to both pixels of each group by `spread`.
template <bool kLimited>
TINTORA_TARGET inline __m256i channel(__m256i luma, __m256i terms, __m256i spread) {
    const __m256i q = _mm256_shuffle_epi8(terms, spread);
    if constexpr (kLimited) {
        const __m256i quotient =
            _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(luma, q),
                                                 _mm256_set1_epi16(static_cast<short>(kDivide73))),
                              kDivide73Shift);
        return _mm256_sub_epi16(quotient, _mm256_set1_epi16(319));
    } else {
        return _mm256_add_epi16(luma, q);
    }
}

// Converts sixteen groups (64 bytes) into 32 pixels (96 bytes). When kReorder, each 128-bit lane's
// groups are first shuffled into UYVY order.
template <bool kLimited, bool kReorder>
TINTORA_TARGET inline void convertSixteenGroups(const std::uint8_t* packed, std::uint8_t* rgb,
                                                const TermVectors& t, __m256i toUyvy) {
    __m256i groups0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(packed));
    __m256i groups8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(packed + 32));
    if constexpr (kReorder) {
        groups0 = _mm256_shuffle_epi8(groups0, toUyvy);
        groups8 = _mm256_shuffle_epi8(groups8, toUyvy);
    }
    const __m256i a = _mm256_permute2x128_si256(groups0, groups8, 0x20);
    const __m256i b = _mm256_permute2x128_si256(groups0, groups8, 0x31);
    const GroupTerms g = groupTerms<kLimited>(a, b, t);
    __m256i lumaA = _mm256_srli_epi16(a, 8);
    __m256i lumaB = _mm256_srli_epi16(b, 8);
    if constexpr (kLimited) {
        lumaA = _mm256_mullo_epi16(lumaA, _mm256_set1_epi16(85));
        lumaB = _mm256_mullo_epi16(lumaB, _mm256_set1_epi16(85));
    }
    // Groups 0-3 of a lane's eight spread over pixels 0-7, groups 4-7 over pixels 8-15.
    const __m256i spreadA = TINTORA_LANES(0, 1, 0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7);
    const __m256i spreadB =
        TINTORA_LANES(8, 9, 8, 9, 10, 11, 10, 11, 12, 13, 12, 13, 14, 15, 14, 15);
    storeThirtyTwoPixels(channel<kLimited>(lumaA, g.words[0], spreadA),
                         channel<kLimited>(lumaA, g.words[1], spreadA),
                         channel<kLimited>(lumaA, g.words[2], spreadA),
                         channel<kLimited>(lumaB, g.words[0], spreadB),
                         channel<kLimited>(lumaB, g.words[1], spreadB),
                         channel<kLimited>(lumaB, g.words[2], spreadB), rgb);
}

template <bool kLimited>
TINTORA_TARGET void convertRun(const std::uint8_t* packed, std::uint8_t* rgb,
                               std::size_t pixelCount, PixelOrder order, const MatrixTerms& terms) {
    const TermVectors t = termVectors(terms);
    // Whole blocks of sixteen groups that lie entirely within the input and the output.
    const std::size_t blocks = pixelCount / 32;
    if (order == PixelOrder::Uyvy) {
        for (std::size_t i = 0; i < blocks; ++i) {
            convertSixteenGroups<kLimited, false>(packed + i * 64, rgb + i * 96, t,
                                                  _mm256_setzero_si256());
        }
    } else {
        const std::array<char, 16> pattern = toUyvyPattern(order);
        const __m256i toUyvy = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern.data())));
        for (std::size_t i = 0; i < blocks; ++i) {
            convertSixteenGroups<kLimited, true>(packed + i * 64, rgb + i * 96, t, toUyvy);
        }
    }
    const std::size_t done = blocks * 32;
    convertMatrixPixelsScalar(packed + done * 2, rgb + done * 3, pixelCount - done, order, terms);
}

#undef TINTORA_LANES

}  // namespace

TINTORA_TARGET void convertMatrixPixelsAvx2(const std::uint8_t* packed, std::uint8_t* rgb,
                                            std::size_t pixelCount, PixelOrder order,
                                            const MatrixTerms& terms) {
    if (terms.limited) {
        convertRun<true>(packed, rgb, pixelCount, order, terms);
    } else {
        convertRun<false>(packed, rgb, pixelCount, order, terms);
    }
}

}  // namespace tintora::x86

#endif
