// tintora-compare: parsing its command line and comparing two raw frame files frame by frame.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "tools/common/frame_options.h"

namespace tintora {

// Without -s, the size comes from a WxH token in a file name, and without -p the format from a
// format token; without --frames, all frames. A YUV4MPEG2 input takes its size and format from its
// header, and gives them to a raw input that has none of its own.
struct CompareOptions : FrameOptions {
    bool csv = false;
    std::optional<std::string> diffOut;  // --diff-out: the folder for the difference pictures
    std::string fileA;
    std::string fileB;
};

// What the command line asks for. A usage error carries its one-line reason.
struct ParsedCompareCommandLine {
    enum class Action { Compare, Help, Version, UsageError };
    Action action = Action::Compare;
    CompareOptions options;
    std::string error;
};

// Parses the arguments after the program name.
ParsedCompareCommandLine parseCompareCommandLine(const std::vector<std::string>& args);

// Runs the whole command: the PSNR table goes to out; help and version too. Warnings and errors go
// to err. Returns the exit status: 0 when every compared sample is equal and the files hold the
// same number of frames, 1 when anything differs, 2 for a usage error, a file that cannot be
// read, a listed frame either file lacks, a difference picture that would replace an input or
// cannot be written, or output that cannot be written to out.
int runCompare(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tintora
