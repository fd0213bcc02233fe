#pragma once

// Memory streams over bytes written out in a test, for the tests of the
// file readers.

#include "foundation/files/AKFile.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace MemoryStreamFixtures {

inline std::vector<unsigned char> B(std::initializer_list<int> values)
{
    std::vector<unsigned char> bytes;
    for (int v : values)
        bytes.push_back(static_cast<unsigned char>(v));
    return bytes;
}

// Hexadecimal text of bytes, spaces ignored: "696E7467 08000000".
inline std::vector<unsigned char> Hex(char const* text)
{
    std::vector<unsigned char> bytes;
    std::string digits;
    for (char const* p = text; *p; ++p) {
        if (*p != ' ')
            digits += *p;
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// A stream open for reading over the given bytes.
struct Reader {
    AKFile file;
    explicit Reader(std::vector<unsigned char> const& bytes, unsigned int endianness = kAKFileEndianLittle)
        : file(bytes.data(), static_cast<unsigned int>(bytes.size()))
    {
        file.SetEndianness(endianness);
        EXPECT_EQ(file.OpenForRead(), 0);
    }
    unsigned long long Pos() const
    {
        unsigned long long pos = 0;
        file.GetPos(&pos);
        return pos;
    }
};

}  // namespace MemoryStreamFixtures
