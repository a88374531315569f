// The frames of the file on show in the window: the frame number, the pixel format, the size
// candidate, their items in the view menu and their labels in the strip.
#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "format/frame_sequence.h"
#include "format/pixel_format.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;

namespace tintora {

class StripLabels;

class FrameSequenceView : public QObject {
    Q_OBJECT

  public:
    // Adds the pixel-format submenu (the rows' items, a separator between the rows' menu parts)
    // and the candidate item to the end of viewMenu, and the frame and candidate labels to the
    // strip. onOrder runs when a format is chosen, onCandidate when the candidate item is.
    FrameSequenceView(QMenu* viewMenu, StripLabels& strip, std::function<void(PixelOrder)> onOrder,
                      std::function<void()> onCandidate, QObject* parent = nullptr);

    // Menu items and labels, for the window and its tests.
    QAction* separator() const { return separator_; }
    QMenu* orderMenu() const { return orderMenu_; }
    QAction* orderItem(PixelOrder order) const;
    QAction* candidateItem() const { return candidateItem_; }
    QLabel* frameLabel() const { return frameLabel_; }
    QLabel* candidateLabel() const { return candidateLabel_; }

    std::uint64_t frame() const { return frame_; }
    void setFrame(std::uint64_t frame) { frame_ = frame; }
    PixelOrder order() const { return order_; }
    // Sets the order and checks its item.
    void setOrder(PixelOrder order);
    // The size, and the format, to open the file on show at by the candidate item.
    std::optional<FrameCandidate> candidate() const { return candidate_; }

    // After a frame of the file at path is shown at frameSize: "フレーム k/N", and the candidate
    // (frameCandidate) when there is one: "サイズ候補: W×H", followed by the format's name when
    // that is not the format on show; none for a file whose header gave the size.
    void shown(const std::string& path, std::uint64_t fileLength, FrameSize frameSize,
               std::uint64_t frameCount, bool sizeFromHeader = false);
    // The file whose frame is on show; empty when none is.
    const std::string& shownFile() const { return shownFile_; }
    // No frame on show: both labels hidden, the candidate item disabled.
    void cleared();

  private:
    StripLabels& strip_;
    QAction* separator_ = nullptr;
    QMenu* orderMenu_ = nullptr;
    QActionGroup* orderGroup_ = nullptr;
    std::array<QAction*, std::size(kPixelFormats)> orderItems_{};
    QAction* candidateItem_ = nullptr;
    QLabel* frameLabel_ = nullptr;
    QLabel* candidateLabel_ = nullptr;
    std::uint64_t frame_ = 1;
    PixelOrder order_ = PixelOrder::Uyvy;
    std::optional<FrameCandidate> candidate_;
    std::string shownFile_;
};

}  // namespace tintora
