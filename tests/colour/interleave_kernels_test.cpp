// Tests every kernel that builds UYVY groups from planar rows: the groups of every length up to a
// few vector widths, with each input and the output ending at an inaccessible page.
#include "colour/interleave_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/guarded_buffer.h"

namespace tintora {

// Names a kernel in failure messages.
[[maybe_unused]] static void PrintTo(const InterleaveKernelInfo& kernel, std::ostream* os) {
    *os << kernel.name;
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// The groups as the contract gives them: for pixel pair i, Cb[i] Y[2i] Cr[i] Y[2i + 1], the last
// Y repeated for an odd count.
Bytes expectedGroups(const Bytes& y, const Bytes& cb, const Bytes& cr, std::size_t pixels) {
    Bytes groups;
    for (std::size_t p = 0; p < pixels; p += 2) {
        groups.push_back(cb[p / 2]);
        groups.push_back(y[p]);
        groups.push_back(cr[p / 2]);
        // With 3 pixels, the group at p = 2 finds p + 1 = 3 out of range and uses y[2] twice.
        // Without the check it would index past the end of y.
        groups.push_back(y[p + 1 < pixels ? p + 1 : p]);
    }
    return groups;
}

class InterleaveKernelTest : public ::testing::TestWithParam<InterleaveKernelInfo> {
  protected:
    void SetUp() override {
        // Skipping in SetUp() keeps the test body from running, so a kernel the CPU lacks is
        // listed as skipped and its instructions are not executed.
        if (!GetParam().supported) {
            GTEST_SKIP() << "this CPU lacks " << GetParam().name;
        }
    }
};

TEST_P(InterleaveKernelTest, BuildGroupsAndReadNothingPastTheRows) {
    const InterleaveKernels& kernels = GetParam().run;
    std::mt19937 random(19);
    test::GuardedBlock yBlock(1), cbBlock(1), crBlock(1), outBlock(1);
    ASSERT_TRUE(yBlock.ok() && cbBlock.ok() && crBlock.ok() && outBlock.ok());
    for (std::size_t pixels = 0; pixels <= 300; ++pixels) {
        SCOPED_TRACE(std::to_string(pixels) + " pixels");
        // Rounded up, because an odd last pixel still has its own chroma: 5 pixels need 3 samples
        // of Cb and of Cr, and 3 whole groups, 12 bytes, of output.
        const std::size_t chroma = (pixels + 1) / 2;
        const Bytes y = test::randomBytes(pixels, random);
        const Bytes cb = test::randomBytes(chroma, random);
        const Bytes cr = test::randomBytes(chroma, random);
        Bytes pairs;    // Cb Cr
        Bytes swapped;  // Cr Cb
        for (std::size_t i = 0; i < chroma; ++i) {
            pairs.insert(pairs.end(), {cb[i], cr[i]});
            swapped.insert(swapped.end(), {cr[i], cb[i]});
        }
        // Copies a row so that its last byte touches the guard, which makes the start address move
        // with the length. Placing another row in the same block overwrites the previous one, so
        // each row is placed just before the call that reads it.
        const auto place = [](const test::GuardedBlock& block, const Bytes& bytes) {
            std::uint8_t* at = block.endingAtGuard(bytes.size());
            std::copy(bytes.begin(), bytes.end(), at);
            return at;
        };
        const std::size_t outBytes = chroma * 4;
        std::uint8_t* out = outBlock.endingAtGuard(outBytes);
        // Copies the output at the moment it is called, so it has to run after one kernel and
        // before the next one writes to the same place.
        const auto written = [&] { return Bytes(out, out + outBytes); };
        const Bytes want = expectedGroups(y, cb, cr, pixels);
        const std::uint8_t* yRow = place(yBlock, y);

        kernels.planar(yRow, place(cbBlock, cb), place(crBlock, cr), out, pixels);
        EXPECT_EQ(written(), want) << "planar";
        // The flag tells the kernel that Cr comes first in each pair. Either input order must give
        // the same groups, with Cb first.
        kernels.pairs(yRow, place(cbBlock, pairs), false, out, pixels);
        EXPECT_EQ(written(), want) << "pairs";
        kernels.pairs(yRow, place(cbBlock, swapped), true, out, pixels);
        EXPECT_EQ(written(), want) << "swapped pairs";
        // The one chroma value fills both the Cb and the Cr place of every group, so the
        // expectation uses two constant rows.
        kernels.luma(yRow, 77, out, pixels);
        EXPECT_EQ(written(), expectedGroups(y, Bytes(chroma, 77), Bytes(chroma, 77), pixels))
            << "luma";

        // A sample of each for every pixel: the pairs with their first and with their second
        // pixel's chroma.
        const Bytes ownCb = test::randomBytes(pixels, random);
        const Bytes ownCr = test::randomBytes(pixels, random);
        Bytes firstCb, firstCr, secondCb, secondCr;
        for (std::size_t p = 0; p < pixels; p += 2) {
            // For an odd count the last pair has one pixel, which serves as both: with 3 pixels, p
            // = 2 gives min(3, 2) = 2. The subtraction cannot wrap, as the loop body does not run
            // for 0 pixels.
            const std::size_t second = std::min(p + 1, pixels - 1);
            firstCb.push_back(ownCb[p]);
            firstCr.push_back(ownCr[p]);
            secondCb.push_back(ownCb[second]);
            secondCr.push_back(ownCr[second]);
        }
        // This kernel writes two rows in one call, so the second gets its own block and also ends
        // at a guard.
        test::GuardedBlock secondBlock(1);
        ASSERT_TRUE(secondBlock.ok());
        std::uint8_t* secondOut = secondBlock.endingAtGuard(outBytes);
        kernels.own(yRow, place(cbBlock, ownCb), place(crBlock, ownCr), out, secondOut, pixels);
        EXPECT_EQ(written(), expectedGroups(y, firstCb, firstCr, pixels)) << "own, first";
        EXPECT_EQ(Bytes(secondOut, secondOut + outBytes),
                  expectedGroups(y, secondCb, secondCr, pixels))
            << "own, second";

        // The colours of pixels 1, 3, 5, ... taken from another picture.
        const Bytes rgb = test::randomBytes(pixels * 3, random);
        const Bytes other = test::randomBytes(pixels * 3, random);
        Bytes want2 = rgb;
        for (std::size_t p = 1; p < pixels; p += 2) {
            std::copy(other.begin() + static_cast<std::ptrdiff_t>(p * 3),
                      other.begin() + static_cast<std::ptrdiff_t>(p * 3 + 3),
                      want2.begin() + static_cast<std::ptrdiff_t>(p * 3));
        }
        // The merge works in place on RGB, 3 bytes a pixel. It comes last because it reuses the
        // blocks that held the groups and the Y row.
        std::uint8_t* merged = place(outBlock, rgb);
        kernels.secondPixels(merged, place(yBlock, other), pixels);
        EXPECT_EQ(Bytes(merged, merged + pixels * 3), want2) << "second pixels";
    }
}

// The two iterators come from separate calls, so interleaveKernels() must return the same sequence
// each time. GoogleTest needs the names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kernels, InterleaveKernelTest,
                         ::testing::ValuesIn(interleaveKernels().begin(),
                                             interleaveKernels().end()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tintora
