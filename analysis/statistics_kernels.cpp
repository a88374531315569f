// The portable group statistics and chroma range kernels, the lists of kernels and the choice of
// one of each for this CPU.
#include "analysis/statistics_kernels.h"

#include <algorithm>

#include "analysis/statistics_kernels_x86.h"

namespace tintora {

void addGroupStatisticsScalar(const std::uint8_t* bytes, std::size_t groups, GroupLayout layout,
                              const std::uint32_t* gamut, GroupTotals& totals) {
    for (std::size_t g = 0; g < groups; ++g, bytes += 4) {
        for (std::size_t p = 0; p < 4; ++p) {
            totals.minimum[p] = std::min(totals.minimum[p], bytes[p]);
            totals.maximum[p] = std::max(totals.maximum[p], bytes[p]);
            totals.sum[p] += bytes[p];
        }
        const int cb = bytes[layout.cb];
        const int cr = bytes[layout.cr];
        const bool chromaOut = cb < 16 || cb > 240 || cr < 16 || cr > 240;
        const std::uint32_t entry = gamut[cb << 8 | cr];
        for (const int y : {int{bytes[layout.y0]}, int{bytes[layout.y1]}}) {
            totals.outOfRange += chromaOut || y < 16 || y > 235 ? 1 : 0;
            totals.outsideR103 +=
                y < static_cast<int>(entry & 0xFFFF) || y > static_cast<int>(entry >> 16) ? 1 : 0;
        }
    }
    totals.groups += groups;
}

std::span<const GroupStatisticsKernelInfo> groupStatisticsKernels() {
    // Probed once: the CPU cannot change while the program runs.
    static const GroupStatisticsKernelInfo kernels[] = {
        {"scalar", &addGroupStatisticsScalar, true},
#if defined(__x86_64__)
        {"avx2", &x86::addGroupStatisticsAvx2, cpuRuns(InstructionSet::Avx2)},
#endif
    };
    return kernels;
}

GroupStatisticsKernel bestGroupStatisticsKernel() {
    // Chosen once: the CPU cannot change while the program runs.
    static const GroupStatisticsKernel best =
        fastestSupported(groupStatisticsKernels(), &GroupStatisticsKernelInfo::run);
    return best;
}

void chromaRangesScalar(const std::uint16_t* cb, const std::uint16_t* cr, std::size_t count,
                        const GamutLimits::Ranges& ranges, std::int16_t* low, std::int16_t* high) {
    for (std::size_t k = 0; k < count; ++k) {
        const GamutLimits::Ranges::Range range = ranges.range(cb[k], cr[k]);
        low[k] = static_cast<std::int16_t>(std::clamp(range.low, -0x8000, 0x7FFF));
        high[k] = static_cast<std::int16_t>(std::clamp(range.high, -0x8000, 0x7FFF));
    }
}

std::span<const ChromaRangeKernelInfo> chromaRangeKernels() {
    // Probed once: the CPU cannot change while the program runs.
    static const ChromaRangeKernelInfo kernels[] = {
        {"scalar", &chromaRangesScalar, true},
#if defined(__x86_64__)
        {"avx2", &x86::chromaRangesAvx2, cpuRuns(InstructionSet::Avx2)},
#endif
    };
    return kernels;
}

ChromaRangeKernel bestChromaRangeKernel() {
    // Chosen once: the CPU cannot change while the program runs.
    static const ChromaRangeKernel best =
        fastestSupported(chromaRangeKernels(), &ChromaRangeKernelInfo::run);
    return best;
}

}  // namespace tintora
