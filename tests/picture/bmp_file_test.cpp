// Tests of the BMP files the save command writes: layout, row order, replacement and failures.
#include "picture/bmp_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "frame/error.h"
#include "picture/bitmap.h"
#include "support/test_files.h"

namespace tintora {
namespace {

namespace fs = std::filesystem;
using namespace test;

class BmpFileTest : public TempFolderTest<> {};

struct HeaderCase {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    std::uintmax_t fileSize;
    Bytes header;
};

// Names the row in failure messages instead of dumping its bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class BmpHeader : public BmpFileTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(BmpHeader, MatchesTheFixedLayout) {
    const auto& c = GetParam();
    const Bytes frame(static_cast<std::size_t>(c.width) * c.height * 3, 0x5a);
    const auto file = dir_ / "frame.bmp";
    saveFrameAsBmp(frame.data(), c.width, c.height, file.string());
    const Bytes written = readFile(file);
    ASSERT_EQ(written.size(), c.fileSize);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 54), c.header);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, BmpHeader, ::testing::Values(
    // 54 + 2160 * 486 = 1,049,814 = 0x1004D6 bytes; image 0x1004A0; 720 = 0x2D0; 486 = 0x1E6.
    HeaderCase{"Default720x486", 720, 486, 1049814, {
        'B', 'M', 0xD6, 0x04, 0x10, 0x00, 0, 0, 0, 0, 54, 0, 0, 0,
        40, 0, 0, 0, 0xD0, 0x02, 0, 0, 0xE6, 0x01, 0, 0, 1, 0, 24, 0,
        0, 0, 0, 0, 0xA0, 0x04, 0x10, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // Width 5: stride 16, so 54 + 16 * 2 = 86 bytes.
    HeaderCase{"Width5", 5, 2, 86, {
        'B', 'M', 86, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
        40, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,
        0, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Pixel (x, y) of a 5 x 2 frame is R, G, B = 100y + 10x + 1, 2, 3.
Bytes fiveByTwoFrame() {
    Bytes frame;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x) {
            for (int c = 1; c <= 3; ++c) {
                frame.push_back(static_cast<std::uint8_t>(100 * y + 10 * x + c));
            }
        }
    }
    return frame;
}

// The top row comes last, each pixel is B, G, R, and each row ends in one zero byte.
TEST_F(BmpFileTest, PixelRowsAreBottomUpBgrWithZeroPadding) {
    const Bytes frame = fiveByTwoFrame();
    const auto file = dir_ / "five.bmp";
    saveFrameAsBmp(frame.data(), 5, 2, file.string());
    const Bytes expected = {103, 102, 101, 113, 112, 111, 123, 122, 121, 133, 132,
                            131, 143, 142, 141, 0,   3,   2,   1,   13,  12,  11,
                            23,  22,  21,  33,  32,  31,  43,  42,  41,  0};
    const Bytes written = readFile(file);
    ASSERT_EQ(written.size(), 86u);
    EXPECT_EQ(Bytes(written.begin() + 54, written.end()), expected);
}

TEST_F(BmpFileTest, SavingAgainReplacesTheFile) {
    const Bytes big = fiveByTwoFrame();
    const Bytes one = {9, 8, 7};
    const auto file = dir_ / "again.bmp";
    saveFrameAsBmp(big.data(), 5, 2, file.string());
    saveFrameAsBmp(one.data(), 1, 1, file.string());
    const Bytes written = readFile(file);
    ASSERT_EQ(written.size(), 58u);
    EXPECT_EQ(written[2], 58);
    EXPECT_EQ(Bytes(written.begin() + 54, written.end()), (Bytes{7, 8, 9, 0}));
}

TEST_F(BmpFileTest, FolderThatDoesNotExistGivesTheCreationError) {
    const Bytes one = {1, 2, 3};
    const std::string name = (dir_ / "missing" / "a.bmp").string();
    try {
        saveFrameAsBmp(one.data(), 1, 1, name);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), "ファイル " + name + " を作成できません");
    }
    EXPECT_FALSE(fs::exists(name));
}

// A file-size limit stops the write part-way: the write error comes back instead of SIGXFSZ
// killing the process, and the partly written file stays.
TEST_F(BmpFileTest, WriteFailingPartWayGivesTheWriteError) {
    const auto file = dir_ / "limited.bmp";
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string outcome = "no error";
        try {
            const Bytes frame(720 * 486 * 3, 0x40);
            saveFrameAsBmp(frame.data(), 720, 486, file.string());
        } catch (const Error& e) {
            outcome = e.text();
        }
        struct sigaction now {};
        ::sigaction(SIGXFSZ, nullptr, &now);
        if (now.sa_handler != SIG_DFL) {
            outcome += " (SIGXFSZ left changed)";
        }
        (void)!::write(report[1], outcome.data(), outcome.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string outcome;
    char chunk[256];
    for (ssize_t n; (n = ::read(report[0], chunk, sizeof chunk)) > 0;) {
        outcome.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(outcome, "ストリームへの書き込みエラー");
    EXPECT_EQ(fs::file_size(file), 1000u);
}

}  // namespace
}  // namespace tintora
