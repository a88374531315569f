// Speed of each 10-bit kernel this CPU runs, under the fixed coefficients and a standard matrix,
// beside the best UYVY kernel on a frame of the same size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "colour/conversion.h"
#include "colour/wide_conversion.h"

namespace {

using tintora::bench::Size;

constexpr Size kUhd{"3840x2160", 3840, 2160};

// The groups a 10-bit format's rows are unpacked into run 1536 pixels at a time through a buffer
// that stays in the cache; the rows below either read one such run over and over ("cached") or
// a whole frame of groups from memory ("frame").
constexpr std::size_t kRunPixels = 1536;

std::size_t pixelsOf(const Size& size) {
    return static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
}

// Random 10-bit samples, the same on every run.
std::vector<std::uint16_t> randomSamples(std::size_t count) {
    const std::vector<std::uint8_t> bytes = tintora::bench::randomBytes(count * 2, 1010);
    std::vector<std::uint16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::uint16_t>((bytes[2 * i] | bytes[2 * i + 1] << 8) & 1023);
    }
    return samples;
}

void setCounts(benchmark::State& state, std::size_t pixels) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(pixels));
}

// A whole frame of 10-bit groups into RGB.
void wideFrame(benchmark::State& state, tintora::WideConvertKernel kernel,
               tintora::ColourMatrixId matrix) {
    const std::size_t pixels = pixelsOf(kUhd);
    const std::vector<std::uint16_t> groups = randomSamples(pixels * 2);
    std::vector<std::uint8_t> rgb(pixels * 3);
    const tintora::ColourMatrix& m = tintora::colourMatrix(matrix);
    for (auto _ : state) {
        kernel(groups.data(), rgb.data(), pixels, m);
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    setCounts(state, pixels);
}

// A frame's worth of pixels from one run of groups in the cache, as the 10-bit formats' converter
// feeds the kernel, into a whole frame of RGB.
void wideCached(benchmark::State& state, tintora::WideConvertKernel kernel,
                tintora::ColourMatrixId matrix) {
    const std::size_t pixels = pixelsOf(kUhd);
    const std::vector<std::uint16_t> groups = randomSamples(kRunPixels * 2);
    std::vector<std::uint8_t> rgb(pixels * 3);
    const tintora::ColourMatrix& m = tintora::colourMatrix(matrix);
    for (auto _ : state) {
        for (std::size_t done = 0; done < pixels; done += kRunPixels) {
            kernel(groups.data(), rgb.data() + done * 3, std::min(kRunPixels, pixels - done), m);
        }
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    setCounts(state, pixels);
}

// convertWideGroups() itself, the best kernel through the choice made once, on a whole frame.
void wideBest(benchmark::State& state, tintora::ColourMatrixId matrix) {
    const std::size_t pixels = pixelsOf(kUhd);
    const std::vector<std::uint16_t> groups = randomSamples(pixels * 2);
    std::vector<std::uint8_t> rgb(pixels * 3);
    const tintora::ColourMatrix& m = tintora::colourMatrix(matrix);
    for (auto _ : state) {
        tintora::convertWideGroups(groups.data(), rgb.data(), pixels, m);
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    setCounts(state, pixels);
}

// The best UYVY kernel on a frame of the same size: the yardstick of the 10-bit rows.
void uyvyFrame(benchmark::State& state) {
    const std::size_t pixels = pixelsOf(kUhd);
    const std::vector<std::uint8_t> uyvy = tintora::bench::randomBytes(pixels * 2, 1010);
    std::vector<std::uint8_t> rgb(pixels * 3);
    for (auto _ : state) {
        tintora::convertPixels(uyvy.data(), rgb.data(), pixels);
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    setCounts(state, pixels);
}

[[maybe_unused]] const bool kRegistered = [] {
    const std::string suffix = std::string("/") + kUhd.name;
    benchmark::RegisterBenchmark(("wide/uyvy_best" + suffix).c_str(), uyvyFrame)
        ->Unit(benchmark::kMillisecond);
    for (const tintora::ColourMatrixId id :
         {tintora::ColourMatrixId::Fixed, tintora::ColourMatrixId::Bt709Limited}) {
        const std::string name(tintora::colourMatrix(id).settingsValue);
        benchmark::RegisterBenchmark(("wide/convertWideGroups_" + name + suffix).c_str(), wideBest,
                                     id)
            ->Unit(benchmark::kMillisecond);
    }
    for (const auto& kernel : tintora::wideConvertKernels()) {
        if (!kernel.supported)
            continue;
        for (const tintora::ColourMatrixId id :
             {tintora::ColourMatrixId::Fixed, tintora::ColourMatrixId::Bt709Limited,
              tintora::ColourMatrixId::Bt709Full}) {
            const std::string name = std::string(kernel.name) + "_" +
                                     std::string(tintora::colourMatrix(id).settingsValue);
            benchmark::RegisterBenchmark(("wide/frame/" + name + suffix).c_str(), wideFrame,
                                         kernel.run, id)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("wide/cached/" + name + suffix).c_str(), wideCached,
                                         kernel.run, id)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace
