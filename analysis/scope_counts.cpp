// The scopes' counts of a frame, gathered beside its statistics, and the colour-bar targets.
#include "analysis/scope_counts.h"

#include <algorithm>

#include "format/pixel_sample.h"

namespace tintora {

int waveformColumns(std::int32_t width, int scopeWidth) {
    return std::max(1, std::min(static_cast<int>(width), scopeWidth));
}

FrameAnalyser::FrameAnalyser(const PixelFormat& format, const ColourMatrix& matrix, unsigned parts,
                             int scopeWidth)
    : format_(format), statistician_(format, matrix), parts_(parts), scopeWidth_(scopeWidth) {}

FrameAnalysis FrameAnalyser::analyse(const std::uint8_t* frame, const std::uint8_t* rgb,
                                     std::int32_t width, std::int32_t height,
                                     unsigned threads) const {
    FrameAnalysis result;
    result.statistics = statistician_.measure(frame, width, height, threads);
    ScopeCounts& counts = result.scopes;
    counts.depth = format_.depth;
    counts.columns = waveformColumns(width, scopeWidth_);
    const bool histogram = (parts_ & kHistogramCounts) != 0;
    const bool waveform = (parts_ & kWaveformCounts) != 0;
    const bool parade = (parts_ & kParadeCounts) != 0;
    const bool vector = (parts_ & kVectorscopeCounts) != 0 && holdsChroma(format_);
    const auto groupBins = static_cast<std::size_t>(counts.columns) * kScopeBins;
    if (histogram) {
        counts.lumaHistogram.assign(std::size_t{1} << format_.depth, 0);
        for (auto& channel : counts.rgbHistogram) {
            channel.assign(256, 0);
        }
    }
    if (waveform) {
        counts.lumaWaveform.assign(groupBins, 0);
    }
    if (parade) {
        for (auto& channel : counts.rgbWaveform) {
            channel.assign(groupBins, 0);
        }
    }
    if (vector) {
        counts.vectorscope.assign(std::size_t{kScopeBins} * kScopeBins, 0);
    }
    if (width <= 0 || height <= 0 || (!histogram && !waveform && !parade && !vector)) {
        return result;
    }
    const int binShift = format_.depth - 8;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::size_t group = static_cast<std::size_t>(x) *
                                      static_cast<std::size_t>(counts.columns) /
                                      static_cast<std::size_t>(width);
            const std::uint8_t* pixel =
                rgb + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)) *
                          3;
            if (histogram || waveform || vector) {
                const PixelSample sample = pixelSample(format_, frame, width, height, x, y);
                if (histogram) {
                    ++counts.lumaHistogram[static_cast<std::size_t>(sample.y)];
                }
                if (waveform) {
                    ++counts.lumaWaveform[group * kScopeBins +
                                          static_cast<std::size_t>(sample.y >> binShift)];
                }
                if (vector) {
                    ++counts.vectorscope[static_cast<std::size_t>(sample.cr >> binShift) *
                                             kScopeBins +
                                         static_cast<std::size_t>(sample.cb >> binShift)];
                }
            }
            for (std::size_t c = 0; c < 3; ++c) {
                if (histogram) {
                    ++counts.rgbHistogram[c][pixel[c]];
                }
                if (parade) {
                    ++counts.rgbWaveform[c][group * kScopeBins + pixel[c]];
                }
            }
        }
    }
    return result;
}

std::array<ChromaPoint, kBarColours> colourBarTargets(const ColourMatrix& matrix, double level) {
    const ColourMatrix& shown =
        matrix.fixed() ? colourMatrix(ColourMatrixId::Bt601Limited) : matrix;
    const double scale = static_cast<double>(shown.weights.scale);
    const double kr = static_cast<double>(shown.weights.red) / scale;
    const double kb = static_cast<double>(shown.weights.blue) / scale;
    const double span = shown.range == ColourRange::Limited ? 224.0 : 255.0;
    // R', G', B' of each bar, in the order of BarColour.
    static constexpr int kBars[kBarColours][3] = {{1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                                  {0, 1, 1}, {0, 1, 0}, {1, 1, 0}};
    std::array<ChromaPoint, kBarColours> targets{};
    for (std::size_t i = 0; i < kBarColours; ++i) {
        const double r = level * kBars[i][0];
        const double g = level * kBars[i][1];
        const double b = level * kBars[i][2];
        const double luma = kr * r + (1.0 - kr - kb) * g + kb * b;
        targets[i] = {128.0 + span * (b - luma) / (2.0 * (1.0 - kb)),
                      128.0 + span * (r - luma) / (2.0 * (1.0 - kr))};
    }
    return targets;
}

}  // namespace tintora
