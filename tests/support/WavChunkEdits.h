#pragma once

// Edits of a WAV file's bytes in memory, as other programs leave them: a
// chunk an editor adds before the samples, and where the samples start.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace WavChunkEdits {

// Where the chunk called `tag` starts (its tag); 0 when there is none.
inline size_t ChunkAt(std::vector<unsigned char> const& bytes, char const (&tag)[5])
{
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], tag, 4) == 0)
            return at;
        at += 8 + size + (size & 1);
    }
    return 0;
}

// Where a WAV's samples start; 0 when it has no data chunk.
inline size_t DataOffsetOf(std::vector<unsigned char> const& bytes)
{
    size_t const data = ChunkAt(bytes, "data");
    return data == 0 ? 0 : data + 8;
}

// The bytes with `chunk` (whole, even-sized) before the data chunk and the
// RIFF size grown by it; empty when there is no data chunk.
inline std::vector<unsigned char> WithChunkBeforeData(std::vector<unsigned char> bytes,
                                                      std::vector<unsigned char> const& chunk)
{
    size_t const data = ChunkAt(bytes, "data");
    if (data == 0)
        return {};
    bytes.insert(bytes.begin() + static_cast<long>(data), chunk.begin(), chunk.end());
    uint32_t riff = 0;
    std::memcpy(&riff, &bytes[4], 4);
    riff += static_cast<uint32_t>(chunk.size());
    std::memcpy(&bytes[4], &riff, 4);
    return bytes;
}

// A LIST chunk of 34 bytes before the data, as an editor adds with metadata.
inline std::vector<unsigned char> WithListChunk(std::vector<unsigned char> bytes)
{
    static unsigned char const kList[34] = {'L', 'I', 'S', 'T', 26,  0,   0,   0, 'I', 'N', 'F', 'O',
                                            'I', 'S', 'F', 'T', 14,  0,   0,   0, 'O', 'r', 'v', 'e',
                                            'l', ' ', 't', 'e', 's', 't', 's', 0, 0,   0};
    return WithChunkBeforeData(std::move(bytes), std::vector<unsigned char>(kList, kList + sizeof kList));
}

// A JUNK chunk of `size` bytes (even) of zeros before the data.
inline std::vector<unsigned char> WithJunkChunk(std::vector<unsigned char> bytes, uint32_t size)
{
    std::vector<unsigned char> junk(8 + size, 0);
    std::memcpy(junk.data(), "JUNK", 4);
    std::memcpy(junk.data() + 4, &size, 4);
    return WithChunkBeforeData(std::move(bytes), junk);
}

}  // namespace WavChunkEdits
