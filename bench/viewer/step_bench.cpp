// Speed of one Space step in the real window, key event to new picture painted, beside its parts
// (reading, converting, decoding, bitmap, picture copy, painting), cheaper ways of doing some
// parts, and a memcpy of the frame's traffic, at 720x486 and 3840x2160, on a 4096x2304 screen that
// shows either frame whole; and repainting a 1920x1080 viewport of a 3840x2160 frame at zoom 1, 2
// and 1/2. Ends with each in memcpy proxies and the zoom paints against the 1:1 one.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QBackingStore>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/file_input.h"
#include "bench/viewer/viewer_driver.h"
#include "colour/conversion.h"
#include "decode/background_reader.h"
#include "decode/decode_frame.h"
#include "decode/sliced_decode.h"
#include "format/frame_geometry.h"
#include "format/pixel_format.h"
#include "picture/bitmap.h"
#include "picture/expand_kernels.h"
#include "viewer/application.h"
#include "viewer/picture_widget.h"

namespace {

using namespace tintora;
using tintora::bench::FrameFolder;
using tintora::bench::SteppingWindow;

constexpr int kFramesPerFolder = 8;

struct Size {
    const char* name;
    int width;
    int height;
    std::size_t pixels() const { return static_cast<std::size_t>(width) * height; }
};
constexpr Size kSizes[] = {{"720x486", 720, 486}, {"3840x2160", 3840, 2160}};

// One folder and one window per size, made on first use and kept for the whole run.
struct Fixture {
    std::unique_ptr<FrameFolder> frames;
    std::unique_ptr<SteppingWindow> window;
};
std::map<std::string, Fixture>& fixtures() {
    static std::map<std::string, Fixture> all;
    return all;
}
Fixture& fixtureFor(const Size& size) {
    Fixture& f = fixtures()[size.name];
    if (!f.frames) {
        f.frames = std::make_unique<FrameFolder>(size.width, size.height, kFramesPerFolder);
        f.window = std::make_unique<SteppingWindow>(*f.frames);
    }
    return f;
}

void countPixels(benchmark::State& state, const Size& size) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size.pixels()));
}

// The floor: the frame's memory traffic with no work, w * h * 2 bytes read and w * h * 3 written.
void memcpyProxy(benchmark::State& state, Size size) {
    std::vector<std::uint8_t> input(size.pixels() * 2, 0x33);
    std::vector<std::uint8_t> output(size.pixels() * 3);
    for (auto _ : state) {
        std::memcpy(output.data(), input.data(), input.size());
        std::memset(output.data() + input.size(), 0x5A, output.size() - input.size());
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    countPixels(state, size);
}

// Opening a page-cached frame file and decoding it, as a load does once its buffers exist.
void decodeFrame(benchmark::State& state, Size size) {
    const Fixture& f = fixtureFor(size);
    std::vector<std::uint8_t> input(
        frameBytes(pixelFormat(PixelOrder::Uyvy), size.width, size.height));
    std::vector<std::uint8_t> output(frameBufferBytes(size.width, size.height));
    const std::string& path = f.frames->files().front();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        DecodeFrame(fd, output.data(), size.width, size.height, input.data());
        ::close(fd);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    countPixels(state, size);
}

// Reading each file's frame in turn, as steps do, and nothing else: the system's copy out of its
// file cache, the part of a step no conversion can shorten.
void readFrame(benchmark::State& state, Size size) {
    const std::vector<std::string>& files = fixtureFor(size).frames->files();
    std::vector<std::uint8_t> input(
        frameBytes(pixelFormat(PixelOrder::Uyvy), size.width, size.height));
    std::size_t next = 0;
    for (auto _ : state) {
        const int fd = ::open(files[next++ % files.size()].c_str(), O_RDONLY | O_CLOEXEC);
        readPaddedAt(fd, input.data(), input.size(), 0);
        ::close(fd);
        benchmark::DoNotOptimize(input.data());
        benchmark::ClobberMemory();
    }
    countPixels(state, size);
}

// Converting a frame whose bytes are in memory already: the conversion's own part of a step.
void convertFrame(benchmark::State& state, Size size) {
    std::vector<std::uint8_t> input(
        frameBytes(pixelFormat(PixelOrder::Uyvy), size.width, size.height), 0x5A);
    std::vector<std::uint8_t> output(frameBufferBytes(size.width, size.height));
    for (auto _ : state) {
        convertPixels(input.data(), output.data(), size.pixels());
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    countPixels(state, size);
}

// Building the bitmap from the window's frame buffer, allocation and release included.
void makeBitmap(benchmark::State& state, Size size) {
    TForm1& form = fixtureFor(size).window->form();
    for (auto _ : state) {
        std::unique_ptr<Bitmap> bitmap =
            MakeBitmap(form.FrameBuffer, form.FrameWidth, form.FrameHeight);
        benchmark::DoNotOptimize(bitmap->bits());
    }
    countPixels(state, size);
}

// The picture widget's own copy of a bitmap: wrapping its rows and copying them deeply.
void pictureCopy(benchmark::State& state, Size size) {
    TForm1& form = fixtureFor(size).window->form();
    const std::unique_ptr<Bitmap> bitmap =
        MakeBitmap(form.FrameBuffer, form.FrameWidth, form.FrameHeight);
    for (auto _ : state) {
        const QImage wrapped(bitmap->bits(), bitmap->width(), bitmap->height(),
                             static_cast<qsizetype>(bitmap->stride()), QImage::Format_BGR888);
        QImage copy = wrapped.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
    countPixels(state, size);
}

// Repainting the picture on show, as the step does once the copy is taken.
void repaintPicture(benchmark::State& state, Size size) {
    TForm1& form = fixtureFor(size).window->form();
    for (auto _ : state) {
        form.Image1->viewport()->repaint();
    }
    countPixels(state, size);
}

// Drawing the picture into an image of the window's backing store format, from the picture's own
// format and from one the backing store takes without conversion.
void drawPicture(benchmark::State& state, Size size, QImage::Format pictureFormat) {
    TForm1& form = fixtureFor(size).window->form();
    QImage target(size.width, size.height, QImage::Format_RGB32);
    if (auto* store = dynamic_cast<QImage*>(form.backingStore()->paintDevice())) {
        target = QImage(size.width, size.height, store->format());
    }
    const QImage picture = form.Image1->picture().convertToFormat(pictureFormat);
    state.SetLabel(std::string("onto format ") + std::to_string(target.format()));
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(0, 0, picture);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    countPixels(state, size);
}

// Converting the bitmap's rows once into the backing store's format: what the picture copy
// would cost if it were taken in that format instead.
void pictureConvert(benchmark::State& state, Size size) {
    TForm1& form = fixtureFor(size).window->form();
    const std::unique_ptr<Bitmap> bitmap =
        MakeBitmap(form.FrameBuffer, form.FrameWidth, form.FrameHeight);
    for (auto _ : state) {
        const QImage wrapped(bitmap->bits(), bitmap->width(), bitmap->height(),
                             static_cast<qsizetype>(bitmap->stride()), QImage::Format_BGR888);
        QImage converted = wrapped.convertToFormat(QImage::Format_RGB32);
        benchmark::DoNotOptimize(converted.constBits());
    }
    countPixels(state, size);
}

// The picture's own copy taken as Format_RGB32, the format the backing store draws without
// conversion, instead of as a copy of the bitmap's B, G, R rows.
void pictureExpandRGB32(benchmark::State& state, Size size) {
    TForm1& form = fixtureFor(size).window->form();
    const std::unique_ptr<Bitmap> bitmap =
        MakeBitmap(form.FrameBuffer, form.FrameWidth, form.FrameHeight);
    const auto expand = [&bitmap] {
        QImage picture(bitmap->width(), bitmap->height(), QImage::Format_RGB32);
        expandBitmap(*bitmap, picture.bits(), static_cast<std::size_t>(picture.bytesPerLine()));
        return picture;
    };
    // The expansion must give what Qt's own conversion gives.
    const QImage wrapped(bitmap->bits(), bitmap->width(), bitmap->height(),
                         static_cast<qsizetype>(bitmap->stride()), QImage::Format_BGR888);
    if (expand() != wrapped.convertToFormat(QImage::Format_RGB32)) {
        state.SkipWithError("the expanded picture differs from Qt's conversion");
        return;
    }
    for (auto _ : state) {
        QImage picture = expand();
        benchmark::DoNotOptimize(picture.constBits());
    }
    countPixels(state, size);
}

// Repainting the picture with the widget marked as painting every pixel itself, so that the
// window's background beneath it is not filled first.
void repaintPictureOpaque(benchmark::State& state, Size size) {
    TForm1& form = fixtureFor(size).window->form();
    QWidget* viewport = form.Image1->viewport();
    const bool opaque = viewport->testAttribute(Qt::WA_OpaquePaintEvent);
    viewport->setAttribute(Qt::WA_OpaquePaintEvent, true);
    for (auto _ : state) {
        viewport->repaint();
    }
    viewport->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    countPixels(state, size);
}

// Decoding in slices as a step does, a large frame's file read ahead on a second thread, with
// nothing taking the slices.
void decodeInSlices(benchmark::State& state, Size size) {
    class NoSink : public DecodeSink {
        void start(std::int32_t, std::int32_t) override {}
        void slice(std::size_t, const std::uint8_t*, std::size_t) override {}
    } sink;
    BackgroundReader reader;
    std::vector<std::uint8_t> input(
        frameBytes(pixelFormat(PixelOrder::Uyvy), size.width, size.height));
    std::vector<std::uint8_t> output(frameBufferBytes(size.width, size.height));
    const std::string& path = fixtureFor(size).frames->files().front();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        DecodeFrameInSlices(fd, output.data(), size.width, size.height, input.data(), 1,
                            PixelOrder::Uyvy, sink, &reader);
        ::close(fd);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    countPixels(state, size);
}

// One Space press in the real window: the key event until the new picture has been painted.
void spaceStep(benchmark::State& state, Size size) {
    SteppingWindow& window = *fixtureFor(size).window;
    for (auto _ : state) {
        if (!window.step()) {
            state.SkipWithError("the step did not show a new picture");
            break;
        }
    }
    countPixels(state, size);
}

// The same frame decoded into a picture widget of its own, scrolled to the frame's middle in a
// 1920 x 1080 viewport, for repainting at each zoom.
class ZoomViewport {
  public:
    static constexpr QSize kViewport{1920, 1080};

    ZoomViewport() {
        TForm1& form = fixtureFor(kSizes[1]).window->form();
        view_ = new PictureWidget(&window_);
        view_->setPicture(*MakeBitmap(form.FrameBuffer, form.FrameWidth, form.FrameHeight));
        window_.resize(kViewport * 2);
        window_.show();
        if (!QTest::qWaitForWindowExposed(&window_)) {
            throw std::runtime_error("the viewport window never showed");
        }
    }
    // Sets the zoom and the room that leaves a viewport of exactly kViewport, scroll bars beside.
    PictureWidget& at(ZoomLevel level) {
        view_->setZoom(level);
        QSize room = kViewport;
        view_->setRoom(room);
        room += kViewport - view_->viewport()->size();
        view_->setRoom(room);
        const QSize shown = view_->shownSize();
        view_->setScrollPosition(QPoint((shown.width() - kViewport.width()) / 2,
                                        (shown.height() - kViewport.height()) / 2));
        if (view_->viewport()->size() != kViewport) {
            throw std::runtime_error("the viewport is not 1920 x 1080");
        }
        return *view_;
    }

  private:
    QWidget window_;
    PictureWidget* view_;
};

// Made on first use, and released with the windows before the application ends.
std::unique_ptr<ZoomViewport>& zoomViewportHolder() {
    static std::unique_ptr<ZoomViewport> viewport;
    return viewport;
}
ZoomViewport& zoomViewport() {
    if (!zoomViewportHolder()) {
        zoomViewportHolder() = std::make_unique<ZoomViewport>();
    }
    return *zoomViewportHolder();
}

// Repainting the 1920 x 1080 viewport at a zoom, as after the picture moved under it.
void zoomPaint(benchmark::State& state, ZoomLevel level) {
    PictureWidget& view = zoomViewport().at(level);
    for (auto _ : state) {
        view.viewport()->repaint();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1920 * 1080);
}

// Keeps each run's real time per iteration, by name, for the closing summary.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions, the median stands for the benchmark.
            const bool wanted = run.run_type == Run::RT_Iteration || run.aggregate_name == "median";
            if (!run.error_occurred && wanted) {
                seconds[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

void registerAll() {
    for (const Size& size : kSizes) {
        const std::string suffix = std::string("/") + size.name;
        const auto add = [&](const char* name, auto function, auto... extra) {
            benchmark::RegisterBenchmark((name + suffix).c_str(), function, size, extra...)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        };
        add("memcpyProxy", memcpyProxy);
        add("readFrame", readFrame);
        add("convertFrame", convertFrame);
        add("decodeFrame", decodeFrame);
        add("decodeInSlices", decodeInSlices);
        add("makeBitmap", makeBitmap);
        add("pictureCopy", pictureCopy);
        add("pictureConvertToRGB32", pictureConvert);
        add("pictureExpandRGB32", pictureExpandRGB32);
        add("drawBGR888", drawPicture, QImage::Format_BGR888);
        add("drawRGB32", drawPicture, QImage::Format_RGB32);
        add("repaintPicture", repaintPicture);
        add("repaintPictureOpaque", repaintPictureOpaque);
        add("spaceStep", spaceStep);
    }
    const auto addZoom = [](const char* name, ZoomLevel level) {
        benchmark::RegisterBenchmark(name, zoomPaint, level)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    };
    addZoom("zoomPaint1", ZoomLevel{1, false});
    addZoom("zoomPaint2", ZoomLevel{2, false});
    addZoom("zoomPaintHalf", ZoomLevel{2, true});
}

// Each part and the whole step in memcpy proxies; the goal is a step of at most 5.
void printSummary(const std::map<std::string, double>& seconds) {
    std::printf("\nIn memcpy proxies (read w*h*2 + write w*h*3 bytes):\n");
    for (const Size& size : kSizes) {
        const std::string suffix = std::string("/") + size.name;
        const auto proxy = seconds.find("memcpyProxy" + suffix);
        if (proxy == seconds.end() || proxy->second <= 0) {
            continue;
        }
        std::printf("  %s: memcpy proxy %.1f us\n", size.name, proxy->second * 1e6);
        for (const char* name :
             {"readFrame", "convertFrame", "decodeFrame", "decodeInSlices", "makeBitmap",
              "pictureCopy", "pictureExpandRGB32", "drawBGR888", "drawRGB32", "repaintPicture",
              "repaintPictureOpaque", "spaceStep"}) {
            const auto found = seconds.find(name + suffix);
            if (found != seconds.end()) {
                std::printf("    %-22s %10.1f us  %6.2f x\n", name, found->second * 1e6,
                            found->second / proxy->second);
            }
        }
        const auto step = seconds.find("spaceStep" + suffix);
        if (step != seconds.end()) {
            const double goal = size.width == 3840 ? 5.0 : 10.0;
            const double ratio = step->second / proxy->second;
            const auto fixture = fixtures().find(size.name);
            const QSize painted = fixture == fixtures().end()
                                      ? QSize()
                                      : fixture->second.window->form().Image1->viewport()->size();
            std::printf("    a step paints a %dx%d viewport; step goal (at most %.0f x): %s\n",
                        painted.width(), painted.height(), goal, ratio <= goal ? "met" : "NOT met");
        }
    }
    const auto actual = seconds.find("zoomPaint1");
    if (actual != seconds.end() && actual->second > 0) {
        std::printf(
            "\nRepainting a 1920x1080 viewport of a 3840x2160 frame, against 1:1 (%.1f us):\n",
            actual->second * 1e6);
        for (const char* name : {"zoomPaint2", "zoomPaintHalf"}) {
            const auto found = seconds.find(name);
            if (found != seconds.end()) {
                const double ratio = found->second / actual->second;
                std::printf("    %-22s %10.1f us  %6.2f x  (goal at most 2 x: %s)\n", name,
                            found->second * 1e6, ratio, ratio <= 2.0 ? "met" : "NOT met");
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    tintora::bench::useOffscreenPlatform();
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    TintoraApplication application(qtArgc, qtArgv);
    tintora::bench::CountingMessages escaped;
    application.setMessages(&escaped);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    registerAll();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter.seconds);
    zoomViewportHolder().reset();
    fixtures().clear();
    benchmark::Shutdown();
    return escaped.errors == 0 ? 0 : 1;
}
