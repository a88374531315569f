// Every R, G, B to B, G, R kernel this CPU runs, against a plain byte swap: odd and even widths,
// any alignment, and rows that end at an unmapped page.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "picture/swap_kernels.h"

namespace tintora {

// Names the kernel in failure messages instead of dumping its bytes.
void PrintTo(const SwapKernelInfo& kernel, std::ostream* os) {
    *os << kernel.name;
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// The expected row, byte by byte.
Bytes swappedByHand(const std::uint8_t* rgb, std::size_t pixels) {
    Bytes bgr(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        bgr[i * 3] = rgb[i * 3 + 2];
        bgr[i * 3 + 1] = rgb[i * 3 + 1];
        bgr[i * 3 + 2] = rgb[i * 3];
    }
    return bgr;
}

class SwapKernels : public ::testing::TestWithParam<SwapKernelInfo> {
  protected:
    void SetUp() override {
        if (!GetParam().supported) {
            GTEST_SKIP() << GetParam().name << " does not run on this CPU";
        }
    }
};

// Widths 0..300 from and to every offset within a 64-byte line; the bytes around the output row
// stay as they were.
TEST_P(SwapKernels, MatchesByteSwapAtEveryWidthAndAlignment) {
    std::mt19937 random(7);
    constexpr std::size_t kMargin = 64;
    constexpr std::uint8_t kUntouched = 0xA5;
    for (std::size_t pixels = 0; pixels <= 300; ++pixels) {
        const std::size_t sourceOffset = random() % 64;
        const std::size_t outputOffset = random() % 64;
        Bytes source(sourceOffset + pixels * 3);
        for (auto& byte : source) {
            byte = static_cast<std::uint8_t>(random());
        }
        Bytes output(kMargin + outputOffset + pixels * 3 + kMargin, kUntouched);
        std::uint8_t* row = output.data() + kMargin + outputOffset;
        GetParam().run(source.data() + sourceOffset, row, pixels);

        EXPECT_EQ(Bytes(row, row + pixels * 3), swappedByHand(source.data() + sourceOffset, pixels))
            << pixels << " pixels, offsets " << sourceOffset << " and " << outputOffset;
        const auto untouched = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                if (output[i] != kUntouched) {
                    return false;
                }
            }
            return true;
        };
        EXPECT_TRUE(untouched(0, kMargin + outputOffset)) << pixels << " pixels";
        EXPECT_TRUE(untouched(kMargin + outputOffset + pixels * 3, output.size()))
            << pixels << " pixels";
    }
}

// Two pages, the second one unmapped for access: a row placed to end at the boundary faults if a
// kernel reads or writes a single byte past it.
class GuardedPage {
  public:
    GuardedPage() : pageSize_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {
        void* mapped = ::mmap(nullptr, pageSize_ * 2, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped != MAP_FAILED) {
            base_ = static_cast<std::uint8_t*>(mapped);
            if (::mprotect(base_ + pageSize_, pageSize_, PROT_NONE) != 0) {
                ::munmap(base_, pageSize_ * 2);
                base_ = nullptr;
            }
        }
    }
    ~GuardedPage() {
        if (base_ != nullptr) {
            ::munmap(base_, pageSize_ * 2);
        }
    }
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;

    bool ok() const { return base_ != nullptr; }
    // The start of `bytes` bytes that end where the guard page begins.
    std::uint8_t* endingAtGuard(std::size_t bytes) const { return base_ + pageSize_ - bytes; }

  private:
    std::size_t pageSize_;
    std::uint8_t* base_ = nullptr;
};

TEST_P(SwapKernels, StaysWithinRowsEndingAtAnUnmappedPage) {
    GuardedPage sourcePage;
    GuardedPage outputPage;
    ASSERT_TRUE(sourcePage.ok() && outputPage.ok());
    for (std::size_t pixels : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 127u, 200u, 300u}) {
        std::uint8_t* source = sourcePage.endingAtGuard(pixels * 3);
        for (std::size_t i = 0; i < pixels * 3; ++i) {
            source[i] = static_cast<std::uint8_t>(i * 7 + 1);
        }
        const Bytes expected = swappedByHand(source, pixels);
        // The source at the guard with the output well inside, then the other way round.
        Bytes inside(pixels * 3);
        GetParam().run(source, inside.data(), pixels);
        EXPECT_EQ(inside, expected) << pixels << " pixels";

        Bytes sourceInside(source, source + pixels * 3);
        std::uint8_t* output = outputPage.endingAtGuard(pixels * 3);
        GetParam().run(sourceInside.data(), output, pixels);
        EXPECT_EQ(Bytes(output, output + pixels * 3), expected) << pixels << " pixels";
    }
}

std::vector<SwapKernelInfo> allKernels() {
    return {swapKernels().begin(), swapKernels().end()};
}

INSTANTIATE_TEST_SUITE_P(Kernels, SwapKernels, ::testing::ValuesIn(allKernels()),
                         [](const ::testing::TestParamInfo<SwapKernelInfo>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tintora
