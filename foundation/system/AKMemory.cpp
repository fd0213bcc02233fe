#include "foundation/system/AKMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

// The large pages' size on x86-64 Linux.
constexpr uintptr_t kLargePage = uintptr_t(2) << 20;

}  // namespace

void AKMemory::PrepareLargeBlock(void* block, size_t bytes)
{
    if (block == nullptr || bytes < 2 * kLargePage)
        return;
    uintptr_t const start = reinterpret_cast<uintptr_t>(block);
    // Large pages only over whole large pages inside the block: the advice
    // never reaches memory beyond it.
    uintptr_t const largeBegin = (start + kLargePage - 1) & ~(kLargePage - 1);
    uintptr_t const largeEnd = (start + bytes) & ~(kLargePage - 1);
    if (largeEnd > largeBegin)
        madvise(reinterpret_cast<void*>(largeBegin), largeEnd - largeBegin, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    // Every page the block touches, writable: pages already there stay as
    // they are, new ones are cleared as they would be at their first write.
    long const pageSize = sysconf(_SC_PAGESIZE);
    uintptr_t const kSmallPage = pageSize > 0 ? static_cast<uintptr_t>(pageSize) : uintptr_t(4096);
    uintptr_t const pagesBegin = start & ~(kSmallPage - 1);
    uintptr_t const pagesEnd = (start + bytes + kSmallPage - 1) & ~(kSmallPage - 1);
    madvise(reinterpret_cast<void*>(pagesBegin), pagesEnd - pagesBegin, MADV_POPULATE_WRITE);
#endif
}
