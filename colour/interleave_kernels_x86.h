// The x86 kernels that build UYVY groups from planar and semi-planar rows, beyond the SSE2 ones.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)

namespace tintora::x86 {

// Each keeps the contract of its member of InterleaveKernels.
void interleavePlanarAvx2(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                          std::uint8_t* uyvy, std::size_t pixels);
void interleavePairsAvx2(const std::uint8_t* y, const std::uint8_t* chroma, bool swapped,
                         std::uint8_t* uyvy, std::size_t pixels);
void interleaveLumaAvx2(const std::uint8_t* y, std::uint8_t chroma, std::uint8_t* uyvy,
                        std::size_t pixels);

// The portable kernels, for the pixels after the last whole block.
void interleavePlanarTail(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                          std::uint8_t* uyvy, std::size_t pixels);
void interleavePairsTail(const std::uint8_t* y, const std::uint8_t* chroma, bool swapped,
                         std::uint8_t* uyvy, std::size_t pixels);
void interleaveLumaTail(const std::uint8_t* y, std::uint8_t chroma, std::uint8_t* uyvy,
                        std::size_t pixels);

}  // namespace tintora::x86

#endif
