// Frames of the planar and semi-planar formats worked out by hand: each format's layout, its
// subsampling, odd sizes and a short last frame, decoded whole, in slices and in parts.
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
