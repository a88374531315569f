// The 256-bit squared-error kernel for x86-64 CPUs with AVX2.
#if defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>

#include "analysis/squared_error_kernels.h"
#include "analysis/squared_error_kernels_x86.h"

#define TINTORA_TARGET __attribute__((target("avx2")))

namespace tintora::x86 {
namespace {

// Adds the eight 32-bit lanes of each position's accumulator to its total and clears it.
TINTORA_TARGET inline void flush(__m256i (&lanes)[4], PositionSums& sums) {
    for (std::size_t p = 0; p < 4; ++p) {
        alignas(32) std::uint32_t values[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(values), lanes[p]);
        std::uint64_t total = 0;
        for (const std::uint32_t v : values) {
            total += v;
        }
        sums[p] += total;
        lanes[p] = _mm256_setzero_si256();
    }
}

}  // namespace

TINTORA_TARGET void addSquaredErrorsAvx2(const std::uint8_t* a, const std::uint8_t* b,
                                         std::size_t groups, PositionSums& sums) {
    // As the SSE2 kernel: one group per 32-bit lane, even and odd bytes widened to words, and one
    // position squared per multiply-add by masking the other word.
    const __m256i lowByte = _mm256_set1_epi16(0x00FF);
    const __m256i lowWord = _mm256_set1_epi32(0x0000FFFF);
    __m256i lanes[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                        _mm256_setzero_si256()};
    std::size_t steps = groups / 8;
    while (steps > 0) {
        const std::size_t run = std::min(steps, kStepsPerFlush);
        for (std::size_t i = 0; i < run; ++i, a += 32, b += 32) {
            const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
            const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
            const __m256i d = _mm256_or_si256(_mm256_subs_epu8(va, vb), _mm256_subs_epu8(vb, va));
            const __m256i even = _mm256_and_si256(d, lowByte);
            const __m256i odd = _mm256_srli_epi16(d, 8);
            lanes[0] = _mm256_add_epi32(lanes[0],
                                        _mm256_madd_epi16(even, _mm256_and_si256(even, lowWord)));
            lanes[1] =
                _mm256_add_epi32(lanes[1], _mm256_madd_epi16(odd, _mm256_and_si256(odd, lowWord)));
            lanes[2] = _mm256_add_epi32(
                lanes[2], _mm256_madd_epi16(even, _mm256_andnot_si256(lowWord, even)));
            lanes[3] = _mm256_add_epi32(lanes[3],
                                        _mm256_madd_epi16(odd, _mm256_andnot_si256(lowWord, odd)));
        }
        flush(lanes, sums);
        steps -= run;
    }
    addSquaredErrorsScalar(a, b, groups % 8, sums);
}

}  // namespace tintora::x86

#endif
