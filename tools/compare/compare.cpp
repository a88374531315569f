// tintora-compare: parsing its command line and comparing two raw frame files frame by frame.
#include "tools/compare/compare.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string_view>
#include <utility>

#include "analysis/file_compare.h"
#include "analysis/frame_compare.h"
#include "base/error.h"
#include "base/file_input.h"
#include "base/output_file.h"
#include "base/paths.h"
#include "format/frame_geometry.h"
#include "format/frame_layout.h"
#include "format/yuv4mpeg.h"
#include "picture/bitmap.h"
#include "picture/bmp_file.h"
#include "tools/common/frame_options.h"
#include "tools/common/output_clashes.h"

#ifndef TINTORA_VERSION
// Used when the build defines no version, so that kTexts below still compiles and --version has
// something to print.
#define TINTORA_VERSION "unknown"
#endif

namespace tintora {

namespace {

constexpr const char* kProgram = "tintora-compare";
constexpr const char* kUsage =
    "usage: tintora-compare [-s WIDTHxHEIGHT] [-p ORDER] [--frames LIST] [--csv] "
    "[--diff-out DIR] A B";

constexpr const char* kHelp =
    "Compares two raw YUV frame files frame by frame: the PSNR of the stored Y, Cb and Cr\n"
    "samples of each frame, and of the mean squared error over all of them. A YUV4MPEG2 file\n"
    "(one that starts with \"YUV4MPEG2 \", whatever its name) is read by its header, whose\n"
    "size and format a raw file without -s, -p or a size in its name is read at too; two files\n"
    "of different sizes or formats are a usage error.\n"
    "\n"
    "  -s, --size WIDTHxHEIGHT  frame size in decimal (default: a WIDTHxHEIGHT token in the\n"
    "                           name of A, or else of B)\n"
    "  -p, --pixel-format ORDER the files' pixel format (also --order): packed 4:2:2 uyvy\n"
    "                           (default), yuy2, yvyu or vyuy; planar i420, yv12, i422, i444;\n"
    "                           semi-planar nv12, nv21; y800 (Y alone); in any case, or as\n"
    "                           uyvy422, yuyv422, yvyu422, yuv420p, yuv422p, yuv444p or gray\n"
    "                           (default: one of these names as a word of the name of A, or\n"
    "                           else of B, as in clip_nv12.yuv)\n"
    "      --frames LIST        frames to compare: all that both files hold (default), or\n"
    "                           numbers and ranges from 1, e.g. 1,3,5-9, which both files\n"
    "                           must hold\n"
    "      --csv                comma-separated output instead of tab-separated\n"
    "      --diff-out DIR       also write each compared frame's difference picture,\n"
    "                           128 + 4 x (A - B) per RGB channel, as DIR/diff_0001.bmp, ...;\n"
    "                           refused where one would replace A or B\n"
    "      --help               show this help and exit\n"
    "      --version            show the version and exit\n"
    "\n"
    "Output: a line \"frame Y Cb Cr\", one line per frame with its PSNRs in dB (two decimals,\n"
    "or inf for equal planes), and a line \"average\" with the PSNRs of the mean squared\n"
    "error. Y800 files have the Y column alone.\n"
    "\n"
    "Exit status: 0 when every compared sample is equal and both files hold the same number\n"
    "of frames, 1 when anything differs, 2 for a usage error, a listed frame a file lacks, or\n"
    "a file (or the output) that cannot be read or written.\n";

constexpr ProgramTexts kTexts{kProgram, kUsage, kHelp, TINTORA_VERSION};

// Starts from a fresh ParsedCompareCommandLine, so options read before the error are dropped and
// only the action and the reason reach the caller.
constexpr auto usageError = usageErrorLine<ParsedCompareCommandLine>;

// One of the two files, opened and checked to hold frames.
struct InputFile {
    std::string name;
    // Stays -1 until openInput succeeds. The struct does not close it; runCompare hands it to a
    // FileDescriptor.
    int fd = -1;
    std::uint64_t length = 0;
};

// Opens a regular file; reports and gives false when it cannot.
bool openInput(const std::string& name, InputFile& file, std::ostream& err) {
    // Set before opening, because runCompare later uses the name both in messages and to look for
    // size and format tokens.
    file.name = name;
    struct stat info {};
    std::string reason;
    file.fd = openFrameFile(name, info, reason);
    if (file.fd < 0) {
        err << kProgram << ": " << name << ": " << reason << '\n';
        return false;
    }
    file.length = static_cast<std::uint64_t>(info.st_size);
    return true;
}

// The folder's file for frame `frame`: diff_0001.bmp and so on, at least four digits.
std::string differenceName(const std::string& folder, std::uint64_t frame) {
    // Large enough for any frame: "diff_", up to 20 digits of a 64-bit number, ".bmp" and the
    // ending null take 30 characters. Frame 7 gives diff_0007.bmp and frame 12345 gives
    // diff_12345.bmp.
    char name[40];
    std::snprintf(name, sizeof name, "diff_%04llu.bmp", static_cast<unsigned long long>(frame));
    // Reading back() needs a folder that is not empty, which the parser ensures by refusing an
    // empty --diff-out. A folder already ending in a slash gets no second one.
    return folder + (folder.back() == '/' ? "" : "/") + name;
}

// The frame whose difference picture an existing file would be replaced by: the frame named by
// its resolved name when that lies in the folder as differenceName spells it, and is selected.
std::optional<std::uint64_t> differenceFrameOf(const std::string& input, const std::string& folder,
                                               const std::vector<FrameRange>& ranges) {
    const std::string key = sameFileKey(input);
    // The view points into key, which must outlive it. Without a slash rfind gives npos, and
    // adding 1 wraps to 0, so the whole key is taken.
    const std::string_view name = std::string_view(key).substr(key.rfind('/') + 1);
    constexpr std::string_view kPrefix = "diff_";
    if (!name.starts_with(kPrefix)) {
        return std::nullopt;
    }
    std::uint64_t frame = 0;
    const char* digits = name.data() + kPrefix.size();
    // Reads only the leading digits and ignores what follows them; the comparison of whole names
    // below settles the rest. No digits, or a number beyond 64 bits, means the name is not a
    // difference picture's.
    if (std::from_chars(digits, name.data() + name.size(), frame).ec != std::errc{}) {
        return std::nullopt;
    }
    const bool selected = std::any_of(ranges.begin(), ranges.end(), [&](const FrameRange& range) {
        return range.first <= frame && frame <= range.last;
    });
    // Spelling the name again from the number rejects near misses: diff_7.bmp reads as frame 7,
    // but frame 7 is written to diff_0007.bmp, so that input is in no danger. Comparing resolved
    // keys also catches a folder reached by another path or through a link.
    if (!selected || sameFileKey(differenceName(folder, frame)) != key) {
        return std::nullopt;
    }
    return frame;
}

// Writes the difference picture atomically; gives the empty text, or the reason it failed.
std::string writeDifference(const std::uint8_t* picture, FrameSize size, const std::string& name) {
    const std::unique_ptr<Bitmap> bitmap = MakeBitmap(picture, size.width, size.height);
    AtomicOutput file(name);
    std::string failure = file.open();
    if (failure.empty()) {
        // commit() is reached only when the whole bitmap was written, so a failed write never puts
        // a partial picture under the final name.
        if (const int error = writeBmp(*bitmap, file.fd()); error != 0) {
            failure = std::strerror(error);
        } else {
            failure = file.commit();
        }
    }
    return failure;
}

}  // namespace

// Walks the arguments once, collecting files and options in any order, then fills in a size and
// format from the file names where no option gave them. The first error ends the parse. An empty
// options.size in a successful result means that a YUV4MPEG2 header is expected to supply it,
// which runCompare settles after opening the files.
ParsedCompareCommandLine parseCompareCommandLine(const std::vector<std::string>& args) {
    ParsedCompareCommandLine parsed;
    CompareOptions& options = parsed.options;
    std::vector<std::string> files;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const CommandWord word = readCommandWord(arg, onlyFiles);
        if (word.kind == CommandWord::Kind::File) {
            files.push_back(arg);
            continue;
        }
        if (word.kind == CommandWord::Kind::EndOfOptions) {
            onlyFiles = true;
            continue;
        }
        // The option's name and, for those that take one, its value: "--size=V", "--size V",
        // "-sV" or "-s V".
        const std::string& name = word.name;
        std::optional<std::string> value = word.attached;
        if (isFrameOption(name) || name == "--diff-out") {
            std::string reason;
            // May move i on to the next argument when the value is a separate word, so the loop's
            // own increment then skips that word.
            value = optionValue(name, value, args, i, reason);
            if (!value) {
                return usageError(reason);
            }
            if (isFrameOption(name)) {
                if (reason = readFrameOption(name, *value, options); !reason.empty()) {
                    return usageError(reason);
                }
            } else {
                // The next argument can be an empty word, which optionValue may hand on as a
                // value. It is refused here because differenceName looks at the folder's last
                // character.
                if (value->empty()) {
                    return usageError("option " + name + " needs a value");
                }
                options.diffOut = *value;
            }
            continue;
        }
        // The options that take a value were handled above, so text attached to one of the others,
        // as in --csv=1, is an error.
        if (value) {
            return usageError("option " + name + " takes no value");
        }
        if (name == "--csv") {
            options.csv = true;
        } else if (name == "--help") {
            // Returns at once: what follows --help is not read, so neither a later unknown option
            // nor missing files turn it into a usage error, while an error before it still wins.
            parsed.action = ParsedCompareCommandLine::Action::Help;
            return parsed;
        } else if (name == "--version") {
            parsed.action = ParsedCompareCommandLine::Action::Version;
            return parsed;
        } else {
            return usageError("unknown option " + name);
        }
    }
    if (files.size() != 2) {
        return usageError(files.size() < 2 ? "two files A and B are needed"
                                           : "more than two files given");
    }
    options.fileA = files[0];
    options.fileB = files[1];
    // A YUV4MPEG2 input's header gives the size: a raw input without one of its own takes it.
    if (!options.size && !isYuv4mpegFile(options.fileA) && !isYuv4mpegFile(options.fileB)) {
        // The frame size a file name carries, A's first; two names naming different sizes leave
        // the choice to the user.
        const auto sizeA = sizeFromFileName(options.fileA);
        const auto sizeB = sizeFromFileName(options.fileB);
        // Only two names that disagree are an error: a_640x480.yuv with b_320x240.yuv stops here,
        // while a_640x480.yuv with b.yuv goes on at 640x480 for both.
        if (sizeA && sizeB && !(*sizeA == *sizeB)) {
            return usageError("the names of " + options.fileA + " and " + options.fileB +
                              " give different frame sizes; give one with -s");
        }
        options.size = sizeA ? sizeA : sizeB;
        if (!options.size) {
            return usageError("no frame size: give -s WIDTHxHEIGHT (neither " + options.fileA +
                              " nor " + options.fileB + " names one)");
        }
    }
    if (!options.orderGiven) {
        // The format a file name carries, as the size; two files of different formats cannot be
        // compared sample by sample.
        const auto orderA = pixelOrderFromFileName(options.fileA);
        const auto orderB = pixelOrderFromFileName(options.fileB);
        if (orderA && orderB && *orderA != *orderB) {
            return usageError("the names of " + options.fileA + " and " + options.fileB +
                              " give different pixel formats; give one with -p");
        }
        // A's token, else B's, else the default already in options. orderGiven stays false, which
        // lets runCompare tell this choice from an explicit -p and prefer a header's format over
        // it.
        options.order = orderA.value_or(orderB.value_or(options.order));
    }
    return parsed;
}

// Runs in stages that each end early with status 2: answer or parse the command line, open both
// files, find where their frames lie, check that the frames can be compared, and check that no
// input would be overwritten. Only then does it print the header row, compare frame by frame and
// print the average. Results go to out, errors and warnings to err.
int runCompare(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParsedCompareCommandLine parsed = parseCompareCommandLine(args);
    if (const auto status = answerCommandLine(kTexts, parsed, out, err)) {
        return *status;
    }
    const CompareOptions& options = parsed.options;
    // Checked before any file is opened, so a mistyped folder is reported once and not for each
    // frame.
    if (options.diffOut && !isExistingFolder(*options.diffOut)) {
        return reportUsageError(kTexts, *options.diffOut + " is not an existing folder", err);
    }

    InputFile a;
    InputFile b;
    // B is not opened when A fails, so b.fd may still be -1 below.
    const bool opened = openInput(options.fileA, a, err) && openInput(options.fileB, b, err);
    // Takes over the descriptor before the test of opened, so that A is released also when B could
    // not be opened.
    const FileDescriptor closeA(a.fd);
    const FileDescriptor closeB(b.fd);
    if (!opened) {
        return 2;
    }
    // Where each input's frames lie: a YUV4MPEG2 input's from its header; a raw input's at -s, or
    // its name's size, or else the header's, in -p's format, or else its name's, or else the
    // header's.
    std::optional<FrameLayout> headerA;
    std::optional<FrameLayout> headerB;
    // The pairs hold pointers, so the copies made by the loop still fill the original headerA and
    // headerB.
    for (auto [file, header] : {std::pair(&a, &headerA), std::pair(&b, &headerB)}) {
        // The content decides and not the name; a raw file leaves its header empty.
        if (!startsAsYuv4mpeg(file->fd)) {
            continue;
        }
        try {
            // Throws an Error when the header cannot be used; the handler names the file and ends
            // the run before any output.
            header->emplace(FrameLayout::yuv4mpeg(file->fd, file->length));
        } catch (const Error& e) {
            err << kProgram << ": " << file->name << ": " << commandLineText(e) << '\n';
            return 2;
        }
    }
    // A's header is preferred when both files have one. With two headers it is not consulted for a
    // layout, since layoutOf then returns each file's own.
    const std::optional<FrameLayout>& header = headerA ? headerA : headerB;
    const auto layoutOf = [&](const InputFile& file,
                              const std::optional<FrameLayout>& own) -> std::optional<FrameLayout> {
        // A file's own header wins even over -s and -p, which describe raw files only.
        if (own) {
            return own;
        }
        // options.size can be empty here because the parser skips the names when an input is
        // YUV4MPEG2. A raw file's own name is then tried first, and the other file's header after
        // it.
        std::optional<FrameSize> size = options.size ? options.size : sizeFromFileName(file.name);
        if (!size && header) {
            size = header->size();
        }
        if (!size) {
            return std::nullopt;
        }
        PixelOrder order = options.order;
        // Beside a header, options.order may come from the other file's name or be the plain
        // default, so the raw file's own name is looked at again. For example, clip.yuv next to an
        // I420 header is read as I420, and clip_nv12.yuv as NV12.
        if (header && !options.orderGiven) {
            order = pixelOrderFromFileName(file.name).value_or(header->order());
        }
        return FrameLayout::raw(file.length, *size, order);
    };
    const std::optional<FrameLayout> layoutA = layoutOf(a, headerA);
    const std::optional<FrameLayout> layoutB = layoutOf(b, headerB);
    // The parser looks for a YUV4MPEG2 input by name, and the header is looked for again on the
    // opened file. Should the two disagree, neither file may have a size, and the run stops here.
    if (!layoutA || !layoutB) {
        return reportUsageError(kTexts, "no frame size: give -s WIDTHxHEIGHT", err);
    }
    const auto shape = [](const FrameLayout& layout) {
        return std::to_string(layout.size().width) + 'x' + std::to_string(layout.size().height) +
               ' ' + std::string(pixelOrderName(layout.order()));
    };
    // The parser compares only what the names say; a difference that a header brings in shows up
    // here. From this point one size and one order hold for both files.
    if (!(layoutA->size() == layoutB->size()) || layoutA->order() != layoutB->order()) {
        return reportUsageError(kTexts,
                                a.name + " holds " + shape(*layoutA) + " frames and " + b.name +
                                    " " + shape(*layoutB) + " frames: they cannot be compared",
                                err);
    }
    const FrameSize size = layoutA->size();
    const PixelOrder order = layoutA->order();
    const std::uint64_t framesA = layoutA->frameCount();
    const std::uint64_t framesB = layoutB->frameCount();
    // A listed frame must be in both files; `all` takes the frames both hold.
    if (options.frames) {
        for (const auto& [name, frames] :
             {std::pair(a.name, framesA), std::pair(b.name, framesB)}) {
            // For example, --frames 1,3,5-9 with a file of 6 frames stops here, before any row is
            // printed, instead of comparing part of the list.
            if (const auto past = options.frames->firstPast(frames)) {
                err << kProgram << ": " << name << ": frame " << *past << " is past its last ("
                    << countText(frames, "frame") << " of " << size.width << 'x' << size.height
                    << ")\n";
                return 2;
            }
        }
    }
    // Only a warning, but the unequal counts also rule out exit status 0 at the end, even when
    // --frames picks frames that both files hold.
    if (framesA != framesB) {
        err << kProgram << ": warning: " << a.name << " holds " << countText(framesA, "frame")
            << " and " << b.name << " holds " << framesB << " at " << size.width << 'x'
            << size.height << "; only the frames both hold are compared\n";
    }
    // Cut to the shorter file, so each frame number below has an offset in both layouts.
    const std::vector<FrameRange> ranges =
        options.frames.value_or(FrameList::all()).within(std::min(framesA, framesB));
    if (options.diffOut) {
        // Done for all selected frames before the first picture is written, since a replaced input
        // could not be brought back. An input named like a picture of a frame outside the
        // selection does not stop the run.
        for (const std::string& name : {a.name, b.name}) {
            if (const auto frame = differenceFrameOf(name, *options.diffOut, ranges)) {
                err << kProgram << ": " << name << ": the difference picture "
                    << differenceName(*options.diffOut, *frame) << " would replace the input\n";
                return 2;
            }
        }
    }

    const char separator = options.csv ? ',' : '\t';
    // A format without chroma samples has the Y column alone.
    const bool chroma = holdsChroma(pixelFormat(options.order));
    out << "frame" << separator << "Y";
    if (chroma) {
        out << separator << "Cb" << separator << "Cr";
    }
    out << '\n';
    // Used for the frame rows and the average alike, so that each has the same columns as the
    // header row.
    const auto printRow = [&](const std::string& label, const PlanePsnr& psnr) {
        out << label << separator << formatPsnr(psnr.y);
        if (chroma) {
            out << separator << formatPsnr(psnr.cb) << separator << formatPsnr(psnr.cr);
        }
        out << '\n';
    };

    FileComparer comparer(size.width, size.height, order);
    // Sums the squared errors of the compared frames; the average row and the exit status are both
    // taken from it.
    PlaneErrors total;
    std::uint64_t compared = 0;
    // A picture that cannot be written does not stop the comparison: the remaining rows are still
    // printed, and the failure is remembered here for the exit status.
    bool written = true;
    for (const FrameRange& range : ranges) {
        for (std::uint64_t frame = range.first; frame <= range.last; ++frame) {
            PlaneErrors errors;
            if (options.diffOut) {
                // Also builds the picture that comparer.difference() gives, so it must be written
                // before the next frame is compared.
                errors = comparer.compareWithDifferenceAt(a.fd, layoutA->frameOffset(frame), b.fd,
                                                          layoutB->frameOffset(frame));
                const std::string name = differenceName(*options.diffOut, frame);
                if (const std::string failure = writeDifference(comparer.difference(), size, name);
                    !failure.empty()) {
                    err << kProgram << ": cannot write " << name << ": " << failure << '\n';
                    written = false;
                }
            } else {
                errors = comparer.compareAt(a.fd, layoutA->frameOffset(frame), b.fd,
                                            layoutB->frameOffset(frame));
            }
            printRow(std::to_string(frame),
                     planePsnr(errors, comparer.sampleCounts(), comparer.samplePeak()));
            // Tested after each row so that a closed pipe ends a long run early. The stream may
            // buffer, so a failure can also surface only at the final flush.
            if (!out) {
                // Nothing further would reach the reader.
                return checkOutputWritten(kTexts, out, err, 2);
            }
            total += errors;
            ++compared;
        }
    }
    // Computed from the mean squared error and not by averaging the rows. With a peak of 255, two
    // frames with errors 0 and 2 have a mean of 1 and give 48.13 dB, although the first frame's
    // own row says inf. The count of compared frames scales the per-frame sample counts to match
    // the sum.
    printRow("average", planePsnr(total, comparer.sampleCounts(), comparer.samplePeak(), compared));
    // A picture that could not be written outranks the result and gives 2. Otherwise 0 needs both
    // a zero total and equal frame counts: files of 100 and 98 frames whose first 98 are equal
    // give 1. A failed write to out turns any of these into 2.
    return checkOutputWritten(kTexts, out, err,
                              !written                             ? 2
                              : total.zero() && framesA == framesB ? 0
                                                                   : 1);
}

}  // namespace tintora
