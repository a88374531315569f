// The loupe: a small tool window showing the 11 x 11 frame pixels around one pixel, magnified,
// and that pixel's position, Y, Cb, Cr and R, G, B values in one line of selectable text, with a
// second line for the same pixel of a reference frame while there is one.
#pragma once

#include <QImage>
#include <QPoint>
#include <cstdint>
#include <optional>
#include <string>

#include "format/pixel_sample.h"
#include "viewer/tool_window.h"

class QLabel;

namespace tintora {

class LoupeWindow : public ToolWindow {
    Q_OBJECT

  public:
    // Frame pixels across and down the magnified view, and screen pixels per frame pixel.
    static constexpr int kSpan = 11;
    static constexpr int kMagnification = 12;

    explicit LoupeWindow(QWidget* parent = nullptr);

    // Shows pixel (x, y) of an RGB frame buffer of width x height pixels (R, G, B each), whose
    // raw bytes gave `sample`, with its neighbours.
    void showPixel(const std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                   QPoint pixel, PixelSample sample);
    // The second line: "参照 " and `text` (pixelText() of the reference's pixel); none hides it.
    void setReferenceLine(const std::optional<std::string>& text);
    // "(X, Y)  Y=NNN Cb=NNN Cr=NNN  R=NNN G=NNN B=NNN", the stored samples' values; "Cb=- Cr=-"
    // for a format without chroma samples.
    static std::string pixelText(QPoint pixel, PixelSample sample, int red, int green, int blue);

    // The labels with the text lines, and the magnified view as painted.
    QLabel* textLabel() const { return text_; }
    QLabel* referenceLabel() const { return referenceText_; }
    const QImage& view() const { return view_; }

  private:
    ImageView* viewWidget_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* referenceText_ = nullptr;
    QImage view_;
};

}  // namespace tintora
