// tintora-stats: parsing its command line and printing the statistics and range checks of every
// frame of raw frame files.
#include "tools/stats/stats.h"

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>

#include "analysis/file_statistics.h"
#include "analysis/frame_statistics.h"
#include "base/error.h"
#include "base/file_input.h"
#include "format/frame_layout.h"
#include "format/frame_sequence.h"
#include "format/yuv4mpeg.h"
#include "tools/common/matrix_options.h"

#ifndef TINTORA_VERSION
// Lets the file compile when the build defines no version.
#define TINTORA_VERSION "unknown"
#endif

namespace tintora {

namespace {

constexpr const char* kProgram = "tintora-stats";
constexpr const char* kUsage =
    "usage: tintora-stats [-s WIDTHxHEIGHT] [-p ORDER] [-m MATRIX] [-r RANGE] [--frames LIST] "
    "[--csv] FILE...";

constexpr const char* kHelp =
    "Prints the statistics and broadcast-range checks of every frame of raw YUV frame files: the\n"
    "minimum, maximum and mean of the Y samples, the minimum and maximum of the Cb and Cr\n"
    "samples, the part of the pixels out of nominal range (Y outside 16-235, or Cb or Cr\n"
    "outside 16-240) and the part outside the EBU R 103 tolerance (Y, or R, G or B coded as\n"
    "limited-range values, outside 5-246). 10-bit samples have every limit times 4. A YUV4MPEG2\n"
    "file (one that starts with \"YUV4MPEG2 \", whatever its name) is read by its header.\n"
    "\n"
    "  -s, --size WIDTHxHEIGHT  frame size in decimal (default: a WIDTHxHEIGHT token in each\n"
    "                           file's name)\n"
    "  -p, --pixel-format ORDER the files' pixel format (also --order): packed 4:2:2 uyvy\n"
    "                           (default), yuy2, yvyu or vyuy; planar i420, yv12, i422, i444;\n"
    "                           semi-planar nv12, nv21; y800 (Y alone); 10-bit v210, y210,\n"
    "                           p010, i010, i210, i410; in any case, or as uyvy422, yuyv422,\n"
    "                           yvyu422, yuv420p, yuv422p, yuv444p, gray, p010le, yuv420p10le,\n"
    "                           yuv422p10le, yuv444p10le or y210le (default: one of these\n"
    "                           names as a word of each file's name, as in clip_nv12.yuv)\n"
    "  -m, --matrix MATRIX      colour matrix that gives R, G and B: fixed (default, checked as\n"
    "                           BT.601), bt601, bt709 or bt2020, in any case\n"
    "  -r, --range RANGE        sample range of the bt601, bt709 and bt2020 matrices: limited\n"
    "                           (default) or full, also tv or pc\n"
    "      --frames LIST        frames to measure: all (default), or numbers and ranges from 1,\n"
    "                           e.g. 1,3,5-9, which every file must hold\n"
    "      --csv                comma-separated output instead of tab-separated\n"
    "      --help               show this help and exit\n"
    "      --version            show the version and exit\n"
    "\n"
    "Output: a line \"file frame Ymin Ymax Yavg Cbmin Cbmax Crmin Crmax out% r103%\", then one\n"
    "line per frame; means and percentages have two decimals. Files without chroma samples\n"
    "(y800) leave the Cb and Cr columns empty.\n"
    "\n"
    "Exit status: 0 when every frame is within R 103 (at most 1 % of its pixels outside), 1 when\n"
    "some frame is not, 2 for a usage error, a listed frame a file lacks, or a file (or the\n"
    "output) that cannot be read or written. A file that cannot be read is reported and the\n"
    "next one measured.\n";

// Shared by answerCommandLine and checkOutputWritten, so both speak with the same program name.
constexpr ProgramTexts kTexts{kProgram, kUsage, kHelp, TINTORA_VERSION};

constexpr auto usageError = usageErrorLine<ParsedStatsCommandLine>;

// A field of the output: under --csv, one holding a comma, a double quote or a line break is
// quoted, its quotes doubled.
std::string field(const std::string& text, bool csv) {
    // Tab-separated output gets the text unchanged, and so does a CSV field with nothing to quote.
    if (!csv || text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    // Under --csv the name a,"b".yuv becomes "a,""b"".yuv": each inner quote is doubled, then the
    // whole is enclosed in quotes.
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + '"';
}

// What one file holds: where its frames lie and which of them are measured. A file that cannot be
// measured has a refusal instead.
struct Inspection {
    // Must be tested before layout is used: a YUV4MPEG2 header that cannot be read leaves layout
    // empty. The text starts with the file's name, and runStats puts the program's name before it.
    std::optional<std::string> refusal;
    std::vector<std::string> warnings;
    std::optional<FrameLayout> layout;
    // The frames to measure, both ends of each range included. inspect checks only the end of the
    // last range for missing bytes, which relies on the ranges ascending.
    std::vector<FrameRange> ranges;
};

// Settles the file's layout first, then checks the --frames list against its frame count, and last
// looks for a frame cut short. It prints nothing: refusals and warnings go back to runStats, which
// also keeps ownership of fd.
Inspection inspect(const StatsOptions& options, const std::string& name, int fd,
                   std::uint64_t length) {
    Inspection found;
    std::string shape;
    // The file's first bytes decide, not its name, and for such a file -s and -p are not
    // consulted.
    if (startsAsYuv4mpeg(fd)) {
        try {
            // An Error from the header becomes a refusal of this file alone, so the files after it
            // are still measured. Other exceptions, such as std::bad_alloc, pass through to main.
            found.layout = FrameLayout::yuv4mpeg(fd, length);
        } catch (const Error& e) {
            found.refusal = name + ": " + commandLineText(e);
            return found;
        }
    } else {
        // The command line was refused when neither -s nor the name gives a size.
        const FrameSize size = options.size ? *options.size : *sizeFromFileName(name);
        found.layout = FrameLayout::raw(length, size, fileOrder(options, name));
    }
    const FrameLayout& layout = *found.layout;
    // Describes the frames in messages as the size followed by the format's name, so that a wrong
    // -s or -p can be noticed.
    shape = std::to_string(layout.size().width) + "x" + std::to_string(layout.size().height) + " " +
            std::string(pixelOrderName(layout.order()));
    const std::uint64_t frames = layout.frameCount();
    if (options.frames) {
        // One listed frame past the end refuses the whole file: with --frames 5-9 and a frame
        // count of 6, frames 5 and 6 are not measured either.
        if (const auto past = options.frames->firstPast(frames)) {
            found.refusal = name + ": frame " + std::to_string(*past) + " is past its last (" +
                            countText(frames, "frame") + " of " + shape + ")";
            return found;
        }
    }
    // Without --frames every frame the layout counts is measured.
    found.ranges = options.frames.value_or(FrameList::all()).within(frames);
    // A frame the file holds only in part, or not at all (a file of no frames shows one), reads
    // as 255 where it lacks bytes.
    if (!found.ranges.empty() && !layout.holdsWholeFrame(found.ranges.back().last)) {
        found.warnings.push_back("warning: " + name + ": frame " +
                                 std::to_string(found.ranges.back().last) + " of " + shape +
                                 " is cut short; missing bytes read as 255");
    }
    return found;
}

}  // namespace

// Reads the words once from left to right, then makes the checks that need the whole line. The
// first thing that settles the outcome wins: "--help --bogus" asks for help, while "--bogus
// --help" is a usage error.
ParsedStatsCommandLine parseStatsCommandLine(const std::vector<std::string>& args) {
    ParsedStatsCommandLine parsed;
    StatsOptions& options = parsed.options;
    // Once set it stays set, and readCommandWord is told so for each later word.
    bool onlyFiles = false;
    // Gathers -m and -r, which are settled together after the loop because the matrix depends on
    // both.
    MatrixOptions matrixOptions;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const CommandWord word = readCommandWord(arg, onlyFiles);
        if (word.kind == CommandWord::Kind::File) {
            options.files.push_back(arg);
            continue;
        }
        if (word.kind == CommandWord::Kind::EndOfOptions) {
            onlyFiles = true;
            continue;
        }
        // The option's name and, for those that take one, its value: "--size=V", "--size V",
        // "-sV" or "-s V".
        const std::string& name = word.name;
        // Empty when the word itself carries no value, which for an option that needs one means
        // looking at the next word.
        std::optional<std::string> value = word.attached;
        const bool isMatrix = MatrixOptions::names(name);
        if (isFrameOption(name) || isMatrix) {
            std::string reason;
            // args and i are passed so that a value standing in the next word can be taken. An
            // empty result means there is none, and reason says why.
            value = optionValue(name, value, args, i, reason);
            if (!value) {
                return usageError(reason);
            }
            // Both readers return an empty text when they accept the value.
            reason = isMatrix ? matrixOptions.read(name, *value)
                              : readFrameOption(name, *value, options);
            if (!reason.empty()) {
                return usageError(reason);
            }
            continue;
        }
        // Only flags and unknown names get this far. The test comes before the names are compared,
        // so "--csv=1" is refused, and an unknown option with an attached value gets this message
        // too.
        if (value) {
            return usageError("option " + name + " takes no value");
        }
        if (name == "--csv") {
            options.csv = true;
        } else if (name == "--help") {
            // Returns at once, so help needs no FILE and no frame size.
            parsed.action = ParsedStatsCommandLine::Action::Help;
            return parsed;
        } else if (name == "--version") {
            parsed.action = ParsedStatsCommandLine::Action::Version;
            return parsed;
        } else {
            return usageError("unknown option " + name);
        }
    }
    if (const std::string reason = matrixOptions.finish(options.matrix); !reason.empty()) {
        return usageError(reason);
    }
    if (options.files.empty()) {
        return usageError("no FILE given");
    }
    // Checks every file before any is measured, so one name without a size stops the command
    // before it prints a line. inspect relies on this when it dereferences the size taken from the
    // name. The file itself is looked at only when its name gives no size.
    if (!options.size) {
        for (const std::string& file : options.files) {
            // A YUV4MPEG2 file gives its own size.
            if (!sizeFromFileName(file) && !isYuv4mpegFile(file)) {
                return usageError("no frame size for " + file +
                                  ": give -s WIDTHxHEIGHT, or name the file with its size as in "
                                  "clip_720x486.yuv");
            }
        }
    }
    return parsed;
}

// Measures the files in the order given, sending one row per frame to out and all messages to err.
// A file that fails is skipped and remembered for the exit status; rows already printed stand.
int runStats(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParsedStatsCommandLine parsed = parseStatsCommandLine(args);
    // Holds a status when help, a version or a usage error has already been answered, and nothing
    // when there are files to measure.
    if (const auto status = answerCommandLine(kTexts, parsed, out, err)) {
        return *status;
    }
    const StatsOptions& options = parsed.options;
    const ColourMatrix& matrix = colourMatrix(options.matrix);
    const char separator = options.csv ? ',' : '\t';
    // Goes out before any file is opened, so it appears even when all of them fail. Its eleven
    // columns must match the order of the rows written below.
    out << "file" << separator << "frame" << separator << "Ymin" << separator << "Ymax" << separator
        << "Yavg" << separator << "Cbmin" << separator << "Cbmax" << separator << "Crmin"
        << separator << "Crmax" << separator << "out%" << separator << "r103%\n";

    // Both flags are only ever set, never cleared, so one bad file or one frame outside the
    // tolerance counts for the whole run.
    bool failed = false;
    bool outside = false;
    // The buffers and the matrix's table are kept while the files' sizes and formats stay the same.
    std::optional<FileStatistician> statistician;
    // The size and format the current statistician was made for; empty until the first file is
    // accepted.
    std::optional<std::pair<FrameSize, PixelOrder>> shape;
    for (const std::string& name : options.files) {
        struct stat info {};
        std::string reason;
        const FileDescriptor file(openFrameFile(name, info, reason));
        if (file.get() < 0) {
            err << kProgram << ": " << name << ": " << reason << '\n';
            failed = true;
            continue;
        }
        // The length comes from info, filled in when the file was opened.
        const Inspection found =
            inspect(options, name, file.get(), static_cast<std::uint64_t>(info.st_size));
        // A warning does not touch the exit status; the frame is measured all the same.
        for (const std::string& warning : found.warnings) {
            err << kProgram << ": " << warning << '\n';
        }
        if (found.refusal) {
            err << kProgram << ": " << *found.refusal << '\n';
            failed = true;
            continue;
        }
        const FrameLayout& layout = *found.layout;
        // For files of 720x486 uyvy, 720x486 uyvy and 720x486 nv12 the statistician is made twice,
        // for the first and the third. The matrix is not compared because it is the same for the
        // whole run.
        if (!shape || !(shape->first == layout.size()) || shape->second != layout.order()) {
            statistician.emplace(layout.size().width, layout.size().height,
                                 pixelFormat(layout.order()), matrix);
            shape.emplace(layout.size(), layout.order());
        }
        // Quoted once for each file, since every row of the file repeats it.
        const std::string fileField = field(name, options.csv);
        for (const FrameRange& range : found.ranges) {
            // Frame numbers start at 1 and the last is included, so the range 5-9 gives five rows.
            for (std::uint64_t number = range.first; number <= range.last; ++number) {
                const FrameStatistics s =
                    statistician->measureAt(file.get(), layout.frameOffset(number));
                outside = outside || !s.withinR103();
                out << fileField << separator << number << separator << s.y.minimum << separator
                    << s.y.maximum << separator << meanText(s.y) << separator;
                if (s.chroma) {
                    out << s.cb.minimum << separator << s.cb.maximum << separator << s.cr.minimum
                        << separator << s.cr.maximum;
                } else {
                    // With the separator after Yavg and the one before out%, these make five in a
                    // row, which leaves four empty columns and keeps the percentages under their
                    // headings.
                    out << separator << separator << separator;
                }
                out << separator << percentText(s.outOfRange, s.pixels) << separator
                    << percentText(s.outsideR103, s.pixels) << '\n';
                // Tested after each row, so that a closed pipe or a full disk ends the run instead
                // of letting the remaining frames be measured for nothing. The status handed on is
                // 2 whatever the frames showed.
                if (!out) {
                    // Nothing further would reach the reader.
                    return checkOutputWritten(kTexts, out, err, 2);
                }
            }
        }
    }
    // A failed file outweighs a frame outside the tolerance: with one unreadable file and one bad
    // frame the status is 2, not 1.
    return checkOutputWritten(kTexts, out, err, failed ? 2 : outside ? 1 : 0);
}

}  // namespace tintora
