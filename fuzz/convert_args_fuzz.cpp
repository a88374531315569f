// Fuzzes the converter's command line: arguments split at NUL bytes go through the parser, whose
// result must agree with the arguments; the size and output-name helpers are checked on their own.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/convert/convert.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "convert_args_fuzz: %s\n", what);
    std::abort();
}

// "WIDTHxHEIGHT": the text around the first "x" or "X" must be decimal digits; values cap at 2^31.
std::optional<std::pair<std::int64_t, std::int64_t>> modelSize(const std::string& text) {
    const std::size_t cross = std::min(text.find('x'), text.find('X'));
    if (cross == std::string::npos)
        return std::nullopt;
    auto number = [](const std::string& digits) -> std::optional<std::int64_t> {
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        const std::size_t first = digits.find_first_not_of('0');
        const std::string significant = first == std::string::npos ? "0" : digits.substr(first);
        if (significant.size() > 10)
            return std::int64_t{1} << 31;
        return std::min<std::int64_t>(std::stoll(significant), std::int64_t{1} << 31);
    };
    const auto width = number(text.substr(0, cross));
    const auto height = number(text.substr(cross + 1));
    if (!width || !height)
        return std::nullopt;
    return std::make_pair(*width, *height);
}

void checkOutputName(const std::string& input) {
    for (const auto format : {tintora::OutputFormat::Bmp, tintora::OutputFormat::Png}) {
        const std::string suffix = format == tintora::OutputFormat::Bmp ? ".bmp" : ".png";
        const std::string name = tintora::defaultOutputName(input, format);
        // The stem is the input up to the last "." of its file name (a leading "." is no
        // extension), or the whole input.
        const std::size_t slash = input.rfind('/');
        const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
        const std::size_t dot = input.rfind('.');
        const std::string stem =
            (dot != std::string::npos && dot > nameStart) ? input.substr(0, dot) : input;
        if (name != stem + suffix)
            fail("defaultOutputName is wrong");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t end = std::min(all.find('\0', start), all.size());
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }

    for (const std::string& arg : args) {
        if (tintora::parseSizeText(arg) != modelSize(arg))
            fail("parseSizeText is wrong");
        checkOutputName(arg);
    }

    using Action = tintora::ParsedCommandLine::Action;
    const tintora::ParsedCommandLine parsed = tintora::parseCommandLine(args);
    const tintora::ConvertOptions& options = parsed.options;
    switch (parsed.action) {
        case Action::UsageError:
            if (parsed.error.empty())
                fail("a usage error without a reason");
            break;
        case Action::Convert: {
            if (options.files.empty())
                fail("nothing to convert");
            if (options.size &&
                (options.size->width < 1 || options.size->height < 1 ||
                 std::int64_t{options.size->width} * options.size->height * 3 > INT32_MAX)) {
                fail("a frame size that should have been refused");
            }
            // Without -s, every file's name must give its size.
            for (const std::string& file : options.files) {
                if (!options.size && !tintora::sizeFromFileName(file))
                    fail("a file without a frame size");
            }
            if (options.jobs < 1 || options.jobs > 1024)
                fail("a number of jobs that should have been refused");
            // The files are arguments, in their order.
            std::size_t at = 0;
            for (const std::string& file : options.files) {
                while (at < args.size() && args[at] != file)
                    ++at;
                if (at++ == args.size())
                    fail("a file that is not an argument");
            }
            if (options.output && options.output->empty())
                fail("an empty output");
            break;
        }
        case Action::Help:
        case Action::Version:
            break;
    }
    // Only the runs that touch no file are taken to the end.
    if (parsed.action != Action::Convert) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = tintora::runConvert(args, out, err, false);
        if (status != (parsed.action == Action::UsageError ? 2 : 0))
            fail("wrong exit status");
        if ((parsed.action == Action::UsageError) == err.str().empty())
            fail("wrong stream used");
    }
    return 0;
}
