// The exact UYVY-to-RGB conversion: integer chroma terms, lookup tables and the scalar kernels.
#include "colour/conversion.h"

#include <array>
#include <bit>

namespace tintora {

namespace {

// A double split into an integer mantissa and a power of two: value = mantissa * 2^exponent.
struct ExactDouble {
    std::int64_t mantissa;
    int exponent;
};

// Reads the bit pattern of a positive normal double; no floating-point arithmetic is involved.
constexpr ExactDouble splitDouble(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
    const auto fraction = static_cast<std::int64_t>(bits & ((std::uint64_t{1} << 52) - 1));
    return {fraction | (std::int64_t{1} << 52), biased - 1075};
}

constexpr ExactDouble kRedCr = splitDouble(1.402);
constexpr ExactDouble kGreenCb = splitDouble(0.3441);
constexpr ExactDouble kGreenCr = splitDouble(0.7139);
constexpr ExactDouble kBlueCb = splitDouble(1.7718);
constexpr ExactDouble kBlueCr = splitDouble(0.0012);

// The shifts below rely on these scales; a change of constant that moves one would fail here.
static_assert(kRedCr.exponent == -52);
static_assert(kGreenCb.exponent == -54);
static_assert(kGreenCr.exponent == -53);
static_assert(kBlueCb.exponent == -52);
static_assert(kBlueCr.exponent == -62);

// The chroma differences db = Cb - 128, dr = Cr - 128, both in -128..127, so every
// product with a 53-bit mantissa stays below 2^60 in magnitude. Right shifts of negative numbers
// are arithmetic in C++20, so `x >> k` is floor(x / 2^k).

int redTerm(std::int64_t dr) {
    // floor(dr * m / 2^52)
    return static_cast<int>((dr * kRedCr.mantissa) >> 52);
}

int greenTerm(std::int64_t db, std::int64_t dr) {
    // floor(-db * m1 / 2^54 - dr * m2 / 2^53) = floor((-db * m1 - 2 * dr * m2) / 2^54); the
    // numerator stays below 2^61 + 2^60 in magnitude.
    const std::int64_t numerator = -db * kGreenCb.mantissa - 2 * dr * kGreenCr.mantissa;
    return static_cast<int>(numerator >> 54);
}

int blueTerm(std::int64_t db, std::int64_t dr) {
    // floor(A / 2^52 - B / 2^62) with A = db * m3, B = dr * m4. Over the common scale 2^62 the
    // first product would need 70 bits, so split A = qa * 2^52 + ra (0 <= ra < 2^52): the floor
    // is qa + floor((ra * 2^10 - B) / 2^62), whose numerator lies within (-2^60, 2^62 + 2^60).
    const std::int64_t a = db * kBlueCb.mantissa;
    const std::int64_t b = dr * kBlueCr.mantissa;
    const std::int64_t qa = a >> 52;
    const std::int64_t ra = a - qa * (std::int64_t{1} << 52);
    return static_cast<int>(qa + ((ra * 1024 - b) >> 62));
}

// Chroma terms for every Cr (red) and every (Cb, Cr) pair indexed Cb * 256 + Cr (green, blue).
struct ChromaTables {
    std::array<std::int16_t, 256> red;
    std::array<std::int16_t, 65536> green;
    std::array<std::int16_t, 65536> blue;

    ChromaTables() {
        for (int cr = 0; cr < 256; ++cr)
            red[cr] = static_cast<std::int16_t>(redTerm(cr - 128));
        for (int cb = 0; cb < 256; ++cb) {
            for (int cr = 0; cr < 256; ++cr) {
                const ChromaTerms t = chromaTerms(cb, cr);
                green[cb * 256 + cr] = static_cast<std::int16_t>(t.green);
                blue[cb * 256 + cr] = static_cast<std::int16_t>(t.blue);
            }
        }
    }
};

const ChromaTables& chromaTables() {
    static const ChromaTables tables;
    return tables;
}

inline std::uint8_t clampToByte(int value) {
    return static_cast<std::uint8_t>(ClampByte(value));
}

inline void storePixel(std::uint8_t* out, int y, int red, int green, int blue) {
    out[0] = clampToByte(y + red);
    out[1] = clampToByte(y + green);
    out[2] = clampToByte(y + blue);
}

}  // namespace

ChromaTerms chromaTerms(int cb, int cr) {
    const std::int64_t db = cb - 128;
    const std::int64_t dr = cr - 128;
    return {redTerm(dr), greenTerm(db, dr), blueTerm(db, dr)};
}

void convertPixelsScalar(const std::uint8_t* uyvy, std::uint8_t* rgb, std::size_t pixelCount) {
    const ChromaTables& t = chromaTables();
    const std::size_t pairs = pixelCount / 2;
    for (std::size_t i = 0; i < pairs; ++i, uyvy += 4, rgb += 6) {
        const unsigned pair = unsigned{uyvy[0]} * 256 + uyvy[2];
        const int red = t.red[uyvy[2]];
        const int green = t.green[pair];
        const int blue = t.blue[pair];
        storePixel(rgb, uyvy[1], red, green, blue);
        storePixel(rgb + 3, uyvy[3], red, green, blue);
    }
    if (pixelCount % 2 != 0) {
        // The last group's second pixel has no place in the output and is dropped.
        const unsigned pair = unsigned{uyvy[0]} * 256 + uyvy[2];
        storePixel(rgb, uyvy[1], t.red[uyvy[2]], t.green[pair], t.blue[pair]);
    }
}

void convertPixelsScalar(const std::uint8_t* packed, std::uint8_t* rgb, std::size_t pixelCount,
                         PixelOrder order) {
    if (order == PixelOrder::Uyvy) {
        convertPixelsScalar(packed, rgb, pixelCount);
        return;
    }
    const ChromaTables& t = chromaTables();
    const GroupLayout at = groupLayout(order);
    for (std::size_t p = 0; p < pixelCount; p += 2, packed += 4, rgb += 6) {
        const unsigned pair = unsigned{packed[at.cb]} * 256 + packed[at.cr];
        const int red = t.red[packed[at.cr]];
        const int green = t.green[pair];
        const int blue = t.blue[pair];
        storePixel(rgb, packed[at.y0], red, green, blue);
        // An odd count drops the last group's second pixel.
        if (p + 1 < pixelCount)
            storePixel(rgb + 3, packed[at.y1], red, green, blue);
    }
}

}  // namespace tintora
