// The x86 SIMD kernels of the standard matrices, and the integer steps they take beyond the terms
// of matrix_conversion.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/matrix_conversion.h"
#include "format/pixel_format.h"

// How the 256-bit kernel follows MatrixTerms exactly:
//
// Q: each (Cb, Cr) pair's three terms are evaluated in doubles, four pairs at a time, by fused
// multiply-adds, so the argument of matrix_conversion.h holds as it stands. Adding kRoundingShift
// (1.5 x 2^52) rounds the result to the nearest integer and leaves it, in two's complement, in the
// low 32 bits of each double, where a float shuffle collects it.
//
// Limited range: 85Y + Q lies in 0..65535 (the terms check it), so it is one unsigned 16-bit word,
// and floor(s / 73) = floor(s x 57457 / 2^22) for every such s: 57457 = ceil(2^22 / 73) exceeds
// 2^22 / 73 by 57/73, so for s = 73q + r (r <= 72) the product is 2^22 (q + (r + 57s / 2^22)/73),
// and r + 57s / 2^22 < 73 as long as s < 2^22 / 57 = 73584. A high multiply and a shift by 6 give
// it; taking away the offset 319 and the saturating pack to bytes then clamp to 0..255.
//
// Full range: Q (-240..240) is a signed 16-bit word and the channel is Y + Q, clamped by the pack,
// as the fixed coefficients' kernels add their chroma terms.

#if defined(__x86_64__)

namespace tintora::x86 {

inline constexpr double kRoundingShift = 6755399441055744.0;  // 1.5 x 2^52
inline constexpr std::uint16_t kDivide73 = 57457;             // ceil(2^22 / 73)
inline constexpr int kDivide73Shift = 6;                      // 22 - 16

// Same contract as convertMatrixPixelsScalar().
void convertMatrixPixelsAvx2(const std::uint8_t* packed, std::uint8_t* rgb, std::size_t pixelCount,
                             PixelOrder order, const MatrixTerms& terms);

}  // namespace tintora::x86

#endif
