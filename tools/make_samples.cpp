// Writes deterministic 720 x 486 UYVY sample frames into a folder, for trying out the viewer.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 486;
constexpr double kPi = 3.14159265358979323846;

struct Yuv {
    int y;
    int cb;
    int cr;
};

std::uint8_t toByte(double value) {
    const long rounded = std::lround(value);
    return static_cast<std::uint8_t>(rounded < 0 ? 0 : (rounded > 255 ? 255 : rounded));
}

// BT.601 studio range: Y 16..235, Cb and Cr 16..240, from R, G, B in 0..1.
Yuv studioYuv(double r, double g, double b) {
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    const double cb = (b - y) / 1.772;
    const double cr = (r - y) / 1.402;
    return {toByte(16 + 219 * y), toByte(128 + 224 * cb), toByte(128 + 224 * cr)};
}

// Each group of two pixels takes Cb and Cr from its left pixel.
using PixelFunction = std::function<Yuv(int x, int y)>;

std::vector<std::uint8_t> makeFrame(const PixelFunction& pixel) {
    std::vector<std::uint8_t> frame;
    frame.reserve(static_cast<std::size_t>(kWidth) * kHeight * 2);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; x += 2) {
            const Yuv left = pixel(x, y);
            const Yuv right = pixel(x + 1, y);
            frame.push_back(static_cast<std::uint8_t>(left.cb));
            frame.push_back(static_cast<std::uint8_t>(left.y));
            frame.push_back(static_cast<std::uint8_t>(left.cr));
            frame.push_back(static_cast<std::uint8_t>(right.y));
        }
    }
    return frame;
}

// 75% bars: white, yellow, cyan, green, magenta, red, blue, black, 90 pixels each.
Yuv colourBars(int x, int) {
    static const int kBars[8][3] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0},
                                    {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
    const int* bar = kBars[x * 8 / kWidth];
    return studioYuv(0.75 * bar[0], 0.75 * bar[1], 0.75 * bar[2]);
}

// Luma from 16 at the left edge to 235 at the right, no colour.
Yuv lumaRamp(int x, int) {
    return {16 + (219 * x + (kWidth - 1) / 2) / (kWidth - 1), 128, 128};
}

// Mid grey with Cb rising to the right and Cr rising downwards, 16..240 each.
Yuv chromaSweep(int x, int y) {
    return {126, 16 + (224 * x + (kWidth - 1) / 2) / (kWidth - 1),
            16 + (224 * y + (kHeight - 1) / 2) / (kHeight - 1)};
}

// A circular zone plate: rings whose spacing shrinks with the distance from the centre.
Yuv zonePlate(int x, int y) {
    const double dx = x - kWidth / 2.0;
    const double dy = y - kHeight / 2.0;
    const double phase = kPi * (dx * dx + dy * dy) / kWidth;
    return {toByte(16 + 219 * (0.5 + 0.5 * std::cos(phase))), 128, 128};
}

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tintora-make-samples FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const struct {
        const char* name;
        PixelFunction pixel;
    } samples[] = {{"colour-bars.yuv", colourBars},
                   {"ramp.yuv", lumaRamp},
                   {"chroma-sweep.dt", chromaSweep},
                   {"zone-plate.yuv", zonePlate}};
    for (const auto& sample : samples) {
        if (!writeFile(folder / sample.name, makeFrame(sample.pixel))) {
            std::cerr << "tintora-make-samples: cannot write " << (folder / sample.name).string()
                      << '\n';
            return 1;
        }
    }
    return 0;
}
