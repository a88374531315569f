// Fuzzes frame loading and picture output: fuzzed size texts, pixel formats and file bytes
// through LoadFrame, the conversion kernels, MakeBitmap and the BMP writer, each checked against a
// model written here (each format's layout, the conversion evaluated with a 64-bit significand or,
// for 10-bit samples, exactly in 128-bit integers, the BMP layout byte by byte).
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/whole_number.h"
#include "colour/conversion.h"
#include "decode/frame_state.h"
#include "format/pixel_format.h"
#include "picture/bitmap.h"
#include "picture/bmp_file.h"

namespace {

constexpr std::int64_t kMaxPixels = 96 * 96;

void fail(const char* what) {
    std::fprintf(stderr, "decode_fuzz: %s\n", what);
    std::abort();
}

// A file in memory, reachable by name through /proc so the code under test opens it itself.
struct MemoryFile {
    int fd = -1;
    std::string name;
    explicit MemoryFile(const char* label) {
        fd = ::memfd_create(label, 0);
        if (fd < 0)
            fail("memfd_create failed");
        name = "/proc/self/fd/" + std::to_string(fd);
    }
    void set(const std::string& bytes) const {
        if (::ftruncate(fd, 0) != 0)
            fail("ftruncate failed");
        if (!bytes.empty() &&
            ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
            fail("pwrite failed");
        }
    }
    std::string get() const {
        std::string bytes;
        char buffer[65536];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(n));
            at += n;
        }
        return bytes;
    }
};

int truncateAndClamp(long double value) {
    const long long whole = static_cast<long long>(value);  // toward zero
    return whole < 0 ? 0 : (whole > 255 ? 255 : static_cast<int>(whole));
}

// One pixel, with the constants as doubles and every sum rounded to a 64-bit significand.
void modelPixel(int y, int cb, int cr, std::uint8_t* rgb) {
    const long double db = cb - 128;
    const long double dr = cr - 128;
    const long double luma = y;
    rgb[0] =
        static_cast<std::uint8_t>(truncateAndClamp(dr * static_cast<long double>(1.402) + luma));
    rgb[1] = static_cast<std::uint8_t>(truncateAndClamp(
        (luma - db * static_cast<long double>(0.3441)) - dr * static_cast<long double>(0.7139)));
    rgb[2] = static_cast<std::uint8_t>(truncateAndClamp(
        (db * static_cast<long double>(1.7718) + luma) - dr * static_cast<long double>(0.0012)));
}

// One pixel of 10-bit samples, exactly: the expressions of modelPixel on Y/4, (Cb - 512)/4 and
// (Cr - 512)/4, each constant split into its double's integer mantissa m and exponent e, so that
// every term is an integer over 2^64 (e >= -62 for all five) and the sums are exact in 128 bits.
struct SplitConstant {
    std::int64_t mantissa;
    int exponent;
};
SplitConstant split(double value) {
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);  // value = fraction x 2^exponent
    return {static_cast<std::int64_t>(std::ldexp(fraction, 53)), exponent - 53};
}
__int128 over64(int quarters, double constant) {
    const SplitConstant c = split(constant);
    // quarters / 4 x m x 2^e = quarters x m x 2^(e - 2), over 2^64: shifted up e + 62 bits.
    return static_cast<__int128>(quarters) * c.mantissa * (__int128{1} << (c.exponent + 62));
}
int truncateOver64AndClamp(__int128 value) {
    const __int128 one = __int128{1} << 64;
    const __int128 whole = value < 0 ? -((-value) / one) : value / one;  // toward zero
    return whole < 0 ? 0 : (whole > 255 ? 255 : static_cast<int>(whole));
}
void modelPixel10(int y, int cb, int cr, std::uint8_t* rgb) {
    const int db = cb - 512;
    const int dr = cr - 512;
    const __int128 luma = static_cast<__int128>(y) << 62;  // y / 4 over 2^64
    rgb[0] = static_cast<std::uint8_t>(truncateOver64AndClamp(over64(dr, 1.402) + luma));
    rgb[1] = static_cast<std::uint8_t>(
        truncateOver64AndClamp(luma - over64(db, 0.3441) - over64(dr, 0.7139)));
    rgb[2] = static_cast<std::uint8_t>(
        truncateOver64AndClamp(over64(db, 1.7718) + luma - over64(dr, 0.0012)));
}

// The 10-bit formats: Y, Cb and Cr of pixel (x, y) of a W x H frame, as each format is defined:
// v210 rows of ceil(W/48) x 128 bytes, each 16 bytes four little-endian words of three 10-bit
// fields Cb0 Y0 Cr0 / Y1 Cb1 Y2 / Cr1 Y3 Cb2 / Y4 Cr2 Y5; Y210 as YUY2 in 16-bit words (value =
// word >> 6); P010 as NV12 in 16-bit words (word >> 6); I010, I210, I410 as I420, I422, I444 in
// 16-bit words (word & 1023).
struct Samples10 {
    int y, cb, cr;
};
std::optional<Samples10> samples10(const std::string& file, std::size_t width, std::size_t height,
                                   std::size_t x, std::size_t y, tintora::PixelOrder order) {
    using tintora::PixelOrder;
    auto byteAt = [&](std::size_t i) -> unsigned {
        return i < file.size() ? static_cast<std::uint8_t>(file[i]) : 255u;
    };
    auto word = [&](std::size_t at) { return byteAt(at) | byteAt(at + 1) << 8; };
    const std::size_t cw = (width + 1) / 2;
    const std::size_t ch = (height + 1) / 2;
    const std::size_t pixels = width * height;
    switch (order) {
        case PixelOrder::V210: {
            const std::size_t row = (width + 47) / 48 * 128 * y;
            auto field = [&](std::size_t f) {
                const std::size_t at = row + f / 3 * 4;
                const unsigned bits =
                    byteAt(at) | byteAt(at + 1) << 8 | byteAt(at + 2) << 16 | byteAt(at + 3) << 24;
                return static_cast<int>((bits >> (f % 3 * 10)) & 1023);
            };
            // Pair k's fields: Cb at 4k, Y0 at 4k + 1, Cr at 4k + 2, Y1 at 4k + 3.
            const std::size_t k = x / 2;
            return Samples10{field(4 * k + 1 + 2 * (x % 2)), field(4 * k), field(4 * k + 2)};
        }
        case PixelOrder::Y210: {
            const std::size_t p = y * width + x;
            const std::size_t group = p / 2 * 8;
            return Samples10{static_cast<int>(word(group + 4 * (p % 2)) >> 6),
                             static_cast<int>(word(group + 2) >> 6),
                             static_cast<int>(word(group + 6) >> 6)};
        }
        case PixelOrder::P010: {
            const std::size_t pair = 2 * pixels + 4 * ((y / 2) * cw + x / 2);
            return Samples10{static_cast<int>(word(2 * (y * width + x)) >> 6),
                             static_cast<int>(word(pair) >> 6),
                             static_cast<int>(word(pair + 2) >> 6)};
        }
        case PixelOrder::I010:
        case PixelOrder::I210:
        case PixelOrder::I410: {
            const std::size_t sx = order == PixelOrder::I410 ? 0 : 1;
            const std::size_t sy = order == PixelOrder::I010 ? 1 : 0;
            const std::size_t planeW = sx == 1 ? cw : width;
            const std::size_t planeH = sy == 1 ? ch : height;
            const std::size_t i = (y >> sy) * planeW + (x >> sx);
            const std::size_t cbAt = 2 * pixels + 2 * i;
            const std::size_t crAt = 2 * pixels + 2 * planeW * planeH + 2 * i;
            return Samples10{static_cast<int>(word(2 * (y * width + x)) & 1023),
                             static_cast<int>(word(cbAt) & 1023),
                             static_cast<int>(word(crAt) & 1023)};
        }
        default:
            return std::nullopt;
    }
}

// Where each format holds a pixel's samples: packed groups of two pixels (the byte of Cb, Y0, Cr
// and Y1 in each), or a W x H Y plane and chroma of cw x ch samples (cw = ceil(W / 2^sx),
// ch = ceil(H / 2^sy)) in two planes or in pairs, or none.
struct Layout {
    bool packed;
    int cb, y0, cr, y1;  // packed
    int shiftX, shiftY;  // planar
    bool pairs;
    bool crFirst;
    bool chroma;
};

Layout layoutOf(tintora::PixelOrder order) {
    using tintora::PixelOrder;
    switch (order) {
        case PixelOrder::Uyvy:
            return {true, 0, 1, 2, 3, 0, 0, false, false, true};
        case PixelOrder::Yuy2:
            return {true, 1, 0, 3, 2, 0, 0, false, false, true};
        case PixelOrder::Yvyu:
            return {true, 3, 0, 1, 2, 0, 0, false, false, true};
        case PixelOrder::Vyuy:
            return {true, 2, 1, 0, 3, 0, 0, false, false, true};
        case PixelOrder::I420:
            return {false, 0, 0, 0, 0, 1, 1, false, false, true};
        case PixelOrder::Yv12:
            return {false, 0, 0, 0, 0, 1, 1, false, true, true};
        case PixelOrder::Nv12:
            return {false, 0, 0, 0, 0, 1, 1, true, false, true};
        case PixelOrder::Nv21:
            return {false, 0, 0, 0, 0, 1, 1, true, true, true};
        case PixelOrder::I422:
            return {false, 0, 0, 0, 0, 1, 0, false, false, true};
        case PixelOrder::I444:
            return {false, 0, 0, 0, 0, 0, 0, false, false, true};
        case PixelOrder::Y800:
            return {false, 0, 0, 0, 0, 0, 0, false, false, false};
        default:
            break;
    }
    fail("a format without a layout");
    return {};
}

// The RGB pixels of a width x height frame of the given format, missing bytes counting as 255.
std::vector<std::uint8_t> modelFrame(const std::string& file, std::size_t width, std::size_t height,
                                     tintora::PixelOrder order) {
    const std::size_t pixels = width * height;
    std::vector<std::uint8_t> rgb(pixels * 3);
    if (tintora::pixelFormat(order).depth == 10) {
        for (std::size_t p = 0; p < pixels; ++p) {
            const auto s = samples10(file, width, height, p % width, p / width, order);
            if (!s)
                fail("a 10-bit format without a layout");
            modelPixel10(s->y, s->cb, s->cr, &rgb[p * 3]);
        }
        return rgb;
    }
    const Layout l = layoutOf(order);
    auto byteAt = [&](std::size_t i) {
        return i < file.size() ? static_cast<std::uint8_t>(file[i]) : std::uint8_t{255};
    };
    const std::size_t cw = (width + (std::size_t{1} << l.shiftX) - 1) >> l.shiftX;
    const std::size_t ch = (height + (std::size_t{1} << l.shiftY) - 1) >> l.shiftY;
    for (std::size_t p = 0; p < pixels; ++p) {
        if (l.packed) {
            const std::size_t group = (p / 2) * 4;
            modelPixel(byteAt(group + static_cast<std::size_t>(p % 2 == 0 ? l.y0 : l.y1)),
                       byteAt(group + static_cast<std::size_t>(l.cb)),
                       byteAt(group + static_cast<std::size_t>(l.cr)), &rgb[p * 3]);
            continue;
        }
        const std::size_t x = p % width;
        const std::size_t y = p / width;
        int cb = 128;
        int cr = 128;
        if (l.chroma) {
            const std::size_t i = (y >> l.shiftY) * cw + (x >> l.shiftX);
            const std::size_t first = l.pairs ? pixels + 2 * i : pixels + i;
            const std::size_t second = l.pairs ? first + 1 : first + cw * ch;
            cb = byteAt(l.crFirst ? second : first);
            cr = byteAt(l.crFirst ? first : second);
        }
        modelPixel(byteAt(p), cb, cr, &rgb[p * 3]);
    }
    return rgb;
}

// The RGB pixels of `pixels` pixels from UYVY bytes, missing bytes counting as 255.
std::vector<std::uint8_t> modelFrame(const std::string& file, std::size_t pixels) {
    std::vector<std::uint8_t> rgb(pixels * 3);
    auto byteAt = [&](std::size_t i) {
        return i < file.size() ? static_cast<std::uint8_t>(file[i]) : std::uint8_t{255};
    };
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::size_t group = (p / 2) * 4;
        modelPixel(byteAt(group + 1 + 2 * (p % 2)), byteAt(group), byteAt(group + 2), &rgb[p * 3]);
    }
    return rgb;
}

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// The bitmap holds the frame as B, G, R with zeroed row padding, and its BMP file is the 54-byte
// header followed by the rows bottom first.
void checkPicture(const std::uint8_t* frame, std::int32_t width, std::int32_t height,
                  const MemoryFile& bmpFile) {
    const auto bitmap = tintora::MakeBitmap(frame, width, height);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    const std::size_t stride = (rowBytes + 3) / 4 * 4;
    if (bitmap->width() != width || bitmap->height() != height || bitmap->stride() != stride) {
        fail("bitmap has the wrong shape");
    }
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = bitmap->row(y);
        const std::uint8_t* source = frame + rowBytes * static_cast<std::size_t>(y);
        for (std::int32_t x = 0; x < width; ++x) {
            if (row[x * 3] != source[x * 3 + 2] || row[x * 3 + 1] != source[x * 3 + 1] ||
                row[x * 3 + 2] != source[x * 3]) {
                fail("bitmap pixel differs from the frame");
            }
        }
        for (std::size_t i = rowBytes; i < stride; ++i) {
            if (row[i] != 0)
                fail("bitmap row padding is not zero");
        }
    }

    tintora::saveBitmapAsBmp(*bitmap, bmpFile.name);
    const std::string bmp = bmpFile.get();
    const std::size_t expectedSize = 54 + stride * static_cast<std::size_t>(height);
    if (bmp.size() != expectedSize)
        fail("BMP file has the wrong size");
    if (bmp.compare(0, 2, "BM") != 0 || le32(bmp, 2) != expectedSize || le32(bmp, 10) != 54 ||
        le32(bmp, 18) != static_cast<std::uint32_t>(width) ||
        le32(bmp, 22) != static_cast<std::uint32_t>(height)) {
        fail("BMP header is wrong");
    }
    for (std::int32_t y = 0; y < height; ++y) {
        const std::size_t at = 54 + stride * static_cast<std::size_t>(height - 1 - y);
        if (std::memcmp(bmp.data() + at, bitmap->row(y), stride) != 0) {
            fail("BMP rows are not the bitmap's rows bottom first");
        }
    }
}

// A size text: mostly a small number, sometimes fuzzed text for the conversion's refusals.
std::string sizeText(FuzzedDataProvider& provider) {
    if (provider.ConsumeBool())
        return provider.ConsumeRandomLengthString(12);
    return std::to_string(provider.ConsumeIntegralInRange<int>(-2, 96));
}

// Keeps fuzzed texts that convert to a large size from allocating large buffers.
void boundSize(std::string& widthText, std::string& heightText) {
    const auto width = tintora::tryStrToInt(widthText);
    const auto height = tintora::tryStrToInt(heightText);
    if (width && height && std::int64_t{*width} * *height > kMaxPixels) {
        widthText = "7";
        heightText = "5";
    }
}

void checkLoad(tintora::FrameState& state, const std::string& file, std::string widthText,
               std::string heightText, tintora::PixelOrder order, const MemoryFile& bmpFile) {
    boundSize(widthText, heightText);
    const std::int32_t oldWidth = state.FrameWidth;
    const std::int32_t oldHeight = state.FrameHeight;
    const std::uint8_t* oldBuffer = state.FrameBuffer;
    try {
        if (state.LoadFrame(widthText, heightText, 1, order) != 0)
            fail("a memory file did not open");
    } catch (const tintora::Error&) {
        if (state.FrameWidth != oldWidth || state.FrameHeight != oldHeight ||
            state.FrameBuffer != oldBuffer) {
            fail("a refused load changed the frame state");
        }
        state.FrameLoaded = false;
        return;
    }
    if (state.FrameBuffer == nullptr || state.FrameWidth < 1 || state.FrameHeight < 1) {
        fail("a load left no frame");
    }
    const std::vector<std::uint8_t> expected =
        modelFrame(file, static_cast<std::size_t>(state.FrameWidth),
                   static_cast<std::size_t>(state.FrameHeight), order);
    if (std::memcmp(state.FrameBuffer, expected.data(), expected.size()) != 0) {
        fail("decoded frame differs from the model");
    }
    state.FrameLoaded = true;
    checkPicture(state.FrameBuffer, state.FrameWidth, state.FrameHeight, bmpFile);
}

// The kernels on exactly sized buffers, so a read or write past either end is caught.
void checkKernels(const std::string& file, std::size_t pixels) {
    if (pixels == 0)
        return;
    const std::size_t groups = (pixels + 1) / 2;
    std::vector<std::uint8_t> input(groups * 4, 255);
    std::memcpy(input.data(), file.data(), std::min(file.size(), input.size()));
    const std::vector<std::uint8_t> expected = modelFrame(file, pixels);
    auto fast = std::make_unique<std::uint8_t[]>(pixels * 3);
    auto scalar = std::make_unique<std::uint8_t[]>(pixels * 3);
    tintora::convertPixels(input.data(), fast.get(), pixels);
    tintora::convertPixelsScalar(input.data(), scalar.get(), pixels);
    if (std::memcmp(fast.get(), expected.data(), pixels * 3) != 0)
        fail("convertPixels is wrong");
    if (std::memcmp(scalar.get(), expected.data(), pixels * 3) != 0) {
        fail("convertPixelsScalar is wrong");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MemoryFile frameFile("tintora-frame");
    static const MemoryFile bmpFile("tintora-bmp");
    // A failed allocation of these small buffers is a fault of its own, not an exit.
    static const bool handlerSet = [] {
        tintora::setAllocationFailureHandler([] { fail("frame buffer allocation failed"); });
        return true;
    }();
    (void)handlerSet;

    FuzzedDataProvider provider(data, size);
    std::string widthText = sizeText(provider);
    std::string heightText = sizeText(provider);
    std::string secondWidth = sizeText(provider);
    std::string secondHeight = sizeText(provider);
    const std::size_t kernelPixels = provider.ConsumeIntegralInRange<std::size_t>(0, 200);
    const tintora::PixelOrder order =
        tintora::kPixelOrders[provider.ConsumeIntegralInRange<std::size_t>(
            0, std::size(tintora::kPixelOrders) - 1)];
    const tintora::PixelOrder secondOrder =
        tintora::kPixelOrders[provider.ConsumeIntegralInRange<std::size_t>(
            0, std::size(tintora::kPixelOrders) - 1)];
    const std::string file = provider.ConsumeRemainingBytesAsString();
    frameFile.set(file);

    checkKernels(file, kernelPixels);

    tintora::FrameState state;
    state.CurrentFile = frameFile.name;
    checkLoad(state, file, widthText, heightText, order, bmpFile);
    // A second load reuses or renews the buffer depending on the texts and the format.
    checkLoad(state, file, secondWidth, secondHeight, secondOrder, bmpFile);
    return 0;
}
