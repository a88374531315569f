// Chooses the conversion kernel for this CPU.
#include "frame/convert_kernels.h"

#include "frame/frame_format.h"

namespace tintora {

std::span<const KernelInfo> convertKernels() {
    static const KernelInfo kernels[] = {{"scalar", &convertPixelsScalar, true}};
    return kernels;
}

ConvertKernel bestConvertKernel() {
    static const ConvertKernel best = [] {
        ConvertKernel chosen = nullptr;
        for (const KernelInfo& k : convertKernels()) {
            if (k.supported) chosen = k.run;
        }
        return chosen;
    }();
    return best;
}

}  // namespace tintora
