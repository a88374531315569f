// The zebra of the window: whether its view menu item is checked, and the out-of-range mask of
// the frame on show that the picture stripes.
#pragma once

#include <cstdint>

#include "analysis/range_mask.h"
#include "format/pixel_format.h"

class QAction;

namespace tintora {

class PictureWidget;

class ZebraView {
  public:
    // `item` is the checkable menu item; `picture` paints the mask given to it.
    ZebraView(QAction* item, PictureWidget& picture);

    bool on() const;
    // Checks or unchecks the item; off, the picture's mask and its storage are dropped.
    void setOn(bool on);

    // The picture is about to show the width x height frame of the format whose bytes start at
    // `frame` (null: no frame): while on, its mask goes to the picture, to be painted with it;
    // while off, nothing is computed.
    void frameShown(const PixelFormat& format, const std::uint8_t* frame, std::int32_t width,
                    std::int32_t height);
    // The picture is about to show something other than a frame's samples: nothing is striped.
    void noFrame();

  private:
    QAction* item_;
    PictureWidget& picture_;
    // The mask the picture held before the last one, kept for its storage.
    RangeMask spare_;
};

}  // namespace tintora
