// Test support for the pixel kernels: memory fenced by inaccessible pages, random input bytes, and
// a check that the bytes around an output were left alone.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace tintora::test {

// Memory between two inaccessible pages: touching a byte outside it ends the test with a fault.
class GuardedBlock {
  public:
    explicit GuardedBlock(std::size_t pages)
        : page_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))), size_(pages * page_) {
        void* mapped = ::mmap(nullptr, size_ + 2 * page_, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            return;
        }
        base_ = static_cast<std::uint8_t*>(mapped);
        if (::mprotect(base_, page_, PROT_NONE) != 0 ||
            ::mprotect(base_ + page_ + size_, page_, PROT_NONE) != 0) {
            ::munmap(base_, size_ + 2 * page_);
            base_ = nullptr;
        }
    }
    ~GuardedBlock() {
        if (base_ != nullptr) {
            ::munmap(base_, size_ + 2 * page_);
        }
    }
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    // False where the pages could not be mapped or fenced.
    bool ok() const { return base_ != nullptr; }
    std::uint8_t* begin() const { return base_ + page_; }
    std::uint8_t* end() const { return base_ + page_ + size_; }
    // The start of `bytes` bytes that end where the page after begins.
    std::uint8_t* endingAtGuard(std::size_t bytes) const { return end() - bytes; }

  private:
    std::size_t page_;
    std::size_t size_;
    std::uint8_t* base_ = nullptr;
};

// Places `input` in inBlock and an output of want.size() bytes in outBlock so that both end where
// the page after begins, runs convert(in, out) and compares the output with `want`; then the same
// with both starting where the page before ends. A step past either end faults.
template <typename Sample, typename Convert>
::testing::AssertionResult convertsBetweenGuards(const GuardedBlock& inBlock,
                                                 const GuardedBlock& outBlock,
                                                 const std::vector<Sample>& input,
                                                 const std::vector<std::uint8_t>& want,
                                                 Convert convert) {
    const std::size_t inBytes = input.size() * sizeof(Sample);
    for (const bool atEnd : {true, false}) {
        auto* in = reinterpret_cast<Sample*>(atEnd ? inBlock.end() - inBytes : inBlock.begin());
        std::uint8_t* out = atEnd ? outBlock.end() - want.size() : outBlock.begin();
        std::copy(input.begin(), input.end(), in);
        convert(in, out);
        if (!std::equal(want.begin(), want.end(), out))
            return ::testing::AssertionFailure() << (atEnd ? "at the end" : "at the start");
    }
    return ::testing::AssertionSuccess();
}

// `n` bytes drawn one at a time from `random`.
inline std::vector<std::uint8_t> randomBytes(std::size_t n, std::mt19937& random) {
    std::vector<std::uint8_t> bytes(n);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// Whether every value in [from, to) still holds `untouched`.
template <typename T>
bool allUntouched(const T* from, const T* to, T untouched) {
    for (; from < to; ++from) {
        if (*from != untouched) {
            return false;
        }
    }
    return true;
}

}  // namespace tintora::test
