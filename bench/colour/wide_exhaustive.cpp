// The long check of the 10-bit kernels: every kernel this CPU runs against the exact reference on
// every (Y, Cb, Cr) triple, for the fixed coefficients and each standard matrix. Prints a line per
// matrix and kernel and exits with status 1 at the first mismatch.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "colour/wide_conversion.h"

namespace {

using namespace tintora;

constexpr int kSamples = 1024;
// One Cb at a time: every (Cr, Y), Cr over the groups' rows and Y = 2j, 2j + 1 in group j's
// pixels.
constexpr std::size_t kPixels = std::size_t{kSamples} * kSamples;

}  // namespace

int main() {
    std::vector<std::uint16_t> groups(kPixels * 2);
    std::vector<std::uint8_t> want(kPixels * 3);
    std::vector<std::uint8_t> got(kPixels * 3);
    const auto kernels = wideConvertKernels();
    const auto start = std::chrono::steady_clock::now();
    for (const ColourMatrix& matrix : kColourMatrices) {
        const auto matrixStart = std::chrono::steady_clock::now();
        for (int cb = 0; cb < kSamples; ++cb) {
            for (int cr = 0; cr < kSamples; ++cr) {
                for (int y = 0; y < kSamples; ++y) {
                    const std::size_t p = static_cast<std::size_t>(cr) * kSamples + y;
                    if (y % 2 == 0) {
                        std::uint16_t* g = &groups[p * 2];
                        g[0] = static_cast<std::uint16_t>(cb);
                        g[1] = static_cast<std::uint16_t>(y);
                        g[2] = static_cast<std::uint16_t>(cr);
                        g[3] = static_cast<std::uint16_t>(y + 1);
                    }
                    const auto rgb = wideReferencePixel(matrix, y, cb, cr);
                    std::memcpy(&want[p * 3], rgb.data(), 3);
                }
            }
            for (const auto& kernel : kernels) {
                if (!kernel.supported)
                    continue;
                kernel.run(groups.data(), got.data(), kPixels, matrix);
                if (std::memcmp(got.data(), want.data(), want.size()) != 0) {
                    for (std::size_t p = 0; p < kPixels; ++p) {
                        if (std::memcmp(&got[p * 3], &want[p * 3], 3) != 0) {
                            std::printf(
                                "%s %s: MISMATCH at Y %zu Cb %d Cr %zu: got %d %d %d, want "
                                "%d %d %d\n",
                                std::string(matrix.settingsValue).c_str(), kernel.name,
                                p % kSamples, cb, p / kSamples, got[p * 3], got[p * 3 + 1],
                                got[p * 3 + 2], want[p * 3], want[p * 3 + 1], want[p * 3 + 2]);
                            return 1;
                        }
                    }
                }
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - matrixStart).count();
        for (const auto& kernel : kernels) {
            if (kernel.supported) {
                std::printf("%s %s: all %zu triples match the reference (%.0f s for the matrix)\n",
                            std::string(matrix.settingsValue).c_str(), kernel.name,
                            kPixels * kSamples, seconds);
            }
        }
        std::fflush(stdout);
    }
    const double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("every kernel matches on every triple of every matrix: %.0f s\n", total);
    return 0;
}
