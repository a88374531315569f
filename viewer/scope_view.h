// The scope in the window: its item in the view menu, its tool window and the counts of the frame
// on show, gathered while the window is open.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "analysis/scope_counts.h"
#include "viewer/scope_window.h"

class QAction;
class QMenu;
class QWidget;

namespace tintora {

// The frame whose picture is on show: its raw bytes, its conversion (R, G, B a pixel), size,
// format and colour matrix.
struct ScopeFrame {
    const PixelFormat* format;
    const ColourMatrix* matrix;
    const std::uint8_t* bytes;
    const std::uint8_t* rgb;
    std::int32_t width;
    std::int32_t height;
};

class ScopeView : public QObject {
    Q_OBJECT

  public:
    struct Hooks {
        // The frame on show; none when there is none.
        std::function<std::optional<ScopeFrame>()> frame;
        // Puts the window beside the main window; runs when it opens and again when its frame
        // becomes known.
        std::function<void(QWidget& window)> place;
        // Runs a handler of the item or the window's buttons, showing what it throws as the
        // window's handlers do.
        std::function<void(const std::function<void()>& handler)> guarded;
    };

    // Adds the checkable item "スコープ(&C)" (Ctrl+K) to the end of viewMenu; the window is made
    // as a tool window of windowParent when first opened.
    ScopeView(QMenu* viewMenu, QWidget* windowParent, Hooks hooks);
    ~ScopeView() override;

    QAction* item() const { return item_; }
    // The tool window; null until it is first opened.
    ScopeWindow* window() const { return window_; }
    bool isOpen() const;

    ScopeKind kind() const { return kind_; }
    void setKind(ScopeKind kind);

    // The frame on show, or the picture of it, changed: the open scope counts it again.
    void refresh();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void toggled(bool open);

    QAction* item_ = nullptr;
    QWidget* windowParent_;
    Hooks hooks_;
    ScopeWindow* window_ = nullptr;
    ScopeKind kind_ = ScopeKind::Histogram;
    // The window's frame margins when it was last placed.
    std::optional<QMargins> placedMargins_;
    // The analyser of the last frame, kept while its format, matrix and kind hold.
    std::unique_ptr<FrameAnalyser> analyser_;
    const PixelFormat* analysedFormat_ = nullptr;
    const ColourMatrix* analysedMatrix_ = nullptr;
    ScopeKind analysedKind_ = ScopeKind::Histogram;
    // The last frame's counts, whose storage the next frame's use again.
    FrameAnalysis analysis_;
};

}  // namespace tintora
