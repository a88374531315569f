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

// Green's terms in all four doubles, for the samples as samplesOf() holds them.
struct GreenVectors {
    __m256d cb;
    __m256d cr;
    __m256d constant;
};

TINTORA_TARGET inline GreenVectors greenVectors(const ChannelTerm& t) {
    // Scaling by a power of two is exact, and changes no rounding of the products.
    return {_mm256_set1_pd(t.cb * 0x1p-40), _mm256_set1_pd(t.cr * 0x1p-40),
            _mm256_set1_pd(t.shiftedConstant)};
}

// The Cb and Cr samples of eight groups as doubles 2^52 + s x 2^40: of the first group of each
// 64-bit lane's two (the even groups) and of the second (the odd groups).
struct Samples {
    __m256d evenCb;
    __m256d evenCr;
    __m256d oddCb;
    __m256d oddCr;
};

TINTORA_TARGET inline Samples samplesOf(__m256i chroma) {
    // Each group's lane becomes Cb 0x43 Cr 0x30, from which a byte shuffle makes each double:
    // zeros, the sample, then 0x30 and 0x43, the top bytes of 2^52.
    const __m256i bytes = _mm256_or_si256(chroma, _mm256_set1_epi32(0x30004300));
    const auto take = [&](int sample) TINTORA_TARGET {
        const char s0 = static_cast<char>(sample), s1 = static_cast<char>(sample + 8);
        const char h0 = static_cast<char>(sample & ~3), h1 = static_cast<char>((sample & ~3) + 8);
        return _mm256_castsi256_pd(_mm256_shuffle_epi8(
            bytes, TINTORA_LANES(kZ, kZ, kZ, kZ, kZ, s0, char(h0 + 3), char(h0 + 1), kZ, kZ, kZ, kZ,
                                 kZ, s1, char(h1 + 3), char(h1 + 1))));
    };
    return {take(0), take(2), take(4), take(6)};
}

// Green's Q for eight groups, in both 16-bit words of each group's 32-bit lane, so that it lines
// up with the group's two pixels.
TINTORA_TARGET inline __m256i greenTerms(const Samples& s, const GreenVectors& t) {
    const __m256d even =
        _mm256_fmadd_pd(s.evenCb, t.cb, _mm256_fmadd_pd(s.evenCr, t.cr, t.constant));
    const __m256d odd = _mm256_fmadd_pd(s.oddCb, t.cb, _mm256_fmadd_pd(s.oddCr, t.cr, t.constant));
    const __m256d shift = _mm256_set1_pd(kRoundingShift);
    // The low 32 bits of each double, in group order, then the low 16 bits of each in both words.
    const __m256i q = _mm256_blend_epi32(
        _mm256_castpd_si256(_mm256_add_pd(even, shift)),
        _mm256_slli_epi64(_mm256_castpd_si256(_mm256_add_pd(odd, shift)), 32), 0xAA);
    return _mm256_shuffle_epi8(q,
                               TINTORA_LANES(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13));
}

// Q of a channel that depends on one sample, from the samples as 32-bit words of their groups'
// lanes, in both 16-bit words of each lane.
TINTORA_TARGET inline __m256i singleSampleTerms(__m256i samples, __m256i multiplier,
                                                __m256i addend) {
    const __m256i q = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(samples, multiplier), addend), kSingleSampleShift);
    return _mm256_shuffle_epi8(q,
                               TINTORA_LANES(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13));
}

// One channel of sixteen pixels, from their luma words (85Y in limited range, Y in full) and their
// groups' terms; the pack to bytes clamps it.
template <bool kLimited>
TINTORA_TARGET inline __m256i channel(__m256i luma, __m256i terms) {
    if constexpr (kLimited) {
        return _mm256_srai_epi16(
            _mm256_mulhi_epi16(_mm256_adds_epi16(luma, terms), _mm256_set1_epi16(kDivide73)),
            kDivide73Shift);
    } else {
        return _mm256_add_epi16(luma, terms);
    }
}

struct Pixels {
    __m256i red;
    __m256i green;
    __m256i blue;
};

// What the kernel keeps in registers: green's terms, red's and blue's integer forms, and the luma
// scale.
struct KernelConstants {
    GreenVectors green;
    __m256i redMultiplier;
    __m256i redAddend;
    __m256i blueMultiplier;
    __m256i blueAddend;
    __m256i lumaScale;
};

TINTORA_TARGET inline KernelConstants kernelConstants(const MatrixTerms& terms) {
    const ChannelTerm& red = terms.channels[0];
    const ChannelTerm& blue = terms.channels[2];
    // The luma scale is read from the terms rather than written in, so that the compiler keeps one
    // multiply for it.
    return {
        greenVectors(terms.channels[1]), _mm256_set1_epi32(red.multiplier),
        _mm256_set1_epi32(red.addend),   _mm256_set1_epi32(blue.multiplier),
        _mm256_set1_epi32(blue.addend),  _mm256_set1_epi16(static_cast<short>(terms.lumaScale))};
}

// Converts eight groups into the 16-bit R, G and B values (before clamping) of their pixels.
template <bool kLimited>
TINTORA_TARGET inline Pixels convertEightGroups(__m256i groups, const KernelConstants& k) {
    // Words Cb Cr in each group's 32-bit lane.
    const __m256i chroma = _mm256_and_si256(groups, _mm256_set1_epi16(0xFF));
    __m256i luma = _mm256_srli_epi16(groups, 8);
    if constexpr (kLimited) {
        luma = _mm256_mullo_epi16(luma, k.lumaScale);
    }
    Pixels p;
    p.green = channel<kLimited>(luma, greenTerms(samplesOf(chroma), k.green));
    p.red = channel<kLimited>(
        luma, singleSampleTerms(_mm256_srli_epi32(chroma, 16), k.redMultiplier, k.redAddend));
    p.blue = channel<kLimited>(
        luma, singleSampleTerms(_mm256_and_si256(chroma, _mm256_set1_epi32(0xFFFF)),
                                k.blueMultiplier, k.blueAddend));
    return p;
}

template <bool kLimited, bool kReorder>
TINTORA_TARGET void convertRun(const std::uint8_t* packed, std::uint8_t* rgb, std::size_t blocks,
                               const MatrixTerms& terms, __m256i toUyvy) {
    const KernelConstants k = kernelConstants(terms);
    // Sixteen groups (64 bytes) into 32 pixels (96 bytes) at a time: the low 128-bit lanes carry
    // groups 0-3 and 4-7, the high lanes groups 8-11 and 12-15.
    for (std::size_t i = 0; i < blocks; ++i, packed += 64, rgb += 96) {
        __m256i groups0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(packed));
        __m256i groups8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(packed + 32));
        if constexpr (kReorder) {
            groups0 = _mm256_shuffle_epi8(groups0, toUyvy);
            groups8 = _mm256_shuffle_epi8(groups8, toUyvy);
        }
        const Pixels p0 =
            convertEightGroups<kLimited>(_mm256_permute2x128_si256(groups0, groups8, 0x20), k);
        const Pixels p8 =
            convertEightGroups<kLimited>(_mm256_permute2x128_si256(groups0, groups8, 0x31), k);
        storeThirtyTwoPixels(p0.red, p0.green, p0.blue, p8.red, p8.green, p8.blue, rgb);
    }
}

template <bool kLimited>
TINTORA_TARGET void convertAll(const std::uint8_t* packed, std::uint8_t* rgb,
                               std::size_t pixelCount, PixelOrder order, const MatrixTerms& terms) {
    // Whole blocks of sixteen groups that lie entirely within the input and the output.
    const std::size_t blocks = pixelCount / 32;
    if (order == PixelOrder::Uyvy) {
        convertRun<kLimited, false>(packed, rgb, blocks, terms, _mm256_setzero_si256());
    } else {
        const std::array<char, 16> pattern = toUyvyPattern(order);
        convertRun<kLimited, true>(packed, rgb, blocks, terms,
                                   _mm256_broadcastsi128_si256(_mm_loadu_si128(
                                       reinterpret_cast<const __m128i*>(pattern.data()))));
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
        convertAll<true>(packed, rgb, pixelCount, order, terms);
    } else {
        convertAll<false>(packed, rgb, pixelCount, order, terms);
    }
}

}  // namespace tintora::x86

#endif
