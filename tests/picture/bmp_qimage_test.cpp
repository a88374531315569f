// Reads saved BMP files back with Qt's own decoder and compares every pixel with the frame.
#include <gtest/gtest.h>
#include <QImage>

#include <filesystem>
#include <vector>

#include "picture/bmp_file.h"

namespace tintora {
namespace {

namespace fs = std::filesystem;

// Fills a frame with repeatable pseudo-random bytes, saves it through saveFrameAsBmp, and loads
// the file with QImage, so a mistake in the writer cannot be hidden by a matching one in a reader
// of its own. Each size runs as its own test and file name.
struct SizeCase {
    const char* name;
    std::int32_t width;
    std::int32_t height;
};

// Names the row in failure messages instead of dumping its bytes.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class BmpReadBack : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BmpReadBack, IndependentDecoderSeesTheFrame) {
    const auto& c = GetParam();
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(c.width) * c.height * 3);
    std::uint32_t state = 12345;
    for (auto& byte : frame) {
        // Unsigned wraparound keeps this generator well defined; bits 16 to 23 are taken because
        // the low bits of such a sequence repeat after very few steps.
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    const auto file = fs::path(::testing::TempDir()) / (std::string("readback-") + c.name + ".bmp");
    saveFrameAsBmp(frame.data(), c.width, c.height, file.string());

    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(file.string()), "BMP"));
    fs::remove(file);
    ASSERT_EQ(image.width(), c.width);
    ASSERT_EQ(image.height(), c.height);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            // The frame is packed R, G, B from the top row down, with no gap between rows.
            const std::uint8_t* rgb = &frame[(static_cast<std::size_t>(y) * c.width + x) * 3];
            const QRgb pixel = image.pixel(x, y);
            ASSERT_EQ(qRed(pixel), rgb[0]) << x << "," << y;
            ASSERT_EQ(qGreen(pixel), rgb[1]) << x << "," << y;
            ASSERT_EQ(qBlue(pixel), rgb[2]) << x << "," << y;
        }
    }
}

// BMP rows are padded to four bytes: 7 pixels take 21 bytes and need 3 more, while 720 take 2160
// and need none.
INSTANTIATE_TEST_SUITE_P(Sizes, BmpReadBack,
                         ::testing::Values(SizeCase{"Padded7x3", 7, 3},
                                           SizeCase{"Default720x486", 720, 486}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tintora
