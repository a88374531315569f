// Tests of the BMP files the save command writes: layout, row order, replacement and failures.
#include "picture/bmp_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <vector>

#include "base/error.h"
#include "picture/bitmap.h"
#include "support/test_files.h"
#include "tools/common/frame_options.h"
#include "viewer/texts/window_texts.h"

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
        EXPECT_EQ(windowText(e), "ファイル " + name + " を作成できません");
        EXPECT_EQ(commandLineText(e), "cannot create the file " + name);
    }
    EXPECT_FALSE(fs::exists(name));
}

// Runs body in a child process and returns the text it reports back through a pipe.
std::string reportFromChild(const std::function<std::string()>& body) {
    int report[2];
    EXPECT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        const std::string outcome = body();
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
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    return outcome;
}

// A file-size limit stops the write part-way: the write error comes back instead of SIGXFSZ
// killing the process, and the partly written file stays.
TEST_F(BmpFileTest, WriteFailingPartWayGivesTheWriteError) {
    const auto file = dir_ / "limited.bmp";
    const std::string outcome = reportFromChild([&file] {
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string outcome = "no error";
        try {
            const Bytes frame(720 * 486 * 3, 0x40);
            saveFrameAsBmp(frame.data(), 720, 486, file.string());
        } catch (const Error& e) {
            outcome = windowText(e);
        }
        struct sigaction now {};
        ::sigaction(SIGXFSZ, nullptr, &now);
        if (now.sa_handler != SIG_DFL) {
            outcome += " (SIGXFSZ left changed)";
        }
        return outcome;
    });
    EXPECT_EQ(outcome, "ストリームへの書き込みエラー");
    EXPECT_EQ(fs::file_size(file), 1000u);
}

// The BMP file of a frame whose pixel (x, y) is R, G, B = x, y, x + y (each mod 256), written
// out by hand: bottom row first, B, G, R, rows padded with zeros to a multiple of 4 bytes.
Bytes patternFrame(std::int32_t width, std::int32_t height) {
    Bytes frame;
    frame.reserve(static_cast<std::size_t>(width) * height * 3);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            frame.push_back(static_cast<std::uint8_t>(x));
            frame.push_back(static_cast<std::uint8_t>(y));
            frame.push_back(static_cast<std::uint8_t>(x + y));
        }
    }
    return frame;
}

Bytes patternBmp(std::int32_t width, std::int32_t height) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t image = stride * static_cast<std::uint32_t>(height);
    const auto le32 = [](Bytes& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    Bytes bmp = {'B', 'M'};
    le32(bmp, 54 + image);
    le32(bmp, 0);
    le32(bmp, 54);
    le32(bmp, 40);
    le32(bmp, static_cast<std::uint32_t>(width));
    le32(bmp, static_cast<std::uint32_t>(height));
    le32(bmp, 1 | (24 << 16));
    le32(bmp, 0);
    le32(bmp, image);
    bmp.resize(54, 0);
    for (std::int32_t y = height - 1; y >= 0; --y) {
        for (std::int32_t x = 0; x < width; ++x) {
            bmp.push_back(static_cast<std::uint8_t>(x + y));
            bmp.push_back(static_cast<std::uint8_t>(y));
            bmp.push_back(static_cast<std::uint8_t>(x));
        }
        bmp.resize(bmp.size() + (stride - static_cast<std::uint32_t>(width) * 3), 0);
    }
    return bmp;
}

struct TallCase {
    const char* name;
    std::int32_t width;
    std::int32_t height;
};

void PrintTo(const TallCase& c, std::ostream* os) {
    *os << c.name;
}

class BmpTallFrame : public BmpFileTest, public ::testing::WithParamInterface<TallCase> {};

// More rows than one gathered write takes (1024), rows cut where a write batch fills, and row
// padding falling at a batch's end: the saved file and the bitmap's file are both exact.
TEST_P(BmpTallFrame, SavesEveryRowExactly) {
    const auto& c = GetParam();
    const Bytes frame = patternFrame(c.width, c.height);
    const Bytes expected = patternBmp(c.width, c.height);
    saveFrameAsBmp(frame.data(), c.width, c.height, (dir_ / "frame.bmp").string());
    EXPECT_TRUE(readFile(dir_ / "frame.bmp") == expected) << "saveFrameAsBmp";
    saveBitmapAsBmp(*MakeBitmap(frame.data(), c.width, c.height), (dir_ / "bitmap.bmp").string());
    EXPECT_TRUE(readFile(dir_ / "bitmap.bmp") == expected) << "saveBitmapAsBmp";
}

INSTANTIATE_TEST_SUITE_P(Sizes, BmpTallFrame,
                         ::testing::Values(TallCase{"Width2Rows1100", 2, 1100},
                                           TallCase{"Width1Rows100000", 1, 100000},
                                           TallCase{"Width5Rows40000", 5, 40000},
                                           TallCase{"Full1920x1080", 1920, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// A 1 x 700,000,000 frame (an accepted size) saved with little memory to spare: no allocation
// grows with the rows, so the file-size limit is what stops it, with the write error; the
// descriptor is closed and no allocation failure reaches the caller.
TEST_F(BmpFileTest, TallFrameIsWrittenInBoundedBatches) {
    const auto file = dir_ / "tall.bmp";
    const std::string outcome = reportFromChild([&file] {
        constexpr std::int32_t kHeight = 700'000'000;
        const std::size_t bytes = std::size_t{kHeight} * 3;
        // Zero pages stand in for the frame buffer: reading them costs no memory.
        void* frame =
            ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (frame == MAP_FAILED) {
            return std::string("mmap failed");
        }
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) {
                pages = 0;
            }
            std::fclose(statm);
        }
        const rlim_t room = static_cast<rlim_t>(pages) * 4096 + (256u << 20);
        const rlimit addressSpace{room, room};
        const rlimit fileSize{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_AS, &addressSpace);
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        const int before = openDescriptors();
        std::string text = "no error";
        try {
            saveFrameAsBmp(static_cast<const std::uint8_t*>(frame), 1, kHeight, file.string());
        } catch (const Error& e) {
            text = windowText(e);
        } catch (const std::exception& e) {
            text = std::string("exception ") + e.what();
        }
        if (openDescriptors() != before) {
            text += " (descriptor left open)";
        }
        return text;
    });
    EXPECT_EQ(outcome, "ストリームへの書き込みエラー");
    EXPECT_EQ(fs::file_size(file), 1u << 20);
}

enum class Target { kFifoWithoutReader, kFifoWithReader, kDevice, kFolder };

class BmpRefusedTarget : public BmpFileTest, public ::testing::WithParamInterface<Target> {};

// Only a regular file or a new name is written; anything else gets the creation error at once,
// with nothing written into it, instead of blocking until some other program reads a FIFO.
TEST_P(BmpRefusedTarget, GivesTheCreationErrorWithoutWaiting) {
    std::string name = (dir_ / "target").string();
    int reader = -1;
    switch (GetParam()) {
        case Target::kFifoWithoutReader:
            ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
            break;
        case Target::kFifoWithReader:
            ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
            reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
            break;
        case Target::kDevice:
            name = "/dev/null";
            break;
        case Target::kFolder:
            fs::create_directory(name);
            break;
    }
    const Bytes frame = {1, 2, 3};
    auto save = std::async(std::launch::async, [&] {
        try {
            saveFrameAsBmp(frame.data(), 1, 1, name);
            return std::string("no error");
        } catch (const Error& e) {
            return windowText(e);
        }
    });
    if (save.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the save blocked";
        // A reader lets a save blocked on the FIFO go on, so the test can end.
        const int unblock = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
        save.wait();
        ::close(unblock);
    }
    EXPECT_EQ(save.get(), "ファイル " + name + " を作成できません");
    if (reader >= 0) {
        char byte = 0;
        EXPECT_LE(::read(reader, &byte, 1), 0) << "bytes were written into the FIFO";
        ::close(reader);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, BmpRefusedTarget,
                         ::testing::Values(Target::kFifoWithoutReader, Target::kFifoWithReader,
                                           Target::kDevice, Target::kFolder),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             switch (info.param) {
                                 case Target::kFifoWithoutReader:
                                     return "FifoWithoutReader";
                                 case Target::kFifoWithReader:
                                     return "FifoWithReader";
                                 case Target::kDevice:
                                     return "Device";
                                 case Target::kFolder:
                                     return "Folder";
                             }
                             return "Unknown";
                         });

}  // namespace
}  // namespace tintora
