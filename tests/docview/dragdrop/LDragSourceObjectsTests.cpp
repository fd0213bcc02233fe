// The drag vocabulary's readers and writers on a loaded document: IDs read
// as raw numbers and node IDs, objects resolved through the tree, and the
// "SubIDs" list of a track part.

#include "docview/dragdrop/LDragSourceObjects.h"
#include "foundation/values/AKValueTyped.h"
#include "tree/nodes/AKNodeIDArray.h"

#include "tests/engine/objects/SequenceTestFixtures.h"
#include "tests/engine/objects/SequenceTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

namespace {

// Loads a small document with one sequence, two tracks and one player, then builds drag sources by
// hand and reads them back. The readers go from the stored ID value to a raw number, to a node ID,
// and through the document's tree to an object. The tests follow that path and feed each stage
// values it must refuse. The list of track IDs is written and read as a pair, with the tree
// deciding at reading time which IDs still resolve.
class LDragSourceObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion here keeps the test body from running, so the tests can use the
        // sequence without checking it.
        ASSERT_TRUE(doc.Load(SeqDocument(
            {SeqNode("sequenc", "S", {SeqNode("track", "T1"), SeqNode("track", "T2"), SeqNode("atomic", "P")})})));
        sequence = doc.Sequence(0);
    }

    // Takes the ID as an untyped value, so that a test can store an unsigned number, a node ID or
    // even text under the same key.
    static LDragSource SourceWithID(char const* type, AKValue const& id)
    {
        LDragSource source;
        source.SetParameter(kLDragSourceKeyType, AKValueSetasAKString(AKString(type)));
        source.SetParameter(kLDragSourceKeyID, id);
        return source;
    }

    // The sequence pointer refers to an object inside this document and is valid only as long as
    // the document is.
    SeqDoc doc;
    QVObjectSequence* sequence = nullptr;
};

}  // namespace

TEST(LDragSourceVocabulary, TypeWordsAndTheTypesOfTreeObjects)
{
    struct Case {
        char const* constant;
        char const* word;
        bool treeObject;
    };
    // The words are spelled out so that a changed constant is noticed. "SubIDs" is a parameter key
    // and no type, and "TrackPart" is not a tree object's type, even though such a drag carries a
    // sequence's ID.
    Case const cases[] = {
        {kLDragSourceKeySubIDs, "SubIDs", false},
        {kLDragSourceTypeProvider, "Provider", false},
        {kLDragSourceTypeCursorModel, "CursorModel", false},
        {kLDragSourceTypeAudioPlugin, "AudioPlugin", false},
        {kLDragSourceTypeObjectSequence, "Sequence", true},
        {kLDragSourceTypeObjectCluster, "Cluster", true},
        {kLDragSourceTypeObjectCursor, "Cursor", true},
        {kLDragSourceTypeObjectAtomic, "Atomic", true},
        {kLDragSourceTypeObjectTrack, "Track", true},
        {kLDragSourceTypeTrackPart, "TrackPart", false},
        {kLDragSourceTypeSystemFiles, "SystemFiles", false},
    };
    for (Case const& c : cases) {
        EXPECT_STREQ(c.constant, c.word);
        EXPECT_EQ(LDragSourceIsTypeOfTreeObject(AKString(c.word)), c.treeObject) << c.word;
    }
}

TEST_F(LDragSourceObjectsTest, AMissingIDReadsAsZeroAndAsTheNullNode)
{
    LDragSource source;
    source.SetParameter(kLDragSourceKeyType, AKValueSetasAKString(AKString(kLDragSourceTypeProvider)));
    EXPECT_EQ(LDragSourceExtractParameterRawID(source), 0u);
    EXPECT_EQ(LDragSourceExtractParameterNodeID(source), kAKNullNodeID);
    EXPECT_EQ(LDragSourceExtractParameterObject(source, &doc.tree), nullptr);

    // This value is above 2147483647, the largest signed 32-bit number, so a reader going through
    // a signed int would not return it intact.
    LDragSource const raw = SourceWithID(kLDragSourceTypeProvider, AKValueSetasUInt(0xFFFFFFF0u));
    EXPECT_EQ(LDragSourceExtractParameterRawID(raw), 0xFFFFFFF0u) << "raw IDs use all 32 bits";
    LDragSource const text = SourceWithID(kLDragSourceTypeObjectAtomic, AKValueSetasAKString(AKString("12")));
    EXPECT_EQ(LDragSourceExtractParameterNodeID(text), kAKNullNodeID) << "a node ID is an integer, never text";
}

TEST_F(LDragSourceObjectsTest, ObjectsResolveOnlyWhenPoolableAndOfTheAskedClass)
{
    // The sequence's player is the "P" node of the loaded document; it is poolable but is no
    // sequence, which separates the two lookups below.
    QVObjectPlayable* player = sequence->GetFLSubPlayers()[0];
    struct Case {
        char const* what;
        AKNodeID id;
        bool poolable;
        bool sequence;
    };
    // The rows fail for different reasons: the folder and the root are not poolable objects, while
    // the last two IDs match no node of the tree.
    Case const cases[] = {
        {"the sequence", sequence->GetID(), true, true},
        {"a player", player->GetID(), true, false},
        {"the sequences folder", doc.sequences->GetID(), false, false},
        {"the root", kAKTopRootNodeID, false, false},
        {"an unknown node", doc.tree.GetNextNodeID(), false, false},
        {"a negative ID", -3, false, false},
    };
    for (Case const& c : cases) {
        // Each row uses the type word "Atomic", even the sequence's own, which still resolves: the
        // lookup goes by the ID and the object's class, not by the type parameter.
        LDragSource const source = SourceWithID(kLDragSourceTypeObjectAtomic, AKValueSetasAKNodeID(c.id));
        EXPECT_EQ(LDragSourceExtractParameterObject(source, &doc.tree) != nullptr, c.poolable) << c.what;
        EXPECT_EQ(LDragSourceExtractParameterObjectT<QVObjectSequence>(source, &doc.tree) != nullptr, c.sequence)
            << c.what;
    }
    LDragSource const source = SourceWithID(kLDragSourceTypeObjectSequence, AKValueSetasAKNodeID(sequence->GetID()));
    EXPECT_EQ(LDragSourceExtractParameterObject(source, nullptr), nullptr) << "no tree, no object";
}

TEST_F(LDragSourceObjectsTest, TrackPartSubIDsRoundTripAndFailWhenATrackIsGone)
{
    // Pushed in the reverse of the document's order, so that a reader returning tracks in tree
    // order would be caught.
    ATObjectArray<AKObject> tracks;
    tracks.Push(sequence->GetFLSubTracks()[1]);
    tracks.Push(sequence->GetFLSubTracks()[0]);

    LDragSource source = SourceWithID(kLDragSourceTypeTrackPart, AKValueSetasAKNodeID(sequence->GetID()));
    // A copy taken before the push, to show that an empty array leaves the parameters entirely
    // unchanged.
    LDragSource const before = source;
    LDragSourcePushParameterObjects(&source, ATObjectArray<AKObject>());
    EXPECT_FALSE(source.GetParameters().ContainsKey(kLDragSourceKeySubIDs)) << "an empty array writes nothing";
    EXPECT_TRUE(source.GetParameters() == before.GetParameters());

    LDragSourcePushParameterObjects(&source, tracks);
    ATObjectArray<AKObject> read;
    ASSERT_TRUE(LDragSourceExtractParameterObjects(source, &doc.tree, &read, 0));
    ASSERT_EQ(read.Count(), 2u);
    EXPECT_EQ(read[0], tracks[0]) << "the order of the drag is kept";
    EXPECT_EQ(read[1], tracks[1]);

    // A track deleted since the drag started: its ID no longer resolves.
    AKNodeIDArray ids;
    // The first ID is valid and the second is not: one missing track fails the whole read, and no
    // partial list is returned.
    ids.Push(sequence->GetFLSubTracks()[0]->GetID());
    ids.Push(doc.tree.GetNextNodeID());
    source.SetParameter(kLDragSourceKeySubIDs, AKValueSetasAKNodeIDArray(ids));
    // The output starts with an entry in it, so finding it empty afterwards proves that a failed
    // read clears it.
    read.Push(sequence);
    EXPECT_FALSE(LDragSourceExtractParameterObjects(source, &doc.tree, &read, 0));
    EXPECT_TRUE(read.IsEmpty());

    // No "SubIDs" at all.
    LDragSource const bare = SourceWithID(kLDragSourceTypeTrackPart, AKValueSetasAKNodeID(sequence->GetID()));
    // Filled again for the same reason. A missing list is a failure and not an empty success, so a
    // source written with an empty array cannot be read back as one.
    read.Push(sequence);
    EXPECT_FALSE(LDragSourceExtractParameterObjects(bare, &doc.tree, &read, 0));
    EXPECT_TRUE(read.IsEmpty());
}
