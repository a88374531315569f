// A frame's sample statistics and broadcast-range checks: minimum, maximum and mean of Y, Cb and
// Cr, and the pixels out of nominal range and outside the EBU R 103 tolerance, in one pass.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "colour/colour_matrix.h"
#include "format/pixel_format.h"

namespace tintora {

// The minimum, maximum and sum of one component's stored samples.
struct SampleSpread {
    int minimum = 0;
    int maximum = 0;
    std::uint64_t sum = 0;
    std::uint64_t count = 0;
    double mean() const { return count == 0 ? 0.0 : static_cast<double>(sum) / count; }
    bool operator==(const SampleSpread&) const = default;
};

struct FrameStatistics {
    SampleSpread y;
    SampleSpread cb;
    SampleSpread cr;
    bool chroma = true;  // the format holds Cb and Cr samples
    std::uint64_t pixels = 0;
    // Pixels whose Y lies outside 16..235 or whose Cb or Cr sample outside 16..240 (x 4 at 10
    // bits).
    std::uint64_t outOfRange = 0;
    // Pixels whose Y, or whose R, G or B coded as limited-range values, lies outside 5..246 (x 4
    // at 10 bits).
    std::uint64_t outsideR103 = 0;

    double outOfRangePercent() const { return percentOf(outOfRange); }
    double r103Percent() const { return percentOf(outsideR103); }
    // EBU R 103 accepts up to 1 % of the picture outside its tolerance.
    bool withinR103() const { return outsideR103 * 100 <= pixels; }
    // Adds the statistics of another part of the same frame.
    void add(const FrameStatistics& part);
    bool operator==(const FrameStatistics&) const = default;

  private:
    double percentOf(std::uint64_t count) const {
        return pixels == 0 ? 0.0 : 100.0 * static_cast<double>(count) / static_cast<double>(pixels);
    }
};

// The fraction numerator / denominator to two decimals, rounded half up, as the statistics are
// shown: "112.40". A denominator of 0 gives "0.00".
std::string hundredthsText(std::uint64_t numerator, std::uint64_t denominator);

// The mean of a component's samples, "127.95", and the part of a frame's pixels a count is, in
// per cent, "0.42": both to two decimals, worked out from the exact sums.
std::string meanText(const SampleSpread& spread);
std::string percentText(std::uint64_t count, std::uint64_t pixels);

// The samples' limits at a depth: the 8-bit limits times 2^(depth - 8).
struct RangeLimits {
    int lumaLow;        // 16
    int lumaHigh;       // 235
    int chromaLow;      // 16
    int chromaHigh;     // 240
    int toleranceLow;   // 5
    int toleranceHigh;  // 246
};
RangeLimits rangeLimits(int depth);

// Whether a pixel of samples at one depth keeps within the R 103 tolerance under one colour
// matrix: Y itself and each of R, G and B, as the matrix gives R', G', B' and coded as
// 16 + 219 x R' (x 2^(depth - 8)), in 5..246 (x 2^(depth - 8)). The fixed coefficients are taken
// as BT.601 limited range. Every bound is decided exactly from the matrix's Kr and Kb as rational
// numbers, a value on the limit being within: R's Y range for each Cr, B's for each Cb, and G's
// test in integers.
class GamutLimits {
  public:
    GamutLimits(const ColourMatrix& matrix, int depth);

    // What decides the pixels of one chroma sample pair: the Y that R, B and Y itself allow,
    // low..high, and G's test, which an integer Y passes when
    // greenLow <= greenScale x Y <= greenHigh. All exact integers.
    struct Cell {
        int low;
        int high;
        std::int64_t greenLow;
        std::int64_t greenHigh;
    };
    // The bounds as plain values, for a loop to hold while the frame's bytes are read.
    struct Terms {
        const int* redLow;
        const int* redHigh;
        const int* blueLow;
        const int* blueHigh;
        std::int64_t greenCb;
        std::int64_t greenCr;
        std::int64_t greenLowTerm;
        std::int64_t greenHighTerm;
        int middle;
        Cell cell(int cb, int cr) const {
            const std::int64_t n = greenCb * (cb - middle) + greenCr * (cr - middle);
            return {std::max(redLow[cr], blueLow[cb]), std::min(redHigh[cr], blueHigh[cb]),
                    greenLowTerm - n, greenHighTerm - n};
        }
    };
    Terms terms() const {
        return {redLow_.data(), redHigh_.data(), blueLow_.data(), blueHigh_.data(), greenCb_,
                greenCr_,       greenLowTerm_,   greenHighTerm_,  middle_};
    }
    Cell cell(int cb, int cr) const { return terms().cell(cb, cr); }
    std::int64_t greenScale() const { return greenScale_; }
    static bool within(const Cell& cell, std::int64_t greenScale, int y) {
        const std::int64_t scaled = greenScale * y;
        return y >= cell.low && y <= cell.high && scaled >= cell.greenLow &&
               scaled <= cell.greenHigh;
    }
    bool within(int y, int cb, int cr) const { return within(cell(cb, cr), greenScale_, y); }

    // The same bounds as whole ranges of Y: the pixels of a chroma sample pair within the
    // tolerance are those whose Y lies in range(cb, cr).low .. high, G's bound divided out exactly
    // without a division: each of G's chroma terms is split into whole multiples of greenScale and
    // a remainder, and the remainders' sum decides the rounding.
    struct Side {
        std::int16_t low;  // the Y that R (of Cr) or B (of Cb) and Y's own limits allow
        std::int16_t high;
        std::int32_t quotient;   // G's term of the sample, floor(term / greenScale)
        std::int64_t remainder;  // and term - quotient x greenScale, in 0 .. greenScale - 1
    };
    struct Ranges {
        const Side* blue;  // by Cb
        const Side* red;   // by Cr
        std::int64_t scale;
        std::int64_t highQuotient;  // floor(greenHighTerm / scale) and its remainder
        std::int64_t highRemainder;
        std::int64_t lowQuotient;  // floor(-greenLowTerm / scale) and its remainder
        std::int64_t lowRemainder;
        struct Range {
            int low;
            int high;
        };
        // low > high where no Y is within.
        Range range(int cb, int cr) const {
            const Side& b = blue[cb];
            const Side& r = red[cr];
            const std::int64_t quotient = std::int64_t{b.quotient} + r.quotient;
            const std::int64_t rest = b.remainder + r.remainder;
            // floor((greenHighTerm - terms) / scale) and ceil((greenLowTerm - terms) / scale).
            const std::int64_t greenHigh = highQuotient - quotient -
                                           static_cast<std::int64_t>(rest > highRemainder) -
                                           static_cast<std::int64_t>(rest > highRemainder + scale);
            const std::int64_t greenLow =
                -(lowQuotient + quotient) -
                static_cast<std::int64_t>(rest + lowRemainder >= scale) -
                static_cast<std::int64_t>(rest + lowRemainder >= 2 * scale);
            return {static_cast<int>(std::max<std::int64_t>({b.low, r.low, greenLow})),
                    static_cast<int>(std::min<std::int64_t>({b.high, r.high, greenHigh}))};
        }
    };
    Ranges ranges() const {
        return {blueSides_.data(), redSides_.data(), greenScale_,  highQuotient_,
                highRemainder_,    lowQuotient_,     lowRemainder_};
    }

    int depth() const { return depth_; }
    ColourMatrixId matrix() const { return matrix_; }
    // For 8-bit samples, the lowest and highest Y within the tolerance at each pair, indexed by
    // cb << 8 | cr and packed as low | high << 16, a pair that allows no Y giving 255 and 0; empty
    // at other depths.
    const std::uint32_t* table() const { return table_.data(); }

  private:
    ColourMatrixId matrix_;
    int depth_;
    int middle_;  // 128 x 2^(depth - 8)
    // The Y that R allows at each Cr, and B at each Cb, within Y's own limits.
    std::vector<int> redLow_;
    std::vector<int> redHigh_;
    std::vector<int> blueLow_;
    std::vector<int> blueHigh_;
    std::int64_t greenCb_ = 0;
    std::int64_t greenCr_ = 0;
    std::int64_t greenScale_ = 1;
    std::int64_t greenLowTerm_ = 0;
    std::int64_t greenHighTerm_ = 0;
    std::vector<std::uint32_t> table_;
    std::vector<Side> blueSides_;
    std::vector<Side> redSides_;
    std::int64_t highQuotient_ = 0;
    std::int64_t highRemainder_ = 0;
    std::int64_t lowQuotient_ = 0;
    std::int64_t lowRemainder_ = 0;
};

// Finds the statistics of frames of one format under one colour matrix, keeping the matrix's
// bounds from frame to frame.
class FrameStatistician {
  public:
    FrameStatistician(const PixelFormat& format, const ColourMatrix& matrix = kFixedCoefficients);

    // The statistics of the width x height frame of the format whose bytes (the whole frame,
    // frameBytes of them) start at `frame`. A frame of many pixels is shared among up to
    // `threads` threads (0: one per core).
    FrameStatistics measure(const std::uint8_t* frame, std::int32_t width, std::int32_t height,
                            unsigned threads = 0) const;

    // The same on this thread with the portable code alone.
    FrameStatistics measurePortable(const std::uint8_t* frame, std::int32_t width,
                                    std::int32_t height) const;

  private:
    PixelFormat format_;
    GamutLimits limits_;
};

// The statistics of one frame, as FrameStatistician::measure.
FrameStatistics frameStatistics(const PixelFormat& format, const std::uint8_t* frame,
                                std::int32_t width, std::int32_t height,
                                const ColourMatrix& matrix = kFixedCoefficients);

}  // namespace tintora
