// Test support: the BMP file of an R, G, B frame written out by hand, as a model to compare with.
#pragma once

#include <cstdint>
#include <vector>

namespace tintora::test {

// The 54-byte header (file size, offset 54, info header 40, width, height, 1 plane, 24 bits,
// image size, the rest 0), then the rows bottom one first, each pixel B, G, R, each row padded
// with zeros to a multiple of 4 bytes.
inline std::vector<std::uint8_t> bmpFileOf(const std::vector<std::uint8_t>& rgb, std::int32_t width,
                                           std::int32_t height) {
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    const std::uint32_t stride = (w * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> bmp;
    const auto put = [&bmp](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            // Bytes past the value's four are 0: a shift by 32 or more would be undefined.
            bmp.push_back(static_cast<std::uint8_t>(i < 4 ? value >> (8 * i) : 0));
        }
    };
    bmp = {'B', 'M'};
    put(54 + stride * h, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(w, 4);
    put(h, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(stride * h, 4);
    put(0, 16);
    for (std::uint32_t row = h; row-- > 0;) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* pixel = &rgb[(row * w + x) * 3];
            bmp.insert(bmp.end(), {pixel[2], pixel[1], pixel[0]});
        }
        bmp.resize(bmp.size() + (stride - w * 3), 0);
    }
    return bmp;
}

}  // namespace tintora::test
