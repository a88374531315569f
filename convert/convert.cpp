// tintora-convert: parsing its command line and converting raw UYVY frames to BMP or PNG files.
#include "convert/convert.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>

#include "convert/frame_to_bmp.h"
#include "convert/output_clashes.h"
#include "convert/output_file.h"
#include "convert/png_file.h"
#include "frame/error.h"
#include "frame/file_input.h"
#include "frame/frame_format.h"
#include "frame/frame_state.h"

#ifndef TINTORA_VERSION
#define TINTORA_VERSION "unknown"
#endif

namespace tintora {

namespace {

constexpr const char* kProgram = "tintora-convert";
constexpr const char* kUsage =
    "usage: tintora-convert [-s WIDTHxHEIGHT] [-f bmp|png] [-o PATH] [-q] FILE...";

constexpr const char* kHelp =
    "Converts raw YUV 4:2:2 (UYVY) frames to 24-bit BMP or PNG pictures.\n"
    "\n"
    "  -s, --size WIDTHxHEIGHT  frame size in decimal (default 720x486)\n"
    "  -f, --format bmp|png     output format (default bmp)\n"
    "  -o, --output PATH        with one FILE, the output file; with several, an existing\n"
    "                           folder to write into (default: beside each FILE, with its\n"
    "                           extension replaced by .bmp or .png)\n"
    "  -q, --quiet              no warnings and no progress display\n"
    "      --help               show this help and exit\n"
    "      --version            show the version and exit\n"
    "\n"
    "Exit status: 0 when every FILE was converted, 1 when some could not be, 2 for a usage "
    "error.\n";

ParsedCommandLine usageError(std::string reason) {
    ParsedCommandLine parsed;
    parsed.action = ParsedCommandLine::Action::UsageError;
    parsed.error = std::move(reason);
    return parsed;
}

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

bool isExistingFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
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
    void progress(std::size_t done, std::size_t total, const std::string& name) {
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

class Converter {
  public:
    Converter(const ConvertOptions& options, Reporter& reporter, bool outputIsFolder)
        : options_(options), reporter_(reporter), outputIsFolder_(outputIsFolder) {}

    // Converts one file; reports and returns false when it cannot.
    bool convert(const std::string& input) {
        const int fd = openForReading(input);
        if (fd < 0) {
            reporter_.message(input + ": " + std::strerror(errno));
            return false;
        }
        const FileDescriptor file(fd);
        struct stat inputInfo {};
        if (!check(input, fd, inputInfo)) {
            return false;
        }
        const std::string output = outputName(input);
        struct stat outputInfo {};
        if (::stat(output.c_str(), &outputInfo) == 0 && outputInfo.st_dev == inputInfo.st_dev &&
            outputInfo.st_ino == inputInfo.st_ino) {
            reporter_.message(input + ": the output " + output + " would replace the input");
            return false;
        }
        return write(fd, output);
    }

    std::string outputName(const std::string& input) const {
        if (!options_.output) {
            return defaultOutputName(input, options_.format);
        }
        if (!outputIsFolder_) {
            return *options_.output;
        }
        const auto slash = input.rfind('/');
        const std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
        std::string folder = *options_.output;
        if (folder.back() != '/') {
            folder += '/';
        }
        return defaultOutputName(folder + name, options_.format);
    }

  private:
    // Like the viewer, takes only a regular file as a frame; warns when its size is not a frame's.
    bool check(const std::string& input, int fd, struct stat& info) {
        if (::fstat(fd, &info) != 0) {
            reporter_.message(input + ": " + std::strerror(errno));
            return false;
        }
        if (S_ISDIR(info.st_mode)) {
            reporter_.message(input + ": " + std::strerror(EISDIR));
            return false;
        }
        if (!S_ISREG(info.st_mode)) {
            reporter_.message(input + ": not a regular file");
            return false;
        }
        const auto frameBytes = frameInputBytes(options_.width, options_.height);
        const auto fileBytes = static_cast<std::uintmax_t>(info.st_size);
        if (fileBytes != frameBytes && !options_.quiet) {
            reporter_.message("warning: " + input + " holds " + std::to_string(fileBytes) +
                              " bytes, a " + std::to_string(options_.width) + "x" +
                              std::to_string(options_.height) + " frame takes " +
                              std::to_string(frameBytes) +
                              (fileBytes < frameBytes ? "; missing bytes read as 255"
                                                      : "; the bytes after the frame are ignored"));
        }
        return true;
    }

    bool write(int input, const std::string& output) {
        AtomicOutput file(output);
        std::string failure = file.open();
        if (!failure.empty()) {
            reporter_.message("cannot create " + output + ": " + failure);
            return false;
        }
        if (options_.format == OutputFormat::Bmp) {
            // The viewer's save bytes, streamed a band at a time without whole-frame buffers.
            if (!toBmp_) {
                toBmp_ = std::make_unique<FrameToBmp>(options_.width, options_.height);
            }
            if (const int error = toBmp_->write(input, file.fd()); error != 0) {
                failure = std::strerror(error);
            }
        } else {
            // The frame as the viewer decodes it; the buffers are made for the first PNG.
            if (!frame_) {
                frame_.reset(new std::uint8_t[frameBufferBytes(options_.width, options_.height)]);
                scratch_.reset(new std::uint8_t[frameInputBytes(options_.width, options_.height)]);
            }
            DecodeFrame(input, frame_.get(), options_.width, options_.height, scratch_.get());
            failure = writePng(frame_.get(), options_.width, options_.height, file.fd());
        }
        if (failure.empty()) {
            failure = file.commit();
        }
        if (!failure.empty()) {
            reporter_.message("cannot write " + output + ": " + failure);
            return false;
        }
        return true;
    }

    const ConvertOptions& options_;
    Reporter& reporter_;
    bool outputIsFolder_;
    std::unique_ptr<FrameToBmp> toBmp_;
    std::unique_ptr<std::uint8_t[]> frame_;
    std::unique_ptr<std::uint8_t[]> scratch_;
};

}  // namespace

std::optional<std::pair<std::int64_t, std::int64_t>> parseSizeText(const std::string& text) {
    const auto cross = text.find('x');
    if (cross == std::string::npos) {
        return std::nullopt;
    }
    const std::string width = text.substr(0, cross);
    const std::string height = text.substr(cross + 1);
    if (!isDecimal(width) || !isDecimal(height)) {
        return std::nullopt;
    }
    return std::make_pair(decimalValue(width), decimalValue(height));
}

std::string defaultOutputName(const std::string& input, OutputFormat format) {
    const auto slash = input.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = input.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    const std::string stem = hasExtension ? input.substr(0, dot) : input;
    return stem + (format == OutputFormat::Bmp ? ".bmp" : ".png");
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine parsed;
    ConvertOptions& options = parsed.options;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (onlyFiles || arg.size() < 2 || arg[0] != '-') {
            options.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        // The option's name and, for those that take one, its value: "--size=V", "--size V",
        // "-sV" or "-s V". Short flags may be grouped ("-qs 8x2").
        std::string name;
        std::optional<std::string> value;
        std::size_t shortRest = 0;
        if (arg.compare(0, 2, "--") == 0) {
            const auto equals = arg.find('=');
            name = arg.substr(0, equals);
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            }
        } else {
            name = arg.substr(0, 2);
            shortRest = 2;
        }
        for (;;) {
            const bool takesValue = name == "-s" || name == "--size" || name == "-f" ||
                                    name == "--format" || name == "-o" || name == "--output";
            if (takesValue) {
                if (shortRest != 0 && shortRest < arg.size()) {
                    value = arg.substr(shortRest);
                } else if (!value) {
                    if (i + 1 == args.size()) {
                        return usageError("option " + name + " needs a value");
                    }
                    value = args[++i];
                }
                if (name == "-s" || name == "--size") {
                    const auto size = parseSizeText(*value);
                    if (!size) {
                        return usageError("invalid frame size '" + *value +
                                          "' (expected WIDTHxHEIGHT in decimal)");
                    }
                    const auto fits = [](std::int64_t v) {
                        return v <= std::numeric_limits<std::int32_t>::max();
                    };
                    const auto width = static_cast<std::int32_t>(
                        fits(size->first) ? size->first : std::numeric_limits<std::int32_t>::max());
                    const auto height = static_cast<std::int32_t>(
                        fits(size->second) ? size->second
                                           : std::numeric_limits<std::int32_t>::max());
                    try {
                        if (!fits(size->first) || !fits(size->second)) {
                            throw Error("frame size " + *value + " is too large");
                        }
                        checkFrameSize(width, height);
                    } catch (const Error& e) {
                        return usageError(e.text());
                    }
                    options.width = width;
                    options.height = height;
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
    if (options.files.empty()) {
        return usageError("no FILE given");
    }
    return parsed;
}

int runConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool errIsTerminal) {
    const ParsedCommandLine parsed = parseCommandLine(args);
    const ConvertOptions& options = parsed.options;
    switch (parsed.action) {
        case ParsedCommandLine::Action::Help:
            out << kUsage << "\n\n" << kHelp;
            return 0;
        case ParsedCommandLine::Action::Version:
            out << kProgram << ' ' << TINTORA_VERSION << '\n';
            return 0;
        case ParsedCommandLine::Action::UsageError:
            err << kProgram << ": " << parsed.error << '\n' << kUsage << '\n';
            return 2;
        case ParsedCommandLine::Action::Convert:
            break;
    }
    const bool several = options.files.size() > 1;
    // With several files -o must be a folder; with one, an existing folder is written into too.
    const bool outputIsFolder = options.output && isExistingFolder(*options.output);
    if (several && options.output && !outputIsFolder) {
        err << kProgram << ": " << *options.output
            << " is not an existing folder (needed with several FILEs)\n"
            << kUsage << '\n';
        return 2;
    }

    Reporter reporter(err, several && errIsTerminal && !options.quiet);
    Converter converter(options, reporter, outputIsFolder);
    // Two inputs with one output name (a.yuv and a.dt, or one name from two folders into one
    // folder) are found before anything is written: the first keeps the name, later ones fail.
    std::vector<std::string> outputs;
    for (const std::string& file : options.files) {
        outputs.push_back(converter.outputName(file));
    }
    const auto clashes = findOutputClashes(outputs);
    bool allConverted = true;
    for (std::size_t i = 0; i < options.files.size(); ++i) {
        if (clashes[i]) {
            reporter.message(options.files[i] + ": not converted: its output " + outputs[i] +
                             " is already that of " + options.files[*clashes[i]]);
            allConverted = false;
        } else {
            allConverted = converter.convert(options.files[i]) && allConverted;
        }
        reporter.progress(i + 1, options.files.size(), options.files[i]);
    }
    reporter.clearProgress();
    return allConverted ? 0 : 1;
}

}  // namespace tintora
