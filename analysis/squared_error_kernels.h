// Kernels summing the squared differences of two packed frames, one sum per byte position of the
// four-byte group, and the choice of one for this CPU.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/kernel_choice.h"

namespace tintora {

// Sums of squared byte differences, element p for the bytes at position p of every group. Which
// plane a position holds depends on the pixel order.
using PositionSums = std::array<std::uint64_t, 4>;

// Adds (a[i] - b[i])^2 over the 4 x groups bytes to sums[i % 4], exactly.
using SquaredErrorKernel = void (*)(const std::uint8_t* a, const std::uint8_t* b,
                                    std::size_t groups, PositionSums& sums);

// A row of the family's table: "scalar", "sse2", "avx2".
using SquaredErrorKernelInfo = KernelRow<SquaredErrorKernel>;

// The portable reference kernel.
void addSquaredErrorsScalar(const std::uint8_t* a, const std::uint8_t* b, std::size_t groups,
                            PositionSums& sums);

// Every kernel built into this program, the portable scalar one first.
std::span<const SquaredErrorKernelInfo> squaredErrorKernels();

// The fastest supported kernel, chosen once from the CPU's features.
SquaredErrorKernel bestSquaredErrorKernel();

}  // namespace tintora
