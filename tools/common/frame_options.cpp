// The command-line options the converter and the comparer share, and their answers to --help,
// --version and usage errors.
#include "tools/common/frame_options.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <ostream>
#include <utility>

#include "base/error.h"
#include "format/frame_geometry.h"

namespace tintora {

// Sorts an argument by its form alone, without checking that such an option exists. The empty
// string and a lone "-" are shorter than two characters and so count as files. Nothing is
// remembered between calls: after an EndOfOptions word the caller has to pass optionsEnded as
// true.
CommandWord readCommandWord(const std::string& arg, bool optionsEnded) {
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
        return {CommandWord::Kind::File, {}, std::nullopt};
    }
    if (arg == "--") {
        return {CommandWord::Kind::EndOfOptions, {}, std::nullopt};
    }
    if (arg[1] == '-') {
        const auto equals = arg.find('=');
        // "--size=720x480" gives the name "--size" and the value "720x480". "--size=" gives an
        // empty value, which differs from none. Without '=', equals is npos and substr takes the
        // whole argument.
        return {CommandWord::Kind::Option, arg.substr(0, equals),
                equals == std::string::npos ? std::nullopt : std::optional(arg.substr(equals + 1))};
    }
    // "-s720x480" splits into "-s" and "720x480". An '=' has no special meaning here and stays in
    // the value.
    return {CommandWord::Kind::Option, arg.substr(0, 2),
            arg.size() > 2 ? std::optional(arg.substr(2)) : std::nullopt};
}

// On entry i is the index of the option's own word. It moves on only when the next argument is
// taken as the value, so that the caller's loop passes over it. That argument is taken even if it
// starts with '-'.
std::optional<std::string> optionValue(const std::string& name, std::optional<std::string> attached,
                                       const std::vector<std::string>& args, std::size_t& i,
                                       std::string& reason) {
    if (attached) {
        return attached;
    }
    if (i + 1 == args.size()) {
        reason = "option " + name + " needs a value";
        return std::nullopt;
    }
    return args[++i];
}

std::optional<FrameSize> sizeFromOption(const std::string& value, std::string& reason) {
    const auto size = parseSizeText(value);
    if (!size) {
        reason = "invalid frame size '" + value + "' (expected WIDTHxHEIGHT in decimal)";
        return std::nullopt;
    }
    // Has to come before the casts, since 2147483648 does not fit an int32_t and checkFrameSize
    // would be given another number.
    if (size->first > INT32_MAX || size->second > INT32_MAX) {
        reason = "frame size " + value + " is too large";
        return std::nullopt;
    }
    const FrameSize frameSize{static_cast<std::int32_t>(size->first),
                              static_cast<std::int32_t>(size->second)};
    // A refusal arrives as an exception and leaves as a reason, so callers have one kind of
    // failure to handle.
    try {
        checkFrameSize(frameSize.width, frameSize.height);
    } catch (const Error& e) {
        reason = commandLineText(e);
        return std::nullopt;
    }
    return frameSize;
}

// Keep in step with readFrameOption, which reads every name it does not test for as --frames.
bool isFrameOption(const std::string& name) {
    return name == "-s" || name == "--size" || name == "-p" || name == "--pixel-format" ||
           name == "--order" || name == "--frames";
}

// An order given as an option wins over the file's name; otherwise options.order is only the
// fallback for names that tell nothing.
PixelOrder fileOrder(const FrameOptions& options, const std::string& file) {
    if (options.orderGiven) {
        return options.order;
    }
    return pixelOrderFromFileName(file).value_or(options.order);
}

// Returns an empty string on success and the message otherwise. A bad size or frame list leaves
// its field empty, while a bad order leaves the earlier one in place.
std::string readFrameOption(const std::string& name, const std::string& value,
                            FrameOptions& options) {
    if (name == "-s" || name == "--size") {
        std::string reason;
        options.size = sizeFromOption(value, reason);
        return options.size ? std::string() : reason;
    }
    if (name == "-p" || name == "--pixel-format" || name == "--order") {
        const auto order = pixelOrderFromOption(value);
        if (!order) {
            // Every name the rows give, in their order.
            std::string names;
            std::string others;
            for (const PixelFormat& format : kPixelFormats) {
                names += (names.empty() ? "" : ", ") + std::string(format.spellings[0]);
                if (!format.spellings[1].empty()) {
                    others += (others.empty() ? "" : ", ") + std::string(format.spellings[1]);
                }
            }
            return "unknown pixel order '" + value + "' (" + names + " in any case, or " + others +
                   ")";
        }
        options.order = *order;
        options.orderGiven = true;
        return {};
    }
    options.frames = parseFrameList(value);
    if (!options.frames) {
        return "invalid frame list '" + value +
               "' (all, or numbers and ranges from 1 such as 1,3,5-9)";
    }
    return {};
}

// Kinds without a case fall out of the switch to what(). The at() calls throw if an error carries
// fewer details than its message uses: two for a refused frame size, width first.
std::string commandLineText(const std::exception& failure) {
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
        return "out of memory";
    }
    const auto* error = dynamic_cast<const Error*>(&failure);
    if (error == nullptr) {
        return failure.what();
    }
    const std::vector<std::string>& details = error->details();
    switch (error->kind()) {
        case ErrorKind::FrameSizeRefused:
            return "frame size " + details.at(0) + "x" + details.at(1) +
                   " cannot be handled: width and height must be at least 1 and width x height "
                   "x 3 at most 2147483647";
        case ErrorKind::NotAWholeNumber:
            return "'" + details.at(0) + "' is not a whole number";
        case ErrorKind::CannotCreateFile:
            return "cannot create the file " + details.at(0);
        case ErrorKind::WriteFailed:
            return "write error";
        case ErrorKind::CannotWriteSettings:
            return "cannot write " + details.at(0);
        case ErrorKind::FolderUnreadable:
            return "cannot read the folder " + details.at(0);
        case ErrorKind::ListIndexOutOfRange:
            return "list index out of range (" + details.at(0) + ")";
        case ErrorKind::Yuv4mpegHeaderUnreadable:
            return "cannot read the YUV4MPEG2 header: it needs W and H tags of a frame size that "
                   "can be handled and, if it has one, a C tag this program knows";
    }
    return error->what();
}

// Zero takes the plural, as in "0 frames". Only an "s" is added, so the noun must form its plural
// that way.
std::string countText(std::uint64_t count, std::string_view noun) {
    return std::to_string(count) + ' ' + std::string(noun) + (count == 1 ? "" : "s");
}

int showHelp(const ProgramTexts& texts, std::ostream& out) {
    out << texts.usage << "\n\n" << texts.help;
    return 0;
}

int showVersion(const ProgramTexts& texts, std::ostream& out) {
    out << texts.program << ' ' << texts.version << '\n';
    return 0;
}

int checkOutputWritten(const ProgramTexts& texts, std::ostream& out, std::ostream& err,
                       int status) {
    // A stream that failed earlier keeps the reason the failing write left in errno.
    const int earlier = errno;
    // Cleared so that a nonzero value after the flush comes from the flush and not from some older
    // call.
    errno = 0;
    if (out) {
        // Buffered text may meet its first write error only here, which turns even a status of 0
        // into 2.
        out.flush();
    }
    if (out) {
        return status;
    }
    // A stream that had already failed is not flushed, so errno is still 0 and the saved value is
    // used. If both are 0, the message gives no reason.
    const int reason = errno != 0 ? errno : earlier;
    err << texts.program << ": cannot write to standard output";
    if (reason != 0) {
        err << ": " << std::strerror(reason);
    }
    err << '\n';
    return 2;
}

int reportUsageError(const ProgramTexts& texts, std::string_view reason, std::ostream& err) {
    err << texts.program << ": " << reason << '\n' << texts.usage << '\n';
    return 2;
}

}  // namespace tintora
