#include "foundation/files/AKFile.h"
#include "tests/foundation/files/DiskFileFixture.h"
#include "tests/support/PageFaultCount.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A reader that prepares a mapped range before reading it takes no page
// fault inside it, from an address inside a page to the range's last byte.
TEST_F(AKFileDiskTests, PreparedMappedRangesAreReadWithoutPageFaults)
{
    unsigned long long const page = AKFileMmap::GetSysPageSize();
    std::vector<unsigned char> content(static_cast<size_t>(page * 64 + 10), 3);
    std::string const path = MakeFile("prepared.bin", content);
    AKFile file(AKFilePath(path.c_str()), 0);
    ASSERT_EQ(file.OpenForRead(), 0);
    unsigned long long size = 0;
    auto const* all = static_cast<unsigned char const*>(file.MemMapAll(&size));
    ASSERT_NE(all, nullptr);

    unsigned long long const large = AKFileMmap::GetLargePageSize();
    EXPECT_GE(large, page);
    EXPECT_EQ(large & (large - 1), 0u);
    AKFileMmap::PrepareForRead(nullptr, 100);  // nothing to prepare
    AKFileMmap::PrepareForRead(all, 0);
    unsigned char const* const from = all + page / 2;
    unsigned long long const length = size - page / 2;
    AKFileMmap::PrepareForRead(from, length);
    long const before = ThreadPageFaults();
    unsigned long long sum = 0;
    for (unsigned long long i = 0; i < length; i += page / 4)
        sum += from[i];
    sum += from[length - 1];
    if (kPageFaultsAreCountable) {
        EXPECT_EQ(ThreadPageFaults() - before, 0);
    }
    EXPECT_EQ(sum, 3u * (length + page / 4 - 1) / (page / 4) + 3u);
}
