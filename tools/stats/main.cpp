// tintora-stats: prints the statistics and range checks of raw YUV frames from the command line.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "base/error.h"
#include "tools/common/frame_options.h"
#include "tools/stats/stats.h"

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        return tintora::runStats(args, std::cout, std::cerr);
    } catch (const tintora::Error& e) {
        std::cerr << "tintora-stats: " << tintora::commandLineText(e) << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "tintora-stats: out of memory\n";
    }
    return 2;
}
