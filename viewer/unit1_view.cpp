// The view menu of the main window: zoom steps, fitting to the screen, the loupe, the scope and
// the zebra.
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "format/pixel_sample.h"
#include "viewer/loupe_window.h"
#include "viewer/scope_view.h"
#include "viewer/tool_placement.h"
#include "viewer/unit1.h"

namespace tintora {

// The view menu: every item of it is made here, in menu order, and connected to its handler.
void TForm1::buildViewMenu() {
    View1 = MainMenu1->addMenu(QStringLiteral("表示(&V)"));
    ZoomIn1 = View1->addAction(QStringLiteral("拡大(&I)"));
    ZoomIn1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOut1 = View1->addAction(QStringLiteral("縮小(&O)"));
    ZoomOut1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    ZoomActual1 = View1->addAction(QStringLiteral("等倍(&A)"));
    ZoomActual1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    ZoomFit1 = View1->addAction(QStringLiteral("画面に合わせる(&W)"));
    ZoomFit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_9));
    N2 = View1->addSeparator();
    Loupe1 = View1->addAction(QStringLiteral("ルーペ(&L)"));
    Loupe1->setCheckable(true);
    Loupe1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    scope_ = std::make_unique<ScopeView>(
        View1, this,
        ScopeView::Hooks{[this] { return scopeFrame(); },
                         [this](QWidget& window) {
                             placeTool(window,
                                       loupe_ != nullptr && loupe_->isVisible() ? loupe_ : nullptr);
                         },
                         [this](const std::function<void()>& handler) { guarded(handler); }});
    Zebra1 = View1->addAction(QStringLiteral("範囲外を表示(&Z)"));
    Zebra1->setCheckable(true);

    connect(ZoomIn1, &QAction::triggered, this, [this] { guarded([this] { ZoomIn1Click(); }); });
    connect(ZoomOut1, &QAction::triggered, this, [this] { guarded([this] { ZoomOut1Click(); }); });
    connect(ZoomActual1, &QAction::triggered, this,
            [this] { guarded([this] { ZoomActual1Click(); }); });
    connect(ZoomFit1, &QAction::triggered, this, [this] { guarded([this] { ZoomFit1Click(); }); });
    connect(Loupe1, &QAction::triggered, this, [this] { guarded([this] { Loupe1Click(); }); });
    connect(Zebra1, &QAction::triggered, this, [this] { guarded([this] { Zebra1Click(); }); });
}

bool TForm1::isWindowShortcut(const QKeyEvent* key) const {
    const QKeyCombination pressed = key->keyCombination();
    // A key typed with Shift (Ctrl+Shift+= gives Ctrl++ on many layouts) also counts without it.
    const QKeyCombination unshifted(pressed.keyboardModifiers() & ~Qt::ShiftModifier,
                                    pressed.key());
    auto matches = [&](const QAction* action) {
        for (const QKeySequence& shortcut : action->shortcuts()) {
            if (shortcut == QKeySequence(pressed) || shortcut == QKeySequence(unshifted)) {
                return true;
            }
        }
        return false;
    };
    if (matches(Size1)) {
        return true;
    }
    // The view menu, its submenus included.
    std::vector<const QMenu*> menus{View1};
    while (!menus.empty()) {
        const QMenu* menu = menus.back();
        menus.pop_back();
        for (const QAction* action : menu->actions()) {
            if (action->menu() != nullptr) {
                menus.push_back(action->menu());
            } else if (matches(action)) {
                return true;
            }
        }
    }
    return false;
}

void TForm1::ZoomIn1Click() {
    changeZoom(zoom_.index() + 1);
}

void TForm1::ZoomOut1Click() {
    changeZoom(zoom_.index() - 1);
}

void TForm1::ZoomActual1Click() {
    changeZoom(ZoomState::actualIndex());
}

void TForm1::ZoomFit1Click() {
    const QSize frame =
        Image1->picture().isNull() ? QSize(FrameWidth, FrameHeight) : Image1->picture().size();
    const QRect available = screen()->availableGeometry();
    const QMargins margins = frameMargins();
    // The largest level up to 1:1 at which the whole window fits; the smallest when none does.
    ZoomState trial;
    int best = 0;
    for (int index = 0; index <= ZoomState::actualIndex(); ++index) {
        trial.setIndex(index);
        const std::int64_t width = trial.shownLength(frame.width());
        const std::int64_t height = trial.shownLength(frame.height());
        // The strip's labels may widen the client and take further rows.
        const int clientWidth =
            strip_->widthFor(static_cast<int>(std::min<std::int64_t>(width, available.width())));
        const std::int64_t outerWidth =
            std::max<std::int64_t>(width, clientWidth) + margins.left() + margins.right();
        const std::int64_t outerHeight = height + strip_->heightAt(clientWidth) +
                                         menuHeightFor(clientWidth) + margins.top() +
                                         margins.bottom();
        if (outerWidth <= available.width() && outerHeight <= available.height()) {
            best = index;
        }
    }
    changeZoom(best);
}

void TForm1::Loupe1Click() {
    if (!Loupe1->isChecked()) {
        if (loupe_ != nullptr) {
            loupe_->hide();
        }
        return;
    }
    if (loupe_ == nullptr) {
        loupe_ = new LoupeWindow(this);
        connect(loupe_, &LoupeWindow::closed, this, [this] { Loupe1->setChecked(false); });
        loupe_->installEventFilter(this);
    }
    updateLoupe();
    placeLoupe();
    loupe_->show();
    // Its size settles, and on some window systems its frame is known, once it is shown.
    placeLoupe();
}

void TForm1::Zebra1Click() {
    zebra_->setOn(Zebra1->isChecked());
    showZebra();
    Image1->viewport()->update();
}

void TForm1::showZebra() {
    switch (reference_->shown()) {
        case ReferenceView::Shown::File:
            zebra_->frameShown(pixelFormat(frameOrder()), frameBytes(), FrameWidth, FrameHeight);
            break;
        case ReferenceView::Shown::Reference: {
            // The reference's frame is read at the size and format of the file's.
            const ReferenceFrame& reference = reference_->frame();
            if (reference.width() != FrameWidth || reference.height() != FrameHeight) {
                zebra_->noFrame();
                break;
            }
            zebra_->frameShown(pixelFormat(frameOrder()), reference.bytes(), FrameWidth,
                               FrameHeight);
            break;
        }
        case ReferenceView::Shown::Difference:
            // The difference picture's greys stand for the distance between two frames, not for
            // samples of either: levels out of range in either frame say nothing there.
            zebra_->noFrame();
            break;
    }
}

void TForm1::updateLoupe() {
    if (loupe_ == nullptr || !Loupe1->isChecked() || frameBytes() == nullptr) {
        return;
    }
    if (const std::optional<QPoint> pixel = Image1->framePixelUnderPointer()) {
        loupePixel_ = *pixel;
    }
    // Until the mouse has been over the picture, the top-left pixel; a pixel past the edges of a
    // smaller frame since shown moves in to the nearest one.
    const QPoint pixel = loupePixel_.value_or(QPoint(0, 0));
    loupePixel_ =
        QPoint(std::clamp(pixel.x(), 0, FrameWidth - 1), std::clamp(pixel.y(), 0, FrameHeight - 1));
    const PixelFormat& format = pixelFormat(frameOrder());
    const PixelSample sample = pixelSample(format, frameBytes(), FrameWidth, FrameHeight,
                                           loupePixel_->x(), loupePixel_->y());
    loupe_->showPixel(FrameBuffer, FrameWidth, FrameHeight, *loupePixel_, sample);
    // The reference's pixel at the same place, while one is set and holds this frame (and read at
    // this size: a frame of another size may be on its way to the screen).
    std::optional<std::string> referenceLine;
    const ReferenceFrame& reference = reference_->frame();
    if (reference_->active() && reference.holdsFrame() && reference.width() == FrameWidth &&
        reference.height() == FrameHeight) {
        const PixelSample referenceSample = pixelSample(
            format, reference.bytes(), FrameWidth, FrameHeight, loupePixel_->x(), loupePixel_->y());
        const std::uint8_t* rgb =
            reference.rgb() + (static_cast<std::size_t>(loupePixel_->y()) * FrameWidth +
                               static_cast<std::size_t>(loupePixel_->x())) *
                                  3;
        referenceLine =
            LoupeWindow::pixelText(*loupePixel_, referenceSample, rgb[0], rgb[1], rgb[2]);
    }
    loupe_->setReferenceLine(referenceLine);
}

void TForm1::placeLoupe() {
    loupe_->adjustSize();
    loupeMargins_ = marginsOf(*loupe_);
    placeTool(*loupe_,
              scope_->isOpen() && scope_->window()->isVisible() ? scope_->window() : nullptr);
}

void TForm1::placeTool(QWidget& tool, const QWidget* otherTool) {
    const QRect window = frameGeometry();
    const int stripBottom = geometry().top() + centralWidget()->y() + Image1->y() - 1;
    const QRect head(window.left(), window.top(), window.width(), stripBottom + 1 - window.top());
    tool.move(besideWindow(
        window, screen()->availableGeometry(), tool.frameGeometry().size(), head,
        otherTool != nullptr ? std::optional<QRect>(otherTool->frameGeometry()) : std::nullopt));
}

std::optional<ScopeFrame> TForm1::scopeFrame() const {
    if (FrameBuffer == nullptr) {
        return std::nullopt;
    }
    const PixelFormat& format = pixelFormat(frameOrder());
    const ColourMatrix& matrix = matrix_->matrix();
    // Under R the reference's frame is on show; the difference picture under D holds no samples
    // of its own, so the scope keeps to the file's frame then.
    const ReferenceFrame& reference = reference_->frame();
    if (reference_->shown() == ReferenceView::Shown::Reference && reference.holdsFrame()) {
        return ScopeFrame{&format,         &matrix,    reference.bytes(),
                          reference.rgb(), FrameWidth, FrameHeight};
    }
    return ScopeFrame{&format, &matrix, frameBytes(), FrameBuffer, FrameWidth, FrameHeight};
}

void TForm1::loupeFrameChanged() {
    // Some window systems report the loupe's frame only after it is shown; once they do, it is
    // placed again with its whole frame. A move of the user's keeps the frame, and the loupe
    // stays where it was put.
    if (loupe_->isVisible() && loupeMargins_ != marginsOf(*loupe_)) {
        placeLoupe();
    }
}

void TForm1::changeZoom(int index, std::optional<QPoint> at) {
    const ZoomLevel before = zoom_.level();
    zoom_.setIndex(index);
    const QSize frame = Image1->picture().size();
    zoom_.limitTo(frame.width(), frame.height());
    if (zoom_.level() == before || Image1->picture().isNull()) {
        // Without a picture on show, the zoom applies to the next one.
        showZoomLabel();
        return;
    }
    const QPoint anchor = at.value_or(Image1->viewport()->rect().center());
    // The frame point under the anchor, in frame pixels, taken at the middle of the shown pixel.
    const auto scale = [](ZoomLevel level) {
        return level.reduced ? 1.0 / level.factor : static_cast<double>(level.factor);
    };
    const QPoint shown = Image1->scrollPosition() + anchor;
    const double frameX = (shown.x() + 0.5) / scale(before);
    const double frameY = (shown.y() + 0.5) / scale(before);
    // Where the anchor is on the screen, from the window's own place: the window may move and
    // grow, and the strip take another height, before the picture is scrolled.
    const auto viewportOrigin = [this] {
        return geometry().topLeft() + Image1->viewport()->mapTo(this, QPoint(0, 0));
    };
    const QPoint onScreen = viewportOrigin() + anchor;

    Image1->setZoom(zoom_.level());
    showZoomLabel();
    fitWindow(frame);
    // The point given stays where it was on the screen; the centre is the new viewport's.
    const QPoint anchorAfter =
        at ? onScreen - viewportOrigin() : Image1->viewport()->rect().center();
    const double after = scale(zoom_.level());
    Image1->setScrollPosition(
        QPoint(static_cast<int>(std::floor(frameX * after)) - anchorAfter.x(),
               static_cast<int>(std::floor(frameY * after)) - anchorAfter.y()));
}

void TForm1::showZoomLabel() {
    const ZoomLevel level = zoom_.level();
    QString text;
    if (!zoom_.isActual()) {
        text = (level.reduced ? QString::number(100.0 / level.factor)
                              : QString::number(100 * level.factor)) +
               QStringLiteral("%");
    }
    if (zoomLabel_->text() != text) {
        strip_->setText(zoomLabel_, text);
    }
}

}  // namespace tintora
