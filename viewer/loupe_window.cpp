// The loupe tool window: the magnified neighbourhood of a pixel and its values as text.
#include "viewer/loupe_window.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tintora {

namespace {

// Paints the cells around a pixel into one image kept for the window's lifetime and puts the
// pixel's values in a label below it. showPixel repaints the image in place and then asks the
// widget to redraw. It leaves the reference line alone, so setReferenceLine has to be called
// separately when the pixel changes. pixelText serves both the value line and the measuring of the
// window's width.
constexpr int kViewSide = LoupeWindow::kSpan * LoupeWindow::kMagnification;
// Colour of the places around the frame's edges where there is no pixel.
const QRgb kOutside = qRgb(64, 64, 64);
// What the reference's line starts with.
constexpr const char* kReferencePrefix = "参照 ";

}  // namespace

LoupeWindow::LoupeWindow(QWidget* parent)
    : ToolWindow(QStringLiteral("ルーペ"), parent),
      view_(kViewSide, kViewSide, QImage::Format_RGB32) {
    view_.fill(kOutside);
    viewWidget_ = new ImageView(view_, QSize(kViewSide, kViewSide), this);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(viewWidget_, 0, Qt::AlignHCenter);
    layout->addWidget(text_);
    referenceText_ = new QLabel(this);
    referenceText_->setTextFormat(Qt::PlainText);
    referenceText_->setTextInteractionFlags(text_->textInteractionFlags());
    referenceText_->hide();
    layout->addWidget(referenceText_);
    // The window follows its layout's size hint, so it grows and shrinks as the reference line is
    // shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Room for the longest line, so the window keeps its size as the values change.
    const std::string longest = pixelText(QPoint(99999, 99999), {255, 255, 255}, 255, 255, 255);
    // Measured with the prefix, so the reference line fits the same width as the line above it.
    text_->setMinimumWidth(
        text_->fontMetrics().horizontalAdvance(QString::fromStdString(kReferencePrefix + longest)));
}

void LoupeWindow::setReferenceLine(const std::optional<std::string>& text) {
    referenceText_->setText(text ? QString::fromStdString(kReferencePrefix + *text) : QString());
    referenceText_->setVisible(text.has_value());
}

std::string LoupeWindow::pixelText(QPoint pixel, PixelSample sample, int red, int green, int blue) {
    const std::string cb = sample.storedChroma ? std::to_string(sample.cb) : "-";
    const std::string cr = sample.storedChroma ? std::to_string(sample.cr) : "-";
    return "(" + std::to_string(pixel.x()) + ", " + std::to_string(pixel.y()) +
           ")  Y=" + std::to_string(sample.y) + " Cb=" + cb + " Cr=" + cr +
           "  R=" + std::to_string(red) + " G=" + std::to_string(green) +
           " B=" + std::to_string(blue);
}

void LoupeWindow::showPixel(const std::uint8_t* frameBuffer, std::int32_t width,
                            std::int32_t height, QPoint pixel, PixelSample sample) {
    constexpr int kHalf = kSpan / 2;
    QPainter painter(&view_);
    for (int j = 0; j < kSpan; ++j) {
        for (int i = 0; i < kSpan; ++i) {
            // With a span of 11 the half is 5, so cells 0 to 10 cover pixel.x() - 5 to pixel.x() +
            // 5 and the pixel itself lands in cell 5.
            const int x = pixel.x() - kHalf + i;
            const int y = pixel.y() - kHalf + j;
            QRgb colour = kOutside;
            if (x >= 0 && y >= 0 && x < width && y < height) {
                // Rows are packed without padding, three bytes a pixel: at width 720, pixel (10,
                // 2) starts at byte (2 * 720 + 10) * 3 = 4350. The casts come before the
                // multiplication so that it is not done in 32-bit int.
                const std::uint8_t* rgb =
                    frameBuffer + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x)) *
                                      3;
                colour = qRgb(rgb[0], rgb[1], rgb[2]);
            }
            painter.fillRect(i * kMagnification, j * kMagnification, kMagnification, kMagnification,
                             QColor(colour));
        }
    }
    // The centre pixel outlined in black and white, to show on any colour.
    const QRect centre(kHalf * kMagnification, kHalf * kMagnification, kMagnification,
                       kMagnification);
    painter.setPen(Qt::black);
    // The centre cell covers 60 to 71 both ways. drawRect reaches one past the rectangle's width,
    // so this ring runs along 58 and 73 and the white one along 59 and 72, leaving the cell's own
    // colour uncovered.
    painter.drawRect(centre.adjusted(-2, -2, 1, 1));
    painter.setPen(Qt::white);
    painter.drawRect(centre.adjusted(-1, -1, 0, 0));
    painter.end();
    viewWidget_->update();

    // Read without the bounds test used for the cells, so pixel must lie inside the frame.
    const std::uint8_t* rgb =
        frameBuffer + (static_cast<std::size_t>(pixel.y()) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(pixel.x())) *
                          3;
    text_->setText(QString::fromStdString(pixelText(pixel, sample, rgb[0], rgb[1], rgb[2])));
}

}  // namespace tintora
