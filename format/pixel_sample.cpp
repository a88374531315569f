// Finds one pixel's Y, Cb and Cr among a raw frame's bytes.
#include "format/pixel_sample.h"

namespace tintora {

PixelSample pixelSample(const PixelFormat& format, const std::uint8_t* frameBytes,
                        std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y) {
    const SampleOffsets at = sampleOffsets(format, width, height, x, y);
    const int luma = sampleValue(format, frameBytes + at.y, at.yField);
    if (!holdsChroma(format))
        return {luma, format.absentChroma, format.absentChroma, false};
    return {luma, sampleValue(format, frameBytes + at.cb, at.cbField),
            sampleValue(format, frameBytes + at.cr, at.crField)};
}

PixelSample pixelSample(const std::uint8_t* frameBytes, std::int32_t width, std::int32_t x,
                        std::int32_t y, PixelOrder order) {
    // Rows run on, so the height plays no part in where the samples lie.
    return pixelSample(pixelFormat(order), frameBytes, width, y + 1, x, y);
}

}  // namespace tintora
