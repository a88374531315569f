// Lists the conversion kernels of this build and chooses the one for this CPU.
#include "frame/convert_kernels.h"

#include "frame/convert_kernels_x86.h"
#include "frame/frame_format.h"

namespace tintora {

std::span<const KernelInfo> convertKernels() {
    // Probed once: the CPU cannot change while the program runs.
    static const KernelInfo kernels[] = {
        {"scalar", &convertPixelsScalar, true, &convertPixelsScalar},
#if defined(__x86_64__)
        {"ssse3", &x86::convertPixelsSsse3, x86::ssse3Supported(), &x86::convertPixelsSsse3},
        {"avx2", &x86::convertPixelsAvx2, x86::avx2Supported(), &x86::convertPixelsAvx2},
        {"avx512", &x86::convertPixelsAvx512, x86::avx512Supported(), &x86::convertPixelsAvx512},
#endif
    };
    return kernels;
}

ConvertKernel bestConvertKernel() {
    // The list runs from the slowest kernel to the fastest.
    static const ConvertKernel best = [] {
        ConvertKernel chosen = nullptr;
        for (const KernelInfo& k : convertKernels()) {
            if (k.supported) {
                chosen = k.run;
            }
        }
        return chosen;
    }();
    return best;
}

OrderedConvertKernel bestOrderedConvertKernel() {
    static const OrderedConvertKernel best = [] {
        OrderedConvertKernel chosen = nullptr;
        for (const KernelInfo& k : convertKernels()) {
            if (k.supported) {
                chosen = k.runOrdered;
            }
        }
        return chosen;
    }();
    return best;
}

}  // namespace tintora
