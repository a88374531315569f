// tintora-compare: compares two raw YUV frame files frame by frame from the command line.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/output_file.h"
#include "tools/common/frame_options.h"
#include "tools/compare/compare.h"

int main(int argc, char** argv) {
    try {
        tintora::installInterruptCleanup();
        const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        return tintora::runCompare(args, std::cout, std::cerr);
    } catch (const tintora::Error& e) {
        std::cerr << "tintora-compare: " << tintora::commandLineText(e) << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "tintora-compare: out of memory\n";
    }
    return 2;
}
