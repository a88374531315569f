// The base of the main window's tool windows (the loupe, the scope): shown beside it without
// taking the keys, which go on to the main window, and saying when the user closes it; and the
// widget that paints a tool window's picture one to one.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

namespace tintora {

class ToolWindow : public QWidget {
    Q_OBJECT

  public:
    ToolWindow(const QString& title, QWidget* parent);

  signals:
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Paints an image the owner keeps (and may replace) at its top-left corner, at a fixed size.
class ImageView : public QWidget {
  public:
    ImageView(const QImage& image, QSize size, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const QImage& image_;
};

}  // namespace tintora
