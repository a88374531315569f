// Image1: shows the last picture handed to it, from its own copy, and takes that picture's size.
#include "viewer/picture_widget.h"

#include <QPainter>

#include "picture/bitmap.h"
#include "picture/expand_kernels.h"

namespace tintora {

PictureWidget::PictureWidget(QWidget* parent) : QWidget(parent) {}

void PictureWidget::setPicture(const Bitmap& bitmap) {
    // The copy is kept as 32-bit pixels, which the window's backing store draws without
    // converting each pixel on every paint. The image is written over in place when it has the
    // size already and nobody else shares it; writing through bits() gives it a new cache key.
    const QSize size(bitmap.width(), bitmap.height());
    if (picture_.size() != size || !picture_.isDetached()) {
        picture_ = QImage(size, QImage::Format_RGB32);
    }
    if (!picture_.isNull()) {
        expandBitmap(bitmap, picture_.bits(), static_cast<std::size_t>(picture_.bytesPerLine()));
    }
    // The widget takes the picture's size and nothing else resizes it, so the picture covers it
    // all and the background beneath need not be filled first.
    setAttribute(Qt::WA_OpaquePaintEvent, !picture_.isNull());
    resize(picture_.size());
    repaint();
}

void PictureWidget::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

}  // namespace tintora
