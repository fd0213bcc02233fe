#pragma once

// Where a mapped sound's pages are set up while it loads. The loader sets
// up the pages of each block it reads, a window at a time: windows lie on a
// grid of the address space and each is set up whole (clipped to the sound)
// by the first block that reaches into it. Setting up pages costs far more
// per call than per page, and a large page split between two calls is set
// up in small pages, so windows are large and a multiple of the large page.

#include <cstdint>

// Bytes of a mapped sound whose pages are set up in one call: a few tens of
// milliseconds of the loader's time at most.
constexpr std::uintptr_t kQVProviderPrepareWindowBytes = 64u * 1024u * 1024u;

// The addresses [*start, *end) to set up for the block [blockStart,
// blockEnd) of the sound [soundStart, soundEnd), blocks read in order from
// the sound's start, with windows of `window` bytes (a power of two). False,
// nothing to set up, when the windows the block reaches were set up by the
// blocks before it, or for an empty block.
bool QVProviderPrepareRange(std::uintptr_t soundStart, std::uintptr_t soundEnd, std::uintptr_t blockStart,
                            std::uintptr_t blockEnd, std::uintptr_t window, std::uintptr_t* start, std::uintptr_t* end);
