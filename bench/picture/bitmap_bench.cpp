// Speed of building B, G, R bitmap rows from an R, G, B frame: each swap kernel this CPU runs,
// MakeBitmap itself (with its allocation), and a memcpy of the same bytes; and the save command,
// through its batch buffer, beside building the whole bitmap and writing that.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "picture/bitmap.h"
#include "picture/bmp_file.h"
#include "picture/swap_kernels.h"

namespace {

using tintora::bench::kSizes;
using tintora::bench::Size;

// One RGB frame of random bytes and a bitmap of its size to swap it into.
struct Frame {
    explicit Frame(const Size& size)
        : rgb(tintora::bench::randomBytes(
              static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 3, 5)),
          bitmap(size.width, size.height) {}
    std::vector<std::uint8_t> rgb;
    tintora::Bitmap bitmap;
};

void countBytes(benchmark::State& state, const Frame& f) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(f.rgb.size()));
}

// One kernel over every row into a bitmap made once.
void runSwap(benchmark::State& state, tintora::SwapKernel kernel, Size size) {
    Frame f(size);
    const auto rowBytes = static_cast<std::size_t>(size.width) * 3;
    for (auto _ : state) {
        for (int y = 0; y < size.height; ++y) {
            kernel(f.rgb.data() + rowBytes * static_cast<std::size_t>(y), f.bitmap.row(y),
                   static_cast<std::size_t>(size.width));
        }
        benchmark::ClobberMemory();
    }
    countBytes(state, f);
}

// The floor for the swap: the same rows copied unchanged.
void runMemcpy(benchmark::State& state, Size size) {
    Frame f(size);
    const auto rowBytes = static_cast<std::size_t>(size.width) * 3;
    for (auto _ : state) {
        for (int y = 0; y < size.height; ++y) {
            std::memcpy(f.bitmap.row(y), f.rgb.data() + rowBytes * static_cast<std::size_t>(y),
                        rowBytes);
        }
        benchmark::ClobberMemory();
    }
    countBytes(state, f);
}

// MakeBitmap as the viewer calls it: a new bitmap each time, freed after use.
void runMakeBitmap(benchmark::State& state, Size size) {
    Frame f(size);
    for (auto _ : state) {
        auto bitmap = tintora::MakeBitmap(f.rgb.data(), size.width, size.height);
        benchmark::DoNotOptimize(bitmap->bits());
    }
    countBytes(state, f);
}

// Saving to a file in the temporary folder (page cache, so the conversion and copying dominate):
// the save command as it is, or the whole bitmap built first and written in gathered row writes.
void runSave(benchmark::State& state, Size size, bool wholeBitmap) {
    Frame f(size);
    const std::string file =
        (std::filesystem::temp_directory_path() / "tintora-save-bench.bmp").string();
    for (auto _ : state) {
        if (wholeBitmap) {
            tintora::saveBitmapAsBmp(*tintora::MakeBitmap(f.rgb.data(), size.width, size.height),
                                     file);
        } else {
            tintora::saveFrameAsBmp(f.rgb.data(), size.width, size.height, file);
        }
    }
    std::remove(file.c_str());
    countBytes(state, f);
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const Size& size : kSizes) {
        const std::string suffix = std::string("/") + size.name;
        for (const tintora::SwapKernelInfo& k : tintora::swapKernels()) {
            if (k.supported) {
                benchmark::RegisterBenchmark(("swap/" + std::string(k.name) + suffix).c_str(),
                                             runSwap, k.run, size)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
        benchmark::RegisterBenchmark(("swap/memcpy" + suffix).c_str(), runMemcpy, size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("MakeBitmap" + suffix).c_str(), runMakeBitmap, size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("save/batched" + suffix).c_str(), runSave, size, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("save/wholeBitmap" + suffix).c_str(), runSave, size, true)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
