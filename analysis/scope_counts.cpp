// The scopes' counts of a frame, gathered beside its statistics, and the colour-bar targets.
#include "analysis/scope_counts.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include "analysis/sample_unpack.h"
#include "analysis/sample_walk.h"
#include "format/pixel_sample.h"

namespace tintora {

int waveformColumns(std::int32_t width, int scopeWidth) {
    return std::max(1, std::min(static_cast<int>(width), scopeWidth));
}

namespace {

using unpack::Component;
using unpack::componentOf;

// Which counts a pass gathers, and which of them it works out from others: an 8-bit Y histogram is
// the Y waveform summed over its column groups and the R, G, B histograms the parade's, so that
// each pixel is counted once for each.
struct CountPlan {
    bool histogram = false;
    bool waveform = false;
    bool parade = false;
    bool vector = false;
    bool lumaHistogram = false;  // counted pixel by pixel, not taken from the waveform
    bool rgbHistogram = false;   // counted pixel by pixel, not taken from the parade
    bool any() const { return histogram || waveform || parade || vector; }
    bool luma() const { return waveform || lumaHistogram; }
};

CountPlan countPlan(const PixelFormat& format, unsigned parts) {
    CountPlan plan;
    plan.histogram = (parts & kHistogramCounts) != 0;
    plan.waveform = (parts & kWaveformCounts) != 0;
    plan.parade = (parts & kParadeCounts) != 0;
    plan.vector = (parts & kVectorscopeCounts) != 0 && holdsChroma(format);
    plan.lumaHistogram = plan.histogram && !(plan.waveform && format.depth == 8);
    plan.rgbHistogram = plan.histogram && !plan.parade;
    return plan;
}

// Sets `counts` to the asked-for parts with every bin 0 and the others empty, keeping the storage
// they have.
void resetCounts(ScopeCounts& counts, const PixelFormat& format, const CountPlan& plan,
                 std::int32_t width, int scopeWidth) {
    counts.depth = format.depth;
    counts.columns = waveformColumns(width, scopeWidth);
    const auto groupBins = static_cast<std::size_t>(counts.columns) * kScopeBins;
    const auto reset = [](std::vector<std::uint32_t>& bins, bool wanted, std::size_t size) {
        if (wanted) {
            bins.assign(size, 0);
        } else {
            bins.clear();
        }
    };
    reset(counts.lumaHistogram, plan.histogram, std::size_t{1} << format.depth);
    for (std::size_t c = 0; c < 3; ++c) {
        reset(counts.rgbHistogram[c], plan.histogram, 256);
        reset(counts.rgbWaveform[c], plan.parade, groupBins);
    }
    reset(counts.lumaWaveform, plan.waveform, groupBins);
    reset(counts.vectorscope, plan.vector, std::size_t{kScopeBins} * kScopeBins);
}

// Copies of the direct histograms, taken in turn by the columns, so that a run of equal values
// does not wait on its own last count.
constexpr std::size_t kHistogramCopies = 4;
// Rows counted together: their samples stay in the core's second-level cache while the waveforms'
// strips of columns pass over them.
constexpr std::size_t kBandRows = 16;
// Waveform bins (of all the waveforms counted) a strip of columns may keep in the core's
// first-level cache.
constexpr std::size_t kStripBins = 8 * 1024;
// Columns of a strip when no waveform is counted: narrow enough that the threads share them evenly.
constexpr std::size_t kStripColumns = 128;
// Chroma samples unpacked at a time for the vectorscope.
constexpr std::size_t kChromaChunk = 2048;

// Where one pixel's counts go in a waveform array: bin + groupAt[x].
using GroupTable = std::vector<std::uint32_t>;

// How the fast pass reads a format's Y samples: 8-bit samples straight from the frame one or two
// bytes apart, or any others unpacked a band of rows at a time.
enum class LumaRead { Bytes1, Bytes2, Unpacked };

// Everything the threads share to count their columns.
struct Pass {
    CountPlan plan;
    std::size_t width = 0;
    std::size_t height = 0;
    int depth = 8;
    int binShift = 0;
    bool rowsRunOn = false;
    int chromaShiftX = 0;
    int chromaShiftY = 0;
    LumaRead lumaRead = LumaRead::Unpacked;
    Component y;
    Component cb;
    Component cr;
    const std::uint8_t* rgb = nullptr;
    GroupTable groupAt;
    // Columns first .. last - 1 of each strip.
    std::vector<std::pair<std::size_t, std::size_t>> strips;
};

// Where one thread's counts go: the waveforms' arrays (whose column groups no other thread
// counts), its own copies of the direct histograms and its own vectorscope.
struct Sinks {
    std::uint32_t* lumaWaveform;
    std::array<std::uint32_t*, 3> rgbWaveform;
    std::uint32_t* lumaHistogram;
    std::array<std::uint32_t*, 3> rgbHistogram;
    std::uint32_t* vectorscope;
};

// Y samples of a row of 8-bit samples Step bytes apart, read in place.
template <std::size_t Step>
struct ByteLuma {
    const std::uint8_t* row;
    const std::uint8_t& operator[](std::size_t x) const { return row[x * Step]; }
};

// Y samples of a row unpacked into 16-bit values, from the row's column `first` on.
struct WordLuma {
    const std::uint16_t* values;
    std::size_t first;
    unsigned operator[](std::size_t x) const { return values[x - first]; }
};

// Counts pixels first .. last - 1 of one row: its Y samples `luma` and R, G, B bytes `rgb`, both
// indexed by the column.
template <bool Waveform, bool Parade, bool LumaHistogram, bool RgbHistogram, typename Luma>
void countRow(Luma luma, const std::uint8_t* rgb, std::size_t first, std::size_t last,
              const std::uint32_t* groupAt, int binShift, int depth, const Sinks& sinks) {
    for (std::size_t x = first; x < last; ++x) {
        const std::uint32_t group = groupAt[x];
        const std::uint8_t* pixel = rgb + 3 * x;
        if constexpr (Waveform) {
            ++sinks.lumaWaveform[group + (luma[x] >> binShift)];
        }
        if constexpr (Parade) {
            ++sinks.rgbWaveform[0][group + pixel[0]];
            ++sinks.rgbWaveform[1][group + pixel[1]];
            ++sinks.rgbWaveform[2][group + pixel[2]];
        }
        if constexpr (LumaHistogram) {
            ++sinks.lumaHistogram[((x % kHistogramCopies) << depth) + luma[x]];
        }
        if constexpr (RgbHistogram) {
            const std::size_t copy = (x % kHistogramCopies) << 8;
            ++sinks.rgbHistogram[0][copy + pixel[0]];
            ++sinks.rgbHistogram[1][copy + pixel[1]];
            ++sinks.rgbHistogram[2][copy + pixel[2]];
        }
    }
}

// Counts the pixels of rows first .. last - 1 within columns x0 .. x1 - 1, given where Y sample
// of each row lies (or, unpacked, the band's values).
template <typename Luma>
using RowCounter = void (*)(Luma, const std::uint8_t*, std::size_t, std::size_t,
                            const std::uint32_t*, int, int, const Sinks&);

template <typename Luma, bool Waveform, bool Parade>
RowCounter<Luma> rowCounterWith(const CountPlan& plan) {
    if (plan.lumaHistogram)
        return plan.rgbHistogram ? &countRow<Waveform, Parade, true, true, Luma>
                                 : &countRow<Waveform, Parade, true, false, Luma>;
    return plan.rgbHistogram ? &countRow<Waveform, Parade, false, true, Luma>
                             : &countRow<Waveform, Parade, false, false, Luma>;
}

template <typename Luma>
RowCounter<Luma> rowCounter(const CountPlan& plan) {
    if (plan.waveform)
        return plan.parade ? rowCounterWith<Luma, true, true>(plan)
                           : rowCounterWith<Luma, true, false>(plan);
    return plan.parade ? rowCounterWith<Luma, false, true>(plan)
                       : rowCounterWith<Luma, false, false>(plan);
}

// Adds `count` chroma samples to the vectorscope, each covering `weight` pixels.
void countChroma(const std::uint16_t* cb, const std::uint16_t* cr, std::size_t count,
                 std::uint32_t weight, int binShift, std::uint32_t* vectorscope) {
    for (std::size_t k = 0; k < count; ++k) {
        vectorscope[static_cast<std::size_t>(cr[k] >> binShift) * kScopeBins +
                    static_cast<std::size_t>(cb[k] >> binShift)] += weight;
    }
}

// Scratch for the chroma samples a thread unpacks.
struct ChromaBuffers {
    std::vector<std::uint16_t> cb = std::vector<std::uint16_t>(kChromaChunk);
    std::vector<std::uint16_t> cr = std::vector<std::uint16_t>(kChromaChunk);
};

// Adds chroma samples first .. last - 1 of one chroma row (or of the run) to the vectorscope,
// each covering `weight` pixels.
void countChromaRow(const Pass& pass, std::size_t row, std::size_t first, std::size_t last,
                    std::size_t weight, ChromaBuffers& buffers, std::uint32_t* vectorscope) {
    if (pass.lumaRead != LumaRead::Unpacked) {
        // 8-bit samples are read in place.
        const std::uint8_t* cb = pass.cb.plane + row * pass.cb.rowBytes + pass.cb.offset;
        const std::uint8_t* cr = pass.cr.plane + row * pass.cr.rowBytes + pass.cr.offset;
        const std::size_t cbStep = pass.cb.step;
        const std::size_t crStep = pass.cr.step;
        const auto add = static_cast<std::uint32_t>(weight);
        for (std::size_t k = first; k < last; ++k) {
            vectorscope[std::size_t{cr[k * crStep]} * kScopeBins + cb[k * cbStep]] += add;
        }
        return;
    }
    while (first < last) {
        const std::size_t count = std::min(kChromaChunk, last - first);
        pass.cb.read(row, first, count, buffers.cb.data());
        pass.cr.read(row, first, count, buffers.cr.data());
        countChroma(buffers.cb.data(), buffers.cr.data(), count, static_cast<std::uint32_t>(weight),
                    pass.binShift, vectorscope);
        first += count;
    }
}

// Adds pixels p0 .. p1 - 1 of chroma row `row` (a row of pixels, or the run of a frame whose rows
// run on) to the vectorscope, `rows` rows of pixels to each row of samples: each chroma sample
// once, weighed by the pixels it covers among them.
void countChromaSpan(const Pass& pass, std::size_t row, std::size_t p0, std::size_t p1,
                     std::size_t rows, ChromaBuffers& buffers, std::uint32_t* vectorscope) {
    const int shift = pass.chromaShiftX;
    const std::size_t span = std::size_t{1} << shift;
    std::size_t first = p0 >> shift;
    const std::size_t last = p1 >> shift;
    if (first == last) {
        // Within one sample.
        countChromaRow(pass, row, first, first + 1, rows * (p1 - p0), buffers, vectorscope);
        return;
    }
    if (p0 != first << shift) {
        countChromaRow(pass, row, first, first + 1, rows * (((first + 1) << shift) - p0), buffers,
                       vectorscope);
        ++first;
    }
    countChromaRow(pass, row, first, last, rows * span, buffers, vectorscope);
    if (p1 != last << shift) {
        countChromaRow(pass, row, last, last + 1, rows * (p1 - (last << shift)), buffers,
                       vectorscope);
    }
}

// Adds the pixels of rows first .. last - 1, columns x0 .. x1 - 1 to the vectorscope.
void countVectorscope(const Pass& pass, std::size_t first, std::size_t last, std::size_t x0,
                      std::size_t x1, ChromaBuffers& buffers, std::uint32_t* vectorscope) {
    if (pass.rowsRunOn) {
        if (x0 == 0 && x1 == pass.width) {
            // Whole rows are one stretch of the run.
            countChromaSpan(pass, 0, first * pass.width, last * pass.width, 1, buffers,
                            vectorscope);
            return;
        }
        for (std::size_t r = first; r < last; ++r) {
            countChromaSpan(pass, 0, r * pass.width + x0, r * pass.width + x1, 1, buffers,
                            vectorscope);
        }
        return;
    }
    const int shift = pass.chromaShiftY;
    for (std::size_t c = first >> shift; c << shift < last; ++c) {
        const std::size_t rows = std::min((c + 1) << shift, last) - std::max(c << shift, first);
        countChromaSpan(pass, c, x0, x1, rows, buffers, vectorscope);
    }
}

// Asks for the cache lines of `bytes` bytes from `at` to be brought into the second-level cache.
void prefetch(const std::uint8_t* at, std::size_t bytes) {
    const auto first = reinterpret_cast<std::uintptr_t>(at) & ~std::uintptr_t{63};
    const auto end = reinterpret_cast<std::uintptr_t>(at) + bytes;
    for (std::uintptr_t line = first; line < end; line += 64) {
        __builtin_prefetch(reinterpret_cast<const void*>(line), 0, 2);
    }
}

// Counts columns of strips firstStrip .. lastStrip - 1 of every row, a band of rows at a time.
template <typename Luma>
void countStrips(const Pass& pass, std::size_t firstStrip, std::size_t lastStrip,
                 const Sinks& sinks) {
    const CountPlan& plan = pass.plan;
    const std::size_t x0 = pass.strips[firstStrip].first;
    const std::size_t x1 = pass.strips[lastStrip - 1].second;
    const RowCounter<Luma> count = rowCounter<Luma>(plan);
    const bool pixels = plan.waveform || plan.parade || plan.lumaHistogram || plan.rgbHistogram;
    constexpr bool kUnpacked = std::is_same_v<Luma, WordLuma>;
    std::vector<std::uint16_t> luma(kUnpacked && plan.luma() ? kBandRows * (x1 - x0) : 0);
    ChromaBuffers chroma;
    // Where row `row`'s Y samples lie, or have been unpacked as band row r.
    const auto lumaOf = [&](std::size_t row, std::size_t r) {
        if constexpr (kUnpacked) {
            return WordLuma{luma.data() + r * (x1 - x0), x0};
        } else {
            const std::size_t first = pass.rowsRunOn ? row * pass.width : 0;
            return Luma{pass.y.plane + (pass.rowsRunOn ? 0 : row * pass.y.rowBytes) +
                        pass.y.offset + first * pass.y.step};
        }
    };
    for (std::size_t band = 0; band < pass.height; band += kBandRows) {
        const std::size_t rows = std::min(kBandRows, pass.height - band);
        if (kUnpacked && plan.luma()) {
            for (std::size_t r = 0; r < rows; ++r) {
                const std::size_t row = band + r;
                std::uint16_t* out = luma.data() + r * (x1 - x0);
                if (pass.rowsRunOn) {
                    pass.y.read(0, row * pass.width + x0, x1 - x0, out);
                } else {
                    pass.y.read(row, x0, x1 - x0, out);
                }
            }
        }
        if (pixels) {
            const std::size_t next = std::min(kBandRows, pass.height - band - rows);
            for (std::size_t s = firstStrip; s < lastStrip; ++s) {
                const auto [sx0, sx1] = pass.strips[s];
                for (std::size_t r = 0; r < rows; ++r) {
                    count(lumaOf(band + r, r), pass.rgb + (band + r) * pass.width * 3, sx0, sx1,
                          pass.groupAt.data(), pass.binShift, pass.depth, sinks);
                }
                // A strip's rows lie far apart, which defeats the hardware's prefetching: the
                // strip's bytes in the next band are asked for while this one is counted.
                for (std::size_t r = band + rows; r < band + rows + next; ++r) {
                    prefetch(pass.rgb + (r * pass.width + sx0) * 3, (sx1 - sx0) * 3);
                    if constexpr (!kUnpacked) {
                        if (plan.luma()) {
                            prefetch(&lumaOf(r, 0)[sx0], (sx1 - sx0) * pass.y.step);
                        }
                    }
                }
            }
        }
        if (plan.vector) {
            countVectorscope(pass, band, band + rows, x0, x1, chroma, sinks.vectorscope);
        }
    }
}

void countPart(const Pass& pass, std::size_t firstStrip, std::size_t lastStrip,
               const Sinks& sinks) {
    switch (pass.lumaRead) {
        case LumaRead::Bytes1:
            countStrips<ByteLuma<1>>(pass, firstStrip, lastStrip, sinks);
            break;
        case LumaRead::Bytes2:
            countStrips<ByteLuma<2>>(pass, firstStrip, lastStrip, sinks);
            break;
        case LumaRead::Unpacked:
            countStrips<WordLuma>(pass, firstStrip, lastStrip, sinks);
            break;
    }
}

// The waveforms' group of each column as an offset into a waveform array, and the strips of
// columns whose waveform bins stay in the first-level cache together.
void planColumns(Pass& pass, int columns) {
    pass.groupAt.resize(pass.width);
    for (std::size_t x = 0; x < pass.width; ++x) {
        pass.groupAt[x] = static_cast<std::uint32_t>(x * static_cast<std::size_t>(columns) /
                                                     pass.width * kScopeBins);
    }
    const std::size_t waveforms = (pass.plan.waveform ? 1 : 0) + (pass.plan.parade ? 3 : 0);
    if (waveforms == 0) {
        for (std::size_t x = 0; x < pass.width; x += kStripColumns) {
            pass.strips.emplace_back(x, std::min(pass.width, x + kStripColumns));
        }
        return;
    }
    const std::size_t groupsPerStrip =
        std::max<std::size_t>(1, kStripBins / kScopeBins / waveforms);
    std::size_t x = 0;
    while (x < pass.width) {
        // The strip ends where group (this group + groupsPerStrip) starts.
        const std::size_t group = pass.groupAt[x] / kScopeBins + groupsPerStrip;
        std::size_t end = x + 1;
        while (end < pass.width && pass.groupAt[end] / kScopeBins < group) {
            ++end;
        }
        pass.strips.emplace_back(x, end);
        x = end;
    }
}

// Adds the copies of a direct histogram into its bins.
void addCopies(std::vector<std::uint32_t>& total, const std::vector<std::uint32_t>& copies) {
    const std::size_t bins = total.size();
    for (std::size_t c = 0; c < kHistogramCopies; ++c) {
        for (std::size_t i = 0; i < bins; ++i) {
            total[i] += copies[c * bins + i];
        }
    }
}

// Sums a waveform over its column groups into a histogram of its bins.
void sumGroups(const std::vector<std::uint32_t>& waveform, std::vector<std::uint32_t>& histogram) {
    for (std::size_t i = 0; i < waveform.size(); ++i) {
        histogram[i % kScopeBins] += waveform[i];
    }
}

// One thread's own counts: the copies of the direct histograms and a vectorscope.
struct OwnCounts {
    std::vector<std::uint32_t> lumaHistogram;
    std::array<std::vector<std::uint32_t>, 3> rgbHistogram;
    std::vector<std::uint32_t> vectorscope;
};

}  // namespace

FrameAnalyser::FrameAnalyser(const PixelFormat& format, const ColourMatrix& matrix, unsigned parts,
                             int scopeWidth)
    : format_(format), statistician_(format, matrix), parts_(parts), scopeWidth_(scopeWidth) {}

FrameAnalysis FrameAnalyser::analyse(const std::uint8_t* frame, const std::uint8_t* rgb,
                                     std::int32_t width, std::int32_t height,
                                     unsigned threads) const {
    FrameAnalysis result;
    analyseInto(frame, rgb, width, height, result, threads);
    return result;
}

void FrameAnalyser::analyseInto(const std::uint8_t* frame, const std::uint8_t* rgb,
                                std::int32_t width, std::int32_t height, FrameAnalysis& result,
                                unsigned threads) const {
    result.statistics = statistician_.measure(frame, width, height, threads);
    const CountPlan plan = countPlan(format_, parts_);
    resetCounts(result.scopes, format_, plan, width, scopeWidth_);
    ScopeCounts& counts = result.scopes;
    if (width <= 0 || height <= 0 || !plan.any()) {
        return;
    }
    Pass pass;
    pass.plan = plan;
    pass.width = static_cast<std::size_t>(width);
    pass.height = static_cast<std::size_t>(height);
    pass.depth = format_.depth;
    pass.binShift = format_.depth - 8;
    pass.rowsRunOn = format_.rowsRunOn;
    pass.chromaShiftX = format_.chromaShiftX;
    pass.chromaShiftY = format_.chromaShiftY;
    pass.y = componentOf(format_, format_.y, frame, width, height);
    pass.cb = componentOf(format_, format_.cb, frame, width, height);
    pass.cr = componentOf(format_, format_.cr, frame, width, height);
    if (format_.depth == 8 && format_.bytesPerSample == 1 && format_.fieldsPerWord == 0 &&
        (format_.y.step == 1 || format_.y.step == 2)) {
        pass.lumaRead = format_.y.step == 1 ? LumaRead::Bytes1 : LumaRead::Bytes2;
    }
    pass.rgb = rgb;
    planColumns(pass, counts.columns);

    // Each thread counts whole strips, so that the waveforms' column groups are its own.
    if (threads == 0) {
        threads = std::max(1u, std::thread::hardware_concurrency());
    }
    const std::size_t pixels = pass.width * pass.height;
    const std::size_t parts = std::max<std::size_t>(
        1, std::min({std::size_t{threads}, pixels / kPixelsPerThread, pass.strips.size()}));
    std::vector<std::size_t> firstStrip(parts + 1, pass.strips.size());
    for (std::size_t p = 0, s = 0; p < parts; ++p) {
        // The strip that holds the part's first column.
        const std::size_t column = pass.width * p / parts;
        while (pass.strips[s].second <= column) {
            ++s;
        }
        firstStrip[p] = s;
    }
    std::vector<OwnCounts> own(parts);
    const auto work = [&](std::size_t p) {
        OwnCounts& mine = own[p];
        if (plan.lumaHistogram) {
            mine.lumaHistogram.assign(kHistogramCopies << pass.depth, 0);
        }
        if (plan.rgbHistogram) {
            for (auto& channel : mine.rgbHistogram) {
                channel.assign(kHistogramCopies * 256, 0);
            }
        }
        if (plan.vector && p != 0) {
            mine.vectorscope.assign(std::size_t{kScopeBins} * kScopeBins, 0);
        }
        const Sinks sinks{
            counts.lumaWaveform.data(),
            {counts.rgbWaveform[0].data(), counts.rgbWaveform[1].data(),
             counts.rgbWaveform[2].data()},
            mine.lumaHistogram.data(),
            {mine.rgbHistogram[0].data(), mine.rgbHistogram[1].data(), mine.rgbHistogram[2].data()},
            p == 0 ? counts.vectorscope.data() : mine.vectorscope.data()};
        if (firstStrip[p] < firstStrip[p + 1]) {
            countPart(pass, firstStrip[p], firstStrip[p + 1], sinks);
        }
    };
    runParts(parts, work);

    for (std::size_t p = 0; p < parts; ++p) {
        if (plan.lumaHistogram) {
            addCopies(counts.lumaHistogram, own[p].lumaHistogram);
        }
        if (plan.rgbHistogram) {
            for (std::size_t c = 0; c < 3; ++c) {
                addCopies(counts.rgbHistogram[c], own[p].rgbHistogram[c]);
            }
        }
        if (plan.vector && p != 0) {
            for (std::size_t i = 0; i < counts.vectorscope.size(); ++i) {
                counts.vectorscope[i] += own[p].vectorscope[i];
            }
        }
    }
    if (plan.histogram && !plan.lumaHistogram) {
        sumGroups(counts.lumaWaveform, counts.lumaHistogram);
    }
    if (plan.histogram && !plan.rgbHistogram) {
        for (std::size_t c = 0; c < 3; ++c) {
            sumGroups(counts.rgbWaveform[c], counts.rgbHistogram[c]);
        }
    }
}

FrameAnalysis FrameAnalyser::analysePortable(const std::uint8_t* frame, const std::uint8_t* rgb,
                                             std::int32_t width, std::int32_t height) const {
    FrameAnalysis result;
    result.statistics = statistician_.measurePortable(frame, width, height);
    const CountPlan plan = countPlan(format_, parts_);
    resetCounts(result.scopes, format_, plan, width, scopeWidth_);
    ScopeCounts& counts = result.scopes;
    if (width <= 0 || height <= 0 || !plan.any()) {
        return result;
    }
    const int binShift = format_.depth - 8;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::size_t group = static_cast<std::size_t>(x) *
                                      static_cast<std::size_t>(counts.columns) /
                                      static_cast<std::size_t>(width);
            const std::uint8_t* pixel =
                rgb + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)) *
                          3;
            if (plan.histogram || plan.waveform || plan.vector) {
                const PixelSample sample = pixelSample(format_, frame, width, height, x, y);
                if (plan.histogram) {
                    ++counts.lumaHistogram[static_cast<std::size_t>(sample.y)];
                }
                if (plan.waveform) {
                    ++counts.lumaWaveform[group * kScopeBins +
                                          static_cast<std::size_t>(sample.y >> binShift)];
                }
                if (plan.vector) {
                    ++counts.vectorscope[static_cast<std::size_t>(sample.cr >> binShift) *
                                             kScopeBins +
                                         static_cast<std::size_t>(sample.cb >> binShift)];
                }
            }
            for (std::size_t c = 0; c < 3; ++c) {
                if (plan.histogram) {
                    ++counts.rgbHistogram[c][pixel[c]];
                }
                if (plan.parade) {
                    ++counts.rgbWaveform[c][group * kScopeBins + pixel[c]];
                }
            }
        }
    }
    return result;
}

std::array<ChromaPoint, kBarColours> colourBarTargets(const ColourMatrix& matrix, double level) {
    const ColourMatrix& shown =
        matrix.fixed() ? colourMatrix(ColourMatrixId::Bt601Limited) : matrix;
    const double scale = static_cast<double>(shown.weights.scale);
    const double kr = static_cast<double>(shown.weights.red) / scale;
    const double kb = static_cast<double>(shown.weights.blue) / scale;
    const double span = shown.range == ColourRange::Limited ? 224.0 : 255.0;
    // R', G', B' of each bar, in the order of BarColour.
    static constexpr int kBars[kBarColours][3] = {{1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                                  {0, 1, 1}, {0, 1, 0}, {1, 1, 0}};
    std::array<ChromaPoint, kBarColours> targets{};
    for (std::size_t i = 0; i < kBarColours; ++i) {
        const double r = level * kBars[i][0];
        const double g = level * kBars[i][1];
        const double b = level * kBars[i][2];
        const double luma = kr * r + (1.0 - kr - kb) * g + kb * b;
        targets[i] = {128.0 + span * (b - luma) / (2.0 * (1.0 - kb)),
                      128.0 + span * (r - luma) / (2.0 * (1.0 - kr))};
    }
    return targets;
}

}  // namespace tintora
