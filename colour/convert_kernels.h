// The UYVY-to-RGB conversion kernels this build holds, and the choice of one for this CPU.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/kernel_choice.h"
#include "colour/matrix_conversion.h"
#include "format/pixel_format.h"

namespace tintora {

// Same contract as convertPixels(): (pixelCount + 1) / 2 groups in, pixelCount * 3 bytes out.
using ConvertKernel = void (*)(const std::uint8_t* uyvy, std::uint8_t* rgb, std::size_t pixelCount);

// The same, with each group's bytes in the given order.
using OrderedConvertKernel = void (*)(const std::uint8_t* packed, std::uint8_t* rgb,
                                      std::size_t pixelCount, PixelOrder order);

struct KernelInfo {
    const char* name;  // "scalar", "ssse3", "avx2", "avx512"
    ConvertKernel run;
    bool supported;  // this CPU can run it
    OrderedConvertKernel runOrdered;
};

// Every kernel built into this program, the portable scalar one first.
std::span<const KernelInfo> convertKernels();

// Same contract as the ordered kernels, under a standard matrix (convertMatrixPixelsScalar()).
using MatrixConvertKernel = void (*)(const std::uint8_t* packed, std::uint8_t* rgb,
                                     std::size_t pixelCount, PixelOrder order,
                                     const MatrixTerms& terms);

// Every kernel of the standard matrices built into this program, the portable one first.
std::span<const KernelRow<MatrixConvertKernel>> matrixConvertKernels();

// The fastest supported kernel, chosen once from the CPU's features.
ConvertKernel bestConvertKernel();
OrderedConvertKernel bestOrderedConvertKernel();
MatrixConvertKernel bestMatrixConvertKernel();

}  // namespace tintora
