// Decoding in slices: every slice handed on in order, covering the frame once, with the pixels the
// exact formulas give; the raw bytes kept as read, 255 past the end of the file, in any order and
// for any frame of a file; the same whether the file is read here or ahead on the reader's thread;
// and under a standard colour matrix on every way a frame is decoded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "colour/matrix_conversion.h"
#include "colour/reference_conversion.h"
#include "decode/background_reader.h"
#include "decode/decode_frame.h"
#include "decode/frame_state.h"
#include "decode/sliced_decode.h"
#include "format/frame_geometry.h"
#include "format/pixel_format.h"
#include "support/test_files.h"

namespace tintora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps what it is given, checking that the slices follow one another.
class RecordingSink : public DecodeSink {
  public:
    void start(std::int32_t w, std::int32_t h) override {
        ++starts;
        width = w;
        height = h;
    }
    void slice(std::size_t first, const std::uint8_t* rgb, std::size_t count) override {
        EXPECT_EQ(first, received.size() / 3) << "slices out of order";
        EXPECT_LE(count, kDecodeSlicePixels);
        received.insert(received.end(), rgb, rgb + count * 3);
        ++slices;
    }
    int starts = 0;
    int slices = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    Bytes received;
};

struct SliceCase {
    std::string name;
    std::int32_t width;
    std::int32_t height;
    std::size_t fileBytes;  // of random bytes
    std::uint64_t frameNumber;
    PixelOrder order;
};

class SlicedDecodeTest : public test::TempFolderTest<::testing::TestWithParam<SliceCase>> {};

// The frame's bytes as UYVY groups, for the reference.
Bytes asUyvy(const Bytes& groups, PixelOrder order) {
    const GroupLayout layout = groupLayout(order);
    Bytes uyvy(groups.size());
    for (std::size_t g = 0; g + 3 < groups.size(); g += 4) {
        uyvy[g] = groups[g + static_cast<std::size_t>(layout.cb)];
        uyvy[g + 1] = groups[g + static_cast<std::size_t>(layout.y0)];
        uyvy[g + 2] = groups[g + static_cast<std::size_t>(layout.cr)];
        uyvy[g + 3] = groups[g + static_cast<std::size_t>(layout.y1)];
    }
    return uyvy;
}

TEST_P(SlicedDecodeTest, HandsOnEverySliceOfTheExactFrame) {
    const SliceCase& c = GetParam();
    std::mt19937 random(7);
    Bytes file(c.fileBytes);
    for (auto& b : file) {
        b = static_cast<std::uint8_t>(random());
    }
    const auto path = dir_ / "frame.yuv";
    test::writeFile(path, file);
    const std::size_t pixels = static_cast<std::size_t>(c.width) * c.height;
    const std::size_t frameBytes =
        tintora::frameBytes(pixelFormat(PixelOrder::Uyvy), c.width, c.height);
    // The frame's raw bytes: its part of the file, then 255s.
    Bytes raw(frameBytes, 0xFF);
    const std::size_t start = (c.frameNumber - 1) * frameBytes;
    for (std::size_t i = 0; i < frameBytes && start + i < file.size(); ++i) {
        raw[i] = file[start + i];
    }
    const Bytes expected = testing::referenceFrame(asUyvy(raw, c.order), pixels);

    // Read here, and read ahead in chunks that split groups and slices alike.
    BackgroundReader reader(5000);
    for (BackgroundReader* ahead : {static_cast<BackgroundReader*>(nullptr), &reader}) {
        SCOPED_TRACE(ahead != nullptr ? "read ahead" : "read here");
        Bytes rgb(pixels * 3, 0);
        Bytes input(frameBytes, 0);
        RecordingSink sink;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        DecodeFrameInSlices(fd, rgb.data(), c.width, c.height, input.data(), c.frameNumber, c.order,
                            sink, ahead);
        ::close(fd);

        EXPECT_EQ(rgb, expected);
        EXPECT_EQ(input, raw);
        EXPECT_EQ(sink.starts, 1);
        EXPECT_EQ(sink.width, c.width);
        EXPECT_EQ(sink.height, c.height);
        EXPECT_EQ(sink.slices,
                  static_cast<int>((pixels + kDecodeSlicePixels - 1) / kDecodeSlicePixels));
        EXPECT_EQ(sink.received, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SlicedDecodeTest,
    ::testing::Values(
        // An odd pixel count over three slices, the file whole.
        SliceCase{"odd_count_three_slices", 301, 219, 301 * 219 * 2 + 2, 1, PixelOrder::Uyvy},
        // The file ends inside the second slice, in the middle of a group.
        SliceCase{"file_ends_in_second_slice", 300, 200, 40000 * 2 + 3, 1, PixelOrder::Uyvy},
        // The second frame of a file, in another order, ending inside the frame's first slice.
        SliceCase{"second_frame_yuy2", 256, 256, 256 * 256 * 2 + 1000, 2, PixelOrder::Yuy2},
        // Past the end of the file: all 255.
        SliceCase{"frame_past_the_end", 100, 3, 600, 5, PixelOrder::Vyuy},
        SliceCase{"one_pixel", 1, 1, 1, 1, PixelOrder::Yvyu},
        // Frames of more than one read, which the reader reads ahead: whole with an odd count,
        // ending in the middle of a group of a later chunk, a later frame, and past the end.
        SliceCase{"large_odd_count", 1001, 601, 1001 * 601 * 2 + 2, 1, PixelOrder::Uyvy},
        SliceCase{"large_file_ends_in_a_group", 1000, 600, 700001, 1, PixelOrder::Vyuy},
        SliceCase{"large_second_frame_yvyu", 1000, 600, 1000 * 600 * 2 + 1100003, 2,
                  PixelOrder::Yvyu},
        SliceCase{"large_frame_past_the_end", 1000, 600, 10, 3, PixelOrder::Yuy2}),
    [](const ::testing::TestParamInfo<SliceCase>& info) { return info.param.name; });

class SlicedPlanarTest : public test::TempFolderTest<::testing::TestWithParam<SliceCase>> {};

// Frames of several slices whose rows start on either pixel of a pair, read here and ahead.
TEST_P(SlicedPlanarTest, HandsOnTheFrameTheLayoutGives) {
    const SliceCase& c = GetParam();
    std::mt19937 random(11);
    Bytes file(c.fileBytes);
    for (auto& b : file) {
        b = static_cast<std::uint8_t>(random());
    }
    const auto path = dir_ / "frame.yuv";
    test::writeFile(path, file);
    const auto w = static_cast<std::size_t>(c.width);
    const auto h = static_cast<std::size_t>(c.height);
    const std::size_t frameBytes = testing::planarFrameBytes(c.order, w, h);
    Bytes raw(frameBytes, 0xFF);
    const std::size_t start = (c.frameNumber - 1) * frameBytes;
    for (std::size_t i = 0; i < frameBytes && start + i < file.size(); ++i) {
        raw[i] = file[start + i];
    }
    const Bytes expected = testing::referencePlanarFrame(raw, c.order, w, h);

    BackgroundReader reader(5000);
    for (BackgroundReader* ahead : {static_cast<BackgroundReader*>(nullptr), &reader}) {
        SCOPED_TRACE(ahead != nullptr ? "read ahead" : "read here");
        Bytes rgb(w * h * 3, 0);
        Bytes input(frameBytes, 0);
        RecordingSink sink;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        DecodeFrameInSlices(fd, rgb.data(), c.width, c.height, input.data(), c.frameNumber, c.order,
                            sink, ahead);
        ::close(fd);
        EXPECT_EQ(rgb, expected);
        EXPECT_EQ(input, raw);
        EXPECT_EQ(sink.received, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SlicedPlanarTest,
    ::testing::Values(
        // Odd widths, so that slices start on the second pixel of a pair, and frames of more
        // than one read; files ending inside the chroma and inside the Y plane.
        SliceCase{"i420_odd_size", 1001, 601, 1001 * 601 * 3 / 2 + 800, 1, PixelOrder::I420},
        SliceCase{"yv12_ends_in_chroma", 999, 333, 999 * 333 + 1000, 1, PixelOrder::Yv12},
        SliceCase{"nv12_second_frame", 1000, 600, 1000 * 600 * 3 / 2 + 500000, 2, PixelOrder::Nv12},
        SliceCase{"nv21_odd_size", 301, 219, 301 * 219 * 2, 1, PixelOrder::Nv21},
        SliceCase{"i422_ends_in_luma", 641, 480, 200000, 1, PixelOrder::I422},
        SliceCase{"i444_odd_size", 333, 201, 333 * 201 * 3, 1, PixelOrder::I444},
        SliceCase{"y800_odd_size", 1001, 1001, 1001 * 1001, 1, PixelOrder::Y800}),
    [](const ::testing::TestParamInfo<SliceCase>& info) { return info.param.name; });

class MatrixDecode : public test::TempFolderTest<::testing::TestWithParam<ColourMatrixId>> {};

// A standard matrix reaches every way a frame is decoded: whole, in slices read here or ahead, and
// through FrameState with and without a sink. 301 x 219 YVYU pixels, an odd count over three
// slices, each the matrix's exact conversion of its samples.
TEST_P(MatrixDecode, EveryPathConvertsUnderTheMatrix) {
    const ColourMatrix& matrix = colourMatrix(GetParam());
    constexpr std::int32_t kWidth = 301, kHeight = 219;
    constexpr std::size_t kPixels = std::size_t{kWidth} * kHeight;
    std::mt19937 random(11);
    Bytes file(frameBytes(pixelFormat(PixelOrder::Uyvy), kWidth, kHeight));
    for (auto& b : file) {
        b = static_cast<std::uint8_t>(random());
    }
    const auto path = dir_ / "frame.yuv";
    test::writeFile(path, file);
    Bytes expected;
    const GroupLayout at = groupLayout(PixelOrder::Yvyu);
    for (std::size_t p = 0; p < kPixels; ++p) {
        const std::uint8_t* g = &file[p / 2 * 4];
        const auto rgb =
            matrixReferencePixel(matrix, 8, g[p % 2 == 0 ? at.y0 : at.y1], g[at.cb], g[at.cr]);
        expected.insert(expected.end(), rgb.begin(), rgb.end());
    }

    Bytes rgb(kPixels * 3), input(file.size());
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    DecodeFrame(fd, rgb.data(), kWidth, kHeight, input.data(), 1, PixelOrder::Yvyu, matrix);
    EXPECT_EQ(rgb, expected) << "whole";
    BackgroundReader reader(5000);
    for (BackgroundReader* ahead : {static_cast<BackgroundReader*>(nullptr), &reader}) {
        RecordingSink sink;
        std::fill(rgb.begin(), rgb.end(), 0);
        DecodeFrameInSlices(fd, rgb.data(), kWidth, kHeight, input.data(), 1, PixelOrder::Yvyu,
                            sink, ahead, matrix);
        EXPECT_EQ(rgb, expected) << (ahead != nullptr ? "read ahead" : "read here");
        EXPECT_EQ(sink.received, expected);
    }
    ::close(fd);

    FrameState state;
    state.CurrentFile = path.string();
    RecordingSink sink;
    for (DecodeSink* to : {static_cast<DecodeSink*>(&sink), static_cast<DecodeSink*>(nullptr)}) {
        ASSERT_EQ(state.LoadFrame("301", "219", 1, PixelOrder::Yvyu, to, matrix), 0);
        EXPECT_EQ(Bytes(state.FrameBuffer, state.FrameBuffer + kPixels * 3), expected)
            << (to != nullptr ? "FrameState in slices" : "FrameState whole");
    }
}

INSTANTIATE_TEST_SUITE_P(Matrices, MatrixDecode,
                         ::testing::Values(ColourMatrixId::Bt709Limited, ColourMatrixId::Bt601Full),
                         [](const ::testing::TestParamInfo<ColourMatrixId>& info) {
                             return std::string(colourMatrix(info.param).settingsValue);
                         });

class PlanarUnderMatrix : public test::TempFolderTest<::testing::Test> {};

// Planar rows go through the matrix too: a 2 x 2 I420 frame of Y 235, 16, 235, 16 with Cb = Cr =
// 128 is white and black under BT.709 limited range (255 (235 - 16) / 219 = 255, and 0), where the
// fixed coefficients leave 235 and 16.
TEST_F(PlanarUnderMatrix, WhiteAndBlackAtTheRangeEnds) {
    const auto path = dir_ / "frame.yuv";
    test::writeFile(path, {235, 16, 235, 16, 128, 128});
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Bytes rgb(12), input(6);
    DecodeFrame(fd, rgb.data(), 2, 2, input.data(), 1, PixelOrder::I420,
                colourMatrix(ColourMatrixId::Bt709Limited));
    EXPECT_EQ(rgb, (Bytes{255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0}));
    DecodeFrame(fd, rgb.data(), 2, 2, input.data(), 1, PixelOrder::I420);
    EXPECT_EQ(rgb, (Bytes{235, 235, 235, 16, 16, 16, 235, 235, 235, 16, 16, 16}));
    ::close(fd);
}

}  // namespace
}  // namespace tintora
