// The zebra's menu state and the mask of the frame on show, handed to the picture.
#include "viewer/zebra_view.h"

#include <QAction>

#include "viewer/picture_widget.h"

namespace tintora {

ZebraView::ZebraView(QAction* item, PictureWidget& picture) : item_(item), picture_(picture) {}

bool ZebraView::on() const {
    return item_->isChecked();
}

void ZebraView::setOn(bool on) {
    item_->setChecked(on);
    if (!on) {
        // Nothing of a large frame's mask is kept while no zebra is shown.
        RangeMask none;
        picture_.swapZebraMask(none);
        spare_ = RangeMask();
    }
}

void ZebraView::frameShown(const PixelFormat& format, const std::uint8_t* frame, std::int32_t width,
                           std::int32_t height) {
    if (!on() || frame == nullptr) {
        noFrame();
        return;
    }
    spare_.measure(format, frame, width, height);
    picture_.swapZebraMask(spare_);
}

void ZebraView::noFrame() {
    spare_.clear();
    picture_.swapZebraMask(spare_);
}

}  // namespace tintora
