// Image1: shows the last picture handed to it, from its own copy, at the window's zoom; takes the
// zoomed picture's size, or scrolls it within the room it is given.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <optional>

#include "base/task_thread.h"
#include "decode/sliced_decode.h"
#include "viewer/zebra_stripes.h"
#include "viewer/zoom_state.h"

class QPainter;

namespace tintora {

class Bitmap;

class PictureWidget : public QAbstractScrollArea {
    Q_OBJECT

  public:
    explicit PictureWidget(QWidget* parent = nullptr);

    // Copies the bitmap (it may be freed as soon as this returns), resizes itself to the zoomed
    // picture within its room and repaints at once. Throws std::bad_alloc, with the old picture
    // kept, when the copy cannot be allocated.
    void setPicture(const Bitmap& bitmap);
    // Takes a frame as it is decoded, writing each slice into a new copy while the slice is still
    // in cache; the copy is shown by showDecodedPicture(). The sink throws std::bad_alloc when the
    // copy cannot be allocated.
    DecodeSink& decodeSink() { return sink_; }
    // Shows the copy the sink has just filled, as setPicture shows a bitmap's; false, showing
    // nothing new, unless the sink received every pixel of a width x height frame since the last
    // picture was shown.
    bool showDecodedPicture(std::int32_t width, std::int32_t height);
    // Takes `image`, a whole decoded frame of 32-bit pixels, as the copy the sink would have
    // filled, so that showDecodedPicture() shows it; `image` gets the copy held before.
    void takeDecodedPicture(QImage& image);
    // Makes the image for a copy of the given size (null when it cannot be allocated); tests put
    // in one that fails. Null restores the default.
    using ImageAllocator = QImage (*)(const QSize& size);
    static void setImageAllocator(ImageAllocator allocator);
    // The copy on show, frame pixel for frame pixel, as Format_RGB32 (null before the first
    // picture).
    const QImage& picture() const { return picture_; }

    // The frame pixels out of range, striped over the picture on screen while the mask has the
    // picture's size; the picture's copy keeps its true colours. Takes `mask`, giving back the one
    // held before (its storage may serve the next frame); painted from the next paint on, so that
    // a mask set before a new picture is shown with it.
    void swapZebraMask(RangeMask& mask) { zebra_.swapMask(mask); }
    const RangeMask& zebraMask() const { return zebra_.mask(); }

    // Shows the picture at `level` from now on, resizing itself and repainting. Throws
    // std::bad_alloc when the reduced copy cannot be allocated.
    void setZoom(ZoomLevel level);
    ZoomLevel zoom() const { return zoom_; }
    // The largest size the widget may take (unlimited at first); resizes itself within it.
    void setRoom(QSize room);

    // The size of the picture shown at the zoom.
    QSize shownSize() const;
    // The size the widget takes for a shown picture of `shown` pixels within `room`: `shown` when
    // it fits, otherwise no more than the room, with a scroll bar for each direction that does
    // not fit, and room made for the bars where there is some.
    QSize viewSize(QSize shown, QSize room) const;

    // The shown pixel at the top left of the viewport.
    QPoint scrollPosition() const;
    void setScrollPosition(QPoint position);
    // The frame pixel under a point of the viewport; none outside the picture.
    std::optional<QPoint> framePixelAt(QPoint viewportPoint) const;
    // The frame pixel under the mouse; none while the mouse is off the picture.
    std::optional<QPoint> framePixelUnderPointer() const;

  signals:
    // Ctrl + wheel: `steps` zoom steps in (positive) or out, at a point of the viewport.
    void zoomStepRequested(int steps, QPoint at);
    // What is under the mouse may have changed: it moved, or the picture scrolled or changed.
    void pointerMoved();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    // Writes decoded slices into picture_ as 32-bit pixels.
    class Sink : public DecodeSink {
      public:
        explicit Sink(PictureWidget& widget) : widget_(widget) {}
        void start(std::int32_t width, std::int32_t height) override;
        void slice(std::size_t first, const std::uint8_t* rgb, std::size_t count) override;
        // Pixels received since start; the frame's size then.
        std::size_t received = 0;
        QSize size;

      private:
        PictureWidget& widget_;
        // The copy's first pixel and its row length in pixels, from start on.
        std::uint32_t* pixels_ = nullptr;
        std::size_t stride_ = 0;
    };

    // The first pixel of `area` (in viewport coordinates) in the 32-bit image the painter draws
    // into, when it can be written there directly; null otherwise.
    static std::uint32_t* directPixels(QPainter& painter, QRect area);
    // Writes the shown pixels of `size` from `source` (in shown pixels) at the zoom to `out`, a
    // large region in two bands at once, one on the band thread.
    void writeMagnified(QPoint source, QSize size, std::uint32_t* out, std::size_t outStride);
    // Paints the shown pixels of `covered` (in viewport coordinates; `source` in shown pixels)
    // with the zebra's stripes over them, into the backing store where it can, else through
    // scratch_.
    void paintWithZebra(QPainter& painter, QRect covered, QRect source);
    // Makes picture_ an image of `size` of its own, keeping it when it is one already.
    void preparePicture(QSize size);
    // Shows picture_ as it now is: its reduced copy, size, scroll bars and a repaint at once.
    void pictureChanged();
    // Takes the size for the room and sets the scroll bars for the widget's size.
    void layOut();
    void updateScrollBars();
    void updateReduced();
    QSize scrollBarExtents() const;

    QImage picture_;
    Sink sink_{*this};
    // The picture reduced to the zoom, kept while the picture and the zoom hold.
    QImage reduced_;
    // The magnified region of the last paint, reused while it is large enough.
    QImage scratch_;
    ZebraStripes zebra_;
    // Writes the first band of a large region while the paint writes the second.
    TaskThread bandThread_;
    ZoomLevel zoom_{1, false};
    QSize room_;
    // Where the mouse was last seen over the viewport; none since it left.
    std::optional<QPoint> pointer_;
    // Left-button drag: where it started and the scroll position then.
    std::optional<QPoint> dragStart_;
    QPoint dragScroll_;
    // Ctrl + wheel angle not yet amounting to a whole step.
    int zoomWheelRest_ = 0;
};

}  // namespace tintora
