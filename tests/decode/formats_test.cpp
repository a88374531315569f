// Frames of the planar, semi-planar and 10-bit formats worked out by hand: each format's layout,
// its subsampling, odd sizes, a short last frame, 10-bit values at both ends, bits a word holds
// beside its sample and v210's row padding, decoded whole, in slices and in parts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "colour/conversion.h"
#include "decode/decode_frame.h"
#include "decode/sliced_decode.h"
#include "format/pixel_format.h"
#include "support/test_files.h"

namespace tintora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<std::uint8_t, 3>;

// Pixels whose colours are known: Y, Cb and Cr, and R, G, B.
struct Known {
    std::uint8_t y, cb, cr;
    Rgb rgb;
};
constexpr Known kA{145, 54, 34, {13, 237, 13}};
constexpr Known kB{49, 82, 202, {152, 12, 0}};
constexpr Known kC{100, 106, 145, {123, 95, 60}};
constexpr Known kD{0, 0, 0, {0, 135, 0}};
constexpr Known kE{255, 255, 255, {255, 120, 255}};
constexpr Known kF{16, 128, 128, {16, 16, 16}};

// With Cb = Cr = 255 (a frame cut short inside its Y plane), R = Y + 178.05, G = Y - 134.37 and
// B = Y + 224.87, truncated and limited: Y 150, 180, 200 and 255 give these.
constexpr Rgb kCut150{255, 15, 255};
constexpr Rgb kCut180{255, 45, 255};
constexpr Rgb kCut200{255, 65, 255};
constexpr Rgb kAll255{255, 120, 255};

constexpr Rgb grey(int y) {
    return {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y),
            static_cast<std::uint8_t>(y)};
}

// The planes of one frame as written by hand: Y, and the Cb and Cr samples in their own rows.
struct Planes {
    Bytes y, cb, cr;
};

// The file bytes of one frame of the given format from its planes, in the layout of the format's
// table: the Y plane, then the Cb and Cr planes (YV12: Cr first) or the pairs Cb Cr (NV21: Cr Cb).
Bytes laidOut(PixelOrder order, const Planes& planes) {
    Bytes bytes = planes.y;
    const auto append = [&](const Bytes& plane) {
        bytes.insert(bytes.end(), plane.begin(), plane.end());
    };
    const auto pairs = [&](const Bytes& first, const Bytes& second) {
        for (std::size_t i = 0; i < first.size(); ++i) {
            bytes.push_back(first[i]);
            bytes.push_back(second[i]);
        }
    };
    switch (order) {
        case PixelOrder::Yv12:
            append(planes.cr);
            append(planes.cb);
            break;
        case PixelOrder::Nv12:
            pairs(planes.cb, planes.cr);
            break;
        case PixelOrder::Nv21:
            pairs(planes.cr, planes.cb);
            break;
        default:
            append(planes.cb);
            append(planes.cr);
            break;
    }
    return bytes;
}

// 5 x 3 in 4:2:0: chroma blocks of 2 x 2, 1 x 2, 2 x 1 and 1 x 1 pixels, each block's pixels with
// the Y of a known pixel whose chroma the block has.
const Planes kBlocks420 = {{145, 145, 49, 49, 100,  //
                            145, 145, 49, 49, 100,  //
                            0, 0, 255, 255, 16},
                           {54, 82, 106, 0, 255, 128},
                           {34, 202, 145, 0, 255, 128}};
const std::vector<Rgb> kBlocks420Rgb = {kA.rgb, kA.rgb, kB.rgb, kB.rgb, kC.rgb,  //
                                        kA.rgb, kA.rgb, kB.rgb, kB.rgb, kC.rgb,  //
                                        kD.rgb, kD.rgb, kE.rgb, kE.rgb, kF.rgb};

// 5 x 3 in 4:2:2: chroma pairs of every row.
const Planes kPairs422 = {{145, 145, 49, 49, 100,  //
                           0, 0, 255, 255, 16,     //
                           16, 16, 100, 100, 145},
                          {54, 82, 106, 0, 255, 128, 128, 106, 54},
                          {34, 202, 145, 0, 255, 128, 128, 145, 34}};
const std::vector<Rgb> kPairs422Rgb = {kA.rgb, kA.rgb, kB.rgb, kB.rgb, kC.rgb,  //
                                       kD.rgb, kD.rgb, kE.rgb, kE.rgb, kF.rgb,  //
                                       kF.rgb, kF.rgb, kC.rgb, kC.rgb, kA.rgb};

// 5 x 3 in 4:4:4: every pixel a known pixel of its own, A to F over and over.
const Planes kOwn444 = {{145, 49, 100, 0, 255, 16, 145, 49, 100, 0, 255, 16, 145, 49, 100},
                        {54, 82, 106, 0, 255, 128, 54, 82, 106, 0, 255, 128, 54, 82, 106},
                        {34, 202, 145, 0, 255, 128, 34, 202, 145, 0, 255, 128, 34, 202, 145}};
const std::vector<Rgb> kOwn444Rgb = {kA.rgb, kB.rgb, kC.rgb, kD.rgb, kE.rgb, kF.rgb, kA.rgb, kB.rgb,
                                     kC.rgb, kD.rgb, kE.rgb, kF.rgb, kA.rgb, kB.rgb, kC.rgb};

// Y 10, 20, ..., 150 with grey chroma: R = G = B = Y, so each pixel shows where its Y lies.
Bytes ramp() {
    Bytes y;
    for (int i = 1; i <= 15; ++i)
        y.push_back(static_cast<std::uint8_t>(10 * i));
    return y;
}
std::vector<Rgb> rampRgb() {
    std::vector<Rgb> rgb;
    for (int i = 1; i <= 15; ++i)
        rgb.push_back(grey(10 * i));
    return rgb;
}
Planes greyRamp(std::size_t chromaSamples) {
    return {ramp(), Bytes(chromaSamples, 128), Bytes(chromaSamples, 128)};
}

// A second frame of which the file holds only three Y samples, 150, 180 and 200.
const Bytes kCutFrame = {150, 180, 200};
std::vector<Rgb> cutRgb(bool chroma) {
    std::vector<Rgb> rgb(15, chroma ? kAll255 : grey(255));
    rgb[0] = chroma ? kCut150 : grey(150);
    rgb[1] = chroma ? kCut180 : grey(180);
    rgb[2] = chroma ? kCut200 : grey(200);
    return rgb;
}

Bytes joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// 10-bit samples. A sample 4s gives the colour of the 8-bit sample s, so the known pixels above
// serve at four times their values. Worked by hand with Y/4, (Cb - 512)/4 and (Cr - 512)/4:
// Y 401, Cb 522, Cr 506 (Y 100.25, db 2.5, dr -1.5) gives R = 100.25 - 2.103 = 98.147,
// G = 100.25 - 0.86025 + 1.07085 = 100.4606 and B = 4.4295 + 100.25 + 0.0018 = 104.6813.
using Words = std::vector<std::uint16_t>;
struct Known10 {
    std::uint16_t y, cb, cr;
    Rgb rgb;
};
constexpr Known10 times4(const Known& k) {
    return {static_cast<std::uint16_t>(4 * k.y), static_cast<std::uint16_t>(4 * k.cb),
            static_cast<std::uint16_t>(4 * k.cr), k.rgb};
}
constexpr Known10 kG10{401, 522, 506, {98, 100, 104}};
// Both ends: 1023 everywhere is Y 255.75, db = dr = 127.75: R and B far above 255,
// G = 255.75 - 127.75 x 1.058 = 120.5905; Y 1023 and 3 with grey chroma are 255.75 and 0.75.
constexpr Known10 kTop10{1023, 1023, 1023, {255, 120, 255}};
constexpr Known10 kWhite10{1023, 512, 512, {255, 255, 255}};
constexpr Known10 kBlack10{3, 512, 512, {0, 0, 0}};
constexpr Known10 kBottom10{0, 0, 0, {0, 135, 0}};
constexpr Known10 kGrey16{67, 512, 512, {16, 16, 16}};

// A second frame cut short after three Y samples 600, 720 and 800 (150, 180, 200): what the file
// lacks reads as bytes of 255, so as samples of 1023, and G = Y/4 - 135.1595.
constexpr Rgb kCut600{255, 14, 255};
constexpr Rgb kCut720{255, 44, 255};
constexpr Rgb kCut800{255, 64, 255};

Bytes littleEndian(const Words& words) {
    Bytes bytes;
    for (const std::uint16_t word : words) {
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return bytes;
}

// Planes of 10-bit samples, each sample's word made by `word` (high- or low-aligned, with bits
// beside the sample that must be ignored); chroma in planes, or in pairs for P010.
struct Planes10 {
    Words y, cb, cr;
};
Bytes laidOut10(const Planes10& planes, bool pairs, std::uint16_t (*word)(std::uint16_t)) {
    Words words;
    for (const std::uint16_t v : planes.y)
        words.push_back(word(v));
    if (pairs) {
        for (std::size_t i = 0; i < planes.cb.size(); ++i) {
            words.push_back(word(planes.cb[i]));
            words.push_back(word(planes.cr[i]));
        }
    } else {
        for (const std::uint16_t v : planes.cb)
            words.push_back(word(v));
        for (const std::uint16_t v : planes.cr)
            words.push_back(word(v));
    }
    return littleEndian(words);
}
// I010..I410: the sample in bits 0..9; bits 10..15 are set and ignored.
std::uint16_t lowWithJunk(std::uint16_t v) {
    return static_cast<std::uint16_t>(v | 0xFC00);
}
// P010 and Y210: the sample in bits 6..15; bits 0..5 are set and ignored.
std::uint16_t highWithJunk(std::uint16_t v) {
    return static_cast<std::uint16_t>(v << 6 | 0x3F);
}

Planes10 times4(const Planes& planes) {
    Planes10 wide;
    for (const std::uint8_t v : planes.y)
        wide.y.push_back(static_cast<std::uint16_t>(4 * v));
    for (const std::uint8_t v : planes.cb)
        wide.cb.push_back(static_cast<std::uint16_t>(4 * v));
    for (const std::uint8_t v : planes.cr)
        wide.cr.push_back(static_cast<std::uint16_t>(4 * v));
    return wide;
}

// 5 x 3 in 4:4:4 at both ends of the 10-bit range, six pixels over and over.
const std::array<Known10, 6> kEnds10 = {kBottom10, kTop10, kWhite10, kBlack10, kGrey16, kG10};
Planes10 ends444() {
    Planes10 planes;
    for (std::size_t i = 0; i < 15; ++i) {
        planes.y.push_back(kEnds10[i % 6].y);
        planes.cb.push_back(kEnds10[i % 6].cb);
        planes.cr.push_back(kEnds10[i % 6].cr);
    }
    return planes;
}
std::vector<Rgb> ends444Rgb() {
    std::vector<Rgb> rgb;
    for (std::size_t i = 0; i < 15; ++i)
        rgb.push_back(kEnds10[i % 6].rgb);
    return rgb;
}

const Words kCutFrame10 = {600, 720, 800};
std::vector<Rgb> cut10Rgb() {
    std::vector<Rgb> rgb(15, kTop10.rgb);
    rgb[0] = kCut600;
    rgb[1] = kCut720;
    rgb[2] = kCut800;
    return rgb;
}

// Y210: YUY2 of words, its groups running on over the rows of a 5 x 3 frame: eight groups, each
// two pixels of one known pixel, the last group's second pixel outside the frame.
const std::array<Known10, 8> kY210Groups = {times4(kA), times4(kB), times4(kC), times4(kD),
                                            kTop10,     kWhite10,   kG10,       kGrey16};
Bytes y210Frame() {
    Words words;
    for (const Known10& k : kY210Groups) {
        for (const std::uint16_t v : {k.y, k.cb, k.y, k.cr})
            words.push_back(highWithJunk(v));
    }
    return littleEndian(words);
}
std::vector<Rgb> y210Rgb() {
    std::vector<Rgb> rgb;
    for (std::size_t i = 0; i < 15; ++i)
        rgb.push_back(kY210Groups[i / 2].rgb);
    return rgb;
}

// v210: each row of the 5 x 3 frame in 128 bytes, its fields Cb0 Y0 Cr0 | Y1 Cb1 Y2 | Cr1 Y3 Cb2 |
// Y4 Cr2 Y5 with Y5 outside the frame; the two top bits of every word and the row's padding
// bytes are set and ignored. The rows hold the 4:2:2 pairs of kPairs422 at four times their values.
Bytes v210Frame(const Planes10& planes, std::size_t rows) {
    Bytes bytes;
    for (std::size_t row = 0; row < rows; ++row) {
        const auto y = [&](std::size_t x) -> std::uint32_t {
            return x < 5 ? planes.y[row * 5 + x] : 0;
        };
        const auto cb = [&](std::size_t i) -> std::uint32_t { return planes.cb[row * 3 + i]; };
        const auto cr = [&](std::size_t i) -> std::uint32_t { return planes.cr[row * 3 + i]; };
        const std::uint32_t fields[12] = {cb(0), y(0), cr(0), y(1), cb(1), y(2),
                                          cr(1), y(3), cb(2), y(4), cr(2), y(5)};
        Bytes line(128, 0xA5);
        for (std::size_t w = 0; w < 4; ++w) {
            const std::uint32_t word =
                fields[3 * w] | fields[3 * w + 1] << 10 | fields[3 * w + 2] << 20 | 0xC0000000u;
            for (std::size_t b = 0; b < 4; ++b)
                line[4 * w + b] = static_cast<std::uint8_t>(word >> (8 * b));
        }
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    return bytes;
}

struct FormatCase {
    std::string name;
    PixelOrder order;
    Bytes file;
    std::uint64_t frame;   // from 1
    std::vector<Rgb> rgb;  // of the 5 x 3 frame
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<FormatCase> formatCases() {
    std::vector<FormatCase> cases;
    const std::pair<PixelOrder, const char*> formats420[] = {{PixelOrder::I420, "I420"},
                                                             {PixelOrder::Yv12, "Yv12"},
                                                             {PixelOrder::Nv12, "Nv12"},
                                                             {PixelOrder::Nv21, "Nv21"}};
    for (const auto& [order, name] : formats420) {
        const Bytes blocks = laidOut(order, kBlocks420);
        EXPECT_EQ(blocks.size(), 27u);  // 15 + 2 x 3 x 2
        cases.push_back({std::string(name) + "ChromaBlocks", order, blocks, 1, kBlocks420Rgb});
        cases.push_back(
            {std::string(name) + "LumaRamp", order, laidOut(order, greyRamp(6)), 1, rampRgb()});
        cases.push_back({std::string(name) + "ShortLastFrame", order, joined(blocks, kCutFrame), 2,
                         cutRgb(true)});
    }
    const Bytes pairs = laidOut(PixelOrder::I422, kPairs422);
    EXPECT_EQ(pairs.size(), 33u);  // 15 + 2 x 3 x 3
    cases.push_back({"I422ChromaPairs", PixelOrder::I422, pairs, 1, kPairs422Rgb});
    cases.push_back(
        {"I422LumaRamp", PixelOrder::I422, laidOut(PixelOrder::I422, greyRamp(9)), 1, rampRgb()});
    cases.push_back(
        {"I422ShortLastFrame", PixelOrder::I422, joined(pairs, kCutFrame), 2, cutRgb(true)});
    const Bytes own = laidOut(PixelOrder::I444, kOwn444);
    EXPECT_EQ(own.size(), 45u);
    cases.push_back({"I444OwnChroma", PixelOrder::I444, own, 1, kOwn444Rgb});
    cases.push_back(
        {"I444LumaRamp", PixelOrder::I444, laidOut(PixelOrder::I444, greyRamp(15)), 1, rampRgb()});
    cases.push_back(
        {"I444ShortLastFrame", PixelOrder::I444, joined(own, kCutFrame), 2, cutRgb(true)});
    // Y800 holds Y alone; its chroma is 128, so R = G = B = Y, 255 where the file ends.
    cases.push_back({"Y800LumaRamp", PixelOrder::Y800, ramp(), 1, rampRgb()});
    cases.push_back(
        {"Y800ShortLastFrame", PixelOrder::Y800, joined(ramp(), kCutFrame), 2, cutRgb(false)});
    cases.push_back(
        {"Y800PastTheEnd", PixelOrder::Y800, ramp(), 3, std::vector<Rgb>(15, grey(255))});

    // 10-bit: the 8-bit fixtures at four times their values, the ends of the range, junk beside
    // each sample, and a frame cut short (its missing words read as 1023).
    const Bytes p010 = laidOut10(times4(kBlocks420), true, highWithJunk);
    EXPECT_EQ(p010.size(), 54u);  // 2 x (15 + 2 x 3 x 2)
    cases.push_back({"P010ChromaBlocks", PixelOrder::P010, p010, 1, kBlocks420Rgb});
    cases.push_back({"P010ShortLastFrame", PixelOrder::P010,
                     joined(p010, littleEndian({600 << 6, 720 << 6, 800 << 6})), 2, cut10Rgb()});
    const Bytes i010 = laidOut10(times4(kBlocks420), false, lowWithJunk);
    EXPECT_EQ(i010.size(), 54u);
    cases.push_back({"I010ChromaBlocks", PixelOrder::I010, i010, 1, kBlocks420Rgb});
    cases.push_back({"I010ShortLastFrame", PixelOrder::I010,
                     joined(i010, littleEndian(kCutFrame10)), 2, cut10Rgb()});
    const Bytes i210 = laidOut10(times4(kPairs422), false, lowWithJunk);
    EXPECT_EQ(i210.size(), 66u);
    cases.push_back({"I210ChromaPairs", PixelOrder::I210, i210, 1, kPairs422Rgb});
    const Bytes i410 = laidOut10(ends444(), false, lowWithJunk);
    EXPECT_EQ(i410.size(), 90u);
    cases.push_back({"I410BothEnds", PixelOrder::I410, i410, 1, ends444Rgb()});
    cases.push_back({"I410OwnChroma", PixelOrder::I410,
                     laidOut10(times4(kOwn444), false, lowWithJunk), 1, kOwn444Rgb});
    const Bytes y210 = y210Frame();
    EXPECT_EQ(y210.size(), 64u);  // 8 groups of 8 bytes
    cases.push_back({"Y210GroupsRunOn", PixelOrder::Y210, y210, 1, y210Rgb()});
    const Bytes v210 = v210Frame(times4(kPairs422), 3);
    EXPECT_EQ(v210.size(), 384u);  // 3 rows of 128 bytes
    cases.push_back({"V210PaddedRows", PixelOrder::V210, v210, 1, kPairs422Rgb});
    // The second frame holds one word: Cb 512, Y 600, Cr 512; Y1 and all after it read as 1023.
    std::vector<Rgb> v210Cut(15, kTop10.rgb);
    v210Cut[0] = grey(150);
    v210Cut[1] = kWhite10.rgb;
    cases.push_back({"V210ShortLastFrame", PixelOrder::V210, joined(v210, {0x00, 0x62, 0x09, 0x20}),
                     2, v210Cut});
    return cases;
}

// Keeps the slices it is handed.
class Collect : public DecodeSink {
  public:
    void start(std::int32_t, std::int32_t) override {}
    void slice(std::size_t first, const std::uint8_t* rgb, std::size_t count) override {
        EXPECT_EQ(first, received.size() / 3);
        received.insert(received.end(), rgb, rgb + count * 3);
    }
    Bytes received;
};

Bytes flat(const std::vector<Rgb>& pixels) {
    Bytes bytes;
    for (const Rgb& p : pixels)
        bytes.insert(bytes.end(), p.begin(), p.end());
    return bytes;
}

class FormatsTest : public test::TempFolderTest<::testing::TestWithParam<FormatCase>> {};

TEST_P(FormatsTest, DecodeToTheHandWorkedColours) {
    const FormatCase& c = GetParam();
    const auto path = dir_ / "frame.yuv";
    test::writeFile(path, c.file);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const PixelFormat& format = pixelFormat(c.order);
    const Bytes expected = flat(c.rgb);
    // Exactly sized buffers, so that the address sanitizer sees any step past them.
    Bytes input(frameBytes(format, 5, 3));
    Bytes rgb(15 * 3);
    DecodeFrame(fd, rgb.data(), 5, 3, input.data(), c.frame, c.order);
    EXPECT_EQ(rgb, expected);

    Bytes sliced(15 * 3);
    Collect sink;
    DecodeFrameInSlices(fd, sliced.data(), 5, 3, input.data(), c.frame, c.order, sink);
    EXPECT_EQ(sliced, expected);
    EXPECT_EQ(sink.received, expected);
    ::close(fd);

    // Any even first pixel, also within a row and on the second pixel of a pair.
    for (std::size_t first = 0; first < 15; first += 2) {
        for (std::size_t count = 1; first + count <= 15; ++count) {
            Bytes part(count * 3);
            convertFramePixels(format, input.data(), 5, 3, first, count, part.data());
            EXPECT_EQ(part,
                      Bytes(expected.begin() + static_cast<std::ptrdiff_t>(first * 3),
                            expected.begin() + static_cast<std::ptrdiff_t>((first + count) * 3)))
                << "pixels " << first << " .. " << first + count - 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatsTest, ::testing::ValuesIn(formatCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tintora
