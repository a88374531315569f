// Tests of the 10-bit frames' conversion over whole rows: every 10-bit format at widths that fill
// the unpackers' wide steps and leave pieces over, converted whole and from any even pixel,
// against the exact reference of each pixel's stored samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "colour/conversion.h"
#include "colour/wide_conversion.h"
#include "format/pixel_format.h"
#include "format/pixel_sample.h"

namespace tintora {
namespace {

struct WideFrameCase {
    std::string name;
    PixelOrder order;
    std::int32_t width;
    std::int32_t height;
};

class WideFrames : public ::testing::TestWithParam<WideFrameCase> {};

TEST_P(WideFrames, ConvertEachPixelsOwnSamples) {
    const WideFrameCase& c = GetParam();
    const PixelFormat& format = pixelFormat(c.order);
    std::mt19937 random(11);
    std::vector<std::uint8_t> frame(frameBytes(format, c.width, c.height));
    for (auto& byte : frame)
        byte = static_cast<std::uint8_t>(random());
    const std::size_t pixels =
        static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
    for (const ColourMatrixId id : {ColourMatrixId::Fixed, ColourMatrixId::Bt709Limited}) {
        const ColourMatrix& matrix = colourMatrix(id);
        std::vector<std::uint8_t> want;
        for (std::int32_t y = 0; y < c.height; ++y) {
            for (std::int32_t x = 0; x < c.width; ++x) {
                const PixelSample s = pixelSample(format, frame.data(), c.width, c.height, x, y);
                const auto rgb = wideReferencePixel(matrix, s.y, s.cb, s.cr);
                want.insert(want.end(), rgb.begin(), rgb.end());
            }
        }
        std::vector<std::uint8_t> whole(pixels * 3);
        convertFramePixels(format, frame.data(), c.width, c.height, 0, pixels, whole.data(),
                           matrix);
        ASSERT_EQ(whole, want) << matrix.settingsValue;
        // Runs from even pixels within rows, across row ends, and of odd lengths; with an odd
        // width, pixel W + 1 is the second row's second pixel, the second of a pair.
        const auto secondRow = static_cast<std::size_t>(c.width + c.width % 2);
        for (const std::size_t first : {std::size_t{2}, std::size_t{16}, secondRow}) {
            for (const std::size_t count : {std::size_t{1}, std::size_t{17}, pixels - first}) {
                std::vector<std::uint8_t> part(count * 3);
                convertFramePixels(format, frame.data(), c.width, c.height, first, count,
                                   part.data(), matrix);
                ASSERT_TRUE(std::equal(part.begin(), part.end(), want.begin() + first * 3))
                    << matrix.settingsValue << ", pixels " << first << " + " << count;
            }
        }
    }
}

// 64 wide: whole steps of eight pairs; 53 and 37 wide: steps and pieces, rows of odd width.
INSTANTIATE_TEST_SUITE_P(TenBit, WideFrames,
                         ::testing::Values(WideFrameCase{"V210", PixelOrder::V210, 53, 3},
                                           WideFrameCase{"V210Even", PixelOrder::V210, 64, 2},
                                           WideFrameCase{"Y210", PixelOrder::Y210, 37, 3},
                                           WideFrameCase{"Y210Even", PixelOrder::Y210, 64, 2},
                                           WideFrameCase{"P010", PixelOrder::P010, 53, 5},
                                           WideFrameCase{"P010Even", PixelOrder::P010, 64, 4},
                                           WideFrameCase{"I010", PixelOrder::I010, 37, 3},
                                           WideFrameCase{"I210", PixelOrder::I210, 64, 3},
                                           WideFrameCase{"I410", PixelOrder::I410, 37, 2}),
                         [](const ::testing::TestParamInfo<WideFrameCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace tintora
