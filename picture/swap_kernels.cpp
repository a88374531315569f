// Lists the R, G, B to B, G, R row kernels of this build and chooses the one for this CPU.
#include "picture/swap_kernels.h"

#include "base/kernel_choice.h"
#include "picture/swap_kernels_x86.h"

namespace tintora {

void swapRedBlueScalar(const std::uint8_t* __restrict rgb, std::uint8_t* __restrict bgr,
                       std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i) {
        bgr[0] = rgb[2];
        bgr[1] = rgb[1];
        bgr[2] = rgb[0];
        rgb += 3;
        bgr += 3;
    }
}

std::span<const SwapKernelInfo> swapKernels() {
    // Probed once: the CPU cannot change while the program runs.
    static const SwapKernelInfo kernels[] = {
        {"scalar", &swapRedBlueScalar, true},
#if defined(__x86_64__)
        {"ssse3", &x86::swapRedBlueSsse3, cpuRuns(InstructionSet::Ssse3)},
        {"avx2", &x86::swapRedBlueAvx2, cpuRuns(InstructionSet::Avx2)},
        {"avx512", &x86::swapRedBlueAvx512, cpuRuns(InstructionSet::Avx512Vbmi)},
#endif
    };
    return kernels;
}

SwapKernel bestSwapKernel() {
    // Chosen once: the CPU cannot change while the program runs.
    static const SwapKernel best = fastestSupported(swapKernels(), &SwapKernelInfo::run);
    return best;
}

void swapRedBlue(const std::uint8_t* rgb, std::uint8_t* bgr, std::size_t pixels) {
    bestSwapKernel()(rgb, bgr, pixels);
}

}  // namespace tintora
