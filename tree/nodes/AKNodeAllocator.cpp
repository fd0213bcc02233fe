// Pooled node memory: blocks of zeroed node-sized slots and a free list
// chained through the slots' next field.

#include "tree/nodes/AKNodeAllocator.h"

#include "tree/nodes/AKNode.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace {

// The slot code finds the allocator and next fields by their offsets.
static_assert(std::is_standard_layout_v<AKNode>, "node fields are located by offset in free slots");

}  // namespace

std::size_t AKNodeAllocator::AllocatorFieldOffset() { return offsetof(AKNode, fAllocator); }

std::size_t AKNodeAllocator::NextFieldOffset() { return offsetof(AKNode, fNext); }

// Gives back raw memory only: no node destructor runs, so a node still alive here would leave its
// object neither detached nor deleted.
AKNodeAllocator::~AKNodeAllocator()
{
    for (Block const& block : fBlocks)
        ::operator delete(block.fSlots);
    fBlocks.Clear();
    fFreeHead = nullptr;
}

unsigned long AKNodeAllocator::SlotSize() { return sizeof(AKNode); }

// Works on slots that never held a node as well, because ExpandMemory zeroes new blocks and
// FreeNodeMemory zeroes returned slots.
bool AKNodeAllocator::IsSlotInUse(unsigned char const* slot)
{
    void* allocator = nullptr;
    // Copied as bytes, since a free slot holds no constructed AKNode to read a field from.
    std::memcpy(&allocator, slot + AllocatorFieldOffset(), sizeof allocator);
    return allocator != nullptr;
}

// Gives the free chain only for a free slot; in a slot in use the same bytes are the node's link
// to its next brother.
void* AKNodeAllocator::GetSlotNext(unsigned char const* slot)
{
    void* next = nullptr;
    std::memcpy(&next, slot + NextFieldOffset(), sizeof next);
    return next;
}

void AKNodeAllocator::SetSlotNext(unsigned char* slot, void* next)
{
    std::memcpy(slot + NextFieldOffset(), &next, sizeof next);
}

void* AKNodeAllocator::AllocateNodeMemory()
{
    if (fFreeHead == nullptr)
        ExpandMemory(1);
    unsigned char* slot = static_cast<unsigned char*>(fFreeHead);
    // The head must move on before the slot's next field is cleared below, or the rest of the free
    // list would be lost.
    fFreeHead = GetSlotNext(slot);
    // Marked in use at once, so that the counts hold even before a node is
    // constructed in it.
    SetSlotNext(slot, nullptr);
    AKNodeAllocator* self = this;
    std::memcpy(slot + AllocatorFieldOffset(), &self, sizeof self);
    return slot;
}

void AKNodeAllocator::FreeNodeMemory(void* memory)
{
    if (memory == nullptr)
        return;
    unsigned char* slot = static_cast<unsigned char*>(memory);
    // Zeroing also clears the allocator field, which is what marks the slot free. It has to come
    // before SetSlotNext, or it would wipe the chain link.
    std::memset(slot, 0, SlotSize());
    SetSlotNext(slot, fFreeHead);
    fFreeHead = slot;
}

void AKNodeAllocator::ExpandMemory(unsigned int count)
{
    if (count == 0)
        return;
    Block block;
    // The OR fills the low 12 bits: 1 gives 4095, 4096 gives 8191 and 5000 gives 8191 too.
    block.fCount = count | kAKNodeBlockMinSlots;
    unsigned long long bytes = static_cast<unsigned long long>(block.fCount) * SlotSize();
    block.fSlots = static_cast<unsigned char*>(::operator new(bytes));
    std::memset(block.fSlots, 0, bytes);
    // Chained in address order, in front of the current free list.
    void* next = fFreeHead;
    // Runs from the last slot to the first, so the last one points to the old free list and slot 0
    // becomes the new head.
    for (unsigned int i = block.fCount; i-- > 0;) {
        unsigned char* slot = block.fSlots + static_cast<unsigned long long>(i) * SlotSize();
        SetSlotNext(slot, next);
        next = slot;
    }
    fFreeHead = next;
    fBlocks.Push(block);
}

// Slots in use are never moved, so pointers to nodes stay valid. A single node is enough to keep
// its whole block.
void AKNodeAllocator::OptimizeMemory()
{
    ATArray<Block> kept;
    kept.Reserve(fBlocks.Count());
    for (Block const& block : fBlocks) {
        bool inUse = false;
        for (unsigned int i = 0; i < block.fCount && !inUse; ++i)
            inUse = IsSlotInUse(block.fSlots + static_cast<unsigned long long>(i) * SlotSize());
        // From the first block deleted, the old free list may run through released memory; it is
        // not read again and is replaced at the end.
        if (inUse)
            kept.Push(block);
        else
            ::operator delete(block.fSlots);
    }
    fBlocks = kept;

    // Free slots in block order and address order: built from the end.
    void* next = nullptr;
    for (unsigned int b = fBlocks.Count(); b-- > 0;) {
        Block const& block = fBlocks[b];
        for (unsigned int i = block.fCount; i-- > 0;) {
            unsigned char* slot = block.fSlots + static_cast<unsigned long long>(i) * SlotSize();
            if (IsSlotInUse(slot))
                continue;
            SetSlotNext(slot, next);
            next = slot;
        }
    }
    // Null when every remaining slot is in use or no block is left; the next allocation then adds
    // a block.
    fFreeHead = next;
}

// Looks at every slot of every block, so the cost follows the memory held and not the number of
// nodes. Together with CountFreeSlots it adds up to the slots of all blocks.
unsigned int AKNodeAllocator::CountAllocatedNodes() const
{
    unsigned int count = 0;
    for (Block const& block : fBlocks) {
        for (unsigned int i = 0; i < block.fCount; ++i)
            count += IsSlotInUse(block.fSlots + static_cast<unsigned long long>(i) * SlotSize()) ? 1 : 0;
    }
    return count;
}

unsigned int AKNodeAllocator::CountBlockSlots(unsigned int blockIndex) const
{
    return blockIndex < fBlocks.Count() ? fBlocks[blockIndex].fCount : 0;
}

unsigned int AKNodeAllocator::CountFreeSlots() const
{
    unsigned int count = 0;
    for (void* slot = fFreeHead; slot != nullptr; slot = GetSlotNext(static_cast<unsigned char*>(slot)))
        ++count;
    return count;
}
