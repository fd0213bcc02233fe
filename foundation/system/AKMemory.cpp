#include "foundation/system/AKMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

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
    // Only the runs of pages not yet there are asked for: walking pages that
    // are there costs the system nearly as much as clearing them.
    long const pageSize = sysconf(_SC_PAGESIZE);
    uintptr_t const kSmallPage = pageSize > 0 ? static_cast<uintptr_t>(pageSize) : uintptr_t(4096);
    uintptr_t const pagesBegin = start & ~(kSmallPage - 1);
    uintptr_t const pagesEnd = (start + bytes + kSmallPage - 1) & ~(kSmallPage - 1);
    constexpr size_t kWindowPages = 4096;
    unsigned char present[kWindowPages];
    for (uintptr_t window = pagesBegin; window < pagesEnd;) {
        size_t const pages = std::min<size_t>(kWindowPages, (pagesEnd - window) / kSmallPage);
        if (mincore(reinterpret_cast<void*>(window), pages * kSmallPage, present) != 0)
            std::memset(present, 0, pages);
        for (size_t first = 0; first < pages;) {
            if (present[first] & 1) {
                ++first;
                continue;
            }
            size_t end = first + 1;
            while (end < pages && !(present[end] & 1))
                ++end;
            madvise(reinterpret_cast<void*>(window + first * kSmallPage), (end - first) * kSmallPage,
                    MADV_POPULATE_WRITE);
            first = end;
        }
        window += pages * kSmallPage;
    }
#endif
}
