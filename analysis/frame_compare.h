// Comparing two frames: squared errors per plane, MSE and PSNR, and the difference picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/squared_error_kernels.h"
#include "format/pixel_format.h"

namespace tintora {

// Sums of squared differences of two frames' Y, Cb and Cr samples.
struct PlaneErrors {
    std::uint64_t y = 0;
    std::uint64_t cb = 0;
    std::uint64_t cr = 0;

    PlaneErrors& operator+=(const PlaneErrors& other) {
        y += other.y;
        cb += other.cb;
        cr += other.cr;
        return *this;
    }
    bool operator==(const PlaneErrors&) const = default;
    bool zero() const { return y == 0 && cb == 0 && cr == 0; }
};

// PSNRs in dB of the three planes; +infinity where the samples are equal.
struct PlanePsnr {
    double y;
    double cb;
    double cr;
};

// The planes' errors from sums by byte position, placed by the order's group layout.
PlaneErrors planeErrorsOfPositions(const PositionSums& sums, PixelOrder order);

// The squared errors of two packed frames of pixelCount pixels in the given order, over the
// (pixelCount + 1) / 2 groups each holds: Y of every pixel, Cb and Cr once per group. An odd
// count's last group holds a second Y for no pixel; it does not count. Uses the fastest kernel.
PlaneErrors planeErrors(const std::uint8_t* a, const std::uint8_t* b, std::size_t pixelCount,
                        PixelOrder order);

// PSNR = 10 log10(255^2 / mse); +infinity for an MSE of 0.
double psnrOfMse(double mse);

// The PSNRs of the mean MSE of `frames` frames of pixelCount pixels whose squared errors add up
// to `errors` (for one frame, that frame's PSNRs). Y has pixelCount samples a frame, Cb and Cr
// (pixelCount + 1) / 2 each.
PlanePsnr planePsnr(const PlaneErrors& errors, std::size_t pixelCount, std::uint64_t frames = 1);

// A PSNR as shown to users: two decimals ("34.57"), or "inf".
std::string formatPsnr(double psnr);

// The difference picture of two RGB frame buffers of `bytes` bytes: each byte
// clamp(128 + 4 (a - b), 0, 255). out may be either input.
void differencePicture(const std::uint8_t* rgbA, const std::uint8_t* rgbB, std::uint8_t* out,
                       std::size_t bytes);

}  // namespace tintora
