// The node allocator: block sizes, reuse order, counts and optimisation.

#include "tree/nodes/AKNode.h"
#include "tree/nodes/AKNodeAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The allocator hands out slots of equal size from larger blocks and chains the free ones in a
// list. The tests compare returned addresses with positions computed from the start of a block,
// which works because the slots of a block lie next to each other. Counts of blocks, free slots
// and allocated nodes are checked alongside, since each allocation, release and optimisation has
// to keep them in step with the list.
unsigned char* Slot(void* block, unsigned int index)
{
    // The index is widened before the multiplication, and the byte pointer makes the offset count
    // in bytes.
    return static_cast<unsigned char*>(block) + static_cast<size_t>(index) * AKNodeAllocator::SlotSize();
}

}  // namespace

TEST(AKNodeAllocator, BlocksHoldTheCountWithItsLow12BitsSet)
{
    AKNodeAllocator allocator;
    allocator.ExpandMemory(0);
    EXPECT_EQ(allocator.CountBlocks(), 0u);

    // The block size is the count with its low 12 bits set: 4096 becomes 8191, and 8192 becomes
    // 12287. A count of 4095 already has them set and stays as it is.
    struct Case {
        unsigned int count, slots;
    } const cases[] = {{1, 4095}, {4095, 4095}, {4096, 8191}, {5000, 8191}, {8192, 12287}};
    // Each call adds a block, even though the free slots already there would cover the request.
    for (Case const& test : cases)
        allocator.ExpandMemory(test.count);
    ASSERT_EQ(allocator.CountBlocks(), 5u);
    for (unsigned int i = 0; i < 5; ++i)
        EXPECT_EQ(allocator.CountBlockSlots(i), cases[i].slots) << "count " << cases[i].count;
    EXPECT_EQ(allocator.CountFreeSlots(), 4095u + 4095u + 8191u + 8191u + 12287u);
    EXPECT_EQ(allocator.CountAllocatedNodes(), 0u);
}

TEST(AKNodeAllocator, SlotsComeInAddressOrderAndTheLastFreedIsReusedFirst)
{
    AKNodeAllocator allocator;
    // The first allocation adds a block of its own.
    void* a = allocator.AllocateNodeMemory();
    ASSERT_EQ(allocator.CountBlocks(), 1u);
    EXPECT_EQ(allocator.CountBlockSlots(0), 4095u);
    void* b = allocator.AllocateNodeMemory();
    void* c = allocator.AllocateNodeMemory();
    EXPECT_EQ(b, Slot(a, 1));
    EXPECT_EQ(c, Slot(a, 2));
    EXPECT_EQ(allocator.CountAllocatedNodes(), 3u);

    // A freed slot is all zero except its next field, which holds the
    // previous head of the free list.
    std::memset(c, 0xAB, AKNodeAllocator::SlotSize());
    allocator.FreeNodeMemory(a);
    allocator.FreeNodeMemory(c);
    // Releasing null is ignored, which the allocated count of 1 confirms below.
    allocator.FreeNodeMemory(nullptr);
    std::vector<unsigned char> expected(AKNodeAllocator::SlotSize(), 0);
    unsigned char* slotC = static_cast<unsigned char*>(c);
    size_t nextOffset = 0;
    // The offset of the next field is found by searching for the address of a, one pointer size at
    // a time. The bound keeps the comparison inside the slot.
    while (nextOffset + sizeof(void*) <= expected.size() && std::memcmp(slotC + nextOffset, &a, sizeof(void*)) != 0)
        nextOffset += sizeof(void*);
    ASSERT_LT(nextOffset, expected.size());
    EXPECT_GT(nextOffset, 0u);  // not the allocator field
    std::memcpy(expected.data() + nextOffset, &a, sizeof(void*));
    EXPECT_EQ(0, std::memcmp(slotC, expected.data(), expected.size()));
    EXPECT_EQ(allocator.CountAllocatedNodes(), 1u);
    EXPECT_EQ(allocator.AllocateNodeMemory(), c);
    EXPECT_EQ(allocator.AllocateNodeMemory(), a);
    // With c and a taken again, the list goes on with the slot that was never used.
    EXPECT_EQ(allocator.AllocateNodeMemory(), Slot(a, 3));

    // A new block is chained in front of the free list.
    allocator.ExpandMemory(10);
    void* d = allocator.AllocateNodeMemory();
    EXPECT_EQ(allocator.CountBlocks(), 2u);
    EXPECT_NE(d, Slot(a, 4));
    EXPECT_EQ(allocator.AllocateNodeMemory(), Slot(d, 1));
}

TEST(AKNodeAllocator, NodesTakeAndGiveBackTheirSlots)
{
    AKNodeAllocator allocator;
    AKNode* first = new (&allocator) AKNode(&allocator, nullptr, 5, nullptr);
    AKNode* second = new (&allocator) AKNode(&allocator, nullptr, 6, nullptr);
    EXPECT_EQ(allocator.CountAllocatedNodes(), 2u);
    // The address is kept as a plain pointer before the delete, to be compared with the next
    // node's address.
    void* freed = first;
    delete first;
    EXPECT_EQ(allocator.CountAllocatedNodes(), 1u);
    AKNode* third = new (&allocator) AKNode(&allocator, nullptr, 7, nullptr);
    EXPECT_EQ(static_cast<void*>(third), freed);
    EXPECT_EQ(third->GetID(), 7);
    EXPECT_EQ(third->GetSub(), nullptr);
    delete second;
    delete third;
    EXPECT_EQ(allocator.CountAllocatedNodes(), 0u);
    delete static_cast<AKNode*>(nullptr);
}

TEST(AKNodeAllocator, OptimizeDropsUnusedBlocksAndRebuildsTheFreeList)
{
    AKNodeAllocator allocator;
    allocator.ExpandMemory(1);
    void* firstBlock = allocator.AllocateNodeMemory();
    // This leaves the first block wholly unused, so OptimizeMemory can drop it, while the second
    // block must stay for the slot in kept.
    allocator.FreeNodeMemory(firstBlock);
    allocator.ExpandMemory(1);
    void* secondBlock = allocator.AllocateNodeMemory();  // the new block is in front
    void* kept = allocator.AllocateNodeMemory();
    allocator.FreeNodeMemory(secondBlock);
    ASSERT_EQ(allocator.CountBlocks(), 2u);
    EXPECT_EQ(kept, Slot(secondBlock, 1));

    allocator.OptimizeMemory();
    EXPECT_EQ(allocator.CountBlocks(), 1u);
    EXPECT_EQ(allocator.CountAllocatedNodes(), 1u);
    // One block of 4095 slots remains, and one of them is in use.
    EXPECT_EQ(allocator.CountFreeSlots(), 4094u);
    // Free slots in address order, skipping the one in use.
    EXPECT_EQ(allocator.AllocateNodeMemory(), secondBlock);
    EXPECT_EQ(allocator.AllocateNodeMemory(), Slot(secondBlock, 2));
}
