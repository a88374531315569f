// The x86 SIMD kernels of the standard matrices, and the integer steps they take beyond the terms
// of matrix_conversion.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/matrix_conversion.h"
#include "format/pixel_format.h"

// How the 256-bit kernel follows MatrixTerms exactly:
//
// Red and blue: Q from the terms' integer forms, in 32-bit lanes, as they stand.
//
// Green: Q of four pairs at a time in doubles. Each sample s enters as the double 2^52 + s x 2^40,
// made by a byte shuffle that puts s into the mantissa of 2^52, and meets cb or cr times 2^-40 (a
// power of two, so exact and changing no rounding): the fused multiply-add takes the product
// 2^12 x cb + s x cb exactly. The addend is shiftedConstant, the constant less 2^12 (cb + cr), so
// fma(Cb, cb, fma(Cr, cr, shiftedConstant)) is Cb x cb + Cr x cr + constant up to five errors:
// the rounding of shiftedConstant (below 2^19), of cb and of cr (each times below 2^12 + 2^8, with
// 2^12 (|cb| + |cr|) < 2^19), and of the two fused multiply-adds (values below 2^20 and 2^16), at
// most 2^-34 each, which stay below 2^-31, inside the 2^-30 of matrix_conversion.h. The bounds are
// checked where the terms are made. Adding kRoundingShift (1.5 x 2^52) then rounds to the nearest
// integer, Q, and leaves it in two's complement in the low 32 bits of the double.
//
// Limited range: s = 85Y + Q, added with signed saturation. For 0 <= s < 32263, floor(s / 73) =
// floor(s x 28729 / 2^21): 28729 = ceil(2^21 / 73) exceeds 2^21 / 73 by 65/73, so for s = 73q + r
// (r <= 72) the product is 2^21 (q + (r + 65s / 2^21)/73), and r + 65s / 2^21 < 73 while
// s < 2^21 / 65. Above 73 x 256 - 1 the quotient, never below floor(s / 73), is at least 256, and
// for s < 0 it is negative: the saturating pack to bytes clamps both as the exact value is clamped.
// A signed high multiply and an arithmetic shift by 5 give it.
//
// Full range: the channel is Y + Q (-240..495), clamped by the pack, as the fixed coefficients'
// kernels add their chroma terms.

#if defined(__x86_64__)

namespace tintora::x86 {

inline constexpr double kRoundingShift = 6755399441055744.0;  // 1.5 x 2^52
inline constexpr std::int16_t kDivide73 = 28729;              // ceil(2^21 / 73)
inline constexpr int kDivide73Shift = 5;                      // 21 - 16

// Same contract as convertMatrixPixelsScalar().
void convertMatrixPixelsAvx2(const std::uint8_t* packed, std::uint8_t* rgb, std::size_t pixelCount,
                             PixelOrder order, const MatrixTerms& terms);
// The same on 512-bit words, for CPUs with AVX-512 F, BW and VBMI and FMA.
void convertMatrixPixelsAvx512(const std::uint8_t* packed, std::uint8_t* rgb,
                               std::size_t pixelCount, PixelOrder order, const MatrixTerms& terms);

}  // namespace tintora::x86

#endif
