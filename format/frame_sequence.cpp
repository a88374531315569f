// Frames within a file: size texts, sizes from names, size candidates, steps and frame lists.
#include "format/frame_sequence.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "format/frame_geometry.h"

namespace tintora {

namespace {

// Compares the character itself, so no locale plays a part and a negative char is simply no digit.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the digits at text[pos..], advancing pos; none when there are none or they exceed 64 bits.
std::optional<std::uint64_t> readNumber(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    std::uint64_t value = 0;
    bool overflow = false;
    // The loop runs on after an overflow so that pos ends behind the whole run of digits; callers
    // look at the character there next.
    for (; pos < text.size() && isDigit(text[pos]); ++pos) {
        const auto digit = static_cast<std::uint64_t>(text[pos] - '0');
        // Tests whether value * 10 + digit would pass the limit before working it out. The flag
        // stays set even if a later, smaller digit would fit again.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
    }
    if (pos == start || overflow)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::pair<std::int64_t, std::int64_t>> parseSizeText(const std::string& text) {
    // Saturated just above the 32-bit range; none unless all digits.
    const auto decimal = [](std::string_view digits) -> std::optional<std::int64_t> {
        constexpr std::int64_t kCap = std::int64_t{INT32_MAX} + 1;
        if (digits.empty())
            return std::nullopt;
        std::int64_t value = 0;
        for (char c : digits) {
            if (!isDigit(c))
                return std::nullopt;
            // Capping at each digit keeps value at 2^31 or less, so the next multiplication cannot
            // overflow however long the text is: "4294967296" gives 2147483648.
            value = std::min(kCap, value * 10 + (c - '0'));
        }
        return value;
    };
    // Either case of the cross, as file names use both.
    const auto cross = text.find_first_of("xX");
    if (cross == std::string::npos)
        return std::nullopt;
    const std::string_view all(text);
    const auto width = decimal(all.substr(0, cross));
    // The split is at the first cross, so a second one falls into the height digits and is
    // refused: "10x20x30" gives none.
    const auto height = decimal(all.substr(cross + 1));
    if (!width || !height)
        return std::nullopt;
    return std::make_pair(*width, *height);
}

std::optional<FrameSize> sizeFromFileName(std::string_view name) {
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A token starts at a digit with no digit before it.
        if (!isDigit(name[i]) || (i > 0 && isDigit(name[i - 1])))
            continue;
        std::size_t pos = i;
        // pos runs ahead while i stays, so a failed token costs only its first digit. In
        // "0x1920x1080" the token 0 x 1920 is refused, then the scan reaches 1920 and finds 1920 x
        // 1080.
        const std::optional<std::uint64_t> width = readNumber(name, pos);
        if (pos >= name.size() || (name[pos] != 'x' && name[pos] != 'X'))
            continue;
        ++pos;
        // readNumber takes the whole run of digits, so no digit can follow an accepted height.
        const std::optional<std::uint64_t> height = readNumber(name, pos);
        // A token such as "0x1F" or "99999x99999" names no frame; a later one may.
        if (!width || !height || !frameSizeAccepted64(*width, *height))
            continue;
        return FrameSize{static_cast<std::int32_t>(*width), static_cast<std::int32_t>(*height)};
    }
    return std::nullopt;
}

std::optional<PixelOrder> pixelOrderFromFileName(std::string_view name) {
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    const auto inWord = [](char c) {
        // As unsigned, bytes beyond ASCII compare as 0x80 and up whether char is signed or not.
        const auto byte = static_cast<unsigned char>(c);
        return isDigit(c) || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
               byte >= 0x80;
    };
    for (std::size_t i = 0; i < name.size();) {
        if (!inWord(name[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < name.size() && inWord(name[end]))
            ++end;
        // Only whole words are looked up, the extension among them: "cap_nv12.yuv" tries "cap",
        // then "nv12", and stops there if that is known.
        if (const std::optional<PixelOrder> order = pixelOrderFromOption(name.substr(i, end - i)))
            return order;
        i = end;
    }
    return std::nullopt;
}

bool fitsWholeFrames(std::uint64_t fileLength, std::uint64_t frameBytes) {
    // The zero test guards the remainder, which is undefined for a divisor of 0.
    return frameBytes != 0 && fileLength % frameBytes == 0;
}

std::optional<FrameSize> sizeCandidate(std::string_view fileName, std::uint64_t fileLength,
                                       FrameSize shown, const PixelFormat& format) {
    // A length that fits settles it before the name is looked at, so a differing size token is
    // then ignored.
    if (fitsWholeFrames(fileLength, frameBytes(format, shown.width, shown.height)))
        return std::nullopt;
    // The name says what the file holds, even when its last frame is cut short.
    if (const std::optional<FrameSize> named = sizeFromFileName(fileName))
        return *named == shown ? std::nullopt : named;
    // Many small sizes fill the length of a large frame; the largest that does is the likeliest.
    std::optional<FrameSize> best;
    std::uint64_t bestBytes = 0;
    for (const FrameSize& size : kCandidateSizes) {
        const std::uint64_t bytes = frameBytes(format, size.width, size.height);
        // The strict comparison keeps the earlier size on a tie, and starting from 0 lets the
        // first fit in. For 4147200 bytes of UYVY, 720 x 576 fits five times and 1920 x 1080 once,
        // so the latter wins.
        if (fitsWholeFrames(fileLength, bytes) && bytes > bestBytes) {
            best = size;
            bestBytes = bytes;
        }
    }
    return best;
}

std::optional<FrameCandidate> frameCandidate(std::string_view fileName, std::uint64_t fileLength,
                                             FrameSize shown, PixelOrder order) {
    const std::optional<PixelOrder> named = pixelOrderFromFileName(fileName);
    const PixelOrder candidateOrder = named.value_or(order);
    const PixelFormat& format = pixelFormat(candidateOrder);
    // No size here can mean that the shown size fills the length in this format, that the name
    // gives that same size, or that nothing was found. The branch below tells the first two from
    // the last, since with a new format the shown size is still worth suggesting.
    std::optional<FrameSize> size = sizeCandidate(fileName, fileLength, shown, format);
    // In another format the size on show may be the one to open the file at.
    if (!size && candidateOrder != order &&
        (fitsWholeFrames(fileLength, frameBytes(format, shown.width, shown.height)) ||
         sizeFromFileName(fileName) == shown)) {
        size = shown;
    }
    if (!size)
        return std::nullopt;
    return FrameCandidate{*size, candidateOrder};
}

std::optional<std::uint64_t> stepFrame(std::uint64_t current, std::uint64_t count, FrameStep step) {
    std::uint64_t target = current;
    switch (step) {
        case FrameStep::Next:
            target = current < count ? current + 1 : current;
            break;
        case FrameStep::Previous:
            target = current > 1 ? current - 1 : current;
            break;
        case FrameStep::First:
            target = 1;
            break;
        case FrameStep::Last:
            target = count;
            break;
    }
    // Also covers a current or count outside the usual range: with count 0 no step leads anywhere,
    // and from frame 9 of 5 Previous gives 8 and is refused, while Last gives 5.
    if (target == current || target < 1 || target > count)
        return std::nullopt;
    return target;
}

FrameList::FrameList(bool all, std::vector<FrameRange> ranges) : all_(all) {
    // Sorted by first number, a range can only touch the run added last, so one pass merges them
    // all.
    std::sort(ranges.begin(), ranges.end(),
              [](const FrameRange& a, const FrameRange& b) { return a.first < b.first; });
    for (const FrameRange& r : ranges) {
        // The test for the largest number comes first because adding 1 to it would wrap to 0. The
        // 1 joins neighbours as well as overlaps: 3-4 and 5-9 become 3-9.
        if (!ranges_.empty() && (ranges_.back().last == std::numeric_limits<std::uint64_t>::max() ||
                                 r.first <= ranges_.back().last + 1)) {
            // The larger end is kept, as a range may lie inside the run: 1-9 followed by 2-3 stays
            // 1-9.
            ranges_.back().last = std::max(ranges_.back().last, r.last);
        } else {
            ranges_.push_back(r);
        }
    }
}

bool FrameList::several() const {
    // Relies on the merged runs: "1,1" is the single run 1-1 and selects one frame, while "1,2" is
    // 1-2 and selects two.
    return all_ || ranges_.size() > 1 ||
           (ranges_.size() == 1 && ranges_[0].first != ranges_[0].last);
}

std::vector<FrameRange> FrameList::within(std::uint64_t frameCount) const {
    if (all_)
        return frameCount == 0 ? std::vector<FrameRange>{}
                               : std::vector<FrameRange>{{1, frameCount}};
    std::vector<FrameRange> kept;
    for (const FrameRange& r : ranges_) {
        // The runs ascend, so those after this one start past the end too.
        if (r.first > frameCount)
            break;
        // Cuts a run that crosses the end: 1-3 and 8-12 in 10 frames give 1-3 and 8-10.
        kept.push_back({r.first, std::min(r.last, frameCount)});
    }
    return kept;
}

std::optional<std::uint64_t> FrameList::firstPast(std::uint64_t frameCount) const {
    if (all_)
        return std::nullopt;
    for (const FrameRange& r : ranges_) {
        // The first run reaching past the end holds the smallest such number: with 5 frames, 2-9
        // gives 6 and 8-9 gives 8. The sum cannot wrap, as r.last is larger than frameCount.
        if (r.last > frameCount)
            return std::max(r.first, frameCount + 1);
    }
    return std::nullopt;
}

std::optional<FrameList> parseFrameList(std::string_view text) {
    if (text == "all")
        return FrameList::all();
    std::vector<FrameRange> ranges;
    std::size_t pos = 0;
    while (true) {
        const std::optional<std::uint64_t> first = readNumber(text, pos);
        // Refuses an empty item as well as a zero, so empty text, "1," and "1,,2" all end here.
        if (!first || *first == 0)
            return std::nullopt;
        std::uint64_t last = *first;
        if (pos < text.size() && text[pos] == '-') {
            ++pos;
            const std::optional<std::uint64_t> end = readNumber(text, pos);
            // Equal ends are allowed, so "5-5" is the same as "5".
            if (!end || *end < *first)
                return std::nullopt;
            last = *end;
        }
        ranges.push_back({*first, last});
        // The text may end only right after an item; after a comma the loop goes back to
        // readNumber, which needs a digit.
        if (pos == text.size())
            break;
        if (text[pos] != ',')
            return std::nullopt;
        ++pos;
    }
    return FrameList::of(std::move(ranges));
}

}  // namespace tintora
