// Speed of playback in the real window, offscreen on a 4096 x 2304 screen that shows a 3840 x 2160
// frame whole at 1:1, every frame painted: the rate held at "60" over 600 frames with the worst
// lateness after the first second (UYVY, I420, v210 and P010), the rate held at "30" with each
// kind of scope open, and the rate at "最大" beside stepping with Right one key press at a time.
// Frames come from files in the page cache (on /dev/shm where it can be written). Prints one line
// for each figure. With "--x11" first, plays 1920 x 1080 at "60" on the X server of DISPLAY
// instead and prints the rate with the label the window showed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/viewer/viewer_driver.h"
#include "format/pixel_format.h"
#include "viewer/application.h"
#include "viewer/frame_sequence_view.h"
#include "viewer/playback_view.h"
#include "viewer/scope_view.h"

namespace {

using namespace tintora;
using tintora::bench::CountingBeeper;
using tintora::bench::CountingMessages;
using tintora::bench::PaintCounter;

constexpr int kFramesPerFile = 8;
// Frames played for the "60" figures.
constexpr std::uint64_t kFramesAtRate = 600;
// Five seconds at "30" for each kind of scope.
constexpr std::uint64_t kFramesWithScope = 150;

// One file of kFramesPerFile frames of random bytes (fixed seed) in the given format, removed
// with its folder on destruction.
class FramesFile {
  public:
    FramesFile(int width, int height, PixelOrder order) {
        std::string pattern = (::access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : "/tmp") +
                              "/tintora-play-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder for the frames");
        }
        folder_ = pattern;
        path_ = (folder_ / "frames.yuv").string();
        std::vector<char> data(frameBytes(pixelFormat(order), width, height) * kFramesPerFile);
        std::mt19937 random(20240601);
        for (auto& b : data) {
            b = static_cast<char>(random());
        }
        std::ofstream(path_, std::ios::binary)
            .write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    ~FramesFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string folder() const { return folder_.string(); }

  private:
    std::filesystem::path folder_;
    std::string path_;
};

// The window showing frame 1 of a frames file, ready to play or step.
class PlayingWindow {
  public:
    PlayingWindow(const FramesFile& file, int width, int height, PixelOrder order)
        : form_(UiServices{messages_, beeper_, openDialog_, saveDialog_},
                file.folder() + "/tintora.ini", std::vector<std::string>{}) {
        form_.Edit_Width->setText(QString::number(width));
        form_.Edit_Height->setText(QString::number(height));
        form_.show();
        // An X server without a window manager shows the window but never activates it; playing
        // needs no keys.
        if (!QTest::qWaitForWindowExposed(&form_)) {
            throw std::runtime_error("the window never showed");
        }
        if (!QTest::qWaitForWindowActive(&form_) && qgetenv("QT_QPA_PLATFORM") != "xcb") {
            throw std::runtime_error("the window never became active");
        }
        form_.sequence().orderItem(order)->trigger();
        form_.Image1->viewport()->installEventFilter(&paints_);
        openDialog_.next = file.path();
        form_.Open1->trigger();
        if (!form_.FrameLoaded || messages_.errors != 0) {
            throw std::runtime_error("the first frame did not open: " + messages_.lastError);
        }
    }

    // Plays at `rate` until `frames` frames are shown (or a minute has gone); gives the show times.
    std::vector<PlayTime> play(PlayRateId rate, std::uint64_t frames,
                               std::vector<double>* lateness = nullptr) {
        PlaybackView& playback = form_.playback();
        playback.setRate(rate);
        playback.setLoop(true);
        std::vector<PlayTime> shown;
        shown.reserve(frames);
        showing_ = PlayTime::zero();
        playback.setShownHandler([&](PlayTime now) {
            // The handler runs once the frame is on show: the time since `now` is the window's.
            showing_ += steadyNow() - now;
            shown.push_back(now);
            if (lateness != nullptr) {
                lateness->push_back(playback.schedule()->lastLateness());
            }
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        const long paintsBefore = paints_.paints;
        // Wakes the loop below now and then should playback stall.
        QTimer wake;
        wake.start(100);
        playback.playItem()->trigger();
        while (playback.playing() && shown.size() < frames &&
               std::chrono::steady_clock::now() < until) {
            // Sleeps until something happens, leaving the processors to the workers.
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        label_ = playback.label()->text().toStdString();
        playback.playItem()->trigger();
        playback.setShownHandler(nullptr);
        if (paints_.paints - paintsBefore < static_cast<long>(shown.size())) {
            throw std::runtime_error("fewer paints than frames shown");
        }
        return shown;
    }

    // One Right or Left press, until the new picture is painted; false when none was.
    bool step(Qt::Key key) {
        const long before = paints_.paints;
        QTest::keyClick(form_.windowHandle(), key);
        for (int i = 0; i < 1000 && paints_.paints == before; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        return paints_.paints != before;
    }

    const std::string& lastLabel() const { return label_; }
    // Time the window took to put the frames of the last play on show.
    PlayTime showing() const { return showing_; }
    TForm1& form() { return form_; }

  private:
    CountingMessages messages_;
    CountingBeeper beeper_;
    tintora::bench::OneAnswerOpenDialog openDialog_;
    tintora::bench::CancellingSaveDialog saveDialog_;
    PaintCounter paints_;
    TForm1 form_;
    std::string label_;
    PlayTime showing_{};
};

double seconds(PlayTime time) {
    return std::chrono::duration<double>(time).count();
}

// Frames a second over the run: the frames after the first over the time from it to the last.
double rateOf(const std::vector<PlayTime>& shown) {
    if (shown.size() < 2 || shown.back() <= shown.front()) {
        return 0;
    }
    return static_cast<double>(shown.size() - 1) / seconds(shown.back() - shown.front());
}

struct Figure {
    const char* name;
    int width;
    int height;
    PixelOrder order;
};

// The figures' lines, printed together at the end.
std::vector<std::string>& lines() {
    static std::vector<std::string> all;
    return all;
}

void addLine(const char* format, auto... values) {
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    lines().push_back(line);
}

// The worst lateness of the frames shown after the first second, in frame intervals.
double worstLateness(const std::vector<PlayTime>& shown, const std::vector<double>& lateness) {
    double worst = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] - shown.front() > std::chrono::seconds(1)) {
            worst = std::max(worst, lateness[i]);
        }
    }
    return worst;
}

// Records a run's frames with the benchmark (its time from the first frame shown to the last,
// and the rate) and gives the rate.
double recordRun(benchmark::State& state, const std::vector<PlayTime>& shown) {
    const double rate = rateOf(shown);
    state.SetIterationTime(shown.empty() ? 0 : seconds(shown.back() - shown.front()));
    state.counters["fps"] = rate;
    return rate;
}

void playAtSixty(benchmark::State& state, Figure figure) {
    const FramesFile file(figure.width, figure.height, figure.order);
    PlayingWindow window(file, figure.width, figure.height, figure.order);
    for (auto _ : state) {
        std::vector<double> lateness;
        const std::vector<PlayTime> shown = window.play(PlayRateId::R60, kFramesAtRate, &lateness);
        const double rate = recordRun(state, shown);
        const double worst = worstLateness(shown, lateness);
        state.counters["worstLateness"] = worst;
        state.counters["showMs"] =
            seconds(window.showing()) * 1e3 / std::max<double>(1, shown.size());
        state.counters["frames"] = static_cast<double>(shown.size());
        addLine("playback %dx%d %s at 60: %.2f fps, worst lateness %.2f intervals", figure.width,
                figure.height, figure.name, rate, worst);
    }
}

void playAtMax(benchmark::State& state, Figure figure, std::uint64_t frames, bool againstSteps) {
    const FramesFile file(figure.width, figure.height, figure.order);
    PlayingWindow window(file, figure.width, figure.height, figure.order);
    for (auto _ : state) {
        const std::vector<PlayTime> shown = window.play(PlayRateId::Max, frames);
        const double rate = recordRun(state, shown);
        state.counters["showMs"] =
            seconds(window.showing()) * 1e3 / std::max<double>(1, shown.size());
        if (!againstSteps) {
            addLine("playback %dx%d %s at max: %.2f fps", figure.width, figure.height, figure.name,
                    rate);
            continue;
        }
        // Stepping one key press at a time, Right and Left in turn so that each shows a new frame.
        window.form().playback().stop();
        constexpr int kSteps = 60;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) {
            if (!window.step(i % 2 == 0 ? Qt::Key_Right : Qt::Key_Left)) {
                state.SkipWithError("a step did not paint");
                return;
            }
        }
        const double stepRate =
            kSteps /
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["stepFps"] = stepRate;
        addLine("playback %dx%d %s at max: %.2f fps, %.2fx stepping", figure.width, figure.height,
                figure.name, rate, rate / stepRate);
    }
}

// At "30" with the scope window open on one of its kinds, counting every frame shown.
void playWithScope(benchmark::State& state, ScopeKind kind) {
    const Figure figure{"UYVY", 3840, 2160, PixelOrder::Uyvy};
    const FramesFile file(figure.width, figure.height, figure.order);
    PlayingWindow window(file, figure.width, figure.height, figure.order);
    window.form().scope().setKind(kind);
    window.form().scope().item()->trigger();
    for (auto _ : state) {
        std::vector<double> lateness;
        const std::vector<PlayTime> shown =
            window.play(PlayRateId::R30, kFramesWithScope, &lateness);
        const double rate = recordRun(state, shown);
        const double worst = worstLateness(shown, lateness);
        state.counters["showMs"] =
            seconds(window.showing()) * 1e3 / std::max<double>(1, shown.size());
        addLine(
            "playback 3840x2160 UYVY at 30 with the scope open (%s): %.2f fps, worst lateness "
            "%.2f intervals",
            scopeKind(kind).settingsValue.data(), rate, worst);
    }
}

// On a real X server: 1920 x 1080 at "60", with the label as the window last showed it.
void playOnX(benchmark::State& state) {
    const Figure figure{"UYVY", 1920, 1080, PixelOrder::Uyvy};
    const FramesFile file(figure.width, figure.height, figure.order);
    PlayingWindow window(file, figure.width, figure.height, figure.order);
    for (auto _ : state) {
        const std::vector<PlayTime> shown = window.play(PlayRateId::R60, kFramesAtRate);
        const double rate = recordRun(state, shown);
        addLine("playback 1920x1080 UYVY at 60 on X: %.2f fps, label \"%s\"", rate,
                window.lastLabel().c_str());
    }
}

void registerAll() {
    const auto add = [](const std::string& name, auto function, auto... extra) {
        benchmark::RegisterBenchmark(name.c_str(), function, extra...)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    add("playAt60/3840x2160/UYVY", playAtSixty, Figure{"UYVY", 3840, 2160, PixelOrder::Uyvy});
    add("playAtMax/3840x2160/UYVY", playAtMax, Figure{"UYVY", 3840, 2160, PixelOrder::Uyvy},
        std::uint64_t{300}, true);
    add("playAtMax/720x486/UYVY", playAtMax, Figure{"UYVY", 720, 486, PixelOrder::Uyvy},
        std::uint64_t{6000}, false);
    add("playAt60/3840x2160/I420", playAtSixty, Figure{"I420", 3840, 2160, PixelOrder::I420});
    add("playAt60/3840x2160/v210", playAtSixty, Figure{"v210", 3840, 2160, PixelOrder::V210});
    add("playAt60/3840x2160/P010", playAtSixty, Figure{"P010", 3840, 2160, PixelOrder::P010});
    for (const ScopeKindRow& row : kScopeKinds) {
        add("playAt30WithScope/3840x2160/UYVY/" + std::string(row.settingsValue), playWithScope,
            row.kind);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // "--x11": the window on the X server of DISPLAY (Xvfb is enough) instead of offscreen, for
    // the 1920 x 1080 figure only.
    const bool onX = argc > 1 && std::string(argv[1]) == "--x11";
    if (onX) {
        std::copy(argv + 2, argv + argc + 1, argv + 1);
        --argc;
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        tintora::bench::useOffscreenPlatform();
    }
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    TintoraApplication application(qtArgc, qtArgv);
    CountingMessages escaped;
    application.setMessages(&escaped);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (onX) {
        benchmark::RegisterBenchmark("playAt60OnX/1920x1080/UYVY", playOnX)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    } else {
        registerAll();
    }
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    for (const std::string& line : lines()) {
        std::printf("%s\n", line.c_str());
    }
    benchmark::Shutdown();
    return escaped.errors == 0 ? 0 : 1;
}
