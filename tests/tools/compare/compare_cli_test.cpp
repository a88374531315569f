// Runs tintora-compare as a process: its tables, exit codes, messages and difference pictures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/test_files.h"

namespace tintora {
namespace {

namespace fs = std::filesystem;
using namespace test;

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 2 x 1 frames of mid grey (R, G, B 128), and the same with Y0 of frame 2 one higher.
const Bytes kGrey = {128, 128, 128, 128};
const Bytes kTwoGrey = {128, 128, 128, 128, 128, 128, 128, 128};
const Bytes kSecondOff = {128, 128, 128, 128, 128, 129, 128, 128};

class CompareCli : public TempFolderTest<> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        writeFile(dir_ / "a.yuv", kTwoGrey);
        writeFile(dir_ / "same.yuv", kTwoGrey);
        writeFile(dir_ / "clip_2x1.yuv", kTwoGrey);
        writeFile(dir_ / "clip_4x1.yuv", kTwoGrey);
        writeFile(dir_ / "b.yuv", kSecondOff);
        writeFile(dir_ / "one.yuv", kGrey);
        // Planar 2 x 2 frames: four Y, then one Cb and one Cr (or a pair).
        writeFile(dir_ / "p_2x2_i420.yuv", {128, 128, 128, 128, 128, 128});
        writeFile(dir_ / "q_2x2_i420.yuv", {128, 128, 128, 129, 130, 131});
        writeFile(dir_ / "n_2x2_nv12.yuv", {128, 128, 128, 129, 130, 131});
        // Two Y800 2 x 1 frames, the second one Y apart.
        writeFile(dir_ / "g_2x1_gray.yuv", {128, 128, 128, 128});
        writeFile(dir_ / "h_2x1_y800.yuv", {128, 128, 129, 128});
        // YUV4MPEG2 files of two 2 x 2 I420 frames, the second of q as q_2x2_i420.yuv; and the
        // same frames raw in a file whose name says nothing.
        const Bytes flat = {128, 128, 128, 128, 128, 128};
        const Bytes off = {128, 128, 128, 129, 130, 131};
        writeFile(dir_ / "p.y4m", text("YUV4MPEG2 W2 H2 F25:1 C420jpeg\nFRAME\n") + flat +
                                      text("FRAME Ip XA=1\n") + flat);
        writeFile(dir_ / "q.y4m", text("YUV4MPEG2 H2 W2\nFRAME\n") + flat + text("FRAME\n") + off);
        writeFile(dir_ / "plain.yuv", flat + off);
        writeFile(dir_ / "w.y4m", text("YUV4MPEG2 W4 H2 C420\nFRAME\n") + flat + flat);
        writeFile(dir_ / "m.y4m", text("YUV4MPEG2 W2 H2 C444\nFRAME\n") + flat + flat);
        writeFile(dir_ / "bad.y4m", text("YUV4MPEG2 W2 H2 C411\nFRAME\n") + flat);
        fs::create_directory(dir_ / "sub");
        fs::create_directory(dir_ / "out");
    }

    // Runs the program in the fixture folder.
    Outcome run(const std::vector<std::string>& args) {
        return runProgram(TINTORA_COMPARE_PATH, args, dir_);
    }
};

struct CliCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;                       // the whole of stdout
    std::vector<std::string> errContains;  // none: stderr stays empty
};

void PrintTo(const CliCase& c, std::ostream* os) {
    *os << c.name;
}

class CompareCliCases : public CompareCli, public ::testing::WithParamInterface<CliCase> {};

TEST_P(CompareCliCases, OutputMessagesAndExitStatus) {
    const auto& c = GetParam();
    const Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    if (c.status == 0 && c.args[0] == "--help") {
        EXPECT_EQ(outcome.out.rfind(c.out, 0), 0u) << outcome.out;
    } else {
        EXPECT_EQ(outcome.out, c.out);
    }
    if (c.errContains.empty()) {
        EXPECT_EQ(outcome.err, "");
    }
    for (const auto& text : c.errContains) {
        EXPECT_NE(outcome.err.find(text), std::string::npos) << "stderr: " << outcome.err;
    }
}

const char* const kTwoPlanarFramesTable =
    "frame\tY\tCb\tCr\n1\tinf\tinf\tinf\n2\t54.15\t42.11\t38.59\n"
    "average\t57.16\t45.12\t41.60\n";

const char* const kUsageLine =
    "usage: tintora-compare [-s WIDTHxHEIGHT] [-p ORDER] [--frames LIST] [--csv] "
    "[--diff-out DIR] A B";

// Frame 2 of b.yuv has one Y sample of two off by one: MSE 0.5, 10 log10(130050) = 51.14; over
// both frames the mean MSE is 0.25: 54.15. Read as YUY2 that byte is Cb, one sample a frame: 48.13
// for the frame, 51.14 for the mean MSE 0.5.
const char* const kEqualTable =
    "frame\tY\tCb\tCr\n1\tinf\tinf\tinf\n2\tinf\tinf\tinf\naverage\tinf\tinf\tinf\n";
const char* const kDifferentTable =
    "frame\tY\tCb\tCr\n1\tinf\tinf\tinf\n2\t51.14\tinf\tinf\naverage\t54.15\tinf\tinf\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CompareCliCases, ::testing::Values(
    CliCase{"Help", {"--help"}, 0, kUsageLine, {}},
    CliCase{"Version", {"--version"}, 0, "tintora-compare 2.2.0\n", {}},
    CliCase{"EqualFilesExitZero", {"-s", "2x1", "a.yuv", "same.yuv"}, 0, kEqualTable, {}},
    CliCase{"DifferentFilesExitOne", {"-s", "2x1", "a.yuv", "b.yuv"}, 1, kDifferentTable, {}},
    CliCase{"Csv", {"--csv", "--size=2x1", "a.yuv", "b.yuv"}, 1,
            "frame,Y,Cb,Cr\n1,inf,inf,inf\n2,51.14,inf,inf\naverage,54.15,inf,inf\n", {}},
    CliCase{"FrameList", {"-s2x1", "--frames", "2", "a.yuv", "b.yuv"}, 1,
            "frame\tY\tCb\tCr\n2\t51.14\tinf\tinf\naverage\t51.14\tinf\tinf\n", {}},
    CliCase{"EqualFramesOfDifferentFilesExitZero", {"-s", "2x1", "--frames", "1", "a.yuv",
                                                    "b.yuv"}, 0,
            "frame\tY\tCb\tCr\n1\tinf\tinf\tinf\naverage\tinf\tinf\tinf\n", {}},
    CliCase{"Order", {"-s", "2x1", "-p", "yuy2", "a.yuv", "b.yuv"}, 1,
            "frame\tY\tCb\tCr\n1\tinf\tinf\tinf\n2\tinf\t48.13\tinf\naverage\tinf\t51.14\tinf\n",
            {}},
    CliCase{"OrderByOtherToolsName", {"-s", "2x1", "--order", "yuyv422", "a.yuv", "b.yuv"}, 1,
            "frame\tY\tCb\tCr\n1\tinf\tinf\tinf\n2\tinf\t48.13\tinf\naverage\tinf\t51.14\tinf\n",
            {}},
    CliCase{"FrameCountsDifferWarnsAndExitsOne", {"-s", "2x1", "a.yuv", "one.yuv"}, 1,
            "frame\tY\tCb\tCr\n1\tinf\tinf\tinf\naverage\tinf\tinf\tinf\n",
            {"warning: a.yuv holds 2 frames and one.yuv holds 1"}},
    CliCase{"SizeFromTheName", {"clip_2x1.yuv", "b.yuv"}, 1, kDifferentTable, {}},
    CliCase{"SizeFromTheSecondName", {"b.yuv", "clip_2x1.yuv"}, 1, kDifferentTable, {}},
    CliCase{"SizeOptionOverridesTheName", {"-s", "2x1", "clip_4x1.yuv", "b.yuv"}, 1,
            kDifferentTable, {}},
    CliCase{"NamesGivingDifferentSizes", {"clip_2x1.yuv", "clip_4x1.yuv"}, 2, "",
            {"give different frame sizes", kUsageLine}},
    CliCase{"NoSize", {"a.yuv", "b.yuv"}, 2, "", {"no frame size", kUsageLine}},
    CliCase{"BadSize", {"-s", "2by1", "a.yuv", "b.yuv"}, 2, "", {"invalid frame size '2by1'"}},
    CliCase{"SizeZero", {"-s", "0x1", "a.yuv", "b.yuv"}, 2, "",
            {"frame size 0x1 cannot be handled"}},
    CliCase{"UnknownOrder", {"-s", "2x1", "-p", "rgb", "a.yuv", "b.yuv"}, 2, "",
            {"unknown pixel order 'rgb'"}},
    // Y 1 off over 4 samples: 54.15; Cb 2 off over one: 42.11; Cr 3 off: 38.59.
    CliCase{"PlanarFormatFromTheNames", {"p_2x2_i420.yuv", "q_2x2_i420.yuv"}, 1,
            "frame\tY\tCb\tCr\n1\t54.15\t42.11\t38.59\naverage\t54.15\t42.11\t38.59\n", {}},
    // I420's 6-byte frames: the 8 bytes of same.yuv hold two.
    CliCase{"PlanarFormatFromOneName", {"p_2x2_i420.yuv", "same.yuv"}, 1,
            "frame\tY\tCb\tCr\n1\tinf\tinf\tinf\naverage\tinf\tinf\tinf\n",
            {"warning: p_2x2_i420.yuv holds 1 frame and same.yuv holds 2"}},
    CliCase{"PixelFormatOptionGoesBeforeTheNames", {"-p", "NV21", "p_2x2_i420.yuv",
                                                    "n_2x2_nv12.yuv"}, 1,
            "frame\tY\tCb\tCr\n1\t54.15\t38.59\t42.11\naverage\t54.15\t38.59\t42.11\n", {}},
    CliCase{"NamesGivingDifferentFormats", {"p_2x2_i420.yuv", "n_2x2_nv12.yuv"}, 2, "",
            {"give different pixel formats; give one with -p", kUsageLine}},
    // Y800 has the Y column alone: frame 2 one Y apart over 2 samples, 51.14; over both frames'
    // 4 samples 54.15.
    CliCase{"LumaAloneHasTheYColumn", {"g_2x1_gray.yuv", "h_2x1_y800.yuv"}, 1,
            "frame\tY\n1\tinf\n2\t51.14\naverage\t54.15\n", {}},
    CliCase{"LumaAloneAsCsv", {"--csv", "--pixel-format", "y800", "-s", "2x1", "a.yuv", "b.yuv"}, 1,
            "frame,Y\n1,inf\n2,inf\n3,51.14\n4,inf\naverage,57.16\n", {}},
    // YUV4MPEG2 inputs: frame 2 as PlanarFormatFromTheNames; over both frames, Y 1 / 8, Cb 4 / 2
    // and Cr 9 / 2 give 57.16, 45.12 and 41.60.
    CliCase{"Yuv4mpegInputsNeedNoSize", {"p.y4m", "q.y4m"}, 1, kTwoPlanarFramesTable, {}},
    CliCase{"HeadersGoBeforeSizeAndFormat", {"-s", "8x8", "-p", "uyvy", "p.y4m", "q.y4m"}, 1,
            kTwoPlanarFramesTable, {}},
    CliCase{"HeaderGivesARawInputItsSizeAndFormat", {"plain.yuv", "p.y4m"}, 1,
            "frame\tY\tCb\tCr\n1\tinf\tinf\tinf\n2\t54.15\t42.11\t38.59\n"
            "average\t57.16\t45.12\t41.60\n", {}},
    CliCase{"Yuv4mpegInputsOfDifferentSizes", {"p.y4m", "w.y4m"}, 2, "",
            {"p.y4m holds 2x2 I420 frames and w.y4m 4x2 I420 frames: they cannot be compared",
             kUsageLine}},
    CliCase{"Yuv4mpegInputsOfDifferentFormats", {"m.y4m", "p.y4m"}, 2, "",
            {"m.y4m holds 2x2 I444 frames and p.y4m 2x2 I420 frames", kUsageLine}},
    CliCase{"RawInputOfAnotherSize", {"-s", "2x1", "p.y4m", "a.yuv"}, 2, "",
            {"p.y4m holds 2x2 I420 frames and a.yuv 2x1 I420 frames", kUsageLine}},
    CliCase{"RawInputOfAnotherFormat", {"-p", "nv12", "p.y4m", "plain.yuv"}, 2, "",
            {"p.y4m holds 2x2 I420 frames and plain.yuv 2x2 NV12 frames", kUsageLine}},
    CliCase{"UnreadableYuv4mpegHeader", {"p.y4m", "bad.y4m"}, 2, "",
            {"tintora-compare: bad.y4m: cannot read the YUV4MPEG2 header"}},
    CliCase{"BadFrameList", {"-s", "2x1", "--frames", "0", "a.yuv", "b.yuv"}, 2, "",
            {"invalid frame list '0'"}},
    CliCase{"ListedFramePastBothFiles", {"-s", "2x1", "--frames", "2,7", "a.yuv", "b.yuv"}, 2,
            "", {"tintora-compare: a.yuv: frame 7 is past its last (2 frames of 2x1)\n"}},
    CliCase{"ListedFramePastTheSecondFile", {"-s", "2x1", "--frames", "2", "a.yuv", "one.yuv"},
            2, "", {"tintora-compare: one.yuv: frame 2 is past its last (1 frame of 2x1)\n"}},
    CliCase{"ListedRangePastBothFiles", {"-s", "2x1", "--frames", "3-4", "a.yuv", "b.yuv"}, 2,
            "", {"tintora-compare: a.yuv: frame 3 is past its last (2 frames of 2x1)\n"}},
    CliCase{"AllTakesTheFramesBothHold", {"-s", "2x1", "--frames", "all", "a.yuv", "one.yuv"}, 1,
            "frame\tY\tCb\tCr\n1\tinf\tinf\tinf\naverage\tinf\tinf\tinf\n",
            {"warning: a.yuv holds 2 frames and one.yuv holds 1"}},
    CliCase{"OneFile", {"-s", "2x1", "a.yuv"}, 2, "", {"two files A and B are needed"}},
    CliCase{"ThreeFiles", {"-s", "2x1", "a.yuv", "b.yuv", "one.yuv"}, 2, "",
            {"more than two files"}},
    CliCase{"UnknownOption", {"-z", "a.yuv", "b.yuv"}, 2, "", {"unknown option -z"}},
    CliCase{"FlagWithValue", {"--csv=yes", "-s", "2x1", "a.yuv", "b.yuv"}, 2, "",
            {"option --csv takes no value"}},
    CliCase{"MissingValue", {"a.yuv", "b.yuv", "--frames"}, 2, "", {"--frames needs a value"}},
    CliCase{"MissingFile", {"-s", "2x1", "a.yuv", "missing.yuv"}, 2, "",
            {"tintora-compare: missing.yuv: No such file or directory\n"}},
    CliCase{"Folder", {"-s", "2x1", "sub", "a.yuv"}, 2, "",
            {"tintora-compare: sub: Is a directory\n"}},
    CliCase{"DiffOutNotAFolder", {"-s", "2x1", "--diff-out", "a.yuv", "a.yuv", "b.yuv"}, 2, "",
            {"a.yuv is not an existing folder"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The 54-byte header of a 2 x 1 24-bit BMP worked out field by field, then the one row: 2 pixels
// of B, G, R and two bytes of padding.
const Bytes kHeader2x1 = {
    'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,         // file header: size 62, data at 54
    40,  0,   0,  0, 2, 0, 0, 0, 1, 0, 0,  0, 1, 0, 24, 0,  // 40-byte info, 2 x 1, 24 bits
    0,   0,   0,  0, 8, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0};

Bytes withHeader(Bytes row) {
    Bytes file = kHeader2x1;
    file.insert(file.end(), row.begin(), row.end());
    return file;
}

// Frame 1 is equal: 128 everywhere. In frame 2, A's first pixel is R, G, B 128 and B's 129:
// 128 + 4 x (128 - 129) = 124.
TEST_F(CompareCli, DifferencePicturesAreWrittenPerComparedFrame) {
    const Outcome outcome = run({"-s", "2x1", "--diff-out", "out", "a.yuv", "b.yuv"});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_EQ(outcome.out, kDifferentTable);
    EXPECT_EQ(readFile(dir_ / "out" / "diff_0001.bmp"),
              withHeader({128, 128, 128, 128, 128, 128, 0, 0}));
    EXPECT_EQ(readFile(dir_ / "out" / "diff_0002.bmp"),
              withHeader({124, 124, 124, 128, 128, 128, 0, 0}));
    const std::vector<fs::path> written(fs::directory_iterator(dir_ / "out"), {});
    EXPECT_EQ(written.size(), 2u);
}

// A difference picture that would land on A or B, however either is spelled, is refused before
// anything is written or shown; the input stays as it was.
struct ReplacedInputCase {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

void PrintTo(const ReplacedInputCase& c, std::ostream* os) {
    *os << c.name;
}

class CompareDiffOutOverInput : public CompareCli,
                                public ::testing::WithParamInterface<ReplacedInputCase> {};

TEST_P(CompareDiffOutOverInput, IsRefused) {
    const ReplacedInputCase& c = GetParam();
    writeFile(dir_ / "out" / "diff_0002.bmp", kSecondOff);
    fs::create_symlink("out/diff_0002.bmp", dir_ / "alias.yuv");
    const Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.message);
    EXPECT_EQ(readFile(dir_ / "out" / "diff_0002.bmp"), kSecondOff);
    const std::vector<fs::path> inFolder(fs::directory_iterator(dir_ / "out"), {});
    EXPECT_EQ(inFolder.size(), 1u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CompareDiffOutOverInput, ::testing::Values(
    ReplacedInputCase{"SecondInput", {"-s", "2x1", "--diff-out", "out", "a.yuv",
                                      "out/diff_0002.bmp"},
        "tintora-compare: out/diff_0002.bmp: the difference picture out/diff_0002.bmp would "
        "replace the input\n"},
    ReplacedInputCase{"FirstInputSpelledOtherwise",
        {"-s", "2x1", "--diff-out", "./out/", "sub/../out/diff_0002.bmp", "a.yuv"},
        "tintora-compare: sub/../out/diff_0002.bmp: the difference picture ./out/diff_0002.bmp "
        "would replace the input\n"},
    ReplacedInputCase{"InputThroughALink", {"-s", "2x1", "--frames", "2", "--diff-out", "out",
                                            "a.yuv", "alias.yuv"},
        "tintora-compare: alias.yuv: the difference picture out/diff_0002.bmp would replace the "
        "input\n"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// An input named like a difference picture of a frame not compared is left alone.
TEST_F(CompareCli, DiffOutOfOtherFramesKeepsAnInputNamedLikeOne) {
    writeFile(dir_ / "out" / "diff_0002.bmp", kSecondOff);
    const Outcome outcome =
        run({"-s", "2x1", "--frames", "1", "--diff-out", "out", "a.yuv", "out/diff_0002.bmp"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(fs::is_regular_file(dir_ / "out" / "diff_0001.bmp"));
    EXPECT_EQ(readFile(dir_ / "out" / "diff_0002.bmp"), kSecondOff);
}

// Output that cannot be written (a full device) is an error, whether it is the help, the version,
// a short table written at the end or a long one that fails part way.
struct FullOutputCase {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const FullOutputCase& c, std::ostream* os) {
    *os << c.name;
}

class CompareToFullDevice : public CompareCli,
                            public ::testing::WithParamInterface<FullOutputCase> {};

TEST_P(CompareToFullDevice, FailsWithTheReason) {
    if (::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    writeFile(dir_ / "many.yuv", Bytes(4 * 5000, 128));  // 5000 frames of 2 x 1: a long table
    const Outcome outcome = runProgram(TINTORA_COMPARE_PATH, GetParam().args, dir_, [] {
        const int full = ::open("/dev/full", O_WRONLY);
        if (full < 0 || ::dup2(full, 1) < 0) {
            ::_exit(127);
        }
    });
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err,
              "tintora-compare: cannot write to standard output: No space left on "
              "device\n");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CompareToFullDevice, ::testing::Values(
    FullOutputCase{"Help", {"--help"}},
    FullOutputCase{"Version", {"--version"}},
    FullOutputCase{"EqualFiles", {"-s", "2x1", "a.yuv", "a.yuv"}},
    FullOutputCase{"DifferentFiles", {"-s", "2x1", "a.yuv", "b.yuv"}},
    FullOutputCase{"LongTable", {"-s", "2x1", "many.yuv", "many.yuv"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace tintora
