// The R, G, B to B, G, R row kernels this build holds, and the choice of one for this CPU.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/kernel_choice.h"

namespace tintora {

// Copies `pixels` R, G, B triples from rgb to bgr as B, G, R. Reads and writes exactly
// pixels * 3 bytes at each side; the two ranges must not overlap. Any alignment.
using SwapKernel = void (*)(const std::uint8_t* rgb, std::uint8_t* bgr, std::size_t pixels);

// A row of the family's table: "scalar", "ssse3", "avx2", "avx512".
using SwapKernelInfo = KernelRow<SwapKernel>;

// Every swap kernel built into this program, the portable scalar one first.
std::span<const SwapKernelInfo> swapKernels();

// The fastest supported swap kernel, chosen once from the CPU's features.
SwapKernel bestSwapKernel();

// The portable kernel, and the call through the fastest one.
void swapRedBlueScalar(const std::uint8_t* rgb, std::uint8_t* bgr, std::size_t pixels);
void swapRedBlue(const std::uint8_t* rgb, std::uint8_t* bgr, std::size_t pixels);

}  // namespace tintora
