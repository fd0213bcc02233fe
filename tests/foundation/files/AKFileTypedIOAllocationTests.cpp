/*
 * Gives the typed readers stored lengths far larger than the data behind them, once from memory
 * and once from a temporary disk file. Each refusal must return the read error, empty the target
 * text or array, keep the largest allocation seen by the probe below 4096 bytes and log one line.
 * One exact length shows that the check does not refuse valid data.
 */
#include "foundation/files/AKFileChunk.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/system/AKStatus.h"
#include "tests/foundation/files/MemoryStreamFixtures.h"
#include "tests/support/AllocationProbe.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A corrupt length is refused before anything that large is allocated.
namespace {

using MemoryStreamFixtures::B;
using MemoryStreamFixtures::Reader;

TEST(AKFileTypedIOTests, CorruptLengthsFailWithoutALargeAllocation)
{
    LogCapture log;
    std::string const line = "# Quorvex Error -890 (kAKErrorFileCantRead): Can't read in file \"Memory Stream\".\n";

    // The length comes first, low byte first: F0 FF FF 7F is 0x7FFFFFF0, nearly 2 GB, with four
    // bytes behind it.
    Reader string(B({0xF0, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c', 'd'}));
    AllocationProbe probe;
    AKString text("junk");
    EXPECT_EQ(AKFileReadAKString(string.file, &text), kAKErrorFileCantRead);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_LT(probe.LargestSize(), 4096u);

    // 0x40000000 units are announced, but the two bytes left hold one.
    Reader array(B({0x00, 0x00, 0x00, 0x40, 1, 0}));
    probe.Start();
    ATNumberArray<unsigned short, unsigned short, 0> units;
    EXPECT_EQ(AKFileReadAKUniChars(array.file, &units), kAKErrorFileCantRead);
    EXPECT_TRUE(units.IsEmpty());
    EXPECT_LT(probe.LargestSize(), 4096u);

    // A length that fits exactly is accepted.
    Reader exact(B({4, 0, 0, 0, 'a', 'b', 'c', 'd'}));
    ASSERT_EQ(AKFileReadAKString(exact.file, &text), 0);
    EXPECT_EQ(text, AKString("abcd"));

    // The two refusals log a line each, the accepted read none.
    EXPECT_EQ(log.Lines(), std::vector<std::string>(2, line));
}

TEST(AKFileTypedIOTests, CorruptLengthInADiskFileFailsWithoutALargeAllocation)
{
    AKFile file(kAKFileModeTemporary);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    ASSERT_EQ(AKFileWriteUInt32(file, 0x7FFFFFF0u), 0);
    ASSERT_EQ(AKFileWrite(file, "abcdefgh", 8), 0);
    // Back to the length just written, where the read must begin.
    ASSERT_EQ(file.SetPos(0), 0);

    LogCapture log;
    AllocationProbe probe;
    AKString text("junk");
    EXPECT_EQ(AKFileReadAKString(file, &text), kAKErrorFileCantRead);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_LT(probe.LargestSize(), 4096u);
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"# Quorvex Error -890 (kAKErrorFileCantRead): Can't read in file \"" +
                                       std::string(file.GetPath().c_str()) + "\".\n"});
}

}  // namespace
