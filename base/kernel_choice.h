// Choosing, among the kernels a build holds, the fastest one this CPU runs.
#pragma once

#include <span>

namespace tintora {

// The `member` of the last supported entry of a list of kernels that runs from the slowest to the
// fastest; null when none is supported (the portable first entry always is).
template <typename Info, typename Kernel>
Kernel fastestSupported(std::span<const Info> kernels, Kernel Info::*member) {
    Kernel chosen = nullptr;
    for (const Info& kernel : kernels) {
        if (kernel.supported) {
            chosen = kernel.*member;
        }
    }
    return chosen;
}

}  // namespace tintora
