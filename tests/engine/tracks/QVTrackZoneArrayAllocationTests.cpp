// Corrupt and huge counts of a zone array's binary form are refused before
// anything is sized for them.

#include "foundation/files/AKFile.h"
#include "foundation/system/AKLog.h"
#include "foundation/values/AKMemoryBlock.h"
#include "tests/support/AllocationProbe.h"
#include "tests/engine/tracks/QVTrackZoneFixtures.h"
#include "tests/engine/tracks/ZoneArrayStreams.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using ZoneArrayStreams::BinaryForm;
using ZoneArrayStreams::ReadBinary;
using zonefixtures::Describe;

TEST(QVTrackZoneArrayPersistenceTest, CorruptCountsAreRefusedBeforeAllocating)
{
    AKLogErrorMute();
    QVTrackZoneArray const kept = zonefixtures::ThreeSounds();
    AKMemoryBlock const good = BinaryForm(kept, kAKFileEndianLittle);  // count 3, 84 bytes of records

    struct Case {
        char const* what;
        unsigned int count;
        unsigned int recordBytes;     // of the good records, kept after the count
        unsigned long long maxBytes;  // from the count on
    } const cases[] = {
        {"huge count", 0xFFFFFFFFu, 84, kQVTrackZoneNoByteLimit},
        {"count one too many", 4, 84, kQVTrackZoneNoByteLimit},
        {"truncated record", 3, 83, kQVTrackZoneNoByteLimit},
        {"no count", 0, 0, kQVTrackZoneNoByteLimit},
        {"beyond the chunk", 3, 84, 4 + 83},
        {"huge count beyond the chunk", 0x10000000u, 84, 88},
        {"no room for the count", 3, 84, 3},
    };
    for (Case const& c : cases) {
        AKMemoryBlock bytes;
        if (std::strcmp(c.what, "no count") == 0) {
            bytes.Assign(good.Data(), 3);
        } else {
            bytes.Assign(good.Data(), 4 + c.recordBytes);
            std::memcpy(bytes.Data(), &c.count, 4);
        }
        QVTrackZoneArray zones = kept;
        AKFile file(bytes);
        ASSERT_EQ(file.OpenForRead(), 0);
        int status = 0;
        {
            AllocationProbe probe;
            status = zones.ReadFromFile(file, c.maxBytes);
            // Nothing sized for the count: no block larger than a log line.
            EXPECT_LT(AllocationProbe::LargestSize(), 1024u) << c.what;
        }
        EXPECT_NE(status, 0) << c.what;
        EXPECT_EQ(zones, kept) << c.what;
    }
    // Exactly the chunk's size is enough.
    QVTrackZoneArray zones;
    EXPECT_EQ(ReadBinary(good, kAKFileEndianLittle, &zones, good.Size()), 0);
    EXPECT_EQ(Describe(zones), "1:0-1 2:10-12 3:5-6");
    AKLogErrorUnmute();
}

}  // namespace
