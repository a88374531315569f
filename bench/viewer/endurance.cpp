// Endurance run of the real window: Space twice round a folder of 10,000 small frames and round
// one of 200 3840x2160 frames, printing resident memory and step times at the start and the end.
// Exits 1 when memory grew, a step slowed down markedly, or a step failed.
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

#include "bench/viewer/viewer_driver.h"
#include "viewer/application.h"

namespace {

using tintora::bench::FrameFolder;
using tintora::bench::SteppingWindow;

constexpr int kEdgeSteps = 100;
// Growth that counts as no growth: allocator and Qt cache slack, far below one frame's buffers.
constexpr double kAllowedGrowthMiB = 4.0;
// Slowdown of a later lap against an earlier one that counts as no slowdown, on a shared machine.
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

// The step times of one lap, and resident memory after its first steps and at its end.
struct Lap {
    std::vector<double> stepMs;
    double earlyMiB = 0;
    double endMiB = 0;
    std::vector<double> first() const {
        return {stepMs.begin(), stepMs.begin() + static_cast<long>(edge())};
    }
    std::vector<double> last() const {
        return {stepMs.end() - static_cast<long>(edge()), stepMs.end()};
    }
    std::size_t edge() const { return std::min<std::size_t>(kEdgeSteps, stepMs.size()); }
};

// Steps once through the whole folder, which ends back at its first frame.
bool runLap(SteppingWindow& window, const Run& run, Lap& lap) {
    lap.stepMs.reserve(static_cast<std::size_t>(run.frames));
    for (int i = 0; i < run.frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const bool shown = window.step();
        const auto end = std::chrono::steady_clock::now();
        lap.stepMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        if (!shown) {
            std::printf("  step %d did not show a new picture (%s)\n", i,
                        window.messages().lastError.c_str());
            return false;
        }
        if (i + 1 == std::min(kEdgeSteps, run.frames)) {
            lap.earlyMiB = residentMiB();
        }
    }
    lap.endMiB = residentMiB();
    return true;
}

void printLap(const char* name, const Lap& lap) {
    const std::vector<double> first = lap.first();
    const std::vector<double> last = lap.last();
    std::printf(
        "  %s: RSS MiB after %zu steps %.1f, at the end %.1f; step ms, first %zu: median "
        "%.3f mean %.3f, last %zu: median %.3f mean %.3f (last/first median %.2f)\n",
        name, lap.edge(), lap.earlyMiB, lap.endMiB, lap.edge(), median(first), mean(first),
        lap.edge(), median(last), mean(last),
        median(first) > 0 ? median(last) / median(first) : 0.0);
}

// Steps twice through the whole folder. Memory is compared from the first steps of the first
// lap to the end of the second; time is compared at the same positions of the folder in both
// laps, since a step's cost may depend on where in the list its file stands.
bool endure(const Run& run) {
    std::printf("%s: writing %d frames of %dx%d...\n", run.name, run.frames, run.width, run.height);
    std::fflush(stdout);
    const FrameFolder frames(run.width, run.height, run.frames);
    SteppingWindow window(frames);
    const double openedMiB = residentMiB();

    Lap laps[2];
    bool allShown = runLap(window, run, laps[0]) && runLap(window, run, laps[1]);
    allShown = allShown && window.form().CurrentFile == frames.files().front();

    std::printf(
        "  steps: %zu, wraps (beeps): %ld, errors: %ld, RSS MiB with the first frame "
        "open: %.1f\n",
        laps[0].stepMs.size() + laps[1].stepMs.size(), window.beeper().beeps,
        window.messages().errors, openedMiB);
    printLap("lap 1", laps[0]);
    printLap("lap 2", laps[1]);
    const double growth = laps[1].endMiB - laps[0].earlyMiB;
    const double firstSlowdown = median(laps[1].first()) / median(laps[0].first());
    const double lastSlowdown = median(laps[1].last()) / median(laps[0].last());
    std::printf(
        "  growth %+.2f MiB; lap 2 / lap 1 median at the same positions: first %zu "
        "%.2f, last %zu %.2f\n",
        growth, laps[0].edge(), firstSlowdown, laps[0].edge(), lastSlowdown);
    const bool ok = allShown && window.messages().errors == 0 && window.beeper().beeps == 2 &&
                    growth <= kAllowedGrowthMiB && firstSlowdown <= kAllowedSlowdown &&
                    lastSlowdown <= kAllowedSlowdown;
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
