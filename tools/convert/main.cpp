// tintora-convert: converts raw UYVY frames to BMP or PNG pictures from the command line.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "tools/common/frame_options.h"
#include "tools/convert/convert.h"

int main(int argc, char** argv) {
    try {
        tintora::installInterruptCleanup();
        const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        return tintora::runConvert(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    } catch (const std::exception& e) {
        std::cerr << "tintora-convert: " << tintora::commandLineText(e) << '\n';
    }
    return 1;
}
