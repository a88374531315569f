// The counts the scopes draw (histograms of Y and of R, G, B; waveforms of Y and of R, G, B by
// column; the vectorscope's chroma pairs) and the colour-bar targets the vectorscope marks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/frame_statistics.h"
#include "colour/colour_matrix.h"
#include "format/pixel_format.h"

namespace tintora {

// The parts of ScopeCounts to gather, as bits: a window showing one scope asks for that one only.
enum ScopePart : unsigned {
    kHistogramCounts = 1,    // lumaHistogram and rgbHistogram
    kWaveformCounts = 2,     // lumaWaveform
    kParadeCounts = 4,       // rgbWaveform
    kVectorscopeCounts = 8,  // vectorscope
    kAllScopeCounts = 15,
};

// Bins of the waveforms' value axis and of each of the vectorscope's axes: a sample of `depth`
// bits falls in bin value >> (depth - 8), so that 10-bit samples are binned by fours.
inline constexpr int kScopeBins = 256;

struct ScopeCounts {
    // The samples' depth; lumaHistogram has a bin for each of their 2^depth values.
    int depth = 8;
    // The waveforms' column groups: frame column x counts in group x * columns / width.
    int columns = 0;
    // Pixels by Y value, and by the R, G and B of the conversion on show (256 bins each).
    std::vector<std::uint32_t> lumaHistogram;
    std::array<std::vector<std::uint32_t>, 3> rgbHistogram;
    // Pixels by column group and value bin, at [group * kScopeBins + bin]: of Y, and of R, G and B.
    std::vector<std::uint32_t> lumaWaveform;
    std::array<std::vector<std::uint32_t>, 3> rgbWaveform;
    // Pixels by the bins of the Cb and Cr samples that cover them, at [crBin * kScopeBins +
    // cbBin]; empty for a format without chroma samples.
    std::vector<std::uint32_t> vectorscope;

    bool operator==(const ScopeCounts&) const = default;
};

// The waveforms' column groups for a frame `width` pixels wide drawn `scopeWidth` pixels wide:
// one a column while the frame fits, scopeWidth groups of columns when it is wider.
int waveformColumns(std::int32_t width, int scopeWidth);

// A frame's statistics and its scopes' counts, gathered together.
struct FrameAnalysis {
    FrameStatistics statistics;
    ScopeCounts scopes;
};

// Gathers the statistics and the asked-for scope counts of frames of one format under one colour
// matrix.
class FrameAnalyser {
  public:
    // `parts` are ScopePart bits; `scopeWidth` the waveforms' width in screen pixels.
    FrameAnalyser(const PixelFormat& format, const ColourMatrix& matrix, unsigned parts,
                  int scopeWidth);

    // The width x height frame whose raw bytes (frameBytes of the format) start at `frame` and
    // whose conversion on show (R, G, B bytes a pixel, row after row) at `rgb`. A frame of many
    // pixels is shared among up to `threads` threads (0: one per core).
    FrameAnalysis analyse(const std::uint8_t* frame, const std::uint8_t* rgb, std::int32_t width,
                          std::int32_t height, unsigned threads = 0) const;

    // The same into `result`, whose counts' storage is used again: a caller analysing frame after
    // frame keeps one FrameAnalysis and spares the allocation and first touch of new pages.
    void analyseInto(const std::uint8_t* frame, const std::uint8_t* rgb, std::int32_t width,
                     std::int32_t height, FrameAnalysis& result, unsigned threads = 0) const;

    // The same on this thread by the portable code alone, pixel by pixel: the reference the fast
    // pass is checked against.
    FrameAnalysis analysePortable(const std::uint8_t* frame, const std::uint8_t* rgb,
                                  std::int32_t width, std::int32_t height) const;

    unsigned parts() const { return parts_; }

  private:
    PixelFormat format_;
    FrameStatistician statistician_;
    unsigned parts_;
    int scopeWidth_;
};

// A point of the vectorscope: Cb and Cr as 8-bit code values (128 the centre).
struct ChromaPoint {
    double cb;
    double cr;
};

// The colour bars the vectorscope marks, in the order of its targets.
enum class BarColour { Red, Magenta, Blue, Cyan, Green, Yellow };
inline constexpr std::size_t kBarColours = 6;

// Where the bars of `level` (0.75 or 1.0 of full amplitude: each of R', G', B' is 0 or `level`)
// fall under the matrix (BT.601 limited range for the fixed coefficients), in the order of
// BarColour: Cb = 128 + C x (B' - Y') / (2 (1 - Kb)) and Cr = 128 + C x (R' - Y') / (2 (1 - Kr)),
// C being 224 in limited range and 255 in full.
std::array<ChromaPoint, kBarColours> colourBarTargets(const ColourMatrix& matrix, double level);

}  // namespace tintora
