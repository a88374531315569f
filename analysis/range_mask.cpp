// Marks a frame's pixels out of nominal range, walking its samples through the format's row and
// sharing a large frame among threads.
#include "analysis/range_mask.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace tintora {

namespace {

// Where one component's samples lie: its plane's first byte, the bytes from one of its rows to
// the next, and the slots (bytes, or fields of formats whose words hold several) of the row's
// first sample and from one sample to the next.
struct Walk {
    std::size_t start = 0;
    std::size_t rowBytes = 0;
    std::size_t offset = 0;
    std::size_t step = 0;
};

// The frame as rows of pixels, as the statistics walk it: a frame whose rows run on is one row of
// all its pixels, so that pixel (x, y) is pixel y x width + x of the mask either way.
struct FrameWalk {
    std::size_t columns;
    std::size_t rows;
    Walk y;
    Walk cb;
    Walk cr;
};

Walk walkOf(const PixelFormat& format, const SamplePlace& place, std::int32_t width,
            std::int32_t height) {
    if (place.plane < 0)
        return {};
    const PlaneSpan span = planeSpan(format, width, height, place.plane);
    return {span.start, span.rowBytes, static_cast<std::size_t>(place.offset),
            static_cast<std::size_t>(place.step)};
}

FrameWalk frameWalk(const PixelFormat& format, std::int32_t width, std::int32_t height) {
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    return {format.rowsRunOn ? w * h : w, format.rowsRunOn ? 1 : h,
            walkOf(format, format.y, width, height), walkOf(format, format.cb, width, height),
            walkOf(format, format.cr, width, height)};
}

// Reads the sample at a slot of a row: the byte at the slot, a little-endian word of Bytes bytes
// there, or for Fields the field slot % fieldsPerWord of word slot / fieldsPerWord; shifted and
// masked to the format's depth.
template <int Bytes, bool Fields>
struct SampleReader {
    int shift;
    unsigned mask;
    std::size_t fields;
    int depth;
    unsigned operator()(const std::uint8_t* row, std::size_t slot) const {
        if constexpr (Bytes == 1 && !Fields) {
            // 8-bit samples fill their bytes.
            return row[slot];
        }
        int fieldShift = 0;
        if constexpr (Fields) {
            fieldShift = static_cast<int>(slot % fields) * depth;
            slot = slot / fields * Bytes;
        }
        const std::uint8_t* p = row + slot;
        std::uint32_t word = p[0];
        for (int i = 1; i < Bytes; ++i)
            word |= std::uint32_t{p[i]} << (8 * i);
        return (word >> (shift + fieldShift)) & mask;
    }
};

// A sample lies out of its range low..low + span when value - low, taken unsigned, exceeds span.
struct Bounds {
    unsigned lumaLow;
    unsigned lumaSpan;
    unsigned chromaLow;
    unsigned chromaSpan;
};

Bounds boundsOf(int depth) {
    const unsigned s = 1u << (depth - 8);
    return {16 * s, (235 - 16) * s, 16 * s, (240 - 16) * s};
}

// Marks pixels first .. last - 1 of row `row` (first a multiple of the chroma samples' width
// 2^ShiftX) into `out`, the row's marks; gives the marks or-ed together.
template <int Bytes, bool Fields, bool Chroma, int ShiftX>
std::uint8_t markRow(const PixelFormat& format, const FrameWalk& walk, const std::uint8_t* frame,
                     std::size_t row, std::size_t first, std::size_t last, std::uint8_t* out) {
    const SampleReader<Bytes, Fields> read{format.bitShift, (1u << format.depth) - 1,
                                           static_cast<std::size_t>(format.fieldsPerWord),
                                           format.depth};
    const Bounds bounds = boundsOf(format.depth);
    const std::uint8_t* yRow = frame + walk.y.start + row * walk.y.rowBytes;
    const std::size_t chromaRow = row >> format.chromaShiftY;
    const std::uint8_t* cbRow = frame + walk.cb.start + chromaRow * walk.cb.rowBytes;
    const std::uint8_t* crRow = frame + walk.cr.start + chromaRow * walk.cr.rowBytes;
    const std::size_t yOffset = walk.y.offset;
    const std::size_t yStep = walk.y.step;
    const std::size_t cbOffset = walk.cb.offset;
    const std::size_t cbStep = walk.cb.step;
    const std::size_t crOffset = walk.cr.offset;
    const std::size_t crStep = walk.cr.step;
    const auto lumaOut = [&](std::size_t x) {
        return static_cast<std::uint8_t>(read(yRow, yOffset + x * yStep) - bounds.lumaLow >
                                         bounds.lumaSpan);
    };
    std::uint8_t seen = 0;
    if constexpr (!Chroma) {
        for (std::size_t x = first; x < last; ++x) {
            out[x] = lumaOut(x);
            seen |= out[x];
        }
        return seen;
    }
    constexpr std::size_t kCell = std::size_t{1} << ShiftX;
    // Each chroma sample pair once, for all the pixels it covers.
    for (std::size_t x = first; x < last; x += kCell) {
        const std::size_t cx = x >> ShiftX;
        const auto chromaOut = static_cast<std::uint8_t>(
            (read(cbRow, cbOffset + cx * cbStep) - bounds.chromaLow > bounds.chromaSpan) |
            (read(crRow, crOffset + cx * crStep) - bounds.chromaLow > bounds.chromaSpan));
        const std::size_t end = std::min(x + kCell, last);
        for (std::size_t p = x; p < end; ++p) {
            out[p] = chromaOut | lumaOut(p);
            seen |= out[p];
        }
    }
    return seen;
}

using RowMarker = std::uint8_t (*)(const PixelFormat&, const FrameWalk&, const std::uint8_t*,
                                   std::size_t, std::size_t, std::size_t, std::uint8_t*);

template <int Bytes, bool Fields>
RowMarker rowMarkerOfWords(const PixelFormat& format) {
    if (!holdsChroma(format))
        return &markRow<Bytes, Fields, false, 0>;
    return format.chromaShiftX == 0 ? &markRow<Bytes, Fields, true, 0>
                                    : &markRow<Bytes, Fields, true, 1>;
}

RowMarker rowMarkerFor(const PixelFormat& format) {
    if (format.fieldsPerWord > 0)
        return rowMarkerOfWords<4, true>(format);
    return format.bytesPerSample == 2 ? rowMarkerOfWords<2, false>(format)
                                      : rowMarkerOfWords<1, false>(format);
}

// Rows firstRow .. lastRow - 1, and of them the pixels firstColumn .. lastColumn - 1.
struct FramePart {
    std::size_t firstRow;
    std::size_t lastRow;
    std::size_t firstColumn;
    std::size_t lastColumn;
};

// Frames of fewer pixels than this a thread each are not shared further.
constexpr std::size_t kPixelsPerThread = std::size_t{1} << 19;

// The frame's parts, each starting on a chroma sample's first row, or for a frame of one run on
// a 64-pixel boundary, which no chroma sample straddles.
std::vector<FramePart> splitFrame(const PixelFormat& format, const FrameWalk& walk,
                                  std::size_t parts) {
    std::vector<FramePart> split;
    if (walk.rows == 1) {
        const std::size_t unit = 64;
        const std::size_t units = (walk.columns + unit - 1) / unit;
        for (std::size_t p = 0; p < parts; ++p) {
            split.push_back({0, 1, std::min(walk.columns, units * p / parts * unit),
                             std::min(walk.columns, units * (p + 1) / parts * unit)});
        }
        return split;
    }
    const std::size_t unit = std::size_t{1} << format.chromaShiftY;
    const std::size_t units = (walk.rows + unit - 1) / unit;
    for (std::size_t p = 0; p < parts; ++p) {
        split.push_back({std::min(walk.rows, units * p / parts * unit),
                         std::min(walk.rows, units * (p + 1) / parts * unit), 0, walk.columns});
    }
    return split;
}

}  // namespace

void RangeMask::measure(const PixelFormat& format, const std::uint8_t* frame, std::int32_t width,
                        std::int32_t height, unsigned threads) {
    if (width < 1 || height < 1) {
        clear();
        return;
    }
    const FrameWalk walk = frameWalk(format, width, height);
    const std::size_t pixels = walk.columns * walk.rows;
    marks_.resize(pixels);
    width_ = width;
    height_ = height;
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t parts =
        std::max<std::size_t>(1, std::min<std::size_t>(threads, pixels / kPixelsPerThread));
    const std::vector<FramePart> split = splitFrame(format, walk, parts);
    const RowMarker marker = rowMarkerFor(format);
    std::vector<std::uint8_t> seen(parts, 0);
    const auto markPart = [&](std::size_t p) {
        const FramePart& part = split[p];
        std::uint8_t any = 0;
        for (std::size_t r = part.firstRow; r < part.lastRow; ++r) {
            any |= marker(format, walk, frame, r, part.firstColumn, part.lastColumn,
                          marks_.data() + r * walk.columns);
        }
        seen[p] = any;
    };
    std::vector<std::thread> workers;
    for (std::size_t p = 1; p < parts; ++p) {
        // Where no thread can be had, the part is done here.
        try {
            workers.emplace_back(markPart, p);
        } catch (const std::system_error&) {
            markPart(p);
        }
    }
    markPart(0);
    for (std::thread& worker : workers)
        worker.join();
    any_ = std::any_of(seen.begin(), seen.end(), [](std::uint8_t s) { return s != 0; });
}

void RangeMask::clear() {
    marks_.clear();
    width_ = 0;
    height_ = 0;
    any_ = false;
}

}  // namespace tintora
