// The scalar squared-error kernel, the list of kernels and the choice of one for this CPU.
#include "analysis/squared_error_kernels.h"

#include "analysis/squared_error_kernels_x86.h"
#include "base/kernel_choice.h"

namespace tintora {

void addSquaredErrorsScalar(const std::uint8_t* a, const std::uint8_t* b, std::size_t groups,
                            PositionSums& sums) {
    for (std::size_t g = 0; g < groups; ++g) {
        for (std::size_t p = 0; p < 4; ++p) {
            const int d = int{a[4 * g + p]} - int{b[4 * g + p]};
            sums[p] += static_cast<std::uint64_t>(d * d);
        }
    }
}

std::span<const SquaredErrorKernelInfo> squaredErrorKernels() {
    // Probed once: the CPU cannot change while the program runs.
    static const SquaredErrorKernelInfo kernels[] = {
        {"scalar", &addSquaredErrorsScalar, true},
#if defined(__x86_64__)
        {"sse2", &x86::addSquaredErrorsSse2, cpuRuns(InstructionSet::Sse2)},
        {"avx2", &x86::addSquaredErrorsAvx2, cpuRuns(InstructionSet::Avx2)},
#endif
    };
    return kernels;
}

SquaredErrorKernel bestSquaredErrorKernel() {
    // Chosen once: the CPU cannot change while the program runs.
    static const SquaredErrorKernel best =
        fastestSupported(squaredErrorKernels(), &SquaredErrorKernelInfo::run);
    return best;
}

}  // namespace tintora
