// The box-mean reduction and nearest-neighbour magnification of 32-bit pictures.
#include "picture/zoom_kernels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace tintora {

namespace {

// The rounded mean of `sum` over `count` values; a shift where count is a power of two, which
// every whole block of the power-of-two factors is.
std::uint32_t roundedMean(std::uint32_t sum, std::uint32_t count) {
    if (std::has_single_bit(count)) {
        return (sum + count / 2) >> std::countr_zero(count);
    }
    return (sum + count / 2) / count;
}

}  // namespace

void reduceBoxMean(const std::uint32_t* picture, std::size_t stride, std::int32_t width,
                   std::int32_t height, int factor, std::uint32_t* out, std::size_t outStride) {
    const std::int32_t outWidth = reducedLength(width, factor);
    const std::int32_t outHeight = reducedLength(height, factor);
    // Sums of one row of blocks, three channels each; at most 32 x 32 x 255 fits easily.
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(outWidth) * 3);
    for (std::int32_t blockY = 0; blockY < outHeight; ++blockY) {
        const std::int32_t firstRow = blockY * factor;
        const std::int32_t rows = std::min(factor, height - firstRow);
        std::fill(sums.begin(), sums.end(), 0u);
        for (std::int32_t y = firstRow; y < firstRow + rows; ++y) {
            const std::uint32_t* row = picture + stride * static_cast<std::size_t>(y);
            std::uint32_t* sum = sums.data();
            for (std::int32_t x = 0; x < width; x += factor, sum += 3) {
                const std::int32_t end = std::min(x + factor, width);
                std::uint32_t red = 0;
                std::uint32_t green = 0;
                std::uint32_t blue = 0;
                for (std::int32_t i = x; i < end; ++i) {
                    const std::uint32_t pixel = row[i];
                    red += (pixel >> 16) & 0xFF;
                    green += (pixel >> 8) & 0xFF;
                    blue += pixel & 0xFF;
                }
                sum[0] += red;
                sum[1] += green;
                sum[2] += blue;
            }
        }
        std::uint32_t* outRow = out + outStride * static_cast<std::size_t>(blockY);
        for (std::int32_t blockX = 0; blockX < outWidth; ++blockX) {
            const auto columns =
                static_cast<std::uint32_t>(std::min(factor, width - blockX * factor));
            const std::uint32_t count = columns * static_cast<std::uint32_t>(rows);
            const std::uint32_t* sum = sums.data() + static_cast<std::size_t>(blockX) * 3;
            outRow[blockX] = 0xFF000000u | roundedMean(sum[0], count) << 16 |
                             roundedMean(sum[1], count) << 8 | roundedMean(sum[2], count);
        }
    }
}

void magnifyNearest(const std::uint32_t* picture, std::size_t stride, int factor, std::int64_t left,
                    std::int64_t top, std::int32_t width, std::int32_t height, std::uint32_t* out,
                    std::size_t outStride) {
    if (width <= 0 || height <= 0) {
        return;
    }
    if (factor == 1) {
        // At actual size each row is a plain copy.
        for (std::int32_t j = 0; j < height; ++j) {
            std::memcpy(out + outStride * static_cast<std::size_t>(j),
                        picture + stride * static_cast<std::size_t>(top + j) + left,
                        static_cast<std::size_t>(width) * sizeof(std::uint32_t));
        }
        return;
    }
    const std::uint32_t* previous = nullptr;
    std::int64_t previousSourceRow = -1;
    for (std::int32_t j = 0; j < height; ++j) {
        std::uint32_t* outRow = out + outStride * static_cast<std::size_t>(j);
        const std::int64_t sourceRow = (top + j) / factor;
        if (sourceRow == previousSourceRow) {
            // Every row of a block is the same: copy the one above.
            std::memcpy(outRow, previous, static_cast<std::size_t>(width) * sizeof(std::uint32_t));
            continue;
        }
        const std::uint32_t* source =
            picture + stride * static_cast<std::size_t>(sourceRow) + left / factor;
        // The first picture pixel may be partly left of the region.
        std::int32_t run = static_cast<std::int32_t>(factor - left % factor);
        std::int32_t i = 0;
        if (factor == 2) {
            // The commonest magnification, two values at a time in a loop the compiler widens.
            if (run == 1) {
                outRow[i++] = *source++;
            }
            for (; i + 1 < width; i += 2) {
                const std::uint64_t value = *source++;
                const std::uint64_t pair = value | value << 32;
                std::memcpy(outRow + i, &pair, sizeof pair);
            }
            if (i < width) {
                outRow[i] = *source;
            }
            previous = outRow;
            previousSourceRow = sourceRow;
            continue;
        }
        while (i < width) {
            const std::uint32_t value = *source++;
            const std::int32_t end = std::min(i + run, width);
            for (; i < end; ++i) {
                outRow[i] = value;
            }
            run = factor;
        }
        previous = outRow;
        previousSourceRow = sourceRow;
    }
}

}  // namespace tintora
