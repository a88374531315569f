// Comparing two frames: squared errors per plane, MSE and PSNR, and the difference picture.
#pragma once

#include <array>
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

// PSNRs in dB of the three planes; +infinity where the samples are equal. A format without
// chroma samples has only the Y value.
struct PlanePsnr {
    double y;
    double cb;
    double cr;
    bool chroma = true;
};

// Adds (a[i] - b[i])^2 over the bytes i < `bytes` to sums[i % 4], exactly: whole groups by the
// fastest kernel, the rest one by one.
void addPositionSums(const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes,
                     PositionSums& sums);

// The squared errors of the stored samples of two frames of one format, gathered plane by plane
// from runs of the frames' bytes, so that no frame need be held whole. Each plane's runs come in
// order, every run but its last a multiple of 4 bytes long (of the word, for samples in words of
// 4 bytes).
class FrameErrorSums {
  public:
    FrameErrorSums(const PixelFormat& format, std::int32_t width, std::int32_t height);

    // Adds bytes done .. done + bytes - 1 of plane `plane` of both frames.
    void add(int plane, std::size_t done, const std::uint8_t* a, const std::uint8_t* b,
             std::size_t bytes);
    PlaneErrors errors() const;

  private:
    const PixelFormat& format_;
    std::array<PlaneSpan, 3> planes_{};
    SampleCounts counts_;
    std::array<PositionSums, 3> sums_{};
    // Bytes of a plane's last group that hold no sample (the second Y of a packed frame with an
    // odd pixel count), taken out again; the last run holds the whole last group.
    PlaneErrors unheld_;
    // Samples wider than a byte are summed one by one, here.
    void addWide(int plane, std::size_t done, const std::uint8_t* a, const std::uint8_t* b,
                 std::size_t bytes);
    std::size_t width_;
    PlaneErrors wide_;
};

// The squared errors of two whole frames of the given format.
PlaneErrors planeErrors(const PixelFormat& format, const std::uint8_t* a, const std::uint8_t* b,
                        std::int32_t width, std::int32_t height);

// PSNR = 10 log10(peak^2 / mse), peak being the largest sample value; +infinity for an MSE of 0.
double psnrOfMse(double mse, int peak = 255);

// The PSNRs of the mean MSE of `frames` frames of pixelCount pixels whose squared errors add up
// to `errors` (for one frame, that frame's PSNRs). Y has pixelCount samples a frame, Cb and Cr
// (pixelCount + 1) / 2 each.
PlanePsnr planePsnr(const PlaneErrors& errors, std::size_t pixelCount, std::uint64_t frames = 1);

// The same for frames holding the given samples of each plane, whose values run to `peak` (255
// for 8-bit samples, 1023 for 10-bit ones); no chroma samples give a PSNR of Y alone.
PlanePsnr planePsnr(const PlaneErrors& errors, const SampleCounts& samples, int peak,
                    std::uint64_t frames = 1);

// A PSNR as shown to users: two decimals ("34.57"), or "inf".
std::string formatPsnr(double psnr);

// The difference picture of two RGB frame buffers of `bytes` bytes: each byte
// clamp(128 + 4 (a - b), 0, 255). out may be either input.
void differencePicture(const std::uint8_t* rgbA, const std::uint8_t* rgbB, std::uint8_t* out,
                       std::size_t bytes);

}  // namespace tintora
