// YUV4MPEG2 files: recognising one, reading its header (size, pixel format, frame rate) and
// finding where each frame's samples lie behind its own FRAME line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tintora {

// What every YUV4MPEG2 file starts with, the space included.
inline constexpr std::string_view kYuv4mpegMagic = "YUV4MPEG2 ";

// The most bytes a header or FRAME line may take with its '\n'. Writers put a handful of short
// tags there (well under 100 bytes); one page leaves room for long X comments and lets a file
// without a line end near its start be refused after one small read.
inline constexpr std::size_t kYuv4mpegMaxLineBytes = 4096;

// Whether bytes (a file's first bytes) start with kYuv4mpegMagic.
bool startsAsYuv4mpeg(std::string_view bytes);
// The same for a file's first bytes, read with pread; false when they cannot be read.
bool startsAsYuv4mpeg(int fd);

// A frame rate of numerator / denominator frames a second, both at least 1.
struct FrameRate {
    std::uint32_t numerator;
    std::uint32_t denominator;
    bool operator==(const FrameRate&) const = default;
};

struct Yuv4mpegHeader {
    std::int32_t width;
    std::int32_t height;
    // The pixel format's menu name: "I420", "I422", "I444", "Y800", "I010", "I210" or "I410".
    std::string_view formatName;
    // From the F tag; none when it is missing, malformed or has a 0.
    std::optional<FrameRate> rate;
    // Bytes of the header line with its '\n': where the first FRAME line starts.
    std::uint64_t bytes;
    bool operator==(const Yuv4mpegHeader&) const = default;
};

// Reads the header from bytes, a file's first bytes (only the first kYuv4mpegMaxLineBytes count).
// The header is kYuv4mpegMagic, then tags separated by spaces up to '\n': W<width>, H<height>,
// C<colour space>, F<numerator>:<denominator>; I, A, X and any other tags are passed over, as
// are empty ones. W and H are plain decimal digits. C may be 420jpeg, 420paldv, 420mpeg2 or 420
// (I420), 422 (I422), 444 (I444), mono (Y800), 420p10 (I010), 422p10 (I210) or 444p10 (I410); a
// header without one is I420. Throws Error(Yuv4mpegHeaderUnreadable) for a missing magic, no '\n'
// within the bound, a missing or malformed W or H, a size frameSizeAccepted refuses, or any
// other C.
Yuv4mpegHeader parseYuv4mpegHeader(std::string_view bytes);
// The same for the header of an open file, read with pread from its start.
Yuv4mpegHeader readYuv4mpegHeader(int fd);

// Where the frames of a YUV4MPEG2 file lie. Each frame is a line starting "FRAME", then '\n' or a
// space and parameters up to '\n' (within kYuv4mpegMaxLineBytes), then frameBytes bytes of
// samples. A frame counts when the file holds at least one of its sample bytes; the last may be
// cut short, its missing bytes reading as 255. Anything else where a FRAME line should start (or
// a line with no '\n') ends the frames; what is before it counts.
class Yuv4mpegFrames {
  public:
    // Scans the FRAME lines of the first fileLength bytes of fd from firstLine (the header's
    // bytes), once, with pread: in blocks that hold many lines when frames are small, one short
    // read a line when they are large. A run of frames whose lines are of one length is kept as one
    // entry, so a file of plain "FRAME\n" lines takes one whatever its frame count.
    Yuv4mpegFrames(int fd, std::uint64_t fileLength, std::uint64_t firstLine,
                   std::uint64_t frameBytes);

    // Frames the file holds, at least 1 as for a headerless file: a file without any frame shows
    // one that reads as 255 throughout.
    std::uint64_t frameCount() const;
    // Frames the file holds, 0 when it holds none.
    std::uint64_t framesHeld() const { return held_; }
    // Byte offset of the samples of frame frameNumber (from 1), or UINT64_MAX for a frame the file
    // does not hold (such a frame lies past the end of any file and reads as 255).
    std::uint64_t frameOffset(std::uint64_t frameNumber) const;
    // Bytes of the last frame the file lacks: 0 when it is whole or there is none.
    std::uint64_t missingBytes() const { return missing_; }
    // The offset just past the frames: bytes from here on (a line that is no FRAME line and what
    // follows) are not read.
    std::uint64_t endOffset() const { return end_; }

    // Runs of frames whose lines change length more often than this are not followed: the frames
    // end where the count of runs would pass it (a bound on memory for hostile files).
    static constexpr std::size_t kMaxRuns = std::size_t{1} << 20;

  private:
    // Frames firstFrame, firstFrame + 1, ... have their samples at firstOffset, firstOffset +
    // stride, ... up to the next run's first frame.
    struct Run {
        std::uint64_t firstFrame;
        std::uint64_t firstOffset;
        std::uint64_t stride;
    };
    std::vector<Run> runs_;
    std::uint64_t held_ = 0;
    std::uint64_t missing_ = 0;
    std::uint64_t end_ = 0;
};

}  // namespace tintora
