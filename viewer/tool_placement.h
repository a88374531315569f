// Where the tool windows (the loupe, the scope) go beside the main window.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace tintora {

// The widths of a top-level window's frame on each side, title bar included.
QMargins marginsOf(const QWidget& window);

// The top-left corner for a tool window of outer size `size` beside the main window's frame
// `window` within the screen's `available` area: right of it, or left where the right lacks room,
// at its top as far as the screen allows; with `otherTool` (the frame of the other open tool
// window) on one side, the other side first. Where neither side has room, the bottom-right
// corner of the screen, never over `head` (the main window's title, menu bar and strip): above it
// where there is room, else below it.
QPoint besideWindow(const QRect& window, const QRect& available, QSize size, const QRect& head,
                    const std::optional<QRect>& otherTool = std::nullopt);

}  // namespace tintora
