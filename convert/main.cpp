// tintora-convert: converts raw UYVY frames to BMP or PNG pictures from the command line.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "frame/frame_options.h"
#include "picture/output_file.h"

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
