// Where a mapped sound's pages are set up while it loads: blocks read in
// order set up every page of the sound once, in whole windows of the grid.

#include "audio/providers/QVProviderPrepareWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace {

constexpr std::uintptr_t kWindow = 1u << 20;

struct PrepareCase {
    std::uintptr_t soundStart;
    std::uintptr_t soundBytes;
    std::uintptr_t blockBytes;
};

class ProviderPrepareWindowTest : public ::testing::TestWithParam<PrepareCase>
{};

// By its values rather than its bytes, for a name a person reads.
void PrintTo(PrepareCase const& c, std::ostream* os)
{
    *os << "sound at " << c.soundStart << ", " << c.soundBytes << " bytes, blocks of " << c.blockBytes;
}

TEST_P(ProviderPrepareWindowTest, BlocksInOrderSetUpTheSoundOnceInWholeWindows)
{
    PrepareCase const c = GetParam();
    std::uintptr_t const soundEnd = c.soundStart + c.soundBytes;
    std::uintptr_t covered = c.soundStart;
    unsigned int calls = 0;
    for (std::uintptr_t block = c.soundStart; block < soundEnd; block += c.blockBytes) {
        std::uintptr_t const blockEnd = std::min(soundEnd, block + c.blockBytes);
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        if (!QVProviderPrepareRange(c.soundStart, soundEnd, block, blockEnd, kWindow, &start, &end)) {
            // Nothing new: the block lies in what is set up already.
            EXPECT_LE(blockEnd, covered);
            continue;
        }
        ++calls;
        // Each range follows the last one, reaches to the end of the window
        // the block ends in and no further, and starts and ends on the grid
        // except at the sound's ends.
        EXPECT_EQ(start, covered);
        EXPECT_GE(end, blockEnd);
        EXPECT_LE(end, ((blockEnd - 1) / kWindow + 1) * kWindow);
        EXPECT_TRUE(start == c.soundStart || start % kWindow == 0) << start;
        EXPECT_TRUE(end == soundEnd || end % kWindow == 0) << end;
        covered = end;
    }
    EXPECT_EQ(covered, soundEnd);
    // At most one call per window the sound reaches into.
    std::uintptr_t const windows = (soundEnd - 1) / kWindow - c.soundStart / kWindow + 1;
    EXPECT_LE(calls, windows);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ProviderPrepareWindowTest,
    ::testing::Values(PrepareCase{kWindow * 8 + 44, kWindow * 5 + 1000, 8u << 20},           // blocks above a window
                      PrepareCase{kWindow * 8 + 44, kWindow * 5 + 1000, kWindow / 3},        // several blocks a window
                      PrepareCase{kWindow * 8, kWindow * 4, kWindow},                        // blocks on the grid
                      PrepareCase{kWindow * 8 + 4096, kWindow * 2 - 4096, kWindow * 2 + 7},  // one block, two windows
                      PrepareCase{kWindow * 8 + 80, 1000, 64},  // a sound inside one window
                      PrepareCase{kWindow * 9 - 10, 20, 3}));   // a sound across a window edge

TEST(ProviderPrepareWindowEdgesTest, EmptyBlocksAndBlocksOutsideTheSoundSetUpNothing)
{
    std::uintptr_t start = 1;
    std::uintptr_t end = 1;
    std::uintptr_t const sound = kWindow * 4 + 12;
    EXPECT_FALSE(QVProviderPrepareRange(sound, sound + 5000, sound + 100, sound + 100, kWindow, &start, &end));
    EXPECT_FALSE(QVProviderPrepareRange(sound, sound + 5000, sound + 6000, sound + 7000, kWindow, &start, &end));
    EXPECT_FALSE(QVProviderPrepareRange(sound, sound + 5000, sound, sound + 100, 0, &start, &end));
    // A block reaching past the sound is clipped to it.
    ASSERT_TRUE(QVProviderPrepareRange(sound, sound + 5000, sound, sound + 9000, kWindow, &start, &end));
    EXPECT_EQ(start, sound);
    EXPECT_EQ(end, sound + 5000);
}

}  // namespace
