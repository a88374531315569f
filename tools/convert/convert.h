// tintora-convert: parsing its command line and converting raw YUV frames to BMP or PNG files.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "colour/colour_matrix.h"
#include "tools/common/frame_options.h"

namespace tintora {

enum class OutputFormat { Bmp, Png };

// Without -s, each file's name must carry its size; without --frames, frame 1 only.
struct ConvertOptions : FrameOptions {
    OutputFormat format = OutputFormat::Bmp;
    ColourMatrixId matrix = ColourMatrixId::Fixed;  // -m and -r
    std::optional<std::string> output;  // -o: the output file, or a folder to write into
    bool quiet = false;
    unsigned jobs = 0;  // -j; 0 means one for each core
    std::vector<std::string> files;
};

// What the command line asks for. A usage error carries its one-line reason.
struct ParsedCommandLine {
    enum class Action { Convert, Help, Version, UsageError };
    Action action = Action::Convert;
    ConvertOptions options;
    std::string error;
};

// Parses the arguments after the program name.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);

// The input's name with its extension (the part from the last "." of the file name, unless the
// name starts with it) replaced by ".bmp" or ".png", in the same folder.
std::string defaultOutputName(const std::string& input, OutputFormat format);

// The output name of frame `frame` when several frames are written: the default name with
// "_NNNN" (the frame number, at least four digits) before the extension.
std::string frameOutputName(const std::string& input, OutputFormat format, std::uint64_t frame);

// Runs the whole command: returns the exit status (0 every file converted, 1 some file failed,
// 2 usage error). Help and version go to out; warnings, errors and progress to err. Progress
// ("\r[done/total] name") is shown only when err is a terminal and there is more than one
// output. Outputs are written by several threads at once as -j asks; the messages, the outputs and
// the status are the same for any number, in the order of the inputs. Outputs are planned as they
// are reached, a few for each thread ahead; one whose memory cannot be had fails alone.
int runConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool errIsTerminal);

}  // namespace tintora
