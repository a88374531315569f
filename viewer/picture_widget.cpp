// Image1: the picture's own copy, its zoomed painting, scrolling, panning and wheel zoom.
#include "viewer/picture_widget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

#include <new>
#include <utility>

#include "picture/bitmap.h"
#include "picture/expand_kernels.h"
#include "picture/zoom_kernels.h"

namespace tintora {

namespace {

// One notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;
// Pixels the wheel scrolls per line.
constexpr int kScrollStep = 20;

int clampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX));
}

std::size_t pixelStride(const QImage& image) {
    return static_cast<std::size_t>(image.bytesPerLine()) / sizeof(std::uint32_t);
}

QImage allocateImage(const QSize& size) {
    return QImage(size, QImage::Format_RGB32);
}

PictureWidget::ImageAllocator imageAllocator = allocateImage;

}  // namespace

PictureWidget::PictureWidget(QWidget* parent)
    : QAbstractScrollArea(parent), room_(INT_MAX, INT_MAX) {
    setFrameShape(QFrame::NoFrame);
    // Keys belong to the window: Space and Backspace step through the folder.
    setFocusPolicy(Qt::NoFocus);
    // Until a picture comes, the window's background shows through, as it does around it.
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setSingleStep(kScrollStep);
    verticalScrollBar()->setSingleStep(kScrollStep);
}

void PictureWidget::setImageAllocator(ImageAllocator allocator) {
    imageAllocator = allocator != nullptr ? allocator : allocateImage;
}

void PictureWidget::preparePicture(QSize size) {
    // The copy is kept as 32-bit pixels, which the window's backing store draws without
    // converting each pixel on every paint. The image is written over in place when it has the
    // size already and nobody else shares it; writing through bits() gives it a new cache key.
    if (picture_.size() != size || !picture_.isDetached()) {
        // A QImage that cannot get its memory comes out null; that is an allocation failure,
        // not an empty picture.
        QImage image = imageAllocator(size);
        if (image.isNull() && !size.isEmpty()) {
            throw std::bad_alloc();
        }
        picture_ = std::move(image);
    }
}

void PictureWidget::setPicture(const Bitmap& bitmap) {
    preparePicture(QSize(bitmap.width(), bitmap.height()));
    if (!picture_.isNull()) {
        expandBitmap(bitmap, picture_.bits(), static_cast<std::size_t>(picture_.bytesPerLine()));
    }
    sink_.received = 0;
    pictureChanged();
}

bool PictureWidget::showDecodedPicture(std::int32_t width, std::int32_t height) {
    const QSize size(width, height);
    const bool whole =
        sink_.size == size && picture_.size() == size &&
        sink_.received == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    sink_.received = 0;
    if (!whole) {
        return false;
    }
    pictureChanged();
    return true;
}

void PictureWidget::takeDecodedPicture(QImage& image) {
    picture_.swap(image);
    sink_.size = picture_.size();
    sink_.received =
        static_cast<std::size_t>(picture_.width()) * static_cast<std::size_t>(picture_.height());
}

void PictureWidget::Sink::start(std::int32_t width, std::int32_t height) {
    received = 0;
    size = QSize(width, height);
    widget_.preparePicture(size);
    // Taken once for the whole frame: each scanLine() call would check for sharing again.
    QImage& picture = widget_.picture_;
    pixels_ = picture.isNull() ? nullptr : reinterpret_cast<std::uint32_t*>(picture.bits());
    stride_ = picture.isNull() ? 0 : pixelStride(picture);
}

void PictureWidget::Sink::slice(std::size_t first, const std::uint8_t* rgb, std::size_t count) {
    const auto width = static_cast<std::size_t>(size.width());
    // A slice runs on from row to row.
    for (std::size_t done = 0; done < count;) {
        const std::size_t pixel = first + done;
        const std::size_t x = pixel % width;
        const std::size_t n = std::min(count - done, width - x);
        std::uint32_t* row = pixels_ + pixel / width * stride_;
        expandRgbRow(rgb + done * 3, row + x, n);
        done += n;
    }
    received += count;
}

void PictureWidget::pictureChanged() {
    updateReduced();
    // The picture covers the whole viewport whenever the widget has its own size, so the
    // background beneath need not be filled first.
    setAttribute(Qt::WA_OpaquePaintEvent, !picture_.isNull());
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, !picture_.isNull());
    layOut();
    viewport()->repaint();
    emit pointerMoved();
}

void PictureWidget::setZoom(ZoomLevel level) {
    if (level == zoom_) {
        return;
    }
    zoom_ = level;
    updateReduced();
    layOut();
    viewport()->update();
    emit pointerMoved();
}

void PictureWidget::setRoom(QSize room) {
    room_ = room;
    layOut();
}

QSize PictureWidget::shownSize() const {
    return {clampToInt(ZoomState::shownLength(zoom_, picture_.width())),
            clampToInt(ZoomState::shownLength(zoom_, picture_.height()))};
}

QSize PictureWidget::scrollBarExtents() const {
    if (style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
        return {0, 0};
    }
    return {verticalScrollBar()->sizeHint().width(), horizontalScrollBar()->sizeHint().height()};
}

QSize PictureWidget::viewSize(QSize shown, QSize room) const {
    const QSize bars = scrollBarExtents();
    bool across = shown.width() > room.width();
    bool down = shown.height() > room.height();
    // A bar in one direction takes room from the other, which may then need a bar as well.
    down = down || (across && shown.height() + bars.height() > room.height());
    across = across || (down && shown.width() + bars.width() > room.width());
    down = down || (across && shown.height() + bars.height() > room.height());
    const int width = std::min(shown.width() + (down ? bars.width() : 0), room.width());
    const int height = std::min(shown.height() + (across ? bars.height() : 0), room.height());
    return {std::max(width, 1), std::max(height, 1)};
}

void PictureWidget::layOut() {
    if (!picture_.isNull()) {
        resize(viewSize(shownSize(), room_));
    }
    updateScrollBars();
}

void PictureWidget::updateScrollBars() {
    const QSize shown = picture_.isNull() ? QSize(0, 0) : shownSize();
    const QSize bars = scrollBarExtents();
    const QSize whole = size();
    bool across = shown.width() > whole.width();
    bool down = shown.height() > whole.height();
    down = down || (across && shown.height() > whole.height() - bars.height());
    across = across || (down && shown.width() > whole.width() - bars.width());
    // Setting the policies lays the scroll area out again even when they are unchanged, which
    // also fits the viewport to a room that has just changed.
    setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const QSize view(whole.width() - (down ? bars.width() : 0),
                     whole.height() - (across ? bars.height() : 0));
    horizontalScrollBar()->setRange(0, std::max(0, shown.width() - view.width()));
    horizontalScrollBar()->setPageStep(std::max(1, view.width()));
    verticalScrollBar()->setRange(0, std::max(0, shown.height() - view.height()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
}

void PictureWidget::updateReduced() {
    if (!zoom_.reduced || picture_.isNull()) {
        reduced_ = QImage();
        return;
    }
    const QSize size(reducedLength(picture_.width(), zoom_.factor),
                     reducedLength(picture_.height(), zoom_.factor));
    if (reduced_.size() != size || !reduced_.isDetached()) {
        reduced_ = imageAllocator(size);
        if (reduced_.isNull()) {
            throw std::bad_alloc();
        }
    }
    reduceBoxMean(reinterpret_cast<const std::uint32_t*>(picture_.constBits()),
                  pixelStride(picture_), picture_.width(), picture_.height(), zoom_.factor,
                  reinterpret_cast<std::uint32_t*>(reduced_.bits()), pixelStride(reduced_));
}

QPoint PictureWidget::scrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void PictureWidget::setScrollPosition(QPoint position) {
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

std::optional<QPoint> PictureWidget::framePixelAt(QPoint viewportPoint) const {
    if (picture_.isNull()) {
        return std::nullopt;
    }
    const QPoint shown = viewportPoint + scrollPosition();
    const QSize size = shownSize();
    if (shown.x() < 0 || shown.y() < 0 || shown.x() >= size.width() || shown.y() >= size.height() ||
        !viewport()->rect().contains(viewportPoint)) {
        return std::nullopt;
    }
    if (zoom_.reduced) {
        // The block's top-left frame pixel.
        return shown * zoom_.factor;
    }
    return QPoint(shown.x() / zoom_.factor, shown.y() / zoom_.factor);
}

std::optional<QPoint> PictureWidget::framePixelUnderPointer() const {
    return pointer_ ? framePixelAt(*pointer_) : std::nullopt;
}

std::uint32_t* PictureWidget::directPixels(QPainter& painter, QRect area) {
    // Painting on screen goes into the window's backing store; where that is a 32-bit image the
    // painter only moves by whole pixels in, the magnified pixels are written there at once, which
    // saves drawing them from a copy. Anything else (grabbing, a scaled screen) takes the copy.
    auto* store = dynamic_cast<QImage*>(painter.paintEngine()->paintDevice());
    if (store == nullptr || store->devicePixelRatio() != 1.0 ||
        (store->format() != QImage::Format_RGB32 &&
         store->format() != QImage::Format_ARGB32_Premultiplied) ||
        painter.deviceTransform().type() > QTransform::TxTranslate) {
        return nullptr;
    }
    const QPointF offset = painter.deviceTransform().map(QPointF(0, 0));
    const QPoint whole = offset.toPoint();
    const QRect onStore = area.translated(whole);
    if (QPointF(whole) != offset || !store->rect().contains(onStore)) {
        return nullptr;
    }
    // Written in place: the image is the backing store's own, shared with nobody.
    return reinterpret_cast<std::uint32_t*>(
               const_cast<uchar*>(store->constScanLine(onStore.top()))) +
           onStore.left();
}

void PictureWidget::paintEvent(QPaintEvent* event) {
    if (picture_.isNull()) {
        // Nothing yet: the window's background shows through, as around the picture.
        return;
    }
    QPainter painter(viewport());
    const QRect area = event->rect();
    const QPoint scroll = scrollPosition();
    const QRect shown(-scroll, shownSize());
    const QRect covered = area & shown;
    if (covered != area) {
        // Only where the viewport is larger than the picture.
        const QRegion uncovered = QRegion(area).subtracted(covered);
        for (const QRect& rect : uncovered) {
            painter.fillRect(rect, palette().window());
        }
    }
    if (covered.isEmpty()) {
        return;
    }
    const QRect source = covered.translated(scroll);
    if (zebra_.active(picture_.size())) {
        paintWithZebra(painter, covered, source);
        return;
    }
    if (zoom_.reduced) {
        painter.drawImage(covered.topLeft(), reduced_, source);
        return;
    }
    // Each frame pixel a block of its exact value (itself at 1:1), written straight into the
    // window's backing store where it can be, which saves drawing it from a copy; a magnified
    // region is written here rather than left to the painter's scaling, whose stepping is not
    // exact at every factor and width.
    if (std::uint32_t* direct = directPixels(painter, covered)) {
        const auto* store = static_cast<const QImage*>(painter.paintEngine()->paintDevice());
        writeMagnified(source.topLeft(), covered.size(), direct, pixelStride(*store));
        return;
    }
    if (zoom_.factor == 1) {
        painter.drawImage(covered.topLeft(), picture_, source);
        return;
    }
    if (scratch_.width() < covered.width() || scratch_.height() < covered.height()) {
        scratch_ = imageAllocator(covered.size().expandedTo(scratch_.size()));
    }
    if (scratch_.isNull()) {
        // No memory for the region now: leave it blank rather than fail inside a paint.
        painter.fillRect(covered, palette().window());
        return;
    }
    writeMagnified(source.topLeft(), covered.size(),
                   reinterpret_cast<std::uint32_t*>(scratch_.bits()), pixelStride(scratch_));
    painter.drawImage(covered.topLeft(), scratch_, QRect(QPoint(0, 0), covered.size()));
}

void PictureWidget::paintWithZebra(QPainter& painter, QRect covered, QRect source) {
    std::uint32_t* out = directPixels(painter, covered);
    const bool direct = out != nullptr;
    std::size_t outStride = 0;
    if (direct) {
        outStride = pixelStride(*static_cast<const QImage*>(painter.paintEngine()->paintDevice()));
    } else {
        if (scratch_.width() < covered.width() || scratch_.height() < covered.height()) {
            scratch_ = imageAllocator(covered.size().expandedTo(scratch_.size()));
        }
        if (scratch_.isNull()) {
            // No memory for the region now: leave it blank rather than fail inside a paint.
            painter.fillRect(covered, palette().window());
            return;
        }
        out = reinterpret_cast<std::uint32_t*>(scratch_.bits());
        outStride = pixelStride(scratch_);
    }
    if (zoom_.reduced) {
        const auto* reduced = reinterpret_cast<const std::uint32_t*>(reduced_.constBits());
        const std::size_t stride = pixelStride(reduced_);
        for (int row = 0; row < covered.height(); ++row) {
            std::copy_n(
                reduced + stride * static_cast<std::size_t>(source.top() + row) + source.left(),
                covered.width(), out + outStride * static_cast<std::size_t>(row));
        }
    } else {
        writeMagnified(source.topLeft(), covered.size(), out, outStride);
    }
    zebra_.paint(out, outStride, source.topLeft(), covered.size(), zoom_);
    if (!direct) {
        painter.drawImage(covered.topLeft(), scratch_, QRect(QPoint(0, 0), covered.size()));
    }
}

void PictureWidget::writeMagnified(QPoint source, QSize size, std::uint32_t* out,
                                   std::size_t outStride) {
    const auto* picture = reinterpret_cast<const std::uint32_t*>(picture_.constBits());
    const std::size_t stride = pixelStride(picture_);
    const auto band = [&](int first, int rows) {
        magnifyNearest(picture, stride, zoom_.factor, source.x(), source.y() + first, size.width(),
                       rows, out + outStride * static_cast<std::size_t>(first), outStride);
    };
    // Below this, handing a band over costs more than it saves.
    constexpr std::int64_t kSplitPixels = 512 * 1024;
    const int half = size.height() / 2;
    if (std::int64_t{size.width()} * size.height() < kSplitPixels || half == 0) {
        band(0, size.height());
        return;
    }
    // Only references are taken along, so handing the band over allocates nothing.
    bandThread_.run([&band, half] { band(0, half); });
    band(half, size.height() - half);
    bandThread_.wait();
}

void PictureWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PictureWidget::scrollContentsBy(int dx, int dy) {
    // Moves what is on show and paints only the strip uncovered.
    viewport()->scroll(dx, dy);
    emit pointerMoved();
}

void PictureWidget::wheelEvent(QWheelEvent* event) {
    pointer_ = event->position().toPoint();
    const QPoint angle = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        zoomWheelRest_ += angle.y() != 0 ? angle.y() : angle.x();
        const int steps = zoomWheelRest_ / kWheelNotch;
        zoomWheelRest_ -= steps * kWheelNotch;
        if (steps != 0) {
            emit zoomStepRequested(steps, event->position().toPoint());
        }
        event->accept();
        return;
    }
    // Shift turns the wheel sideways; some systems already report it as sideways.
    const bool sideways = (event->modifiers() & Qt::ShiftModifier) || angle.y() == 0;
    const int delta = sideways ? (angle.y() != 0 ? angle.y() : angle.x()) : angle.y();
    QScrollBar* bar = sideways ? horizontalScrollBar() : verticalScrollBar();
    const int pixels =
        static_cast<int>(static_cast<long long>(delta) * QApplication::wheelScrollLines() *
                         bar->singleStep() / kWheelNotch);
    bar->setValue(bar->value() - pixels);
    event->accept();
}

void PictureWidget::mousePressEvent(QMouseEvent* event) {
    pointer_ = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        dragStart_ = event->position().toPoint();
        dragScroll_ = scrollPosition();
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void PictureWidget::mouseMoveEvent(QMouseEvent* event) {
    pointer_ = event->position().toPoint();
    if (dragStart_ && (event->buttons() & Qt::LeftButton)) {
        // The picture follows the mouse pixel for pixel.
        setScrollPosition(dragScroll_ - (event->position().toPoint() - *dragStart_));
    }
    emit pointerMoved();
    event->accept();
}

void PictureWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragStart_.reset();
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

bool PictureWidget::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) {
        pointer_.reset();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace tintora
