// The zebra's stripes over the out-of-range pixels of the picture on screen, and the mask reduced
// to a reduced zoom.
#include "viewer/zebra_stripes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "picture/zoom_kernels.h"

namespace tintora {

namespace {

// Whether any of the n marks from p is set.
bool anyMarked(const std::uint8_t* p, std::size_t n) {
    // A whole block at reduction 2, 4 or 8 is tested as one word, copied out with memcpy because p
    // need not be aligned. Factor 16 and blocks cut short by the right edge fall to memchr, which
    // finds only marks of exactly 1.
    switch (n) {
        case 2: {
            std::uint16_t word;
            std::memcpy(&word, p, sizeof word);
            return word != 0;
        }
        case 4: {
            std::uint32_t word;
            std::memcpy(&word, p, sizeof word);
            return word != 0;
        }
        case 8: {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            return word != 0;
        }
        default:
            return std::memchr(p, 1, n) != nullptr;
    }
}

}  // namespace

void ZebraStripes::swapMask(RangeMask& mask) {
    std::swap(mask_, mask);
    // Forces reduceTo to build the reduction anew for the incoming mask, even at an unchanged
    // zoom.
    reducedFactor_ = 0;
}

// paint compares no sizes itself, so a mask measured for another frame size has to be ruled out
// here.
bool ZebraStripes::active(QSize frameSize) const {
    return mask_.any() && mask_.width() == frameSize.width() &&
           mask_.height() == frameSize.height();
}

void ZebraStripes::reduceTo(int factor) {
    // Repainting at the same zoom, as when scrolling, reuses the reduction until swapMask resets
    // the factor.
    if (reducedFactor_ == factor) {
        return;
    }
    const std::int32_t width = mask_.width();
    const std::int32_t height = mask_.height();
    reducedWidth_ = reducedLength(width, factor);
    const std::int32_t reducedHeight = reducedLength(height, factor);
    reduced_.assign(
        static_cast<std::size_t>(reducedWidth_) * static_cast<std::size_t>(reducedHeight), 0);
    // Each block's rows or-ed into one row, then each block's part of that row tested at once.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width));
    for (std::int32_t blockY = 0; blockY < reducedHeight; ++blockY) {
        const std::int32_t first = blockY * factor;
        const std::int32_t last = std::min(height, first + factor);
        // Overwrites what the previous block left in rows, so no clearing is needed between
        // blocks.
        std::copy_n(mask_.row(first), width, rows.begin());
        for (std::int32_t y = first + 1; y < last; ++y) {
            const std::uint8_t* row = mask_.row(y);
            for (std::int32_t x = 0; x < width; ++x) {
                rows[static_cast<std::size_t>(x)] |= row[x];
            }
        }
        std::uint8_t* out = reduced_.data() + static_cast<std::size_t>(blockY) * reducedWidth_;
        for (std::int32_t blockX = 0; blockX < reducedWidth_; ++blockX) {
            const std::int32_t x = blockX * factor;
            // The last block may be narrower: at width 10 and factor 4, the block at x = 8 tests
            // min(4, 2) = 2 marks.
            out[blockX] =
                anyMarked(rows.data() + x, static_cast<std::size_t>(std::min(factor, width - x)));
        }
    }
    reducedFactor_ = factor;
}

void ZebraStripes::paint(std::uint32_t* out, std::size_t outStride, QPoint shown, QSize size,
                         ZoomLevel zoom) {
    if (mask_.width() == 0 || !mask_.any()) {
        return;
    }
    // Shown pixels per mask column and row: the frame's pixels magnified, or the reduced blocks.
    std::int64_t scale = zoom.factor;
    if (zoom.reduced) {
        reduceTo(zoom.factor);
        scale = 1;
    }
    const std::int64_t left = shown.x();
    const std::int64_t right = left + size.width();
    // Both columns are inclusive. With left 10, width 20 and scale 8, right is 30 and columns 1 to
    // 3 are visited; column 1 spans 8 to 15 but is painted from 10, and column 3 stops before 30.
    // The region must lie inside the picture, since rows and columns index the marks unchecked.
    const std::int64_t firstColumn = left / scale;
    const std::int64_t lastColumn = (right - 1) / scale;
    for (int r = 0; r < size.height(); ++r) {
        const std::int64_t y = shown.y() + r;
        const std::uint8_t* marks =
            zoom.reduced ? reduced_.data() + static_cast<std::size_t>(y) * reducedWidth_
                         : mask_.row(static_cast<std::int32_t>(y / scale));
        std::uint32_t* line = out + outStride * static_cast<std::size_t>(r);
        // From one marked column to the next.
        for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
            // Skips a run of unmarked columns in one search; a null result means the rest of this
            // row has nothing to stripe.
            const void* found =
                std::memchr(marks + column, 1, static_cast<std::size_t>(lastColumn + 1 - column));
            if (found == nullptr) {
                break;
            }
            column = static_cast<const std::uint8_t*>(found) - marks;
            const std::int64_t end = std::min(right, (column + 1) * scale);
            for (std::int64_t x = std::max(left, column * scale); x < end; ++x) {
                // The buffer starts at left, while the colour is taken from the picture's own
                // coordinates, which keeps stripes continuous between separately painted regions.
                line[x - left] = colourAt(x, y);
            }
        }
    }
}

}  // namespace tintora
