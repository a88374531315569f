// The frames of the file on show in the window: the frame number, the pixel format, the size
// candidate, their items in the view menu and their labels in the strip.
#include "viewer/frame_sequence_view.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>

#include "viewer/strip_labels.h"

namespace tintora {

namespace {

// Keeps the frame number, pixel format and size candidate that the menu items and strip labels
// report. A format chosen in the menu updates order_ and then calls back, while setOrder makes the
// same change without the callback. shown() builds its texts from the stored frame and order, so
// setFrame and setOrder must come before it. cleared() drops the file and the candidate but keeps
// the frame number and format.
std::size_t indexOf(PixelOrder order) {
    return static_cast<std::size_t>(order);
}

}  // namespace

FrameSequenceView::FrameSequenceView(QMenu* viewMenu, StripLabels& strip,
                                     std::function<void(PixelOrder)> onOrder,
                                     std::function<void()> onCandidate, QObject* parent)
    : QObject(parent), strip_(strip) {
    separator_ = viewMenu->addSeparator();
    orderMenu_ = viewMenu->addMenu(QStringLiteral("画素の並び(&P)"));
    orderGroup_ = new QActionGroup(this);
    orderGroup_->setExclusive(true);
    // Starting from the first row's part keeps a separator from opening the menu. After that only
    // a change between neighbouring rows adds one: parts 0, 0, 1 give a single separator, before
    // the third item, so rows of one part must stand together in kPixelFormats.
    int part = kPixelFormats[0].menuPart;
    for (const PixelFormat& format : kPixelFormats) {
        const PixelOrder order = format.order;
        if (format.menuPart != part) {
            orderMenu_->addSeparator();
            part = format.menuPart;
        }
        QAction* item = orderMenu_->addAction(
            QString::fromUtf8(format.name.data(), static_cast<qsizetype>(format.name.size())));
        item->setCheckable(true);
        orderGroup_->addAction(item);
        orderItems_[indexOf(order)] = item;
        connect(item, &QAction::triggered, this, [this, order, onOrder] {
            order_ = order;
            onOrder(order);
        });
    }
    orderItems_[indexOf(order_)]->setChecked(true);
    candidateItem_ = viewMenu->addAction(QStringLiteral("候補のサイズで開く(&G)"));
    candidateItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    candidateItem_->setEnabled(false);
    connect(candidateItem_, &QAction::triggered, this, [onCandidate] { onCandidate(); });

    frameLabel_ = strip_.add();
    candidateLabel_ = strip_.add();
}

QAction* FrameSequenceView::orderItem(PixelOrder order) const {
    return orderItems_[indexOf(order)];
}

void FrameSequenceView::setOrder(PixelOrder order) {
    order_ = order;
    orderItems_[indexOf(order)]->setChecked(true);
}

void FrameSequenceView::shown(const std::string& path, std::uint64_t fileLength,
                              FrameSize frameSize, std::uint64_t frameCount, bool sizeFromHeader) {
    shownFile_ = path;
    // A one-frame file's label tells nothing the picture does not: it shows where the first row
    // has room, and never changes the window's size for it.
    strip_.setText(frameLabel_, QStringLiteral("フレーム %1/%2").arg(frame_).arg(frameCount),
                   frameCount <= 1);
    // Replaced on every call, so a candidate from an earlier file or format cannot linger behind
    // the menu item.
    candidate_ =
        sizeFromHeader ? std::nullopt : frameCandidate(path, fileLength, frameSize, order_);
    QString text;
    if (candidate_) {
        text = QStringLiteral("サイズ候補: %1×%2")
                   .arg(candidate_->size.width)
                   .arg(candidate_->size.height);
        // With UYVY on show, a UYVY candidate of 1920 by 1080 ends at the size; a candidate in
        // another format gets a space and that format's name after it.
        if (candidate_->order != order_) {
            const std::string_view name = pixelOrderName(candidate_->order);
            text += QLatin1Char(' ') +
                    QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        }
    }
    // Without a candidate the text is still empty here, which clears what the previous frame left.
    strip_.setText(candidateLabel_, text);
    candidateItem_->setEnabled(candidate_.has_value());
}

void FrameSequenceView::cleared() {
    shownFile_.clear();
    strip_.setText(frameLabel_, QString());
    strip_.setText(candidateLabel_, QString());
    candidate_.reset();
    candidateItem_->setEnabled(false);
}

}  // namespace tintora
