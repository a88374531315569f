// Image1: shows the last picture handed to it, from its own copy, and takes that picture's size.
#pragma once

#include <QImage>
#include <QWidget>

namespace tintora {

class Bitmap;

class PictureWidget : public QWidget {
    Q_OBJECT

  public:
    explicit PictureWidget(QWidget* parent = nullptr);

    // Copies the bitmap (it may be freed as soon as this returns), resizes itself to it and
    // repaints at once.
    void setPicture(const Bitmap& bitmap);
    // The copy on show, as Format_RGB32 (null before the first picture).
    const QImage& picture() const { return picture_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
};

}  // namespace tintora
