#pragma once

// Value chunks written out by hand for the tests of the value readers.

#include "tests/foundation/files/MemoryStreamFixtures.h"

#include <vector>

namespace ValueChunkFixtures {

// Arrays of one element each, nested `depth` deep.
inline std::vector<unsigned char> DeeplyNestedArrays(unsigned int depth)
{
    std::vector<unsigned char> bytes;
    for (unsigned int i = 0; i < depth; ++i) {
        std::vector<unsigned char> header = MemoryStreamFixtures::Hex("61727279 00000000 01000000");
        bytes.insert(bytes.end(), header.begin(), header.end());
    }
    std::vector<unsigned char> leaf = MemoryStreamFixtures::Hex("00000000 00000000");
    bytes.insert(bytes.end(), leaf.begin(), leaf.end());
    return bytes;
}

}  // namespace ValueChunkFixtures
