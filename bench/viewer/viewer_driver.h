// Drives the real main window headless for the benchmarks: a folder of generated frames, services
// that never block, and one timed Space step that ends once the new picture has been painted.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QTest>
#include <QWindow>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "viewer/unit1.h"

namespace tintora::bench {

// The screen the benchmarks assume: it holds a window showing a whole 3840 x 2160 frame at 1:1,
// so a step paints every pixel of the frame, as on a screen larger than the frame.
constexpr int kBenchScreenWidth = 4096;
constexpr int kBenchScreenHeight = 2304;

// Counts what would be shown or sounded; keeps only the last error text, so a long run holds no
// growing log.
class CountingMessages : public Messages {
  public:
    void showMessage(const std::string&) override { ++messages; }
    void showError(const std::string& text) override {
        ++errors;
        lastError = text;
    }
    long messages = 0;
    long errors = 0;
    std::string lastError;
};

class CountingBeeper : public Beeper {
  public:
    void beep() override { ++beeps; }
    long beeps = 0;
};

// Answers with the one name it is given, then cancels.
class OneAnswerOpenDialog : public OpenDialog {
  public:
    std::optional<std::string> run(const std::string&) override {
        std::optional<std::string> answer = std::move(next);
        next.reset();
        return answer;
    }
    std::optional<std::string> next;
};

class CancellingSaveDialog : public SaveDialog {
  public:
    std::optional<std::string> run() override { return std::nullopt; }
};

// A fresh folder of `count` frame files of random bytes (fixed seed), on /dev/shm when it can be
// written so that every read hits memory; removed with everything in it on destruction.
class FrameFolder {
  public:
    FrameFolder(int width, int height, int count) : width_(width), height_(height) {
        std::string pattern = (::access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : "/tmp") +
                              "/tintora-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder for the frames");
        }
        folder_ = pattern;
        const std::size_t bytes = static_cast<std::size_t>(width) * height * 2;
        std::vector<char> data(bytes);
        std::mt19937 random(20240601);
        for (auto& b : data) {
            b = static_cast<char>(random());
        }
        for (int i = 0; i < count; ++i) {
            // Each file differs from the others in its first bytes.
            for (std::size_t k = 0; k < std::min<std::size_t>(bytes, 64); ++k) {
                data[k] = static_cast<char>(random());
            }
            char name[32];
            std::snprintf(name, sizeof name, "frame%05d.yuv", i);
            std::ofstream file(folder_ / name, std::ios::binary);
            file.write(data.data(), static_cast<std::streamsize>(data.size()));
            if (!file) {
                throw std::runtime_error("cannot write " + (folder_ / name).string());
            }
            files_.push_back((folder_ / name).string());
        }
    }
    ~FrameFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    FrameFolder(const FrameFolder&) = delete;
    FrameFolder& operator=(const FrameFolder&) = delete;

    const std::vector<std::string>& files() const { return files_; }
    const std::filesystem::path& folder() const { return folder_; }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    std::filesystem::path folder_;
    std::vector<std::string> files_;
    int width_;
    int height_;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
    long paints = 0;
};

// The main window showing the first frame of a folder, ready for Space steps. Needs a
// QApplication.
class SteppingWindow {
  public:
    explicit SteppingWindow(const FrameFolder& frames)
        : form_(std::make_unique<TForm1>(UiServices{messages_, beeper_, openDialog_, saveDialog_},
                                         (frames.folder() / "tintora.ini").string(),
                                         std::vector<std::string>{})) {
        form_->Edit_Width->setText(QString::number(frames.width()));
        form_->Edit_Height->setText(QString::number(frames.height()));
        form_->show();
        if (!QTest::qWaitForWindowActive(form_.get())) {
            throw std::runtime_error("the window never became active");
        }
        form_->Image1->viewport()->installEventFilter(&paintCounter_);
        openDialog_.next = frames.files().front();
        form_->Open1->trigger();
        if (!form_->FrameLoaded || messages_.errors != 0) {
            throw std::runtime_error("the first frame did not open: " + messages_.lastError);
        }
    }

    // One Space press, from sending the key until the picture widget has painted the new
    // picture. Returns false when the step failed to show a new picture.
    bool step() {
        const long paintsBefore = paintCounter_.paints;
        const long errorsBefore = messages_.errors;
        const qint64 pictureBefore = form_->Image1->picture().cacheKey();
        QTest::keyClick(form_->windowHandle(), Qt::Key_Space);
        // The window paints at once; should a platform defer it, wait (boundedly) for the paint.
        for (int i = 0; i < 1000 && paintCounter_.paints == paintsBefore; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        return paintCounter_.paints != paintsBefore && messages_.errors == errorsBefore &&
               form_->FrameLoaded && form_->Image1->picture().cacheKey() != pictureBefore;
    }

    TForm1& form() { return *form_; }
    const CountingMessages& messages() const { return messages_; }
    const CountingBeeper& beeper() const { return beeper_; }

  private:
    CountingMessages messages_;
    CountingBeeper beeper_;
    OneAnswerOpenDialog openDialog_;
    CancellingSaveDialog saveDialog_;
    PaintCounter paintCounter_;
    std::unique_ptr<TForm1> form_;
};

// Sets the headless platform with one screen of the given size, which the window's size is
// capped to; call before the QApplication is made.
inline void useOffscreenPlatform(int screenWidth = kBenchScreenWidth,
                                 int screenHeight = kBenchScreenHeight) {
    // Removed when the program ends; Qt reads it once, as the application starts.
    struct ScreenFile {
        std::string path = "/tmp/tintora-bench-screen-" + std::to_string(::getpid()) + ".json";
        ~ScreenFile() { std::remove(path.c_str()); }
    };
    static ScreenFile file;
    static std::string config;
    std::ofstream(file.path)
        << "{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": " << screenWidth
        << ", \"height\": " << screenHeight
        << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1.0}]}\n";
    config = "offscreen:configfile=" + file.path;
    ::setenv("QT_QPA_PLATFORM", config.c_str(), 1);
}

}  // namespace tintora::bench
