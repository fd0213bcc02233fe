#include "foundation/system/AKMemory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// How many pages of a range are resident.
size_t ResidentPages(void* block, size_t bytes)
{
    size_t const page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> flags((bytes + page - 1) / page);
    if (mincore(block, bytes, flags.data()) != 0)
        return 0;
    size_t resident = 0;
    for (unsigned char flag : flags)
        resident += flag & 1;
    return resident;
}

// Whether this kernel prefaults on request (Linux 5.14 and later).
bool KernelPrefaults()
{
#ifdef MADV_POPULATE_WRITE
    size_t const page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* const probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    bool const done = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
    munmap(probe, page);
    return done;
#else
    return false;
#endif
}

}  // namespace

// Fresh memory is in place after the call, still reading as zeros, and a
// block that already holds samples keeps them, at any alignment.
TEST(AKMemory, LargeBlocksArePrefaultedWithTheirContentsKept)
{
    size_t const page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t const bytes = 12u << 20;
    void* const fresh = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(fresh, MAP_FAILED);
    EXPECT_EQ(ResidentPages(fresh, bytes), 0u);
    // A block starting and ending inside pages, as the allocator hands them out.
    auto* const inner = static_cast<unsigned char*>(fresh) + 16;
    size_t const innerBytes = bytes - page;
    AKMemory::PrepareLargeBlock(inner, innerBytes);
    if (KernelPrefaults()) {
        EXPECT_EQ(ResidentPages(fresh, bytes), innerBytes / page + 1);
    }
    std::vector<unsigned char> const zeros(innerBytes, 0);
    EXPECT_EQ(memcmp(inner, zeros.data(), innerBytes), 0);

    for (size_t i = 0; i < innerBytes; i += 4093)
        inner[i] = static_cast<unsigned char>(i * 7 + 1);
    AKMemory::PrepareLargeBlock(inner, innerBytes);
    for (size_t i = 0; i < innerBytes; i += 4093)
        ASSERT_EQ(inner[i], static_cast<unsigned char>(i * 7 + 1)) << i;
    munmap(fresh, bytes);

    // A block partly in place: the pages missing between written ones are
    // put in place too, and the written ones keep what they hold.
    void* const patchy = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(patchy, MAP_FAILED);
    auto* const patches = static_cast<unsigned char*>(patchy);
    for (size_t i = 0; i < bytes; i += 5 * page)
        patches[i] = static_cast<unsigned char>(i / page + 1);
    AKMemory::PrepareLargeBlock(patches, bytes);
    if (KernelPrefaults()) {
        EXPECT_EQ(ResidentPages(patchy, bytes), bytes / page);
    }
    for (size_t i = 0; i < bytes; i += page)
        ASSERT_EQ(patches[i], i % (5 * page) == 0 ? static_cast<unsigned char>(i / page + 1) : 0) << i;
    munmap(patchy, bytes);

    // Nothing to do: small blocks and no block.
    unsigned char small[64] = {3};
    AKMemory::PrepareLargeBlock(small, sizeof small);
    EXPECT_EQ(small[0], 3);
    AKMemory::PrepareLargeBlock(nullptr, bytes);
}
