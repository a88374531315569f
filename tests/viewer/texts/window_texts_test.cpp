// Tests of the window's texts: the Japanese text of each kind of failure, what the window says
// of a comparison with a reference file, and the statistics line.
#include "viewer/texts/window_texts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace tintora {
namespace {

using test::Bytes;

struct KindCase {
    const char* name;
    ErrorKind kind;
    std::vector<std::string> details;
    const char* text;
};

class WindowTextOfKind : public ::testing::TestWithParam<KindCase> {};

// The same text whether the Error is caught as itself or as any exception.
TEST_P(WindowTextOfKind, IsTheWindowsJapaneseText) {
    const KindCase& c = GetParam();
    const Error error(c.kind, c.details);
    EXPECT_EQ(windowText(error), c.text);
    EXPECT_EQ(windowText(static_cast<const std::exception&>(error)), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WindowTextOfKind,
    ::testing::Values(
        KindCase{"FrameSizeRefused",
                 ErrorKind::FrameSizeRefused,
                 {"0", "486"},
                 "フレームサイズ 0×486 は扱えません"},
        KindCase{
            "NotAWholeNumber", ErrorKind::NotAWholeNumber, {"12a"}, "'12a' は整数ではありません"},
        KindCase{"CannotCreateFile",
                 ErrorKind::CannotCreateFile,
                 {"/tmp/a.bmp"},
                 "ファイル /tmp/a.bmp を作成できません"},
        KindCase{"WriteFailed", ErrorKind::WriteFailed, {}, "ストリームへの書き込みエラー"},
        KindCase{"CannotWriteSettings",
                 ErrorKind::CannotWriteSettings,
                 {"/home/u/tintora.ini"},
                 "/home/u/tintora.ini に書き込めません"},
        KindCase{"FolderUnreadable",
                 ErrorKind::FolderUnreadable,
                 {"/gone"},
                 "フォルダ /gone を読み込めません"},
        KindCase{"ListIndexOutOfRange",
                 ErrorKind::ListIndexOutOfRange,
                 {"-1"},
                 "リストのインデックスが範囲を超えています (-1)"},
        KindCase{"Yuv4mpegHeaderUnreadable",
                 ErrorKind::Yuv4mpegHeaderUnreadable,
                 {},
                 "YUV4MPEG2 のヘッダーを読めませんでした"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowText, OfAnotherExceptionIsItsWhat) {
    EXPECT_EQ(windowText(std::runtime_error("plain text")), "plain text");
}

struct LengthCase {
    const char* name;
    std::size_t length;  // of the reference, in bytes
    std::uint64_t frame;
    const char* text;  // what is said after comparing frame `frame` of a file of three frames
};

class ReferenceLengthTest : public test::TempFolderTest<::testing::TestWithParam<LengthCase>> {};

// 2 x 1 frames of 4 bytes, all of them 128 in the reference and the frame on show alike, but for
// what lies past the reference's end, which reads as 255: 127 off, 10 log10(65025 / 16129).
TEST_P(ReferenceLengthTest, SaysWhenTheReferenceDoesNotMatch) {
    const LengthCase& c = GetParam();
    test::writeFile(dir_ / "ref.yuv", Bytes(c.length, 128));
    const Bytes shown(4, 128);
    ReferenceFrame reference;
    ASSERT_TRUE(reference.load((dir_ / "ref.yuv").string(), 2, 1, c.frame, PixelOrder::Uyvy));
    reference.compareWith(shown.data());
    EXPECT_EQ(comparisonText(reference, 3), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ReferenceLengthTest,
    ::testing::Values(
        LengthCase{"SameFrames", 12, 3, "PSNR Y=inf Cb=inf Cr=inf"},
        LengthCase{"FewerFrames", 8, 1, "PSNR Y=inf Cb=inf Cr=inf  参照の長さが合いません"},
        LengthCase{"MoreFrames", 16, 3, "PSNR Y=inf Cb=inf Cr=inf  参照の長さが合いません"},
        LengthCase{"PartOfAFrameMore", 13, 1, "PSNR Y=inf Cb=inf Cr=inf  参照の長さが合いません"},
        // Frame 3 holds its first byte only.
        LengthCase{"LastFrameCutShort", 9, 3, "PSNR Y=6.05 Cb=inf Cr=6.05  参照の長さが合いません"},
        LengthCase{"FramePastTheEnd", 8, 3, "PSNR 参照にフレームがありません"},
        LengthCase{"Empty", 0, 1, "PSNR 参照にフレームがありません"}),
    [](const auto& info) { return std::string(info.param.name); });

// Y 16..235 with mean 112.40 over 100 samples, Cb and Cr over 100 each, no pixel out of range.
TEST(StatisticsText, ShowsSpreadsMeansAndPercentages) {
    FrameStatistics s;
    s.y = {16, 235, 11240, 100};
    s.cb = {16, 240, 12795, 100};  // 127.95
    s.cr = {16, 240, 12802, 100};  // 128.02
    s.pixels = 100;
    EXPECT_EQ(statisticsText(s),
              "Y 16–235 平均 112.40  Cb 16–240 平均 127.95  Cr 16–240 平均 128.02  範囲外 0.00%  "
              "R103 0.00%");
}

// Y800 has no Cb or Cr parts; the percentages are of the pixels, with two decimals.
TEST(StatisticsText, LeavesOutChromaForY800) {
    FrameStatistics s;
    s.y = {4, 250, 401, 3};  // 4, 147 and 250: 133.666...
    s.chroma = false;
    s.pixels = 3;
    s.outOfRange = 2;
    s.outsideR103 = 1;
    EXPECT_EQ(statisticsText(s), "Y 4–250 平均 133.67  範囲外 66.67%  R103 33.33%");
}

}  // namespace
}  // namespace tintora
