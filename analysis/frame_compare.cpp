// Comparing two frames: squared errors per plane, MSE and PSNR, and the difference picture.
#include "analysis/frame_compare.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "colour/conversion.h"

namespace tintora {

PlaneErrors planeErrorsOfPositions(const PositionSums& sums, PixelOrder order) {
    const GroupLayout layout = groupLayout(order);
    return {sums[static_cast<std::size_t>(layout.y0)] + sums[static_cast<std::size_t>(layout.y1)],
            sums[static_cast<std::size_t>(layout.cb)], sums[static_cast<std::size_t>(layout.cr)]};
}

PlaneErrors planeErrors(const std::uint8_t* a, const std::uint8_t* b, std::size_t pixelCount,
                        PixelOrder order) {
    const std::size_t groups = (pixelCount + 1) / 2;
    PositionSums sums{};
    bestSquaredErrorKernel()(a, b, groups, sums);
    if (pixelCount % 2 != 0) {
        // The kernel took the last group's second Y too; it belongs to no pixel.
        const auto last = 4 * (groups - 1) + static_cast<std::size_t>(groupLayout(order).y1);
        const int d = int{a[last]} - int{b[last]};
        sums[last % 4] -= static_cast<std::uint64_t>(d * d);
    }
    return planeErrorsOfPositions(sums, order);
}

double psnrOfMse(double mse) {
    if (mse == 0) {
        return std::numeric_limits<double>::infinity();
    }
    return 10 * std::log10(255.0 * 255.0 / mse);
}

PlanePsnr planePsnr(const PlaneErrors& errors, std::size_t pixelCount, std::uint64_t frames) {
    // The mean of the frames' MSEs is the total squared error over all their samples, since
    // every frame has the same number of samples.
    const double lumaSamples = static_cast<double>(pixelCount) * static_cast<double>(frames);
    const double chromaSamples =
        static_cast<double>((pixelCount + 1) / 2) * static_cast<double>(frames);
    return {psnrOfMse(static_cast<double>(errors.y) / lumaSamples),
            psnrOfMse(static_cast<double>(errors.cb) / chromaSamples),
            psnrOfMse(static_cast<double>(errors.cr) / chromaSamples)};
}

std::string formatPsnr(double psnr) {
    if (std::isinf(psnr)) {
        return "inf";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", psnr);
    return text;
}

void differencePicture(const std::uint8_t* rgbA, const std::uint8_t* rgbB, std::uint8_t* out,
                       std::size_t bytes) {
    // A plain loop the compiler vectorises; only pictures asked for are made.
    for (std::size_t i = 0; i < bytes; ++i) {
        out[i] = static_cast<std::uint8_t>(ClampByte(128 + 4 * (int{rgbA[i]} - int{rgbB[i]})));
    }
}

}  // namespace tintora
