// The scope's menu item and tool window, and the counting of the frame on show for it.
#include "viewer/scope_view.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

#include "viewer/tool_placement.h"

namespace tintora {

ScopeView::ScopeView(QMenu* viewMenu, QWidget* windowParent, Hooks hooks)
    : windowParent_(windowParent), hooks_(std::move(hooks)) {
    item_ = viewMenu->addAction(QStringLiteral("スコープ(&C)"));
    item_->setCheckable(true);
    item_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(item_, &QAction::toggled, this,
            [this](bool open) { hooks_.guarded([this, open] { toggled(open); }); });
}

ScopeView::~ScopeView() = default;

bool ScopeView::isOpen() const {
    return window_ != nullptr && item_->isChecked();
}

void ScopeView::setKind(ScopeKind kind) {
    kind_ = kind;
    if (window_ != nullptr) {
        window_->setKind(kind);
    }
    refresh();
}

void ScopeView::toggled(bool open) {
    if (!open) {
        if (window_ != nullptr) {
            window_->hide();
        }
        return;
    }
    if (window_ == nullptr) {
        window_ = new ScopeWindow(windowParent_);
        window_->setKind(kind_);
        connect(window_, &ScopeWindow::closed, this, [this] { item_->setChecked(false); });
        connect(window_, &ScopeWindow::kindChosen, this,
                [this](ScopeKind kind) { hooks_.guarded([this, kind] { setKind(kind); }); });
        window_->installEventFilter(this);
    }
    refresh();
    window_->adjustSize();
    placedMargins_ = marginsOf(*window_);
    hooks_.place(*window_);
    window_->show();
    // Its size settles, and on some window systems its frame is known, once it is shown.
    placedMargins_ = marginsOf(*window_);
    hooks_.place(*window_);
}

bool ScopeView::eventFilter(QObject* watched, QEvent* event) {
    // Some window systems report the frame only after the window is shown; once they do, it is
    // placed again with its whole frame. A move of the user's keeps the frame.
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        window_->isVisible() && placedMargins_ != marginsOf(*window_)) {
        placedMargins_ = marginsOf(*window_);
        hooks_.place(*window_);
    }
    return QObject::eventFilter(watched, event);
}

void ScopeView::refresh() {
    if (!isOpen()) {
        return;
    }
    const std::optional<ScopeFrame> frame = hooks_.frame();
    if (!frame) {
        window_->clear();
        return;
    }
    if (analyser_ == nullptr || analysedFormat_ != frame->format ||
        analysedMatrix_ != frame->matrix || analysedKind_ != kind_) {
        const ScopeKindRow& row = scopeKind(kind_);
        analyser_ = std::make_unique<FrameAnalyser>(*frame->format, *frame->matrix, row.parts,
                                                    row.countWidth);
        analysedFormat_ = frame->format;
        analysedMatrix_ = frame->matrix;
        analysedKind_ = kind_;
    }
    analyser_->analyseInto(frame->bytes, frame->rgb, frame->width, frame->height, analysis_);
    window_->showAnalysis(analysis_, *frame->matrix);
}

}  // namespace tintora
