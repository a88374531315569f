// The exact conversion of 10-bit YUV samples to 8-bit RGB: the reference, the terms its kernels
// work from, the portable kernel and the choice of the fastest kernel for this CPU.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/kernel_choice.h"
#include "colour/colour_matrix.h"

namespace tintora {

// Converts pixelCount pixels from groups of four 16-bit words Cb Y0 Cr Y1, each a 10-bit sample
// 0..1023, into R, G, B triples under the matrix. Reads (pixelCount + 1) / 2 groups, writes
// exactly pixelCount * 3 bytes (an odd count drops the last group's second pixel). Uses the
// fastest kernel this CPU runs.
void convertWideGroups(const std::uint16_t* groups, std::uint8_t* rgb, std::size_t pixelCount,
                       const ColourMatrix& matrix);

// The exact 10-bit reference for one pixel. The fixed coefficients take the 8-bit conversion's
// expressions, with each constant exactly its double, at Y / 4, (Cb - 512) / 4 and (Cr - 512) / 4:
// each channel's exact value truncated toward zero, then clamped to 0..255. A standard matrix is
// matrixReferencePixel() at 10 bits.
std::array<std::uint8_t, 3> wideReferencePixel(const ColourMatrix& matrix, int y, int cb, int cr);

// ---- How the kernels reach it exactly: the fixed coefficients ---------------------------------
//
// With db = Cb - 512 and dr = Cr - 512 (-512..511), each channel's exact value is (Y + f) / 4 with
// f the chroma term at 10-bit differences: 1.402 dr, -(0.3441 db + 0.7139 dr) and
// 1.7718 db - 0.0012 dr, the constants taken as their doubles. Since Y is an integer, truncating
// and clamping the value equals clamping (Y + floor(f)) >> 2 (negative values clamp to 0 either
// way).
//
// Red: floor(f) = (2940207 dr) >> 21 (an arithmetic shift, so a floor). 1.402 dr is a multiple
// of 1/500, so where it is not an integer it lies at least 2e-3 from one, and 2940207 / 2^21 is
// below 1.402 by 5.0e-8, which moves it by less than 2.6e-5. Where it is an integer (dr = 0 and
// +-500) both the multiplier and the double of 1.402 lie below 1.402, so both values lie on the
// same side of it: just below 701 at dr = 500, just above -701 at dr = -500.
//
// Green and blue: f = i + n / 10000 - e, green with the whole part of 0.7139 split off:
//   green: i = -dr, n = 2861 dr - 3441 db     (|n| < 2^22)
//   blue:  i = 0,   n = 17718 db - 12 dr      (|n| < 2^24)
// where e, the doubles' error times db and dr, stays below 1e-13 in magnitude and is zero only
// at db = dr = 0. Where n is not a multiple of 10000, n / 10000 lies at least 1e-4 from an
// integer and floor(f) = i + floor(n / 10000). Where it is (a tie), floor(f) is i + n / 10000
// less 1 if e > 0, that is if the exact value lies just below the integer. So the kernels take
// floor((n + 1/2) / 10000), or floor((n - 1/2) / 10000) where the tie goes down:
//   green: e = db e1 + dr e2 with e1 = double(0.3441) - 0.3441 > 0 and e2 = double(0.7139) -
//          0.7139 < 0, e2 / e1 = -1.2356..; down where db - 1.2356 dr > 0. The 107 tie pairs
//          other than (0, 0) keep that sign for every slope strictly between 1 and 91/71 =
//          1.2817.., so the kernels read it from 12356 dr - 10000 db < 0, one more multiply-add.
//          (The sign of db, right at 8 bits, is wrong at 28 of them, such as (500, 500).)
//   blue:  down where db < 0, right at all 206 ties; n has the sign of db wherever db != 0
//          (|12 dr| < 17718), so the kernels read it from n < 0.
// At (0, 0) both n are 0 and both ties go up. The tests check all of this on every (Cb, Cr) pair
// against the exact reference.
inline constexpr int kWideRedMultiplier = 2940207;
inline constexpr int kWideRedShift = 21;
inline constexpr int kWideGreenDb = -3441;
inline constexpr int kWideGreenDr = 2861;
inline constexpr int kWideBlueDb = 17718;
inline constexpr int kWideBlueDr = -12;
inline constexpr int kWideGreenTieDb = -10000;  // ties go down where 12356 dr - 10000 db < 0
inline constexpr int kWideGreenTieDr = 12356;
inline constexpr int kWideTermScale = 10000;
inline constexpr int kWideChromaCentre = 512;

// ---- The standard matrices ---------------------------------------------------------------------
//
// Each channel is clamp(floor(255 x (y + chroma) + 1/2)) (matrix_conversion.h) with, at 10 bits,
// 255y = 255(Y - 64)/876 = 85(Y - 64)/292 in limited range and 255Y/1023 = 85Y/341 in full range:
// never the Y + P of 8-bit full range. With w = 255 x chroma + 1/2 and D = 292 or 341, the floor
// is that of (85Y - 85 x lumaOffset + Dw)/D, whose numerator less Dw is an integer, so it equals
//   floor((85Y + Q) / D),   Q = floor(D w) - 85 x lumaOffset   (lumaOffset 64 or 0),
// Q an integer that depends on the pixel's (Cb, Cr) pair only. As at 8 bits, Q = floor(n / E)
// for integers n = A Cb + B Cr + H and E > 0 from Kr and Kb, and the kernels take it as
//   Q = round(Cb x cb + Cr x cr + constant)   (round to nearest)
// with the doubles cb = A/E, cr = B/E and constant = (2H + 1 - E)/(2E), products and sums in
// doubles, fused or not, in any order: the exact sum is (n + 1/2)/E - 1/2, at least 1/(2E) from
// any point halfway between integers, and E < 2^29 for every matrix. With Cb and Cr up to 1023
// (ten bits, not eight) the products, partial sums and Q stay below 2^18 in magnitude, so each of
// the seven roundings (cb, cr and constant held as doubles, two products, two sums) is off by at
// most 2^-35: all of them below 2^-32, far inside 2^-30. Q stays within +-2^17. Both bounds are
// checked where the terms are made.
struct WideChannelTerm {
    double cb;
    double cr;
    double constant;
};

struct WideMatrixTerms {
    std::array<WideChannelTerm, 3> channels;  // R, G, B
    int lumaScale;                            // 85
    int divisor;                              // D: 292 (limited) or 341 (full)
};

// The terms of a standard matrix for 10-bit samples; the fixed coefficients have none.
const WideMatrixTerms& wideMatrixTerms(const ColourMatrix& matrix);

// A kernel with the contract of convertWideGroups().
using WideConvertKernel = void (*)(const std::uint16_t* groups, std::uint8_t* rgb,
                                   std::size_t pixelCount, const ColourMatrix& matrix);

// Every 10-bit kernel built into this program, the portable one first.
std::span<const KernelRow<WideConvertKernel>> wideConvertKernels();

// The fastest supported one, chosen once from the CPU's features.
WideConvertKernel bestWideConvertKernel();

// The portable kernel: the fixed coefficients' terms in integers with the rules above, the
// standard matrices' Q in doubles and floor((85Y + Q) / D) in integers.
void convertWideGroupsScalar(const std::uint16_t* groups, std::uint8_t* rgb, std::size_t pixelCount,
                             const ColourMatrix& matrix);

}  // namespace tintora
