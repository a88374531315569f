// Tests of the YUV4MPEG2 reader: headers good and bad, and where frames lie behind FRAME lines,
// on files written here and on files ffmpeg makes from its test source.
#include "format/yuv4mpeg.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/file_input.h"
#include "support/child_process.h"
#include "support/test_files.h"

namespace tintora {
namespace {

namespace fs = std::filesystem;

// Clips are built as byte strings or made by ffmpeg, stored in the test's folder, and read back
// through a plain descriptor. Header cases check the magic test and the parsed fields or the
// refusal. Frame cases use the length of the header line as the place of the first FRAME line,
// then hand the descriptor, file length, that place and the bytes of a frame to Yuv4mpegFrames,
// whose offsets are compared with sums worked out by hand or noted while the file was written. The
// ffmpeg cases run both stages and compare sample bytes with a raw file of the same frames.
constexpr std::uint64_t kNoFrame = std::numeric_limits<std::uint64_t>::max();

// The text is copied by its length, not up to a NUL, so samples of value 0 reach the file like all
// others.
void writeText(const fs::path& path, const std::string& text) {
    test::writeFile(path, test::Bytes(text.begin(), text.end()));
}

// Opens a file written by the test, closed on scope exit.
struct OpenFile {
    // open() reports failure as -1 and throws nothing, which is why the parameterized file tests
    // assert that the descriptor is not negative before reading.
    explicit OpenFile(const fs::path& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    FileDescriptor fd;
};

// ---- Headers ----

struct HeaderCase {
    // Becomes the last part of the test's name, so GoogleTest needs it to be letters and digits
    // only and unique within its instantiation.
    const char* name;
    std::string bytes;                     // the file's first bytes
    bool magic;                            // startsAsYuv4mpeg
    // Compared as a whole: width, height, format name, rate and the length of the header line with
    // its '\n'. A case with the right size but a length one off fails too.
    std::optional<Yuv4mpegHeader> header;  // none: refused
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HeaderCase. It keeps reports to the case name where the bytes may run to 4097 characters.
void PrintTo(const HeaderCase& c, std::ostream* out) {
    *out << c.name;
}

class HeaderTest : public test::TempFolderTest<::testing::TestWithParam<HeaderCase>> {};

// Read from a file's start, as the window and the programs read it.
TEST_P(HeaderTest, ReadsOrRefuses) {
    const HeaderCase& c = GetParam();
    writeText(dir_ / "clip", c.bytes);
    const OpenFile file(dir_ / "clip");
    ASSERT_GE(file.fd.get(), 0);
    // The same descriptor serves this call and the header read after it, with no seek between
    // them, so the case also fails if testing the magic makes the header read start elsewhere.
    EXPECT_EQ(startsAsYuv4mpeg(file.fd.get()), c.magic);
    if (c.header) {
        EXPECT_EQ(readYuv4mpegHeader(file.fd.get()), *c.header);
    } else {
        // EXPECT_THROW would check the type alone; the error's kind can be compared only in a
        // handler. An exception of another type passes the handler and GoogleTest reports it as a
        // failure.
        try {
            readYuv4mpegHeader(file.fd.get());
            ADD_FAILURE() << "not refused";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Yuv4mpegHeaderUnreadable);
        }
    }
}

// A header of exactly `bytes` bytes with its '\n', padded with an X comment.
std::string headerOfLength(std::size_t bytes) {
    const std::string start = "YUV4MPEG2 W4 H2 X";
    return start + std::string(bytes - start.size() - 1, 'c') + "\n";
}

// 84 bytes with the '\n', the length its case expects. The I, A and X tags leave no trace in the
// expected header; only W, H, F and C do.
const std::string kFfmpegLine =
    "YUV4MPEG2 W720 H486 F30000:1001 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED\n";

// The last number of each header counts the first line only, '\n' included: "YUV4MPEG2 W4 H2\n" is
// 16 and a further " F0:0" makes 21. Two spaces in a row, or one before the '\n', make an empty
// tag, which is passed over. A repeated tag replaces the earlier one, so W6 and Cmono win over W4
// and C422. F numbers fit 32 unsigned bits: 4294967295 gives a rate, one more gives none.
INSTANTIATE_TEST_SUITE_P(
    Good, HeaderTest,
    ::testing::Values(
        HeaderCase{"AsFfmpegWritesIt", kFfmpegLine + "FRAME\n", true,
                   Yuv4mpegHeader{720, 486, "I420", FrameRate{30000, 1001}, 84}},
        HeaderCase{"NoColourSpaceIsI420", "YUV4MPEG2 W4 H2\n", true,
                   Yuv4mpegHeader{4, 2, "I420", std::nullopt, 16}},
        HeaderCase{"TagsInAnyOrder", "YUV4MPEG2 C444 F25:1 H2 W3\n", true,
                   Yuv4mpegHeader{3, 2, "I444", FrameRate{25, 1}, 27}},
        HeaderCase{"UnknownAndEmptyTagsPassedOver", "YUV4MPEG2  W4 Zz Q  H2 Ixyz A0:0 \n", true,
                   Yuv4mpegHeader{4, 2, "I420", std::nullopt, 34}},
        HeaderCase{"LaterTagWins", "YUV4MPEG2 W4 H2 W6 C422 Cmono\n", true,
                   Yuv4mpegHeader{6, 2, "Y800", std::nullopt, 30}},
        HeaderCase{"LeadingZeros", "YUV4MPEG2 W0004 H02\n", true,
                   Yuv4mpegHeader{4, 2, "I420", std::nullopt, 20}},
        // W x H x 3 at most 2^31 - 1: 715827882 = (2^31 - 1) / 3 and 26754^2 = 715776516.
        HeaderCase{"WidestAccepted", "YUV4MPEG2 W715827882 H1\n", true,
                   Yuv4mpegHeader{715827882, 1, "I420", std::nullopt, 24}},
        HeaderCase{"LargestSquareAccepted", "YUV4MPEG2 W26754 H26754\n", true,
                   Yuv4mpegHeader{26754, 26754, "I420", std::nullopt, 24}},
        HeaderCase{"LineAtTheBound", headerOfLength(4096), true,
                   Yuv4mpegHeader{4, 2, "I420", std::nullopt, 4096}},
        // An unusable F gives no rate and leaves the header readable.
        HeaderCase{"RateZero", "YUV4MPEG2 W4 H2 F0:0\n", true,
                   Yuv4mpegHeader{4, 2, "I420", std::nullopt, 21}},
        HeaderCase{"RateWithoutDenominator", "YUV4MPEG2 W4 H2 F25\n", true,
                   Yuv4mpegHeader{4, 2, "I420", std::nullopt, 20}},
        HeaderCase{"RateZeroDenominator", "YUV4MPEG2 W4 H2 F25:0\n", true,
                   Yuv4mpegHeader{4, 2, "I420", std::nullopt, 22}},
        HeaderCase{"RateSigned", "YUV4MPEG2 W4 H2 F-25:1\n", true,
                   Yuv4mpegHeader{4, 2, "I420", std::nullopt, 23}},
        HeaderCase{"RateLargest", "YUV4MPEG2 W4 H2 F4294967295:1\n", true,
                   Yuv4mpegHeader{4, 2, "I420", FrameRate{4294967295u, 1}, 30}},
        HeaderCase{"RateOverflowing", "YUV4MPEG2 W4 H2 F4294967296:1\n", true,
                   Yuv4mpegHeader{4, 2, "I420", std::nullopt, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases marked false fail at the magic, which includes the space after it; the others pass the
// magic and are refused for the rest of the line. The value past 64 bits is 2^64 + 1, which would
// wrap to a plausible width of 1. Width 715827883 gives 3 x W x H = 2147483649, two past 2^31 - 1,
// and 26755 squared gives 2147490075. An unknown C value is refused, although an unknown tag
// letter is passed over.
INSTANTIATE_TEST_SUITE_P(
    Bad, HeaderTest,
    ::testing::Values(
        HeaderCase{"Empty", "", false, std::nullopt},
        HeaderCase{"MagicWithoutSpace", "YUV4MPEG2\nFRAME\n", false, std::nullopt},
        HeaderCase{"MagicCutShort", "YUV4MPEG", false, std::nullopt},
        HeaderCase{"LowerCaseMagic", "yuv4mpeg2 W4 H2\n", false, std::nullopt},
        HeaderCase{"MagicNotAtTheStart", " YUV4MPEG2 W4 H2\n", false, std::nullopt},
        HeaderCase{"NoLineEnd", "YUV4MPEG2 W4 H2", true, std::nullopt},
        HeaderCase{"LineEndPastTheBound", headerOfLength(4097), true, std::nullopt},
        HeaderCase{"NoWidth", "YUV4MPEG2 H2\n", true, std::nullopt},
        HeaderCase{"NoHeight", "YUV4MPEG2 W4\n", true, std::nullopt},
        HeaderCase{"EmptyWidth", "YUV4MPEG2 W H2\n", true, std::nullopt},
        HeaderCase{"SpaceInWidth", "YUV4MPEG2 W 4 H2\n", true, std::nullopt},
        HeaderCase{"NegativeWidth", "YUV4MPEG2 W-4 H2\n", true, std::nullopt},
        HeaderCase{"PlusSign", "YUV4MPEG2 W4 H+2\n", true, std::nullopt},
        HeaderCase{"Hexadecimal", "YUV4MPEG2 W0x10 H2\n", true, std::nullopt},
        HeaderCase{"TrailingLetter", "YUV4MPEG2 W4x H2\n", true, std::nullopt},
        HeaderCase{"CarriageReturn", "YUV4MPEG2 W4 H2\r\n", true, std::nullopt},
        HeaderCase{"ZeroWidth", "YUV4MPEG2 W0 H2\n", true, std::nullopt},
        HeaderCase{"WidthPast32Bits", "YUV4MPEG2 W2147483648 H1\n", true, std::nullopt},
        HeaderCase{"WidthPast64Bits", "YUV4MPEG2 W18446744073709551617 H1\n", true, std::nullopt},
        HeaderCase{"TooWide", "YUV4MPEG2 W715827883 H1\n", true, std::nullopt},
        HeaderCase{"TooLarge", "YUV4MPEG2 W26755 H26755\n", true, std::nullopt},
        HeaderCase{"UnknownColourSpace", "YUV4MPEG2 W4 H2 C411\n", true, std::nullopt},
        HeaderCase{"ColourSpaceInCapitals", "YUV4MPEG2 W4 H2 C420JPEG\n", true, std::nullopt},
        HeaderCase{"EmptyColourSpace", "YUV4MPEG2 W4 H2 C\n", true, std::nullopt},
        HeaderCase{"TwelveBits", "YUV4MPEG2 W4 H2 C420p12\n", true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// One value of the C tag and the format name the parser must give for it.
struct ColourSpaceCase {
    // Written without its C. It also names the test, so it may hold only letters and digits.
    const char* tag;
    const char* format;
};
void PrintTo(const ColourSpaceCase& c, std::ostream* out) {
    *out << c.tag;
}

// No folder is needed here: the header goes to the parser as a string.
class ColourSpaceTest : public ::testing::TestWithParam<ColourSpaceCase> {};

TEST_P(ColourSpaceTest, NamesItsFormat) {
    // Width and height are valid, so a refusal can come only from the C value.
    const std::string header = std::string("YUV4MPEG2 W4 H2 C") + GetParam().tag + "\n";
    EXPECT_EQ(parseYuv4mpegHeader(header).formatName, GetParam().format);
}

// The 420 variants without p10 differ in where chroma samples sit in the picture, not in how the
// bytes are laid out, so all of them give I420. The p10 tags lead to the formats with two bytes a
// sample.
INSTANTIATE_TEST_SUITE_P(
    Tags, ColourSpaceTest,
    ::testing::Values(ColourSpaceCase{"420jpeg", "I420"}, ColourSpaceCase{"420paldv", "I420"},
                      ColourSpaceCase{"420mpeg2", "I420"}, ColourSpaceCase{"420", "I420"},
                      ColourSpaceCase{"422", "I422"}, ColourSpaceCase{"444", "I444"},
                      ColourSpaceCase{"mono", "Y800"}, ColourSpaceCase{"420p10", "I010"},
                      ColourSpaceCase{"422p10", "I210"}, ColourSpaceCase{"444p10", "I410"}),
    [](const auto& info) { return std::string(info.param.tag); });

// Only the first kYuv4mpegMaxLineBytes count, also when the caller passes more.
TEST(Yuv4mpegHeaderBytes, PastTheBoundAreNotLookedAt) {
    // The '\n' is in the string, but as byte 4097, so the parser must treat the line as one
    // without an end.
    const std::string line = headerOfLength(4097);
    EXPECT_THROW(parseYuv4mpegHeader(line), Error);
    // Here the '\n' is byte 4096, the last one looked at, and the count stops there: the FRAME
    // line behind it is not part of the header.
    EXPECT_EQ(parseYuv4mpegHeader(headerOfLength(4096) + "FRAME\n").bytes, 4096u);
}

// ---- Frames ----

// I420 frames of 4 x 2: 8 bytes of Y, 2 of Cb and 2 of Cr.
constexpr std::uint64_t kFrameBytes = 12;
// Its 16 bytes are the base of the offsets below: with a plain 6-byte FRAME line the first samples
// lie at 16 + 6 = 22.
const std::string kHeader = "YUV4MPEG2 W4 H2\n";  // 16 bytes

// By default one whole frame; a smaller count makes a frame cut short, a larger one a frame that
// pushes the next line out of place.
std::string samples(char value, std::size_t count = kFrameBytes) {
    return std::string(count, value);
}

// A file and what the scan must find in it. For a last frame cut to 5 of its 12 bytes: lines at 16
// and 34, samples at 22 and 40, 7 bytes missing, end at 45.
struct FramesCase {
    const char* name;
    std::string file;
    // Given to Yuv4mpegFrames as it stands, not worked out from the header, so the large cases can
    // use 70000 with a 4 x 2 header.
    std::uint64_t frameBytes;
    // A frame counts once at least one byte of its samples is there; a FRAME line with nothing
    // behind it does not count.
    std::uint64_t held;
    std::vector<std::uint64_t> offsets;  // of frames 1..held
    // What the last counted frame lacks. It stays 0 when the frames end at a bad line or at a line
    // without samples.
    std::uint64_t missing;
    // One past the last sample byte of the last counted frame, or the end of the header line when
    // there is none. Bytes behind a bad line are left out, so this can be less than the file's
    // length.
    std::uint64_t end;
};
void PrintTo(const FramesCase& c, std::ostream* out) {
    *out << c.name;
}

class FramesTest : public test::TempFolderTest<::testing::TestWithParam<FramesCase>> {};

TEST_P(FramesTest, CountsAndPlacesThem) {
    const FramesCase& c = GetParam();
    writeText(dir_ / "clip.y4m", c.file);
    const OpenFile file(dir_ / "clip.y4m");
    ASSERT_GE(file.fd.get(), 0);
    // The header line's length is also the offset of the first FRAME line, so the header has to be
    // read first.
    const std::uint64_t firstLine = readYuv4mpegHeader(file.fd.get()).bytes;
    const Yuv4mpegFrames frames(file.fd.get(), c.file.size(), firstLine, c.frameBytes);
    EXPECT_EQ(frames.framesHeld(), c.held);
    // A file that holds no frame still counts as one, while framesHeld() tells the two apart.
    EXPECT_EQ(frames.frameCount(), c.held == 0 ? 1 : c.held);
    // An assertion that stops the test, because the loop below indexes the offsets up to `held`.
    ASSERT_EQ(c.offsets.size(), c.held);
    for (std::uint64_t k = 1; k <= c.held; ++k) {
        EXPECT_EQ(frames.frameOffset(k), c.offsets[k - 1]) << "frame " << k;
    }
    // Frames are numbered from 1, so 0 is as much out of range as the number after the last, and
    // both give the largest 64-bit value in place of an offset.
    EXPECT_EQ(frames.frameOffset(0), kNoFrame);
    EXPECT_EQ(frames.frameOffset(c.held + 1), kNoFrame);
    EXPECT_EQ(frames.missingBytes(), c.missing);
    EXPECT_EQ(frames.endOffset(), c.end);
}

// A large frame is scanned a line a read rather than in blocks.
constexpr std::uint64_t kLargeFrame = 70000;

// The word FRAME must be followed by a space or '\n'; "FRAMEIp" ends the frames as "FRAMX" does,
// and later good lines are not searched for. A line may take 4096 bytes with its '\n': 6 for
// "FRAME ", 4089 letters and 1. In the large case the samples lie at 22, at 22 + 70000 + 9 = 70031
// and at 70031 + 70000 + 6 = 140037, and the last frame holds 100 of its 70000 bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, FramesTest,
    ::testing::Values(
        FramesCase{"PlainLines",
                   kHeader + "FRAME\n" + samples('a') + "FRAME\n" + samples('b') + "FRAME\n" +
                       samples('c'),
                   kFrameBytes,
                   3,
                   {22, 40, 58},
                   0,
                   70},
        // 11-, 6- and 9-byte lines.
        FramesCase{"LinesWithParameters",
                   kHeader + "FRAME Ixyz\n" + samples('a') + "FRAME\n" + samples('b') +
                       "FRAME Ip\n" + samples('c'),
                   kFrameBytes,
                   3,
                   {27, 45, 66},
                   0,
                   78},
        FramesCase{"SameParametersEveryFrame",
                   kHeader + "FRAME Ip\n" + samples('a') + "FRAME Ip\n" + samples('b') +
                       "FRAME Ip\n" + samples('c'),
                   kFrameBytes,
                   3,
                   {25, 46, 67},
                   0,
                   79},
        FramesCase{"EmptyAfterTheHeader", kHeader, kFrameBytes, 0, {}, 0, 16},
        FramesCase{"LastFrameCutShort",
                   kHeader + "FRAME\n" + samples('a') + "FRAME\n" + samples('b', 5),
                   kFrameBytes,
                   2,
                   {22, 40},
                   7,
                   45},
        FramesCase{"OnlyFrameCutShortToOneByte",
                   kHeader + "FRAME\n" + samples('a', 1),
                   kFrameBytes,
                   1,
                   {22},
                   11,
                   23},
        FramesCase{"LastLineWithoutSamples",
                   kHeader + "FRAME\n" + samples('a') + "FRAME\n",
                   kFrameBytes,
                   1,
                   {22},
                   0,
                   34},
        FramesCase{"LastLineCutShort",
                   kHeader + "FRAME\n" + samples('a') + "FRAME Ip",
                   kFrameBytes,
                   1,
                   {22},
                   0,
                   34},
        FramesCase{"LastLineCutInItsWord",
                   kHeader + "FRAME\n" + samples('a') + "FRA",
                   kFrameBytes,
                   1,
                   {22},
                   0,
                   34},
        FramesCase{"GarbageLineEndsTheFrames",
                   kHeader + "FRAME\n" + samples('a') + "FRAMX\n" + samples('b') + "FRAME\n" +
                       samples('c'),
                   kFrameBytes,
                   1,
                   {22},
                   0,
                   34},
        FramesCase{"WordWithoutItsSpace",
                   kHeader + "FRAME\n" + samples('a') + "FRAMEIp\n" + samples('b'),
                   kFrameBytes,
                   1,
                   {22},
                   0,
                   34},
        // A frame one byte longer than the file says puts the next line off by one.
        FramesCase{"SamplesLongerThanTheFrame",
                   kHeader + "FRAME\n" + samples('a', 13) + "FRAME\n" + samples('b'),
                   kFrameBytes,
                   1,
                   {22},
                   0,
                   34},
        FramesCase{
            "FirstLineIsGarbage", kHeader + "frame\n" + samples('a'), kFrameBytes, 0, {}, 0, 16},
        FramesCase{"LineAtTheBound",
                   kHeader + "FRAME " + std::string(4089, 'p') + "\n" + samples('a'),
                   kFrameBytes,
                   1,
                   {16 + 4096},
                   0,
                   16 + 4096 + 12},
        FramesCase{"LinePastTheBound",
                   kHeader + "FRAME\n" + samples('a') + "FRAME " + std::string(4090, 'p') + "\n" +
                       samples('b'),
                   kFrameBytes,
                   1,
                   {22},
                   0,
                   34},
        FramesCase{"LargeFrames",
                   kHeader + "FRAME\n" + samples('a', kLargeFrame) + "FRAME Ip\n" +
                       samples('b', kLargeFrame) + "FRAME\n" + samples('c', 100),
                   kLargeFrame,
                   3,
                   {22, 70031, 140037},
                   kLargeFrame - 100,
                   140137},
        FramesCase{"LargeFrameLinePastTheBound",
                   kHeader + "FRAME\n" + samples('a', kLargeFrame) + "FRAME " +
                       std::string(5000, 'p') + "\n" + samples('b', kLargeFrame),
                   kLargeFrame,
                   1,
                   {22},
                   0,
                   70022}),
    [](const auto& info) { return std::string(info.param.name); });

class ManyFramesTest : public test::TempFolderTest<> {};

// Thousands of small frames, read in blocks that end within lines and samples, with a run of
// lines of another length now and then: each frame is where the file was written with it.
TEST_F(ManyFramesTest, AreFoundAcrossReadBlocks) {
    // The expected offsets are noted while the file grows, so they do not depend on the arithmetic
    // under test.
    std::string file = kHeader;
    std::vector<std::uint64_t> offsets;
    for (int k = 1; k <= 20000; ++k) {
        // Frame 1 has the 16-byte line, then frames 997 and 998, 1994 and 1995, and so on, with
        // 6-byte lines between. Frames therefore take 28 or 18 bytes, and an offset worked out
        // from one fixed step goes wrong after the first change.
        file += k % 997 == 0 || k % 997 == 1 ? "FRAME Ixyz C420\n" : "FRAME\n";
        // Taken after the line and before the samples, which makes it the offset of the frame's
        // first sample byte.
        offsets.push_back(file.size());
        // The values run from 0 to 250, so some frames are all NULs and, where k % 251 is 10, all
        // '\n'. A scan that looked for line ends within samples would lose its place there.
        file += samples(static_cast<char>(k % 251));
    }
    file += "zzz";  // no FRAME line: the frames end before it
    writeText(dir_ / "clip.y4m", file);
    const OpenFile clip(dir_ / "clip.y4m");
    // The samples count as a line when the scan is off by any byte.
    const Yuv4mpegFrames frames(clip.fd.get(), file.size(), kHeader.size(), kFrameBytes);
    ASSERT_EQ(frames.framesHeld(), 20000u);
    for (std::uint64_t k = 1; k <= 20000; ++k) {
        // Stops at the first wrong frame; one slip would otherwise report thousands of frames
        // after it.
        ASSERT_EQ(frames.frameOffset(k), offsets[k - 1]) << "frame " << k;
    }
    // The three bytes of "zzz" lie behind the end of the frames.
    EXPECT_EQ(frames.endOffset(), file.size() - 3);
}

// Lines that change length every frame make a run each: past the bound, the frames end.
TEST_F(ManyFramesTest, EndAfterTheMostRuns) {
    // Two frames more than there may be runs, so the file goes on with good lines where the scan
    // has to stop. The sums below count frames in pairs and hold for an even kMaxRuns.
    const std::size_t frameCount = Yuv4mpegFrames::kMaxRuns + 2;
    std::string file = kHeader;
    // Eight bytes is the longer of the two frames: a 7-byte line and one sample.
    file.reserve(kHeader.size() + frameCount * 8);
    for (std::size_t k = 0; k < frameCount; ++k) {
        // Both lines are valid and differ by one space, so no two neighbours have the same length
        // and each frame begins a new run.
        file += k % 2 == 0 ? "FRAME\n" : "FRAME \n";
        file += 's';
    }
    writeText(dir_ / "clip.y4m", file);
    const OpenFile clip(dir_ / "clip.y4m");
    const Yuv4mpegFrames frames(clip.fd.get(), file.size(), kHeader.size(), 1);
    // With one frame a run, the bound on runs becomes the number of frames held. Reaching it cuts
    // the list short and throws nothing.
    EXPECT_EQ(frames.framesHeld(), Yuv4mpegFrames::kMaxRuns);
    // Two frames take 6 + 1 + 7 + 1 bytes.
    EXPECT_EQ(frames.frameOffset(Yuv4mpegFrames::kMaxRuns),
              kHeader.size() + (Yuv4mpegFrames::kMaxRuns / 2 - 1) * 15 + 7 + 7);
    // The end is that of the last frame held, not of the file. With a bound of 4 it would be 2 x
    // 15 = 30 bytes past the header, and the sample of frame 4 would lie at 15 + 7 + 7 = 29.
    EXPECT_EQ(frames.endOffset(), kHeader.size() + Yuv4mpegFrames::kMaxRuns / 2 * 15);
}

// A file that shrinks after its length was taken ends its frames where its bytes end.
TEST_F(ManyFramesTest, FileShorterThanItsLength) {
    const std::string file = kHeader + "FRAME\n" + samples('a') + "FRAME\n" + samples('b');
    writeText(dir_ / "clip.y4m", file);
    const OpenFile clip(dir_ / "clip.y4m");
    // The file has 52 bytes but 152 are claimed. After frame 2 ends at 52 the scan still expects
    // more and finds nothing to read, which must end the frames without an error or a third frame.
    const Yuv4mpegFrames frames(clip.fd.get(), file.size() + 100, kHeader.size(), kFrameBytes);
    EXPECT_EQ(frames.framesHeld(), 2u);
    EXPECT_EQ(frames.frameOffset(2), 40u);
}

// ---- Files from ffmpeg ----

struct FfmpegCase {
    // Passed to -pix_fmt and also used as the test's name.
    const char* pixelFormat;  // ffmpeg's name
    const char* format;       // ours
    std::int32_t width, height;
    // Bytes of one raw frame without its FRAME line: 35 + 2 x 12 = 59 for 7 x 5 in 4:2:0.
    std::uint64_t frameBytes;
};
void PrintTo(const FfmpegCase& c, std::ostream* out) {
    *out << c.pixelFormat;
}

class FfmpegFileTest : public test::TempFolderTest<::testing::TestWithParam<FfmpegCase>> {};

// Three frames of the test source, as a .y4m file and as raw frames: each frame of the
// .y4m holds the raw file's bytes of that frame.
TEST_P(FfmpegFileTest, HeaderAndFramesAreFfmpegs) {
    const FfmpegCase& c = GetParam();
    const auto ffmpeg = test::programOnPath("ffmpeg");
    // A system without ffmpeg skips these cases and does not fail them.
    if (!ffmpeg)
        GTEST_SKIP() << "ffmpeg is not installed";
    // Two runs of the same generated source, differing only in the container, so their samples can
    // be compared byte for byte.
    for (const char* output : {"clip.y4m", "clip.raw"}) {
        // The output names are relative and land in the test's folder. "-strict -1" is needed for
        // the 10-bit formats, which ffmpeg otherwise declines to write as YUV4MPEG2; the source's
        // rate of 25 becomes the F25:1 checked below.
        const test::Outcome made = test::runProgram(
            ffmpeg->c_str(),
            {"-nostdin", "-v", "error", "-f", "lavfi", "-i",
             "testsrc=size=" + std::to_string(c.width) + "x" + std::to_string(c.height) +
                 ":rate=25",
             "-frames:v", "3", "-pix_fmt", c.pixelFormat, "-strict", "-1", "-f",
             std::string(output) == "clip.raw" ? "rawvideo" : "yuv4mpegpipe", output},
            dir_);
        ASSERT_EQ(made.status, 0) << made.err;
    }
    const test::Bytes raw = test::readFile(dir_ / "clip.raw");
    const test::Bytes y4m = test::readFile(dir_ / "clip.y4m");
    // Confirms the table's frame size against ffmpeg before it is used to place frames and to cut
    // the raw file into three.
    ASSERT_EQ(raw.size(), 3 * c.frameBytes);

    const OpenFile file(dir_ / "clip.y4m");
    EXPECT_TRUE(startsAsYuv4mpeg(file.fd.get()));
    const Yuv4mpegHeader header = readYuv4mpegHeader(file.fd.get());
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, c.height);
    EXPECT_EQ(header.formatName, c.format);
    // The extra parentheses keep the comma within the braces from splitting the macro's arguments.
    EXPECT_EQ(header.rate, (FrameRate{25, 1}));
    const Yuv4mpegFrames frames(file.fd.get(), y4m.size(), header.bytes, c.frameBytes);
    EXPECT_EQ(frames.frameCount(), 3u);
    EXPECT_EQ(frames.missingBytes(), 0u);
    // Nothing may be left over behind the third frame; a header length or frame size that is off
    // would show here.
    EXPECT_EQ(frames.endOffset(), y4m.size());
    // Frames 2 and 3 lie behind earlier samples and FRAME lines, so their places depend on each
    // step before them.
    for (const std::uint64_t k : {std::uint64_t{2}, std::uint64_t{3}}) {
        const std::uint64_t at = frames.frameOffset(k);
        ASSERT_LE(at + c.frameBytes, y4m.size());
        // Raw frames have no lines between them, so frame k starts at (k - 1) x frameBytes: with
        // 59 bytes, frame 2 is bytes 59 to 117. The .y4m side starts at the offset the scan gave.
        EXPECT_TRUE(std::equal(raw.begin() + static_cast<std::ptrdiff_t>((k - 1) * c.frameBytes),
                               raw.begin() + static_cast<std::ptrdiff_t>(k * c.frameBytes),
                               y4m.begin() + static_cast<std::ptrdiff_t>(at)))
            << "frame " << k;
    }
}

// 7 x 5: Y 35 samples, 4:2:0 chroma 4 x 3, 4:2:2 chroma 4 x 5. 8 x 6: Y 48 samples, 4:2:0
// chroma 4 x 3, 4:2:2 chroma 4 x 6; 10-bit samples take two bytes. (ffmpeg writes the chroma rows
// of an odd-width 10-bit frame half a sample short, so those frames are of an even width.)
INSTANTIATE_TEST_SUITE_P(
    Formats, FfmpegFileTest,
    ::testing::Values(FfmpegCase{"yuv420p", "I420", 7, 5, 35 + 2 * 12},
                      FfmpegCase{"yuv422p", "I422", 7, 5, 35 + 2 * 20},
                      FfmpegCase{"yuv444p", "I444", 7, 5, 3 * 35},
                      FfmpegCase{"gray", "Y800", 7, 5, 35},
                      FfmpegCase{"yuv420p10le", "I010", 8, 6, 2 * (48 + 2 * 12)},
                      FfmpegCase{"yuv422p10le", "I210", 8, 6, 2 * (48 + 2 * 24)},
                      FfmpegCase{"yuv444p10le", "I410", 8, 6, 2 * 3 * 48}),
    [](const auto& info) { return std::string(info.param.pixelFormat); });

}  // namespace
}  // namespace tintora
