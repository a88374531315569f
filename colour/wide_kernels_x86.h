// The x86 SIMD kernels of 10-bit samples, and the float steps they take beyond the integer terms
// of wide_conversion.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/colour_matrix.h"

// How the kernels follow wide_conversion.h exactly:
//
// Fixed coefficients: each group's n (below 2^22 in magnitude) comes from one 16-bit multiply-add
// of (db, dr), and is exact as a float, as is n +- 1/2 (below 2^23). The kernels take
// v = fma(n, kWideTenThousandth, bias) with bias = float(+-1/2 x 10^-4 - 1/2), the sign as the tie
// rule asks, and round v to the nearest integer (the default rounding of the conversion). The
// exact (n +- 1/2)/10000 lies at least 5e-5 from any integer, so the exact v at least 5e-5 from
// any point halfway between integers, whose nearest integer is then floor((n +- 1/2)/10000). The
// computed v is off by at most |n| x 10^-4 x 2.6e-8 (float(1e-4) is within 2.6e-8 of it,
// relatively) < 1.1e-5, plus 3e-8 for the bias's float, plus half a unit in the last place of
// |v| < 512, 2^-16 < 1.6e-5: below 2.7e-5, inside 5e-5.
//
// Standard matrices: Q of each channel for four groups at a time in doubles, as wide_conversion.h
// argues, rounded to the nearest integer, then P = (Q + 1/2)/D in doubles, held as a float. Each
// pixel's channel is v = fma(Y, float(85/D), P), truncated toward zero (which is the floor for
// v >= 0, and gives at most 0, clamped to 0, below). The exact (85Y + Q + 1/2)/D lies at least
// 1/(2D) > 1.4e-3 from any integer; the computed v is off by at most 85Y/D x 2^-24 < 1.8e-5 for
// the float of 85/D, |P| x 2^-24 < 2.7e-5 for P's (|Q| < 2^17, D >= 292), and half a unit in the
// last place of |v| < 1024, 2^-15 < 3.1e-5: below 8e-5, far inside. Values of 256 or more stay at
// least 256 and clamp to 255 in the saturating packs.

#if defined(__x86_64__)

namespace tintora::x86 {

inline constexpr float kWideTenThousandth = 1e-4f;
inline constexpr float kTieUpBias = 0.5e-4f - 0.5f;     // floor((n + 1/2)/10000), less 1/2
inline constexpr float kTieDownBias = -0.5e-4f - 0.5f;  // floor((n - 1/2)/10000), less 1/2

// Same contract as convertWideGroups().
void convertWideGroupsAvx2(const std::uint16_t* groups, std::uint8_t* rgb, std::size_t pixelCount,
                           const ColourMatrix& matrix);

}  // namespace tintora::x86

#endif
