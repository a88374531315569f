// The B, G, R to 32-bit 0xFFRRGGBB row kernels this build holds, the choice of one for this CPU,
// and filling a 32-bit image from a bitmap with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/kernel_choice.h"

namespace tintora {

class Bitmap;

// Writes `pixels` B, G, R triples from bgr to out as 32-bit 0xFFRRGGBB values (in memory on this
// little-endian machine: B, G, R, 0xFF). Reads exactly pixels * 3 bytes and writes exactly
// `pixels` values; the two ranges must not overlap. The input may have any alignment.
using ExpandKernel = void (*)(const std::uint8_t* bgr, std::uint32_t* out, std::size_t pixels);

// A row of the family's table: "scalar", "ssse3", "avx2", "avx512".
using ExpandKernelInfo = KernelRow<ExpandKernel>;

// Every expand kernel built into this program, the portable scalar one first.
std::span<const ExpandKernelInfo> expandKernels();

// The fastest supported expand kernel, chosen once from the CPU's features.
ExpandKernel bestExpandKernel();

// The portable kernel.
void expandBgrRowScalar(const std::uint8_t* bgr, std::uint32_t* out, std::size_t pixels);

// The same for R, G, B triples, as a frame buffer holds them: the kernels built in (scalar first),
// the portable one, and the call through the fastest this CPU runs.
std::span<const ExpandKernelInfo> expandRgbKernels();
void expandRgbRowScalar(const std::uint8_t* rgb, std::uint32_t* out, std::size_t pixels);
void expandRgbRow(const std::uint8_t* rgb, std::uint32_t* out, std::size_t pixels);

// Fills the top bitmap.height() rows of a caller's image of 32-bit 0xFFRRGGBB pixels with the
// bitmap's pixels, top row first. Each image row starts `imageStride` bytes after the one above;
// the image must hold at least bitmap.width() pixels a row, every row 4-byte aligned. Writes
// nothing past each row's first bitmap.width() pixels.
void expandBitmap(const Bitmap& bitmap, std::uint8_t* image, std::size_t imageStride);

}  // namespace tintora
