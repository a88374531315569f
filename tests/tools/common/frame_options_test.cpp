// Tests of how a command-line program reads each word of its command line and answers --help,
// --version and a usage error.
#include "tools/common/frame_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/whole_number.h"
#include "format/frame_geometry.h"
#include "viewer/texts/window_texts.h"

namespace tintora {
namespace {

// Checks row by row how a command line is answered, how failures are worded in English, how single
// words are split and which pixel order a file gets. Each of the four groups pairs a struct of
// inputs and expected results with one parameterised test, and calls the functions directly
// instead of starting a program. Parsed is declared here and still accepted by answerCommandLine,
// which reads its nested Action and its error text.
struct Parsed {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    // The reason for a usage error; the Help, Version and Run rows leave it empty.
    std::string error;
};

// Distinct texts, so the expected output shows which ones were printed and in what order.
constexpr ProgramTexts kTexts{"prog", "usage: prog FILE", "Does things.\n", "1.2.3"};

struct AnswerCase {
    const char* name;
    Parsed parsed;
    // The exit status to end with, or nullopt where nothing was answered and the program should
    // carry on.
    std::optional<int> status;
    // Both streams are compared in full, so "" demands that nothing is written there.
    const char* out;
    const char* err;
};

class AnswerCommandLine : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerCommandLine, WritesEachAnswerToItsStreamWithItsStatus) {
    const AnswerCase& c = GetParam();
    std::ostringstream out;
    std::ostringstream err;
    // The optional itself is compared, so the nullopt expected for Run does not match a status of
    // 0.
    EXPECT_EQ(answerCommandLine(kTexts, c.parsed, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
}

// Help and version go to stdout with status 0, help with an empty line between usage and
// description. A usage error leaves stdout empty and gives 2, with the program's name and reason
// on stderr ahead of the usage line.
INSTANTIATE_TEST_SUITE_P(
    Actions, AnswerCommandLine,
    ::testing::Values(
        AnswerCase{"Help", {Parsed::Action::Help, {}}, 0, "usage: prog FILE\n\nDoes things.\n", ""},
        AnswerCase{"Version", {Parsed::Action::Version, {}}, 0, "prog 1.2.3\n", ""},
        AnswerCase{"UsageError",
                   {Parsed::Action::UsageError, "no FILE given"},
                   2,
                   "",
                   "prog: no FILE given\nusage: prog FILE\n"},
        AnswerCase{"RunIsLeftToTheProgram", {Parsed::Action::Run, {}}, std::nullopt, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The command-line programs print English texts for every kind of the core's failures, where the
// window shows its Japanese ones.
struct FailureCase {
    const char* name;
    // Called inside the test's try block, not while the table is built, so that the exception
    // reaches the catch there.
    std::function<void()> fail;
    const char* windowText;  // none for a failure that is no Error
    const char* commandLineText;
};

class CommandLineText : public ::testing::TestWithParam<FailureCase> {};

// Both texts are taken from the same caught exception, so English wording that leaked into the
// window's text would fail the row.
TEST_P(CommandLineText, IsEnglishAndLeavesTheWindowsTextAlone) {
    const FailureCase& c = GetParam();
    try {
        c.fail();
        // Reached only if fail() returned normally. FAIL records the failure and returns from the
        // test.
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_EQ(commandLineText(e), c.commandLineText);
        // The out-of-memory row has nullptr here, which skips the window's half of the check.
        if (c.windowText != nullptr) {
            EXPECT_EQ(windowText(e), c.windowText);
        }
    }
}

// The size rows break the two limits: 50000 x 50000 x 3 is 7500000000, above 2147483647, and a
// width of 0 is below 1. Rows that throw Error themselves pin the wording for a kind and its
// arguments without having to provoke the real failure. An exception of another type, such as the
// runtime_error, keeps its own text in both.
INSTANTIATE_TEST_SUITE_P(
    Failures, CommandLineText,
    ::testing::Values(
        FailureCase{"FrameSizeTooLarge", [] { checkFrameSize(50000, 50000); },
                    "フレームサイズ 50000×50000 は扱えません",
                    "frame size 50000x50000 cannot be handled: width and height must be at least "
                    "1 and width x height x 3 at most 2147483647"},
        FailureCase{"FrameSizeZero", [] { checkFrameSize(0, 486); },
                    "フレームサイズ 0×486 は扱えません",
                    "frame size 0x486 cannot be handled: width and height must be at least 1 and "
                    "width x height x 3 at most 2147483647"},
        FailureCase{"NotAWholeNumber", [] { strToInt("12a"); }, "'12a' は整数ではありません",
                    "'12a' is not a whole number"},
        FailureCase{"CannotCreateFile",
                    [] { throw Error(ErrorKind::CannotCreateFile, {"/tmp/a.bmp"}); },
                    "ファイル /tmp/a.bmp を作成できません", "cannot create the file /tmp/a.bmp"},
        FailureCase{"WriteFailed", [] { throw Error(ErrorKind::WriteFailed); },
                    "ストリームへの書き込みエラー", "write error"},
        FailureCase{"CannotWriteSettings",
                    [] { throw Error(ErrorKind::CannotWriteSettings, {"/home/u/tintora.ini"}); },
                    "/home/u/tintora.ini に書き込めません", "cannot write /home/u/tintora.ini"},
        FailureCase{"FolderUnreadable", [] { throw Error(ErrorKind::FolderUnreadable, {"/gone"}); },
                    "フォルダ /gone を読み込めません", "cannot read the folder /gone"},
        FailureCase{
            "ListIndexOutOfRange", [] { throw Error(ErrorKind::ListIndexOutOfRange, {"-1"}); },
            "リストのインデックスが範囲を超えています (-1)", "list index out of range (-1)"},
        FailureCase{"Yuv4mpegHeaderUnreadable",
                    [] { throw Error(ErrorKind::Yuv4mpegHeaderUnreadable); },
                    "YUV4MPEG2 のヘッダーを読めませんでした",
                    "cannot read the YUV4MPEG2 header: it needs W and H tags of a frame size that "
                    "can be handled and, if it has one, a C tag this program knows"},
        FailureCase{"OutOfMemory", [] { throw std::bad_alloc(); }, nullptr, "out of memory"},
        FailureCase{"OtherErrorAsItStands", [] { throw std::runtime_error("plain text"); },
                    "plain text", "plain text"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WordCase {
    const char* name;
    const char* arg;
    // True once "--" has been passed; from then on even a word starting with dashes is a file.
    bool optionsEnded;
    CommandWord::Kind kind;
    // The expected name with its dashes; empty for files and for "--" itself.
    const char* option;
    // nullopt means that nothing was attached, "" that an empty value was: "--csv" gives the first
    // and "--size=" the second.
    std::optional<std::string> attached;
};

class ReadCommandWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(ReadCommandWord, TellsFilesFromOptionsAndSplitsOffTheAttachedText) {
    const WordCase& c = GetParam();
    const CommandWord word = readCommandWord(c.arg, c.optionsEnded);
    EXPECT_EQ(word.kind, c.kind);
    EXPECT_EQ(word.name, c.option);
    EXPECT_EQ(word.attached, c.attached);
}

using Kind = CommandWord::Kind;
// A long option splits at "=", which lands in neither part. A short one splits after its letter,
// so "-s8x2" gives "-s" and "8x2". By the same rule "-qs" gives "-q" and "s": the split does not
// tell a value from further grouped flags.
INSTANTIATE_TEST_SUITE_P(
    Words, ReadCommandWord,
    ::testing::Values(
        WordCase{"file", "a.yuv", false, Kind::File, "", std::nullopt},
        WordCase{"lone_dash_is_a_file", "-", false, Kind::File, "", std::nullopt},
        WordCase{"option_after_double_dash_is_a_file", "--size=8x2", true, Kind::File, "",
                 std::nullopt},
        WordCase{"double_dash", "--", false, Kind::EndOfOptions, "", std::nullopt},
        WordCase{"long_with_value", "--size=8x2", false, Kind::Option, "--size", "8x2"},
        WordCase{"long_with_empty_value", "--size=", false, Kind::Option, "--size", ""},
        WordCase{"long_alone", "--csv", false, Kind::Option, "--csv", std::nullopt},
        WordCase{"short_alone", "-s", false, Kind::Option, "-s", std::nullopt},
        WordCase{"short_with_value", "-s8x2", false, Kind::Option, "-s", "8x2"},
        WordCase{"short_flags_grouped", "-qs", false, Kind::Option, "-q", "s"}),
    [](const ::testing::TestParamInfo<WordCase>& info) { return info.param.name; });

struct FormatOptionCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> options;  // option and value, in turn
    const char* file;
    PixelOrder order;        // of the file
    std::string error = {};  // the start of the usage error's reason, if any
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// the struct's bytes.
void PrintTo(const FormatOptionCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatOption : public ::testing::TestWithParam<FormatOptionCase> {};

// -p, --pixel-format and --order take every menu name in any case and other tools' names; the
// last given counts, and goes before a word of the file's name, which counts without it.
TEST_P(FormatOption, GivesEachFilesFormat) {
    const FormatOptionCase& c = GetParam();
    // One object collects all of a row's options in turn, which is what lets a later -p replace an
    // earlier one.
    FrameOptions options;
    std::string error;
    for (const auto& [name, value] : c.options) {
        // An empty result means the option was taken. The loop stops at the first reason, because
        // the next call would overwrite it.
        error = readFrameOption(name, value, options);
        if (!error.empty())
            break;
    }
    // The reason is cut to the length of the expected text, so a row may give just its beginning.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    // A row that expects an error has its order left unchecked.
    if (c.error.empty()) {
        EXPECT_EQ(fileOrder(options, c.file), c.order);
    }
}

// "clip.yuv" has no format word and falls back to Uyvy, while "clip_720x486_NV21.yuv" gives Nv21
// although a size word comes first. With -p uyvy, "clip_nv12.yuv" is Uyvy, as the option outranks
// the name. After -p nv12 and then -p yuv444p, I444 is left. The Unknown row spells out the list
// of accepted names, so adding or renaming an order means changing it here too.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatOption,
    ::testing::Values(
        FormatOptionCase{"NoneIsUyvy", {}, "clip.yuv", PixelOrder::Uyvy},
        FormatOptionCase{"NameWord", {}, "clip_720x486_NV21.yuv", PixelOrder::Nv21},
        FormatOptionCase{"ShortOption", {{"-p", "i420"}}, "clip.yuv", PixelOrder::I420},
        FormatOptionCase{
            "LongOptionInCapitals", {{"--pixel-format", "YV12"}}, "clip.yuv", PixelOrder::Yv12},
        FormatOptionCase{"OrderStays", {{"--order", "gray"}}, "clip.yuv", PixelOrder::Y800},
        FormatOptionCase{
            "OptionGoesBeforeTheName", {{"-p", "uyvy"}}, "clip_nv12.yuv", PixelOrder::Uyvy},
        FormatOptionCase{
            "LastGivenCounts", {{"-p", "nv12"}, {"-p", "yuv444p"}}, "clip.yuv", PixelOrder::I444},
        FormatOptionCase{"Unknown",
                         {{"-p", "nv16"}},
                         "clip.yuv",
                         PixelOrder::Uyvy,
                         "unknown pixel order 'nv16' (uyvy, yuy2, yvyu, vyuy, i420, yv12, nv12, "
                         "nv21, i422, i444, y800, v210, y210, p010, i010, i210, i410 in any "
                         "case, or uyvy422, yuyv422, yvyu422, yuv420p, yuv422p, yuv444p, gray, "
                         "y210le, p010le, yuv420p10le, yuv422p10le, yuv444p10le)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tintora
