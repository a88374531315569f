// The x86 SIMD kernels gathering the statistics of packed 4:2:2 groups.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/statistics_kernels.h"

#if defined(__x86_64__)

namespace tintora::x86 {

// Keeps the contract of GroupStatisticsKernel.
void addGroupStatisticsAvx2(const std::uint8_t* bytes, std::size_t groups, GroupLayout layout,
                            const std::uint32_t* gamut, GroupTotals& totals);

// Keeps the contract of ChromaRangeKernel.
void chromaRangesAvx2(const std::uint16_t* cb, const std::uint16_t* cr, std::size_t count,
                      const GamutLimits::Ranges& ranges, std::int16_t* low, std::int16_t* high);

}  // namespace tintora::x86

#endif
