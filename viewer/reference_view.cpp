// The comparison with a reference file in the window: its items in the view menu, its labels in
// the strip, the reference frame, and which picture is on show.
#include "viewer/reference_view.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

#include "viewer/strip_labels.h"
#include "viewer/texts/window_texts.h"

namespace tintora {

ReferenceView::ReferenceView(QMenu* viewMenu, StripLabels& strip, std::function<void()> onOpen,
                             std::function<void()> onStop, QObject* parent)
    : QObject(parent), strip_(strip) {
    separator_ = viewMenu->addSeparator();
    openItem_ = viewMenu->addAction(QStringLiteral("比較する画像を開く(&R)..."));
    openItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    stopItem_ = viewMenu->addAction(QStringLiteral("比較をやめる(&E)"));
    stopItem_->setEnabled(false);
    connect(openItem_, &QAction::triggered, this, [onOpen] { onOpen(); });
    connect(stopItem_, &QAction::triggered, this, [onStop] { onStop(); });

    psnrLabel_ = strip_.add();
    shownLabel_ = strip_.add();
    nameLabel_ = strip_.add();
}

void ReferenceView::started() {
    active_ = true;
    stopItem_->setEnabled(true);
    // The file's name without its folder, shown for as long as the reference is set.
    strip_.setText(nameLabel_, QStringLiteral("参照: ") +
                                   QFileInfo(QString::fromStdString(frame_.fileName())).fileName());
}

void ReferenceView::stopped() {
    active_ = false;
    shown_ = Shown::File;
    stopItem_->setEnabled(false);
    showLabels(false);
    strip_.setText(nameLabel_, QString());
}

void ReferenceView::toggle(Shown shown) {
    shown_ = shown_ == shown ? Shown::File : shown;
}

void ReferenceView::compared(std::uint64_t frameCount) {
    frameCount_ = frameCount;
    if (!frame_.holdsFrame()) {
        shown_ = Shown::File;
    }
    showLabels(true);
}

void ReferenceView::cleared() {
    showLabels(false);
}

void ReferenceView::showLabels(bool frameShown) {
    const bool show = frameShown && active_;
    strip_.setText(psnrLabel_,
                   show ? QString::fromStdString(comparisonText(frame_, frameCount_)) : QString());
    QString picture;
    if (show && shown_ == Shown::Reference) {
        picture = QStringLiteral("参照");
    } else if (show && shown_ == Shown::Difference) {
        picture = QStringLiteral("差分");
    }
    strip_.setText(shownLabel_, picture);
}

}  // namespace tintora
