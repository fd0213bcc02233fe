// Corrupt object files: sizes and counts must be refused before anything
// that large is asked for.

#include "tree/objects/AKClass.h"
#include "tree/objects/AKObject.h"
#include "tree/objects/AKObjectUIPeer.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/support/AllocationProbe.h"
#include "tests/support/LogCapture.h"
#include "tests/tree/fixtures/ObjectTestFixtures.h"
#include "tests/tree/fixtures/TreeTestClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using ObjectTestFixtures::AKObjectTest;
using ObjectTestFixtures::Bytes;
using ObjectTestFixtures::HasLine;
using ObjectTestFixtures::Line;
using ObjectTestFixtures::PeerData;
using ObjectTestFixtures::ReadU32;
using ObjectTestFixtures::StoreUIPeerData;
using ObjectTestFixtures::Stream;
using ObjectTestFixtures::WriteU32LE;

constexpr size_t kSmallAllocation = 64 * 1024;

struct CorruptCase {
    char const* what;
    int status;
};

class AKObjectCorruptFileTest : public AKObjectTest
{
protected:
    // The file form of an item with UI-peer data: IDs at 0, 'UIPR' at 16.
    Bytes GoodBytes()
    {
        TestItem* item = NewItem(3, "Lead");
        AKDictionary data = PeerData("Zoom", 3);
        data.SetValue("Open", AKValueSetasBool(true));
        StoreUIPeerData(item, data);
        Stream out;
        EXPECT_EQ(AKClass::WriteObjectToFile(item, out.file), 0);
        AKClass::DeleteObject(item);
        return out.Content();
    }

    // Reads the bytes as an object, with the UI-peer data (and without it
    // when `alsoSkipped`): each read fails with the status, without a large
    // allocation.
    void ExpectRefused(Bytes const& bytes, int status, bool alsoSkipped = true)
    {
        for (AKReadKind kind : {AKReadKind::Load, AKReadKind::Reread}) {
            if (kind == AKReadKind::Reread && !alsoSkipped)
                break;
            SCOPED_TRACE(kind == AKReadKind::Load ? "load" : "re-read");
            Stream in(bytes);
            AllocationProbe probe;
            AKObject* object = AKClass::NewObjectFromFile(nullptr, in.file, kind);
            size_t const largest = probe.LargestSize();
            EXPECT_EQ(object, nullptr);
            AKClass::DeleteObject(object);
            if (kind == AKReadKind::Load) {
                EXPECT_EQ(AKClass::GetErrorNew(), status);
            }
            EXPECT_NE(AKClass::GetErrorNew(), 0);
            EXPECT_LT(largest, kSmallAllocation);
        }
    }
};

TEST_F(AKObjectCorruptFileTest, ChunkSizeBeyondTheFile)
{
    Bytes bytes = GoodBytes();
    WriteU32LE(bytes, 20, 0xFFFFFFF0u);
    LogCapture log;
    ExpectRefused(bytes, kAKErrorFileCantRead);
}

TEST_F(AKObjectCorruptFileTest, DictionaryRunningPastTheChunkEnd)
{
    Bytes bytes = GoodBytes();
    // The chunk claims only the dictionary's header: its entries lie beyond.
    WriteU32LE(bytes, 20, 12);
    LogCapture log;
    Stream in(bytes);
    EXPECT_EQ(AKClass::NewObjectFromFile(nullptr, in.file, AKReadKind::Load), nullptr);
    EXPECT_EQ(AKClass::GetErrorNew(), kAKErrorChunkUnknownSignature);
    EXPECT_TRUE(
        HasLine(log, Line(kAKErrorChunkUnknownSignature, "kAKErrorChunkUnknownSignature",
                          "In file \"Memory Stream\" at pos 16, chunk [UIPR] of 12 bytes ends before its data")));
}

TEST_F(AKObjectCorruptFileTest, HugeCountsAndLengths)
{
    LogCapture log;
    Bytes good = GoodBytes();
    size_t chunkEnd = 16 + 8 + ReadU32(good, 20, false);

    Bytes count = good;
    WriteU32LE(count, 32, 0x10000000u);  // the dictionary's entry count
    ExpectRefused(count, kAKErrorChunkUnknownSignature, false);

    Bytes name = good;
    WriteU32LE(name, chunkEnd, 0x7FFFFFFCu);  // the name's length
    ExpectRefused(name, kAKErrorFileCantRead);

    Bytes dictSize = good;
    WriteU32LE(dictSize, 28, 0xFFFFFFF0u);  // the dictionary chunk's own size
    Stream in(dictSize);
    AllocationProbe probe;
    AKObject* object = AKClass::NewObjectFromFile(nullptr, in.file, AKReadKind::Load);
    EXPECT_LT(probe.LargestSize(), kSmallAllocation);
    AKClass::DeleteObject(object);
}

TEST_F(AKObjectCorruptFileTest, ShortTailsAreNotAChunk)
{
    LogCapture log;
    // Two bytes after the IDs: no room for a signature, and none for a name.
    Bytes bytes(18, 0);
    std::memcpy(bytes.data(), "tstItem\0tstItem\0UI", 18);
    ExpectRefused(bytes, kAKErrorFileCantRead);

    // Skipping a chunk that claims more than the file holds fails too.
    Bytes good = GoodBytes();
    WriteU32LE(good, 20, 0x7FFFFFF0u);
    Stream in(good);
    ASSERT_EQ(in.file.SetPos(16), 0);
    EXPECT_EQ(AKObjectUIPeerHelpers::UIPeerSkipFromFile(in.file), kAKErrorFileCantRead);
}

}  // namespace
