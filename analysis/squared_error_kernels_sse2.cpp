// The 128-bit squared-error kernel for every x86-64 CPU (SSE2).
#if defined(__x86_64__)

#include <emmintrin.h>

#include <algorithm>

#include "analysis/squared_error_kernels.h"
#include "analysis/squared_error_kernels_x86.h"

namespace tintora::x86 {
namespace {

// Adds the four 32-bit lanes of each position's accumulator to its total and clears it.
inline void flush(__m128i (&lanes)[4], PositionSums& sums) {
    for (std::size_t p = 0; p < 4; ++p) {
        alignas(16) std::uint32_t values[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(values), lanes[p]);
        sums[p] += std::uint64_t{values[0]} + values[1] + values[2] + values[3];
        lanes[p] = _mm_setzero_si128();
    }
}

}  // namespace

void addSquaredErrorsSse2(const std::uint8_t* a, const std::uint8_t* b, std::size_t groups,
                          PositionSums& sums) {
    // Each 32-bit lane holds one group: the even bytes (positions 0 and 2) and the odd bytes
    // (1 and 3) are widened to 16-bit words, and a multiply-add against the same words with one
    // word masked off squares just one position.
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    const __m128i lowWord = _mm_set1_epi32(0x0000FFFF);
    __m128i lanes[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                        _mm_setzero_si128()};
    std::size_t steps = groups / 4;
    while (steps > 0) {
        const std::size_t run = std::min(steps, kStepsPerFlush);
        for (std::size_t i = 0; i < run; ++i, a += 16, b += 16) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
            const __m128i d = _mm_or_si128(_mm_subs_epu8(va, vb), _mm_subs_epu8(vb, va));
            const __m128i even = _mm_and_si128(d, lowByte);
            const __m128i odd = _mm_srli_epi16(d, 8);
            lanes[0] = _mm_add_epi32(lanes[0], _mm_madd_epi16(even, _mm_and_si128(even, lowWord)));
            lanes[1] = _mm_add_epi32(lanes[1], _mm_madd_epi16(odd, _mm_and_si128(odd, lowWord)));
            lanes[2] =
                _mm_add_epi32(lanes[2], _mm_madd_epi16(even, _mm_andnot_si128(lowWord, even)));
            lanes[3] = _mm_add_epi32(lanes[3], _mm_madd_epi16(odd, _mm_andnot_si128(lowWord, odd)));
        }
        flush(lanes, sums);
        steps -= run;
    }
    addSquaredErrorsScalar(a, b, groups % 4, sums);
}

}  // namespace tintora::x86

#endif
