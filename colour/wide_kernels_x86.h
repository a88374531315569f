// The x86 SIMD kernels of 10-bit samples, and the float steps they take beyond the integer terms
// of wide_conversion.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/colour_matrix.h"

// How the kernels follow wide_conversion.h exactly:
//
// Fixed coefficients: red's term is the integer form of wide_conversion.h as it stands. Green's
// and blue's n (below 2^22 and 2^24 in magnitude) each come from one 16-bit multiply-add of
// (db, dr) and are exact as floats. The kernels take v = (n +- 1/2)/10000 as
//   green: fma(n, kWideTenThousandth, bias),
//   blue:  fma(n, kWideTenThousandth, fma(n, kWideTenThousandthLow, bias)),
// bias = float(+-1/2 x 10^-4), the sign as the tie rule asks, and convert v rounding down (the
// 512-bit kernel); the 256-bit kernel, which has no such conversion, takes 1/2 less in the bias
// and rounds to the nearest (its default rounding). The exact (n +- 1/2)/10000 lies at least 5e-5
// from any integer, so its floor, the term's, is that of any value within 5e-5 of it (and the
// exact v - 1/2 at least 5e-5 from any point halfway between integers). Green's v is off by at
// most |n| x 10^-4 x 2.6e-8 (float(1e-4) is within 2.6e-8 of it, relatively) < 1.1e-5, plus
// 3e-8 for the bias's float, plus half a unit in the last place of |v| < 512, 2^-16 < 1.6e-5:
// below 2.7e-5. Blue's |v| reaches 908, too far for one float of 1e-4: the low part
// kWideTenThousandthLow, float(1e-4 - float(1e-4)), brings the constant within 1e-19 of 10^-4,
// the inner fma (below 0.6 in magnitude) adds at most 3e-8 and the outer half a unit in the last
// place of |v| < 1024, 2^-15 < 3.1e-5: below 3.2e-5. Both inside 5e-5.
//
// Standard matrices: Q of each channel for four or eight groups at a time in doubles, as
// wide_conversion.h argues, converted to 32-bit integers rounding to the nearest (which the
// 256-bit kernel takes from the default rounding), then P = fma(Q, float(1/D), float(1/(2D))) in
// floats: Q (|Q| < 2^17) is exact as a float, and P is off from (Q + 1/2)/D by at most
// |Q|/D x 2^-24 < 2.7e-5 for the float of 1/D and half a unit in the last place of |P| < 512,
// 2^-16 < 1.6e-5. Each pixel's channel is v = fma(Y, float(85/D), P), truncated toward zero
// (which is the floor for v >= 0, and gives at most 0, clamped to 0, below). The exact
// (85Y + Q + 1/2)/D lies at least 1/(2D) > 1.4e-3 from any integer; the computed v is off by at
// most P's 4.3e-5, 85Y/D x 2^-24 < 1.8e-5 for the float of 85/D, and half a unit in the last
// place of |v| < 1024, 2^-15 < 3.1e-5: below 1e-4, far inside. Values of 256 or more stay at
// least 256 and clamp to 255 in the saturating packs.

#if defined(__x86_64__)

namespace tintora::x86 {

inline constexpr float kWideTenThousandth = 1e-4f;
inline constexpr float kWideTenThousandthLow = static_cast<float>(1e-4 - double{1e-4f});
inline constexpr float kWideHalfTenThousandth = 0.5e-4f;  // the bias's magnitude
inline constexpr float kTieUpBias = 0.5e-4f - 0.5f;       // (n + 1/2)/10000, less 1/2
inline constexpr float kTieDownBias = -0.5e-4f - 0.5f;    // (n - 1/2)/10000, less 1/2

// Same contract as convertWideGroups().
void convertWideGroupsAvx2(const std::uint16_t* groups, std::uint8_t* rgb, std::size_t pixelCount,
                           const ColourMatrix& matrix);
void convertWideGroupsAvx512(const std::uint16_t* groups, std::uint8_t* rgb, std::size_t pixelCount,
                             const ColourMatrix& matrix);

}  // namespace tintora::x86

#endif
