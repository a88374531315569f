// tintora-convert: parsing its command line and converting raw packed 4:2:2 frames to BMP or PNG
// files.
#include "convert/convert.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <utility>

#include "convert/frame_to_bmp.h"
#include "convert/png_file.h"
#include "frame/error.h"
#include "frame/file_input.h"
#include "frame/frame_format.h"
#include "frame/frame_options.h"
#include "frame/frame_state.h"
#include "frame/output_clashes.h"
#include "frame/paths.h"
#include "picture/file_writing.h"
#include "picture/output_file.h"

#ifndef TINTORA_VERSION
// A build that defines the version on the compiler's command line keeps its own value; this one
// fills in otherwise.
#define TINTORA_VERSION "unknown"
#endif

namespace tintora {

namespace {

constexpr const char* kProgram = "tintora-convert";
constexpr const char* kUsage =
    "usage: tintora-convert [-s WIDTHxHEIGHT] [-f bmp|png] [-p ORDER] [--frames LIST] [-j N] "
    "[-o PATH] [-q] FILE...";

// The most threads -j may ask for.
constexpr unsigned kMaxJobs = 1024;

// The text repeats values that the code sets elsewhere, such as the job default of defaultJobs()
// and the _0001 pattern of frameOutputName(), so a change there needs one here.
constexpr const char* kHelp =
    "Converts raw YUV 4:2:2 frames to 24-bit BMP or PNG pictures.\n"
    "\n"
    "  -s, --size WIDTHxHEIGHT  frame size in decimal; may be left out for a FILE whose name\n"
    "                           holds it, as in clip_1920x1080_50.yuv\n"
    "  -f, --format bmp|png     output format (default bmp)\n"
    "  -p, --order ORDER        byte order of each pixel pair: uyvy (default), yuy2, yvyu or\n"
    "                           vyuy; also uyvy422, yuyv422 and yvyu422\n"
    "      --frames LIST        the frames to convert: all, or numbers and ranges from 1 such\n"
    "                           as 1,3,5-9 (default: frame 1); several frames are written as\n"
    "                           NAME_0001.bmp, NAME_0002.bmp, ...\n"
    "  -j, --jobs N             convert N files or frames at once (default: one per core)\n"
    "  -o, --output PATH        with one FILE and frame, the output file; otherwise an\n"
    "                           existing folder to write into (default: beside each FILE,\n"
    "                           with its extension replaced by .bmp or .png)\n"
    "  -q, --quiet              no warnings and no progress display\n"
    "      --help               show this help and exit\n"
    "      --version            show the version and exit\n"
    "\n"
    "Exit status: 0 when every frame asked for was converted, 1 when some could not be, 2 for "
    "a usage error.\n";

constexpr ProgramTexts kTexts{kProgram, kUsage, kHelp, TINTORA_VERSION};

// Fixes the template's result type once, so that parseCommandLine() can return usageError(...)
// directly.
constexpr auto usageError = usageErrorLine<ParsedCommandLine>;

// Signs, spaces and the empty string are refused, so decimalValue() may take each character as a
// digit.
bool isDecimal(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// A decimal number, saturated just above the 32-bit range so that checkFrameSize refuses it
// without overflowing.
std::int64_t decimalValue(const std::string& digits) {
    // One past the largest 32-bit value, 2147483648: still out of range for a caller's check, yet
    // small enough that ten times it plus 9 fits easily in 64 bits.
    constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (char c : digits) {
        // Clamping at each digit keeps the next multiplication in range. For "99999999999" the
        // tenth digit gives 9999999999, cut to 2147483648; the eleventh gives 21474836489, cut to
        // the same value again.
        value = std::min(kCap, value * 10 + (c - '0'));
    }
    return value;
}

// Warnings, errors and the progress line on one stream, keeping them from overwriting each
// other: a message first clears the progress line it would otherwise be appended to.
class Reporter {
  public:
    // Keeps a reference to the stream and takes no lock: worker threads leave their messages in
    // their steps, and the thread that runs StepRunner::run() does the printing.
    Reporter(std::ostream& err, bool showProgress) : err_(err), showProgress_(showProgress) {}

    void message(const std::string& line) {
        clearProgress();
        err_ << kProgram << ": " << line << '\n' << std::flush;
    }
    void progress(std::size_t done, std::size_t total, const std::string& name) {
        if (showProgress_) {
            // The carriage return and the erase-to-end-of-line sequence redraw the line in place.
            // No newline follows, so the cursor stays on it, and progressShown_ records that it
            // must be erased before other text.
            err_ << "\r\033[K[" << done << '/' << total << "] " << name << std::flush;
            progressShown_ = true;
        }
    }
    void clearProgress() {
        // With no progress line on screen nothing is sent, so output to a log or pipe gets no
        // escape sequences.
        if (progressShown_) {
            err_ << "\r\033[K" << std::flush;
            progressShown_ = false;
        }
    }

  private:
    std::ostream& err_;
    bool showProgress_;
    bool progressShown_ = false;
};

// One output to write: a frame of an input, or, with no output, a file refused while planning.
// Each step keeps its messages until they are shown in input order.
struct Step {
    std::string input;
    std::vector<std::string> messages;  // found while planning, shown first
    // Independent of write: a refused step has failed set and write clear, while a step whose
    // writing went wrong ends with both set. A warning alone sets neither.
    bool failed = false;
    // The output to write, if any.
    bool write = false;
    FrameSize size{};
    // Frames count from 1, as on the command line.
    std::uint64_t frame = 1;
    std::string output;
};

// What one thread keeps between steps: the band buffers for BMP and the frame for PNG, made for
// the first frame of a size and kept while the size holds, so memory stays that of one frame.
class FrameWriter {
  public:
    // Holds a reference, so the options must outlive the writer.
    explicit FrameWriter(const ConvertOptions& options) : options_(options) {}

    // Writes a step's output; gives the messages of what failed.
    std::vector<std::string> run(const Step& step) {
        // The input is opened again here by name: planning opened it only to check it, so a long
        // list of inputs does not need a descriptor for each while waiting.
        const int fd = openForReading(step.input);
        if (fd < 0) {
            return {step.input + ": " + std::strerror(errno)};
        }
        const FileDescriptor file(fd);
        AtomicOutput output(step.output);
        // An empty string means success here, as it does for writePng() and commit() below, so one
        // variable carries the first failure through the steps that follow.
        std::string failure = output.open();
        if (!failure.empty()) {
            return {"cannot create " + step.output + ": " + failure};
        }
        const auto [width, height] = step.size;
        // Buffers fit one frame size only. On a change the old ones are released before new ones
        // are made, so two sizes are not held at once; the branches below then make just what the
        // chosen format needs.
        if (!(size_ == step.size)) {
            toBmp_.reset();
            frame_.reset();
            scratch_.reset();
            size_ = step.size;
        }
        if (options_.format == OutputFormat::Bmp) {
            // The viewer's save bytes, streamed a band at a time without whole-frame buffers.
            if (!toBmp_) {
                toBmp_ = std::make_unique<FrameToBmp>(width, height);
            }
            // The result is an error number, 0 for success, and is turned into text here.
            if (const int error = toBmp_->write(fd, output.fd(), step.frame, options_.order);
                error != 0) {
                failure = std::strerror(error);
            }
        } else {
            // The frame as the viewer decodes it.
            if (!frame_) {
                // Plain new[] leaves the bytes uninitialised, where make_unique would first clear
                // a whole frame to zero. Both buffers are made together, so testing frame_ alone
                // covers scratch_ too.
                frame_.reset(new std::uint8_t[frameBufferBytes(width, height)]);
                scratch_.reset(new std::uint8_t[frameInputBytes(width, height)]);
            }
            DecodeFrame(fd, frame_.get(), width, height, scratch_.get(), step.frame,
                        options_.order);
            failure = writePng(frame_.get(), width, height, output.fd());
        }
        // The output is committed only after its contents were written without a failure; commit()
        // can itself fail, so the message is made after both.
        if (failure.empty()) {
            failure = output.commit();
        }
        if (!failure.empty()) {
            return {"cannot write " + step.output + ": " + failure};
        }
        // No messages means success: finish() marks the step failed for each message returned.
        return {};
    }

  private:
    const ConvertOptions& options_;
    FrameSize size_{};
    std::unique_ptr<FrameToBmp> toBmp_;
    std::unique_ptr<std::uint8_t[]> frame_;
    std::unique_ptr<std::uint8_t[]> scratch_;
};

// Turns the inputs into steps: each file is opened and checked once, its frames chosen and its
// outputs named, before anything is written.
class Planner {
  public:
    Planner(const ConvertOptions& options, bool outputIsFolder)
        : options_(options), outputIsFolder_(outputIsFolder) {}

    // An output path that is not a folder is returned as given, without looking at its extension.
    // With a folder, only the part of the input after its last slash is kept: "in/a.yuv" with -o
    // out becomes "out/a.yuv", then "out/a.bmp", or "out/a_0003.bmp" when frame holds 3.
    std::string outputName(const std::string& input, std::optional<std::uint64_t> frame) const {
        std::string path = input;
        if (options_.output && !outputIsFolder_) {
            return *options_.output;
        }
        if (options_.output) {
            const auto slash = input.rfind('/');
            const std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
            std::string folder = *options_.output;
            // back() needs a non-empty string, which parseCommandLine() ensures by refusing an
            // empty -o value.
            if (folder.back() != '/') {
                folder += '/';
            }
            path = folder + name;
        }
        return frame ? frameOutputName(path, options_.format, *frame)
                     : defaultOutputName(path, options_.format);
    }

    // Adds the steps of one input.
    void plan(const std::string& input, std::vector<Step>& steps) const {
        // Collects what concerns the input as a whole. It is later moved into the step of the
        // first frame, so a warning is shown once however many frames are converted.
        Step first;
        first.input = input;
        const auto refuse = [&](std::string message) {
            // Adds a step that only reports: write stays false. It moves first away, so callers
            // return at once and the input gets no other step.
            first.messages.push_back(std::move(message));
            first.failed = true;
            steps.push_back(std::move(first));
        };
        // Like the viewer, takes only a regular file as a frame.
        struct stat info {};
        std::string reason;
        const FileDescriptor file(openFrameFile(input, info, reason));
        if (file.get() < 0) {
            return refuse(input + ": " + reason);
        }
        const auto fileBytes = static_cast<std::uint64_t>(info.st_size);
        // The command line was refused before planning when neither gives a size.
        const FrameSize size = options_.size ? *options_.size : *sizeFromFileName(input);
        const std::uint64_t frameBytes = frameInputBytes(size.width, size.height);
        const std::string sizeText = std::to_string(size.width) + "x" + std::to_string(size.height);
        const std::uint64_t frames = frameCount(fileBytes, frameBytes);
        // Without --frames only frame 1 is converted, and a size that does not match is just a
        // warning. If a frame takes 32 bytes, a file of 40 is converted with its last 8 ignored,
        // and one of 20 with 12 missing bytes.
        if (!options_.frames) {
            if (fileBytes != frameBytes && !options_.quiet) {
                first.messages.push_back(
                    "warning: " + input + " holds " + std::to_string(fileBytes) + " bytes, a " +
                    sizeText + " frame takes " + std::to_string(frameBytes) +
                    (fileBytes < frameBytes ? "; missing bytes read as 255"
                                            : "; the bytes after the frame are ignored"));
            }
        } else {
            // One frame number past the end refuses the whole input, so the frames of the list
            // that do exist are not converted either.
            if (const auto past = options_.frames->firstPast(frames)) {
                return refuse(input + ": frame " + std::to_string(*past) + " is past its last (" +
                              std::to_string(frames) + " frames of " + sizeText + ")");
            }
            // An empty file needs its own test, since 0 % frameBytes is 0 and would pass as a
            // whole number of frames.
            if ((fileBytes == 0 || fileBytes % frameBytes != 0) && !options_.quiet) {
                first.messages.push_back(
                    "warning: " + input + " holds " + std::to_string(fileBytes) +
                    " bytes, not a whole number " + "of " + sizeText + " frames of " +
                    std::to_string(frameBytes) + " bytes; missing bytes read as 255");
            }
        }
        // Numbering follows what was asked for, not how many frames this file turns out to hold.
        const bool numbered = options_.frames && options_.frames->several();
        std::vector<FrameRange> ranges = {{1, 1}};
        if (options_.frames) {
            ranges = options_.frames->within(frames);
        }
        bool any = false;
        for (const FrameRange& range : ranges) {
            // The range includes its last frame, and the end is tested after the body. A condition
            // frame <= range.last would never become false if last were the largest 64-bit value,
            // as ++frame would wrap to 0.
            for (std::uint64_t frame = range.first;; ++frame) {
                Step step;
                // Only the first frame's step inherits the input's messages; the rest start empty,
                // which is why input is set again below.
                if (!any) {
                    step = std::move(first);
                    any = true;
                }
                step.input = input;
                step.write = true;
                step.size = size;
                step.frame = frame;
                step.output = outputName(input, numbered ? std::optional(frame) : std::nullopt);
                // Comparing device and inode finds the input under another spelling, through a
                // symbolic link or as a hard link, where comparing names would not. An output that
                // does not exist yet makes stat() fail and passes.
                struct stat outputInfo {};
                if (::stat(step.output.c_str(), &outputInfo) == 0 &&
                    outputInfo.st_dev == info.st_dev && outputInfo.st_ino == info.st_ino) {
                    step.messages.push_back(input + ": the output " + step.output +
                                            " would replace the input");
                    step.failed = true;
                    step.write = false;
                }
                steps.push_back(std::move(step));
                if (frame == range.last) {
                    break;
                }
            }
        }
        // With no frame to convert, the step is still added so that its messages are reported.
        if (!any) {
            steps.push_back(std::move(first));
        }
    }

  private:
    const ConvertOptions& options_;
    bool outputIsFolder_;
};

// Runs the steps' writes on `jobs` threads while the calling thread reports each step, in order,
// as soon as it and every step before it are done.
class StepRunner {
  public:
    StepRunner(const ConvertOptions& options, std::vector<Step>& steps, Reporter& reporter)
        : options_(options), steps_(steps), reporter_(reporter), done_(steps.size(), false) {}

    bool run(unsigned jobs) {
        std::size_t writes = 0;
        for (const Step& step : steps_) {
            writes += step.write ? 1 : 0;
        }
        // No more threads than outputs: -j 8 with 3 steps to write starts 3. With none to write
        // the result is 0, and the branch below still reports the refused steps.
        const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(jobs, writes));
        if (threads <= 1) {
            // One at a time in this thread: each step is written, then reported.
            FrameWriter writer(options_);
            for (std::size_t i = 0; i < steps_.size(); ++i) {
                finish(i, writer);
                report(i);
            }
            return allConverted_;
        }
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t) {
            // The threads use this object and its steps through this, so run() joins them before
            // it returns. steps_ must not grow or shrink meanwhile.
            workers.emplace_back([this] { work(); });
        }
        for (std::size_t i = 0; i < steps_.size(); ++i) {
            {
                std::unique_lock lock(mutex_);
                // A step without a write is skipped by work() and never marked done, so waiting
                // for its mark would hang. The predicate is also tested before sleeping, so a step
                // finished earlier is not missed.
                doneChanged_.wait(lock, [&] { return !steps_[i].write || done_[i]; });
            }
            // Reporting happens outside the lock, so a slow terminal does not hold up the workers.
            // The step's messages can be read here because its worker stored them before setting
            // done_ under the same mutex.
            report(i);
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        return allConverted_;
    }

  private:
    void work() {
        FrameWriter writer(options_);
        for (;;) {
            // The atomic increment hands each index to exactly one thread, so no two threads touch
            // the same step. Each thread stops at its first index past the end.
            const std::size_t i = next_.fetch_add(1);
            if (i >= steps_.size()) {
                return;
            }
            if (!steps_[i].write) {
                continue;
            }
            // The conversion runs without the lock; holding it here would let only one thread work
            // at a time.
            finish(i, writer);
            {
                // The lock is needed even though each thread sets a different element:
                // vector<bool> packs its elements into shared words, so unguarded writes to
                // neighbours could lose one another.
                const std::lock_guard lock(mutex_);
                done_[i] = true;
            }
            // One notification is enough, since only the thread in run() waits. It wakes for steps
            // that finish out of order too, and goes back to sleep until the one it needs is done.
            doneChanged_.notify_one();
        }
    }

    void finish(std::size_t i, FrameWriter& writer) {
        Step& step = steps_[i];
        // Matters for the single-threaded path, which passes refused steps here as well; work()
        // has already skipped them.
        if (!step.write) {
            return;
        }
        // Failures are added after the planning messages, so a warning about the input is shown
        // before the error it may explain.
        for (std::string& message : writer.run(step)) {
            step.messages.push_back(std::move(message));
            step.failed = true;
        }
    }

    void report(std::size_t i) {
        Step& step = steps_[i];
        for (const std::string& message : step.messages) {
            reporter_.message(message);
        }
        // Only the thread in run() calls report(), so this flag needs no lock.
        allConverted_ = allConverted_ && !step.failed;
        // Drawn after the messages, since each of those clears the progress line. The count
        // includes refused steps, so it reaches the total.
        reporter_.progress(i + 1, steps_.size(), step.input);
        // A reported step's texts are no longer needed.
        std::vector<std::string>().swap(step.messages);
    }

    const ConvertOptions& options_;
    std::vector<Step>& steps_;
    Reporter& reporter_;
    std::mutex mutex_;
    std::condition_variable doneChanged_;
    // One mark per step, read and written under mutex_ once workers run.
    std::vector<bool> done_;
    std::atomic<std::size_t> next_{0};
    bool allConverted_ = true;
};

unsigned defaultJobs() {
    // hardware_concurrency() may return 0 when the number is not known; at least one job is then
    // used.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

std::string frameOutputName(const std::string& input, OutputFormat format, std::uint64_t frame) {
    const std::string name = defaultOutputName(input, format);
    // defaultOutputName() has just added an extension, so a dot is found and is the one before it:
    // "clip.yuv" with frame 12 gives "clip.bmp", then "clip_0012.bmp".
    const auto dot = name.rfind('.');
    // Room for the longest case: an underscore, the 20 digits of the largest 64-bit number and the
    // terminating zero make 22. Four digits are a minimum, so frame 12345 gives "_12345".
    char number[24];
    std::snprintf(number, sizeof number, "_%04llu", static_cast<unsigned long long>(frame));
    return name.substr(0, dot) + number + name.substr(dot);
}

std::string defaultOutputName(const std::string& input, OutputFormat format) {
    const auto slash = input.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = input.rfind('.');
    // The dot must come after the start of the file name. In "a.b/clip" it belongs to the folder,
    // giving "a.b/clip.bmp", and in ".yuv" it begins the name, giving ".yuv.bmp".
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    const std::string stem = hasExtension ? input.substr(0, dot) : input;
    return stem + (format == OutputFormat::Bmp ? ".bmp" : ".png");
}

// Stops at the first error. Options may stand before or after files, and one given again replaces
// its earlier value for the format, jobs and output.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine parsed;
    ConvertOptions& options = parsed.options;
    bool onlyFiles = false;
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
        // "-sV" or "-s V". Short flags may be grouped ("-qs 8x2"), so what follows a short one is
        // its value only when it takes one.
        std::string name = word.name;
        const bool isShort = name[1] != '-';
        std::optional<std::string> value = isShort ? std::nullopt : word.attached;
        // Index in arg of the next unread character of a short group; 0 marks a long option. For
        // "-qs" "8x2" it is 2 while -q is handled and 3 for -s, where nothing is left in the word,
        // so optionValue() is given no attached value. For "-qs8x2" the rest from 3, "8x2", is the
        // value.
        std::size_t shortRest = isShort ? 2 : 0;
        for (;;) {
            const bool takesValue = isFrameOption(name) || name == "-f" || name == "--format" ||
                                    name == "-o" || name == "--output" || name == "-j" ||
                                    name == "--jobs";
            if (takesValue) {
                std::string reason;
                value = optionValue(
                    name, shortRest != 0 && shortRest < arg.size() ? arg.substr(shortRest) : value,
                    args, i, reason);
                if (!value) {
                    return usageError(reason);
                }
                if (isFrameOption(name)) {
                    if (reason = readFrameOption(name, *value, options); !reason.empty()) {
                        return usageError(reason);
                    }
                } else if (name == "-j" || name == "--jobs") {
                    // Text that is not a number becomes 0 and fails the same range check as a
                    // typed 0. That value must be refused, as 0 in options.jobs stands for "not
                    // given" below.
                    const std::int64_t jobs = isDecimal(*value) ? decimalValue(*value) : 0;
                    if (jobs < 1 || jobs > kMaxJobs) {
                        return usageError("invalid number of jobs '" + *value + "' (1 to " +
                                          std::to_string(kMaxJobs) + ")");
                    }
                    options.jobs = static_cast<unsigned>(jobs);
                } else if (name == "-f" || name == "--format") {
                    if (*value == "bmp") {
                        options.format = OutputFormat::Bmp;
                    } else if (*value == "png") {
                        options.format = OutputFormat::Png;
                    } else {
                        return usageError("unknown format '" + *value + "' (bmp or png)");
                    }
                } else {
                    if (value->empty()) {
                        return usageError("option " + name + " needs a value");
                    }
                    options.output = *value;
                }
                // A value uses up the rest of the word, so a group ends with the option that takes
                // one.
                break;
            }
            // Reached with a value only for a long option written with one attached, such as
            // "--quiet=1"; in a short group value is still empty here.
            if (value) {
                return usageError("option " + name + " takes no value");
            }
            if (name == "-q" || name == "--quiet") {
                options.quiet = true;
            } else if (name == "--help") {
                // Returns at once, so help works without a FILE and whatever follows is not
                // checked; an error earlier on the line is still reported first. The version
                // option below behaves alike.
                parsed.action = ParsedCommandLine::Action::Help;
                return parsed;
            } else if (name == "--version") {
                parsed.action = ParsedCommandLine::Action::Version;
                return parsed;
            } else {
                return usageError("unknown option " + name);
            }
            if (shortRest == 0 || shortRest >= arg.size()) {
                break;
            }
            name = std::string("-") + arg[shortRest++];
        }
    }
    if (options.files.empty()) {
        return usageError("no FILE given");
    }
    // All names are checked before any file is opened. Planner::plan() relies on this when it
    // dereferences sizeFromFileName() without a test.
    if (!options.size) {
        for (const std::string& file : options.files) {
            if (!sizeFromFileName(file)) {
                return usageError("no frame size for " + file +
                                  ": give -s WIDTHxHEIGHT, or name the file with its size as in "
                                  "clip_720x486.yuv");
            }
        }
    }
    if (options.jobs == 0) {
        options.jobs = defaultJobs();
    }
    return parsed;
}

int runConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool errIsTerminal) {
    const ParsedCommandLine parsed = parseCommandLine(args);
    if (const auto status = answerCommandLine(kTexts, parsed, out, err)) {
        return *status;
    }
    const ConvertOptions& options = parsed.options;
    const bool severalFrames = options.frames && options.frames->several();
    const bool several = options.files.size() > 1 || severalFrames;
    // With several outputs -o must be a folder; with one, an existing folder is written into too.
    const bool outputIsFolder = options.output && isExistingFolder(*options.output);
    // A single output may name a new file, so -o out.bmp is accepted for one FILE and frame but
    // refused here for two.
    if (several && options.output && !outputIsFolder) {
        return reportUsageError(
            kTexts,
            *options.output + " is not an existing folder (needed with " +
                (options.files.size() > 1 ? "several FILEs" : "several frames") + ")",
            err);
    }

    const Planner planner(options, outputIsFolder);
    std::vector<Step> steps;
    for (const std::string& file : options.files) {
        planner.plan(file, steps);
    }
    // Two outputs with one name (a.yuv and a.dt, or one name from two folders into one folder)
    // are found before anything is written: the first keeps the name, later ones fail.
    std::vector<std::string> outputs;
    // Maps positions in outputs back to steps, as refused steps have no output to compare. If step
    // 0 was refused and 1 and 2 write, it holds 1 and 2, and clashes[1] == 0 means step 2 clashes
    // with step 1.
    std::vector<std::size_t> writing;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].write) {
            outputs.push_back(steps[i].output);
            writing.push_back(i);
        }
    }
    const auto clashes = findOutputClashes(outputs);
    for (std::size_t k = 0; k < writing.size(); ++k) {
        if (clashes[k]) {
            Step& step = steps[writing[k]];
            step.messages.push_back(step.input + ": not converted: its output " + step.output +
                                    " is already that of " + steps[writing[*clashes[k]]].input);
            // Done before the runner starts, as its threads read write without a lock. The step
            // stays in the list so that its message appears in input order.
            step.failed = true;
            step.write = false;
        }
    }

    // Writes from several threads must not restore the file-size signal under one another: it
    // stays ignored for the whole run.
    const FileSizeSignalIgnored keepRunningPastSizeLimit;
    // Progress is drawn only with more than one step and on a terminal. Errors are shown even with
    // --quiet, which drops only this line and the planning warnings.
    Reporter reporter(err, steps.size() > 1 && errIsTerminal && !options.quiet);
    StepRunner runner(options, steps, reporter);
    const bool allConverted = runner.run(options.jobs);
    // Erases the last progress line, so that what the terminal shows next does not continue it.
    reporter.clearProgress();
    return allConverted ? 0 : 1;
}

}  // namespace tintora
