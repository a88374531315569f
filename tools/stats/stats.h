// tintora-stats: parsing its command line and printing the statistics and range checks of every
// frame of raw frame files.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "colour/colour_matrix.h"
#include "tools/common/frame_options.h"

namespace tintora {

// Without -s, each file's size comes from a WxH token in its name, and without -p its format from
// a format token; without --frames, all frames. A YUV4MPEG2 file takes its size and format from
// its header.
struct StatsOptions : FrameOptions {
    ColourMatrixId matrix = ColourMatrixId::Fixed;  // -m and -r
    bool csv = false;
    std::vector<std::string> files;
};

// What the command line asks for. A usage error carries its one-line reason.
struct ParsedStatsCommandLine {
    enum class Action { Measure, Help, Version, UsageError };
    Action action = Action::Measure;
    StatsOptions options;
    std::string error;
};

// Parses the arguments after the program name.
ParsedStatsCommandLine parseStatsCommandLine(const std::vector<std::string>& args);

// Runs the whole command: a header line and one line per frame go to out; help and version too.
// Warnings and errors go to err; a file that cannot be read is reported and the next one taken.
// Returns the exit status: 0 when every frame is within the R 103 tolerance (at most 1 % of its
// pixels outside), 1 when some frame is not, 2 for a usage error, a file that cannot be read, a
// listed frame a file lacks, or output that cannot be written.
int runStats(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tintora
