// Speed of the YUV4MPEG2 frame scan: thousands of frames, large ones a read each and small ones
// many to a read, in sparse files that hold only their header and FRAME lines.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "format/yuv4mpeg.h"

namespace {

using namespace tintora;

// A sparse I420 file of `frames` frames of width x height, every fourth line with a parameter;
// removed when the benchmark ends.
class SparseClip {
  public:
    SparseClip(std::int32_t width, std::int32_t height, std::int64_t frames) {
        std::string name = "/tmp/tintora-y4m-bench-XXXXXX";
        fd_ = ::mkstemp(name.data());
        ::unlink(name.c_str());
        const std::string header =
            "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " C420jpeg\n";
        frameBytes_ = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) +
                      2 * static_cast<std::uint64_t>((width + 1) / 2) *
                          static_cast<std::uint64_t>((height + 1) / 2);
        put(header, 0);
        first_ = header.size();
        std::uint64_t at = first_;
        for (std::int64_t k = 0; k < frames; ++k) {
            const std::string line = k % 4 == 3 ? "FRAME Ip\n" : "FRAME\n";
            put(line, at);
            at += line.size() + frameBytes_;
        }
        length_ = at;
        if (::ftruncate(fd_, static_cast<off_t>(length_)) != 0)
            length_ = 0;
    }
    ~SparseClip() { ::close(fd_); }
    SparseClip(const SparseClip&) = delete;
    SparseClip& operator=(const SparseClip&) = delete;

    Yuv4mpegFrames scan() const { return Yuv4mpegFrames(fd_, length_, first_, frameBytes_); }

  private:
    void put(const std::string& text, std::uint64_t at) {
        if (::pwrite(fd_, text.data(), text.size(), static_cast<off_t>(at)) !=
            static_cast<ssize_t>(text.size())) {
            length_ = 0;
        }
    }
    int fd_ = -1;
    std::uint64_t frameBytes_ = 0;
    std::uint64_t first_ = 0;
    std::uint64_t length_ = 0;
};

void scanFrames(benchmark::State& state) {
    const SparseClip clip(static_cast<std::int32_t>(state.range(0)),
                          static_cast<std::int32_t>(state.range(1)), state.range(2));
    for (auto _ : state) {
        const Yuv4mpegFrames frames = clip.scan();
        if (frames.framesHeld() != static_cast<std::uint64_t>(state.range(2)))
            state.SkipWithError("frames lost");
        benchmark::DoNotOptimize(frames.frameOffset(frames.framesHeld()));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(2));
}

// 1920 x 1080 and 176 x 144 frames are scanned a line a read, 16 x 16 ones in blocks.
BENCHMARK(scanFrames)
    ->ArgNames({"w", "h", "frames"})
    ->Args({1920, 1080, 10000})
    ->Args({176, 144, 10000})
    ->Args({16, 16, 100000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
