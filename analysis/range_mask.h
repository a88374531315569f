// The pixels of a frame out of nominal range, one byte each, for the viewer's zebra.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/pixel_format.h"

namespace tintora {

// Which pixels of a frame are out of nominal range: Y outside 16..235, or a Cb or Cr sample that
// covers the pixel outside 16..240 (x 4 at 10 bits). These are exactly the pixels a frame's
// statistics count as out of range.
class RangeMask {
  public:
    // Marks the pixels of the width x height frame of the format whose bytes (the whole frame)
    // start at `frame`, keeping the storage of an earlier frame. A frame of many pixels is shared
    // among up to `threads` threads (0: one per core).
    void measure(const PixelFormat& format, const std::uint8_t* frame, std::int32_t width,
                 std::int32_t height, unsigned threads = 0);
    // Holds no frame: 0 x 0, nothing out of range. The storage is kept.
    void clear();

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    // Row y's pixels, 1 where out of range and 0 elsewhere.
    const std::uint8_t* row(std::int32_t y) const {
        return marks_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    }
    bool at(std::int32_t x, std::int32_t y) const { return row(y)[x] != 0; }
    // Whether any pixel is out of range.
    bool any() const { return any_; }

  private:
    std::vector<std::uint8_t> marks_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool any_ = false;
};

}  // namespace tintora
