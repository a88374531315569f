// Tests the viewer's reference frame: reading frame k of a reference, its PSNRs and difference
// picture against a frame on show, and a reference that cannot be opened.
#include "analysis/reference_frame.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace tintora {
namespace {

using test::Bytes;

class ReferenceFrameTest : public test::TempFolderTest<> {};

// 2 x 1 frames. Frame 2 of the reference has Y0 = 129 against the shown frame's 128 (grey, R, G
// and B = Y): Y MSE 1 / 2 gives 51.14, the first pixel's difference 128 + 4 x (128 - 129) = 124.
TEST_F(ReferenceFrameTest, ReadsFrameForFrameAndComparesTheFrameOnShow) {
    test::writeFile(dir_ / "ref.yuv", {128, 128, 128, 128, 128, 129, 128, 128});
    const Bytes shownBytes = {128, 128, 128, 128};
    const Bytes shownRgb = {128, 128, 128, 128, 128, 128};
    ReferenceFrame reference;
    ASSERT_TRUE(reference.load((dir_ / "ref.yuv").string(), 2, 1, 2, PixelOrder::Uyvy));
    EXPECT_EQ(Bytes(reference.rgb(), reference.rgb() + 6), (Bytes{129, 129, 129, 128, 128, 128}));
    EXPECT_EQ(reference.difference(), nullptr);
    reference.compareWith(shownBytes.data());
    reference.makeDifference(shownRgb.data());
    EXPECT_EQ(psnrText(reference.psnr()), "PSNR Y=51.14 Cb=inf Cr=inf");
    ASSERT_NE(reference.difference(), nullptr);
    EXPECT_EQ(Bytes(reference.difference(), reference.difference() + 6),
              (Bytes{124, 124, 124, 128, 128, 128}));

    // Frame 3 lies past the end: all 255, so Cb, Cr and Y are 127 off: 10 log10(65025 / 16129).
    ASSERT_TRUE(reference.load((dir_ / "ref.yuv").string(), 2, 1, 3, PixelOrder::Uyvy));
    reference.compareWith(shownBytes.data());
    EXPECT_EQ(psnrText(reference.psnr()), "PSNR Y=6.05 Cb=6.05 Cr=6.05");
}

// A Y800 reference compares Y alone: 3 x 1 frames one Y apart, 3 / 3 gives 48.13.
TEST_F(ReferenceFrameTest, LumaAloneShowsOnlyY) {
    test::writeFile(dir_ / "ref.yuv", {11, 21, 31});
    const Bytes shownBytes = {10, 20, 30};
    ReferenceFrame reference;
    ASSERT_TRUE(reference.load((dir_ / "ref.yuv").string(), 3, 1, 1, PixelOrder::Y800));
    EXPECT_EQ(Bytes(reference.rgb(), reference.rgb() + 9),
              (Bytes{11, 11, 11, 21, 21, 21, 31, 31, 31}));
    reference.compareWith(shownBytes.data());
    EXPECT_EQ(psnrText(reference.psnr()), "PSNR Y=48.13");
}

// Under BT.709 limited range, 75 % yellow (Y 168, Cb 44, Cr 136) is 191, 191, 0 (the arithmetic is
// in tests/colour/matrix_conversion_test.cpp); against a shown 75 % cyan, 0, 191, 190, the
// difference is 128 + 4 x (0 - 191), 128 + 0 and 128 + 4 x 190, clamped: 0, 128, 255.
TEST_F(ReferenceFrameTest, ConvertsUnderTheMatrix) {
    test::writeFile(dir_ / "ref.yuv", {44, 168, 136, 168});
    ReferenceFrame reference;
    ASSERT_TRUE(reference.load((dir_ / "ref.yuv").string(), 2, 1, 1, PixelOrder::Uyvy,
                               colourMatrix(ColourMatrixId::Bt709Limited)));
    EXPECT_EQ(Bytes(reference.rgb(), reference.rgb() + 6), (Bytes{191, 191, 0, 191, 191, 0}));
    const Bytes shownCyan = {0, 191, 190, 0, 191, 190};
    reference.makeDifference(shownCyan.data());
    EXPECT_EQ(Bytes(reference.difference(), reference.difference() + 6),
              (Bytes{0, 128, 255, 0, 128, 255}));
}

// A YUV4MPEG2 reference of 2 x 2 I420 frames (4 Y, 1 Cb, 1 Cr each): grey frames of Y 10, then
// Y 20. Loads of the same file keep finding its frames, and a file grown since the last load is
// read again: its new frame is found behind its own FRAME line.
TEST_F(ReferenceFrameTest, YuvFourMpegFramesFollowTheFileAsItChanges) {
    const std::string header = "YUV4MPEG2 W2 H2 C420jpeg\n";
    const auto frameOf = [](std::uint8_t y, const std::string& line) {
        Bytes bytes(line.begin(), line.end());
        bytes.insert(bytes.end(), {y, y, y, y, 128, 128});
        return bytes;
    };
    Bytes file(header.begin(), header.end());
    const Bytes first = frameOf(10, "FRAME\n");
    file.insert(file.end(), first.begin(), first.end());
    test::writeFile(dir_ / "ref.y4m", file);
    const std::string name = (dir_ / "ref.y4m").string();
    ReferenceFrame reference;
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(reference.load(name, 2, 2, 1, PixelOrder::I420));
        EXPECT_TRUE(reference.holdsFrame());
        EXPECT_EQ(reference.rgb()[0], 10);
    }
    ASSERT_TRUE(reference.load(name, 2, 2, 2, PixelOrder::I420));
    EXPECT_FALSE(reference.holdsFrame());

    // A second frame with a longer FRAME line: found only by reading the lines again.
    const Bytes second = frameOf(20, "FRAME Ip\n");
    file.insert(file.end(), second.begin(), second.end());
    test::writeFile(dir_ / "ref.y4m", file);
    ASSERT_TRUE(reference.load(name, 2, 2, 2, PixelOrder::I420));
    EXPECT_TRUE(reference.holdsFrame());
    EXPECT_EQ(reference.rgb()[0], 20);
    EXPECT_TRUE(reference.lengthMatches(2));
}

TEST_F(ReferenceFrameTest, AFileThatCannotBeOpenedChangesNothing) {
    test::writeFile(dir_ / "ref.yuv", {128, 128, 128, 128});
    ReferenceFrame reference;
    ASSERT_TRUE(reference.load((dir_ / "ref.yuv").string(), 2, 1, 1, PixelOrder::Uyvy));
    const Bytes shown = {128, 128, 128, 128, 128, 128};
    reference.compareWith(shown.data());
    reference.makeDifference(shown.data());
    for (const char* name : {"missing.yuv", ""}) {
        EXPECT_FALSE(reference.load((dir_ / name).string(), 4, 1, 1, PixelOrder::Yuy2)) << name;
    }
    EXPECT_EQ(reference.fileName(), (dir_ / "ref.yuv").string());
    EXPECT_EQ(reference.width(), 2);
    EXPECT_EQ(psnrText(reference.psnr()), "PSNR Y=inf Cb=inf Cr=inf");
    EXPECT_NE(reference.difference(), nullptr);
}

}  // namespace
}  // namespace tintora
