// The x86 SIMD B, G, R to 32-bit 0xFFRRGGBB kernels.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)

namespace tintora::x86 {

// Each kernel keeps the contract of ExpandKernel. Whether the CPU runs one is told by the swap
// kernels' probes for the same instruction sets.
void expandBgrRowSsse3(const std::uint8_t* bgr, std::uint32_t* out, std::size_t pixels);
void expandBgrRowAvx2(const std::uint8_t* bgr, std::uint32_t* out, std::size_t pixels);
void expandBgrRowAvx512(const std::uint8_t* bgr, std::uint32_t* out, std::size_t pixels);
// The same for R, G, B triples.
void expandRgbRowSsse3(const std::uint8_t* rgb, std::uint32_t* out, std::size_t pixels);
void expandRgbRowAvx2(const std::uint8_t* rgb, std::uint32_t* out, std::size_t pixels);

}  // namespace tintora::x86

#endif
