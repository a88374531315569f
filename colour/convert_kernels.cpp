// Lists the conversion kernels of this build, chooses the one for this CPU and converts with it.
#include "colour/convert_kernels.h"

#include "base/kernel_choice.h"
#include "colour/conversion.h"
#include "colour/convert_kernels_x86.h"
#include "colour/matrix_kernels_x86.h"

namespace tintora {

// The same function name fills both pointer fields of a row; the field's type, with or without a
// PixelOrder, selects the overload. The scalar row is marked supported unconditionally, so the
// choice has a candidate on every CPU.
std::span<const KernelInfo> convertKernels() {
    // Probed once: the CPU cannot change while the program runs.
    static const KernelInfo kernels[] = {
        {"scalar", &convertPixelsScalar, true, &convertPixelsScalar},
#if defined(__x86_64__)
        {"ssse3", &x86::convertPixelsSsse3, cpuRuns(InstructionSet::Ssse3Sse41),
         &x86::convertPixelsSsse3},
        {"avx2", &x86::convertPixelsAvx2, cpuRuns(InstructionSet::Avx2), &x86::convertPixelsAvx2},
        {"avx512", &x86::convertPixelsAvx512, cpuRuns(InstructionSet::Avx512Vbmi),
         &x86::convertPixelsAvx512},
#endif
    };
    // The span points into the static array, so it stays valid after the return.
    return kernels;
}

// The avx512 row needs both probes to succeed, so a CPU passing only one is not offered it.
std::span<const KernelRow<MatrixConvertKernel>> matrixConvertKernels() {
    static const KernelRow<MatrixConvertKernel> kernels[] = {
        {"scalar", &convertMatrixPixelsScalar, true},
#if defined(__x86_64__)
        {"avx2", &x86::convertMatrixPixelsAvx2, cpuRuns(InstructionSet::Avx2Fma)},
        {"avx512", &x86::convertMatrixPixelsAvx512,
         cpuRuns(InstructionSet::Avx512Vbmi) && cpuRuns(InstructionSet::Avx2Fma)},
#endif
    };
    return kernels;
}

ConvertKernel bestConvertKernel() {
    // Chosen once: the CPU cannot change while the program runs.
    static const ConvertKernel best = fastestSupported(convertKernels(), &KernelInfo::run);
    return best;
}

// Chooses from the same rows as bestConvertKernel(), so one support flag must hold for both
// pointers of a row.
OrderedConvertKernel bestOrderedConvertKernel() {
    static const OrderedConvertKernel best =
        fastestSupported(convertKernels(), &KernelInfo::runOrdered);
    return best;
}

MatrixConvertKernel bestMatrixConvertKernel() {
    static const MatrixConvertKernel best =
        fastestSupported(matrixConvertKernels(), &KernelRow<MatrixConvertKernel>::run);
    return best;
}

// The first call makes the choice; later calls reuse the stored pointer.
void convertPixels(const std::uint8_t* uyvy, std::uint8_t* rgb, std::size_t pixelCount) {
    bestConvertKernel()(uyvy, rgb, pixelCount);
}

void convertPixels(const std::uint8_t* packed, std::uint8_t* rgb, std::size_t pixelCount,
                   PixelOrder order) {
    bestOrderedConvertKernel()(packed, rgb, pixelCount, order);
}

void convertPixels(const std::uint8_t* packed, std::uint8_t* rgb, std::size_t pixelCount,
                   PixelOrder order, const ColourMatrix& matrix) {
    // The fixed row has weights {0, 0, 0}, which give no Kr or Kb to derive terms from, so it must
    // branch off before matrixTerms(). BT.709, with scale 10000 and red 2126 (Kr = 0.2126), takes
    // the other branch.
    if (matrix.fixed()) {
        bestOrderedConvertKernel()(packed, rgb, pixelCount, order);
    } else {
        // The terms are worked out again on each call, then passed to the kernel by reference for
        // that call.
        bestMatrixConvertKernel()(packed, rgb, pixelCount, order, matrixTerms(matrix));
    }
}

}  // namespace tintora
