// Speed of each conversion kernel this CPU runs, in each byte order and under each standard colour
// matrix, beside a memcpy of the same traffic and libswscale.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "colour/convert_kernels.h"

namespace {

using tintora::bench::kSizes;
using tintora::bench::Size;

// One frame of UYVY input (the same random bytes on every run) and room for its RGB output.
struct Buffers {
    explicit Buffers(const Size& size)
        : pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)),
          input(tintora::bench::randomBytes(pixels * 2, 99)),
          output(pixels * 3) {}
    std::size_t pixels;
    std::vector<std::uint8_t> input;
    std::vector<std::uint8_t> output;
};

void countTraffic(benchmark::State& state, const Buffers& b) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(b.input.size() + b.output.size()));
}

void runKernel(benchmark::State& state, tintora::ConvertKernel kernel, Size size) {
    Buffers b(size);
    for (auto _ : state) {
        kernel(b.input.data(), b.output.data(), b.pixels);
        benchmark::DoNotOptimize(b.output.data());
        benchmark::ClobberMemory();
    }
    countTraffic(state, b);
}

// A kernel's ordered entry for YUY2, YVYU or VYUY; each should stay within 1.25 x of the time the
// same kernel takes for UYVY.
void runOrderedKernel(benchmark::State& state, tintora::OrderedConvertKernel kernel,
                      tintora::PixelOrder order, Size size) {
    Buffers b(size);
    for (auto _ : state) {
        kernel(b.input.data(), b.output.data(), b.pixels, order);
        benchmark::DoNotOptimize(b.output.data());
        benchmark::ClobberMemory();
    }
    countTraffic(state, b);
}

// A standard matrix's kernel for UYVY; each should stay within 1.5 x of the time the fixed
// coefficients' best kernel takes.
void runMatrixKernel(benchmark::State& state, tintora::MatrixConvertKernel kernel,
                     tintora::ColourMatrixId matrix, Size size) {
    Buffers b(size);
    const tintora::MatrixTerms& terms = tintora::matrixTerms(tintora::colourMatrix(matrix));
    for (auto _ : state) {
        kernel(b.input.data(), b.output.data(), b.pixels, tintora::PixelOrder::Uyvy, terms);
        benchmark::DoNotOptimize(b.output.data());
        benchmark::ClobberMemory();
    }
    countTraffic(state, b);
}

// The floor for any converter: read the input once, write every output byte once.
void runMemcpyProxy(benchmark::State& state, Size size) {
    Buffers b(size);
    for (auto _ : state) {
        tintora::bench::copyTraffic(b.input, b.output);
        benchmark::DoNotOptimize(b.output.data());
        benchmark::ClobberMemory();
    }
    countTraffic(state, b);
}

// libswscale's UYVY422 to RGB24 at the same size, nearest-point scaling, one thread.
void runSwscale(benchmark::State& state, Size size) {
    Buffers b(size);
    SwsContext* context = tintora::bench::uyvyToRgb24Context(size.width, size.height);
    if (context == nullptr) {
        state.SkipWithError("libswscale cannot set up this conversion");
        return;
    }
    const std::uint8_t* const source[1] = {b.input.data()};
    const int sourceStride[1] = {size.width * 2};
    std::uint8_t* const destination[1] = {b.output.data()};
    const int destinationStride[1] = {size.width * 3};
    for (auto _ : state) {
        sws_scale(context, source, sourceStride, 0, size.height, destination, destinationStride);
        benchmark::DoNotOptimize(b.output.data());
        benchmark::ClobberMemory();
    }
    sws_freeContext(context);
    countTraffic(state, b);
}

// Registered at start-up, beside the program's other benchmarks: one per supported kernel and size.
[[maybe_unused]] const bool kRegistered = [] {
    for (const Size& size : kSizes) {
        const std::string suffix = std::string("/") + size.name;
        for (const tintora::KernelInfo& k : tintora::convertKernels()) {
            if (k.supported) {
                benchmark::RegisterBenchmark(("kernels/" + std::string(k.name) + suffix).c_str(),
                                             runKernel, k.run, size)
                    ->Unit(benchmark::kMillisecond);
                // The packed orders' kernels; the planar formats run through decode_bench.
                for (const tintora::PixelFormat& format : tintora::kPixelFormats) {
                    const tintora::PixelOrder order = format.order;
                    if (order == tintora::PixelOrder::Uyvy ||
                        format.family != tintora::ConvertFamily::PackedGroups)
                        continue;
                    const std::string name = "kernels/" + std::string(k.name) + "_" +
                                             std::string(tintora::pixelOrderName(order)) + suffix;
                    benchmark::RegisterBenchmark(name.c_str(), runOrderedKernel, k.runOrdered,
                                                 order, size)
                        ->Unit(benchmark::kMillisecond);
                }
            }
        }
        for (const auto& k : tintora::matrixConvertKernels()) {
            if (!k.supported)
                continue;
            for (const tintora::ColourMatrix& matrix : tintora::kColourMatrices) {
                if (matrix.fixed())
                    continue;
                const std::string name = "kernels/" + std::string(k.name) + "_" +
                                         std::string(matrix.settingsValue) + suffix;
                benchmark::RegisterBenchmark(name.c_str(), runMatrixKernel, k.run, matrix.id, size)
                    ->Unit(benchmark::kMillisecond);
            }
        }
        benchmark::RegisterBenchmark(("kernels/memcpy_proxy" + suffix).c_str(), runMemcpyProxy,
                                     size)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("kernels/swscale" + suffix).c_str(), runSwscale, size)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
