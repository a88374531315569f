// The band-by-band BMP writer against the viewer's path (decode the whole frame, build the
// bitmap, save it): odd widths whose UYVY groups straddle rows, bands of a few rows, padded rows,
// and files that are short, empty or too long.
#include "tools/convert/frame_to_bmp.h"
#include "format/pixel_format.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "colour/reference_conversion.h"
#include "decode/decode_frame.h"
#include "format/frame_geometry.h"
#include "picture/bmp_file.h"
#include "support/bmp_model.h"
#include "support/test_files.h"

namespace tintora {

struct BandCase {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    std::size_t bandBytes;  // asked of the writer; it takes at least two rows
    std::size_t fileBytes;  // of the input frame file
};

void PrintTo(const BandCase& c, std::ostream* os) {
    *os << c.name;
}

namespace {

namespace fs = std::filesystem;
using namespace test;

class FrameToBmpBands : public TempFolderTest<::testing::TestWithParam<BandCase>> {};

TEST_P(FrameToBmpBands, WritesTheViewersSaveByteForByte) {
    const BandCase& c = GetParam();
    Bytes input(c.fileBytes);
    std::uint32_t state = 77;
    for (auto& byte : input) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    const fs::path inputPath = dir_ / "frame.yuv";
    writeFile(inputPath, input);

    const int in = ::open(inputPath.c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    Bytes frame(frameBufferBytes(c.width, c.height));
    Bytes scratch(frameBytes(pixelFormat(PixelOrder::Uyvy), c.width, c.height));
    DecodeFrame(in, frame.data(), c.width, c.height, scratch.data());
    saveFrameAsBmp(frame.data(), c.width, c.height, (dir_ / "saved.bmp").string());

    const int out = ::open((dir_ / "streamed.bmp").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(out, 0);
    // The read position is left at the end of the frame on purpose: the writer reads from the
    // start of the file wherever it stands.
    FrameToBmp writer(c.width, c.height, c.bandBytes);
    EXPECT_EQ(writer.write(in, out), 0);
    // A second file through the same buffers comes out the same.
    EXPECT_EQ(writer.write(in, out), 0);
    ::close(out);
    ::close(in);

    // The exact conversion, from the reference written straight from the formulas, so that a fault
    // shared with the viewer's save cannot pass.
    const Bytes saved = readFile(dir_ / "saved.bmp");
    EXPECT_EQ(saved,
              bmpFileOf(testing::referenceFrame(input, static_cast<std::size_t>(c.width) *
                                                           static_cast<std::size_t>(c.height)),
                        c.width, c.height));
    Bytes twice = saved;
    twice.insert(twice.end(), saved.begin(), saved.end());
    EXPECT_EQ(readFile(dir_ / "streamed.bmp"), twice);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, FrameToBmpBands, ::testing::Values(
    BandCase{"OddWidthTwoRowBands", 7, 9, 1, 7 * 9 * 2 + 2},
    BandCase{"OddWidthFourRowBandsShortLastBand", 5, 7, 64, 5 * 7 * 2 + 2},
    BandCase{"PaddedRowsEvenWidth", 6, 5, 40, 6 * 5 * 2},
    BandCase{"OneBandHoldsAll", 9, 3, 1 << 20, 9 * 3 * 2 + 2},
    BandCase{"SingleRow", 33, 1, 1, 33 * 2 + 2},
    BandCase{"FileEndsMidBand", 9, 10, 1, 37},
    BandCase{"FileEndsMidGroup", 3, 4, 1, 13},
    BandCase{"EmptyFile", 4, 6, 1, 0},
    BandCase{"BytesAfterTheFrameIgnored", 5, 5, 1, 5 * 5 * 2 + 2 + 100},
    BandCase{"WideOddFrameManyBands", 723, 301, 96 * 1024, 723 * 301 * 2 + 2}),
    [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });
// clang-format on

struct PlanarBandCase {
    const char* name;
    PixelOrder order;
    std::int32_t width;
    std::int32_t height;
    std::size_t bandBytes;
    std::size_t fileBytes;
    std::uint64_t frame = 1;
};

void PrintTo(const PlanarBandCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameToBmpPlanarBands : public TempFolderTest<::testing::TestWithParam<PlanarBandCase>> {};

// Each band reads its rows of every plane: the BMP is that of the whole frame as the formats
// define it, however the bands fall.
TEST_P(FrameToBmpPlanarBands, WriteTheWholeFramesPicture) {
    const PlanarBandCase& c = GetParam();
    Bytes input(c.fileBytes);
    std::uint32_t state = 91;
    for (auto& byte : input) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    const fs::path inputPath = dir_ / "frame.yuv";
    writeFile(inputPath, input);
    const auto w = static_cast<std::size_t>(c.width);
    const auto h = static_cast<std::size_t>(c.height);
    const std::size_t frameBytes = testing::planarFrameBytes(c.order, w, h);
    const std::size_t start = static_cast<std::size_t>(c.frame - 1) * frameBytes;
    const Bytes raw(
        input.begin() + static_cast<std::ptrdiff_t>(std::min(start, input.size())),
        input.begin() + static_cast<std::ptrdiff_t>(std::min(start + frameBytes, input.size())));

    const int in = ::open(inputPath.c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    const int out = ::open((dir_ / "streamed.bmp").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(out, 0);
    FrameToBmp writer(c.width, c.height, c.bandBytes);
    EXPECT_EQ(writer.write(in, out, c.frame, c.order), 0);
    ::close(out);
    ::close(in);
    EXPECT_EQ(readFile(dir_ / "streamed.bmp"),
              bmpFileOf(testing::referencePlanarFrame(raw, c.order, w, h), c.width, c.height));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, FrameToBmpPlanarBands, ::testing::Values(
    PlanarBandCase{"I420TwoRowBandsOddSize", PixelOrder::I420, 7, 9, 1, 7 * 9 + 2 * 4 * 5},
    PlanarBandCase{"Yv12FourRowBands", PixelOrder::Yv12, 6, 11, 80, 6 * 11 + 2 * 3 * 6},
    PlanarBandCase{"Nv12FileEndsInChroma", PixelOrder::Nv12, 9, 7, 1, 9 * 7 + 11},
    PlanarBandCase{"Nv21SecondFrame", PixelOrder::Nv21, 5, 5, 1, 2 * (25 + 18), 2},
    PlanarBandCase{"I422FileEndsInLuma", PixelOrder::I422, 5, 6, 1, 17},
    PlanarBandCase{"I444ManyBands", PixelOrder::I444, 33, 20, 200, 33 * 20 * 3},
    PlanarBandCase{"Y800OddWidth", PixelOrder::Y800, 7, 5, 1, 7 * 5},
    PlanarBandCase{"I420WideManyBands", PixelOrder::I420, 723, 301, 96 * 1024,
                   723 * 301 + 2 * 362 * 151}),
    [](const ::testing::TestParamInfo<PlanarBandCase>& info) {
        return std::string(info.param.name);
    });
// clang-format on

}  // namespace
}  // namespace tintora
