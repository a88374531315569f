// Kernels that build UYVY groups from the rows of planar and semi-planar frames, so that the
// packed kernels convert them, and the choice of one for this CPU.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/kernel_choice.h"

namespace tintora {

// Each writes (pixels + 1) / 2 groups Cb Y0 Cr Y1 for `pixels` pixels, reading pixels Y samples
// and (pixels + 1) / 2 chroma samples or pairs; with an odd count the last group's Y1 repeats its
// Y0, so that no byte past the row is read.
struct InterleaveKernels {
    // From a row of Y and rows of Cb and Cr, one sample of each for every two pixels.
    void (*planar)(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                   std::uint8_t* uyvy, std::size_t pixels);
    // From a row of Y and a row of chroma pairs, Cb first (or Cr first when `swapped`).
    void (*pairs)(const std::uint8_t* y, const std::uint8_t* chroma, bool swapped,
                  std::uint8_t* uyvy, std::size_t pixels);
    // From Y alone, every Cb and Cr being `chroma`.
    void (*luma)(const std::uint8_t* y, std::uint8_t chroma, std::uint8_t* uyvy,
                 std::size_t pixels);
    // From rows of Y, Cb and Cr with a sample for every pixel: two runs of groups for the same
    // pixel pairs, the first with the chroma of each pair's first pixel, the second with that of
    // its second (with an odd count the last group of both takes its one pixel's chroma).
    void (*own)(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                std::uint8_t* firstChroma, std::uint8_t* secondChroma, std::size_t pixels);
    // Copies the R, G, B of every second pixel (1, 3, 5, ...) of `pixels` pixels from `from`.
    void (*secondPixels)(std::uint8_t* rgb, const std::uint8_t* from, std::size_t pixels);
};

// A row of the family's table: "scalar", "sse2", "avx2".
using InterleaveKernelInfo = KernelRow<InterleaveKernels>;

// Every set of kernels built into this program, the portable scalar one first.
std::span<const InterleaveKernelInfo> interleaveKernels();

// The fastest supported set, chosen once from the CPU's features.
const InterleaveKernels& bestInterleaveKernels();

}  // namespace tintora
