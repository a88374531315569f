// Kernels gathering the statistics of runs of packed 4:2:2 groups of 8-bit samples and the Y ranges
// within the R 103 tolerance of runs of chroma samples of any depth, and the choice of one of each
// for this CPU.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "analysis/frame_statistics.h"
#include "base/kernel_choice.h"
#include "format/pixel_format.h"

namespace tintora {

// What a run of groups adds to a frame's statistics: the minimum, maximum and sum of the samples
// at each byte position of the 4-byte group, and the pixels out of range.
struct GroupTotals {
    std::array<std::uint8_t, 4> minimum{255, 255, 255, 255};
    std::array<std::uint8_t, 4> maximum{0, 0, 0, 0};
    std::array<std::uint64_t, 4> sum{};
    std::uint64_t groups = 0;
    std::uint64_t outOfRange = 0;   // pixels
    std::uint64_t outsideR103 = 0;  // pixels
};

// Adds `groups` whole groups (two pixels each) of the layout to `totals`. `gamut` is a
// GamutLimits table for depth 8, indexed by cb << 8 | cr.
using GroupStatisticsKernel = void (*)(const std::uint8_t* bytes, std::size_t groups,
                                       GroupLayout layout, const std::uint32_t* gamut,
                                       GroupTotals& totals);

using GroupStatisticsKernelInfo = KernelRow<GroupStatisticsKernel>;

// The portable reference kernel.
void addGroupStatisticsScalar(const std::uint8_t* bytes, std::size_t groups, GroupLayout layout,
                              const std::uint32_t* gamut, GroupTotals& totals);

// Every kernel built into this program, the portable one first.
std::span<const GroupStatisticsKernelInfo> groupStatisticsKernels();

// The fastest supported kernel, chosen once from the CPU's features.
GroupStatisticsKernel bestGroupStatisticsKernel();

// Writes the Y range within the tolerance of each of `count` chroma sample pairs (Cb, Cr at the
// samples' depth): low[k] .. high[k], as GamutLimits::Ranges::range gives it but saturated to 16
// bits, which keeps an empty range empty for any sample.
using ChromaRangeKernel = void (*)(const std::uint16_t* cb, const std::uint16_t* cr,
                                   std::size_t count, const GamutLimits::Ranges& ranges,
                                   std::int16_t* low, std::int16_t* high);

using ChromaRangeKernelInfo = KernelRow<ChromaRangeKernel>;

// The portable reference kernel.
void chromaRangesScalar(const std::uint16_t* cb, const std::uint16_t* cr, std::size_t count,
                        const GamutLimits::Ranges& ranges, std::int16_t* low, std::int16_t* high);

// Every kernel built into this program, the portable one first.
std::span<const ChromaRangeKernelInfo> chromaRangeKernels();

// The fastest supported kernel, chosen once from the CPU's features.
ChromaRangeKernel bestChromaRangeKernel();

}  // namespace tintora
