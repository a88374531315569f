// In-process tests of the converter: command-line forms, output names and the progress line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

#include "support/test_files.h"
#include "tools/convert/convert.h"

namespace tintora {
namespace {

namespace fs = std::filesystem;

// One row of the output name table. Whether frame is set decides which function the test calls, so
// a row for a single output leaves it out and falls back to nullopt.
struct NameCase {
    const char* name;
    const char* input;
    OutputFormat format;
    const char* output;
    std::optional<std::uint64_t> frame = std::nullopt;  // a numbered output of several frames
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as NameCase. With it a failure report shows the case name; without it the report would
// dump the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class DefaultOutputName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DefaultOutputName, ReplacesTheExtensionOfTheFileName) {
    const NameCase& c = GetParam();
    // The presence of frame, not its value, picks the function under test: frameOutputName when it
    // is set, defaultOutputName otherwise.
    EXPECT_EQ(c.frame ? frameOutputName(c.input, c.format, *c.frame)
                      : defaultOutputName(c.input, c.format),
              c.output);
}

// Only a dot inside the last path component, and not at its start, begins an extension. So
// "v1.2/frame" gains ".bmp" with its folder untouched, and "dir/.yuv" keeps its whole name and
// becomes "dir/.yuv.png". Frame numbers are padded to at least four digits and never cut: 1 gives
// "_0001", 17 gives "_0017" and 12345 stays "_12345". The lambda at the end turns each row's name
// into part of the test name, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Names, DefaultOutputName,
    ::testing::Values(
        NameCase{"Plain", "clip.yuv", OutputFormat::Bmp, "clip.bmp"},
        NameCase{"Png", "dir/clip.dt", OutputFormat::Png, "dir/clip.png"},
        NameCase{"LastDotOnly", "a.b.yuv", OutputFormat::Bmp, "a.b.bmp"},
        NameCase{"NoExtension", "frame", OutputFormat::Bmp, "frame.bmp"},
        NameCase{"DotInFolderOnly", "v1.2/frame", OutputFormat::Bmp, "v1.2/frame.bmp"},
        NameCase{"HiddenName", "dir/.yuv", OutputFormat::Png, "dir/.yuv.png"},
        NameCase{"FirstFrame", "clip.yuv", OutputFormat::Bmp, "clip_0001.bmp", 1},
        NameCase{"FrameOfFourDigits", "d/a.b.dt", OutputFormat::Png, "d/a.b_1234.png", 1234},
        NameCase{"FrameOfFiveDigits", "frame", OutputFormat::Bmp, "frame_12345.bmp", 12345},
        NameCase{"FrameOfHiddenName", "dir/.yuv", OutputFormat::Bmp, "dir/.yuv_0017.bmp", 17}),
    [](const auto& info) { return std::string(info.param.name); });

// One size text with its expected result. Width and height are compared only when valid is true;
// rows for refused texts hold zeros as filler. The fields are 64 bits wide because one row expects
// 2147483648, which a signed 32-bit integer cannot hold.
struct SizeCase {
    const char* name;
    const char* text;
    bool valid;
    std::int64_t width;
    std::int64_t height;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class SizeText : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeText, AcceptsOnlyPlainDecimalPairs) {
    const auto& c = GetParam();
    const auto size = parseSizeText(c.text);
    // This has to be an ASSERT: if a valid text were refused, going on would dereference an empty
    // optional below.
    ASSERT_EQ(size.has_value(), c.valid);
    if (c.valid) {
        EXPECT_EQ(size->first, c.width);
        EXPECT_EQ(size->second, c.height);
    }
}

// "0x486" is read as width 0 and height 486, not as a hexadecimal number. "0x2D0x486" fails
// because what follows the first cross is not a plain decimal number. In the last row 99999999999
// comes back as exactly 2147483648, one more than the largest signed 32-bit value, so a later
// range check can still see that it is too large.
INSTANTIATE_TEST_SUITE_P(
    Texts, SizeText,
    ::testing::Values(SizeCase{"Default", "720x486", true, 720, 486},
                      SizeCase{"LeadingZeros", "0720x0486", true, 720, 486},
                      // Zero parses; checkFrameSize refuses it afterwards.
                      SizeCase{"Zero", "0x486", true, 0, 486},
                      SizeCase{"NoCross", "720", false, 0, 0},
                      SizeCase{"UpperCaseCross", "720X486", true, 720, 486},
                      SizeCase{"BothCrosses", "720X486x2", false, 0, 0},
                      SizeCase{"Hexadecimal", "0x2D0x486", false, 0, 0},
                      SizeCase{"Sign", "+720x486", false, 0, 0},
                      SizeCase{"Negative", "720x-1", false, 0, 0},
                      SizeCase{"Space", "720x 486", false, 0, 0},
                      SizeCase{"ThreeParts", "720x486x2", false, 0, 0},
                      SizeCase{"EmptyWidth", "x486", false, 0, 0},
                      // Past the 32-bit range: kept above it, never wrapped round.
                      SizeCase{"Huge", "99999999999x1", true, 2147483648, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// One command line and the options it must produce. Rows are filled by position, so a new field
// belongs at the end with a default value; put in the middle, it would shift the values of every
// row. Rows that stop after files expect the Uyvy order, no frame selection and the default number
// of jobs.
struct ArgsCase {
    const char* name;
    std::vector<std::string> args;
    std::optional<FrameSize> size;
    OutputFormat format;
    std::optional<std::string> output;
    bool quiet;
    std::vector<std::string> files;
    PixelOrder order = PixelOrder::Uyvy;
    // nullopt expects that no selection was given at all, which differs from "all": that one sets
    // the option and yields the single range 1 to 100.
    std::optional<std::vector<FrameRange>> frames = std::nullopt;  // selected of 100 frames
    unsigned jobs = 0;                                             // 0: one per core
};

void PrintTo(const ArgsCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineForms : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLineForms, GiveTheSameOptions) {
    const auto& c = GetParam();
    const auto parsed = parseCommandLine(c.args);
    // Stops here when parsing failed, and prints the parser's own message, since comparing the
    // options would then only add noise.
    ASSERT_EQ(parsed.action, ParsedCommandLine::Action::Convert) << parsed.error;
    EXPECT_EQ(parsed.options.size, c.size);
    EXPECT_EQ(parsed.options.format, c.format);
    EXPECT_EQ(parsed.options.output, c.output);
    EXPECT_EQ(parsed.options.quiet, c.quiet);
    EXPECT_EQ(parsed.options.files, c.files);
    EXPECT_EQ(parsed.options.order, c.order);
    // Presence is checked first and fatally, because the next step dereferences the parsed
    // selection.
    ASSERT_EQ(parsed.options.frames.has_value(), c.frames.has_value());
    if (c.frames) {
        // The selection is compared once resolved against 100 frames. Frames count from 1 and both
        // ends of a range are included, so "2,4-5" becomes {2, 2} and {4, 5}.
        EXPECT_EQ(parsed.options.frames->within(100), *c.frames);
    }
    // hardware_concurrency may return 0 when the core count is unknown, so the expected default is
    // raised to at least 1. The literal is 1u because std::max needs both arguments to have the
    // same type.
    EXPECT_EQ(parsed.options.jobs,
              c.jobs != 0 ? c.jobs : std::max(1u, std::thread::hardware_concurrency()));
}

// In "-oo" the second o is the output name, and in "-qs" the flag q is followed by s, which takes
// the next argument as its value. "yuy2" and "yuyv422" name the same order. After "--" the texts
// "-q" and "-" are files, so quiet stays false. In the first row the size stays unset although the
// file name contains one: parsing the command line does not look into file names.
INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineForms,
    ::testing::Values(ArgsCase{"SizeFromTheName",
                               {"clip_720x486.yuv"},
                               std::nullopt,
                               OutputFormat::Bmp,
                               std::nullopt,
                               false,
                               {"clip_720x486.yuv"}},
                      ArgsCase{"LongWithEquals",
                               {"--size=8x2", "--format=png", "--output=o.png", "--quiet",
                                "--order=yuy2", "--frames=2,4-5", "--jobs=3", "a.yuv"},
                               FrameSize{8, 2},
                               OutputFormat::Png,
                               "o.png",
                               true,
                               {"a.yuv"},
                               PixelOrder::Yuy2,
                               std::vector<FrameRange>{{2, 2}, {4, 5}},
                               3},
                      ArgsCase{"LongSeparate",
                               {"--size", "8x2", "--format", "png", "--output", "o", "--order",
                                "yvyu422", "--frames", "all", "--jobs", "1", "a", "b"},
                               FrameSize{8, 2},
                               OutputFormat::Png,
                               "o",
                               false,
                               {"a", "b"},
                               PixelOrder::Yvyu,
                               std::vector<FrameRange>{{1, 100}},
                               1},
                      ArgsCase{"ShortAttached",
                               {"-s8x2", "-fpng", "-oo", "-pvyuy", "-j2", "a"},
                               FrameSize{8, 2},
                               OutputFormat::Png,
                               "o",
                               false,
                               {"a"},
                               PixelOrder::Vyuy,
                               std::nullopt,
                               2},
                      ArgsCase{"ShortGrouped",
                               {"-qs", "8x2", "-qj", "4", "-qp", "yuyv422", "a"},
                               FrameSize{8, 2},
                               OutputFormat::Bmp,
                               std::nullopt,
                               true,
                               {"a"},
                               PixelOrder::Yuy2,
                               std::nullopt,
                               4},
                      ArgsCase{"UpperCaseCross",
                               {"-s", "720X486", "a"},
                               FrameSize{720, 486},
                               OutputFormat::Bmp,
                               std::nullopt,
                               false,
                               {"a"}},
                      ArgsCase{"OptionsAfterFiles",
                               {"a", "-s", "8x2", "b", "-p", "uyvy422"},
                               FrameSize{8, 2},
                               OutputFormat::Bmp,
                               std::nullopt,
                               false,
                               {"a", "b"}},
                      ArgsCase{"DashDashEndsOptions",
                               {"-s", "2x1", "--", "-q", "-"},
                               FrameSize{2, 1},
                               OutputFormat::Bmp,
                               std::nullopt,
                               false,
                               {"-q", "-"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One command line and the single matrix identifier expected from its matrix and range options
// together.
struct MatrixOptionCase {
    const char* name;
    std::vector<std::string> args;
    ColourMatrixId matrix;
};

void PrintTo(const MatrixOptionCase& c, std::ostream* os) {
    *os << c.name;
}

class MatrixOptions : public ::testing::TestWithParam<MatrixOptionCase> {};

// -m and -r, in every form and either order, name one matrix.
TEST_P(MatrixOptions, NameTheMatrix) {
    const auto& c = GetParam();
    const auto parsed = parseCommandLine(c.args);
    ASSERT_EQ(parsed.action, ParsedCommandLine::Action::Convert) << parsed.error;
    EXPECT_EQ(parsed.options.matrix, c.matrix);
}

// Matrix and range are remembered separately and combined whatever their order. In the last row
// the second -m replaces bt601 with bt709 but keeps the earlier "full", giving Bt709Full. Without
// -r a named matrix is limited; "tv" means limited and "PC" full, and letter case does not matter.
// With neither option the result is Fixed.
INSTANTIATE_TEST_SUITE_P(
    Forms, MatrixOptions,
    ::testing::Values(
        MatrixOptionCase{"Default", {"a_2x1.yuv"}, ColourMatrixId::Fixed},
        MatrixOptionCase{"Fixed", {"-m", "fixed", "a_2x1.yuv"}, ColourMatrixId::Fixed},
        MatrixOptionCase{
            "LimitedByDefault", {"-m", "bt601", "a_2x1.yuv"}, ColourMatrixId::Bt601Limited},
        MatrixOptionCase{
            "RangeFirst", {"-r", "full", "-m", "bt601", "a_2x1.yuv"}, ColourMatrixId::Bt601Full},
        MatrixOptionCase{"LongWithEquals",
                         {"--matrix=bt709", "--range=full", "a_2x1.yuv"},
                         ColourMatrixId::Bt709Full},
        MatrixOptionCase{"LongSeparate",
                         {"--matrix", "bt709", "--range", "tv", "a_2x1.yuv"},
                         ColourMatrixId::Bt709Limited},
        MatrixOptionCase{
            "ShortAttachedAnyCase", {"-mBT2020", "-rPC", "a_2x1.yuv"}, ColourMatrixId::Bt2020Full},
        MatrixOptionCase{"ShortGrouped",
                         {"-qm", "bt2020", "-qr", "limited", "a_2x1.yuv"},
                         ColourMatrixId::Bt2020Limited},
        MatrixOptionCase{"LastOneCounts",
                         {"-m", "bt601", "-r", "full", "-m", "bt709", "a_2x1.yuv"},
                         ColourMatrixId::Bt709Full}),
    [](const auto& info) { return std::string(info.param.name); });

// The progress line, shown for several files on a terminal, is rewritten in place, cleared
// before a message, and cleared at the end.
class Progress : public test::TempFolderTest<> {
  protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp returns only from that function. The macro makes
        // this one return as well, so no files are written when the folder could not be set up.
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        for (const char* name : {"a.yuv", "b.yuv"}) {
            // Four bytes make exactly one frame of 2x1 at two bytes per pixel, which is why the
            // tests pass "-s 2x1".
            test::writeFile(dir_ / name, {0x80, 0x10, 0x80, 0x10});
        }
    }

    // The terminal state is passed in as a flag, so the tests need no real terminal. Both streams
    // keep growing over several calls within one test, as nothing empties them in between.
    int run(std::vector<std::string> args, bool terminal) {
        return runConvert(args, out_, err_, terminal);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(Progress, OnATerminalCountsFilesAndClearsAtTheEnd) {
    const std::string a = path("a.yuv");
    const std::string missing = path("missing.yuv");
    const std::string b = path("b.yuv");
    // One missing file makes the status 1, yet the run carries on and still handles b.
    EXPECT_EQ(run({"-s", "2x1", a, missing, b}, true), 1);
    // "\r" returns to the start of the line and "\033[K" erases from there to its end. A file is
    // counted once it has been dealt with, failed or not: the error about the missing file comes
    // before its own "[2/3]". The message ends with a newline, so the next progress text starts on
    // a fresh line. No -j is given, so this order must hold for any default number of jobs.
    EXPECT_EQ(err_.str(), "\r\033[K[1/3] " + a + "\r\033[K" + "tintora-convert: " + missing +
                              ": No such file or directory\n" + "\r\033[K[2/3] " + missing +
                              "\r\033[K[3/3] " + b + "\r\033[K");
}

TEST_F(Progress, NotShownOffATerminalOrWhenQuietOrForOneFile) {
    EXPECT_EQ(run({"-s", "2x1", path("a.yuv"), path("b.yuv")}, false), 0);
    // The first run already left its output files in the folder, so this run also needs existing
    // outputs to be accepted for the status to be 0.
    EXPECT_EQ(run({"-q", "-s", "2x1", path("a.yuv"), path("b.yuv")}, true), 0);
    EXPECT_EQ(run({"-s", "2x1", path("a.yuv")}, true), 0);
    // One check covers all three runs, because err_ collects the text of each.
    EXPECT_EQ(err_.str(), "");
    // Shows that the silent runs did convert something, and that the output lands next to its
    // input when no -o is given.
    EXPECT_TRUE(fs::exists(dir_ / "b.bmp"));
}

}  // namespace
}  // namespace tintora
