// Mappings of a file that another program cuts or rewrites while they are
// read: a guarded one reads zeros where the file lost its bytes and is
// marked damaged; a bus error anywhere else still ends the process.

#include "foundation/files/AKFile.h"
#include "foundation/files/AKMappingGuard.h"
#include "tests/foundation/files/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr unsigned long long kPages = 8;

class MappingGuardTest : public ::testing::Test
{
protected:
    // A file of kPages pages of 0x5A, mapped whole.
    unsigned char const* MapFreshFile(std::string const& name)
    {
        mPath = mScratch.At(name);
        std::ofstream(mPath, std::ios::binary) << std::string(kPages * PageSize(), '\x5A');
        mFile = std::make_unique<AKFile>(AKFilePath(mPath.c_str()));
        if (mFile->OpenForRead() != 0)
            return nullptr;
        return static_cast<unsigned char const*>(mFile->MemMapAll(&mSize));
    }
    static unsigned long long PageSize() { return static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)); }
    // Reads through a volatile pointer: the compiler may not skip the read.
    static unsigned char Read(unsigned char const* bytes, unsigned long long at)
    {
        return static_cast<unsigned char const volatile*>(bytes)[at];
    }

    ScratchFolder mScratch;
    std::string mPath;
    std::unique_ptr<AKFile> mFile;
    unsigned long long mSize = 0;
};

TEST_F(MappingGuardTest, AGuardedMappingReadsZerosWhereItsFileWasCutAndIsMarkedDamaged)
{
    unsigned char const* const bytes = MapFreshFile("cut.raw");
    ASSERT_NE(bytes, nullptr);
    int const slot = AKMappingGuard::Guard(bytes, mSize);
    ASSERT_GE(slot, 0);
    unsigned int const guarded = AKMappingGuard::GuardedCount();
    unsigned int const stamp = AKMappingGuard::DamageStamp();
    EXPECT_EQ(Read(bytes, 5 * PageSize()), 0x5A);
    EXPECT_FALSE(AKMappingGuard::IsDamaged(slot));

    ASSERT_EQ(::truncate(mPath.c_str(), static_cast<off_t>(2 * PageSize())), 0);
    // Pages the file still holds read as before; a read beyond, even within
    // the page after the cut, reads zeros to the mapping's end.
    EXPECT_EQ(Read(bytes, 2 * PageSize() - 1), 0x5A);
    EXPECT_EQ(Read(bytes, 5 * PageSize() + 17), 0);
    EXPECT_TRUE(AKMappingGuard::IsDamaged(slot));
    EXPECT_NE(AKMappingGuard::DamageStamp(), stamp);
    EXPECT_EQ(Read(bytes, kPages * PageSize() - 1), 0);
    // A page between the cut and the first fault faults in turn, and reads zeros too.
    EXPECT_EQ(Read(bytes, 3 * PageSize()), 0);
    EXPECT_EQ(Read(bytes, 0), 0x5A);

    AKMappingGuard::Release(slot);
    EXPECT_FALSE(AKMappingGuard::IsDamaged(slot));
    EXPECT_EQ(AKMappingGuard::GuardedCount(), guarded - 1);
    // The zero pages go with the mapping.
    mFile.reset();
}

TEST_F(MappingGuardTest, SlotsAreGivenBackAndEmptyRangesAreRefused)
{
    unsigned char const* const bytes = MapFreshFile("slots.raw");
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(AKMappingGuard::Guard(nullptr, 10), -1);
    EXPECT_EQ(AKMappingGuard::Guard(bytes, 0), -1);
    int const first = AKMappingGuard::Guard(bytes, mSize);
    ASSERT_GE(first, 0);
    AKMappingGuard::Release(first);
    AKMappingGuard::Release(first);  // twice is harmless
    AKMappingGuard::Release(-1);
    EXPECT_EQ(AKMappingGuard::Guard(bytes, mSize), first);
    AKMappingGuard::Release(first);
}

// The process would end on the read: run in a child.
TEST_F(MappingGuardTest, ABusErrorOutsideEveryGuardedMappingStillEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unsigned char const* const guarded = MapFreshFile("guarded.raw");
    ASSERT_NE(guarded, nullptr);
    int const slot = AKMappingGuard::Guard(guarded, mSize);
    ASSERT_GE(slot, 0);
    std::unique_ptr<AKFile> const kept = std::move(mFile);
    unsigned char const* const bare = MapFreshFile("bare.raw");
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(::truncate(mPath.c_str(), 0), 0);

    EXPECT_EXIT(
        {
            Read(bare, 3 * PageSize());
            std::_Exit(0);
        },
        [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }, "");
    // The guarded mapping was never touched.
    EXPECT_FALSE(AKMappingGuard::IsDamaged(slot));
    AKMappingGuard::Release(slot);
}

}  // namespace
