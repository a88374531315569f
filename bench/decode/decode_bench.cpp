// Speed of frame conversion and decoding, beside memcpy, a long double evaluation and libswscale.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_util.h"
#include "colour/conversion.h"
#include "decode/decode_frame.h"
#include "format/frame_geometry.h"
#include "format/pixel_format.h"

namespace {

using namespace tintora;

// Random UYVY bytes for one frame, the same on every run.
std::vector<std::uint8_t> randomFrame(std::size_t bytes) {
    return bench::randomBytes(bytes, 20240601);
}

struct Frame {
    int width;
    int height;
    std::size_t pixels() const { return static_cast<std::size_t>(width) * height; }
    std::size_t inputBytes() const { return pixels() * 2; }
    std::size_t outputBytes() const { return pixels() * 3; }
};

Frame frameOf(const benchmark::State& state) {
    return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

// Bytes read plus bytes written per frame, and pixels per frame.
void setCounts(benchmark::State& state, const Frame& f) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(f.inputBytes() + f.outputBytes()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(f.pixels()));
}

void convertBest(benchmark::State& state) {
    const Frame f = frameOf(state);
    const std::vector<std::uint8_t> input = randomFrame(f.inputBytes());
    std::vector<std::uint8_t> output(f.outputBytes());
    for (auto _ : state) {
        convertPixels(input.data(), output.data(), f.pixels());
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    setCounts(state, f);
}

// The best kernel under each colour matrix, the fixed coefficients first: each standard matrix
// should take at most 1.5 x the fixed coefficients' time per pixel.
void convertBestMatrix(benchmark::State& state, ColourMatrixId matrix) {
    const Frame f = frameOf(state);
    const std::vector<std::uint8_t> input = randomFrame(f.inputBytes());
    std::vector<std::uint8_t> output(f.outputBytes());
    for (auto _ : state) {
        convertPixels(input.data(), output.data(), f.pixels(), PixelOrder::Uyvy,
                      colourMatrix(matrix));
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    setCounts(state, f);
}

void convertScalar(benchmark::State& state) {
    const Frame f = frameOf(state);
    const std::vector<std::uint8_t> input = randomFrame(f.inputBytes());
    std::vector<std::uint8_t> output(f.outputBytes());
    for (auto _ : state) {
        convertPixelsScalar(input.data(), output.data(), f.pixels());
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    setCounts(state, f);
}

// The same memory traffic with no arithmetic, over the same two blocks: the input is read
// (w * h * 2 bytes) and the output written (w * h * 3 bytes).
void copyTraffic(benchmark::State& state) {
    const Frame f = frameOf(state);
    const std::vector<std::uint8_t> input = randomFrame(f.inputBytes());
    std::vector<std::uint8_t> output(f.outputBytes());
    for (auto _ : state) {
        bench::copyTraffic(input, output);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    setCounts(state, f);
}

// Truncates toward zero, as the conversion to an integer does, then limits to 0..255.
std::uint8_t clampLong(long double value) {
    const auto t = static_cast<long long>(value);
    return static_cast<std::uint8_t>(t < 0 ? 0 : (t > 255 ? 255 : t));
}

// A plain per-pixel evaluation of the formulas in long double, as a naive port would do it.
void convertLongDouble(benchmark::State& state) {
    const Frame f = frameOf(state);
    const std::vector<std::uint8_t> input = randomFrame(f.inputBytes());
    std::vector<std::uint8_t> output(f.outputBytes());
    for (auto _ : state) {
        std::uint8_t* out = output.data();
        for (std::size_t g = 0; g < f.pixels() / 2; ++g) {
            const std::uint8_t* in = &input[g * 4];
            const long double db = static_cast<int>(in[0]) - 128;
            const long double dr = static_cast<int>(in[2]) - 128;
            for (int k = 0; k < 2; ++k) {
                const long double y = in[1 + 2 * k];
                *out++ = clampLong(dr * 1.402L + y);
                *out++ = clampLong((y - db * 0.3441L) - dr * 0.7139L);
                *out++ = clampLong((db * 1.7718L + y) - dr * 0.0012L);
            }
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    setCounts(state, f);
}

// libswscale's UYVY422 to RGB24, nearest-point scaling at the same size, one thread.
void convertSwscale(benchmark::State& state) {
    const Frame f = frameOf(state);
    const std::vector<std::uint8_t> input = randomFrame(f.inputBytes());
    std::vector<std::uint8_t> output(f.outputBytes());
    SwsContext* context = bench::uyvyToRgb24Context(f.width, f.height);
    if (context == nullptr) {
        state.SkipWithError("libswscale refused the conversion");
        return;
    }
    const std::uint8_t* sourcePlanes[1] = {input.data()};
    const int sourceStrides[1] = {f.width * 2};
    std::uint8_t* destinationPlanes[1] = {output.data()};
    const int destinationStrides[1] = {f.width * 3};
    for (auto _ : state) {
        sws_scale(context, sourcePlanes, sourceStrides, 0, f.height, destinationPlanes,
                  destinationStrides);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    sws_freeContext(context);
    setCounts(state, f);
}

// Reading a page-cached frame file and converting it, as a load does.
void decodeFromFile(benchmark::State& state) {
    const Frame f = frameOf(state);
    const std::vector<std::uint8_t> bytes = randomFrame(f.inputBytes());
    const std::string path = (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : "/tmp") +
                             "/tintora-bench-" + std::to_string(getpid()) + ".yuv";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        if (file != nullptr)
            std::fclose(file);
        state.SkipWithError("cannot write the frame file");
        return;
    }
    std::fclose(file);
    std::vector<std::uint8_t> input(frameInputBytes(f.width, f.height));
    std::vector<std::uint8_t> output(frameBufferBytes(f.width, f.height));
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        DecodeFrame(fd, output.data(), f.width, f.height, input.data());
        ::close(fd);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    std::remove(path.c_str());
    setCounts(state, f);
}

// Stepping through the last frames of a file over 2 GB long (sparse before them), each frame read
// from its offset: should cost per frame what decodeFromFile costs for a one-frame file.
void decodeLaterFrames(benchmark::State& state) {
    const Frame f = frameOf(state);
    const std::size_t frameBytes = frameInputBytes(f.width, f.height);
    constexpr std::uint64_t kStepped = 4;
    const std::uint64_t frames = (std::uint64_t{2} << 30) / frameBytes + kStepped;
    const std::string path = "/tmp/tintora-bench-long-" + std::to_string(getpid()) + ".yuv";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(frames * frameBytes)) == 0;
    for (std::uint64_t k = frames - kStepped + 1; written && k <= frames; ++k) {
        const std::vector<std::uint8_t> bytes = bench::randomBytes(frameBytes, static_cast<int>(k));
        written =
            ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>((k - 1) * frameBytes)) ==
            static_cast<ssize_t>(bytes.size());
    }
    if (!written) {
        if (fd >= 0)
            ::close(fd);
        std::remove(path.c_str());
        state.SkipWithError("cannot write the long frame file");
        return;
    }
    std::vector<std::uint8_t> input(frameBytes);
    std::vector<std::uint8_t> output(frameBufferBytes(f.width, f.height));
    std::uint64_t step = 0;
    for (auto _ : state) {
        const std::uint64_t frame = frames - kStepped + 1 + step++ % kStepped;
        DecodeFrame(fd, output.data(), f.width, f.height, input.data(), frame, PixelOrder::Uyvy);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    ::close(fd);
    std::remove(path.c_str());
    setCounts(state, f);
}

// A whole frame of each pixel format through convertFramePixels, as a load converts it; the time
// per pixel of I420 and the like is measured against UYVY's.
void convertFormat(benchmark::State& state, PixelOrder order) {
    const Frame f = frameOf(state);
    const PixelFormat& format = pixelFormat(order);
    const std::vector<std::uint8_t> input = randomFrame(frameBytes(format, f.width, f.height));
    std::vector<std::uint8_t> output(f.outputBytes());
    for (auto _ : state) {
        convertFramePixels(format, input.data(), f.width, f.height, 0, f.pixels(), output.data());
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size() + f.outputBytes()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(f.pixels()));
}

// libswscale's name for a format, where it has one.
std::optional<AVPixelFormat> swscaleFormat(PixelOrder order) {
    switch (order) {
        case PixelOrder::Uyvy:
            return AV_PIX_FMT_UYVY422;
        case PixelOrder::Yuy2:
            return AV_PIX_FMT_YUYV422;
        case PixelOrder::Yvyu:
            return AV_PIX_FMT_YVYU422;
        case PixelOrder::I420:
        case PixelOrder::Yv12:  // the same planes, Cr's pointer given first
            return AV_PIX_FMT_YUV420P;
        case PixelOrder::Nv12:
            return AV_PIX_FMT_NV12;
        case PixelOrder::Nv21:
            return AV_PIX_FMT_NV21;
        case PixelOrder::I422:
            return AV_PIX_FMT_YUV422P;
        case PixelOrder::I444:
            return AV_PIX_FMT_YUV444P;
        case PixelOrder::Y800:
            return AV_PIX_FMT_GRAY8;
        case PixelOrder::Y210:
            return AV_PIX_FMT_Y210LE;
        case PixelOrder::P010:
            return AV_PIX_FMT_P010LE;
        case PixelOrder::I010:
            return AV_PIX_FMT_YUV420P10LE;
        case PixelOrder::I210:
            return AV_PIX_FMT_YUV422P10LE;
        case PixelOrder::I410:
            return AV_PIX_FMT_YUV444P10LE;
        default:
            return std::nullopt;
    }
}

// libswscale converting the same frame to RGB24, its planes and strides from the format's row.
void swscaleFormatFrame(benchmark::State& state, PixelOrder order) {
    const Frame f = frameOf(state);
    const PixelFormat& format = pixelFormat(order);
    const std::vector<std::uint8_t> input = randomFrame(frameBytes(format, f.width, f.height));
    std::vector<std::uint8_t> output(f.outputBytes());
    SwsContext* context = bench::toRgb24Context(f.width, f.height, *swscaleFormat(order));
    if (context == nullptr) {
        state.SkipWithError("libswscale refused the conversion");
        return;
    }
    const std::uint8_t* sourcePlanes[3] = {};
    int sourceStrides[3] = {};
    for (int p = 0; p < planeCount(format); ++p) {
        const PlaneSpan span = planeSpan(format, f.width, f.height, p);
        sourcePlanes[p] = input.data() + span.start;
        // Packed frames are one run of groups; each row is half as many groups as pixels.
        sourceStrides[p] =
            static_cast<int>(format.rowsRunOn ? frameBytes(format, f.width, 1) : span.rowBytes);
    }
    if (order == PixelOrder::Yv12) {
        std::swap(sourcePlanes[1], sourcePlanes[2]);
    }
    std::uint8_t* destinationPlanes[1] = {output.data()};
    const int destinationStrides[1] = {f.width * 3};
    for (auto _ : state) {
        sws_scale(context, sourcePlanes, sourceStrides, 0, f.height, destinationPlanes,
                  destinationStrides);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    sws_freeContext(context);
    setCounts(state, f);
}

// One row of each kind for every format and size, named by the format.
[[maybe_unused]] const bool kFormatsRegistered = [] {
    for (const PixelFormat& format : kPixelFormats) {
        const std::string name(format.name);
        for (const bench::Size& size : bench::kSizes) {
            benchmark::RegisterBenchmark(("convertFormat/" + name).c_str(), convertFormat,
                                         format.order)
                ->Args({size.width, size.height})
                ->Unit(benchmark::kMicrosecond);
            if (swscaleFormat(format.order)) {
                benchmark::RegisterBenchmark(("swscaleFormat/" + name).c_str(), swscaleFormatFrame,
                                             format.order)
                    ->Args({size.width, size.height})
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
    return true;
}();

void frameSizes(benchmark::internal::Benchmark* b) {
    b->Args({720, 486})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(convertBest)->Apply(frameSizes);
BENCHMARK_CAPTURE(convertBestMatrix, FIXED, ColourMatrixId::Fixed)->Apply(frameSizes);
BENCHMARK_CAPTURE(convertBestMatrix, BT601L, ColourMatrixId::Bt601Limited)->Apply(frameSizes);
BENCHMARK_CAPTURE(convertBestMatrix, BT601F, ColourMatrixId::Bt601Full)->Apply(frameSizes);
BENCHMARK_CAPTURE(convertBestMatrix, BT709L, ColourMatrixId::Bt709Limited)->Apply(frameSizes);
BENCHMARK_CAPTURE(convertBestMatrix, BT709F, ColourMatrixId::Bt709Full)->Apply(frameSizes);
BENCHMARK_CAPTURE(convertBestMatrix, BT2020L, ColourMatrixId::Bt2020Limited)->Apply(frameSizes);
BENCHMARK_CAPTURE(convertBestMatrix, BT2020F, ColourMatrixId::Bt2020Full)->Apply(frameSizes);
BENCHMARK(convertScalar)->Apply(frameSizes);
BENCHMARK(copyTraffic)->Apply(frameSizes);
BENCHMARK(convertLongDouble)->Apply(frameSizes);
BENCHMARK(convertSwscale)->Apply(frameSizes);
BENCHMARK(decodeFromFile)->Apply(frameSizes);
BENCHMARK(decodeLaterFrames)->Apply(frameSizes);

}  // namespace

BENCHMARK_MAIN();
