/*
 * Feeds damaged value chunks to AKValue::ReadFromFile and checks that each read ends in an error
 * status, an empty value and a line in the log, with no single allocation of a megabyte or more.
 * One table holds the byte strings; the loop below it gives each row a new reader, log capture and
 * allocation probe.
 */
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValue.h"
#include "tests/foundation/files/MemoryStreamFixtures.h"
#include "tests/foundation/values/ValueChunkFixtures.h"
#include "tests/support/AllocationProbe.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

// A corrupt count is refused before anything that large is allocated.
namespace {

using MemoryStreamFixtures::Hex;
using MemoryStreamFixtures::Reader;
using ValueChunkFixtures::DeeplyNestedArrays;

AKValue Str(char const* s)
{
    AKValue v;
    v.SetasAKString(AKString(s));
    return v;
}

struct CorruptCase {
    char const* name;
    std::vector<unsigned char> bytes;
    int status;
};

TEST(AKValueChunk, CorruptInputFailsCleanly)
{
    // Sizes and counts are little-endian, so F0FFFF7F declares 0x7FFFFFF0 bytes, nearly 2 GiB,
    // with only four bytes behind it. The truncated integer instead declares a modest 8 bytes and
    // supplies two.
    std::vector<CorruptCase> const cases = {
        {"truncated integer", Hex("696E7467 08000000 0100"), kAKErrorFileCantRead},
        {"truncated header", Hex("696E7467 08"), kAKErrorFileCantRead},
        {"string length beyond the file", Hex("73747267 F0FFFF7F 61626364"), kAKErrorFileCantRead},
        {"block count beyond its chunk", Hex("62696E61 08000000 FFFFFF7F 01020304"), kAKErrorFileCantRead},
        {"block chunk beyond the file", Hex("62696E61 F0FFFF7F 04000000 01020304"), kAKErrorFileCantRead},
        {"block chunk smaller than its count field", Hex("62696E61 02000000 00000000"), kAKErrorFileCantRead},
        {"array count beyond the file", Hex("61727279 08000000 FFFFFFFF 00000000 00000000"), kAKErrorFileCantRead},
        {"array element truncated", Hex("61727279 14000000 01000000 696E7467 08000000 01000000"), kAKErrorFileCantRead},
        {"dictionary count beyond the file", Hex("64696374 08000000 FFFFFFFF 00000000"), kAKErrorFileCantRead},
        {"dictionary key length beyond the file", Hex("64696374 10000000 01000000 FFFFFF0F 00000000 00000000"),
         kAKErrorFileCantRead},
        {"unknown chunk beyond the file", Hex("7A7A7A7A FFFFFF7F 00"), kAKErrorFileCantRead},
        {"arrays nested too deep", DeeplyNestedArrays(400), kAKErrorFileCantRead},
    };
    for (CorruptCase const& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        AllocationProbe probe;
        Reader reader(c.bytes);
        // The value starts non-empty so that IsEmpty() below proves the failed read dropped the
        // old content instead of leaving it in place.
        AKValue value = Str("previous");
        EXPECT_EQ(value.ReadFromFile(reader.file), c.status);
        EXPECT_TRUE(value.IsEmpty());
        EXPECT_FALSE(log.Lines().empty());
        // Nothing near the stored sizes was allocated.
        EXPECT_LT(probe.LargestSize(), 1u << 20);
    }
}

}  // namespace
