// Playback in the window: its menu and label, and the timer that shows the player's frames when
// they are due.
#include "viewer/playback_view.h"

#include <QAction>
#include <QActionGroup>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <chrono>
#include <limits>
#include <new>

#include "picture/expand_kernels.h"
#include "viewer/strip_labels.h"

namespace tintora {

namespace {

// How often the measured rate in the label is renewed.
constexpr PlayTime kRateLabelPeriod = std::chrono::milliseconds(250);

// A wait in whole milliseconds, rounded up so that the timer never fires before the frame is
// due; none for a frame due already.
int timerMilliseconds(PlayTime wait) {
    if (wait <= PlayTime::zero()) {
        return 0;
    }
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    // A long wait is capped at the largest int, since QTimer takes an int; 16.68 ms becomes 17.
    return static_cast<int>(std::min<std::int64_t>(ms, std::numeric_limits<int>::max()));
}

// The enum value is the index into rateItems_, so each id that is used needs its own row in
// kPlayRates; without one, setRate() would find no item to check.
std::size_t indexOf(PlayRateId id) {
    return static_cast<std::size_t>(id);
}

QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PlayedPicture::PlayedPicture() = default;

void PlayedPicture::start(std::int32_t width, std::int32_t height) {
    const QSize size(width, height);
    // A copy the window has handed back is written over when nobody else shares it.
    if (image.size() != size || !image.isDetached()) {
        image = QImage(size, QImage::Format_RGB32);
        if (image.isNull() && !size.isEmpty()) {
            throw std::bad_alloc();
        }
    }
    // Calling bits() once here settles any sharing for the whole frame. slice() relies on this
    // pointer, the stride and the width, so start() must come first.
    pixels_ = image.isNull() ? nullptr : reinterpret_cast<std::uint32_t*>(image.bits());
    stride_ = image.isNull() ? 0 : static_cast<std::size_t>(image.bytesPerLine()) / 4;
    width_ = static_cast<std::size_t>(width);
}

// Splits a run of pixels at row ends, because rows may be padded. With width 4, first 6 and count
// 5, two pixels go to row 1 from x = 2, then three to row 2 from x = 0.
void PlayedPicture::slice(std::size_t first, const std::uint8_t* rgb, std::size_t count) {
    for (std::size_t done = 0; done < count;) {
        const std::size_t pixel = first + done;
        const std::size_t x = pixel % width_;
        const std::size_t n = std::min(count - done, width_ - x);
        expandRgbRow(rgb + done * 3, pixels_ + pixel / width_ * stride_ + x, n);
        done += n;
    }
}

PlaybackView::PlaybackView(QMenuBar* menuBar, StripLabels& strip, QLabel* before, Hooks hooks,
                           QObject* parent)
    : QObject(parent), strip_(strip), hooks_(std::move(hooks)) {
    menu_ = menuBar->addMenu(QStringLiteral("再生(&L)"));
    playItem_ = menu_->addAction(QStringLiteral("再生/一時停止(&P)"));
    playItem_->setShortcut(QKeySequence(Qt::Key_P));
    loopItem_ = menu_->addAction(QStringLiteral("ループ再生(&O)"));
    loopItem_->setCheckable(true);
    rateMenu_ = menu_->addMenu(QStringLiteral("フレームレート(&F)"));
    rateGroup_ = new QActionGroup(this);
    rateGroup_->setExclusive(true);
    for (const PlayRate& row : kPlayRates) {
        QAction* item = rateMenu_->addAction(qText(row.menuText));
        item->setCheckable(true);
        rateGroup_->addAction(item);
        rateItems_[indexOf(row.id)] = item;
        const PlayRateId id = row.id;
        connect(item, &QAction::triggered, this, [this, id] { rate_ = id; });
    }
    // setChecked() does not emit triggered, so the handler above stays out of it and rate_ keeps
    // its value.
    rateItems_[indexOf(rate_)]->setChecked(true);
    label_ = strip_.add(before);

    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    connect(playItem_, &QAction::triggered, this, [this] { toggle(); });
    // Loop turned on or off while playing applies from the next frame.
    connect(loopItem_, &QAction::toggled, this, [this](bool loop) {
        if (player_) {
            player_->setLoop(loop);
        }
    });
}

PlaybackView::~PlaybackView() = default;

QAction* PlaybackView::rateItem(PlayRateId id) const {
    return rateItems_[indexOf(id)];
}

// Only changes the choice: a running playback keeps the playRate_ it took in start().
void PlaybackView::setRate(PlayRateId id) {
    rate_ = id;
    rateItems_[indexOf(id)]->setChecked(true);
}

bool PlaybackView::loop() const {
    return loopItem_->isChecked();
}

void PlaybackView::setLoop(bool loop) {
    // When this changes the state, toggled fires and the constructor's handler passes the value on
    // to a running player.
    loopItem_->setChecked(loop);
}

void PlaybackView::toggle() {
    if (player_) {
        stop();
    } else {
        start();
    }
}

void PlaybackView::start() {
    std::optional<PlayStart> begin = hooks_.start();
    if (!begin) {
        return;
    }
    begin->options.loop = loop();
    playRate_ = effectiveRate(rate_, begin->fileRate);
    const PlayTime now = clock_();
    schedule_.emplace(playRate_, now);
    if (begin->firstAfterInterval) {
        // The frame on show counts as the first, shown now.
        schedule_->shown(now, false);
    }
    waited_ = false;
    framesShown_ = 0;
    // With no earlier time kept, the showRate() call below writes the label at once.
    rateShownAt_.reset();
    player_ = std::make_unique<Player>(
        std::move(begin->list), begin->first, begin->options, begin->frameBytes,
        [] { return std::make_unique<PlayedPicture>(); },
        [this] {
            // Queued, so tick() runs from this object's event loop, whichever thread the player
            // calls from. A call arriving after stop() finds no player and returns.
            QMetaObject::invokeMethod(
                this, [this] { tick(); }, Qt::QueuedConnection);
        });
    showRate(now);
    tick();
}

void PlaybackView::stop() {
    if (!player_) {
        return;
    }
    timer_.stop();
    // Destroying the player now would pull the frame away from the show hook, so only the wish to
    // stop is noted; tick() calls stop() again once the hook returns.
    if (showing_) {
        // The frame being shown is still in the player's hands.
        stopAfterShow_ = true;
        strip_.setText(label_, QString());
        return;
    }
    stopAfterShow_ = false;
    player_.reset();
    schedule_.reset();
    strip_.setText(label_, QString());
}

// Reached from the timer, from the player's callback and from start(), so it may come early or
// while a frame is being shown; the checks below make such calls do no more than re-arm the timer.
void PlaybackView::tick() {
    if (!player_ || showing_) {
        return;
    }
    const PlayTime now = clock_();
    const PlayTime due = schedule_->due();
    if (now < due) {
        timer_.start(timerMilliseconds(due - now));
        return;
    }
    // The failure is held in a local because stop() destroys the player. Stopping before the hook
    // runs also leaves the view ready for the hook to start again.
    if (const std::optional<PlayFailure> failure = player_->failure()) {
        stop();
        hooks_.failed(*failure);
        return;
    }
    PlayedFrame* played = player_->next();
    if (played == nullptr) {
        if (player_->ended()) {
            stop();
            hooks_.ended();
            return;
        }
        // A worker's signal comes once the frame is ready.
        waited_ = true;
        // The timer stays unarmed here; the player's callback resumes playback.
        return;
    }
    showing_ = true;
    const bool shown = hooks_.show(*played);
    showing_ = false;
    // The frame goes back before any stop(), which may destroy the player.
    player_->done();
    if (!shown || stopAfterShow_) {
        stop();
        return;
    }
    schedule_->shown(now, waited_);
    waited_ = false;
    ++framesShown_;
    if (onShown_) {
        onShown_(now);
    }
    if (player_->ended()) {
        stop();
        hooks_.ended();
        return;
    }
    showRate(now);
    // The clock is read again so that time spent showing counts towards the wait: due in 40 ms,
    // with 12 ms spent, leaves 28.
    timer_.start(timerMilliseconds(schedule_->due() - clock_()));
}

void PlaybackView::showRate(PlayTime now) {
    // At 40 ms a frame, 240 ms is still too soon, so the label changes on every seventh frame,
    // after 280 ms.
    if (rateShownAt_ && now - *rateShownAt_ < kRateLabelPeriod) {
        return;
    }
    rateShownAt_ = now;
    strip_.setText(label_, QStringLiteral("再生 %1/%2 fps")
                               .arg(schedule_->measuredRate(), 0, 'f', 2)
                               .arg(QString::fromStdString(rateText(playRate_))));
}

}  // namespace tintora
