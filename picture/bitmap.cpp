// The 24-bit bitmap and MakeBitmap, which turns the R, G, B frame buffer into B, G, R rows.
#include "picture/bitmap.h"

#include <cstring>
#include <stdexcept>

#include "picture/swap_kernels.h"

namespace tintora {

Bitmap::Bitmap(std::int32_t width, std::int32_t height) : width_(width), height_(height) {
    if (width < 0 || height < 0) {
        throw std::invalid_argument("bitmap size below zero");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    stride_ = bitmapStride(width);
    // Pixel bytes are left for the builder to fill; only the padding is cleared here, so that a
    // full frame is not written twice.
    bits_.reset(new std::uint8_t[stride_ * static_cast<std::size_t>(height)]);
    if (stride_ != rowBytes) {
        for (std::int32_t y = 0; y < height; ++y) {
            std::memset(row(y) + rowBytes, 0, stride_ - rowBytes);
        }
    }
}

std::unique_ptr<Bitmap> MakeBitmap(const std::uint8_t* frameBuffer, std::int32_t width,
                                   std::int32_t height) {
    auto bitmap = std::make_unique<Bitmap>(width, height);
    const auto pixels = static_cast<std::size_t>(width);
    const SwapKernel swapRow = bestSwapKernel();
    const std::uint8_t* source = frameBuffer;
    for (std::int32_t y = 0; y < height; ++y) {
        swapRow(source, bitmap->row(y), pixels);
        source += pixels * 3;
    }
    return bitmap;
}

}  // namespace tintora
