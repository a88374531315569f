// How the frame passes read a frame's stored samples through the format rows: where each
// component's samples lie row by row, reading one sample of any depth and packing, and sharing a
// frame among threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#include "format/pixel_format.h"

namespace tintora {

// Where one component's samples lie as the frame is walked: its plane's first byte, the bytes
// from one of its rows to the next, and the slots (bytes, or fields of formats whose words hold
// several) of the row's first sample and from one sample to the next.
struct Walk {
    std::size_t start = 0;
    std::size_t rowBytes = 0;
    std::size_t offset = 0;
    std::size_t step = 0;
    // The byte of the row's first sample, for formats whose slots are bytes.
    std::size_t firstByte() const { return start + offset; }
};

// The frame as rows of pixels: a frame whose rows run on is one row of all its pixels, so that
// pixel (x, y) is pixel y x width + x either way.
struct FrameWalk {
    std::size_t columns;
    std::size_t rows;
    Walk y;
    Walk cb;
    Walk cr;
};

inline Walk walkOf(const PixelFormat& format, const SamplePlace& place, std::int32_t width,
                   std::int32_t height) {
    if (place.plane < 0)
        return {};
    const PlaneSpan span = planeSpan(format, width, height, place.plane);
    return {span.start, span.rowBytes, static_cast<std::size_t>(place.offset),
            static_cast<std::size_t>(place.step)};
}

inline FrameWalk frameWalk(const PixelFormat& format, std::int32_t width, std::int32_t height) {
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    return {format.rowsRunOn ? w * h : w, format.rowsRunOn ? 1 : h,
            walkOf(format, format.y, width, height), walkOf(format, format.cb, width, height),
            walkOf(format, format.cr, width, height)};
}

// Reads the sample at a slot of a row as a Value: the byte at the slot, a little-endian word of
// Bytes bytes there, or for Fields the field slot % fieldsPerWord of word slot / fieldsPerWord;
// shifted and masked to the format's depth.
template <int Bytes, bool Fields, typename Value = unsigned>
struct SampleReader {
    int shift;
    unsigned mask;
    std::size_t fields;
    int depth;

    explicit SampleReader(const PixelFormat& format)
        : shift(format.bitShift),
          mask((1u << format.depth) - 1),
          fields(static_cast<std::size_t>(format.fieldsPerWord)),
          depth(format.depth) {}

    Value operator()(const std::uint8_t* row, std::size_t slot) const {
        if constexpr (Bytes == 1 && !Fields) {
            // 8-bit samples fill their bytes.
            return static_cast<Value>(row[slot]);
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
        return static_cast<Value>((word >> (shift + fieldShift)) & mask);
    }
};

// Frames of fewer pixels than this a thread each are not shared further.
inline constexpr std::size_t kPixelsPerThread = std::size_t{1} << 19;

// How many parts a frame of `pixels` pixels is shared in among up to `threads` threads (0: one
// per core).
inline std::size_t framePartCount(std::size_t pixels, unsigned threads) {
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min<std::size_t>(threads, pixels / kPixelsPerThread));
}

// A part of the frame for one thread: rows firstRow .. lastRow - 1, and of them the pixels
// firstColumn .. lastColumn - 1.
struct FramePart {
    std::size_t firstRow;
    std::size_t lastRow;
    std::size_t firstColumn;
    std::size_t lastColumn;
};

// The frame in `parts` parts, each starting on a chroma sample's first row, or for a frame of one
// run on a 64-pixel boundary, which is a whole number of groups.
inline std::vector<FramePart> splitFrame(const PixelFormat& format, const FrameWalk& walk,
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

// Runs work(p) for parts 0 .. parts - 1: part 0 on this thread, the others on threads of their
// own, or here where no thread can be had; returns when all are done.
template <typename Work>
void runParts(std::size_t parts, const Work& work) {
    std::vector<std::thread> workers;
    for (std::size_t p = 1; p < parts; ++p) {
        try {
            workers.emplace_back(work, p);
        } catch (const std::system_error&) {
            work(p);
        }
    }
    work(0);
    for (std::thread& worker : workers)
        worker.join();
}

}  // namespace tintora
