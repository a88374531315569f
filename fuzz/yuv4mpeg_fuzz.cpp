// Fuzzes the YUV4MPEG2 reader: fuzzed file bytes through the magic check, the header and the frame
// scan, each checked against a model written here over the bytes in memory.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "format/frame_geometry.h"
#include "format/yuv4mpeg.h"

namespace {

using tintora::FrameRate;
using tintora::Yuv4mpegHeader;

void fail(const char* what) {
    std::fprintf(stderr, "yuv4mpeg_fuzz: %s\n", what);
    std::abort();
}

// A file in memory that the reader reads through its descriptor.
struct MemoryFile {
    // One object serves all inputs of the process, so set() has to replace the contents completely
    // each time.
    int fd = -1;
    MemoryFile() {
        fd = ::memfd_create("tintora-y4m", 0);
        if (fd < 0)
            fail("memfd_create failed");
    }
    void set(const std::string& bytes) const {
        // Emptying the file first keeps the tail of a longer earlier input from showing behind a
        // shorter new one.
        if (::ftruncate(fd, 0) != 0)
            fail("ftruncate failed");
        // A short write counts as a failure too, because the models compare against all of the
        // bytes. Writing at offset 0 with pwrite leaves the descriptor's own file position alone.
        if (!bytes.empty() &&
            ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
            fail("pwrite failed");
        }
    }
};

// Plain decimal digits within limit.
std::optional<std::uint64_t> digits(const std::string& text, std::uint64_t limit) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // Long runs of digits pass 64 bits: compare as text against the limit's digits instead.
    const std::string most = std::to_string(limit);
    // For zeros alone the search gives npos, the min turns that into the text's size, and trimmed
    // is empty, which stands for 0. Without leading zeros, numbers of equal length sort as text
    // just as they do by value: against 2147483647, "2147483648" is refused and "0002147483647"
    // passes. What remains is within limit, so std::stoull cannot overflow.
    const std::string trimmed = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    if (trimmed.size() > most.size() || (trimmed.size() == most.size() && trimmed > most))
        return std::nullopt;
    return trimmed.empty() ? 0 : std::stoull(trimmed);
}

// The header as the format has it: the magic, space-separated tags, '\n' within 4096 bytes.
std::optional<Yuv4mpegHeader> modelHeader(const std::string& file) {
    // The newline may be the last of these 4096 bytes, at index 4095, but no later. A shorter file
    // is simply taken whole.
    const std::string start = file.substr(0, 4096);
    const std::size_t end = start.find('\n');
    if (start.rfind("YUV4MPEG2 ", 0) != 0 || end == std::string::npos)
        return std::nullopt;
    std::vector<std::string> tags;
    std::string tag;
    // Index 10 is the first byte after the magic and its space, and the magic holds no newline, so
    // end is at least 10. Running up to and including end stores the last tag: "W4 H2" gives "W4"
    // and "H2". Two spaces in a row give an empty tag, which the next loop skips.
    for (std::size_t i = 10; i <= end; ++i) {
        if (i == end || start[i] == ' ') {
            tags.push_back(tag);
            tag.clear();
        } else {
            tag += start[i];
        }
    }
    std::optional<std::uint64_t> width;
    std::optional<std::uint64_t> height;
    std::string_view format = "I420";
    std::optional<FrameRate> rate;
    const std::vector<std::pair<std::string, std::string_view>> spaces = {
        {"420jpeg", "I420"}, {"420paldv", "I420"}, {"420mpeg2", "I420"}, {"420", "I420"},
        {"422", "I422"},     {"444", "I444"},      {"mono", "Y800"},     {"420p10", "I010"},
        {"422p10", "I210"},  {"444p10", "I410"}};
    // Tags apply in order, so a later one replaces an earlier one of the same letter. A bad W, H
    // or C refuses the whole header, a bad F only leaves it without a rate, and other letters are
    // ignored.
    for (const std::string& t : tags) {
        if (t.empty())
            continue;
        const std::string value = t.substr(1);
        if (t[0] == 'W' || t[0] == 'H') {
            // Zero is let through here and refused only after the last tag, so "W0 W4" ends as a
            // width of 4.
            const auto number = digits(value, std::numeric_limits<std::int32_t>::max());
            if (!number)
                return std::nullopt;
            (t[0] == 'W' ? width : height) = number;
        } else if (t[0] == 'C') {
            const auto known = std::find_if(spaces.begin(), spaces.end(),
                                            [&](const auto& row) { return row.first == value; });
            if (known == spaces.end())
                return std::nullopt;
            format = known->second;
        } else if (t[0] == 'F') {
            // "F30000:1001" gives a rate. "F25" has no colon and "F0:0" has zeros, so both give
            // none and also clear a rate set by an earlier F tag.
            const std::size_t colon = value.find(':');
            const auto numerator = digits(value.substr(0, colon), 0xFFFFFFFFu);
            const auto denominator = colon == std::string::npos
                                         ? std::nullopt
                                         : digits(value.substr(colon + 1), 0xFFFFFFFFu);
            rate =
                numerator && denominator && *numerator != 0 && *denominator != 0
                    ? std::optional<FrameRate>(FrameRate{static_cast<std::uint32_t>(*numerator),
                                                         static_cast<std::uint32_t>(*denominator)})
                    : std::nullopt;
        }
    }
    // Width and height are each below 2^31, so the product times 3 stays under 2^64 and cannot
    // wrap before it is compared. The factor 3 applies whatever the format.
    if (!width || !height || *width == 0 || *height == 0 || *width * *height * 3 > 0x7FFFFFFFu)
        return std::nullopt;
    return Yuv4mpegHeader{static_cast<std::int32_t>(*width), static_cast<std::int32_t>(*height),
                          format, rate, end + 1};
}

// Frame bytes of the header's format, from the table of formats.
std::uint64_t modelFrameBytes(const Yuv4mpegHeader& header) {
    const std::uint64_t w = static_cast<std::uint64_t>(header.width);
    const std::uint64_t h = static_cast<std::uint64_t>(header.height);
    // Halved chroma sides round up. A 5x3 I420 frame has 3x2 chroma planes, so it takes 15 + 2 * 6
    // = 27 bytes, and I422 takes 15 + 2 * 9 = 33.
    const std::uint64_t cw = (w + 1) / 2;
    const std::uint64_t ch = (h + 1) / 2;
    const std::string_view name = header.formatName;
    const std::uint64_t eightBit = name == "I420" || name == "I010"   ? w * h + 2 * cw * ch
                                   : name == "I422" || name == "I210" ? w * h + 2 * cw * h
                                   : name == "I444" || name == "I410" ? 3 * w * h
                                                                      : w * h;
    // The 10-bit formats store each sample in two bytes, so a 5x3 I010 frame takes 54.
    return name == "I010" || name == "I210" || name == "I410" ? 2 * eightBit : eightBit;
}

// An offset is that of a frame's first sample byte, after its FRAME line. missing is what the last
// frame lacks, and end is where the last frame stops, cut at the file's length.
struct ModelFrames {
    std::vector<std::uint64_t> offsets;
    std::uint64_t missing = 0;
    std::uint64_t end = 0;
};

// Frame after frame: a FRAME line ('\n' or a space after the word, '\n' within 4096 bytes of the
// bytes the file really holds), then frameBytes of samples of which at least one is within length.
ModelFrames modelFrames(const std::string& file, std::uint64_t length, std::uint64_t first,
                        std::uint64_t frameBytes) {
    ModelFrames model;
    model.end = std::min(first, length);
    std::uint64_t at = first;
    // Both bounds are needed: length may be larger than the bytes really held, and substr throws
    // when at lies past the end of file.
    while (at < length && at < file.size()) {
        const std::string line = file.substr(at, 4096);
        const std::size_t newline = line.find('\n');
        // The size check must come before line[5] is read. "FRAME\n" and "FRAME Ip\n" pass, while
        // "FRAMES\n" ends the scan.
        if (line.rfind("FRAME", 0) != 0 || line.size() < 6 || (line[5] != '\n' && line[5] != ' ') ||
            newline == std::string::npos) {
            break;
        }
        const std::uint64_t samples = at + newline + 1;
        // A FRAME line with no sample byte after it is not a frame, and end stays where the frame
        // before it stopped.
        if (samples >= length)
            break;
        model.offsets.push_back(samples);
        // With 100 frame bytes and 60 left, the frame still counts and 40 are missing. An exact
        // fit also ends here, with none missing.
        if (length - samples <= frameBytes) {
            model.missing = frameBytes - (length - samples);
            model.end = length;
            break;
        }
        // Even with frameBytes at 0 this moves past the FRAME line, at least 6 bytes, so the loop
        // ends.
        at = samples + frameBytes;
        model.end = at;
    }
    return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MemoryFile memoryFile;
    FuzzedDataProvider provider(data, size);
    // 0: the frame bytes of the header's format; else these, small or past the block scan's limit.
    const auto frameBytesChoice = provider.ConsumeIntegralInRange<std::uint32_t>(0, 40000);
    // Where the frames start when the header is refused.
    const auto firstChoice = provider.ConsumeIntegralInRange<std::uint16_t>(0, 8192);
    // Bytes the file is said to hold beyond those it does, as when it shrinks after its length
    // was taken.
    const auto phantom = provider.ConsumeIntegralInRange<std::uint32_t>(0, 3) == 3
                             ? provider.ConsumeIntegralInRange<std::uint32_t>(1, 100000)
                             : 0;
    // The provider takes integers from the end of the input, so the file's bytes are the front of
    // it and a real video file works as a seed.
    const std::string file = provider.ConsumeRemainingBytesAsString();
    memoryFile.set(file);
    const int fd = memoryFile.fd;

    if (tintora::startsAsYuv4mpeg(fd) != (file.rfind("YUV4MPEG2 ", 0) == 0) ||
        tintora::startsAsYuv4mpeg(file) != (file.rfind("YUV4MPEG2 ", 0) == 0)) {
        fail("startsAsYuv4mpeg disagrees with the magic");
    }

    const std::optional<Yuv4mpegHeader> expected = modelHeader(file);
    std::optional<Yuv4mpegHeader> header;
    try {
        header = tintora::readYuv4mpegHeader(fd);
    } catch (const tintora::Error& e) {
        if (e.kind() != tintora::ErrorKind::Yuv4mpegHeaderUnreadable)
            fail("a header refusal of another kind");
    }
    // Both sides are optional, so this also catches a header that only one of them refuses.
    if (header != expected)
        fail("header differs from the model");
    try {
        if (tintora::parseYuv4mpegHeader(file) != *header)
            fail("the header of the bytes differs from the file's");
    } catch (const tintora::Error&) {
        if (header)
            fail("the bytes' header is refused where the file's is read");
    }
    if (header && !tintora::frameSizeAccepted(header->width, header->height))
        fail("a header gives a size that is refused");

    // A fuzzed start lets the frame scan run even when the header is refused, and it may lie past
    // the end of the file.
    const std::uint64_t first = header ? header->bytes : firstChoice;
    const std::uint64_t frameBytes = frameBytesChoice != 0 ? frameBytesChoice
                                     : header              ? modelFrameBytes(*header)
                                                           : 0;
    const std::uint64_t length = file.size() + phantom;
    const tintora::Yuv4mpegFrames frames(fd, length, first, frameBytes);
    const ModelFrames model = modelFrames(file, length, first, frameBytes);
    // frameCount() is at least 1 even when no frame is held, while framesHeld() gives the true
    // number.
    if (frames.framesHeld() != model.offsets.size() ||
        frames.frameCount() != std::max<std::uint64_t>(1, model.offsets.size())) {
        fail("frame count differs from the model");
    }
    // The reader numbers frames from 1, the model's vector from 0.
    for (std::size_t k = 1; k <= model.offsets.size(); ++k) {
        if (frames.frameOffset(k) != model.offsets[k - 1])
            fail("frame offset differs from the model");
    }
    constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
    if (frames.frameOffset(0) != kNone || frames.frameOffset(model.offsets.size() + 1) != kNone ||
        frames.frameOffset(kNone) != kNone) {
        fail("a frame the file does not hold has an offset");
    }
    if (frames.missingBytes() != model.missing || frames.endOffset() != model.end)
        fail("missing bytes or the frames' end differ from the model");
    return 0;
}
