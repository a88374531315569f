// Speed of a frame's statistics, range checks and scope counts beside the frame's decoding: the
// statistics and all four scopes of a 3840x2160 frame should take at most the time its decoding
// takes, in each format measured, and the out-of-range mask well under it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "analysis/frame_statistics.h"
#include "analysis/range_mask.h"
#include "analysis/scope_counts.h"
#include "bench/bench_util.h"
#include "colour/conversion.h"
#include "decode/decode_frame.h"
#include "format/frame_geometry.h"
#include "format/pixel_format.h"

namespace {

using namespace tintora;

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

// Random UYVY bytes for one frame, the same on every run: every range check meets both sides.
std::vector<std::uint8_t> uyvyFrame() {
    return bench::randomBytes(static_cast<std::size_t>(kWidth) * kHeight * 2, 20261218);
}

void setPixels(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}

// The statistics on `threads` threads (0: one per core), the matrix's table made once.
void statistics(benchmark::State& state, unsigned threads) {
    const std::vector<std::uint8_t> frame = uyvyFrame();
    const FrameStatistician statistician(pixelFormat(PixelOrder::Uyvy));
    for (auto _ : state) {
        FrameStatistics s = statistician.measure(frame.data(), kWidth, kHeight, threads);
        benchmark::DoNotOptimize(s);
    }
    setPixels(state);
}

// The portable pass alone, one thread.
void statisticsPortable(benchmark::State& state) {
    const std::vector<std::uint8_t> frame = uyvyFrame();
    const FrameStatistician statistician(pixelFormat(PixelOrder::Uyvy));
    for (auto _ : state) {
        FrameStatistics s = statistician.measurePortable(frame.data(), kWidth, kHeight);
        benchmark::DoNotOptimize(s);
    }
    setPixels(state);
}

// A planar I420 frame of the same size on every core: the row-by-row pass.
void statisticsI420(benchmark::State& state) {
    const PixelFormat& format = pixelFormat(PixelOrder::I420);
    const std::vector<std::uint8_t> frame =
        bench::randomBytes(frameBytes(format, kWidth, kHeight), 20261219);
    const FrameStatistician statistician(format);
    for (auto _ : state) {
        FrameStatistics s = statistician.measure(frame.data(), kWidth, kHeight);
        benchmark::DoNotOptimize(s);
    }
    setPixels(state);
}

// The out-of-range mask of the frame on every core, its storage kept from frame to frame as the
// viewer keeps it.
void rangeMask(benchmark::State& state) {
    const std::vector<std::uint8_t> frame = uyvyFrame();
    RangeMask mask;
    for (auto _ : state) {
        mask.measure(pixelFormat(PixelOrder::Uyvy), frame.data(), kWidth, kHeight);
        benchmark::DoNotOptimize(mask.row(0));
    }
    setPixels(state);
}

// Making a matrix's table, once per program or change of matrix.
void gamutTable(benchmark::State& state) {
    for (auto _ : state) {
        const GamutLimits limits(colourMatrix(ColourMatrixId::Bt709Limited), 8);
        benchmark::DoNotOptimize(limits.table());
    }
}

// The frame's conversion to RGB by the fastest kernel, from memory.
void convert(benchmark::State& state) {
    const std::vector<std::uint8_t> frame = uyvyFrame();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (auto _ : state) {
        convertPixels(frame.data(), rgb.data(), static_cast<std::size_t>(kWidth) * kHeight);
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    setPixels(state);
}

// Random bytes for one frame of the format, the same on every run.
std::vector<std::uint8_t> formatFrame(PixelOrder order) {
    return bench::randomBytes(frameBytes(pixelFormat(order), kWidth, kHeight), 20261220);
}

// Writes a frame to a file in memory where it can (/dev/shm) and gives its name; "" when it
// cannot be written.
std::string writeFrameFile(const std::vector<std::uint8_t>& bytes) {
    const std::string path = (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : "/tmp") +
                             "/tintora-stats-bench-" + std::to_string(getpid()) + ".yuv";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        if (file != nullptr)
            std::fclose(file);
        return "";
    }
    std::fclose(file);
    return path;
}

// The frame's decoding as a load does it: read from a page-cached file and converted.
void decode(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = uyvyFrame();
    const std::string path = writeFrameFile(bytes);
    if (path.empty()) {
        state.SkipWithError("cannot write the frame file");
        return;
    }
    std::vector<std::uint8_t> input(frameBytes(pixelFormat(PixelOrder::Uyvy), kWidth, kHeight));
    std::vector<std::uint8_t> output(frameBufferBytes(kWidth, kHeight));
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        DecodeFrame(fd, output.data(), kWidth, kHeight, input.data());
        ::close(fd);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    std::remove(path.c_str());
    setPixels(state);
}

// A frame of the format decoded as a load decodes it: read from a page-cached file at its offset
// and converted by its family's kernel.
void decodeFormat(benchmark::State& state, PixelOrder order) {
    const std::vector<std::uint8_t> bytes = formatFrame(order);
    const std::string path = writeFrameFile(bytes);
    if (path.empty()) {
        state.SkipWithError("cannot write the frame file");
        return;
    }
    std::vector<std::uint8_t> input(bytes.size());
    std::vector<std::uint8_t> output(frameBufferBytes(kWidth, kHeight));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    for (auto _ : state) {
        DecodeFrameAt(fd, output.data(), kWidth, kHeight, input.data(), 0, order);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    ::close(fd);
    std::remove(path.c_str());
    setPixels(state);
}

// The statistics of a frame of the format on every core.
void statisticsFormat(benchmark::State& state, PixelOrder order) {
    const std::vector<std::uint8_t> frame = formatFrame(order);
    const FrameStatistician statistician(pixelFormat(order));
    for (auto _ : state) {
        FrameStatistics s = statistician.measure(frame.data(), kWidth, kHeight);
        benchmark::DoNotOptimize(s);
    }
    setPixels(state);
}

// How the analysis bench calls the analyser: a new analysis for each frame, one analysis used
// again frame after frame, or the portable code on one thread.
enum class Calls { Fresh, Reused, Portable };

// The statistics and the `parts` scope counts of a frame of the format and its conversion, as
// the scope window asks for them (512 pixels wide), on every core but for the portable calls.
void analyse(benchmark::State& state, PixelOrder order, unsigned parts, Calls calls) {
    const PixelFormat& format = pixelFormat(order);
    const std::vector<std::uint8_t> frame = formatFrame(order);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    convertFramePixels(format, frame.data(), kWidth, kHeight, 0,
                       static_cast<std::size_t>(kWidth) * kHeight, rgb.data());
    const FrameAnalyser analyser(format, kFixedCoefficients, parts, 512);
    FrameAnalysis reused;
    for (auto _ : state) {
        switch (calls) {
            case Calls::Fresh: {
                FrameAnalysis a = analyser.analyse(frame.data(), rgb.data(), kWidth, kHeight);
                benchmark::DoNotOptimize(a);
                break;
            }
            case Calls::Reused:
                analyser.analyseInto(frame.data(), rgb.data(), kWidth, kHeight, reused);
                benchmark::DoNotOptimize(reused);
                break;
            case Calls::Portable: {
                FrameAnalysis a =
                    analyser.analysePortable(frame.data(), rgb.data(), kWidth, kHeight);
                benchmark::DoNotOptimize(a);
                break;
            }
        }
    }
    setPixels(state);
}

// The rows of one format: its decoding, its statistics, and its statistics with all four scopes.
void formatRows(PixelOrder order) {
    const std::string name(pixelOrderName(order));
    benchmark::RegisterBenchmark(("decode/3840x2160/" + name).c_str(), decodeFormat, order)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("statistics/3840x2160/" + name).c_str(), statisticsFormat, order)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("statistics and all four scopes/3840x2160/" + name).c_str(),
                                 analyse, order, unsigned{kAllScopeCounts}, Calls::Fresh)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

// Each scope's counts alone, and all four into one analysis used again and by the portable code,
// for UYVY.
void partRows() {
    const std::pair<const char*, unsigned> parts[] = {{"histogram", kHistogramCounts},
                                                      {"waveform", kWaveformCounts},
                                                      {"parade", kParadeCounts},
                                                      {"vectorscope", kVectorscopeCounts}};
    for (const auto& [name, part] : parts) {
        benchmark::RegisterBenchmark(
            (std::string("statistics and one scope/3840x2160/UYVY/") + name).c_str(), analyse,
            PixelOrder::Uyvy, part, Calls::Fresh)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("statistics and all four scopes/3840x2160/UYVY/reused", analyse,
                                 PixelOrder::Uyvy, unsigned{kAllScopeCounts}, Calls::Reused)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("statistics and all four scopes/3840x2160/UYVY/portable", analyse,
                                 PixelOrder::Uyvy, unsigned{kAllScopeCounts}, Calls::Portable)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(decode)->Name("decode/3840x2160")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(convert)->Name("convert/3840x2160")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(statistics, allCores, 0u)
    ->Name("statistics/3840x2160/allCores")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(statistics, oneThread, 1u)
    ->Name("statistics/3840x2160/oneThread")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(statisticsPortable)
    ->Name("statistics/3840x2160/portable")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(statisticsI420)
    ->Name("statistics/3840x2160/I420/allCores")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(rangeMask)
    ->Name("rangeMask/3840x2160/allCores")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(gamutTable)->Name("gamutTable/8bit")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    for (const PixelOrder order :
         {PixelOrder::Uyvy, PixelOrder::I420, PixelOrder::P010, PixelOrder::V210}) {
        formatRows(order);
    }
    partRows();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
