// Runs tintora-convert as a process: exit codes, messages, and the pictures it writes.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "colour/reference_conversion.h"
#include "decode/decode_frame.h"
#include "format/frame_geometry.h"
#include "format/pixel_format.h"
#include "picture/bmp_file.h"
#include "support/bmp_model.h"
#include "support/child_process.h"
#include "support/sanitizers.h"
#include "support/test_files.h"

namespace tintora {
namespace {

namespace fs = std::filesystem;

// The unprivileged user and group ("nobody") for runs where permissions must bind.
constexpr uid_t kNobody = 65534;
using namespace test;

// 2 x 1 frames: mid grey, and one cut short after Y0 (Cr and Y1 then read as 255).
const Bytes kGrey = {128, 128, 128, 128};
const Bytes kShort = {128, 16};

class ConvertCli : public TempFolderTest<> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        writeFile(dir_ / "grey.yuv", kGrey);
        writeFile(dir_ / "short.yuv", kShort);
        writeFile(dir_ / "long.yuv", {128, 128, 128, 128, 1, 2});
        writeFile(dir_ / "byte.yuv", {128});
        // Three grey 2 x 1 frames of Y 128, 64 and 200, its size in its name.
        writeFile(dir_ / "seq_2x1.yuv", {128, 128, 128, 128, 128, 64, 128, 64, 128, 200, 128, 200});
        fs::create_directory(dir_ / "sub");
        fs::create_directory(dir_ / "out");
        ASSERT_EQ(::mkfifo((dir_ / "pipe.yuv").c_str(), 0600), 0);
    }

    // Runs the converter in the fixture folder; fileSizeLimit caps the files it may write, and
    // asNobody runs it as an unprivileged user (root reads every file whatever its permissions).
    Outcome run(const std::vector<std::string>& args,
                std::optional<rlim_t> fileSizeLimit = std::nullopt, bool asNobody = false) {
        return runProgram(TINTORA_CONVERT_PATH, args, dir_, [&] {
            if (fileSizeLimit) {
                const rlimit limit{*fileSizeLimit, *fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (asNobody && ::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
                 ::setuid(kNobody) != 0)) {
                ::_exit(126);
            }
        });
    }

    std::vector<std::string> folderEntries(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

struct CliCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string outContains;
    std::vector<std::string> errContains;
    std::vector<std::string> written;     // outputs that must exist afterwards
    std::vector<std::string> notWritten;  // and those that must not
};

void PrintTo(const CliCase& c, std::ostream* os) {
    *os << c.name;
}

class ConvertCliCases : public ConvertCli, public ::testing::WithParamInterface<CliCase> {};

TEST_P(ConvertCliCases, ExitStatusMessagesAndOutputs) {
    const auto& c = GetParam();
    const Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_NE(outcome.out.find(c.outContains), std::string::npos) << outcome.out;
    if (c.errContains.empty()) {
        EXPECT_EQ(outcome.err, "");
    }
    for (const auto& text : c.errContains) {
        EXPECT_NE(outcome.err.find(text), std::string::npos) << "stderr: " << outcome.err;
    }
    // stderr is a file here, so there must be no progress display.
    EXPECT_EQ(outcome.err.find('\r'), std::string::npos);
    // The messages are English: no byte outside ASCII.
    EXPECT_TRUE(std::all_of(outcome.err.begin(), outcome.err.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    })) << outcome.err;
    for (const auto& name : c.written) {
        EXPECT_TRUE(fs::is_regular_file(dir_ / name)) << name;
    }
    for (const auto& name : c.notWritten) {
        EXPECT_FALSE(fs::exists(dir_ / name)) << name;
    }
}

const char* const kUsageLine =
    "usage: tintora-convert [-s WIDTHxHEIGHT] [-f bmp|png] [-p ORDER] [-m MATRIX] [-r RANGE] "
    "[--frames LIST] [-j N] [-o PATH] [-q] FILE...";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ConvertCliCases, ::testing::Values(
    CliCase{"Help", {"--help"}, 0, kUsageLine, {}, {}, {}},
    CliCase{"Version", {"--version"}, 0, "tintora-convert 2.2.0\n", {}, {}, {}},
    CliCase{"NoFile", {"-s", "2x1"}, 2, "", {"no FILE given", kUsageLine}, {}, {}},
    CliCase{"UnknownOption", {"-z", "grey.yuv"}, 2, "", {"unknown option -z", kUsageLine},
            {}, {"grey.bmp"}},
    CliCase{"MissingValue", {"grey.yuv", "-s"}, 2, "", {"-s needs a value"}, {}, {"grey.bmp"}},
    CliCase{"SizeNotDecimal", {"-s", "0x2D0", "grey.yuv"}, 2, "",
            {"invalid frame size '0x2D0'", kUsageLine}, {}, {"grey.bmp"}},
    CliCase{"SizeZero", {"-s", "0x486", "grey.yuv"}, 2, "",
            {"frame size 0x486 cannot be handled", kUsageLine}, {}, {"grey.bmp"}},
    CliCase{"SizeTooLargeForABuffer", {"-s", "50000x50000", "grey.yuv"}, 2, "",
            {"frame size 50000x50000 cannot be handled"}, {}, {"grey.bmp"}},
    CliCase{"UnknownFormat", {"-f", "jpg", "grey.yuv"}, 2, "", {"unknown format 'jpg'"},
            {}, {"grey.bmp"}},
    CliCase{"SeveralIntoAFile", {"-s", "2x1", "-o", "x.bmp", "grey.yuv", "short.yuv"}, 2, "",
            {"x.bmp is not an existing folder", kUsageLine}, {}, {"x.bmp", "grey.bmp"}},
    CliCase{"Converts", {"-s", "2x1", "grey.yuv"}, 0, "", {}, {"grey.bmp"}, {}},
    CliCase{"ConvertsToPng", {"-f", "png", "-s", "2x1", "grey.yuv"}, 0, "", {}, {"grey.png"},
            {"grey.bmp"}},
    CliCase{"OutputFile", {"-s", "2x1", "-o", "sub/picture", "grey.yuv"}, 0, "", {},
            {"sub/picture"}, {"grey.bmp"}},
    CliCase{"OneFileIntoAFolder", {"-s", "2x1", "-o", "out", "grey.yuv"}, 0, "", {},
            {"out/grey.bmp"}, {}},
    CliCase{"ShortFileWarns", {"-s", "2x1", "short.yuv"}, 0, "",
            {"warning: short.yuv holds 2 bytes, a 2x1 frame takes 4"}, {"short.bmp"}, {}},
    CliCase{"LongFileWarns", {"-s", "2x1", "long.yuv"}, 0, "",
            {"warning: long.yuv holds 6 bytes, a 2x1 frame takes 4"}, {"long.bmp"}, {}},
    CliCase{"QuietSilencesWarnings", {"-q", "-s", "2x1", "short.yuv", "long.yuv"}, 0, "", {},
            {"short.bmp", "long.bmp"}, {}},
    CliCase{"MissingFile", {"-s", "2x1", "missing.yuv"}, 1, "",
            {"tintora-convert: missing.yuv: No such file or directory\n"}, {}, {"missing.bmp"}},
    CliCase{"Folder", {"-s", "2x1", "sub"}, 1, "", {"tintora-convert: sub: Is a directory\n"}, {},
            {"sub.bmp"}},
    CliCase{"Fifo", {"-s", "2x1", "pipe.yuv"}, 1, "", {"tintora-convert: pipe.yuv: not a regular file\n"},
            {}, {"pipe.bmp"}},
    CliCase{"GoodAndBadMixed", {"-s", "2x1", "-o", "out", "grey.yuv", "missing.yuv", "sub",
                                "short.yuv"}, 1, "",
            {"missing.yuv: No such file or directory", "sub: Is a directory"},
            {"out/grey.bmp", "out/short.bmp"}, {"out/missing.bmp", "out/sub.bmp"}},
    CliCase{"OutputWouldReplaceInput", {"-s", "2x1", "-o", "grey.yuv", "grey.yuv"}, 1, "",
            {"would replace the input"}, {}, {}},
    CliCase{"SizeFromTheName", {"seq_2x1.yuv"}, 0, "",
            {"warning: seq_2x1.yuv holds 12 bytes, a 2x1 frame takes 4"}, {"seq_2x1.bmp"}, {}},
    CliCase{"NoSizeNamesTheFile", {"seq_2x1.yuv", "grey.yuv"}, 2, "",
            {"no frame size for grey.yuv", kUsageLine}, {}, {"seq_2x1.bmp", "grey.bmp"}},
    CliCase{"Order", {"-p", "yuy2", "-s", "2x1", "grey.yuv"}, 0, "", {}, {"grey.bmp"}, {}},
    CliCase{"UnknownOrder", {"-p", "nv16", "-s", "2x1", "grey.yuv"}, 2, "",
            {"unknown pixel order 'nv16'", kUsageLine}, {}, {"grey.bmp"}},
    CliCase{"AllFrames", {"--frames", "all", "seq_2x1.yuv"}, 0, "", {},
            {"seq_2x1_0001.bmp", "seq_2x1_0002.bmp", "seq_2x1_0003.bmp"},
            {"seq_2x1.bmp", "seq_2x1_0004.bmp"}},
    CliCase{"ListedFrames", {"--frames", "1,3", "seq_2x1.yuv"}, 0, "", {},
            {"seq_2x1_0001.bmp", "seq_2x1_0003.bmp"}, {"seq_2x1_0002.bmp"}},
    CliCase{"OneListedFrameKeepsTheName", {"--frames", "2", "seq_2x1.yuv"}, 0, "", {},
            {"seq_2x1.bmp"}, {"seq_2x1_0002.bmp"}},
    CliCase{"FramesIntoAFolder", {"--frames", "2-3", "-o", "out", "seq_2x1.yuv"}, 0, "", {},
            {"out/seq_2x1_0002.bmp", "out/seq_2x1_0003.bmp"}, {"out/seq_2x1_0001.bmp"}},
    CliCase{"SeveralFramesIntoAFile", {"--frames", "all", "-o", "x.bmp", "seq_2x1.yuv"}, 2, "",
            {"x.bmp is not an existing folder (needed with several frames)", kUsageLine}, {},
            {"x.bmp", "seq_2x1_0001.bmp"}},
    CliCase{"FramePastTheEnd", {"-s", "2x1", "--frames", "2-3", "long.yuv", "seq_2x1.yuv"}, 1,
            "", {"tintora-convert: long.yuv: frame 3 is past its last (2 frames of 2x1)\n"},
            {"seq_2x1_0002.bmp", "seq_2x1_0003.bmp"}, {"long_0002.bmp"}},
    CliCase{"FramePastTheOnlyFrame", {"-s", "2x1", "--frames", "1-2", "grey.yuv"}, 1, "",
            {"tintora-convert: grey.yuv: frame 2 is past its last (1 frame of 2x1)\n"}, {},
            {"grey_0001.bmp"}},
    CliCase{"OneByteFileWarns", {"-s", "2x1", "byte.yuv"}, 0, "",
            {"warning: byte.yuv holds 1 byte, a 2x1 frame takes 4"}, {"byte.bmp"}, {}},
    CliCase{"OneByteFileOfFramesWarns", {"-s", "2x1", "--frames", "all", "byte.yuv"}, 0, "",
            {"warning: byte.yuv holds 1 byte, not a whole number of 2x1 frames of 4 bytes"},
            {"byte_0001.bmp"}, {}},
    CliCase{"PartialLastFrameWarns", {"-s", "2x1", "--frames", "all", "long.yuv"}, 0, "",
            {"warning: long.yuv holds 6 bytes, not a whole number of 2x1 frames of 4 bytes"},
            {"long_0001.bmp", "long_0002.bmp"}, {}},
    CliCase{"InvalidFrameList", {"--frames", "0", "seq_2x1.yuv"}, 2, "",
            {"invalid frame list '0'", kUsageLine}, {}, {"seq_2x1.bmp"}},
    CliCase{"NoJobs", {"-j", "0", "seq_2x1.yuv"}, 2, "", {"invalid number of jobs '0'"}, {},
            {"seq_2x1.bmp"}},
    CliCase{"Matrix", {"-m", "bt709", "-r", "full", "-s", "2x1", "grey.yuv"}, 0, "", {},
            {"grey.bmp"}, {}},
    CliCase{"UnknownMatrix", {"-m", "bt2100", "-s", "2x1", "grey.yuv"}, 2, "",
            {"unknown colour matrix 'bt2100' (fixed, bt601, bt709 or bt2020)", kUsageLine}, {},
            {"grey.bmp"}},
    CliCase{"UnknownRange", {"-m", "bt601", "--range", "studio", "-s", "2x1", "grey.yuv"}, 2,
            "", {"unknown range 'studio' (limited, full, tv or pc)", kUsageLine}, {},
            {"grey.bmp"}},
    CliCase{"RangeOfTheFixedCoefficients", {"-r", "full", "-s", "2x1", "grey.yuv"}, 2, "",
            {"option -r needs a standard matrix: -m bt601, bt709 or bt2020", kUsageLine}, {},
            {"grey.bmp"}},
    CliCase{"MatrixNeedsAValue", {"-s", "2x1", "grey.yuv", "--matrix"}, 2, "",
            {"option --matrix needs a value", kUsageLine}, {}, {"grey.bmp"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// What the converter writes to stdout (help, version) must reach it: a full device is an error.
TEST_F(ConvertCli, FailedWriteToStdoutIsAnError) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const Outcome outcome = runProgram(TINTORA_CONVERT_PATH, {option}, dir_, [] {
            const int full = ::open("/dev/full", O_WRONLY);
            if (full < 0 || ::dup2(full, 1) < 0) {
                ::_exit(127);
            }
        });
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err,
                  "tintora-convert: cannot write to standard output: No space left on device\n");
    }
}

TEST_F(ConvertCli, UnreadableFileIsReportedAndOthersConverted) {
    // The unprivileged run must be able to enter the folder and write its outputs there.
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(dir_ / "grey.yuv", fs::perms::none);
    const Outcome outcome = run({"-s", "2x1", "grey.yuv", "short.yuv"}, std::nullopt, true);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("grey.yuv: Permission denied"), std::string::npos) << outcome.err;
    EXPECT_TRUE(fs::exists(dir_ / "short.bmp"));
}

// Two inputs with one output name: the first is converted under it, each later one is refused
// naming both inputs, and the other files are still converted.
struct ClashCase {
    const char* name;
    std::vector<std::string> args;
    std::string output;        // the shared output, which must hold grey.yuv's picture
    std::string refusedInput;  // the later input, named in the error with grey.yuv
    std::string otherOutput;   // a further file's output, still written
};

void PrintTo(const ClashCase& c, std::ostream* os) {
    *os << c.name;
}

class ConvertOutputClash : public ConvertCli, public ::testing::WithParamInterface<ClashCase> {};

TEST_P(ConvertOutputClash, FirstKeepsTheNameLaterOnesFail) {
    const ClashCase& c = GetParam();
    // The later inputs hold the cut frame, whose picture differs from grey's.
    writeFile(dir_ / "grey.dt", kShort);
    writeFile(dir_ / "sub" / "grey.yuv", kShort);
    const Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find(c.refusedInput + ": not converted"), std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("already that of grey.yuv"), std::string::npos) << outcome.err;
    const Bytes picture = readFile(dir_ / c.output);
    ASSERT_EQ(picture.size(), 62u);
    EXPECT_EQ(Bytes(picture.begin() + 54, picture.end()),
              (Bytes{128, 128, 128, 128, 128, 128, 0, 0}));
    EXPECT_TRUE(fs::is_regular_file(dir_ / c.otherOutput));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ConvertOutputClash, ::testing::Values(
    ClashCase{"SameStemTwoSuffixes", {"-q", "-s", "2x1", "grey.yuv", "long.yuv", "grey.dt"},
              "grey.bmp", "grey.dt", "long.bmp"},
    ClashCase{"SameNameFromTwoFolders",
              {"-q", "-s", "2x1", "-o", "out", "grey.yuv", "sub/grey.yuv", "long.yuv"},
              "out/grey.bmp", "sub/grey.yuv", "out/long.bmp"},
    ClashCase{"SameFileSpelledTwoWays",
              {"-q", "-s", "2x1", "grey.yuv", "sub/../grey.dt", "long.yuv"},
              "grey.bmp", "sub/../grey.dt", "long.bmp"},
    ClashCase{"AfterARefusedInput",
              {"-q", "-s", "2x1", "missing.yuv", "sub", "grey.yuv", "long.yuv", "grey.dt"},
              "grey.bmp", "grey.dt", "long.bmp"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Pixels worked out by hand: grey stays 128; the cut frame has Cb 128, Cr 255 and Y 16, 255,
// giving R, G, B = (194, 0, 15) and (255, 164, 254).
TEST_F(ConvertCli, BmpPixelsAreTheViewersConversion) {
    ASSERT_EQ(run({"-q", "-s", "2x1", "grey.yuv", "short.yuv"}).status, 0);
    const Bytes grey = readFile(dir_ / "grey.bmp");
    const Bytes cut = readFile(dir_ / "short.bmp");
    ASSERT_EQ(grey.size(), 62u);
    ASSERT_EQ(cut.size(), 62u);
    EXPECT_EQ(Bytes(grey.begin() + 54, grey.end()), (Bytes{128, 128, 128, 128, 128, 128, 0, 0}));
    EXPECT_EQ(Bytes(cut.begin() + 54, cut.end()), (Bytes{15, 0, 194, 254, 164, 255, 0, 0}));
}

Bytes pseudoRandomBytes(std::size_t count) {
    Bytes bytes(count);
    std::uint32_t state = 2024;
    for (auto& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return bytes;
}

// The frame as the viewer decodes it, from the same file.
Bytes viewerFrame(const fs::path& input, std::int32_t width, std::int32_t height) {
    Bytes frame(frameBufferBytes(width, height));
    Bytes scratch(frameBytes(pixelFormat(PixelOrder::Uyvy), width, height));
    const int fd = ::open(input.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    DecodeFrame(fd, frame.data(), width, height, scratch.data());
    ::close(fd);
    return frame;
}

// The exact conversion of the random file, from the reference written straight from the formulas,
// so a fault shared by the converter and the viewer cannot pass.
Bytes exactFrame(const fs::path& input, std::int32_t width, std::int32_t height) {
    return testing::referenceFrame(readFile(input), static_cast<std::size_t>(width) * height);
}

// 7 x 3 is an odd pixel count (the last group's second pixel is dropped), and the file ends short
// of the frame (the last Cr and Y read as 255).
TEST_F(ConvertCli, BmpIsTheExactConversionAndTheViewersSave) {
    writeFile(dir_ / "random.yuv", pseudoRandomBytes(7 * 3 * 2 - 1));
    ASSERT_EQ(run({"-q", "-s", "7x3", "-o", "converted.bmp", "random.yuv"}).status, 0);
    EXPECT_EQ(readFile(dir_ / "converted.bmp"),
              bmpFileOf(exactFrame(dir_ / "random.yuv", 7, 3), 7, 3));
    const Bytes frame = viewerFrame(dir_ / "random.yuv", 7, 3);
    saveFrameAsBmp(frame.data(), 7, 3, (dir_ / "saved.bmp").string());
    EXPECT_EQ(readFile(dir_ / "converted.bmp"), readFile(dir_ / "saved.bmp"));
}

// Reads a PNG with libpng; fails unless it is 8-bit RGB without alpha.
std::optional<Bytes> readRgbPng(const fs::path& path, std::uint32_t& width, std::uint32_t& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << image.message;
        return std::nullopt;
    }
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    image.format = PNG_FORMAT_RGB;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        ADD_FAILURE() << image.message;
        return std::nullopt;
    }
    width = image.width;
    height = image.height;
    return pixels;
}

TEST_F(ConvertCli, PngHoldsTheExactFrame) {
    // 7 x 3 is an odd pixel count: the last group's second pixel is dropped.
    writeFile(dir_ / "random.yuv", pseudoRandomBytes(7 * 3 * 2 + 2));
    ASSERT_EQ(run({"-f", "png", "-s", "7x3", "random.yuv"}).status, 0);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const auto pixels = readRgbPng(dir_ / "random.png", width, height);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(width, 7u);
    EXPECT_EQ(height, 3u);
    EXPECT_EQ(*pixels, exactFrame(dir_ / "random.yuv", 7, 3));
    EXPECT_EQ(*pixels, viewerFrame(dir_ / "random.yuv", 7, 3));

    ASSERT_EQ(run({"-q", "-f", "png", "-s", "2x1", "short.yuv"}).status, 0);
    const auto cut = readRgbPng(dir_ / "short.png", width, height);
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, (Bytes{194, 0, 15, 255, 164, 254}));
}

// A 4 x 1 frame of two groups under -m and -r: the BMP (B, G, R) and the PNG (R, G, B) hold the
// pixels worked out by hand (see tests/colour/matrix_conversion_test.cpp for the arithmetic).
struct MatrixCase {
    const char* name;
    std::vector<std::string> options;
    Bytes frame;
    Bytes rgb;  // four pixels
};

void PrintTo(const MatrixCase& c, std::ostream* os) {
    *os << c.name;
}

class ConvertMatrices : public ConvertCli, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(ConvertMatrices, PicturesHoldTheMatrixColours) {
    const MatrixCase& c = GetParam();
    writeFile(dir_ / "bars.yuv", c.frame);
    for (const char* format : {"bmp", "png"}) {
        std::vector<std::string> args = {"-q", "-f", format, "-s", "4x1"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("bars.yuv");
        const Outcome outcome = run(args);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
    }
    const Bytes bmp = readFile(dir_ / "bars.bmp");
    ASSERT_EQ(bmp.size(), 54u + 12u);
    Bytes bgr;
    for (std::size_t p = 0; p < 4; ++p) {
        bgr.insert(bgr.end(), {c.rgb[p * 3 + 2], c.rgb[p * 3 + 1], c.rgb[p * 3]});
    }
    EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.end()), bgr);
    std::uint32_t width = 0, height = 0;
    const auto png = readRgbPng(dir_ / "bars.png", width, height);
    ASSERT_TRUE(png);
    EXPECT_EQ(*png, c.rgb);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ConvertMatrices, ::testing::Values(
    // 75 % yellow and cyan bars.
    MatrixCase{"Bt709Limited", {"-m", "bt709"},
               {44, 168, 136, 168, 147, 145, 44, 145},
               {191, 191, 0, 191, 191, 0, 0, 191, 190, 0, 191, 190}},
    MatrixCase{"Bt709TvInAnyCase", {"--matrix=BT709", "--range=TV"},
               {44, 168, 136, 168, 147, 145, 44, 145},
               {191, 191, 0, 191, 191, 0, 0, 191, 190, 0, 191, 190}},
    MatrixCase{"Bt709InYuy2Order", {"-p", "yuy2", "-mbt709", "-rlimited"},
               {168, 44, 168, 136, 145, 147, 145, 44},
               {191, 191, 0, 191, 191, 0, 0, 191, 190, 0, 191, 190}},
    // Blue 221.5 and green 18.5 exactly: the halves round up.
    MatrixCase{"Bt601FullHalvesRoundUp", {"-m", "bt601", "-r", "pc"},
               {253, 0, 0, 0, 178, 0, 78, 0},
               {0, 48, 222, 0, 48, 222, 0, 19, 89, 0, 19, 89}},
    // White, black, and a green of 62.99999996.
    MatrixCase{"Bt2020Limited", {"-r", "limited", "-m", "bt2020"},
               {128, 235, 128, 16, 40, 103, 213, 103},
               {255, 255, 255, 0, 0, 0, 244, 62, 0, 244, 62, 0}},
    MatrixCase{"Bt2020Full", {"-m", "bt2020", "-r", "full"},
               {50, 100, 200, 100, 255, 30, 0, 30},
               {206, 72, 0, 206, 72, 0, 0, 82, 255, 0, 82, 255}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A write that fails part-way leaves the earlier file untouched and no temporary file behind;
// a later run replaces it.
TEST_F(ConvertCli, OutputIsReplacedWholeOrNotAtAll) {
    writeFile(dir_ / "out" / "frame.bmp", {'o', 'l', 'd'});
    writeFile(dir_ / "out" / "frame.png", {'o', 'l', 'd'});
    writeFile(dir_ / "frame.yuv", pseudoRandomBytes(64 * 64 * 2));
    for (const char* format : {"bmp", "png"}) {
        SCOPED_TRACE(format);
        const Outcome failed = run({"-f", format, "-s", "64x64", "-o", "out", "frame.yuv"}, 1000);
        EXPECT_EQ(failed.status, 1);
        EXPECT_NE(failed.err.find(std::string("cannot write out/frame.") + format),
                  std::string::npos)
            << failed.err;
        EXPECT_EQ(readText(dir_ / "out" / (std::string("frame.") + format)), "old");
    }
    EXPECT_EQ(folderEntries(dir_ / "out"), (std::vector<std::string>{"frame.bmp", "frame.png"}));

    ASSERT_EQ(run({"-s", "64x64", "-o", "out", "frame.yuv"}).status, 0);
    EXPECT_EQ(fs::file_size(dir_ / "out" / "frame.bmp"), 54u + 192u * 64u);
    EXPECT_EQ(folderEntries(dir_ / "out"), (std::vector<std::string>{"frame.bmp", "frame.png"}));
}

// The cut frame's bytes in each order give the same picture as in UYVY.
TEST_F(ConvertCli, EachOrderTakesItsBytes) {
    const std::pair<const char*, Bytes> orders[] = {{"uyvy", {128, 16, 255, 255}},
                                                    {"yuy2", {16, 128, 255, 255}},
                                                    {"yvyu", {16, 255, 255, 128}},
                                                    {"vyuy", {255, 16, 128, 255}}};
    for (const auto& [order, bytes] : orders) {
        SCOPED_TRACE(order);
        writeFile(dir_ / "cut.yuv", bytes);
        ASSERT_EQ(run({"-p", order, "-s", "2x1", "cut.yuv"}).status, 0);
        const Bytes picture = readFile(dir_ / "cut.bmp");
        ASSERT_EQ(picture.size(), 62u);
        EXPECT_EQ(Bytes(picture.begin() + 54, picture.end()),
                  (Bytes{15, 0, 194, 254, 164, 255, 0, 0}));
    }
}

// 2 x 2 frames of each planar format worked by hand, named by -p and by a word of the file's name:
// Y 145 with Cb 54, Cr 34 gives (13, 237, 13); Y 49, Cb 82, Cr 202 (152, 12, 0); Y 100, Cb 106,
// Cr 145 (123, 95, 60); Y 0, Cb 0, Cr 0 (0, 135, 0). The BMP holds the bottom row first, B G R,
// each row padded to 8 bytes.
TEST_F(ConvertCli, EachPlanarFormatTakesItsBytes) {
    const Bytes allA = {13, 237, 13, 13, 237, 13, 0, 0, 13, 237, 13, 13, 237, 13, 0, 0};
    struct Case {
        const char* option;
        const char* word;  // in the name
        Bytes bytes;
        Bytes pixels;  // of the BMP, bottom row first
    };
    const Case cases[] = {
        {"i420", "yuv420p", {145, 145, 145, 145, 54, 34}, allA},
        {"YV12", "yv12", {145, 145, 145, 145, 34, 54}, allA},
        {"nv12", "NV12", {145, 145, 145, 145, 54, 34}, allA},
        {"Nv21", "nv21", {145, 145, 145, 145, 34, 54}, allA},
        // A pair of every row: row 0 of A, row 1 of B.
        {"yuv422p",
         "i422",
         {145, 145, 49, 49, 54, 82, 34, 202},
         {0, 12, 152, 0, 12, 152, 0, 0, 13, 237, 13, 13, 237, 13, 0, 0}},
        // Every pixel its own: A B over C D.
        {"i444",
         "yuv444p",
         {145, 49, 100, 0, 54, 82, 106, 0, 34, 202, 145, 0},
         {60, 95, 123, 0, 135, 0, 0, 0, 13, 237, 13, 0, 12, 152, 0, 0}},
        // Y alone: grey.
        {"gray",
         "Y800",
         {10, 20, 30, 40},
         {30, 30, 30, 40, 40, 40, 0, 0, 10, 10, 10, 20, 20, 20, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        writeFile(dir_ / "cut.yuv", c.bytes);
        ASSERT_EQ(run({"-p", c.option, "-s", "2x2", "cut.yuv"}).status, 0);
        const Bytes picture = readFile(dir_ / "cut.bmp");
        ASSERT_EQ(picture.size(), 70u);
        EXPECT_EQ(Bytes(picture.begin() + 54, picture.end()), c.pixels);

        const std::string named = std::string("cut_2x2_") + c.word + ".yuv";
        writeFile(dir_ / named, c.bytes);
        const Outcome outcome = run({named});
        ASSERT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");  // the frame fills the file in that format
        const Bytes fromName = readFile(dir_ / (std::string("cut_2x2_") + c.word + ".bmp"));
        EXPECT_EQ(fromName, picture);
    }
}

// -p goes before the name's word. I420 bytes in a file named as YV12 read Cb 34 and Cr 54 for
// Y 145: (145 - 103.75, 145 + 32.35 + 52.83, 145 - 166.55 + 0.09) gives (41, 230, 0).
TEST_F(ConvertCli, PixelFormatOptionGoesBeforeTheName) {
    writeFile(dir_ / "swap_2x2_yv12.yuv", {145, 145, 145, 145, 54, 34});
    ASSERT_EQ(run({"swap_2x2_yv12.yuv"}).status, 0);
    const Bytes fromName = readFile(dir_ / "swap_2x2_yv12.bmp");
    ASSERT_EQ(fromName.size(), 70u);
    EXPECT_EQ(Bytes(fromName.begin() + 54, fromName.begin() + 57), (Bytes{0, 230, 41}));
    ASSERT_EQ(run({"--pixel-format=I420", "swap_2x2_yv12.yuv"}).status, 0);
    const Bytes fromOption = readFile(dir_ / "swap_2x2_yv12.bmp");
    EXPECT_EQ(Bytes(fromOption.begin() + 54, fromOption.begin() + 57), (Bytes{13, 237, 13}));
    // A frame of the name's format is 6 bytes, which the warning tells.
    writeFile(dir_ / "part_2x2_nv12.yuv", {145, 145, 145, 145});
    EXPECT_NE(run({"part_2x2_nv12.yuv"}).err.find("holds 4 bytes, a 2x2 frame takes 6"),
              std::string::npos);
}

// A YUV4MPEG2 file is read by its header, whatever -s and -p say, its frames behind their FRAME
// lines. Three 2 x 2 I420 frames: Y 145 with Cb 54, Cr 34 gives (13, 237, 13); Y 50 with Cb = Cr
// = 128 grey 50; the third has only its first Y row of 200, the rest reading 255: Y 200 gives
// (200 + 178.05, 200 - 43.70 - 90.67, 200 + 225.02 - 0.15) = (255, 65, 255), Y 255 (255, 120, 255).
TEST_F(ConvertCli, Yuv4mpegFileIsReadByItsHeader) {
    const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    Bytes file = text("YUV4MPEG2 W2 H2 F30000:1001 C420mpeg2\nFRAME\n");
    for (const Bytes& part : {Bytes{145, 145, 145, 145, 54, 34}, text("FRAME Ixyz\n"),
                              Bytes{50, 50, 50, 50, 128, 128}, text("FRAME\n"), Bytes{200, 200}}) {
        file.insert(file.end(), part.begin(), part.end());
    }
    writeFile(dir_ / "clip.y4m", file);
    writeFile(dir_ / "bad.y4m", text("YUV4MPEG2 W2 C420\nFRAME\n"));
    // BMP rows, bottom first.
    const Bytes green = {13, 237, 13, 13, 237, 13, 0, 0, 13, 237, 13, 13, 237, 13, 0, 0};
    const Bytes grey = {50, 50, 50, 50, 50, 50, 0, 0, 50, 50, 50, 50, 50, 50, 0, 0};
    const Bytes cut = {255, 120, 255, 255, 120, 255, 0, 0, 255, 65, 255, 255, 65, 255, 0, 0};
    const auto pixels = [&](const char* name) {
        const Bytes picture = readFile(dir_ / name);
        return picture.size() == 70u ? Bytes(picture.begin() + 54, picture.end()) : picture;
    };

    Outcome outcome = run({"--frames", "all", "clip.y4m"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err,
              "tintora-convert: warning: clip.y4m: frame 3 of 2x2 I420 is cut short; missing "
              "bytes read as 255\n");
    EXPECT_EQ(pixels("clip_0001.bmp"), green);
    EXPECT_EQ(pixels("clip_0002.bmp"), grey);
    EXPECT_EQ(pixels("clip_0003.bmp"), cut);

    outcome = run({"-s", "8x8", "-p", "uyvy", "--frames", "2", "clip.y4m"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(pixels("clip.bmp"), grey);

    std::uint32_t width = 0, height = 0;
    ASSERT_EQ(run({"-f", "png", "clip.y4m"}).status, 0);
    const auto png = readRgbPng(dir_ / "clip.png", width, height);
    ASSERT_TRUE(png);
    EXPECT_EQ(*png, (Bytes{13, 237, 13, 13, 237, 13, 13, 237, 13, 13, 237, 13}));

    outcome = run({"--frames", "2,4", "clip.y4m", "bad.y4m"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err,
              "tintora-convert: clip.y4m: frame 4 is past its last (3 frames of 2x2 I420)\n"
              "tintora-convert: bad.y4m: cannot read the YUV4MPEG2 header: it needs W and H tags "
              "of a frame size that can be handled and, if it has one, a C tag this program "
              "knows\n");
}

// Each numbered output holds its own frame, in BMP and PNG.
TEST_F(ConvertCli, NumberedOutputsHoldTheirFrames) {
    ASSERT_EQ(run({"--frames", "all", "seq_2x1.yuv"}).status, 0);
    ASSERT_EQ(run({"--frames", "2-3", "-f", "png", "seq_2x1.yuv"}).status, 0);
    const std::pair<const char*, std::uint8_t> frames[] = {
        {"seq_2x1_0001.bmp", 128}, {"seq_2x1_0002.bmp", 64}, {"seq_2x1_0003.bmp", 200}};
    for (const auto& [name, y] : frames) {
        const Bytes picture = readFile(dir_ / name);
        ASSERT_EQ(picture.size(), 62u) << name;
        EXPECT_EQ(Bytes(picture.begin() + 54, picture.end()), (Bytes{y, y, y, y, y, y, 0, 0}))
            << name;
    }
    std::uint32_t width = 0, height = 0;
    const auto png = readRgbPng(dir_ / "seq_2x1_0003.png", width, height);
    ASSERT_TRUE(png);
    EXPECT_EQ(*png, (Bytes{200, 200, 200, 200, 200, 200}));
}

// Several jobs give what one gives: the same outputs, the same messages in input order and the
// same status, over a mix of good, missing, refused, warned-about and multi-frame inputs.
TEST_F(ConvertCli, JobsChangeNothingButTheSpeed) {
    writeFile(dir_ / "big_64x64.yuv", pseudoRandomBytes(64 * 64 * 2 * 5 + 3));
    const std::vector<std::string> inputs = {"big_64x64.yuv", "missing_2x1.yuv",  "grey_2x1.yuv",
                                             "short_2x1.yuv", "sub/grey_2x1.yuv", "seq_2x1.yuv"};
    writeFile(dir_ / "grey_2x1.yuv", kGrey);
    writeFile(dir_ / "short_2x1.yuv", kShort);
    writeFile(dir_ / "sub" / "grey_2x1.yuv", kGrey);
    std::vector<std::string> args = {"--frames", "all", "-o", "out"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    std::vector<Outcome> outcomes;
    std::vector<std::map<std::string, Bytes>> written;
    for (const char* jobs : {"1", "4"}) {
        fs::remove_all(dir_ / "out");
        fs::create_directory(dir_ / "out");
        std::vector<std::string> withJobs = {"-j", jobs};
        withJobs.insert(withJobs.end(), args.begin(), args.end());
        outcomes.push_back(run(withJobs));
        std::map<std::string, Bytes> files;
        for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
            files[entry.path().filename().string()] = readFile(entry.path());
        }
        written.push_back(std::move(files));
    }
    EXPECT_EQ(outcomes[0].status, 1);  // the missing file and the clash of the two grey ones
    EXPECT_EQ(outcomes[1].status, outcomes[0].status);
    EXPECT_EQ(outcomes[1].err, outcomes[0].err);
    EXPECT_EQ(written[1], written[0]);
    EXPECT_EQ(written[0].size(), 6u + 1 + 1 + 3);  // big has a sixth, partial frame
    // The messages come in the order of the inputs.
    const std::string& err = outcomes[0].err;
    const auto big = err.find("big_64x64.yuv holds");
    const auto missing = err.find("missing_2x1.yuv: No such file");
    const auto cut = err.find("short_2x1.yuv holds");
    const auto clash = err.find("sub/grey_2x1.yuv: not converted");
    EXPECT_TRUE(big < missing && missing < cut && cut < clash && clash != std::string::npos) << err;
}

// Under an address-space limit a run ends cleanly: a thread that cannot start leaves its share to
// the threads running, an output whose memory cannot be had fails alone with "out of memory" and
// leaves no temporary file, and a run of millions of frames plans only a few ahead.
class ConvertUnderMemoryLimit : public ConvertCli {
  protected:
    void SetUp() override {
#ifdef TINTORA_TEST_ASAN
        GTEST_SKIP() << "an address-space limit does not work under the address sanitizer";
#endif
        ASSERT_NO_FATAL_FAILURE(ConvertCli::SetUp());
    }

    // Caps the address space at `bytes`, and thread stacks at `stackBytes` when given.
    static void limitMemory(rlim_t bytes, std::optional<rlim_t> stackBytes = std::nullopt) {
        if (stackBytes) {
            const rlimit stack{*stackBytes, *stackBytes};
            ::setrlimit(RLIMIT_STACK, &stack);
        }
        const rlimit space{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &space);
    }

    std::vector<std::string> hiddenEntries(const fs::path& folder) const {
        std::vector<std::string> hidden;
        for (const std::string& name : folderEntries(folder)) {
            if (name[0] == '.') {
                hidden.push_back(name);
            }
        }
        return hidden;
    }
};

TEST_F(ConvertUnderMemoryLimit, ThreadsThatCannotStartLeaveTheirShareToOthers) {
    // Threads take the stack limit as their stack size: no 1 GiB stack fits in 256 MiB.
    writeFile(dir_ / "grey2.yuv", kGrey);
    const Outcome outcome = runProgram(
        TINTORA_CONVERT_PATH,
        {"-q", "-j", "4", "-s", "2x1", "-o", "out", "grey.yuv", "short.yuv", "grey2.yuv"}, dir_,
        [] { limitMemory(256ul << 20, 1ul << 30); });
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(folderEntries(dir_ / "out"),
              (std::vector<std::string>{"grey.bmp", "grey2.bmp", "short.bmp"}));
}

TEST_F(ConvertUnderMemoryLimit, OutputWithoutMemoryFailsAloneWithNoTemporaryFile) {
    // An 8000 x 8000 PNG needs 320 MB of frame buffers, more than the 256 MiB allowed.
    writeFile(dir_ / "huge_8000x8000.yuv", {128});
    writeFile(dir_ / "grey_2x1.yuv", kGrey);
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        fs::remove_all(dir_ / "out");
        fs::create_directory(dir_ / "out");
        const Outcome outcome = runProgram(
            TINTORA_CONVERT_PATH,
            {"-q", "-f", "png", "-j", jobs, "-o", "out", "huge_8000x8000.yuv", "grey_2x1.yuv"},
            dir_, [] { limitMemory(256ul << 20); });
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err,
                  "tintora-convert: cannot write out/huge_8000x8000.png: out of memory\n");
        EXPECT_EQ(folderEntries(dir_ / "out"), std::vector<std::string>{"grey_2x1.png"});
    }
}

TEST_F(ConvertUnderMemoryLimit, MillionsOfFramesStartAtOnce) {
    // 165 MB of 2 x 2 frames: over 20 million outputs, more than 128 MiB could ever list.
    { std::ofstream(dir_ / "many.yuv"); }
    fs::resize_file(dir_ / "many.yuv", 165'000'000);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(60);
        std::signal(SIGTERM, SIG_DFL);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0 || ::chdir(dir_.c_str()) != 0) {
            ::_exit(127);
        }
        limitMemory(128ul << 20);
        ::execl(TINTORA_CONVERT_PATH, TINTORA_CONVERT_PATH, "-q", "-j", "2", "-s", "2x2",
                "--frames", "all", "-o", "out", "many.yuv", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The hundredth output appears well within the wait, then the run is stopped.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool written = false;
    while (!(written = fs::exists(dir_ / "out" / "many_0100.bmp")) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(written);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_EQ(hiddenEntries(dir_ / "out"), std::vector<std::string>{});
}

// An interrupt part-way through a large conversion ends the converter as the signal would, and
// takes its temporary file with it: nothing is left in the output folder.
class ConvertInterrupted : public ConvertCli, public ::testing::WithParamInterface<int> {};

TEST_P(ConvertInterrupted, LeavesNoTemporaryFile) {
    const int signalNumber = GetParam();
    // One byte of a 20000 x 20000 frame: the rest reads as 255, and the 1.2 GB picture takes
    // long enough to write that the signal comes while it is being written.
    writeFile(dir_ / "big.yuv", {128});
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, (dir_ / "out").c_str(), IN_CREATE), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(60);
        // Signals this test process ignores would stay ignored across exec.
        for (int number : {SIGINT, SIGTERM, SIGHUP}) {
            std::signal(number, SIG_DFL);
        }
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0 || ::chdir(dir_.c_str()) != 0) {
            ::_exit(127);
        }
        ::execl(TINTORA_CONVERT_PATH, TINTORA_CONVERT_PATH, "-q", "-s", "20000x20000", "-o", "out",
                "big.yuv", static_cast<char*>(nullptr));
        ::_exit(127);
    }

    // The temporary file appears; once it holds bytes, it is registered for clean-up.
    std::string temp;
    pollfd ready{watch, POLLIN, 0};
    if (::poll(&ready, 1, 20000) == 1) {
        alignas(inotify_event) char events[4096];
        const ssize_t length = ::read(watch, events, sizeof events);
        if (length >= static_cast<ssize_t>(sizeof(inotify_event))) {
            temp = reinterpret_cast<const inotify_event*>(events)->name;
        }
    }
    ::close(watch);
    EXPECT_EQ(temp.rfind(".big.bmp.", 0), 0u) << "temporary file: '" << temp << "'";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::error_code error;
    while (!temp.empty() && fs::file_size(dir_ / "out" / temp, error) == 0 && !error &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, signalNumber);

    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signalNumber);
    EXPECT_EQ(folderEntries(dir_ / "out"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, ConvertInterrupted, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         test::signalRowName);

}  // namespace
}  // namespace tintora
