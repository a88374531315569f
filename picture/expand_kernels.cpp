// Lists the B, G, R to 32-bit row kernels of this build, chooses the one for this CPU, and fills
// 32-bit images from bitmaps with it.
#include "picture/expand_kernels.h"

#include "base/kernel_choice.h"
#include "picture/bitmap.h"
#include "picture/expand_kernels_x86.h"
#include "picture/swap_kernels_x86.h"

namespace tintora {

void expandBgrRowScalar(const std::uint8_t* __restrict bgr, std::uint32_t* __restrict out,
                        std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i) {
        out[i] = 0xFF000000u | std::uint32_t{bgr[2]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[0];
        bgr += 3;
    }
}

void expandRgbRowScalar(const std::uint8_t* __restrict rgb, std::uint32_t* __restrict out,
                        std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i) {
        out[i] = 0xFF000000u | std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
        rgb += 3;
    }
}

std::span<const ExpandKernelInfo> expandRgbKernels() {
    static const ExpandKernelInfo kernels[] = {
        {"scalar", &expandRgbRowScalar, true},
#if defined(__x86_64__)
        {"ssse3", &x86::expandRgbRowSsse3, cpuRuns(InstructionSet::Ssse3)},
        {"avx2", &x86::expandRgbRowAvx2, cpuRuns(InstructionSet::Avx2)},
#endif
    };
    return kernels;
}

void expandRgbRow(const std::uint8_t* rgb, std::uint32_t* out, std::size_t pixels) {
    // Chosen once: the CPU cannot change while the program runs.
    static const ExpandKernel best = fastestSupported(expandRgbKernels(), &ExpandKernelInfo::run);
    best(rgb, out, pixels);
}

std::span<const ExpandKernelInfo> expandKernels() {
    // Probed once: the CPU cannot change while the program runs.
    static const ExpandKernelInfo kernels[] = {
        {"scalar", &expandBgrRowScalar, true},
#if defined(__x86_64__)
        {"ssse3", &x86::expandBgrRowSsse3, cpuRuns(InstructionSet::Ssse3)},
        {"avx2", &x86::expandBgrRowAvx2, cpuRuns(InstructionSet::Avx2)},
        {"avx512", &x86::expandBgrRowAvx512, cpuRuns(InstructionSet::Avx512Vbmi)},
#endif
    };
    return kernels;
}

ExpandKernel bestExpandKernel() {
    // Chosen once: the CPU cannot change while the program runs.
    static const ExpandKernel best = fastestSupported(expandKernels(), &ExpandKernelInfo::run);
    return best;
}

void expandBitmap(const Bitmap& bitmap, std::uint8_t* image, std::size_t imageStride) {
    const ExpandKernel expand = bestExpandKernel();
    const auto width = static_cast<std::size_t>(bitmap.width());
    for (std::int32_t y = 0; y < bitmap.height(); ++y) {
        expand(bitmap.row(y),
               reinterpret_cast<std::uint32_t*>(image + imageStride * static_cast<std::size_t>(y)),
               width);
    }
}

}  // namespace tintora
