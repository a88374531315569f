// Tests of how a command-line program answers --help, --version and a usage error.
#include "frame/frame_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace tintora {
namespace {

// Runs answerCommandLine once per table row and compares the returned status and the text on both
// streams. Parsed is declared here with just an action and an error text, so the cases set the
// parse result directly.
struct Parsed {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    std::string error;
};

// The description ends in its own newline and the other texts do not, so the expected outputs show
// which line ends the call adds.
constexpr ProgramTexts kTexts{"prog", "usage: prog FILE", "Does things.\n", "1.2.3"};

struct AnswerCase {
    const char* name;
    Parsed parsed;
    // Empty, in the Run row, differs from 0, the status of Help and Version.
    std::optional<int> status;
    const char* out;
    const char* err;
};

class AnswerCommandLine : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerCommandLine, WritesEachAnswerToItsStreamWithItsStatus) {
    const AnswerCase& c = GetParam();
    // With two streams, an answer sent to the wrong one fails both text comparisons.
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(answerCommandLine(kTexts, c.parsed, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
}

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

}  // namespace
}  // namespace tintora
