// Finds one pixel's Y, Cb and Cr among a raw frame's groups.
#include "format/pixel_sample.h"

#include <cstddef>

namespace tintora {

PixelSample pixelSample(const std::uint8_t* frameBytes, std::int32_t width, std::int32_t x,
                        std::int32_t y, PixelOrder order) {
    const std::size_t pixel =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    const std::uint8_t* group = frameBytes + groupOffset(pixel);
    const GroupLayout layout = groupLayout(order);
    return {group[pixel % 2 == 0 ? layout.y0 : layout.y1], group[layout.cb], group[layout.cr]};
}

}  // namespace tintora
