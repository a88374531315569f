// The 512-bit conversion kernel of the standard matrices for x86-64 CPUs with AVX-512 (F, BW and
// VBMI) and FMA: the 256-bit kernel's arithmetic on twice the groups at a time.
#if defined(__x86_64__)

// GCC 12's AVX-512 headers start many results from a deliberately undefined vector, which its
// optimiser then reports as (maybe) uninitialized once the code around them is inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include <immintrin.h>

#include <array>

#include "colour/convert_kernels_x86.h"
#include "colour/matrix_kernels_x86.h"
#include "colour/rgb_store_avx2.h"

#define TINTORA_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,avx2,fma")))

namespace tintora::x86 {
namespace {

constexpr char kZ = -1;  // a shuffle index that yields a zero byte

// Repeats a 16-byte shuffle pattern in all four 128-bit lanes.
#define TINTORA_LANES(...) _mm512_broadcast_i32x4(_mm_setr_epi8(__VA_ARGS__))

struct GreenVectors {
    __m512d cb;
    __m512d cr;
    __m512d constant;
};

TINTORA_TARGET inline GreenVectors greenVectors(const ChannelTerm& t) {
    // Scaling by a power of two is exact, and changes no rounding of the products.
    return {_mm512_set1_pd(t.cb * 0x1p-40), _mm512_set1_pd(t.cr * 0x1p-40),
            _mm512_set1_pd(t.shiftedConstant)};
}

// The Cb and Cr samples of sixteen groups as doubles 2^52 + s x 2^40, of the even and the odd
// groups, as the 256-bit kernel makes them.
struct Samples {
    __m512d evenCb;
    __m512d evenCr;
    __m512d oddCb;
    __m512d oddCr;
};

TINTORA_TARGET inline Samples samplesOf(__m512i chroma) {
    const __m512i bytes = _mm512_or_si512(chroma, _mm512_set1_epi32(0x30004300));
    const auto take = [&](int sample) TINTORA_TARGET {
        const char s0 = static_cast<char>(sample), s1 = static_cast<char>(sample + 8);
        const char h0 = static_cast<char>(sample & ~3), h1 = static_cast<char>((sample & ~3) + 8);
        return _mm512_castsi512_pd(_mm512_shuffle_epi8(
            bytes, TINTORA_LANES(kZ, kZ, kZ, kZ, kZ, s0, char(h0 + 3), char(h0 + 1), kZ, kZ, kZ, kZ,
                                 kZ, s1, char(h1 + 3), char(h1 + 1))));
    };
    return {take(0), take(2), take(4), take(6)};
}

TINTORA_TARGET inline __m512i greenTerms(const Samples& s, const GreenVectors& t) {
    const __m512d even =
        _mm512_fmadd_pd(s.evenCb, t.cb, _mm512_fmadd_pd(s.evenCr, t.cr, t.constant));
    const __m512d odd = _mm512_fmadd_pd(s.oddCb, t.cb, _mm512_fmadd_pd(s.oddCr, t.cr, t.constant));
    const __m512d shift = _mm512_set1_pd(kRoundingShift);
    const __m512i q = _mm512_mask_blend_epi32(
        0xAAAA, _mm512_castpd_si512(_mm512_add_pd(even, shift)),
        _mm512_slli_epi64(_mm512_castpd_si512(_mm512_add_pd(odd, shift)), 32));
    return _mm512_shuffle_epi8(q,
                               TINTORA_LANES(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13));
}

TINTORA_TARGET inline __m512i singleSampleTerms(__m512i samples, __m512i multiplier,
                                                __m512i addend) {
    const __m512i q = _mm512_srai_epi32(
        _mm512_add_epi32(_mm512_mullo_epi32(samples, multiplier), addend), kSingleSampleShift);
    return _mm512_shuffle_epi8(q,
                               TINTORA_LANES(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13));
}

template <bool kLimited>
TINTORA_TARGET inline __m512i channel(__m512i luma, __m512i terms) {
    if constexpr (kLimited) {
        return _mm512_srai_epi16(
            _mm512_mulhi_epi16(_mm512_adds_epi16(luma, terms), _mm512_set1_epi16(kDivide73)),
            kDivide73Shift);
    } else {
        return _mm512_add_epi16(luma, terms);
    }
}

struct Pixels {
    __m512i red;
    __m512i green;
    __m512i blue;
};

struct KernelConstants {
    GreenVectors green;
    __m512i redMultiplier;
    __m512i redAddend;
    __m512i blueMultiplier;
    __m512i blueAddend;
    __m512i lumaScale;
};

TINTORA_TARGET inline KernelConstants kernelConstants(const MatrixTerms& terms) {
    const ChannelTerm& red = terms.channels[0];
    const ChannelTerm& blue = terms.channels[2];
    return {
        greenVectors(terms.channels[1]), _mm512_set1_epi32(red.multiplier),
        _mm512_set1_epi32(red.addend),   _mm512_set1_epi32(blue.multiplier),
        _mm512_set1_epi32(blue.addend),  _mm512_set1_epi16(static_cast<short>(terms.lumaScale))};
}

// Converts sixteen groups into the 16-bit R, G and B values (before clamping) of their pixels.
template <bool kLimited>
TINTORA_TARGET inline Pixels convertSixteenGroups(__m512i groups, const KernelConstants& k) {
    const __m512i chroma = _mm512_and_si512(groups, _mm512_set1_epi16(0xFF));
    __m512i luma = _mm512_srli_epi16(groups, 8);
    if constexpr (kLimited) {
        luma = _mm512_mullo_epi16(luma, k.lumaScale);
    }
    Pixels p;
    p.green = channel<kLimited>(luma, greenTerms(samplesOf(chroma), k.green));
    p.red = channel<kLimited>(
        luma, singleSampleTerms(_mm512_srli_epi32(chroma, 16), k.redMultiplier, k.redAddend));
    p.blue = channel<kLimited>(
        luma, singleSampleTerms(_mm512_and_si512(chroma, _mm512_set1_epi32(0xFFFF)),
                                k.blueMultiplier, k.blueAddend));
    return p;
}

TINTORA_TARGET inline __m256i lowHalf(__m512i v) {
    return _mm512_castsi512_si256(v);
}

TINTORA_TARGET inline __m256i highHalf(__m512i v) {
    return _mm512_extracti64x4_epi64(v, 1);
}

template <bool kLimited, bool kReorder>
TINTORA_TARGET void convertRun(const std::uint8_t* packed, std::uint8_t* rgb, std::size_t blocks,
                               const MatrixTerms& terms, __m512i toUyvy) {
    const KernelConstants k = kernelConstants(terms);
    // Thirty-two groups (128 bytes) into 64 pixels (192 bytes) at a time. Each half of the work
    // is laid out as the 256-bit kernel's sixteen groups: its first vector holds groups 0-3 and
    // 8-11, its second 4-7 and 12-15, so that the 256-bit store puts their pixels in order.
    for (std::size_t i = 0; i < blocks; ++i, packed += 128, rgb += 192) {
        __m512i groups0 = _mm512_loadu_si512(packed);
        __m512i groups16 = _mm512_loadu_si512(packed + 64);
        if constexpr (kReorder) {
            groups0 = _mm512_shuffle_epi8(groups0, toUyvy);
            groups16 = _mm512_shuffle_epi8(groups16, toUyvy);
        }
        // Lanes 0 and 2 of each (groups 0-3, 8-11, 16-19, 24-27), then lanes 1 and 3.
        const Pixels even =
            convertSixteenGroups<kLimited>(_mm512_shuffle_i64x2(groups0, groups16, 0x88), k);
        const Pixels odd =
            convertSixteenGroups<kLimited>(_mm512_shuffle_i64x2(groups0, groups16, 0xDD), k);
        storeThirtyTwoPixels(lowHalf(even.red), lowHalf(even.green), lowHalf(even.blue),
                             lowHalf(odd.red), lowHalf(odd.green), lowHalf(odd.blue), rgb);
        storeThirtyTwoPixels(highHalf(even.red), highHalf(even.green), highHalf(even.blue),
                             highHalf(odd.red), highHalf(odd.green), highHalf(odd.blue), rgb + 96);
    }
}

template <bool kLimited>
TINTORA_TARGET void convertAll(const std::uint8_t* packed, std::uint8_t* rgb,
                               std::size_t pixelCount, PixelOrder order, const MatrixTerms& terms) {
    // Whole blocks of thirty-two groups that lie entirely within the input and the output.
    const std::size_t blocks = pixelCount / 64;
    if (order == PixelOrder::Uyvy) {
        convertRun<kLimited, false>(packed, rgb, blocks, terms, _mm512_setzero_si512());
    } else {
        const std::array<char, 16> pattern = toUyvyPattern(order);
        convertRun<kLimited, true>(packed, rgb, blocks, terms,
                                   _mm512_broadcast_i32x4(_mm_loadu_si128(
                                       reinterpret_cast<const __m128i*>(pattern.data()))));
    }
    // The rest by the 256-bit kernel, which leaves what it cannot take to the portable one.
    const std::size_t done = blocks * 64;
    convertMatrixPixelsAvx2(packed + done * 2, rgb + done * 3, pixelCount - done, order, terms);
}

#undef TINTORA_LANES

}  // namespace

TINTORA_TARGET void convertMatrixPixelsAvx512(const std::uint8_t* packed, std::uint8_t* rgb,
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
