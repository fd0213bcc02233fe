// Tree objects: creation through the registry, file and dictionary forms
// with their UI-peer data, names, peers, deletion warnings and object lists.

#include "tree/objects/AKClass.h"
#include "tree/objects/AKClassArray.h"
#include "tree/objects/AKContextObject.h"
#include "foundation/values/AKDictionary.h"
#include "tree/AKEngineServices.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/AKFileChunk.h"
#include "foundation/files/ATNumbersLow.h"
#include "tree/nodes/AKNode.h"
#include "tree/nodes/AKNodeAllocator.h"
#include "tree/objects/AKObject.h"
#include "tree/objects/AKObjectFolderRoot.h"
#include "tree/objects/AKObjectUIPeer.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValueTyped.h"
#include "foundation/containers/ATGarbage.h"
#include "tests/support/LogCapture.h"
#include "tests/tree/fixtures/ObjectTestFixtures.h"
#include "tests/tree/fixtures/TreeTestClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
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

// Declared apart from its definition because GCC takes the format attribute on a declaration but
// not on a function definition. The 3 and 4 are the positions of `format` and of the first
// variadic argument, which lets the compiler check calls such as "-value:%d" with 7.
AKObject* NewWithArgs(AKContextObject const* context, AKClassID id, char const* format, ...)
    __attribute__((format(printf, 3, 4)));
AKObject* NewWithArgs(AKContextObject const* context, AKClassID id, char const* format, ...)
{
    va_list args;
    va_start(args, format);
    // The registry takes a va_list, so this wrapper turns a plain variadic call into one. The
    // result is kept in a local because va_end has to run before the function returns.
    AKObject* object = AKClass::NewObjectWithArgs(context, id, format, args);
    va_end(args);
    return object;
}

// A user-interface peer that keeps one number under its key.
class TestPeer : public AKObjectUIPeer
{
public:
    // The key decides what the peer writes, and the tests give two peers the same key to see which
    // value survives.
    TestPeer(char const* key, long long value) : fKey(key), fValue(value) {}

    void UpdateThisUIPeerFromData(AKDictionary const& data) override
    {
        // The last dictionary received is kept whole and the calls are counted apart from it, so a
        // test can tell an update with an empty dictionary from no update at all.
        fReceived = data;
        ++fUpdates;
    }
    void UpdateDataFromThisUIPeer(AKDictionary* data) const override
    {
        // A peer with an empty key leaves the dictionary untouched. With a key, SetValue replaces
        // what an earlier peer stored under it, so 4 and then 5 under "Zoom" ends as 5.
        if (!fKey.IsEmpty())
            data->SetValue(fKey, AKValueSetasSInt(fValue));
    }

    AKString fKey;
    long long fValue;
    AKDictionary fReceived;
    int fUpdates = 0;
};

// --- Creation ---

TEST_F(AKObjectTest, CreatesFromArgumentsWithTheClassView)
{
    // The 7 travels as text: the format gives "-value:7", and the item's own initialisation turns
    // it back into the number read below.
    AKObject* object = NewWithArgs(&fContext, TestItem::_ClassID(), "-value:%d", 7);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(AKClass::GetErrorNew(), 0);
    TestItem* item = static_cast<TestItem*>(object);
    EXPECT_EQ(item->GetValue(), 7u);
    EXPECT_EQ(item->akmGetName().StdString(), "Item");  // the class's display name
    EXPECT_EQ(item->GetClass(), TestItem::_Class());
    EXPECT_EQ(item->GetClassID(), AKClassID("tstItem"));
    EXPECT_EQ(item->GetQCastMask(), TestItem::_Class()->GetQCastMask());
    EXPECT_EQ(item->GetFamilyID(), AKClassID("tstItem"));
    EXPECT_EQ(item->GetContext(), &fContext);
    // The object is not in a tree yet. Without an owning node the test must delete it itself, as
    // it does with the other loose objects here.
    EXPECT_EQ(item->GetNodeOwner(), nullptr);
    EXPECT_EQ(item->GetFlags(), 0u);
    EXPECT_EQ(item->GetHoldCount(), 0);
    // Walks the stamps by number, so a stamp added before kAKObjectStampCount is covered without a
    // change here.
    for (unsigned int s = 0; s < kAKObjectStampCount; ++s)
        EXPECT_EQ(item->GetStamp(static_cast<AKObjectStamp>(s)), kAKNullStampVers);
    EXPECT_TRUE(item->IsKindOfT<TestItem>());
    EXPECT_TRUE(item->IsKindOfT<TestBaseObject>());
    EXPECT_TRUE(item->IsKindOf(AKObject::_Class()));
    // Kinship runs towards the base classes only: an item is a TestBaseObject and an AKObject but
    // not a TestSubItem, while the sub item further down is also a TestItem. A null class matches
    // nothing.
    EXPECT_FALSE(item->IsKindOfT<TestSubItem>());
    EXPECT_FALSE(item->IsKindOf(nullptr));
    AKClass::DeleteObject(object);

    // A name given in the arguments is kept.
    TestItem* named = NewItem(1, "Lead Voice");
    EXPECT_EQ(named->akmGetName().StdString(), "Lead Voice");
    AKClass::DeleteObject(named);

    // A derived class reports its own ID as its family ID too, not that of the TestItem it derives
    // from.
    TestSubItem* sub = AKNew<TestSubItem>("-value:%d", 3);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetClassID(), AKClassID("tstSub"));
    EXPECT_EQ(sub->GetFamilyID(), AKClassID("tstSub"));
    EXPECT_TRUE(sub->IsKindOfT<TestItem>());
    AKClass::DeleteObject(sub);
}

// Walks through the ways a creation can fail. Each one gives a null object, and the reason is read
// from GetErrorNew before the next creation can replace it.
TEST_F(AKObjectTest, FailedCreationsLeaveNothingBehind)
{
    LogCapture log;
    EXPECT_EQ(NewWithArgs(nullptr, AKClassID("nope"), nullptr), nullptr);
    EXPECT_EQ(AKClass::GetErrorNew(), kAKErrorObjectNewUnknownClass);
    EXPECT_TRUE(HasLine(log, Line(kAKErrorObjectNewUnknownClass, "kAKErrorObjectNewUnknownClass",
                                  "Can't create object, class <nope> is unknown")));

    // The class is known to the registry here, so the refusal has its own code, distinct from the
    // one for an unknown ID.
    EXPECT_EQ(NewWithArgs(nullptr, TestBaseObject::_ClassID(), nullptr), nullptr);
    EXPECT_EQ(AKClass::GetErrorNew(), kAKErrorObjectNewAbstractClass);
    EXPECT_TRUE(HasLine(log, Line(kAKErrorObjectNewAbstractClass, "kAKErrorObjectNewAbstractClass",
                                  "Can't create object, class <tstBase> is abstract")));

    // The class is found and can be created, but its initialisation fails. GetErrorNew then
    // returns the initialisation's own -1, while kAKWarningObjectCantInit appears only in the log.
    EXPECT_EQ(NewWithArgs(nullptr, TestItem::_ClassID(), "-fail"), nullptr);
    EXPECT_EQ(AKClass::GetErrorNew(), -1);
    EXPECT_TRUE(HasLine(
        log, Line(kAKWarningObjectCantInit, "kAKWarningObjectCantInit", "Can't init object of class <tstItem>")));

    // The same failure through the dictionary form: "Class" selects the class, and "Fail" makes
    // the item's initialisation return its error.
    AKDictionary failing;
    failing.SetValue("Class", AKValueSetasAKString("tstItem"));
    failing.SetValue("Fail", AKValueSetasBool(true));
    EXPECT_EQ(AKClass::NewObjectFromDictionary(nullptr, failing, AKReadKind::Load), nullptr);
    EXPECT_EQ(AKClass::GetErrorNew(), -1);

    // Without a "Class" entry there is no ID to look up, so the case ends as an unknown class,
    // with nothing between the brackets of the message.
    EXPECT_EQ(AKClass::NewObjectFromDictionary(nullptr, AKDictionary(), AKReadKind::Load), nullptr);
    EXPECT_TRUE(HasLine(log, Line(kAKErrorObjectNewUnknownClass, "kAKErrorObjectNewUnknownClass",
                                  "Can't create object, class <> is unknown")));
}

// --- File form ---

class AKObjectFileTest : public AKObjectTest, public ::testing::WithParamInterface<unsigned int>
{};

// Runs once for each start offset. The chunk's padding counts from the start of the file and not
// from the object, so an object written at offset 3 needs a different amount from one written at
// 0.
TEST_P(AKObjectFileTest, RoundTripsByteForBytePaddedFromTheFileStart)
{
    unsigned int const prefix = GetParam();
    TestItem* item = NewItem(9, "Lead");
    StoreUIPeerData(item, PeerData("Zoom", 3));

    Stream first;
    ASSERT_EQ(AKFileWriteZeros(first.file, prefix), 0);
    ASSERT_EQ(AKClass::WriteObjectToFile(item, first.file), 0);
    Bytes bytes = first.Content();

    // Family ID, class ID, then the 'UIPR' chunk ending on a multiple of 8.
    ASSERT_GT(bytes.size(), prefix + 24u);
    // The length 8 is given explicitly because the ID's closing zero belongs to the stored form; a
    // string built from the literal alone would stop after 7 characters.
    EXPECT_EQ(std::string(bytes.begin() + prefix, bytes.begin() + prefix + 8), std::string("tstItem\0", 8));
    EXPECT_EQ(std::string(bytes.begin() + prefix + 8, bytes.begin() + prefix + 16), std::string("tstItem\0", 8));
    // Two IDs of 8 bytes come first, then the chunk with its 4-byte signature and 4-byte size.
    size_t chunk = prefix + 16;
    EXPECT_EQ(ReadU32(bytes, chunk, true), kAKObjectUIPeerSignature);
    // The size leaves out the 8-byte header but includes the padding. With a prefix of 3 the chunk
    // starts at 19 and its data at 27, so the size must leave 5 when divided by 8 for the end to
    // be a multiple of 8.
    size_t chunkEnd = chunk + 8 + ReadU32(bytes, chunk + 4, false);
    EXPECT_EQ(chunkEnd % 8, 0u);
    EXPECT_EQ(bytes[chunkEnd - 1], 0u);
    // The name "Lead" in the string form, then the number.
    ASSERT_EQ(bytes.size(), chunkEnd + 8 + 4);
    // A string is stored as a 4-byte length and its characters, without a closing zero. "Lead"
    // takes 8 bytes, which puts the item's number at chunkEnd + 8 and the end of the file 4 bytes
    // later.
    EXPECT_EQ(ReadU32(bytes, chunkEnd, false), 4u);
    EXPECT_EQ(std::string(bytes.begin() + chunkEnd + 4, bytes.begin() + chunkEnd + 8), "Lead");
    EXPECT_EQ(ReadU32(bytes, chunkEnd + 8, false), 9u);

    // Read back in full, then written at the same place: the same bytes.
    Stream in(bytes);
    // The read starts at the object's first ID, and the stream keeps the prefix before it so that
    // positions in the file match those used when writing.
    ASSERT_EQ(in.file.SetPos(prefix), 0);
    AKObject* copy = AKClass::NewObjectFromFile(&fContext, in.file, AKReadKind::Load);
    ASSERT_NE(copy, nullptr);
    // The read must consume exactly what was written, or whatever follows an object in a file
    // would be read from the wrong place.
    EXPECT_EQ(in.Pos(), bytes.size());
    EXPECT_EQ(copy->GetContext(), &fContext);
    ASSERT_NE(copy->GetUIPeerData(), nullptr);
    EXPECT_EQ(*copy->GetUIPeerData(), PeerData("Zoom", 3));
    // The copy has no peers attached, so its chunk comes from the data it stored while loading.
    // The prefix has to be the same again, since another start would change the padding and the
    // bytes would differ.
    Stream second;
    ASSERT_EQ(AKFileWriteZeros(second.file, prefix), 0);
    ASSERT_EQ(AKClass::WriteObjectToFile(copy, second.file), 0);
    EXPECT_EQ(second.Content(), bytes);

    // A re-read in place leaves the user-interface data out.
    ASSERT_EQ(in.file.SetPos(prefix), 0);
    // Leaving the data out still means moving past the chunk: the name and number behind it come
    // out right only if the position lands on chunkEnd.
    AKObject* bare = AKClass::NewObjectFromFile(nullptr, in.file, AKReadKind::Reread);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetUIPeerData(), nullptr);
    EXPECT_EQ(bare->akmGetName().StdString(), "Lead");
    EXPECT_EQ(static_cast<TestItem*>(bare)->GetValue(), 9u);

    AKClass::DeleteObject(item);
    AKClass::DeleteObject(copy);
    AKClass::DeleteObject(bare);
}

// Range excludes its upper bound, so the prefixes are 0 to 7, one for each remainder a start can
// have against the 8-byte alignment.
INSTANTIATE_TEST_SUITE_P(Prefixes, AKObjectFileTest, ::testing::Range(0u, 8u));

// The user-interface data is read in the byte order of the file around it.
TEST_F(AKObjectTest, UIPeerDataRoundTripsInEitherByteOrder)
{
    TestItem* item = NewItem(9, "Lead");
    StoreUIPeerData(item, PeerData("Zoom", 3));
    // The order is set before the first byte is written and again on the reading stream, which
    // receives just the bytes. The chunk's dictionary must follow the file's setting, or its
    // counts and lengths would be read reversed.
    for (unsigned int endianness : {kAKFileEndianLittle, kAKFileEndianBig}) {
        Stream out;
        out.file.SetEndianness(endianness);
        ASSERT_EQ(AKClass::WriteObjectToFile(item, out.file), 0);
        Stream in(out.Content());
        in.file.SetEndianness(endianness);
        AKObject* copy = AKClass::NewObjectFromFile(nullptr, in.file, AKReadKind::Load);
        ASSERT_NE(copy, nullptr) << endianness;
        ASSERT_NE(copy->GetUIPeerData(), nullptr) << endianness;
        EXPECT_EQ(*copy->GetUIPeerData(), PeerData("Zoom", 3)) << endianness;
        AKClass::DeleteObject(copy);
    }
    AKClass::DeleteObject(item);
}

// The chunk is optional, so a reader has to tell from the bytes after the IDs whether one is
// there. The file here is 16 bytes of IDs, 8 for "Bass" with its length, and 4 for the number: 28
// in all.
TEST_F(AKObjectTest, NoUIPeerChunkWithoutData)
{
    TestItem* item = NewItem(2, "Bass");
    Stream plain;
    ASSERT_EQ(AKClass::WriteObjectToFile(item, plain.file), 0);
    Bytes bytes = plain.Content();
    ASSERT_EQ(bytes.size(), 16u + 8u + 4u);
    // Where a chunk's signature would stand there is already the name's length, 4.
    EXPECT_EQ(ReadU32(bytes, 16, false), 4u);

    // A peer that adds nothing writes no chunk either.
    TestPeer silent("", 0);
    // Having a peer attached is not enough to cause a chunk; what counts is whether the collected
    // dictionary holds anything. The same rule keeps "UIPeer" out of the dictionary form.
    ASSERT_TRUE(item->AttachUIPeer(&silent));
    Stream withPeer;
    ASSERT_EQ(AKClass::WriteObjectToFile(item, withPeer.file), 0);
    EXPECT_EQ(withPeer.Content(), bytes);
    AKDictionary dictionary;
    ASSERT_EQ(AKClass::WriteObjectToDictionary(item, dictionary), 0);
    EXPECT_FALSE(dictionary.ContainsKey("UIPeer"));
    // The peer lives on the stack and the item is deleted further down. Detaching first avoids the
    // warning about peers still attached.
    ASSERT_TRUE(item->DetachUIPeer(&silent));

    // Read back: the name comes first.
    Stream in(bytes);
    AKObject* copy = AKClass::NewObjectFromFile(nullptr, in.file, AKReadKind::Load);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->akmGetName().StdString(), "Bass");
    AKClass::DeleteObject(copy);
    AKClass::DeleteObject(item);
}

// Attached peers take precedence over stored data, so "Stale" must not show up in the copy or in
// the dictionary. The peers are asked in the order they were attached.
TEST_F(AKObjectTest, AttachedPeersWriteTheirStateInOrder)
{
    TestItem* item = NewItem(2, "Bass");
    StoreUIPeerData(item, PeerData("Stale", 1));
    TestPeer first("Zoom", 4);
    TestPeer second("Zoom", 5);
    TestPeer third("Scroll", 6);
    ASSERT_TRUE(item->AttachUIPeer(&first));
    ASSERT_TRUE(item->AttachUIPeer(&second));
    ASSERT_TRUE(item->AttachUIPeer(&third));

    AKObject* copy = AKClass::NewObjectFromOriginal(&fContext, item);
    ASSERT_NE(copy, nullptr);
    // "Zoom" is written as 4 by the first peer and then as 5 by the second, so 5 remains; the
    // third adds "Scroll" beside it.
    AKDictionary expected = PeerData("Zoom", 5);
    expected.SetValue("Scroll", AKValueSetasSInt(6));
    ASSERT_NE(copy->GetUIPeerData(), nullptr);
    EXPECT_EQ(*copy->GetUIPeerData(), expected);
    EXPECT_EQ(copy->GetContext(), &fContext);
    EXPECT_EQ(static_cast<TestItem*>(copy)->GetValue(), 2u);

    AKDictionary dictionary;
    ASSERT_EQ(AKClass::WriteObjectToDictionary(item, dictionary), 0);
    EXPECT_EQ(AKValueGetasAKDictionary(dictionary.GetValue("UIPeer")), expected);

    // Every peer is taken off before the item goes, and the last detachment also drops the item's
    // stored data.
    for (TestPeer* peer : {&first, &second, &third})
        ASSERT_TRUE(item->DetachUIPeer(peer));
    AKClass::DeleteObject(copy);
    AKClass::DeleteObject(item);
}

// A file can name a class that exists but cannot be created. The read must stop right after the
// two IDs, at position 16, without touching the 24 bytes behind them.
TEST_F(AKObjectTest, FileWithAnAbstractClassFailsAfterTheIDs)
{
    Bytes bytes(40, 0);
    std::memcpy(bytes.data(), "tstBase\0tstBase\0", 16);
    Stream in(bytes);
    LogCapture log;
    EXPECT_EQ(AKClass::NewObjectFromFile(nullptr, in.file, AKReadKind::Load), nullptr);
    EXPECT_EQ(AKClass::GetErrorNew(), kAKErrorObjectNewAbstractClass);
    EXPECT_EQ(in.Pos(), 16u);

    // Five bytes cannot hold even the first 8-byte ID, so the failure is one of reading and not an
    // unknown class.
    Stream truncated(Bytes(5, 'x'));
    EXPECT_EQ(AKClass::NewObjectFromFile(nullptr, truncated.file, AKReadKind::Load), nullptr);
    EXPECT_EQ(AKClass::GetErrorNew(), kAKErrorFileCantRead);

    // A failing initialisation reports its own code.
    TestItem* item = NewItem(TestItem::kFailingValue, "Bad");
    Stream failing;
    ASSERT_EQ(AKClass::WriteObjectToFile(item, failing.file), 0);
    // Writing leaves the stream at its end, so it has to be rewound before the same bytes can be
    // read.
    ASSERT_EQ(failing.file.SetPos(0), 0);
    EXPECT_EQ(AKClass::NewObjectFromFile(nullptr, failing.file, AKReadKind::Load), nullptr);
    EXPECT_EQ(AKClass::GetErrorNew(), -1);
    EXPECT_TRUE(HasLine(
        log, Line(kAKWarningObjectCantInit, "kAKWarningObjectCantInit", "Can't init object of class <tstItem>")));
    AKClass::DeleteObject(item);
}

// Reinitialising reads a saved file into an existing object instead of creating a new one, so
// pointers to the item stay valid.
TEST_F(AKObjectTest, ReinitReadsPersistentDataOfTheSameClass)
{
    TestItem* item = NewItem(5, "Pad");
    StoreUIPeerData(item, PeerData("Zoom", 1));
    Stream saved;
    ASSERT_EQ(AKClass::WriteObjectToFile(item, saved.file), 0);

    // Value, name and UI-peer data are all changed after saving, so the checks can tell what came
    // from the file (5 and "Pad") from what the object kept ("Zoom" 2).
    item->SetValue(6);
    item->akmSetName("Changed", false);
    StoreUIPeerData(item, PeerData("Zoom", 2));
    ASSERT_EQ(saved.file.SetPos(0), 0);
    {
        LogCapture log;
        ASSERT_EQ(AKClass::ReinitObjectFromFile(item, saved.file), 0);
        // The position reaches the end although the stored UI-peer data is not taken over: the
        // chunk is passed, not left unread.
        EXPECT_EQ(saved.Pos(), saved.Content().size());
    }
    EXPECT_EQ(item->GetValue(), 5u);
    EXPECT_EQ(item->akmGetName().StdString(), "Pad");
    // The stored chunk is skipped: the object's own UI-peer data stays.
    EXPECT_EQ(*item->GetUIPeerData(), PeerData("Zoom", 2));

    // A TestSubItem is also a TestItem, yet its file is refused for a TestItem: the class has to
    // be the same, not merely related. The message names the class found in the file.
    TestSubItem* sub = AKNew<TestSubItem>("-value:1");
    Stream other;
    ASSERT_EQ(AKClass::WriteObjectToFile(sub, other.file), 0);
    ASSERT_EQ(other.file.SetPos(0), 0);
    LogCapture log;
    EXPECT_EQ(AKClass::ReinitObjectFromFile(item, other.file), -1);
    EXPECT_TRUE(HasLine(
        log, Line(kAKWarningObjectCantReinit, "kAKWarningObjectCantReinit", "Can't reinit object of class <tstSub>")));
    // The refusal comes before anything is changed, so the item keeps its value.
    EXPECT_EQ(item->GetValue(), 5u);
    EXPECT_EQ(AKClass::ReinitObjectFromFile(nullptr, other.file), -1);

    AKClass::DeleteObject(sub);
    AKClass::DeleteObject(item);
}

// Null is an ordinary failure for these calls: copying gives a null object with error -1, and both
// ways of writing return -1 themselves.
TEST_F(AKObjectTest, CopyOfNothingFails)
{
    LogCapture log;
    EXPECT_EQ(AKClass::NewObjectFromOriginal(nullptr, nullptr), nullptr);
    EXPECT_EQ(AKClass::GetErrorNew(), -1);
    AKFile file(kAKFileModeMemoryStream);
    AKDictionary dictionary;
    EXPECT_EQ(AKClass::WriteObjectToFile(nullptr, file), -1);
    EXPECT_EQ(AKClass::WriteObjectToDictionary(nullptr, dictionary), -1);
}

// --- Dictionary form ---

TEST_F(AKObjectTest, DictionaryFormRoundTrips)
{
    TestItem* item = NewItem(11, "Lead");
    AKDictionary dictionary;
    ASSERT_EQ(AKClass::WriteObjectToDictionary(item, dictionary), 0);
    EXPECT_EQ(AKValueGetasAKString(dictionary.GetValue("Class")).StdString(), "tstItem");
    EXPECT_EQ(AKValueGetasAKString(dictionary.GetValue("Name")).StdString(), "Lead");
    EXPECT_FALSE(dictionary.ContainsKey("UIPeer"));

    StoreUIPeerData(item, PeerData("Zoom", 8));
    // Writes into the dictionary that already holds the first result. The entries are replaced
    // under the same keys, and "UIPeer" now joins them.
    ASSERT_EQ(AKClass::WriteObjectToDictionary(item, dictionary), 0);
    AKObject* copy = AKClass::NewObjectFromDictionary(&fContext, dictionary, AKReadKind::Load);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(AKClass::GetErrorNew(), 0);
    EXPECT_EQ(copy->akmGetName().StdString(), "Lead");
    EXPECT_EQ(static_cast<TestItem*>(copy)->GetValue(), 11u);
    EXPECT_EQ(*copy->GetUIPeerData(), PeerData("Zoom", 8));
    EXPECT_EQ(copy->GetContext(), &fContext);

    // A name that is not a string, or no name, leaves the name alone; a
    // "UIPeer" that is not a dictionary gives no data.
    dictionary.SetValue("Name", AKValueSetasSInt(4));
    dictionary.SetValue("UIPeer", AKValueSetasSInt(4));
    AKObject* odd = AKClass::NewObjectFromDictionary(nullptr, dictionary, AKReadKind::Load);
    ASSERT_NE(odd, nullptr);
    // Creation from arguments falls back on the class's display name, but creation from a
    // dictionary does not: without a usable "Name" the object stays unnamed.
    EXPECT_TRUE(odd->akmGetName().IsEmpty());
    EXPECT_EQ(odd->GetUIPeerData(), nullptr);
    {
        LogCapture log;
        odd->akmSetName("Kept", false);
        StoreUIPeerData(odd, PeerData("Zoom", 1));
        AKDictionary nameless;
        // Called directly on an object that already has a name and data. A missing "Name" keeps
        // the old name, whereas the old UI-peer data is dropped with a warning even though the
        // dictionary brings none; the call still returns 0.
        EXPECT_EQ(odd->akmInitFromDictionary(nameless, AKReadKind::Load), 0);
        EXPECT_EQ(odd->akmGetName().StdString(), "Kept");
        EXPECT_EQ(odd->GetUIPeerData(), nullptr);
        EXPECT_TRUE(
            HasLine(log, Line(kAKWarningObjectInitedHaveUIPeerData, "kAKWarningObjectInitedHaveUIPeerData",
                              "Init an object of class <tstItem> that's already contains UI-peer data (fixed)")));
    }

    AKClass::DeleteObject(odd);
    AKClass::DeleteObject(copy);
    AKClass::DeleteObject(item);
}

TEST_F(AKObjectTest, ReadingAChunkReplacesStoredData)
{
    TestItem* source = NewItem(1, "Src");
    StoreUIPeerData(source, PeerData("Zoom", 9));
    Stream saved;
    // Writes the object's content without the two IDs that AKClass::WriteObjectToFile puts in
    // front. It therefore has to be read back with akmInitFromFile on an existing object, not with
    // NewObjectFromFile.
    ASSERT_EQ(source->akmWriteToFile(saved.file), 0);

    TestItem* target = NewItem(2, "Dst");
    StoreUIPeerData(target, PeerData("Old", 1));
    ASSERT_EQ(saved.file.SetPos(0), 0);
    LogCapture log;
    // BroughtBack reads the chunk just as Load does. The new data replaces the old instead of
    // being merged, so "Old" is gone, and the log tells that the target already had some.
    ASSERT_EQ(target->akmInitFromFile(saved.file, AKReadKind::BroughtBack), 0);
    EXPECT_EQ(*target->GetUIPeerData(), PeerData("Zoom", 9));
    EXPECT_EQ(target->akmGetName().StdString(), "Src");
    EXPECT_TRUE(HasLine(log, Line(kAKWarningObjectInitedHaveUIPeerData, "kAKWarningObjectInitedHaveUIPeerData",
                                  "Init an object of class <tstItem> that's already contains UI-peer data (fixed)")));
    AKClass::DeleteObject(target);
    AKClass::DeleteObject(source);
}

// --- Names ---

TEST_F(AKObjectTest, SetNameChangesOnlyWhatDiffers)
{
    TestItem* item = NewItem(0, "");
    EXPECT_EQ(item->akmGetName().StdString(), "Item");
    EXPECT_TRUE(item->akmSetName("", false));
    // The flag is cleared before each step that checks it, so that a true value can come only from
    // the call just made.
    item->SetModified(false);

    EXPECT_TRUE(item->akmSetDefaultName("First"));
    EXPECT_TRUE(item->IsModified());
    item->SetModified(false);
    // "First" has been taken by now, so a default name is refused. akmSetName with true as its
    // second argument holds back in the same way; with false it replaces the name.
    EXPECT_FALSE(item->akmSetDefaultName("Second"));
    EXPECT_FALSE(item->akmSetName("Other", true));
    EXPECT_TRUE(item->akmSetName("Other", false));
    EXPECT_TRUE(item->IsModified());
    item->SetModified(false);
    // Setting the name the item already has returns false and leaves the modified flag alone, so a
    // false result does not always mean that the name was refused.
    EXPECT_FALSE(item->akmSetName("Other", false));
    EXPECT_FALSE(item->IsModified());
    EXPECT_EQ(item->akmGetName().StdString(), "Other");

    EXPECT_EQ(item->akmExecute("anything %d", 3), 0);
    AKClass::DeleteObject(item);
}

// --- Peers ---

TEST_F(AKObjectTest, PeersAttachAndDetachWithWarnings)
{
    TestItem* item = NewItem(0, "A");
    TestItem* other = NewItem(0, "B");
    TestPeer first("Zoom", 1);
    TestPeer second("Zoom", 2);
    LogCapture log;

    EXPECT_FALSE(item->AttachUIPeer(nullptr));
    EXPECT_TRUE(HasLine(log, Line(kAKWarningObjectCantAttachUIPeer, "kAKWarningObjectCantAttachUIPeer",
                                  "Can't attach UI-Peer to object [0]")));
    ASSERT_TRUE(item->AttachUIPeer(&first));
    EXPECT_EQ(first.GetObject(), item);
    // Emptied so that the count below covers just the second attachment of the same peer, which
    // must log exactly one line.
    log.Clear();
    EXPECT_FALSE(item->AttachUIPeer(&first));
    EXPECT_EQ(log.Lines().size(), 1u);
    // A peer of another object stays where it is.
    EXPECT_FALSE(other->AttachUIPeer(&first));
    EXPECT_EQ(first.GetObject(), item);
    EXPECT_TRUE(other->GetUIPeers().IsEmpty());

    // Detaching works only through the object that holds the peer; any other object refuses and
    // logs it, and the peer stays attached.
    EXPECT_FALSE(other->DetachUIPeer(&first));
    EXPECT_TRUE(HasLine(log, Line(kAKWarningObjectCantDetachUIPeer, "kAKWarningObjectCantDetachUIPeer",
                                  "Can't detach UI-Peer from object [0]")));
    EXPECT_FALSE(item->DetachUIPeer(nullptr));

    // Detaching one of two keeps the stored data; the last one drops it.
    ASSERT_TRUE(item->AttachUIPeer(&second));
    StoreUIPeerData(item, PeerData("Zoom", 7));
    // One peer remains, so the stored data must survive this step. It goes with the second one,
    // after which nobody is left to take it.
    ASSERT_TRUE(item->DetachUIPeer(&first));
    EXPECT_EQ(first.GetObject(), nullptr);
    ASSERT_NE(item->GetUIPeerData(), nullptr);
    ASSERT_EQ(item->GetUIPeers().Count(), 1u);
    ASSERT_TRUE(item->DetachUIPeer(&second));
    EXPECT_EQ(item->GetUIPeerData(), nullptr);

    AKClass::DeleteObject(other);
    AKClass::DeleteObject(item);
}

// Stored data is handed over once. Attaching does not deliver it: the peer receives it when
// UpdateThisUIPeerAfterInit is called, and the object then lets go of its copy.
TEST_F(AKObjectTest, NewPeerTakesTheStoredData)
{
    TestItem* item = NewItem(0, "A");
    TestPeer peer("Zoom", 1);
    // Without an object the call returns false and does not reach the peer's update method, so the
    // counter stays at 0.
    EXPECT_FALSE(peer.UpdateThisUIPeerAfterInit());
    EXPECT_EQ(peer.fUpdates, 0);

    StoreUIPeerData(item, PeerData("Zoom", 5));
    ASSERT_TRUE(item->AttachUIPeer(&peer));
    EXPECT_TRUE(peer.UpdateThisUIPeerAfterInit());
    EXPECT_EQ(peer.fReceived, PeerData("Zoom", 5));
    EXPECT_EQ(item->GetUIPeerData(), nullptr);

    // The second call still succeeds and updates the peer, now with an empty dictionary, since the
    // first call used up the data. This is why the counter ends at 2.
    EXPECT_TRUE(peer.UpdateThisUIPeerAfterInit());
    EXPECT_TRUE(peer.fReceived.IsEmpty());
    EXPECT_EQ(peer.fUpdates, 2);
    ASSERT_TRUE(item->DetachUIPeer(&peer));
    AKClass::DeleteObject(item);
}

// --- Deletion ---

TEST_F(AKObjectTest, DeletionRepairsWhatIsLeft)
{
    TestItem* item = NewItem(0, "A");
    TestPeer peer("Zoom", 1);
    ASSERT_TRUE(item->AttachUIPeer(&peer));
    StoreUIPeerData(item, PeerData("Zoom", 1));
    EXPECT_EQ(item->HoldRetain(), 1);
    EXPECT_EQ(item->HoldRetain(), 2);

    LogCapture log;
    // Deletion goes ahead despite the peer and the hold count of 2, and reports both. The peer
    // outlives the item here, so its object pointer has to be cleared or it would point to freed
    // memory.
    AKClass::DeleteObject(item);
    EXPECT_EQ(peer.GetObject(), nullptr);
    EXPECT_TRUE(HasLine(log, Line(kAKWarningObjectDeletedStillPeered, "kAKWarningObjectDeletedStillPeered",
                                  "Delete an object of class <tstItem> with some UI-Peers still attached")));
    EXPECT_TRUE(HasLine(log, Line(kAKWarningObjectDeletedStillHolded, "kAKWarningObjectDeletedStillHolded",
                                  "Delete an object of class <tstItem> with its hold-count to 2")));
    AKClass::DeleteObject(nullptr);
}

TEST_F(AKObjectTest, DeletionQueueWaitsForTheHoldCount)
{
    // The list is shared by all TestItem objects and filled as they are deleted, so values left by
    // earlier deletions are cleared first.
    std::vector<unsigned int>& deleted = TestItem::DeletedValues();
    deleted.clear();
    {
        ATGarbage<AKObject*, _AKObjectDeleter, 8> queue;
        TestItem* item = NewItem(42, "Held");
        item->HoldRetain();
        queue.Push(item);
        // Twenty passes are far more than the 8 a free object needs. They show that waiting while
        // held does not count towards the delay.
        for (int pass = 0; pass < 20; ++pass)
            EXPECT_EQ(queue.DoIdling(), 0u);
        EXPECT_EQ(item->HoldRelease(), 0);
        // Counting starts once the hold count is 0: seven passes delete nothing and the eighth
        // deletes the item. The item pointer must not be used after that.
        for (int pass = 1; pass < 8; ++pass)
            EXPECT_EQ(queue.DoIdling(), 0u);
        EXPECT_EQ(queue.DoIdling(), 1u);
        EXPECT_EQ(deleted, std::vector<unsigned int>{42});
    }

    ATObjectArray<AKObject> objects;
    for (unsigned int value : {1u, 2u, 3u})
        objects.Push(NewItem(value, "X"));
    // A null entry is allowed in the list and must be skipped. The others are deleted from the
    // last to the first, hence 3, 2, 1, and the array is emptied.
    objects.Push(nullptr);
    deleted.clear();
    AKDeletes(objects);
    EXPECT_TRUE(objects.IsEmpty());
    EXPECT_EQ(deleted, (std::vector<unsigned int>{3, 2, 1}));
}

TEST_F(AKObjectTest, StampsNeverTakeTheReservedValues)
{
    TestItem* item = NewItem(0, "A");
    // A fresh stamp is raised to 2. Raising one from 0xFFFFFFFE brings back the starting value
    // kAKNullStampVers, and the sub-links stamp keeps its 2 because the stamps count separately.
    EXPECT_EQ(item->RaiseStamp(kAKObjectStampSubLinks), 2u);
    item->SetStamp(kAKObjectStampRevised, 0xFFFFFFFEu);
    EXPECT_EQ(item->RaiseStamp(kAKObjectStampRevised), kAKNullStampVers);
    EXPECT_EQ(item->GetSubLinksStamp(), 2u);
    AKClass::DeleteObject(item);
}

// --- In a tree of nodes ---

class AKObjectInNodesTest : public AKObjectTest
{
protected:
    void SetUp() override
    {
        AKObjectTest::SetUp();
        // The nodes get IDs 1 and 2, which the tests search by. Each node owns the object given to
        // it, so fItem is just a shortcut to what fChild holds.
        fRoot = AKNode::NewNodeWithObject(fAllocator, &fContext, 1, AKNew<AKObjectFolderRoot>(nullptr));
        fItem = NewItem(1, "Child");
        fChild = AKNode::NewNodeWithObject(fAllocator, &fContext, 2, fItem);
        ASSERT_NE(fRoot, nullptr);
        ASSERT_NE(fChild, nullptr);
        fRoot->Link(fChild, kAKLinkModeLastChildren);
    }
    void TearDown() override
    {
        if (fChild != nullptr) {
            fChild->Unlink();
            // The object is detached before it is deleted, because deleting one that a node still
            // owns logs a warning. The child goes before the root, and is unlinked first so that
            // the root keeps no link to a deleted node.
            AKClass::DeleteObject(fChild->DetachOwnedObject());
            delete fChild;
        }
        AKClass::DeleteObject(fRoot->DetachOwnedObject());
        delete fRoot;
        AKObjectTest::TearDown();
    }

    // Both nodes are made with this allocator. It is a member, so it still exists when TearDown
    // deletes them.
    AKNodeAllocator fAllocator;
    AKNode* fRoot = nullptr;
    AKNode* fChild = nullptr;
    TestItem* fItem = nullptr;
};

TEST_F(AKObjectInNodesTest, IdlingMarksTheRootObject)
{
    AKObject* rootObject = fRoot->GetObject();
    // The item is not idling yet, so this changes nothing and the root must not be marked.
    EXPECT_EQ(fItem->akmSetIdling(false), 0);
    EXPECT_FALSE(rootObject->HasFlags(kAKObjectFlagIdlingListChanged));

    EXPECT_EQ(fItem->akmSetIdling(true), 0);
    EXPECT_TRUE(fItem->HasFlags(kAKObjectFlagIdling));
    EXPECT_TRUE(rootObject->HasFlags(kAKObjectFlagIdlingListChanged));
    // The mark is removed by hand so that the repeated call can prove that it does not set it
    // again: only a real change of state marks the root.
    rootObject->ClearFlags(kAKObjectFlagIdlingListChanged);
    EXPECT_EQ(fItem->akmSetIdling(true), 0);
    EXPECT_FALSE(rootObject->HasFlags(kAKObjectFlagIdlingListChanged));
    EXPECT_EQ(fItem->akmSetIdling(false), 0);
    EXPECT_FALSE(fItem->HasFlags(kAKObjectFlagIdling));

    TestItem* loose = NewItem(0, "Loose");
    // Without a node there is no root to inform. The call fails with -1 and leaves the object's
    // own flag unset, so the two cannot disagree.
    EXPECT_EQ(loose->akmSetIdling(true), -1);
    EXPECT_FALSE(loose->HasFlags(kAKObjectFlagIdling));
    AKClass::DeleteObject(loose);
}

TEST_F(AKObjectInNodesTest, ObjectListsFindByNodeID)
{
    TestItem* loose = NewItem(0, "Loose");
    ATObjectArray<AKObject> objects{loose, fItem};
    unsigned int index = 0;
    EXPECT_TRUE(ATObjectArray_FindObjectByID(objects, 2, &index));
    EXPECT_EQ(index, 1u);
    // `loose` has no node, yet a search for ID 0 does not find it. A failed search also overwrites
    // the index with 0xFFFFFFFF, so the 1 from the previous search does not linger.
    EXPECT_FALSE(ATObjectArray_FindObjectByID(objects, 0, &index));
    EXPECT_EQ(index, 0xFFFFFFFFu);
    // The index is optional; a caller that just wants to know whether the object is there passes
    // null.
    EXPECT_FALSE(ATObjectArray_FindObjectByID(objects, 7, nullptr));
    AKClass::DeleteObject(loose);
}

TEST_F(AKObjectInNodesTest, DeletingAnOwnedObjectFreesTheNode)
{
    LogCapture log;
    // The node survives with its object pointer cleared, and TearDown still unlinks and deletes
    // it. fItem must not be used from here on.
    AKClass::DeleteObject(fItem);
    EXPECT_EQ(fChild->GetObject(), nullptr);
    EXPECT_TRUE(HasLine(log, Line(kAKWarningObjectDeletedStillOwned, "kAKWarningObjectDeletedStillOwned",
                                  "Delete an object of class <tstItem> still owned by its node")));
}

// --- Root folder ---

TEST_F(AKObjectTest, RootFolderAcceptsWhatItIsGiven)
{
    AKObjectFolderRoot* root = AKNew<AKObjectFolderRoot>(nullptr);
    ASSERT_NE(root, nullptr);
    AKClass const** allowed = root->akmGetAuthoChildClasses();
    ASSERT_NE(allowed, nullptr);
    // A new root folder lists AKObject, the base of the other classes, and so accepts any object.
    // The list ends with a null entry.
    EXPECT_EQ(allowed[0], AKObject::_Class());
    EXPECT_EQ(allowed[1], nullptr);

    // An empty setup gives a null pointer and not a list holding just its end mark, so callers
    // have to test the pointer before walking the list.
    root->SetupRootAuthoChildClasses(AKClassArray());
    EXPECT_EQ(root->akmGetAuthoChildClasses(), nullptr);

    // The null in the middle is left out. If it were copied, it would end the list after
    // TestSubItem and hide TestFolder.
    root->SetupRootAuthoChildClasses(AKClassArray{TestSubItem::_Class(), nullptr, TestFolder::_Class()});
    allowed = root->akmGetAuthoChildClasses();
    ASSERT_NE(allowed, nullptr);
    EXPECT_EQ(allowed[0], TestSubItem::_Class());
    EXPECT_EQ(allowed[1], TestFolder::_Class());
    EXPECT_EQ(allowed[2], nullptr);

    root->SetupRootAuthoChildClassesFromDocumentType(TreeTestDocumentType());
    // Fetched anew after each setup, since the call replaces the list and an older pointer may no
    // longer describe it.
    allowed = root->akmGetAuthoChildClasses();
    ASSERT_NE(allowed, nullptr);
    EXPECT_EQ(allowed[0], TestFolder::_Class());
    EXPECT_EQ(allowed[1], TestItem::_Class());
    EXPECT_EQ(allowed[2], nullptr);

    root->SetupRootAuthoChildClassesFromDocumentType(0);
    EXPECT_EQ(root->akmGetAuthoChildClasses(), nullptr);

    // Without the engine's services the tree knows no document type.
    AKEngineServices::Install(nullptr);
    root->SetupRootAuthoChildClassesFromDocumentType(TreeTestDocumentType());
    EXPECT_EQ(root->akmGetAuthoChildClasses(), nullptr);
    // The services are shared by the whole program, so they are put back at once; later tests
    // would otherwise run without them.
    AKEngineServices::Install(&TreeTestServices());

    // A root folder read from a dictionary accepts any object.
    AKDictionary stored;
    stored.SetValue("Class", AKValueSetasAKString("foldRot"));
    AKObject* fixed = AKClass::NewObjectFromDictionary(nullptr, stored, AKReadKind::Load);
    ASSERT_NE(fixed, nullptr);
    EXPECT_NE(fixed->akmGetAuthoChildClasses(), nullptr);
    AKClass::DeleteObject(fixed);
    AKClass::DeleteObject(root);
}

// --- Lists of objects ---

TEST_F(AKObjectTest, ObjectListsByClass)
{
    TestItem* item = NewItem(1, "I");
    TestSubItem* sub = AKNew<TestSubItem>(nullptr);
    AKObject* folder = NewWithArgs(nullptr, TestFolder::_ClassID(), nullptr);
    AKObject* root = AKNew<AKObjectFolderRoot>(nullptr);

    // An empty list has no class to start from and gives the top class. Null entries are ignored,
    // so a null beside `sub` still gives TestSubItem.
    EXPECT_EQ(ATObjectArray_GetCommonBaseClass(ATObjectArray<AKObject>()), AKClass::GetTopClass());
    EXPECT_EQ(ATObjectArray_GetCommonBaseClass(ATObjectArray<AKObject>{nullptr, sub}), TestSubItem::_Class());
    // The result climbs as far as the objects require: TestItem for sub and item, TestBaseObject
    // once a folder is among them, and the top class with the root folder, which does not derive
    // from TestBaseObject.
    EXPECT_EQ(ATObjectArray_GetCommonBaseClass(ATObjectArray<AKObject>{sub, item, sub}), TestItem::_Class());
    EXPECT_EQ(ATObjectArray_GetCommonBaseClass(ATObjectArray<AKObject>{sub, folder}), TestBaseObject::_Class());
    EXPECT_EQ(ATObjectArray_GetCommonBaseClass(ATObjectArray<AKObject>{sub, root, item}), AKClass::GetTopClass());

    // Holds a null and the same object twice, to separate the two functions below: classes are
    // gathered once each in order of first appearance, while objects keep their repeats.
    ATObjectArray<AKObject> all{sub, item, nullptr, sub, folder};
    AKClassArray classes;
    ATObjectArray_GrabClasses(all, &classes);
    EXPECT_EQ(classes, (AKClassArray{TestSubItem::_Class(), TestItem::_Class(), TestFolder::_Class()}));

    ATObjectArray<AKObject> items;
    // Derived classes count as matches, so `sub` is taken along with `item`. The output array is
    // replaced and not extended, and a null class leaves it empty.
    ATObjectArray_GrabObjectsOfClass(all, &items, TestItem::_Class());
    EXPECT_EQ(items, (ATObjectArray<AKObject>{sub, item, sub}));
    ATObjectArray_GrabObjectsOfClass(all, &items, nullptr);
    EXPECT_TRUE(items.IsEmpty());

    // Lists each object once for the deletion. Passing `all` instead would delete `sub` twice and
    // miss the root folder.
    items = ATObjectArray<AKObject>{root, folder, sub, item};
    AKDeletes(items);
    EXPECT_TRUE(items.IsEmpty());
}

}  // namespace
