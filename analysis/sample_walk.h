// How the frame passes read a frame's stored samples through the format rows: where each
// component's samples lie row by row, and reading one sample of any depth and packing.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace tintora
