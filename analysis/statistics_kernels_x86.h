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

}  // namespace tintora::x86

#endif
