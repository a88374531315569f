// The x86 SIMD kernels summing squared differences by byte position.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)

namespace tintora::x86 {

// A 32-bit lane gains at most 255^2 per step of a kernel's loop, so its lanes are moved into the
// 64-bit totals after this many steps, before 2^31 could be passed.
inline constexpr std::size_t kStepsPerFlush = 32768;

// Each keeps the contract of SquaredErrorKernel; the sums are its PositionSums, named here by
// their type so that the kernels need not see the list that holds them.
void addSquaredErrorsSse2(const std::uint8_t* a, const std::uint8_t* b, std::size_t groups,
                          std::array<std::uint64_t, 4>& sums);
void addSquaredErrorsAvx2(const std::uint8_t* a, const std::uint8_t* b, std::size_t groups,
                          std::array<std::uint64_t, 4>& sums);

}  // namespace tintora::x86

#endif
