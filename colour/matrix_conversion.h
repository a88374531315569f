// The conversion of YUV samples to RGB under a standard colour matrix: its exact reference, the
// terms its kernels work from, and the portable kernel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "colour/colour_matrix.h"
#include "format/pixel_format.h"

namespace tintora {

// R, G, B of one pixel of bitDepth-bit samples (8 to 12) under a standard matrix, never the fixed
// coefficients. With s = 2^(bitDepth - 8) and M = 2^bitDepth - 1, the range gives
//   limited: y = (Y - 16s) / 219s, u = (Cb - 128s) / 224s, v = (Cr - 128s) / 224s;
//   full:    y = Y / M,            u = (Cb - 128s) / M,    v = (Cr - 128s) / M;
// the channels are R = y + 2(1 - Kr)v, G = y - (2Kb(1 - Kb)/Kg)u - (2Kr(1 - Kr)/Kg)v and
// B = y + 2(1 - Kb)u with Kg = 1 - Kr - Kb, and each is floor(255 x value + 1/2) of the exact
// rational value, clamped to 0..255. Worked out in integers only.
std::array<std::uint8_t, 3> matrixReferencePixel(const ColourMatrix& matrix, int bitDepth, int y,
                                                 int cb, int cr);

// How the kernels convert 8-bit samples under a standard matrix. Each channel of a pixel is
//   clamp(floor((lumaScale x Y + Q) / divisor), 0, 255)
// with Q an integer that depends on the pixel's (Cb, Cr) pair only:
//   Q = round(Cb x cb + Cr x cr + constant)    (round to nearest)
// where the products and sums may be evaluated in doubles, fused or not, in any order.
//
// Why that is exact. Limited range: 255(Y - 16)/219 = 85(Y - 16)/73, so the channel's value times
// 255, plus 1/2, is (85(Y - 16) + 73w)/73 with w = 255 x (chroma part) + 1/2, and its floor is
// floor((85Y + Q)/73) with Q = P - 85 x 16 and P = floor(73w), the numerator being an integer.
// Full range: 255y = Y, so the floor is Y + P with P = floor(w): lumaScale and divisor are 1 and
// Q = P. Either way Q fits a signed 16-bit word.
// P = floor(n/E) for integers n = A Cb + B Cr + H and E > 0 (with no common factor), all exact
// from Kr and Kb. The doubles hold cb = A/E, cr = B/E and constant = (2H + 1 - E)/(2E), each within
// 2^-53 of itself, so that the exact Cb x cb + Cr x cr + constant is (n + 1/2)/E - 1/2: its nearest
// integer is floor(n/E), and it lies at least 1/(2E) from any point halfway between two integers.
// E < 2^29 for every matrix, so 1/(2E) > 2^-30. The products, the partial sums and Q stay below
// 2^16 in magnitude (for Cb and Cr in 0..255), so each rounding of a product or sum is off by at
// most 2^-37, and so is Cb x cb, Cr x cr or the constant for the rounding of its double: seven
// such errors stay below 2^-34, far inside 2^-30. Both bounds are checked where the terms are
// made; the tests compare every kernel with matrixReferencePixel on every (Y, Cb, Cr).
//
// A channel that depends on one sample only (Cr for red, Cb for blue) also has Q in 32-bit
// integers: Q = (multiplier x s + addend) >> kSingleSampleShift, the shift being arithmetic, that
// is a floor. Where the terms are made, the multipliers that the ends s = 0 and s = 255 allow are
// tried in turn with every addend they leave, and the first that gives Q for every s in 0..255 is
// kept, with multiplier x 255 and the addend well inside 32 bits.
inline constexpr int kSingleSampleShift = 14;

struct ChannelTerm {
    double cb;
    double cr;
    double constant;
    // Green's constant less 2^12 x (cb + cr), within 2^-53 of itself, for a kernel whose samples
    // enter as 2^52 + s x 2^40 (see matrix_kernels_x86.h); 0 for red and blue.
    double shiftedConstant;
    std::int32_t multiplier;  // both 0 for green, which depends on both samples
    std::int32_t addend;
};

struct MatrixTerms {
    std::array<ChannelTerm, 3> channels;  // R, G, B
    int lumaScale;                        // 85 (limited) or 1 (full)
    int divisor;                          // 73 or 1
    bool limited;
};

// The terms of a standard matrix for 8-bit samples; the fixed coefficients have none (their
// kernels are convertPixels()'s).
const MatrixTerms& matrixTerms(const ColourMatrix& matrix);

// Converts pixelCount pixels of packed 4:2:2 groups in the given order into R, G, B triples under
// a standard matrix, with convertPixels()'s contract: (pixelCount + 1) / 2 groups in, exactly
// pixelCount * 3 bytes out.
void convertMatrixPixelsScalar(const std::uint8_t* packed, std::uint8_t* rgb,
                               std::size_t pixelCount, PixelOrder order, const MatrixTerms& terms);

}  // namespace tintora
