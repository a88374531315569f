// Playback in the window: the menu "再生(&L)", the rate label in the strip, and the timer that
// shows each frame the player has ready when it is due.
#pragma once

#include <QImage>
#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "playback/play_rate.h"
#include "playback/play_schedule.h"
#include "playback/player.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;

namespace tintora {

class StripLabels;

// A frame's copy for the screen as 32-bit pixels, written on a worker thread slice by slice as the
// frame is decoded, and swapped into the picture widget when the frame is shown.
class PlayedPicture : public DecodeSink {
  public:
    PlayedPicture();
    void start(std::int32_t width, std::int32_t height) override;
    void slice(std::size_t first, const std::uint8_t* rgb, std::size_t count) override;

    QImage image;

  private:
    std::uint32_t* pixels_ = nullptr;
    std::size_t stride_ = 0;
    std::size_t width_ = 0;
};

// Where playback starts: what plays, from which item, whether the first frame waits one interval
// (it follows the frame on show) or is shown at once, and how it is read.
struct PlayStart {
    PlayList list;
    std::uint64_t first = 0;
    bool firstAfterInterval = true;
    PlayOptions options;
    // Bytes one frame of the queue takes.
    std::size_t frameBytes = 0;
    // The rate the file on show gives, if any.
    std::optional<FrameRate> fileRate;
};

class PlaybackView : public QObject {
    Q_OBJECT

  public:
    // What the window does for playback: where to start (none when nothing can play), showing a
    // frame (false when it failed and playback must stop), the end and a frame that cannot be
    // read.
    struct Hooks {
        std::function<std::optional<PlayStart>()> start;
        std::function<bool(PlayedFrame&)> show;
        std::function<void()> ended;
        std::function<void(PlayFailure)> failed;
    };

    // Adds the menu to the end of the menu bar and the rate label to the strip before `before`.
    PlaybackView(QMenuBar* menuBar, StripLabels& strip, QLabel* before, Hooks hooks,
                 QObject* parent = nullptr);
    ~PlaybackView() override;

    // The menu, its items and the label, for the window and its tests.
    QMenu* menu() const { return menu_; }
    QAction* playItem() const { return playItem_; }
    QAction* loopItem() const { return loopItem_; }
    QMenu* rateMenu() const { return rateMenu_; }
    QAction* rateItem(PlayRateId id) const;
    QLabel* label() const { return label_; }

    PlayRateId rate() const { return rate_; }
    void setRate(PlayRateId id);
    bool loop() const;
    void setLoop(bool loop);

    bool playing() const { return player_ != nullptr && !stopAfterShow_; }
    // Starts playback of the frame on show, or stops it.
    void toggle();
    // Stops playback, leaving the frame on show; the label goes.
    void stop();
    // Shows the next frame when it is due and ready, and waits for the one after. Run by the
    // timer and whenever a worker has a frame ready.
    void tick();

    // The clock playback runs by; tests set their own.
    void setClock(PlayClock clock) { clock_ = std::move(clock); }
    // The schedule while playing, and the frames shown since playback started.
    const PlaySchedule* schedule() const { return schedule_ ? &*schedule_ : nullptr; }
    std::uint64_t framesShown() const { return framesShown_; }
    // Runs after each frame playback shows, with the time it was shown; for measuring.
    void setShownHandler(std::function<void(PlayTime)> handler) { onShown_ = std::move(handler); }

  private:
    void start();
    void showRate(PlayTime now);

    StripLabels& strip_;
    Hooks hooks_;
    QMenu* menu_ = nullptr;
    QAction* playItem_ = nullptr;
    QAction* loopItem_ = nullptr;
    QMenu* rateMenu_ = nullptr;
    QActionGroup* rateGroup_ = nullptr;
    std::array<QAction*, kPlayRates.size()> rateItems_{};
    QLabel* label_ = nullptr;
    PlayRateId rate_ = PlayRateId::File;

    PlayClock clock_ = steadyNow;
    QTimer timer_;
    std::optional<FrameRate> playRate_;
    std::optional<PlaySchedule> schedule_;
    // The next frame came due before it was ready.
    bool waited_ = false;
    // A frame is being shown: a tick from a message box's event loop waits.
    bool showing_ = false;
    // Stop was asked for while a frame was being shown: the player goes once it is shown.
    bool stopAfterShow_ = false;
    std::uint64_t framesShown_ = 0;
    std::optional<PlayTime> rateShownAt_;
    std::function<void(PlayTime)> onShown_;
    // Last, so that its workers stop first.
    std::unique_ptr<Player> player_;
};

}  // namespace tintora
