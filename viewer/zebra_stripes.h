// The zebra: black and white diagonal stripes painted over the shown pixels of a picture whose
// frame pixels are out of nominal range, at any zoom.
#pragma once

#include <QPoint>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/range_mask.h"
#include "viewer/zoom_state.h"

namespace tintora {

class ZebraStripes {
  public:
    // Stripes run diagonally, each this many screen pixels wide along a row, black then white.
    static constexpr int kStripeWidth = 4;
    static constexpr std::uint32_t kBlack = 0xFF000000;
    static constexpr std::uint32_t kWhite = 0xFFFFFFFF;
    // The colour of the stripe at shown pixel (x, y), counted from the picture's top-left corner.
    static constexpr std::uint32_t colourAt(std::int64_t x, std::int64_t y) {
        return (x + y) / kStripeWidth % 2 == 0 ? kBlack : kWhite;
    }

    // The frame pixels out of range; an empty mask stripes nothing.
    const RangeMask& mask() const { return mask_; }
    // Takes `mask` as the pixels to stripe, giving back the one held before, whose storage may
    // serve the next frame.
    void swapMask(RangeMask& mask);
    // Whether there is anything to stripe over a picture of `frameSize` frame pixels: a mask of
    // that size with a pixel out of range.
    bool active(QSize frameSize) const;

    // Writes the stripes over the shown pixels of the size x size region at `shown` (in shown
    // pixels of the picture at `zoom`) that `out` holds, `outStride` pixels a row. Magnified, every
    // shown pixel of an out-of-range frame pixel is striped; reduced, a shown pixel is striped when
    // any frame pixel of the block it shows is out of range, so that a lone pixel never vanishes
    // when zoomed out. The stripes keep to the picture's own shown pixels, so that they meet up
    // across a region scrolled into view.
    void paint(std::uint32_t* out, std::size_t outStride, QPoint shown, QSize size, ZoomLevel zoom);

  private:
    // Makes reduced_ the mask reduced by `factor`, unless it is that already.
    void reduceTo(int factor);

    RangeMask mask_;
    // The mask reduced to the last reduced zoom painted: 1 for each block holding a pixel out of
    // range; reducedFactor_ is 0 while it does not follow the mask.
    std::vector<std::uint8_t> reduced_;
    std::int32_t reducedWidth_ = 0;
    int reducedFactor_ = 0;
};

}  // namespace tintora
