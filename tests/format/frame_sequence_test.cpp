// Tests of frame addressing within a file, sizes from names, size candidates, frame lists and the
// pixel order names.
#include "format/frame_sequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "format/frame_geometry.h"
#include "format/pixel_format.h"

namespace tintora {
namespace {

// The largest 64-bit value. It serves as the longest file length, as the offset returned when the
// true one does not fit, and as the largest frame number a list can hold.
constexpr std::uint64_t kMax = UINT64_MAX;

// The name becomes part of the GoogleTest test name, so it must be unique within its table and
// made of ASCII letters, digits or underscores. The same holds for the other case structs below.
struct CountCase {
    const char* name;
    std::uint64_t length, frameBytes, count;
};

// The fixture holds no state; it only ties the parameter type to the tests and to the table that
// feeds them.
class FrameCountTest : public ::testing::TestWithParam<CountCase> {};

// A frame cut short still counts: 23 bytes in frames of 8 give 3. An empty file counts as one
// frame, so a caller gets at least frame 1 to show.
TEST_P(FrameCountTest, IsTheCeilingAndAtLeastOne) {
    EXPECT_EQ(frameCount(GetParam().length, GetParam().frameBytes), GetParam().count);
}

// LargestLength guards the rounding. Length 2^64 - 1 in frames of 4 bytes gives 2^62 - 1 whole
// frames and 3 bytes over, so 2^62 frames. Adding frameBytes - 1 before dividing would wrap round
// to 2 and give 0. The ull suffix makes the products 64-bit before they are stored.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameCountTest,
    ::testing::Values(CountCase{"EmptyFile", 0, 699840, 1}, CountCase{"ShorterThanOne", 5, 8, 1},
                      CountCase{"ExactlyOne", 699840, 699840, 1},
                      CountCase{"ExactMultiple", 17 * 699840ull, 699840, 17},
                      CountCase{"PartialLastFrame", 17 * 699840ull + 1, 699840, 18},
                      CountCase{"OneByteShort", 3 * 8 - 1, 8, 3},
                      CountCase{"LargestLength", kMax, 4, kMax / 4 + 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Frame numbers count from 1, while offsets count bytes from 0.
struct OffsetCase {
    const char* name;
    std::uint64_t frame, frameBytes, offset;
};

class FrameOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

// The offset is (frame - 1) * frameBytes, so frame 2 of 699840-byte frames starts at byte 699840.
TEST_P(FrameOffsetTest, StartsAfterTheFramesBefore) {
    EXPECT_EQ(frameOffset(GetParam().frame, GetParam().frameBytes), GetParam().offset);
}

// The large cases sit on the limits of narrower types. Frame 3070 is the first of its size to
// start past 2^31, at 2147808960; frame 6138 starts 49216 bytes below 2^32 and frame 6139 above
// it. For frame kMax with 8-byte frames the product does not fit 64 bits, and the result must stay
// at kMax: a wrapped product would look like a valid offset.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameOffsetTest,
    ::testing::Values(OffsetCase{"First", 1, 699840, 0}, OffsetCase{"Second", 2, 699840, 699840},
                      OffsetCase{"Seventeenth", 17, 699840, 16 * 699840ull},
                      OffsetCase{"PastTwoGigabytes", 3070, 699840, 3069 * 699840ull},
                      OffsetCase{"LastUnderFourGibibytes", 6138, 699840, 4294918080ull},
                      OffsetCase{"AtFourGibibytes", (1ull << 30) + 1, 4, 4294967296ull},
                      OffsetCase{"PastFourGibibytes", 6139, 699840, 4295617920ull},
                      OffsetCase{"FarPastFourGibibytes", 100001, 16588800, 1658880000000ull},
                      OffsetCase{"BeyondSixtyFourBits", kMax, 8, kMax}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty size means that the name holds no usable token.
struct NameCase {
    const char* name;
    const char* fileName;
    std::optional<FrameSize> size;
};

class SizeFromNameTest : public ::testing::TestWithParam<NameCase> {};

// A token is digits, x or X, then digits. The first one that gives a usable size wins, and
// unusable ones are passed over instead of ending the search.
TEST_P(SizeFromNameTest, ReadsTheFirstToken) {
    EXPECT_EQ(sizeFromFileName(GetParam().fileName), GetParam().size);
}

// In hex_0x1F_640x480 the part 0x1 has width zero, so the scan goes on to 640x480. A letter may
// touch the token, as in a720X486, which the format tokens further down do not allow. The twenty
// nines do not fit 64 bits: the result must be neither a wrapped number nor a size read from the
// tail of the digits, such as 9x2. Folder names are ignored.
INSTANTIATE_TEST_SUITE_P(
    Names, SizeFromNameTest,
    ::testing::Values(NameCase{"BetweenUnderscores", "clip_1920x1080_50.yuv",
                               FrameSize{1920, 1080}},
                      NameCase{"CapitalX", "a720X486.dt", FrameSize{720, 486}},
                      NameCase{"WholeName", "352x288", FrameSize{352, 288}},
                      NameCase{"FirstOfTwo", "4x2_720x486.yuv", FrameSize{4, 2}},
                      NameCase{"LeadingZeros", "s0720x0486.yuv", FrameSize{720, 486}},
                      NameCase{"ZeroPassedOver", "hex_0x1F_640x480.yuv", FrameSize{640, 480}},
                      NameCase{"TooLargePassedOver", "99999x99999_176x144", FrameSize{176, 144}},
                      NameCase{"NoDigitsAfterX", "clip_720x.yuv", std::nullopt},
                      NameCase{"NoDigitsBeforeX", "clip_x480.yuv", std::nullopt},
                      NameCase{"NoToken", "clip.yuv", std::nullopt},
                      NameCase{"OnlyTheFileNameCounts", "/data/1920x1080/clip.yuv", std::nullopt},
                      NameCase{"BeyondSixtyFourBits", "99999999999999999999x2", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The shown field is the size now in use, and an empty size means that nothing better is
// suggested.
struct CandidateCase {
    const char* name;
    const char* fileName;
    std::uint64_t length;
    FrameSize shown;
    std::optional<FrameSize> size;
};

class SizeCandidateTest : public ::testing::TestWithParam<CandidateCase> {};

// The cases fix an order of decisions. An empty file gets no suggestion, and neither does one that
// the size on show fills with whole frames, even if its name gives another size. Next comes the
// size in the name, without a check against the length. Only a name without a usable size leads to
// the list of common sizes, where the largest that divides the length wins.
TEST_P(SizeCandidateTest, SuggestsTheNamedOrTheLargestFittingSize) {
    EXPECT_EQ(sizeCandidate(GetParam().fileName, GetParam().length, GetParam().shown),
              GetParam().size);
}

// Frame bytes: 720x486 699840, 720x480 691200, 720x576 829440, 1280x720 1843200, 1920x1080
// 4147200, 2048x1080 4423680, 3840x2160 16588800, 640x480 614400, 352x288 202752, 176x144 50688.
constexpr FrameSize kShown{720, 486};
// kShown takes 699840 bytes, so 4147200 bytes are about 5.9 of its frames and a suggestion is due.
// In NameTokenIsTheSizeOnShow the length is 2.5 frames, and fifteen 720 x 480 frames would fill
// it; the result is still empty, because a name that agrees with the size on show ends the search
// before the list. EmptyFile needs its own rule, since a length of 0 divides evenly by each size.
INSTANTIATE_TEST_SUITE_P(
    Lengths, SizeCandidateTest,
    ::testing::Values(
        CandidateCase{"NameToken", "clip_352x288.yuv", 2 * 202752ull, kShown, FrameSize{352, 288}},
        // 3 x 691200 is 10.2 frames of 352 x 288, yet the name is taken at its word.
        CandidateCase{"NameTokenThatDoesNotFillTheLength", "clip_352x288.yuv", 3 * 691200ull,
                      kShown, FrameSize{352, 288}},
        CandidateCase{"NameTokenIsTheSizeOnShow", "seq_1920x1080.yuv", 5 * 4147200ull / 2,
                      FrameSize{1920, 1080}, std::nullopt},
        CandidateCase{"NameTokenOfAnotherSizeThanShown", "seq_1920x1080.yuv", 5 * 4147200ull / 2,
                      kShown, FrameSize{1920, 1080}},
        // Six 720 x 480 and five 720 x 576 frames fill it too.
        CandidateCase{"OneFullHdFrame", "clip.yuv", 4147200, kShown, FrameSize{1920, 1080}},
        // So do 24 of 720 x 480, 20 of 720 x 576, 9 of 1280 x 720, 4 of 1920 x 1080, 27 of 640 x
        // 480.
        CandidateCase{"OneUhdFrame", "clip.yuv", 16588800, kShown, FrameSize{3840, 2160}},
        // 1280 x 720 (five frames) wins over 640 x 480 (fifteen).
        CandidateCase{"LargerOfTwo", "clip.yuv", 5 * 1843200ull, kShown, FrameSize{1280, 720}},
        CandidateCase{"LastInTheList", "clip.yuv", 50688, kShown, FrameSize{176, 144}},
        CandidateCase{"NoneFits", "clip.yuv", 699841, kShown, std::nullopt},
        CandidateCase{"WholeFramesOfTheSizeOnShow", "clip_1920x1080.yuv", 6 * 699840ull, kShown,
                      std::nullopt},
        CandidateCase{"EmptyFile", "clip_352x288.yuv", 0, kShown, std::nullopt},
        // A token no frame can have is no token: the list decides.
        CandidateCase{"RefusedTokenPassedOver", "clip_0x480.yuv", 4147200, kShown,
                      FrameSize{1920, 1080}}),
    [](const auto& info) { return std::string(info.param.name); });

// The fields after valid have defaults, so a refused text needs only its name, the text and false.
struct ListCase {
    const char* name;
    const char* text;
    bool valid;
    // Judged from the list alone, not from the file: "1,30" is several though only frame 1 lies
    // within 17 frames, while "4-4" is not.
    bool several = false;
    std::uint64_t frames = 0;                // frames in the file
    // Ranges include both ends, count from 1, and are sorted, merged and cut off at the last
    // frame.
    std::vector<FrameRange> within = {};     // selected among them
    std::optional<std::uint64_t> past = {};  // first listed number past them
};

class FrameListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(FrameListTest, ParsesAndSelects) {
    const ListCase& c = GetParam();
    const std::optional<FrameList> list = parseFrameList(c.text);
    // This has to be an ASSERT: after a mismatch, the lines below could read an empty optional.
    ASSERT_EQ(list.has_value(), c.valid);
    // A text that was rightly refused has no list to compare.
    if (!list)
        return;
    EXPECT_EQ(list->several(), c.several);
    EXPECT_EQ(list->within(c.frames), c.within);
    // For "2,15-20" in 17 frames this is 18, the first number past the end inside a range that
    // starts before it. For "all" it is empty, as that list follows the file's length.
    EXPECT_EQ(list->firstPast(c.frames), c.past);
}

// In "9-12,2,3,10" the neighbours 2 and 3 join into one range and 10 disappears into 9-12, whereas
// 1 and 3 in "1,3,5-9" stay apart because 2 is not listed. The largest number must parse, so code
// that looks at the number after a range's end must allow for 2^64 - 1, where adding 1 wraps to 0.
// One more than that is refused. Spaces, signs, empty items and backward ranges make the whole
// text invalid.
INSTANTIATE_TEST_SUITE_P(
    Lists, FrameListTest,
    ::testing::Values(
        ListCase{"All", "all", true, true, 17, {{1, 17}}, std::nullopt},
        ListCase{"OneNumber", "3", true, false, 17, {{3, 3}}, std::nullopt},
        ListCase{
            "NumbersAndRanges", "1,3,5-9", true, true, 17, {{1, 1}, {3, 3}, {5, 9}}, std::nullopt},
        ListCase{"SortedAndMerged", "9-12,2,3,10", true, true, 17, {{2, 3}, {9, 12}}, std::nullopt},
        ListCase{"OneFrameRange", "4-4", true, false, 17, {{4, 4}}, std::nullopt},
        ListCase{"RangePastTheEnd", "2,15-20", true, true, 17, {{2, 2}, {15, 17}}, 18},
        ListCase{"NumberPastTheEnd", "1,30", true, true, 17, {{1, 1}}, 30},
        ListCase{"LargestNumber", "18446744073709551615", true, false, 1, {}, kMax},
        ListCase{"Zero", "0", false}, ListCase{"Empty", "", false},
        ListCase{"EmptyItem", "1,,2", false}, ListCase{"TrailingComma", "1,", false},
        ListCase{"BackwardRange", "5-3", false}, ListCase{"OpenRange", "5-", false},
        ListCase{"Space", "1, 2", false}, ListCase{"Sign", "+1", false},
        ListCase{"CapitalAll", "ALL", false},
        ListCase{"BeyondSixtyFourBits", "18446744073709551616", false}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty target means that the step leads nowhere new.
struct StepCase {
    const char* name;
    std::uint64_t current, count;
    FrameStep step;
    std::optional<std::uint64_t> target;
};

class StepFrameTest : public ::testing::TestWithParam<StepCase> {};

// A step beyond either end is neither clamped nor wrapped round. The result is empty, so a caller
// can tell a real move from none.
TEST_P(StepFrameTest, MovesWithinTheFileOrNotAtAll) {
    EXPECT_EQ(stepFrame(GetParam().current, GetParam().count, GetParam().step), GetParam().target);
}

// First on frame 1 and Last on frame 17 of 17 give an empty result, not the current number. In a
// file of one frame, Next and Last therefore both do nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, StepFrameTest,
    ::testing::Values(StepCase{"Next", 2, 17, FrameStep::Next, 3},
                      StepCase{"NextOfTheLast", 17, 17, FrameStep::Next, std::nullopt},
                      StepCase{"Previous", 2, 17, FrameStep::Previous, 1},
                      StepCase{"PreviousOfTheFirst", 1, 17, FrameStep::Previous, std::nullopt},
                      StepCase{"First", 9, 17, FrameStep::First, 1},
                      StepCase{"FirstWhenOnIt", 1, 17, FrameStep::First, std::nullopt},
                      StepCase{"Last", 9, 17, FrameStep::Last, 17},
                      StepCase{"LastWhenOnIt", 17, 17, FrameStep::Last, std::nullopt},
                      StepCase{"OneFrameNext", 1, 1, FrameStep::Next, std::nullopt},
                      StepCase{"OneFrameLast", 1, 1, FrameStep::Last, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The menu names, exactly as the settings file keeps them.
TEST(PixelOrderNames, RoundTripAndRefuseOthers) {
    const std::pair<PixelOrder, const char*> names[] = {
        {PixelOrder::Uyvy, "UYVY"}, {PixelOrder::Yuy2, "YUY2"}, {PixelOrder::Yvyu, "YVYU"},
        {PixelOrder::Vyuy, "VYUY"}, {PixelOrder::I420, "I420"}, {PixelOrder::Yv12, "YV12"},
        {PixelOrder::Nv12, "NV12"}, {PixelOrder::Nv21, "NV21"}, {PixelOrder::I422, "I422"},
        {PixelOrder::I444, "I444"}, {PixelOrder::Y800, "Y800"}};
    // Both directions are checked, so a name written to the settings reads back as the same order.
    for (const auto& [order, name] : names) {
        EXPECT_EQ(pixelOrderName(order), name);
        EXPECT_EQ(pixelOrderFromName(name), order) << name;
    }
    // The match is exact: case counts, a trailing space is not trimmed, and names such as yuv420p,
    // which the command line accepts, are refused here.
    for (const char* other : {"", "uyvy", "YUYV", "UYVY ", "nv12", "NV16", "yuv420p"})
        EXPECT_EQ(pixelOrderFromName(other), std::nullopt) << other;
}

// Command-line values: every menu name in any case, and the names other tools give.
TEST(PixelOrderNames, AcceptTheOptionSpellings) {
    // Several spellings may lead to one order, so this lookup has no single inverse;
    // pixelOrderName gives the one name to store.
    const std::pair<const char*, PixelOrder> spellings[] = {
        {"uyvy", PixelOrder::Uyvy},        {"UYVY", PixelOrder::Uyvy},
        {"yuy2", PixelOrder::Yuy2},        {"yvyu", PixelOrder::Yvyu},
        {"vyuy", PixelOrder::Vyuy},        {"uyvy422", PixelOrder::Uyvy},
        {"yuyv422", PixelOrder::Yuy2},     {"yvyu422", PixelOrder::Yvyu},
        {"i420", PixelOrder::I420},        {"I420", PixelOrder::I420},
        {"yuv420p", PixelOrder::I420},     {"YV12", PixelOrder::Yv12},
        {"yv12", PixelOrder::Yv12},        {"nv12", PixelOrder::Nv12},
        {"Nv21", PixelOrder::Nv21},        {"i422", PixelOrder::I422},
        {"yuv422p", PixelOrder::I422},     {"i444", PixelOrder::I444},
        {"YUV444P", PixelOrder::I444},     {"y800", PixelOrder::Y800},
        {"gray", PixelOrder::Y800},        {"GRAY", PixelOrder::Y800},
        {"v210", PixelOrder::V210},        {"V210", PixelOrder::V210},
        {"y210", PixelOrder::Y210},        {"y210le", PixelOrder::Y210},
        {"P010", PixelOrder::P010},        {"p010le", PixelOrder::P010},
        {"i010", PixelOrder::I010},        {"I210", PixelOrder::I210},
        {"I410", PixelOrder::I410},        {"yuv420p10le", PixelOrder::I010},
        {"yuv422p10le", PixelOrder::I210}, {"YUV444P10LE", PixelOrder::I410},
    };
    for (const auto& [text, order] : spellings)
        EXPECT_EQ(pixelOrderFromOption(text), order) << text;
    // Near misses are refused, not guessed at: yuyv422 is accepted but yuyv is not, and yuv420p10
    // without its le ending is refused, as is the big-endian p010be.
    for (const char* other :
         {"", "yuyv", "vyuy422", "nv16", "yuv420", "grey", "rgb24", "nv12 ", "p010be", "yuv420p10"})
        EXPECT_EQ(pixelOrderFromOption(other), std::nullopt) << other;
}

// An empty order means that the file name says nothing about the format.
struct TokenCase {
    const char* name;
    const char* fileName;
    std::optional<PixelOrder> order;
};

class FormatFromNameTest : public ::testing::TestWithParam<TokenCase> {};

// Names from other tools count too, in either case. Words that are no format name are passed over
// until one matches, so foreman_cif_yuv420p gives I420.
TEST_P(FormatFromNameTest, ReadsTheFirstWholeToken) {
    EXPECT_EQ(pixelOrderFromFileName(GetParam().fileName), GetParam().order);
}

// A token must stand alone between separators (underscore, dot, hyphen or space here) or the ends
// of the name. Letters and digits join it to its neighbours, so 1920x1080nv12 has no format token.
// Characters of another script join too: 動画nv21 gives nothing, while 動画_nv21 gives NV21. In
// uyvy_from_nv21 the first token wins.
INSTANTIATE_TEST_SUITE_P(
    Names, FormatFromNameTest,
    ::testing::Values(TokenCase{"BetweenUnderscores", "clip_1920x1080_nv12.yuv", PixelOrder::Nv12},
                      TokenCase{"AtTheStart", "i420_clip.yuv", PixelOrder::I420},
                      TokenCase{"AsTheExtension", "capture.UYVY", PixelOrder::Uyvy},
                      TokenCase{"AnyCase", "Clip-Yv12-720x486.raw", PixelOrder::Yv12},
                      TokenCase{"OtherToolsName", "foreman_cif_yuv420p.yuv", PixelOrder::I420},
                      TokenCase{"Gray", "depth.gray", PixelOrder::Y800},
                      TokenCase{"PackedByOtherToolsName", "cap yuyv422 2x1.yuv", PixelOrder::Yuy2},
                      TokenCase{"The444", "still.yuv444p", PixelOrder::I444},
                      TokenCase{"The422", "still.i422.yuv", PixelOrder::I422},
                      TokenCase{"FirstTokenCounts", "uyvy_from_nv21.yuv", PixelOrder::Uyvy},
                      TokenCase{"TenBitPacked", "sdi_1920x1080_v210.yuv", PixelOrder::V210},
                      TokenCase{"TenBitOtherToolsName", "clip.yuv420p10le.yuv", PixelOrder::I010},
                      TokenCase{"SemiPlanarTenBit", "cam-p010le-3840x2160.raw", PixelOrder::P010},
                      TokenCase{"WithinAWord", "mynv12clip.yuv", std::nullopt},
                      TokenCase{"JoinedToDigits", "nv12x480.yuv", std::nullopt},
                      TokenCase{"JoinedToTheSize", "1920x1080nv12.yuv", std::nullopt},
                      TokenCase{"OnlyTheLastComponent", "/data/nv12/clip.yuv", std::nullopt},
                      TokenCase{"BesideAnotherScript", "動画nv21.yuv", std::nullopt},
                      TokenCase{"AfterAnotherScriptAndASeparator", "動画_nv21.yuv",
                                PixelOrder::Nv21},
                      TokenCase{"NoToken", "clip_720x486.yuv", std::nullopt},
                      TokenCase{"UnknownName", "clip_rgb24.raw", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The candidate holds a size and a format together, since a length can only be judged with both;
// it is empty when there is nothing to suggest.
struct FrameCandidateCase {
    const char* name;
    const char* fileName;
    std::uint64_t length;
    FrameSize shown;
    PixelOrder order;  // on show
    std::optional<FrameCandidate> candidate;
};

class FrameCandidateTest : public ::testing::TestWithParam<FrameCandidateCase> {};

// The name's format, or the one on show if the name has none, sets the frame bytes for the size
// search. A fitting size on show silences the suggestion only if the format agrees as well. So 24
// bytes shown as three 2 x 2 UYVY frames still yield I420 for clip_i420.yuv, as four frames of 6
// bytes. When the format changes, the size on show is kept if it fits: 1049760 bytes are two 720 x
// 486 NV12 frames. If no size fits the named format, the format alone is not suggested.
TEST_P(FrameCandidateTest, TakesTheTokensFormat) {
    const FrameCandidateCase& c = GetParam();
    EXPECT_EQ(frameCandidate(c.fileName, c.length, c.shown, c.order), c.candidate);
}

// Frame bytes of W x H + 2 ceil(W/2) ceil(H/2): 1920 x 1080 3110400, 720 x 486 524880, 720 x 480
// 518400, 352 x 288 152064, 2 x 2 6. UYVY: 720 x 486 699840, 352 x 288 202752, 2 x 2 8.
INSTANTIATE_TEST_SUITE_P(
    Lengths, FrameCandidateTest,
    ::testing::Values(
        FrameCandidateCase{"NoTokenKeepsTheFormatOnShow", "clip.yuv", 4147200, kShown,
                           PixelOrder::Uyvy, FrameCandidate{{1920, 1080}, PixelOrder::Uyvy}},
        // Six 720 x 480 frames fill it too; the largest frame wins.
        FrameCandidateCase{"TokenOfTheFormatOnShow", "clip_nv12.yuv", 3110400, kShown,
                           PixelOrder::Nv12, FrameCandidate{{1920, 1080}, PixelOrder::Nv12}},
        FrameCandidateCase{"TokenOfTheFormatOnShowThatFits", "clip_nv12.yuv", 2 * 524880ull, kShown,
                           PixelOrder::Nv12, std::nullopt},
        FrameCandidateCase{"ListSizeInTheTokensFormat", "clip_nv12.yuv", 3110400, kShown,
                           PixelOrder::Uyvy, FrameCandidate{{1920, 1080}, PixelOrder::Nv12}},
        // 1.5 UYVY frames of 720 x 486, two NV12 frames.
        FrameCandidateCase{"TypedSizeFitsInTheTokensFormat", "clip_nv12.yuv", 2 * 524880ull, kShown,
                           PixelOrder::Uyvy, FrameCandidate{{720, 486}, PixelOrder::Nv12}},
        // Three UYVY frames or four I420 ones: the name says which.
        FrameCandidateCase{"TypedSizeFitsInBothFormats",
                           "clip_i420.yuv",
                           24,
                           {2, 2},
                           PixelOrder::Uyvy,
                           FrameCandidate{{2, 2}, PixelOrder::I420}},
        FrameCandidateCase{"NamedSizeAndFormat", "clip_352x288_i420.yuv", 3 * 152064ull, kShown,
                           PixelOrder::Uyvy, FrameCandidate{{352, 288}, PixelOrder::I420}},
        // The last I420 frame is cut short, yet the name is taken at its word.
        FrameCandidateCase{"NamedSizeOnShowInAnotherFormat",
                           "clip_352x288_i420.yuv",
                           3 * 152064ull + 1,
                           {352, 288},
                           PixelOrder::Uyvy,
                           FrameCandidate{{352, 288}, PixelOrder::I420}},
        FrameCandidateCase{"NoSizeFitsTheTokensFormat", "clip_nv12.yuv", 699841, kShown,
                           PixelOrder::Uyvy, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tintora
