// tintora-convert: parsing its command line and converting raw YUV frames to BMP or PNG files.
#include "tools/convert/convert.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>
#include <system_error>
#include <thread>
#include <utility>

#include "base/error.h"
#include "base/file_input.h"
#include "base/file_writing.h"
#include "base/output_file.h"
#include "base/paths.h"
#include "decode/decode_frame.h"
#include "format/frame_geometry.h"
#include "format/frame_layout.h"
#include "format/yuv4mpeg.h"
#include "tools/common/frame_options.h"
#include "tools/common/matrix_options.h"
#include "tools/common/output_clashes.h"
#include "tools/convert/frame_to_bmp.h"
#include "tools/convert/png_file.h"

#ifndef TINTORA_VERSION
#define TINTORA_VERSION "unknown"
#endif

namespace tintora {

namespace {

constexpr const char* kProgram = "tintora-convert";
constexpr const char* kUsage =
    "usage: tintora-convert [-s WIDTHxHEIGHT] [-f bmp|png] [-p ORDER] [-m MATRIX] [-r RANGE] "
    "[--frames LIST] [-j N] [-o PATH] [-q] FILE...";

// The most threads -j may ask for.
constexpr unsigned kMaxJobs = 1024;

constexpr const char* kHelp =
    "Converts raw YUV frames to 24-bit BMP or PNG pictures. A YUV4MPEG2 FILE (one that starts\n"
    "with \"YUV4MPEG2 \", whatever its name) is read by its header: its size and format are\n"
    "used whatever -s and -p say, and its frames are those behind its FRAME lines.\n"
    "\n"
    "  -s, --size WIDTHxHEIGHT  frame size in decimal; may be left out for a FILE whose name\n"
    "                           holds it, as in clip_1920x1080_50.yuv\n"
    "  -f, --format bmp|png     output format (default bmp)\n"
    "  -p, --pixel-format ORDER the frames' pixel format (also --order): packed 4:2:2 uyvy\n"
    "                           (default), yuy2, yvyu or vyuy; planar i420, yv12, i422, i444;\n"
    "                           semi-planar nv12, nv21; y800 (Y alone); in any case, or as\n"
    "                           uyvy422, yuyv422, yvyu422, yuv420p, yuv422p, yuv444p or gray.\n"
    "                           Without it, a FILE whose name holds one of these names as a\n"
    "                           word, as in clip_nv12.yuv, is read in that format\n"
    "  -m, --matrix MATRIX      colour matrix: fixed (default, the viewer's fixed\n"
    "                           coefficients), bt601, bt709 or bt2020\n"
    "  -r, --range RANGE        sample range of the bt601, bt709 and bt2020 matrices: limited\n"
    "                           (default) or full; also tv and pc\n"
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

constexpr auto usageError = usageErrorLine<ParsedCommandLine>;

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
    constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (char c : digits) {
        value = std::min(kCap, value * 10 + (c - '0'));
    }
    return value;
}

// Warnings, errors and the progress line on one stream, keeping them from overwriting each
// other: a message first clears the progress line it would otherwise be appended to.
class Reporter {
  public:
    Reporter(std::ostream& err, bool showProgress) : err_(err), showProgress_(showProgress) {}

    void message(const std::string& line) {
        clearProgress();
        err_ << kProgram << ": " << line << '\n' << std::flush;
    }
    void progress(std::uint64_t done, std::uint64_t total, const std::string& name) {
        if (showProgress_) {
            err_ << "\r\033[K[" << done << '/' << total << "] " << name << std::flush;
            progressShown_ = true;
        }
    }
    void clearProgress() {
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
    bool failed = false;
    // The output to write, if any.
    bool write = false;
    FrameSize size{};
    std::uint64_t frame = 1;
    // The input's format and where the frame's bytes start.
    PixelOrder order = PixelOrder::Uyvy;
    std::uint64_t offset = 0;
    std::string output;
    // Whether a thread has taken the step, and whether its write is over (both under the runner's
    // lock).
    bool started = false;
    bool done = false;
    // Whether the write failed for want of memory before its message could be kept.
    bool outOfMemory = false;
};

// What one thread keeps between steps: the band buffers for BMP and the frame for PNG, made for
// the first frame of a size and kept while the size holds, so memory stays that of one frame.
class FrameWriter {
  public:
    explicit FrameWriter(const ConvertOptions& options) : options_(options) {}

    // Writes a step's output; gives the messages of what failed. Memory that cannot be had fails
    // this output alone, with its temporary file removed, and the buffers are made anew next time.
    std::vector<std::string> run(const Step& step) {
        try {
            return write(step);
        } catch (const std::bad_alloc&) {
            release();
            return {"cannot write " + step.output + ": out of memory"};
        }
    }

  private:
    std::vector<std::string> write(const Step& step) {
        const int fd = openForReading(step.input);
        if (fd < 0) {
            return {step.input + ": " + std::strerror(errno)};
        }
        const FileDescriptor file(fd);
        AtomicOutput output(step.output);
        std::string failure = output.open();
        if (!failure.empty()) {
            return {"cannot create " + step.output + ": " + failure};
        }
        const auto [width, height] = step.size;
        if (!(size_ == step.size) || order_ != step.order) {
            release();
            size_ = step.size;
            order_ = step.order;
        }
        if (options_.format == OutputFormat::Bmp) {
            // The viewer's save bytes, streamed a band at a time without whole-frame buffers.
            if (!toBmp_) {
                toBmp_ = std::make_unique<FrameToBmp>(width, height);
            }
            if (const int error = toBmp_->writeAt(fd, output.fd(), step.offset, step.order,
                                                  colourMatrix(options_.matrix));
                error != 0) {
                failure = std::strerror(error);
            }
        } else {
            // The frame as the viewer decodes it.
            if (!frame_ || !scratch_) {
                frame_.reset(new std::uint8_t[frameBufferBytes(width, height)]);
                scratch_.reset(
                    new std::uint8_t[frameBytes(pixelFormat(step.order), width, height)]);
            }
            DecodeFrameAt(fd, frame_.get(), width, height, scratch_.get(), step.offset, step.order,
                          colourMatrix(options_.matrix));
            failure = writePng(frame_.get(), width, height, output.fd());
        }
        if (failure.empty()) {
            failure = output.commit();
        }
        if (!failure.empty()) {
            return {"cannot write " + step.output + ": " + failure};
        }
        return {};
    }

    void release() {
        toBmp_.reset();
        frame_.reset();
        scratch_.reset();
        size_ = {};
    }

    const ConvertOptions& options_;
    FrameSize size_{};
    PixelOrder order_ = PixelOrder::Uyvy;
    std::unique_ptr<FrameToBmp> toBmp_;
    std::unique_ptr<std::uint8_t[]> frame_;
    std::unique_ptr<std::uint8_t[]> scratch_;
};

// Gives the steps one at a time, in input order: each file is opened and checked once, when its
// turn comes, and its frames are named as they are reached, so that a run of millions of frames
// starts writing at once and holds no list of them.
class StepSource {
  public:
    StepSource(const ConvertOptions& options, bool outputIsFolder)
        : options_(options),
          outputIsFolder_(outputIsFolder),
          numbered_(options.frames && options.frames->several()) {}

    // How many steps there are in all, found by checking every input once more.
    std::uint64_t countSteps() const {
        std::uint64_t steps = 0;
        for (const std::string& input : options_.files) {
            const Inspection found = inspect(input);
            std::uint64_t frames = 0;
            for (const FrameRange& range : found.ranges) {
                frames += range.last - range.first + 1;
            }
            steps += std::max<std::uint64_t>(1, frames);
        }
        return steps;
    }

    // The next step, or none after the last.
    std::optional<Step> next() {
        for (;;) {
            if (range_ < ranges_.size()) {
                return frameStep();
            }
            if (nextInput_ == options_.files.size()) {
                return std::nullopt;
            }
            if (std::optional<Step> refused = startInput(options_.files[nextInput_++])) {
                return refused;
            }
        }
    }

  private:
    std::string outputName(const std::string& input, std::optional<std::uint64_t> frame) const {
        std::string path = input;
        if (options_.output && !outputIsFolder_) {
            return *options_.output;
        }
        if (options_.output) {
            const std::string name = ExtractFileName(input);
            std::string folder = *options_.output;
            if (folder.back() != '/') {
                folder += '/';
            }
            path = folder + name;
        }
        return frame ? frameOutputName(path, options_.format, *frame)
                     : defaultOutputName(path, options_.format);
    }

    // What checking an input found: the reason it is refused, or its warnings, frame size,
    // format, identity and chosen frames.
    struct Inspection {
        std::optional<std::string> refusal;
        std::vector<std::string> warnings;
        FrameSize size{};
        std::optional<FrameLayout> layout;
        dev_t device = 0;
        ino_t inode = 0;
        std::vector<FrameRange> ranges;
    };

    // Opens and checks an input and chooses its frames.
    Inspection inspect(const std::string& input) const {
        Inspection found;
        // Like the viewer, takes only a regular file as a frame.
        struct stat info {};
        std::string reason;
        const FileDescriptor file(openFrameFile(input, info, reason));
        if (file.get() < 0) {
            found.refusal = input + ": " + reason;
            return found;
        }
        found.device = info.st_dev;
        found.inode = info.st_ino;
        const auto fileBytes = static_cast<std::uint64_t>(info.st_size);
        if (startsAsYuv4mpeg(file.get())) {
            return inspectYuv4mpeg(input, file.get(), fileBytes, std::move(found));
        }
        // The command line was refused before planning when neither gives a size.
        const FrameSize size = options_.size ? *options_.size : *sizeFromFileName(input);
        found.size = size;
        found.layout = FrameLayout::raw(fileBytes, size, fileOrder(options_, input));
        const std::uint64_t bytesPerFrame = found.layout->frameBytes();
        const std::string sizeText = std::to_string(size.width) + "x" + std::to_string(size.height);
        const std::uint64_t frames = found.layout->frameCount();
        if (!options_.frames) {
            if (fileBytes != bytesPerFrame && !options_.quiet) {
                found.warnings.push_back(
                    "warning: " + input + " holds " + countText(fileBytes, "byte") + ", a " +
                    sizeText + " frame takes " + std::to_string(bytesPerFrame) +
                    (fileBytes < bytesPerFrame ? "; missing bytes read as 255"
                                               : "; the bytes after the frame are ignored"));
            }
            found.ranges = {{1, 1}};
            return found;
        }
        if (const auto past = options_.frames->firstPast(frames)) {
            found.refusal = input + ": frame " + std::to_string(*past) + " is past its last (" +
                            countText(frames, "frame") + " of " + sizeText + ")";
            return found;
        }
        if ((fileBytes == 0 || fileBytes % bytesPerFrame != 0) && !options_.quiet) {
            found.warnings.push_back(
                "warning: " + input + " holds " + countText(fileBytes, "byte") +
                ", not a whole number " + "of " + sizeText + " frames of " +
                std::to_string(bytesPerFrame) + " bytes; missing bytes read as 255");
        }
        found.ranges = options_.frames->within(frames);
        return found;
    }

    // A YUV4MPEG2 input, whose header gives its size and format whatever -s and -p say, and whose
    // frames are those behind its FRAME lines.
    Inspection inspectYuv4mpeg(const std::string& input, int fd, std::uint64_t fileBytes,
                               Inspection found) const {
        try {
            found.layout = FrameLayout::yuv4mpeg(fd, fileBytes);
        } catch (const Error& e) {
            found.refusal = input + ": " + commandLineText(e);
            return found;
        }
        const FrameLayout& layout = *found.layout;
        found.size = layout.size();
        const std::string shape = std::to_string(found.size.width) + "x" +
                                  std::to_string(found.size.height) + " " +
                                  std::string(pixelOrderName(layout.order()));
        const std::uint64_t frames = layout.frameCount();
        const FrameList list = options_.frames.value_or(FrameList::of({{1, 1}}));
        if (const auto past = list.firstPast(frames)) {
            found.refusal = input + ": frame " + std::to_string(*past) + " is past its last (" +
                            countText(frames, "frame") + " of " + shape + ")";
            return found;
        }
        found.ranges = list.within(frames);
        // A frame asked for that the file holds only in part, or not at all (a file of no frames
        // shows one), reads as 255 where it lacks bytes.
        const FrameRange& last = found.ranges.back();
        if (!options_.quiet && !layout.holdsWholeFrame(last.last)) {
            found.warnings.push_back("warning: " + input + ": frame " + std::to_string(last.last) +
                                     " of " + shape + " is cut short; missing bytes read as 255");
        }
        return found;
    }

    // Checks an input and makes it the current one; gives the step refusing it, if it is.
    std::optional<Step> startInput(const std::string& input) {
        Inspection found = inspect(input);
        first_ = Step();
        first_.input = input;
        first_.messages = std::move(found.warnings);
        ranges_ = std::move(found.ranges);
        range_ = 0;
        if (found.refusal) {
            first_.messages.push_back(std::move(*found.refusal));
            first_.failed = true;
            ranges_.clear();
            return std::optional<Step>(std::move(first_));
        }
        if (ranges_.empty()) {
            return std::optional<Step>(std::move(first_));
        }
        size_ = found.size;
        layout_ = std::move(found.layout);
        device_ = found.device;
        inode_ = found.inode;
        frame_ = ranges_.front().first;
        // Two outputs with one name (a.yuv and a.dt, or one name from two folders into one
        // folder): the first input keeps the name, later ones fail.
        earlier_ = claims_.claim(OutputClaims::keyOf(outputName(input, std::nullopt), numbered_),
                                 input, numbered_ ? ranges_.back().last : UINT64_MAX);
        return std::nullopt;
    }

    // The step of the current frame of the current input; moves on to the next frame.
    Step frameStep() {
        Step step = std::move(first_);
        first_ = Step();
        step.input = options_.files[nextInput_ - 1];
        step.write = true;
        step.size = size_;
        step.frame = frame_;
        step.order = layout_->order();
        step.offset = layout_->frameOffset(frame_);
        step.output = outputName(step.input, numbered_ ? std::optional(frame_) : std::nullopt);
        const auto owner = std::find_if(earlier_.begin(), earlier_.end(), [&](const auto& claim) {
            return claim.lastFrame >= step.frame;
        });
        struct stat outputInfo {};
        if (owner != earlier_.end()) {
            step.messages.push_back(step.input + ": not converted: its output " + step.output +
                                    " is already that of " + owner->input);
            step.failed = true;
            step.write = false;
        } else if (::stat(step.output.c_str(), &outputInfo) == 0 && outputInfo.st_dev == device_ &&
                   outputInfo.st_ino == inode_) {
            step.messages.push_back(step.input + ": the output " + step.output +
                                    " would replace the input");
            step.failed = true;
            step.write = false;
        }
        if (frame_ == ranges_[range_].last) {
            if (++range_ < ranges_.size()) {
                frame_ = ranges_[range_].first;
            }
        } else {
            ++frame_;
        }
        return step;
    }

    const ConvertOptions& options_;
    bool outputIsFolder_;
    bool numbered_;
    std::size_t nextInput_ = 0;
    OutputClaims claims_;
    // The current input: its first step's messages, size, file identity, frames and earlier claims
    // of its outputs.
    Step first_;
    FrameSize size_{};
    std::optional<FrameLayout> layout_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::vector<FrameRange> ranges_;
    std::size_t range_ = 0;
    std::uint64_t frame_ = 1;
    std::vector<OutputClaim> earlier_;
};

// Runs the steps' writes on up to `jobs` threads while the calling thread plans the steps and
// reports each, in order, as soon as it and every step before it are done. Only a window of a few
// steps for each thread is planned ahead, so memory follows the number of jobs, not of frames.
class StepRunner {
  public:
    // total: the number of steps, for the progress display.
    StepRunner(const ConvertOptions& options, StepSource& source, Reporter& reporter,
               std::uint64_t total)
        : options_(options), source_(source), reporter_(reporter), total_(total) {}

    ~StepRunner() { stopWorkers(); }

    bool run(unsigned jobs) {
        const std::size_t windowLimit = 2 * std::size_t{jobs};
        FrameWriter writer(options_);
        bool planned = false;
        std::size_t writes = 0;
        for (;;) {
            // Plan ahead while the window has room.
            while (!planned && window_.size() < windowLimit) {
                std::optional<Step> step = source_.next();
                if (!step) {
                    planned = true;
                    break;
                }
                writes += step->write ? 1 : 0;
                {
                    const std::lock_guard lock(mutex_);
                    window_.push_back(std::move(*step));
                }
                stepAdded_.notify_one();
                // One thread for each write up to -j; none when only one job runs at a time.
                if (jobs > 1 && workers_.size() < std::min<std::size_t>(jobs, writes)) {
                    startWorker();
                }
            }
            if (window_.empty()) {
                break;
            }
            Step& step = window_.front();
            if (workers_.empty()) {
                // No thread runs the writes: this one does, in order.
                if (step.write && !step.started) {
                    step.started = true;
                    ++nextToStart_;
                    finish(step, writer);
                }
            } else {
                std::unique_lock lock(mutex_);
                stepDone_.wait(lock, [&] { return !step.write || step.done; });
            }
            report(step);
            const std::lock_guard lock(mutex_);
            window_.pop_front();
            ++windowStart_;
            nextToStart_ = std::max(nextToStart_, windowStart_);
        }
        stopWorkers();
        return allConverted_;
    }

  private:
    // Starts one more thread; a thread that cannot start leaves its share to those running (or to
    // the calling thread when none is).
    void startWorker() {
        if (cannotStartMore_) {
            return;
        }
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            cannotStartMore_ = true;
        } catch (const std::bad_alloc&) {
            cannotStartMore_ = true;
        }
    }

    void stopWorkers() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stepAdded_.notify_all();
        for (std::thread& worker : workers_) {
            worker.join();
        }
        workers_.clear();
    }

    void work() {
        FrameWriter writer(options_);
        std::unique_lock lock(mutex_);
        for (;;) {
            stepAdded_.wait(
                lock, [&] { return stopping_ || nextToStart_ < windowStart_ + window_.size(); });
            if (stopping_) {
                return;
            }
            Step& step = window_[nextToStart_++ - windowStart_];
            if (!step.write) {
                continue;
            }
            step.started = true;
            lock.unlock();
            finish(step, writer);
            lock.lock();
            step.done = true;
            stepDone_.notify_one();
        }
    }

    // Runs a step's write; its messages are the thread's own until the step is done. Should even
    // its message find no memory, the step still fails, with a message made when it is reported.
    void finish(Step& step, FrameWriter& writer) {
        try {
            for (std::string& message : writer.run(step)) {
                step.messages.push_back(std::move(message));
                step.failed = true;
            }
        } catch (const std::bad_alloc&) {
            step.failed = true;
            step.outOfMemory = true;
        }
    }

    void report(const Step& step) {
        for (const std::string& message : step.messages) {
            reporter_.message(message);
        }
        if (step.outOfMemory) {
            reporter_.message("cannot write " + step.output + ": out of memory");
        }
        allConverted_ = allConverted_ && !step.failed;
        reporter_.progress(++reported_, total_, step.input);
    }

    const ConvertOptions& options_;
    StepSource& source_;
    Reporter& reporter_;
    std::uint64_t total_;
    std::vector<std::thread> workers_;
    bool cannotStartMore_ = false;
    std::mutex mutex_;
    std::condition_variable stepAdded_;
    std::condition_variable stepDone_;
    // The planned steps not yet reported; windowStart_ numbers the first, nextToStart_ the first no
    // thread has taken.
    std::deque<Step> window_;
    std::size_t windowStart_ = 0;
    std::size_t nextToStart_ = 0;
    bool stopping_ = false;
    std::uint64_t reported_ = 0;
    bool allConverted_ = true;
};

unsigned defaultJobs() {
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

std::string frameOutputName(const std::string& input, OutputFormat format, std::uint64_t frame) {
    const std::string name = defaultOutputName(input, format);
    const auto dot = name.rfind('.');
    char number[24];
    std::snprintf(number, sizeof number, "_%04llu", static_cast<unsigned long long>(frame));
    return name.substr(0, dot) + number + name.substr(dot);
}

std::string defaultOutputName(const std::string& input, OutputFormat format) {
    const std::size_t nameStart = ExtractDir(input).size();
    const auto dot = input.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    const std::string stem = hasExtension ? input.substr(0, dot) : input;
    return stem + (format == OutputFormat::Bmp ? ".bmp" : ".png");
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine parsed;
    ConvertOptions& options = parsed.options;
    bool onlyFiles = false;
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
        // "-sV" or "-s V". Short flags may be grouped ("-qs 8x2"), so what follows a short one is
        // its value only when it takes one.
        std::string name = word.name;
        const bool isShort = name[1] != '-';
        std::optional<std::string> value = isShort ? std::nullopt : word.attached;
        std::size_t shortRest = isShort ? 2 : 0;
        for (;;) {
            const bool takesValue = isFrameOption(name) || MatrixOptions::names(name) ||
                                    name == "-f" || name == "--format" || name == "-o" ||
                                    name == "--output" || name == "-j" || name == "--jobs";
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
                    const std::int64_t jobs = isDecimal(*value) ? decimalValue(*value) : 0;
                    if (jobs < 1 || jobs > kMaxJobs) {
                        return usageError("invalid number of jobs '" + *value + "' (1 to " +
                                          std::to_string(kMaxJobs) + ")");
                    }
                    options.jobs = static_cast<unsigned>(jobs);
                } else if (MatrixOptions::names(name)) {
                    if (const std::string reason = matrixOptions.read(name, *value);
                        !reason.empty()) {
                        return usageError(reason);
                    }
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
                break;
            }
            if (value) {
                return usageError("option " + name + " takes no value");
            }
            if (name == "-q" || name == "--quiet") {
                options.quiet = true;
            } else if (name == "--help") {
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
    if (const std::string reason = matrixOptions.finish(options.matrix); !reason.empty()) {
        return usageError(reason);
    }
    if (options.files.empty()) {
        return usageError("no FILE given");
    }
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
    if (several && options.output && !outputIsFolder) {
        return reportUsageError(
            kTexts,
            *options.output + " is not an existing folder (needed with " +
                (options.files.size() > 1 ? "several FILEs" : "several frames") + ")",
            err);
    }

    StepSource source(options, outputIsFolder);
    // The progress display needs the number of outputs, which only checking the inputs tells.
    const bool mayShowProgress = errIsTerminal && !options.quiet;
    const std::uint64_t total = mayShowProgress ? source.countSteps() : 0;
    // Writes from several threads must not restore the file-size signal under one another: it
    // stays ignored for the whole run.
    const FileSizeSignalIgnored keepRunningPastSizeLimit;
    Reporter reporter(err, mayShowProgress && total > 1);
    StepRunner runner(options, source, reporter, total);
    const bool allConverted = runner.run(options.jobs);
    reporter.clearProgress();
    return allConverted ? 0 : 1;
}

}  // namespace tintora
