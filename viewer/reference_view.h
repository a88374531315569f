// The comparison with a reference file in the window: its items in the view menu, its labels in
// the strip, the reference frame, and which picture is on show.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>

#include "analysis/reference_frame.h"

class QAction;
class QLabel;
class QMenu;

namespace tintora {

class StripLabels;

class ReferenceView : public QObject {
    Q_OBJECT

  public:
    // What the picture shows: the file's frame, the reference's, or their difference.
    enum class Shown { File, Reference, Difference };

    // Adds the open and stop items to the end of viewMenu, and the PSNR, picture and name labels to
    // the end of the strip. onOpen runs when the open item is chosen, onStop when the stop item is.
    ReferenceView(QMenu* viewMenu, StripLabels& strip, std::function<void()> onOpen,
                  std::function<void()> onStop, QObject* parent = nullptr);

    // Menu items and labels, for the window and its tests.
    QAction* separator() const { return separator_; }
    QAction* openItem() const { return openItem_; }
    QAction* stopItem() const { return stopItem_; }
    QLabel* psnrLabel() const { return psnrLabel_; }
    QLabel* shownLabel() const { return shownLabel_; }
    QLabel* nameLabel() const { return nameLabel_; }

    // Whether a reference is set, and its frame.
    bool active() const { return active_; }
    ReferenceFrame& frame() { return frame_; }
    const ReferenceFrame& frame() const { return frame_; }
    // The reference frame now holds the reference's frame: sets the reference and shows its name.
    void started();
    // Drops the reference: the file's own frame is on show again and the labels go.
    void stopped();

    Shown shown() const { return shown_; }
    // Shows the given picture, or the file's own frame when it is on show already (the keys
    // flip back and forth).
    void toggle(Shown shown);

    // After the frame on show, of a file of frameCount frames, was compared with the reference's:
    // its PSNRs, a word when the lengths do not match, and what the picture shows, in the strip.
    // Where the reference holds no such frame, the file's own frame is on show.
    void compared(std::uint64_t frameCount);
    // No frame on show: the labels are hidden, the reference stays.
    void cleared();

  private:
    void showLabels(bool frameShown);

    StripLabels& strip_;
    QAction* separator_ = nullptr;
    QAction* openItem_ = nullptr;
    QAction* stopItem_ = nullptr;
    QLabel* psnrLabel_ = nullptr;
    QLabel* shownLabel_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    ReferenceFrame frame_;
    bool active_ = false;
    Shown shown_ = Shown::File;
    std::uint64_t frameCount_ = 1;
};

}  // namespace tintora
