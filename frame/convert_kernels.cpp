// Lists the conversion kernels of this build and chooses the one for this CPU.
#include "frame/convert_kernels.h"

#include "frame/convert_kernels_x86.h"
#include "frame/frame_format.h"
#include "frame/kernel_choice.h"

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
    // Chosen once: the CPU cannot change while the program runs.
    static const ConvertKernel best = fastestSupported(convertKernels(), &KernelInfo::run);
    return best;
}

OrderedConvertKernel bestOrderedConvertKernel() {
    static const OrderedConvertKernel best =
        fastestSupported(convertKernels(), &KernelInfo::runOrdered);
    return best;
}

}  // namespace tintora
