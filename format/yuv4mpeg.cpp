// YUV4MPEG2 files: the header's tags and the places of the frames behind their FRAME lines.
#include "format/yuv4mpeg.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "base/error.h"
#include "base/file_input.h"
#include "format/frame_geometry.h"

namespace tintora {

namespace {

// Reads a YUV4MPEG2 stream in two steps. The header line is parsed first, giving the frame size,
// the pixel format's name, the rate and the offset just behind the line. Yuv4mpegFrames then walks
// the FRAME lines from such an offset, stepping over the samples, and keeps runs of evenly spaced
// frames instead of one offset a frame. frameOffset finds a frame by a search over those runs. A
// header that cannot be used throws, whereas a bad FRAME line just ends the walk.
constexpr std::string_view kFrameWord = "FRAME";

// A FRAME line is looked for in this many bytes first: plain lines and short parameters fit.
constexpr std::size_t kFirstLook = 64;

// Frames this small or smaller are scanned in blocks of kBlockBytes, many lines a read.
constexpr std::size_t kBlockBytes = 64 * 1024;
// At this limit of 16384 bytes a block still covers four lines: with plain 6-byte lines they start
// at 0, 16390, 32780 and 49170.
constexpr std::uint64_t kSmallFrameBytes = kBlockBytes / 4;

[[noreturn]] void refuse() {
    throw Error(ErrorKind::Yuv4mpegHeaderUnreadable);
}

// Plain decimal digits, at least one, within limit; anything else gives none.
std::optional<std::uint64_t> decimal(std::string_view text, std::uint64_t limit) {
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so the value is within limit before it is multiplied. The
        // limits used here fit in 32 bits, which keeps the next step from overflowing 64.
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

// Refuses the file where decimal gives none. Zero passes here and is left to frameSizeAccepted.
std::int32_t dimension(std::string_view text) {
    const auto value = decimal(text, std::numeric_limits<std::int32_t>::max());
    if (!value)
        refuse();
    return static_cast<std::int32_t>(*value);
}

// Takes "30000:1001" as 30000 over 1001. Unlike a bad dimension, a rate that is malformed or has a
// zero on either side gives none, and the file stays readable.
std::optional<FrameRate> frameRate(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();
    const auto numerator = decimal(text.substr(0, colon), kLimit);
    const auto denominator = decimal(text.substr(colon + 1), kLimit);
    if (!numerator || !denominator || *numerator == 0 || *denominator == 0)
        return std::nullopt;
    return FrameRate{static_cast<std::uint32_t>(*numerator),
                     static_cast<std::uint32_t>(*denominator)};
}

// The C tag's colour spaces and the formats they name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kColourSpaces = {{
    {"420jpeg", "I420"},
    {"420paldv", "I420"},
    {"420mpeg2", "I420"},
    {"420", "I420"},
    {"422", "I422"},
    {"444", "I444"},
    {"mono", "Y800"},
    {"420p10", "I010"},
    {"422p10", "I210"},
    {"444p10", "I410"},
}};

std::string_view formatOfColourSpace(std::string_view colourSpace) {
    for (const auto& [name, format] : kColourSpaces) {
        if (name == colourSpace)
            return format;
    }
    // Without a known format the size of a frame cannot be told, so an unknown name ends the parse
    // rather than falling back to I420.
    refuse();
}

// Bytes of a file read through a block that follows the reads: a read the block holds costs no
// system call.
class BlockReader {
  public:
    // A blockBytes of 0 makes each miss read just the bytes asked for. The descriptor is borrowed
    // and not closed here.
    BlockReader(int fd, std::uint64_t fileLength, std::size_t blockBytes)
        : fd_(fd), length_(fileLength), blockBytes_(blockBytes) {}

    // Up to count bytes from offset at (below the file's length), fewer where the file ends.
    std::string_view bytes(std::uint64_t at, std::size_t count) {
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, length_ - at));
        // Reads again unless the block holds the whole range. Nothing is held at first, so the
        // first request reads. A view returned earlier points into block_ and must not be used
        // after another call.
        if (at < start_ || at - start_ + count > held_) {
            const std::size_t want = static_cast<std::size_t>(
                std::min<std::uint64_t>(std::max(count, blockBytes_), length_ - at));
            if (block_.size() < want)
                block_.resize(want);
            start_ = at;
            held_ = blockAddressable(at, want)
                        ? readPaddedAt(fd_, block_.data(), want, static_cast<off_t>(at))
                        : 0;
        }
        const std::size_t offset = static_cast<std::size_t>(at - start_);
        // A read that got fewer bytes than wanted shortens the view, down to empty.
        return {reinterpret_cast<const char*>(block_.data()) + offset,
                std::min(count, held_ - offset)};
    }

  private:
    int fd_;
    std::uint64_t length_;
    std::size_t blockBytes_;
    std::vector<std::uint8_t> block_;
    std::uint64_t start_ = 0;
    std::size_t held_ = 0;
};

// Bytes of the FRAME line at offset at with its '\n', or none when no FRAME line starts there.
std::optional<std::size_t> frameLineBytes(BlockReader& reader, std::uint64_t at) {
    // The longer look is taken only when the first 64 bytes begin a FRAME line but hold no '\n'.
    for (const std::size_t look : {kFirstLook, kYuv4mpegMaxLineBytes}) {
        const std::string_view line = reader.bytes(at, look);
        // The line must be longer than the word, or the character after it could not be read
        // below.
        if (line.size() <= kFrameWord.size() || !line.starts_with(kFrameWord))
            return std::nullopt;
        const char after = line[kFrameWord.size()];
        if (after != '\n' && after != ' ')
            return std::nullopt;
        const std::size_t end = line.find('\n');
        if (end != std::string_view::npos)
            return end + 1;
        if (line.size() < look)
            return std::nullopt;  // the file ends within the line
    }
    return std::nullopt;
}

}  // namespace

bool startsAsYuv4mpeg(std::string_view bytes) {
    return bytes.starts_with(kYuv4mpegMagic);
}

bool startsAsYuv4mpeg(int fd) {
    std::array<std::uint8_t, kYuv4mpegMagic.size()> start{};
    // A file shorter than the magic fails on the count before any comparison.
    return readPaddedAt(fd, start.data(), start.size(), 0) == start.size() &&
           startsAsYuv4mpeg(
               std::string_view(reinterpret_cast<const char*>(start.data()), start.size()));
}

Yuv4mpegHeader parseYuv4mpegHeader(std::string_view bytes) {
    // Cutting first means a '\n' beyond the limit is not found, and the header is refused.
    bytes = bytes.substr(0, kYuv4mpegMaxLineBytes);
    const std::size_t end = bytes.find('\n');
    if (!startsAsYuv4mpeg(bytes) || end == std::string_view::npos)
        refuse();
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
    // Stands when the header has no C tag.
    std::string_view format = "I420";
    std::optional<FrameRate> rate;
    std::string_view tags = bytes.substr(kYuv4mpegMagic.size(), end - kYuv4mpegMagic.size());
    while (!tags.empty()) {
        const std::size_t space = tags.find(' ');
        const std::string_view tag = tags.substr(0, space);
        tags = space == std::string_view::npos ? std::string_view() : tags.substr(space + 1);
        // Two spaces in a row leave an empty tag, on which front() would be undefined.
        if (tag.empty())
            continue;
        const std::string_view value = tag.substr(1);
        switch (tag.front()) {
            case 'W':
                width = dimension(value);
                break;
            case 'H':
                height = dimension(value);
                break;
            case 'C':
                format = formatOfColourSpace(value);
                break;
            case 'F':
                // The last of repeated tags wins, so a later unreadable F clears an earlier rate.
                rate = frameRate(value);
                break;
            default:
                break;
        }
    }
    if (!width || !height || !frameSizeAccepted(*width, *height))
        refuse();
    // The format's name views a literal and not `bytes`, so the caller's buffer may go away, as it
    // does in readYuv4mpegHeader.
    return {*width, *height, format, rate, end + 1};
}

Yuv4mpegHeader readYuv4mpegHeader(int fd) {
    std::vector<std::uint8_t> start(kYuv4mpegMaxLineBytes);
    const std::size_t got = readPaddedAt(fd, start.data(), start.size(), 0);
    return parseYuv4mpegHeader(std::string_view(reinterpret_cast<const char*>(start.data()), got));
}

Yuv4mpegFrames::Yuv4mpegFrames(int fd, std::uint64_t fileLength, std::uint64_t firstLine,
                               std::uint64_t frameBytes)
    : end_(std::min(firstLine, fileLength)) {
    BlockReader reader(fd, fileLength, frameBytes <= kSmallFrameBytes ? kBlockBytes : 0);
    std::uint64_t at = firstLine;
    std::size_t runLineBytes = 0;
    while (at < fileLength) {
        const auto line = frameLineBytes(reader, at);
        if (!line)
            break;
        const std::uint64_t samples = at + *line;
        if (samples >= fileLength)
            break;  // a frame line with no sample after it
        // Equal line lengths mean equal strides, so a run lasts until the length changes. With
        // 24-byte frames and 6-byte lines from offset 50, the run starts at 56 with stride 30, and
        // frame 3 lies at 56 + 2 * 30 = 116.
        if (runs_.empty() || *line != runLineBytes) {
            // The walk stops at the run limit, and frames behind it are not counted.
            if (runs_.size() == kMaxRuns)
                break;
            runs_.push_back({held_ + 1, samples, frameBytes + *line});
            runLineBytes = *line;
        }
        ++held_;
        const std::uint64_t left = fileLength - samples;
        // The last frame counts even when cut short, with the shortfall kept in missing_; an exact
        // fit leaves 0 there.
        if (left <= frameBytes) {
            missing_ = frameBytes - left;
            end_ = fileLength;
            break;
        }
        at = samples + frameBytes;
        // Moves only past whole frames, so bytes behind them that start no FRAME line stay outside
        // end_.
        end_ = at;
    }
}

std::uint64_t Yuv4mpegFrames::frameCount() const {
    // A file without a frame still counts as one, though frameOffset has no place for it.
    return std::max<std::uint64_t>(held_, 1);
}

std::uint64_t Yuv4mpegFrames::frameOffset(std::uint64_t frameNumber) const {
    // Frames are numbered from 1, and the largest 64-bit value stands for a frame not held.
    if (frameNumber < 1 || frameNumber > held_)
        return std::numeric_limits<std::uint64_t>::max();
    const auto after = std::upper_bound(
        runs_.begin(), runs_.end(), frameNumber,
        [](std::uint64_t number, const Run& run) { return number < run.firstFrame; });
    // The run before the first one that starts later holds the frame. It exists because the first
    // run starts at frame 1. With runs starting at frames 1 and 4, frame 3 falls in the first.
    const Run& run = *(after - 1);
    return run.firstOffset + (frameNumber - run.firstFrame) * run.stride;
}

}  // namespace tintora
