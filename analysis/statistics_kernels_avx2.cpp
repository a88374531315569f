// The 256-bit group statistics and chroma range kernels for x86-64 CPUs with AVX2.
#if defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>

#include "analysis/statistics_kernels_x86.h"

#define TINTORA_TARGET __attribute__((target("avx2,popcnt")))

namespace tintora::x86 {
namespace {

// How far ahead of the loads the next bytes are asked for.
constexpr std::size_t kPrefetchBytes = 1024;

// A vector whose byte j is pick(j % 4, j - j % 4), the second argument being the byte of the
// group's first position within its 128-bit lane as pshufb counts it.
template <typename Pick>
TINTORA_TARGET __m256i groupPattern(Pick pick) {
    alignas(32) std::array<std::uint8_t, 32> bytes{};
    for (int j = 0; j < 32; ++j) {
        bytes[static_cast<std::size_t>(j)] =
            static_cast<std::uint8_t>(pick(j % 4, (j % 16) - j % 4));
    }
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes.data()));
}

// The sum of the four 64-bit lanes.
TINTORA_TARGET std::uint64_t total(__m256i lanes) {
    alignas(32) std::array<std::uint64_t, 4> values{};
    _mm256_store_si256(reinterpret_cast<__m256i*>(values.data()), lanes);
    return values[0] + values[1] + values[2] + values[3];
}

// The low 32 bits of each 64-bit lane, in order.
TINTORA_TARGET __m128i halves(__m256i lanes) {
    return _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(lanes, _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0)));
}

// The high 32 bits of each 64-bit lane, in order.
TINTORA_TARGET __m128i highHalves(__m256i lanes) {
    return _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(lanes, _mm256_setr_epi32(1, 3, 5, 7, 0, 0, 0, 0)));
}

}  // namespace

TINTORA_TARGET void addGroupStatisticsAvx2(const std::uint8_t* bytes, std::size_t groups,
                                           GroupLayout layout, const std::uint32_t* gamut,
                                           GroupTotals& totals) {
    const auto isY = [&](int q) { return q == layout.y0 || q == layout.y1; };
    std::uint32_t yBits = 0;
    for (int j = 0; j < 32; ++j) {
        yBits |= isY(j % 4) ? 1u << j : 0u;
    }
    const __m256i yMask = groupPattern([&](int q, int) { return isY(q) ? 0xFF : 0; });
    const __m256i cbMask = groupPattern([&](int q, int) { return q == layout.cb ? 0xFF : 0; });
    const __m256i crMask = groupPattern([&](int q, int) { return q == layout.cr ? 0xFF : 0; });
    const __m256i chromaMask = _mm256_or_si256(cbMask, crMask);
    const __m256i nominalLow = _mm256_set1_epi8(16);
    const __m256i nominalHigh = groupPattern([&](int q, int) { return isY(q) ? 235 : 240; });
    // Each group's lane becomes cr | cb << 8, its index in the gamut table.
    const __m256i indexOf = groupPattern([&](int q, int first) {
        return q == 0 ? first + layout.cr : q == 1 ? first + layout.cb : 0x80;
    });
    // The entry's lowest Y (its byte 0) and highest (byte 2) put at both Y positions; the chroma
    // positions get 0 and 255, so that they never fail.
    const __m256i lowOf = groupPattern([&](int q, int first) { return isY(q) ? first : 0x80; });
    const __m256i highOf =
        groupPattern([&](int q, int first) { return isY(q) ? first + 2 : 0x80; });
    const __m256i zero = _mm256_setzero_si256();

    __m256i minimum = _mm256_set1_epi8(-1);
    __m256i maximum = zero;
    __m256i sumY = zero;
    __m256i sumCb = zero;
    __m256i sumCr = zero;
    std::uint64_t outOfRange = 0;
    std::uint64_t outsideR103 = 0;
    const std::size_t steps = groups / 8;
    for (std::size_t i = 0; i < steps; ++i, bytes += 32) {
        // Frames come from memory far larger than the caches, often from a file's pages.
        _mm_prefetch(reinterpret_cast<const char*>(bytes) + kPrefetchBytes, _MM_HINT_T0);
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
        minimum = _mm256_min_epu8(minimum, v);
        maximum = _mm256_max_epu8(maximum, v);
        sumY = _mm256_add_epi64(sumY, _mm256_sad_epu8(_mm256_and_si256(v, yMask), zero));
        sumCb = _mm256_add_epi64(sumCb, _mm256_sad_epu8(_mm256_and_si256(v, cbMask), zero));
        sumCr = _mm256_add_epi64(sumCr, _mm256_sad_epu8(_mm256_and_si256(v, crMask), zero));

        // A byte is within its nominal range when clamping to the range leaves it as it is; a
        // group whose Cb or Cr is outside puts both its pixels outside.
        const __m256i nominal =
            _mm256_cmpeq_epi8(v, _mm256_min_epu8(_mm256_max_epu8(v, nominalLow), nominalHigh));
        const __m256i chromaWithin =
            _mm256_cmpeq_epi32(_mm256_andnot_si256(nominal, chromaMask), zero);
        const auto pixelsWithin = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_and_si256(nominal, chromaWithin)));
        outOfRange += static_cast<unsigned>(__builtin_popcount(~pixelsWithin & yBits));

        const __m256i entries = _mm256_i32gather_epi32(reinterpret_cast<const int*>(gamut),
                                                       _mm256_shuffle_epi8(v, indexOf), 4);
        const __m256i low = _mm256_shuffle_epi8(entries, lowOf);
        const __m256i high = _mm256_or_si256(_mm256_shuffle_epi8(entries, highOf), chromaMask);
        // Each bound on its own: an entry that allows no Y has its low above its high.
        const auto gamutWithin = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(v, low), v),
                                                  _mm256_cmpeq_epi8(_mm256_min_epu8(v, high), v))));
        outsideR103 += static_cast<unsigned>(__builtin_popcount(~gamutWithin & yBits));
    }

    alignas(32) std::array<std::uint8_t, 32> lows{};
    alignas(32) std::array<std::uint8_t, 32> highs{};
    _mm256_store_si256(reinterpret_cast<__m256i*>(lows.data()), minimum);
    _mm256_store_si256(reinterpret_cast<__m256i*>(highs.data()), maximum);
    for (std::size_t j = 0; j < 32; ++j) {
        totals.minimum[j % 4] = std::min(totals.minimum[j % 4], lows[j]);
        totals.maximum[j % 4] = std::max(totals.maximum[j % 4], highs[j]);
    }
    // Both Y positions' sum is counted at the first.
    totals.sum[static_cast<std::size_t>(layout.y0)] += total(sumY);
    totals.sum[static_cast<std::size_t>(layout.cb)] += total(sumCb);
    totals.sum[static_cast<std::size_t>(layout.cr)] += total(sumCr);
    totals.groups += steps * 8;
    totals.outOfRange += outOfRange;
    totals.outsideR103 += outsideR103;
    // The groups after the last whole vector.
    addGroupStatisticsScalar(bytes, groups - steps * 8, layout, gamut, totals);
}

// Four pairs at a time: each side's terms gathered by Cb and by Cr as two 64-bit words of its
// 16-byte entry (so the indices are doubled), G's remainders summed and compared in 64-bit
// lanes, the rest in 32-bit lanes, and the ranges saturated to 16 bits as they are stored.
TINTORA_TARGET void chromaRangesAvx2(const std::uint16_t* cb, const std::uint16_t* cr,
                                     std::size_t count, const GamutLimits::Ranges& ranges,
                                     std::int16_t* low, std::int16_t* high) {
    static_assert(sizeof(GamutLimits::Side) == 16 && offsetof(GamutLimits::Side, low) == 0 &&
                  offsetof(GamutLimits::Side, high) == 2 &&
                  offsetof(GamutLimits::Side, quotient) == 4 &&
                  offsetof(GamutLimits::Side, remainder) == 8);
    // Each entry's first 64 bits: low and high (16 bits each) and quotient (32 bits).
    const auto* blue = reinterpret_cast<const long long*>(ranges.blue);
    const auto* red = reinterpret_cast<const long long*>(ranges.red);
    const auto* blueRemainders = reinterpret_cast<const long long*>(&ranges.blue->remainder);
    const auto* redRemainders = reinterpret_cast<const long long*>(&ranges.red->remainder);
    // rest > highRemainder and rest > highRemainder + scale lower G's high bound by one each;
    // rest >= scale - lowRemainder and rest >= 2 scale - lowRemainder raise its low bound.
    const __m256i highOnce = _mm256_set1_epi64x(ranges.highRemainder);
    const __m256i highTwice = _mm256_set1_epi64x(ranges.highRemainder + ranges.scale);
    const __m256i lowOnce = _mm256_set1_epi64x(ranges.scale - ranges.lowRemainder - 1);
    const __m256i lowTwice = _mm256_set1_epi64x(2 * ranges.scale - ranges.lowRemainder - 1);
    const __m128i highQuotient = _mm_set1_epi32(static_cast<int>(ranges.highQuotient));
    const __m128i lowQuotient = _mm_set1_epi32(static_cast<int>(-ranges.lowQuotient));
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m128i b =
            _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + k)));
        const __m128i r =
            _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + k)));
        const __m128i b2 = _mm_slli_epi32(b, 1);
        const __m128i r2 = _mm_slli_epi32(r, 1);
        const __m256i rest = _mm256_add_epi64(_mm256_i32gather_epi64(blueRemainders, b2, 8),
                                              _mm256_i32gather_epi64(redRemainders, r2, 8));
        const __m256i blueEntries = _mm256_i32gather_epi64(blue, b2, 8);
        const __m256i redEntries = _mm256_i32gather_epi64(red, r2, 8);
        const __m128i quotient = _mm_add_epi32(highHalves(blueEntries), highHalves(redEntries));
        // Each comparison is all ones (-1) where it holds.
        const __m128i greenHigh =
            _mm_add_epi32(_mm_sub_epi32(highQuotient, quotient),
                          _mm_add_epi32(halves(_mm256_cmpgt_epi64(rest, highOnce)),
                                        halves(_mm256_cmpgt_epi64(rest, highTwice))));
        const __m128i greenLow =
            _mm_add_epi32(_mm_sub_epi32(lowQuotient, quotient),
                          _mm_add_epi32(halves(_mm256_cmpgt_epi64(rest, lowOnce)),
                                        halves(_mm256_cmpgt_epi64(rest, lowTwice))));
        const __m128i blueSides = halves(blueEntries);
        const __m128i redSides = halves(redEntries);
        const __m128i lows =
            _mm_max_epi32(_mm_max_epi32(_mm_srai_epi32(_mm_slli_epi32(blueSides, 16), 16),
                                        _mm_srai_epi32(_mm_slli_epi32(redSides, 16), 16)),
                          greenLow);
        const __m128i highs = _mm_min_epi32(
            _mm_min_epi32(_mm_srai_epi32(blueSides, 16), _mm_srai_epi32(redSides, 16)), greenHigh);
        const __m128i both = _mm_packs_epi32(lows, highs);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(low + k), both);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(high + k), _mm_unpackhi_epi64(both, both));
    }
    chromaRangesScalar(cb + k, cr + k, count - k, ranges, low + k, high + k);
}

}  // namespace tintora::x86

#endif
