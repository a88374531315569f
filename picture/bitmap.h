// A 24-bit device-independent bitmap, and building one from an RGB frame buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tintora {

// Bytes of one bitmap row of `width` pixels: three per pixel, padded to a multiple of 4.
constexpr std::size_t bitmapStride(std::int32_t width) {
    return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
}

// Rows reached by number (0 is the top row), B, G, R per pixel, each row padded with zero bytes
// to a multiple of 4 bytes.
class Bitmap {
  public:
    // The padding is zeroed; the pixel bytes are left for the caller to fill. Throws
    // std::invalid_argument for a size below zero.
    Bitmap(std::int32_t width, std::int32_t height);
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::size_t stride() const { return stride_; }
    std::uint8_t* row(std::int32_t y) {
        return bits_.get() + stride_ * static_cast<std::size_t>(y);
    }
    const std::uint8_t* row(std::int32_t y) const {
        return bits_.get() + stride_ * static_cast<std::size_t>(y);
    }
    const std::uint8_t* bits() const { return bits_.get(); }

  private:
    std::int32_t width_;
    std::int32_t height_;
    std::size_t stride_;
    std::unique_ptr<std::uint8_t[]> bits_;
};

// Builds a new bitmap from width x height R, G, B pixels, top row first, no row padding.
std::unique_ptr<Bitmap> MakeBitmap(const std::uint8_t* frameBuffer, std::int32_t width,
                                   std::int32_t height);

}  // namespace tintora
