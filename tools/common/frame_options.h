// The command-line options the converter and the comparer share: finding an option's value,
// reading -s/--size, -p/--pixel-format and --frames, and answering --help, --version and usage
// errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/frame_sequence.h"
#include "format/pixel_format.h"

namespace tintora {

// One word of a command line: a file, the "--" after which every word is a file, or an option
// with the text attached to it: "--size=V" gives --size and V, "-sV" gives -s and V (for a
// program that groups short flags, "-qs" gives -q and s).
struct CommandWord {
    enum class Kind { File, EndOfOptions, Option };
    Kind kind;
    std::string name;
    std::optional<std::string> attached;
};

// Reads `arg`; once `optionsEnded`, or when it is "-" or does not start with '-', it is a file.
CommandWord readCommandWord(const std::string& arg, bool optionsEnded);

// The value of the option `name` at args[i]: `attached` when the argument carried one
// ("--size=V", "-sV"), else the next argument, which i then steps past. Gives none, with the
// usage error's reason in `reason`, when there is no next argument.
std::optional<std::string> optionValue(const std::string& name, std::optional<std::string> attached,
                                       const std::vector<std::string>& args, std::size_t& i,
                                       std::string& reason);

// The frame size a command-line value names: parseSizeText's numbers, checked as the viewer checks
// a frame size (checkFrameSize). Gives none, with the usage error's reason in `reason`, otherwise.
std::optional<FrameSize> sizeFromOption(const std::string& value, std::string& reason);

// What the frame options ask for.
struct FrameOptions {
    std::optional<FrameSize> size;  // -s
    PixelOrder order = PixelOrder::Uyvy;
    bool orderGiven = false;          // -p; without it a file name's format token gives the format
    std::optional<FrameList> frames;  // --frames
};

// Whether `name` is -s, --size, -p, --pixel-format, --order or --frames.
bool isFrameOption(const std::string& name);

// Reads the value of the frame option `name` into `options`. Gives the empty text, or the usage
// error's reason when the value names no size, pixel format or frame list.
std::string readFrameOption(const std::string& name, const std::string& value,
                            FrameOptions& options);

// The format of a file: the one -p gave, or else the one its name's token names (see
// pixelOrderFromFileName), or else UYVY.
PixelOrder fileOrder(const FrameOptions& options, const std::string& file);

// The English text a command-line program prints for an Error of any kind, for running out of
// memory, or for anything else (its what()).
std::string commandLineText(const std::exception& failure);

// A count and its noun, singular for one: "1 frame", "2 frames", "0 bytes".
std::string countText(std::uint64_t count, std::string_view noun);

// The texts a command-line program answers --help, --version and a usage error with.
struct ProgramTexts {
    std::string_view program;  // starts each message on the error stream
    std::string_view usage;    // the usage line
    std::string_view help;     // what --help shows after the usage line and a blank line
    std::string_view version;  // the version number --version shows after the program's name
};

// Writes the usage line, a blank line and the help to out. Gives the exit status, 0.
int showHelp(const ProgramTexts& texts, std::ostream& out);

// Writes "<program> <version>" to out. Gives the exit status, 0.
int showVersion(const ProgramTexts& texts, std::ostream& out);

// Writes "<program>: <reason>" and the usage line to err. Gives the usage error's exit status, 2.
int reportUsageError(const ProgramTexts& texts, std::string_view reason, std::ostream& err);

// A parsed command line standing for a usage error with `reason`.
template <typename ParsedLine>
ParsedLine usageErrorLine(std::string reason) {
    ParsedLine parsed;
    parsed.action = ParsedLine::Action::UsageError;
    parsed.error = std::move(reason);
    return parsed;
}

// Flushes out and gives `status`; but when a write to out failed (a full disk, a closed pipe),
// writes "<program>: cannot write to standard output" with the system's reason to err and gives 2.
int checkOutputWritten(const ProgramTexts& texts, std::ostream& out, std::ostream& err, int status);

// Answers a parsed command line whose `action` is Help, Version or UsageError (with its reason in
// `error`). Gives the exit status, or none when the action is to run the command; an answer that
// cannot be written is an error (see checkOutputWritten).
template <typename ParsedLine>
std::optional<int> answerCommandLine(const ProgramTexts& texts, const ParsedLine& parsed,
                                     std::ostream& out, std::ostream& err) {
    using Action = typename ParsedLine::Action;
    if (parsed.action == Action::Help) {
        return checkOutputWritten(texts, out, err, showHelp(texts, out));
    }
    if (parsed.action == Action::Version) {
        return checkOutputWritten(texts, out, err, showVersion(texts, out));
    }
    if (parsed.action == Action::UsageError) {
        return reportUsageError(texts, parsed.error, err);
    }
    return std::nullopt;
}

}  // namespace tintora
