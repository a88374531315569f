// Frames within a file: sizes read from size texts and file names, the size candidates for a
// length that does not fit, steps between frames, and lists of frame numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/pixel_format.h"

namespace tintora {

struct FrameSize {
    std::int32_t width, height;
    bool operator==(const FrameSize&) const = default;
};

// Parses "WIDTHxHEIGHT": two runs of plain decimal digits (no sign, no spaces, no hexadecimal)
// joined by an "x" or "X". Gives no value for any other text. Numbers beyond the 32-bit range
// come out as 2^31, so that checkFrameSize refuses them without overflowing.
std::optional<std::pair<std::int64_t, std::int64_t>> parseSizeText(const std::string& text);

// The size a "WxH" token in a file name gives: decimal digits, "x" or "X", decimal digits, with
// no digit just before or after it (e.g. "clip_1920x1080_50.yuv" gives 1920 x 1080). The first
// such token of the name's last path component that names a size counts: one with a 0, or a frame
// too large to hold (see checkFrameSize), is passed over.
std::optional<FrameSize> sizeFromFileName(std::string_view name);

// The format a name token of the file name's last path component names: a run of letters and
// digits, bounded by other characters or the ends of the name, that pixelOrderFromOption knows
// (e.g. "clip_1920x1080_nv12.yuv" gives NV12, "cap.UYVY" UYVY). Bytes beyond ASCII count as
// letters, so a token within a word of another script is none. The first such token counts.
std::optional<PixelOrder> pixelOrderFromFileName(std::string_view name);

// The sizes tried when a file's length is not a whole number of frames; on a tie the earlier wins.
inline constexpr FrameSize kCandidateSizes[] = {
    {720, 486},   {720, 480},   {720, 576},   {1280, 720}, {1920, 1080}, {2048, 1080},
    {3840, 2160}, {4096, 2160}, {7680, 4320}, {640, 480},  {352, 288},   {176, 144},
};

// Whether fileLength is a whole number of frames of frameBytes each (an empty file is).
bool fitsWholeFrames(std::uint64_t fileLength, std::uint64_t frameBytes);

// The size to suggest for a file of fileLength bytes shown at `shown`, when its length is not a
// whole number of frames of that size (none otherwise, so none for an empty file): the size of the
// name's token whether or not its frames fill the length, none when that is the size on show; with
// no token, of the sizes of kCandidateSizes whose frames fill the length exactly, the one with the
// largest frame (the fewest frames), none when no size fits. Frames are of the given format.
std::optional<FrameSize> sizeCandidate(std::string_view fileName, std::uint64_t fileLength,
                                       FrameSize shown,
                                       const PixelFormat& format = pixelFormat(PixelOrder::Uyvy));

// A size to suggest together with the format it holds frames of.
struct FrameCandidate {
    FrameSize size;
    PixelOrder order;
    bool operator==(const FrameCandidate&) const = default;
};

// What to suggest for a file of fileLength bytes shown at `shown` in `order`. With no format
// token in the name, or one naming `order`, the sizeCandidate in that order. With a token naming
// another format: sizeCandidate's size in that format, or else the size on show when its frames
// fill the length in that format or the name's size token names it; with that format.
std::optional<FrameCandidate> frameCandidate(std::string_view fileName, std::uint64_t fileLength,
                                             FrameSize shown, PixelOrder order);

// A step through the frames of a file.
enum class FrameStep { Next, Previous, First, Last };

// The frame a step leads to from `current` among frames 1..count, or none when it would leave
// them or not move at all (the next of the last frame, the first when on it, and so on).
std::optional<std::uint64_t> stepFrame(std::uint64_t current, std::uint64_t count, FrameStep step);

// A run of frame numbers first..last, both from 1.
struct FrameRange {
    std::uint64_t first, last;
    bool operator==(const FrameRange&) const = default;
};

// Which frames of a file to take: all of them, or listed numbers and ranges.
class FrameList {
  public:
    static FrameList all() { return FrameList(true, {}); }
    static FrameList of(std::vector<FrameRange> ranges) { return FrameList(false, ranges); }

    bool isAll() const { return all_; }
    // Whether the list can select more than one frame: `all`, or more than one number.
    bool several() const;
    // The selected frames that a file of frameCount frames holds: sorted, merged, ascending runs.
    std::vector<FrameRange> within(std::uint64_t frameCount) const;
    // The smallest listed number past frameCount, if any.
    std::optional<std::uint64_t> firstPast(std::uint64_t frameCount) const;

  private:
    FrameList(bool all, std::vector<FrameRange> ranges);
    bool all_;
    std::vector<FrameRange> ranges_;  // sorted and merged
};

// Reads "all", or comma-separated numbers and ranges "a-b" (1 <= a <= b), e.g. "1,3,5-9". Nothing
// else is accepted: no spaces, empty items, zero, signs or numbers beyond 64 bits.
std::optional<FrameList> parseFrameList(std::string_view text);

}  // namespace tintora
