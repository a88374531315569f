// The portable group statistics kernel, the list of kernels and the choice of one for this CPU.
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

}  // namespace tintora
