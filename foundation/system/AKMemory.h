#pragma once

#include <cstddef>

// Advice to the system about large blocks of memory.
class AKMemory
{
public:
    // Has every page of a large block in place and writable now, backed by
    // large pages where the system offers them: the first writes and reads
    // then cost no page fault, on this thread or any other. What the block
    // holds does not change; a system that refuses leaves the block as it was.
    // Call it where a wait is allowed: it may take as long as clearing the block.
    static void PrepareLargeBlock(void* block, size_t bytes);

    AKMemory() = delete;
};
