// Where a mapped sound's pages are set up while it loads.

#include "audio/providers/QVProviderPrepareWindow.h"

#include <algorithm>

bool QVProviderPrepareRange(std::uintptr_t soundStart, std::uintptr_t soundEnd, std::uintptr_t blockStart,
                            std::uintptr_t blockEnd, std::uintptr_t window, std::uintptr_t* start, std::uintptr_t* end)
{
    blockStart = std::max(blockStart, soundStart);
    blockEnd = std::min(blockEnd, soundEnd);
    if (blockEnd <= blockStart || window == 0)
        return false;
    std::uintptr_t const mask = ~(window - 1);
    // The window the block starts in was set up by the block before it,
    // unless the block opens the sound or the window.
    std::uintptr_t first = blockStart & mask;
    if (blockStart != soundStart && first != blockStart)
        first += window;
    std::uintptr_t const last = ((blockEnd - 1) & mask) + window;
    *start = std::max(first, soundStart);
    *end = std::min(last, soundEnd);
    return *end > *start;
}
