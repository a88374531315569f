// Endurance run of the real window: Space through a folder of 10,000 small frames and one of 200
// 3840x2160 frames, printing resident memory and step times at the start and the end. Exits 1
// when memory grew, a step slowed down markedly, or a step failed.
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "viewer/application.h"
#include "viewer_driver.h"

namespace {

using tintora::bench::FrameFolder;
using tintora::bench::SteppingWindow;

constexpr int kEdgeSteps = 100;
// Growth that counts as no growth: allocator and Qt cache slack, far below one frame's buffers.
constexpr double kAllowedGrowthMiB = 4.0;
// Slowdown of the last steps against the first that counts as no slowdown, on a shared machine.
constexpr double kAllowedSlowdown = 1.5;

struct Run {
    const char* name;
    int width;
    int height;
    int frames;
};

// Resident set size in MiB, from /proc/self/statm.
double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long total = 0;
    long resident = 0;
    statm >> total >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) {
        sum += v;
    }
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

// Steps once through the whole folder and back to its first frame; true when all went well.
bool endure(const Run& run) {
    std::printf("%s: writing %d frames of %dx%d...\n", run.name, run.frames, run.width, run.height);
    std::fflush(stdout);
    const FrameFolder frames(run.width, run.height, run.frames);
    SteppingWindow window(frames);

    const double openedMiB = residentMiB();
    std::vector<double> stepMs;
    stepMs.reserve(static_cast<std::size_t>(run.frames));
    double afterFirstMiB = openedMiB;
    bool allShown = true;
    for (int i = 0; i < run.frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const bool shown = window.step();
        const auto end = std::chrono::steady_clock::now();
        stepMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        if (!shown) {
            std::printf("  step %d did not show a new picture (%s)\n", i,
                        window.messages().lastError.c_str());
            allShown = false;
            break;
        }
        // The baseline is taken once the first steps have made every buffer a step uses.
        if (i + 1 == std::min(kEdgeSteps, run.frames)) {
            afterFirstMiB = residentMiB();
        }
    }
    const double endMiB = residentMiB();
    const bool backAtStart = window.form().CurrentFile == frames.files().front();

    const std::size_t edge = std::min<std::size_t>(kEdgeSteps, stepMs.size());
    const std::vector<double> first(stepMs.begin(), stepMs.begin() + static_cast<long>(edge));
    const std::vector<double> last(stepMs.end() - static_cast<long>(edge), stepMs.end());
    const double growth = endMiB - afterFirstMiB;
    const double slowdown = median(first) > 0 ? median(last) / median(first) : 0;

    std::printf("  steps: %zu, wraps (beeps): %ld, errors: %ld, back at the first frame: %s\n",
                stepMs.size(), window.beeper().beeps, window.messages().errors,
                backAtStart ? "yes" : "no");
    std::printf(
        "  RSS MiB: first frame open %.1f, after %zu steps %.1f, at the end %.1f "
        "(growth %+.2f)\n",
        openedMiB, edge, afterFirstMiB, endMiB, growth);
    std::printf(
        "  step ms, first %zu: median %.3f mean %.3f; last %zu: median %.3f mean %.3f "
        "(last/first median %.2f)\n",
        edge, median(first), mean(first), edge, median(last), mean(last), slowdown);
    const bool ok = allShown && backAtStart && window.messages().errors == 0 &&
                    growth <= kAllowedGrowthMiB && slowdown <= kAllowedSlowdown;
    std::printf("  %s\n", ok ? "no growth, no slowdown" : "FAILED");
    std::fflush(stdout);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    tintora::bench::useOffscreenPlatform();
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    tintora::TintoraApplication application(qtArgc, qtArgv);
    tintora::bench::CountingMessages escaped;
    application.setMessages(&escaped);

    // "small" or "large" runs one of the two; no argument runs both.
    const std::vector<Run> runs = {{"small", 64, 48, 10000}, {"large", 3840, 2160, 200}};
    bool ok = true;
    try {
        for (const Run& run : runs) {
            if (argc < 2 || std::strcmp(argv[1], run.name) == 0) {
                ok = endure(run) && ok;
            }
        }
    } catch (const std::exception& e) {
        std::printf("endurance run failed: %s\n", e.what());
        ok = false;
    }
    return ok && escaped.errors == 0 ? 0 : 1;
}
