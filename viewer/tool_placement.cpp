// Placing the tool windows beside the main window.
#include "viewer/tool_placement.h"

#include <QWidget>
#include <algorithm>

namespace tintora {

QMargins marginsOf(const QWidget& window) {
    // QRect's right() and bottom() are the last pixel inside, but the differences cancel that:
    // outer right 915 and inner right 907 give 8.
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

QPoint besideWindow(const QRect& window, const QRect& available, QSize size, const QRect& head,
                    const std::optional<QRect>& otherTool) {
    constexpr int kGap = 8;
    // A window covering x 100 to 899 gives 908, leaving the 8 pixels 900 to 907 free.
    const int right = window.right() + 1 + kGap;
    const int left = window.left() - kGap - size.width();
    // The top that keeps the whole tool window on the screen, as near the window's top as it can.
    const int besideTop =
        std::clamp(window.top(), available.top(),
                   std::max(available.top(), available.bottom() + 1 - size.height()));
    const bool rightRoom = right + size.width() <= available.right() + 1;
    const bool leftRoom = left >= available.left();
    // Equal centres count as not on the right, so the right side is then tried first.
    const bool otherOnRight = otherTool && otherTool->center().x() > window.center().x();
    // Without room on the left, the right is still tried, even though the other tool is there.
    if (otherOnRight && leftRoom) {
        return {left, besideTop};
    }
    if (rightRoom) {
        return {right, besideTop};
    }
    if (leftRoom) {
        return {left, besideTop};
    }
    const QRect corner(
        QPoint(available.right() + 1 - size.width(), available.bottom() + 1 - size.height()), size);
    int top = corner.top();
    // With the head's top at 700 and a tool 400 high, the top becomes 700 - 8 - 400 = 292 if the
    // available area starts at 0.
    if (corner.intersects(head)) {
        top = head.top() - kGap - size.height() >= available.top()
                  ? head.top() - kGap - size.height()
                  : head.bottom() + 1 + kGap;
    }
    // A tool wider than the available area keeps its left edge visible.
    return {std::max(available.left(), corner.left()), top};
}

}  // namespace tintora
