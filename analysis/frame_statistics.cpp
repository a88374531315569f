// A frame's sample statistics and broadcast-range checks, gathered in one pass over its samples
// and shared among threads for a large frame.
#include "analysis/frame_statistics.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/sample_unpack.h"
#include "analysis/sample_walk.h"
#include "analysis/statistics_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tintora {

namespace {

// floor(n / d) and ceil(n / d) for d > 0.
constexpr std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
    return n / d - (n % d != 0 && n < 0 ? 1 : 0);
}
constexpr std::int64_t ceilDiv(std::int64_t n, std::int64_t d) {
    return n / d + (n % d != 0 && n > 0 ? 1 : 0);
}

// One of R', G', B' less the luma part, as an exact fraction (a u + b v) / e of the chroma
// samples' distances u = Cb - 128s and v = Cr - 128s from their middle.
struct ChromaPart {
    std::int64_t a;
    std::int64_t b;
    std::int64_t e;
};

// With Kr = r / S, Kb = b / S and Kg = g / S (g = S - r - b):
//   R' - y = 2(1 - Kr) v'                          = 2(S - r) v / S
//   G' - y = -(2Kb(1 - Kb) u' + 2Kr(1 - Kr) v') / Kg = -(2b(S - b) u + 2r(S - r) v) / (S g)
//   B' - y = 2(1 - Kb) u'                          = 2(S - b) u / S
// where u' and v' are u and v over the range's chroma scale (224s limited, 2^depth - 1 full),
// which the callers bring in.
std::array<ChromaPart, 3> chromaParts(const LumaWeights& w) {
    const std::int64_t s = w.scale;
    const std::int64_t g = s - w.red - w.blue;
    return {{{0, 2 * (s - w.red), s},
             {-2 * w.blue * (s - w.blue), -2 * w.red * (s - w.red), s * g},
             {2 * (s - w.blue), 0, s}}};
}

// The fixed coefficients are checked as BT.601 limited range.
const ColourMatrix& checkedMatrix(const ColourMatrix& matrix) {
    return matrix.fixed() ? colourMatrix(ColourMatrixId::Bt601Limited) : matrix;
}

// Running minimum, maximum and sum of one component.
struct Spread {
    int minimum = INT_MAX;
    int maximum = INT_MIN;
    std::uint64_t sum = 0;
    std::uint64_t count = 0;

    void add(int value) {
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
        sum += static_cast<std::uint64_t>(value);
        ++count;
    }
    void add(const Spread& other) {
        minimum = std::min(minimum, other.minimum);
        maximum = std::max(maximum, other.maximum);
        sum += other.sum;
        count += other.count;
    }
    SampleSpread result() const {
        return count == 0 ? SampleSpread{} : SampleSpread{minimum, maximum, sum, count};
    }
};

struct Tally {
    Spread y;
    Spread cb;
    Spread cr;
    std::uint64_t outOfRange = 0;
    std::uint64_t outsideR103 = 0;

    void add(const Tally& other) {
        y.add(other.y);
        cb.add(other.cb);
        cr.add(other.cr);
        outOfRange += other.outOfRange;
        outsideR103 += other.outsideR103;
    }
};

// Tallies pixels first .. last - 1 of row `row`, `first` a multiple of the chroma samples' width
// 2^ShiftX. A chroma sample's own statistics are counted on the first row it covers. The counts
// are added without branches, as random samples would defeat any prediction.
template <int Bytes, bool Fields, bool Chroma, int ShiftX>
void tallyRow(const PixelFormat& format, const FrameWalk& walk, const std::uint8_t* frame,
              std::size_t row, std::size_t first, std::size_t last, const GamutLimits& gamut,
              const RangeLimits& limits, Tally& tally) {
    const SampleReader<Bytes, Fields, int> read(format);
    const std::uint8_t* yRow = frame + walk.y.start + row * walk.y.rowBytes;
    const std::size_t chromaRow = row >> format.chromaShiftY;
    const bool countChroma = Chroma && (row & ((std::size_t{1} << format.chromaShiftY) - 1)) == 0;
    const std::uint8_t* cbRow = frame + walk.cb.start + chromaRow * walk.cb.rowBytes;
    const std::uint8_t* crRow = frame + walk.cr.start + chromaRow * walk.cr.rowBytes;
    const std::size_t yOffset = walk.y.offset;
    const std::size_t cbOffset = walk.cb.offset;
    const std::size_t crOffset = walk.cr.offset;
    const std::size_t yStep = walk.y.step;
    const std::size_t cbStep = walk.cb.step;
    const std::size_t crStep = walk.cr.step;
    const std::int64_t greenScale = gamut.greenScale();
    const GamutLimits::Terms terms = gamut.terms();
    const int absent = format.absentChroma;
    const int lumaLow = limits.lumaLow;
    const int chromaLow = limits.chromaLow;
    const auto lumaSpan = static_cast<unsigned>(limits.lumaHigh - limits.lumaLow);
    const auto chromaSpan = static_cast<unsigned>(limits.chromaHigh - limits.chromaLow);
    // Held in locals: the frame's bytes may alias anything the tally holds.
    Spread ys = tally.y;
    Spread cbs = tally.cb;
    Spread crs = tally.cr;
    std::uint64_t outOfRange = 0;
    std::uint64_t outsideR103 = 0;
    constexpr std::size_t kWidth = std::size_t{1} << ShiftX;
    // The pixels x .. x + count - 1 that one chroma sample pair covers.
    const auto tallyCell = [&](std::size_t x, std::size_t count) {
        int cb = absent;
        int cr = absent;
        unsigned chromaOut = 0;
        if constexpr (Chroma) {
            const std::size_t cx = x >> ShiftX;
            cb = read(cbRow, cbOffset + cx * cbStep);
            cr = read(crRow, crOffset + cx * crStep);
            chromaOut = static_cast<unsigned>(static_cast<unsigned>(cb - chromaLow) > chromaSpan) |
                        static_cast<unsigned>(static_cast<unsigned>(cr - chromaLow) > chromaSpan);
            if (countChroma) {
                cbs.add(cb);
                crs.add(cr);
            }
        }
        const GamutLimits::Cell bounds = terms.cell(cb, cr);
        for (std::size_t k = 0; k < count; ++k) {
            const int y = read(yRow, yOffset + (x + k) * yStep);
            ys.add(y);
            outOfRange +=
                chromaOut | static_cast<unsigned>(static_cast<unsigned>(y - lumaLow) > lumaSpan);
            const std::int64_t scaled = greenScale * y;
            outsideR103 += static_cast<unsigned>(y < bounds.low) |
                           static_cast<unsigned>(y > bounds.high) |
                           static_cast<unsigned>(scaled < bounds.greenLow) |
                           static_cast<unsigned>(scaled > bounds.greenHigh);
        }
    };
    std::size_t x = first;
    for (; x + kWidth <= last; x += kWidth) {
        tallyCell(x, kWidth);
    }
    if (x < last) {
        tallyCell(x, last - x);
    }
    tally.y = ys;
    if constexpr (Chroma) {
        tally.cb = cbs;
        tally.cr = crs;
    }
    tally.outOfRange += outOfRange;
    tally.outsideR103 += outsideR103;
}

using RowTally = void (*)(const PixelFormat&, const FrameWalk&, const std::uint8_t*, std::size_t,
                          std::size_t, std::size_t, const GamutLimits&, const RangeLimits&, Tally&);

template <int Bytes, bool Fields>
RowTally rowTallyOfWords(const PixelFormat& format) {
    if (!holdsChroma(format))
        return &tallyRow<Bytes, Fields, false, 0>;
    switch (format.chromaShiftX) {
        case 0:
            return &tallyRow<Bytes, Fields, true, 0>;
        case 1:
            return &tallyRow<Bytes, Fields, true, 1>;
        default:
            return &tallyRow<Bytes, Fields, true, 2>;
    }
}

RowTally rowTallyFor(const PixelFormat& format) {
    if (format.fieldsPerWord > 0)
        return rowTallyOfWords<4, true>(format);
    return format.bytesPerSample == 2 ? rowTallyOfWords<2, false>(format)
                                      : rowTallyOfWords<1, false>(format);
}

}  // namespace

namespace {

void addSpread(SampleSpread& total, const SampleSpread& part) {
    if (part.count == 0)
        return;
    total.minimum = total.count == 0 ? part.minimum : std::min(total.minimum, part.minimum);
    total.maximum = total.count == 0 ? part.maximum : std::max(total.maximum, part.maximum);
    total.sum += part.sum;
    total.count += part.count;
}

}  // namespace

void FrameStatistics::add(const FrameStatistics& part) {
    addSpread(y, part.y);
    addSpread(cb, part.cb);
    addSpread(cr, part.cr);
    pixels += part.pixels;
    outOfRange += part.outOfRange;
    outsideR103 += part.outsideR103;
}

std::string hundredthsText(std::uint64_t numerator, std::uint64_t denominator) {
    if (denominator == 0)
        return "0.00";
    // Rounded half up: floor((200n + d) / 2d) hundredths. The products stay far inside 64 bits
    // for any frame's sums.
    const std::uint64_t hundredths = (200 * numerator + denominator) / (2 * denominator);
    const std::uint64_t cents = hundredths % 100;
    return std::to_string(hundredths / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

std::string meanText(const SampleSpread& spread) {
    return hundredthsText(spread.sum, spread.count);
}

std::string percentText(std::uint64_t count, std::uint64_t pixels) {
    return hundredthsText(100 * count, pixels);
}

RangeLimits rangeLimits(int depth) {
    const int s = 1 << (depth - 8);
    return {16 * s, 235 * s, 16 * s, 240 * s, 5 * s, 246 * s};
}

GamutLimits::GamutLimits(const ColourMatrix& matrix, int depth)
    : matrix_(matrix.id), depth_(depth), middle_(128 << (depth - 8)) {
    const ColourMatrix& checked = checkedMatrix(matrix);
    const std::int64_t samples = std::int64_t{1} << depth;
    const std::int64_t s = samples >> 8;
    const std::int64_t maximum = samples - 1;
    const RangeLimits limits = rangeLimits(depth);
    const bool limited = checked.range == ColourRange::Limited;
    // A channel coded as c = 16s + 219s x (its R', G' or B') lies in 5s..246s when
    // lowTerm <= d Y + n <= highTerm, where n = 219(a u + b v):
    //   limited: c = Y + n / (224e), so d = 224e, lowTerm = 5s d and highTerm = 246s d;
    //   full:    c = 16s + 219s (Y + (a u + b v) / e) / M with M = 2^depth - 1, so d = 219e,
    //            lowTerm = -11 M e and highTerm = 230 M e.
    // Magnitudes stay below 2^50 for 10-bit samples, well inside 64 bits.
    struct Bounds {
        std::int64_t d;
        std::int64_t lowTerm;
        std::int64_t highTerm;
    };
    const std::array<ChromaPart, 3> parts = chromaParts(checked.weights);
    std::array<Bounds, 3> bounds{};
    for (std::size_t c = 0; c < 3; ++c) {
        const std::int64_t e = parts[c].e;
        bounds[c] = limited ? Bounds{224 * e, 5 * s * 224 * e, 246 * s * 224 * e}
                            : Bounds{219 * e, -11 * maximum * e, 230 * maximum * e};
    }
    // Red depends on Cr alone and blue on Cb alone: the Y each allows, as
    // ceil((lowTerm - n) / d) .. floor((highTerm - n) / d), within Y's own limits.
    const auto lowY = [&](std::size_t c, std::int64_t n) {
        return static_cast<int>(std::max<std::int64_t>(
            limits.toleranceLow, ceilDiv(bounds[c].lowTerm - n, bounds[c].d)));
    };
    const auto highY = [&](std::size_t c, std::int64_t n) {
        return static_cast<int>(std::min<std::int64_t>(
            limits.toleranceHigh, floorDiv(bounds[c].highTerm - n, bounds[c].d)));
    };
    const auto count = static_cast<std::size_t>(samples);
    redLow_.resize(count);
    redHigh_.resize(count);
    blueLow_.resize(count);
    blueHigh_.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::int64_t d = static_cast<std::int64_t>(k) - middle_;
        redLow_[k] = lowY(0, 219 * parts[0].b * d);
        redHigh_[k] = highY(0, 219 * parts[0].b * d);
        blueLow_[k] = lowY(2, 219 * parts[2].a * d);
        blueHigh_[k] = highY(2, 219 * parts[2].a * d);
    }
    greenCb_ = 219 * parts[1].a;
    greenCr_ = 219 * parts[1].b;
    greenScale_ = bounds[1].d;
    greenLowTerm_ = bounds[1].lowTerm;
    greenHighTerm_ = bounds[1].highTerm;
    // G's test, greenLowTerm - n <= greenScale x Y <= greenHighTerm - n with n = greenCb (Cb - m)
    // + greenCr (Cr - m), split: each term t = greenScale q + r with 0 <= r < greenScale.
    const auto split = [&](std::int64_t term) {
        const std::int64_t quotient = floorDiv(term, greenScale_);
        return std::pair{quotient, term - quotient * greenScale_};
    };
    blueSides_.resize(count);
    redSides_.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::int64_t d = static_cast<std::int64_t>(k) - middle_;
        const auto [cbQuotient, cbRemainder] = split(greenCb_ * d);
        const auto [crQuotient, crRemainder] = split(greenCr_ * d);
        // Y's limits keep low and high within 16 bits, and the chroma terms are at most a few
        // hundred times greenScale.
        blueSides_[k] = {static_cast<std::int16_t>(blueLow_[k]),
                         static_cast<std::int16_t>(blueHigh_[k]),
                         static_cast<std::int32_t>(cbQuotient), cbRemainder};
        redSides_[k] = {static_cast<std::int16_t>(redLow_[k]),
                        static_cast<std::int16_t>(redHigh_[k]),
                        static_cast<std::int32_t>(crQuotient), crRemainder};
    }
    std::tie(highQuotient_, highRemainder_) = split(greenHighTerm_);
    std::tie(lowQuotient_, lowRemainder_) = split(-greenLowTerm_);
    if (depth != 8)
        return;
    // The group kernels' table: G's bounds divided out, each pair's Y range whole.
    table_.resize(std::size_t{1} << 16);
    for (int cb = 0; cb < 256; ++cb) {
        for (int cr = 0; cr < 256; ++cr) {
            const Cell c = cell(cb, cr);
            const std::int64_t low =
                std::max<std::int64_t>(c.low, ceilDiv(c.greenLow, greenScale_));
            const std::int64_t high =
                std::min<std::int64_t>(c.high, floorDiv(c.greenHigh, greenScale_));
            table_[static_cast<std::size_t>(cb << 8 | cr)] =
                low <= high ? static_cast<std::uint32_t>(low | high << 16)
                            : static_cast<std::uint32_t>(maximum);
        }
    }
}

FrameStatistician::FrameStatistician(const PixelFormat& format, const ColourMatrix& matrix)
    : format_(format), limits_(matrix, format.depth) {}

namespace {

FrameStatistics statisticsOf(const PixelFormat& format, const Tally& tally, std::size_t pixels) {
    FrameStatistics result;
    result.y = tally.y.result();
    result.chroma = holdsChroma(format);
    if (result.chroma) {
        result.cb = tally.cb.result();
        result.cr = tally.cr.result();
    }
    result.pixels = pixels;
    result.outOfRange = tally.outOfRange;
    result.outsideR103 = tally.outsideR103;
    return result;
}

// Adds a kernel's totals for `groups` groups to the tally. Each group holds two pixels, or one
// pixel whose Y stands twice (`doubled`), whose counts are then halved. The chroma samples'
// spreads are taken only when `chroma` says they are the frame's own and seen for the first time.
void addGroupTotals(const GroupTotals& totals, const GroupLayout& layout, std::size_t groups,
                    bool doubled, bool chroma, Tally& tally) {
    if (groups == 0)
        return;
    const auto y0 = static_cast<std::size_t>(layout.y0);
    const auto y1 = static_cast<std::size_t>(layout.y1);
    const auto cb = static_cast<std::size_t>(layout.cb);
    const auto cr = static_cast<std::size_t>(layout.cr);
    const int halve = doubled ? 1 : 0;
    tally.y.add(Spread{std::min(totals.minimum[y0], totals.minimum[y1]),
                       std::max(totals.maximum[y0], totals.maximum[y1]),
                       (totals.sum[y0] + totals.sum[y1]) >> halve, (2 * groups) >> halve});
    if (chroma) {
        tally.cb.add(Spread{totals.minimum[cb], totals.maximum[cb], totals.sum[cb], groups});
        tally.cr.add(Spread{totals.minimum[cr], totals.maximum[cr], totals.sum[cr], groups});
    }
    tally.outOfRange += totals.outOfRange >> halve;
    tally.outsideR103 += totals.outsideR103 >> halve;
}

// How the rows of an 8-bit format with rows of their own are laid out as packed groups for the
// group kernels: each pair of pixels with the chroma samples that cover them (Cb Y0 Cr Y1, or
// Cr Y0 Cb Y1 for Cr Cb pairs), or each pixel with its own chroma and its Y twice (4:4:4).
enum class RowPacking { None, Subsampled, Pairs, FullChroma, LumaOnly };

RowPacking rowPacking(const PixelFormat& format, const FrameWalk& walk) {
    if (format.depth != 8 || format.bytesPerSample != 1 || format.fieldsPerWord != 0 ||
        format.rowsRunOn || walk.y.step != 1)
        return RowPacking::None;
    if (!holdsChroma(format))
        return RowPacking::LumaOnly;
    if (format.chromaShiftX == 1 && walk.cb.step == 1 && walk.cr.step == 1)
        return RowPacking::Subsampled;
    if (format.chromaShiftX == 1 && walk.cb.step == 2 && walk.cr.step == 2 &&
        format.cb.plane == format.cr.plane &&
        (walk.cb.firstByte() == walk.cr.firstByte() + 1 ||
         walk.cr.firstByte() == walk.cb.firstByte() + 1))
        return RowPacking::Pairs;
    if (format.chromaShiftX == 0 && walk.cb.step == 1 && walk.cr.step == 1)
        return RowPacking::FullChroma;
    return RowPacking::None;
}

// Pixels packed at a time: the groups stay in the core's first-level cache.
constexpr std::size_t kPackedPixels = 2048;

// Packs the groups of `pixels` pixels from x (even, and `pixels` even unless the chroma is full)
// of one row into `out`; gives the groups. cbcr is the row's Cb and Cr pair row for Pairs.
std::size_t packRow(RowPacking packing, const std::uint8_t* y, const std::uint8_t* cb,
                    const std::uint8_t* cr, std::uint8_t absent, std::size_t pixels,
                    std::uint8_t* out) {
    std::size_t i = 0;
    const bool full = packing == RowPacking::FullChroma;
#if defined(__SSE2__)
    // Sixteen pixels a step, interleaved bytewise: (Cb Cr pairs) with (Y pairs).
    const __m128i absentPairs = _mm_set1_epi8(static_cast<char>(absent));
    for (; i + 16 <= pixels; i += 16) {
        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i));
        __m128i pairsLow = absentPairs;
        __m128i pairsHigh = absentPairs;
        __m128i lumaLow = luma;
        __m128i lumaHigh = luma;
        switch (packing) {
            case RowPacking::Subsampled: {
                const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + i / 2));
                const __m128i r = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + i / 2));
                pairsLow = _mm_unpacklo_epi8(b, r);
                break;
            }
            case RowPacking::Pairs:
                pairsLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + i));
                break;
            case RowPacking::FullChroma: {
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + i));
                const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + i));
                pairsLow = _mm_unpacklo_epi8(b, r);
                pairsHigh = _mm_unpackhi_epi8(b, r);
                lumaLow = _mm_unpacklo_epi8(luma, luma);
                lumaHigh = _mm_unpackhi_epi8(luma, luma);
                break;
            }
            default:
                break;
        }
        // Pairs 0..7 with Y 0..15 make the groups of pixels 0..15; with full chroma each pixel's
        // Y stands twice, so that pairs 0..7 and 8..15 each make eight groups.
        auto* to = reinterpret_cast<__m128i*>(out + (full ? 4 * i : 2 * i));
        _mm_storeu_si128(to, _mm_unpacklo_epi8(pairsLow, lumaLow));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi8(pairsLow, lumaLow));
        if (full) {
            _mm_storeu_si128(to + 2, _mm_unpacklo_epi8(pairsHigh, lumaHigh));
            _mm_storeu_si128(to + 3, _mm_unpackhi_epi8(pairsHigh, lumaHigh));
        }
    }
#endif
    if (full) {
        for (; i < pixels; ++i) {
            out[4 * i] = cb[i];
            out[4 * i + 1] = y[i];
            out[4 * i + 2] = cr[i];
            out[4 * i + 3] = y[i];
        }
        return pixels;
    }
    for (; i < pixels; i += 2) {
        std::uint8_t* group = out + 2 * i;
        switch (packing) {
            case RowPacking::Subsampled:
                group[0] = cb[i / 2];
                group[2] = cr[i / 2];
                break;
            case RowPacking::Pairs:
                group[0] = cb[i];
                group[2] = cb[i + 1];
                break;
            default:
                group[0] = absent;
                group[2] = absent;
                break;
        }
        group[1] = y[i];
        group[3] = y[i + 1];
    }
    return pixels / 2;
}

// Tallies pixels first .. last - 1 (first even) of one row of a format that rowPacking packs:
// packed a slice at a time and counted by the fastest group kernel, an odd last pixel row by row.
void tallyPackedRow(const PixelFormat& format, RowPacking packing, const FrameWalk& walk,
                    const std::uint8_t* frame, std::size_t row, std::size_t first, std::size_t last,
                    const GamutLimits& gamut, const RangeLimits& limits, std::uint8_t* buffer,
                    Tally& tally) {
    const bool full = packing == RowPacking::FullChroma;
    const std::size_t chromaRow = row >> format.chromaShiftY;
    const bool ownChroma = packing != RowPacking::LumaOnly &&
                           (row & ((std::size_t{1} << format.chromaShiftY) - 1)) == 0;
    const std::uint8_t* y = frame + walk.y.firstByte() + row * walk.y.rowBytes;
    const std::uint8_t* cb = frame + walk.cb.firstByte() + chromaRow * walk.cb.rowBytes;
    const std::uint8_t* cr = frame + walk.cr.firstByte() + chromaRow * walk.cr.rowBytes;
    // Cr Cb pairs are packed as they lie, and read as Cr Y0 Cb Y1.
    const bool crFirst = packing == RowPacking::Pairs && walk.cr.firstByte() < walk.cb.firstByte();
    const GroupLayout layout = crFirst ? GroupLayout{2, 1, 0, 3} : GroupLayout{0, 1, 2, 3};
    const std::uint8_t* pairs = crFirst ? cr : cb;
    const std::size_t whole = full ? last : first + (last - first) / 2 * 2;
    const GroupStatisticsKernel kernel = bestGroupStatisticsKernel();
    for (std::size_t x = first; x < whole;) {
        const std::size_t pixels = std::min(kPackedPixels, whole - x);
        const std::size_t chromaAt = full ? x : packing == RowPacking::Pairs ? x : x / 2;
        const std::size_t groups =
            packRow(packing, y + x, (packing == RowPacking::Pairs ? pairs : cb) + chromaAt,
                    cr + chromaAt, static_cast<std::uint8_t>(format.absentChroma), pixels, buffer);
        GroupTotals totals;
        kernel(buffer, groups, layout, gamut.table(), totals);
        addGroupTotals(totals, layout, groups, full, ownChroma, tally);
        x += pixels;
    }
    if (whole < last)
        rowTallyFor(format)(format, walk, frame, row, whole, last, gamut, limits, tally);
}

// Pixels of a row whose 10-bit samples are unpacked at a time: few enough that they and their
// chroma samples' bounds stay in the core's first-level cache.
constexpr std::size_t kWideChunk = 1024;

// A frame's components and scratch for one thread's chunks of unpacked samples.
struct WideRows {
    unpack::Component y;
    unpack::Component cb;
    unpack::Component cr;
    std::vector<std::uint16_t> luma = std::vector<std::uint16_t>(kWideChunk + 8);
    std::vector<std::uint16_t> blue = std::vector<std::uint16_t>(kWideChunk);
    std::vector<std::uint16_t> red = std::vector<std::uint16_t>(kWideChunk);
    // For each chroma sample of the chunk: all ones where it lies outside its nominal range, and
    // the Y within the tolerance, low .. high.
    std::vector<std::int16_t> chromaOut = std::vector<std::int16_t>(kWideChunk + 8);
    std::vector<std::int16_t> low = std::vector<std::int16_t>(kWideChunk + 8);
    std::vector<std::int16_t> high = std::vector<std::int16_t>(kWideChunk + 8);
};

// The pixels' counts of a chunk of one row.
struct ChunkCounts {
    unsigned minimum = 0xFFFF;
    unsigned maximum = 0;
    std::uint64_t sum = 0;
    std::uint64_t outOfRange = 0;
    std::uint64_t outsideR103 = 0;
};

// Tests pixels i .. n - 1 of a chunk one by one: Y `luma`, their chroma samples' bounds at i >>
// ShiftX.
template <int ShiftX>
void countPixels(const std::uint16_t* luma, const WideRows& rows, std::size_t i, std::size_t n,
                 const RangeLimits& limits, ChunkCounts& counts) {
    const auto lumaSpan = static_cast<unsigned>(limits.lumaHigh - limits.lumaLow);
    for (; i < n; ++i) {
        const int y = luma[i];
        const std::size_t k = i >> ShiftX;
        counts.minimum = std::min<unsigned>(counts.minimum, luma[i]);
        counts.maximum = std::max<unsigned>(counts.maximum, luma[i]);
        counts.sum += luma[i];
        counts.outOfRange +=
            static_cast<unsigned>(static_cast<unsigned>(y - limits.lumaLow) > lumaSpan) |
            static_cast<unsigned>(rows.chromaOut[k] != 0);
        counts.outsideR103 +=
            static_cast<unsigned>(y < rows.low[k]) | static_cast<unsigned>(y > rows.high[k]);
    }
}

#if defined(__SSE2__)
// The same for whole runs of eight pixels from pixel 0, eight 16-bit lanes at a time (the samples,
// at most 1023, compare as signed); gives the pixels done.
template <int ShiftX>
std::size_t countPixelsSse2(const std::uint16_t* luma, const WideRows& rows, std::size_t n,
                            const RangeLimits& limits, ChunkCounts& counts) {
    const __m128i lumaBelow = _mm_set1_epi16(static_cast<short>(limits.lumaLow));
    const __m128i lumaAbove = _mm_set1_epi16(static_cast<short>(limits.lumaHigh));
    const __m128i ones = _mm_set1_epi16(1);
    __m128i minimum = _mm_set1_epi16(0x7FFF);
    __m128i maximum = _mm_setzero_si128();
    __m128i sum = _mm_setzero_si128();         // 32-bit lanes: at most 1024 x 1023 each
    __m128i outOfRange = _mm_setzero_si128();  // 16-bit lanes: at most 128 each
    __m128i outside = _mm_setzero_si128();
    // A chroma sample's bounds for each of the eight pixels it covers.
    const auto spread = [](const std::int16_t* samples, std::size_t i) {
        if constexpr (ShiftX == 0) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i));
        } else {
            const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + i / 2));
            return _mm_unpacklo_epi16(four, four);
        }
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + i));
        minimum = _mm_min_epi16(minimum, y);
        maximum = _mm_max_epi16(maximum, y);
        sum = _mm_add_epi32(sum, _mm_madd_epi16(y, ones));
        const __m128i nominal =
            _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi16(lumaBelow, y), _mm_cmpgt_epi16(y, lumaAbove)),
                         spread(rows.chromaOut.data(), i));
        outOfRange = _mm_sub_epi16(outOfRange, nominal);
        const __m128i gamut = _mm_or_si128(_mm_cmpgt_epi16(spread(rows.low.data(), i), y),
                                           _mm_cmpgt_epi16(y, spread(rows.high.data(), i)));
        outside = _mm_sub_epi16(outside, gamut);
    }
    alignas(16) std::int16_t lows[8];
    alignas(16) std::int16_t highs[8];
    alignas(16) std::int32_t sums[4];
    alignas(16) std::int16_t outs[8];
    alignas(16) std::int16_t gamuts[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lows), minimum);
    _mm_store_si128(reinterpret_cast<__m128i*>(highs), maximum);
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), sum);
    _mm_store_si128(reinterpret_cast<__m128i*>(outs), outOfRange);
    _mm_store_si128(reinterpret_cast<__m128i*>(gamuts), outside);
    for (std::size_t l = 0; l < 8; ++l) {
        counts.minimum = std::min<unsigned>(counts.minimum, static_cast<unsigned>(lows[l]));
        counts.maximum = std::max<unsigned>(counts.maximum, static_cast<unsigned>(highs[l]));
        counts.outOfRange += static_cast<std::uint64_t>(outs[l]);
        counts.outsideR103 += static_cast<std::uint64_t>(gamuts[l]);
    }
    for (std::size_t l = 0; l < 4; ++l) {
        counts.sum += static_cast<std::uint64_t>(sums[l]);
    }
    return i;
}
#endif

// Adds `count` unpacked chroma sample pairs to the tally's Cb and Cr spreads and marks each pair
// outside its nominal range (all ones) or within (0).
void tallyChroma(WideRows& rows, std::size_t count, const RangeLimits& limits, Tally& tally) {
    const std::uint16_t* blue = rows.blue.data();
    const std::uint16_t* red = rows.red.data();
    std::int16_t* out = rows.chromaOut.data();
    // Held in locals: the scratch's stores may alias the tally.
    Spread blues;
    Spread reds;
    std::size_t k = 0;
#if defined(__SSE2__)
    // Eight pairs at a time, the samples (at most 1023) compared as signed 16-bit lanes.
    const __m128i below = _mm_set1_epi16(static_cast<short>(limits.chromaLow));
    const __m128i above = _mm_set1_epi16(static_cast<short>(limits.chromaHigh));
    const __m128i ones = _mm_set1_epi16(1);
    __m128i lowest[2] = {_mm_set1_epi16(0x7FFF), _mm_set1_epi16(0x7FFF)};
    __m128i highest[2] = {_mm_setzero_si128(), _mm_setzero_si128()};
    __m128i sums[2] = {_mm_setzero_si128(), _mm_setzero_si128()};  // 32-bit lanes
    for (; k + 8 <= count; k += 8) {
        const __m128i samples[2] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(blue + k)),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(red + k))};
        __m128i outside = _mm_setzero_si128();
        for (int c = 0; c < 2; ++c) {
            lowest[c] = _mm_min_epi16(lowest[c], samples[c]);
            highest[c] = _mm_max_epi16(highest[c], samples[c]);
            sums[c] = _mm_add_epi32(sums[c], _mm_madd_epi16(samples[c], ones));
            outside = _mm_or_si128(outside, _mm_or_si128(_mm_cmpgt_epi16(below, samples[c]),
                                                         _mm_cmpgt_epi16(samples[c], above)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), outside);
    }
    Spread* spreads[2] = {&blues, &reds};
    for (int c = 0; c < 2; ++c) {
        alignas(16) std::int16_t lows[8];
        alignas(16) std::int16_t highs[8];
        alignas(16) std::int32_t totals[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lows), lowest[c]);
        _mm_store_si128(reinterpret_cast<__m128i*>(highs), highest[c]);
        _mm_store_si128(reinterpret_cast<__m128i*>(totals), sums[c]);
        if (k != 0) {
            spreads[c]->add(Spread{
                *std::min_element(lows, lows + 8), *std::max_element(highs, highs + 8),
                static_cast<std::uint64_t>(totals[0]) + static_cast<std::uint64_t>(totals[1]) +
                    static_cast<std::uint64_t>(totals[2]) + static_cast<std::uint64_t>(totals[3]),
                k});
        }
    }
#endif
    const auto chromaSpan = static_cast<unsigned>(limits.chromaHigh - limits.chromaLow);
    for (; k < count; ++k) {
        const int cb = blue[k];
        const int cr = red[k];
        blues.add(cb);
        reds.add(cr);
        out[k] = static_cast<std::int16_t>(
            static_cast<unsigned>(cb - limits.chromaLow) > chromaSpan ||
                    static_cast<unsigned>(cr - limits.chromaLow) > chromaSpan
                ? -1
                : 0);
    }
    tally.cb.add(blues);
    tally.cr.add(reds);
}

// Tallies rows firstRow .. lastRow - 1, which share their chroma samples (the first of them their
// chroma row's first), pixels first .. last - 1 (first a multiple of the chroma samples' width), of
// a format whose samples are unpacked into 16-bit values: each chunk's chroma samples unpacked and
// their bounds worked out once for all its rows, then each pixel tested without branches.
template <int ShiftX>
void tallyWideRows(const PixelFormat& format, WideRows& rows, std::size_t firstRow,
                   std::size_t lastRow, std::size_t first, std::size_t last,
                   const GamutLimits::Ranges& ranges, const RangeLimits& limits, Tally& tally) {
    const bool chroma = holdsChroma(format);
    const std::size_t chromaRow = firstRow >> format.chromaShiftY;
    const ChromaRangeKernel rangesOf = bestChromaRangeKernel();
    for (std::size_t x = first; x < last; x += kWideChunk) {
        const std::size_t n = std::min(kWideChunk, last - x);
        const std::size_t samples = ((x + n - 1) >> ShiftX) - (x >> ShiftX) + 1;
        if (chroma) {
            rows.cb.read(chromaRow, x >> ShiftX, samples, rows.blue.data());
            rows.cr.read(chromaRow, x >> ShiftX, samples, rows.red.data());
        } else {
            std::fill_n(rows.blue.begin(), samples,
                        static_cast<std::uint16_t>(format.absentChroma));
            std::fill_n(rows.red.begin(), samples, static_cast<std::uint16_t>(format.absentChroma));
        }
        if (chroma) {
            tallyChroma(rows, samples, limits, tally);
        } else {
            std::fill_n(rows.chromaOut.begin(), samples, std::int16_t{0});
        }
        rangesOf(rows.blue.data(), rows.red.data(), samples, ranges, rows.low.data(),
                 rows.high.data());
        for (std::size_t row = firstRow; row < lastRow; ++row) {
            rows.y.read(row, x, n, rows.luma.data());
            ChunkCounts counts;
            std::size_t done = 0;
#if defined(__SSE2__)
            done = countPixelsSse2<ShiftX>(rows.luma.data(), rows, n, limits, counts);
#endif
            countPixels<ShiftX>(rows.luma.data(), rows, done, n, limits, counts);
            tally.y.add(Spread{static_cast<int>(counts.minimum), static_cast<int>(counts.maximum),
                               counts.sum, n});
            tally.outOfRange += counts.outOfRange;
            tally.outsideR103 += counts.outsideR103;
        }
    }
}

// Whether a format's rows are tallied unpacked into 16-bit values: the samples of more than 8 bits,
// whose chroma samples cover one or two columns.
bool tallyUnpacked(const PixelFormat& format) {
    return format.depth > 8 && format.chromaShiftX <= 1;
}

// Tallies one part of the frame: whole packed groups of 8-bit samples by the fastest kernel, the
// rows of other 8-bit formats packed into groups for it, any other pixels row by row.
void tallyPart(const PixelFormat& format, const FrameWalk& walk, const std::uint8_t* frame,
               std::int32_t width, std::int32_t height, const FramePart& part,
               const GamutLimits& gamut, bool kernels, Tally& tally) {
    const RangeLimits limits = rangeLimits(format.depth);
    const RowTally row = rowTallyFor(format);
    std::size_t first = part.firstColumn;
    if (kernels && format.family == ConvertFamily::PackedGroups && format.depth == 8 &&
        format.bytesPerSample == 1 && format.rowsRunOn) {
        const std::size_t groups = (part.lastColumn - first) / 2;
        const GroupLayout layout = groupLayout(format);
        GroupTotals totals;
        bestGroupStatisticsKernel()(frame + groupOffset(first), groups, layout, gamut.table(),
                                    totals);
        addGroupTotals(totals, layout, groups, false, true, tally);
        first += 2 * groups;
    }
    if (kernels && tallyUnpacked(format)) {
        WideRows rows;
        rows.y = unpack::componentOf(format, format.y, frame, width, height);
        rows.cb = unpack::componentOf(format, format.cb, frame, width, height);
        rows.cr = unpack::componentOf(format, format.cr, frame, width, height);
        const auto tallyRows = format.chromaShiftX == 0 ? &tallyWideRows<0> : &tallyWideRows<1>;
        const GamutLimits::Ranges ranges = gamut.ranges();
        // The rows of each chroma row together; the part starts on a chroma row's first.
        const std::size_t unit = std::size_t{1} << format.chromaShiftY;
        for (std::size_t r = part.firstRow; r < part.lastRow; r += unit) {
            tallyRows(format, rows, r, std::min(r + unit, part.lastRow), first, part.lastColumn,
                      ranges, limits, tally);
        }
        return;
    }
    const RowPacking packing = kernels ? rowPacking(format, walk) : RowPacking::None;
    if (packing != RowPacking::None) {
        std::vector<std::uint8_t> buffer(4 * kPackedPixels);
        for (std::size_t r = part.firstRow; r < part.lastRow; ++r) {
            tallyPackedRow(format, packing, walk, frame, r, first, part.lastColumn, gamut, limits,
                           buffer.data(), tally);
        }
        return;
    }
    for (std::size_t r = part.firstRow; r < part.lastRow; ++r) {
        if (first < part.lastColumn)
            row(format, walk, frame, r, first, part.lastColumn, gamut, limits, tally);
    }
}

FrameStatistics measureFrame(const PixelFormat& format, const GamutLimits& gamut,
                             const std::uint8_t* frame, std::int32_t width, std::int32_t height,
                             unsigned threads, bool kernels) {
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (width < 1 || height < 1)
        return statisticsOf(format, Tally{}, 0);
    const FrameWalk walk = frameWalk(format, width, height);
    const std::size_t parts = framePartCount(pixels, threads);
    const std::vector<FramePart> split = splitFrame(format, walk, parts);
    std::vector<Tally> tallies(parts);
    runParts(parts, [&](std::size_t p) {
        tallyPart(format, walk, frame, width, height, split[p], gamut, kernels, tallies[p]);
    });
    Tally total;
    for (const Tally& tally : tallies)
        total.add(tally);
    return statisticsOf(format, total, pixels);
}

}  // namespace

FrameStatistics FrameStatistician::measure(const std::uint8_t* frame, std::int32_t width,
                                           std::int32_t height, unsigned threads) const {
    return measureFrame(format_, limits_, frame, width, height, threads, true);
}

FrameStatistics FrameStatistician::measurePortable(const std::uint8_t* frame, std::int32_t width,
                                                   std::int32_t height) const {
    return measureFrame(format_, limits_, frame, width, height, 1, false);
}

FrameStatistics frameStatistics(const PixelFormat& format, const std::uint8_t* frame,
                                std::int32_t width, std::int32_t height,
                                const ColourMatrix& matrix) {
    return FrameStatistician(format, matrix).measure(frame, width, height);
}

}  // namespace tintora
