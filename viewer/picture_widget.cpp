// Image1: shows the last picture handed to it, from its own copy, and takes that picture's size.
#include "viewer/picture_widget.h"

#include <QPainter>

#include "picture/bitmap.h"

namespace tintora {

PictureWidget::PictureWidget(QWidget* parent) : QWidget(parent) {}

void PictureWidget::setPicture(const Bitmap& bitmap) {
    // The bitmap's rows are B, G, R with a padded stride: wrap them, then take a deep copy so the
    // bitmap can be freed at once.
    const QImage wrapped(bitmap.bits(), bitmap.width(), bitmap.height(),
                         static_cast<qsizetype>(bitmap.stride()), QImage::Format_BGR888);
    picture_ = wrapped.copy();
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
