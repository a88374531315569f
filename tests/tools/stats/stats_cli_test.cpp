// Runs tintora-stats as a process: its table, exit status and messages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/test_files.h"

namespace tintora {
namespace {

using namespace test;

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A 10 x 10 Y800 frame of Y 128 with `bright` samples of Y 250, outside both ranges.
Bytes greyWithBright(int bright) {
    Bytes frame(100, 128);
    for (int i = 0; i < bright; ++i) {
        frame[static_cast<std::size_t>(i)] = 250;
    }
    return frame;
}

class StatsCli : public TempFolderTest<> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        // UYVY groups are Cb Y0 Cr Y1. All legal: (100, 120, 136) and (120, 120, 136) code to
        // R, G, B within 86..131.
        writeFile(dir_ / "legal_4x1.yuv", {128, 16, 128, 235, 120, 100, 136, 120});
        // Legal samples out of gamut: (35, 128, 240) codes to G -43.20, (235, 128, 240) to
        // R 388.52.
        writeFile(dir_ / "gamut_4x1.yuv", {128, 35, 240, 235, 128, 100, 128, 100});
        // Two 2 x 1 frames, the second with Y 250.
        writeFile(dir_ / "two.yuv", {128, 100, 128, 100, 128, 250, 128, 100});
        writeFile(dir_ / "one_10x10_y800.yuv", greyWithBright(1));
        writeFile(dir_ / "two_10x10_y800.yuv", greyWithBright(2));
        // One I444 pixel (100, 128, 225): R 232.96 under BT.601, 249.35 under BT.709.
        writeFile(dir_ / "m_1x1_i444.yuv", {100, 128, 225});
        // One 10-bit I410 pixel, Y 985 in 16-bit words: outside both ranges (limits x 4).
        writeFile(dir_ / "t_1x1_i410.yuv", {0xD9, 0x03, 0x00, 0x02, 0x00, 0x02});
        writeFile(dir_ / "a,b_4x1.yuv", {128, 16, 128, 235, 120, 100, 136, 120});
        // A 4 x 1 frame cut short: its last two bytes read as 255.
        writeFile(dir_ / "short_4x1.yuv", {128, 16, 128, 235, 120, 100});
        writeFile(dir_ / "p.y4m", text("YUV4MPEG2 W2 H2 F25:1 C420jpeg\nFRAME\n") +
                                      Bytes{16, 235, 100, 100, 128, 128});
        writeFile(dir_ / "bad.y4m", text("YUV4MPEG2 W2 H2 C411\nFRAME\n") + Bytes(6, 128));
    }

    Outcome run(const std::vector<std::string>& args) {
        return runProgram(TINTORA_STATS_PATH, args, dir_);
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

class StatsCliCases : public StatsCli, public ::testing::WithParamInterface<CliCase> {};

TEST_P(StatsCliCases, OutputMessagesAndExitStatus) {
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

const std::string kHeader =
    "file\tframe\tYmin\tYmax\tYavg\tCbmin\tCbmax\tCrmin\tCrmax\tout%\tr103%\n";
const std::string kLegalRow = "legal_4x1.yuv\t1\t16\t235\t117.75\t120\t128\t128\t136\t0.00\t0.00\n";
const std::string kGamutRow =
    "gamut_4x1.yuv\t1\t35\t235\t117.50\t128\t128\t128\t240\t0.00\t50.00\n";
const char* const kUsageLine =
    "usage: tintora-stats [-s WIDTHxHEIGHT] [-p ORDER] [-m MATRIX] [-r RANGE] [--frames LIST] "
    "[--csv] FILE...";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, StatsCliCases, ::testing::Values(
    CliCase{"Help", {"--help"}, 0, kUsageLine, {}},
    CliCase{"Version", {"--version"}, 0, "tintora-stats 2.2.0\n", {}},
    CliCase{"AllLegalExitsZero", {"legal_4x1.yuv"}, 0, kHeader + kLegalRow, {}},
    CliCase{"GamutErrorExitsOne", {"gamut_4x1.yuv"}, 1, kHeader + kGamutRow, {}},
    CliCase{"EveryFileInTurn", {"legal_4x1.yuv", "gamut_4x1.yuv"}, 1,
            kHeader + kLegalRow + kGamutRow, {}},
    CliCase{"EveryFrame", {"-s", "2x1", "two.yuv"}, 1,
            kHeader + "two.yuv\t1\t100\t100\t100.00\t128\t128\t128\t128\t0.00\t0.00\n"
                      "two.yuv\t2\t100\t250\t175.00\t128\t128\t128\t128\t50.00\t50.00\n", {}},
    CliCase{"FrameList", {"-s2x1", "--frames", "1", "two.yuv"}, 0,
            kHeader + "two.yuv\t1\t100\t100\t100.00\t128\t128\t128\t128\t0.00\t0.00\n", {}},
    // EBU R 103 allows 1 % of the picture: one pixel of 100 is within, two are not. Y800 leaves
    // the chroma columns empty.
    CliCase{"OnePerCentIsWithin", {"one_10x10_y800.yuv"}, 0,
            kHeader + "one_10x10_y800.yuv\t1\t128\t250\t129.22\t\t\t\t\t1.00\t1.00\n", {}},
    CliCase{"TwoPerCentIsOutside", {"two_10x10_y800.yuv"}, 1,
            kHeader + "two_10x10_y800.yuv\t1\t128\t250\t130.44\t\t\t\t\t2.00\t2.00\n", {}},
    CliCase{"MatrixBt601", {"-m", "bt601", "m_1x1_i444.yuv"}, 0,
            kHeader + "m_1x1_i444.yuv\t1\t100\t100\t100.00\t128\t128\t225\t225\t0.00\t0.00\n", {}},
    CliCase{"MatrixBt709", {"--matrix=BT709", "m_1x1_i444.yuv"}, 1,
            kHeader + "m_1x1_i444.yuv\t1\t100\t100\t100.00\t128\t128\t225\t225\t0.00\t100.00\n",
            {}},
    CliCase{"PixelFormatOption", {"-s", "2x1", "-p", "y800", "two.yuv"}, 1,
            kHeader + "two.yuv\t1\t100\t128\t114.00\t\t\t\t\t0.00\t0.00\n"
                      "two.yuv\t2\t100\t128\t114.00\t\t\t\t\t0.00\t0.00\n"
                      "two.yuv\t3\t128\t250\t189.00\t\t\t\t\t50.00\t50.00\n"
                      "two.yuv\t4\t100\t128\t114.00\t\t\t\t\t0.00\t0.00\n", {}},
    CliCase{"TenBitFormat", {"t_1x1_i410.yuv"}, 1,
            kHeader + "t_1x1_i410.yuv\t1\t985\t985\t985.00\t512\t512\t512\t512\t100.00\t100.00\n",
            {}},
    CliCase{"Yuv4mpegHeader", {"p.y4m"}, 0,
            kHeader + "p.y4m\t1\t16\t235\t112.75\t128\t128\t128\t128\t0.00\t0.00\n", {}},
    CliCase{"Csv", {"--csv", "legal_4x1.yuv", "a,b_4x1.yuv"}, 0,
            "file,frame,Ymin,Ymax,Yavg,Cbmin,Cbmax,Crmin,Crmax,out%,r103%\n"
            "legal_4x1.yuv,1,16,235,117.75,120,128,128,136,0.00,0.00\n"
            "\"a,b_4x1.yuv\",1,16,235,117.75,120,128,128,136,0.00,0.00\n", {}},
    // The missing bytes read as 255: Cr 255 and Y 255 are outside every range.
    CliCase{"CutShortWarns", {"short_4x1.yuv"}, 1,
            kHeader + "short_4x1.yuv\t1\t16\t255\t151.50\t120\t128\t128\t255\t50.00\t50.00\n",
            {"tintora-stats: warning: short_4x1.yuv: frame 1 of 4x1 UYVY is cut short; missing "
             "bytes read as 255"}},
    // A file that cannot be read is reported and the others measured; the status is 2.
    CliCase{"MissingFileExitsTwo", {"missing_4x1.yuv", "legal_4x1.yuv"}, 2, kHeader + kLegalRow,
            {"tintora-stats: missing_4x1.yuv: "}},
    CliCase{"UnreadableHeaderExitsTwo", {"bad.y4m", "gamut_4x1.yuv"}, 2, kHeader + kGamutRow,
            {"tintora-stats: bad.y4m: "}},
    CliCase{"FramePastTheEnd", {"--frames", "1-2", "legal_4x1.yuv"}, 2, kHeader,
            {"tintora-stats: legal_4x1.yuv: frame 2 is past its last (1 frame of 4x1 UYVY)"}},
    CliCase{"NoFile", {"-s", "2x1"}, 2, "", {"tintora-stats: no FILE given", kUsageLine}},
    CliCase{"NoSize", {"two.yuv"}, 2, "", {"no frame size for two.yuv"}},
    CliCase{"UnknownMatrix", {"-m", "bt999", "legal_4x1.yuv"}, 2, "",
            {"unknown colour matrix 'bt999'"}},
    CliCase{"RangeNeedsStandardMatrix", {"-r", "full", "legal_4x1.yuv"}, 2, "",
            {"option -r needs a standard matrix"}},
    CliCase{"UnknownOption", {"--zebra", "legal_4x1.yuv"}, 2, "",
            {"unknown option --zebra"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Output that cannot be written (a full device) is an error.
TEST_F(StatsCli, OutputToAFullDeviceFails) {
    if (::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    writeFile(dir_ / "many.yuv", Bytes(4 * 5000, 128));  // 5000 frames of 2 x 1: a long table
    const Outcome outcome = runProgram(TINTORA_STATS_PATH, {"-s", "2x1", "many.yuv"}, dir_, [] {
        const int full = ::open("/dev/full", O_WRONLY);
        if (full < 0 || ::dup2(full, 1) < 0) {
            ::_exit(127);
        }
    });
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err,
              "tintora-stats: cannot write to standard output: No space left on device\n");
}

}  // namespace
}  // namespace tintora
