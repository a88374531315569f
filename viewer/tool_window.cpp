// The tool windows' shared behaviour and their picture widget.
#include "viewer/tool_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

namespace tintora {

ToolWindow::ToolWindow(const QString& title, QWidget* parent) : QWidget(parent, Qt::Tool) {
    setWindowTitle(title);
    // Keys stay with the main window, so stepping goes on while a tool window is open.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void ToolWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}

void ToolWindow::keyPressEvent(QKeyEvent* event) {
    // Keys the window's own widgets leave go to the main window, so Space, Backspace and the step
    // keys work from here too.
    if (parentWidget() != nullptr) {
        QCoreApplication::sendEvent(parentWidget(), event);
        return;
    }
    QWidget::keyPressEvent(event);
}

ImageView::ImageView(const QImage& image, QSize size, QWidget* parent)
    : QWidget(parent), image_(image) {
    setFixedSize(size);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

}  // namespace tintora
