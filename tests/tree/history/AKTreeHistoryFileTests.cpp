// The history file: its snapshot list and the bytes it holds.

#include "tree/history/AKHistoryFile.h"

#include "tests/tree/fixtures/HistoryTestFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the history's snapshot list first on hand-made positions, then against the bytes that
// real steps leave in the history's files. The list tests build their own lists and need no tree.
// The byte tests open a tree, run steps through the fixture and read the file back at fixed
// offsets, comparing each node chunk they walk with the tree or the snapshot list. Steps, undo and
// redo share one history, so positions and IDs needed later are read before the step that changes
// them.
typedef AKHistoryFile::AKChunkList ChunkList;

std::vector<unsigned long long> PositionsOf(ChunkList const& list)
{
    std::vector<unsigned long long> positions;
    for (ChunkList::Entry const& entry : list.GetEntries())
        positions.push_back(entry.position);
    return positions;
}

// A list of entries {position, node}: 16 → 2, 64 → 3, 128 → 2, 200 → 4, 256 → 2.
ChunkList SampleList()
{
    ChunkList list;
    // Without recording switched on the five calls below would leave the list empty.
    list.SetRecording(true);
    list.AddChunkPos(16, 2);
    list.AddChunkPos(64, 3);
    list.AddChunkPos(128, 2);
    list.AddChunkPos(200, 4);
    list.AddChunkPos(256, 2);
    list.SetRecording(false);
    // 1000 lies beyond the last entry at 256, so all five entries count as current until a test
    // moves the position.
    list.SetCurrChunkPos(1000, false);
    return list;
}

// --- Snapshot list ---

TEST(AKHistoryChunkListTest, EntriesAreAddedOnlyWhileRecordingAndInPositionOrder)
{
    ChunkList list;
    list.AddChunkPos(16, 2);
    EXPECT_TRUE(list.GetEntries().IsEmpty());

    list.SetRecording(true);
    list.AddChunkPos(16, 2);
    list.AddChunkPos(64, 3);
    // A chunk noted twice, or a position behind the last one, is ignored.
    list.AddChunkPos(64, 3);
    // 40 is below the last entry, 64, so accepting it would break the ascending order that the
    // index relies on.
    list.AddChunkPos(40, 5);
    EXPECT_EQ(PositionsOf(list), (std::vector<unsigned long long>{16, 64}));

    // Recording is still on here, so the checks below show that clearing switches it off as well
    // as emptying the list.
    list.Clear();
    EXPECT_TRUE(list.GetEntries().IsEmpty());
    EXPECT_FALSE(list.IsRecording());
    EXPECT_EQ(list.GetCurrIndex(), 0u);
}

TEST(AKHistoryChunkListTest, CurrentIndexCountsTheEntriesBelowThePosition)
{
    // An entry counts only when its position is strictly below the given one: at 128 the entries
    // 16 and 64 count, which gives 2, and at 129 the entry at 128 joins them, which gives 3.
    struct Case {
        unsigned long long position;
        unsigned int index;
    } const cases[] = {{0, 0}, {16, 0}, {17, 1}, {128, 2}, {129, 3}, {256, 4}, {5000, 5}};
    for (Case const& c : cases) {
        // Each case needs a fresh list, because the truncating call at its end removes entries for
        // good.
        ChunkList list = SampleList();
        list.SetCurrChunkPos(c.position, false);
        EXPECT_EQ(list.GetCurrIndex(), c.index) << c.position;
        EXPECT_EQ(list.GetEntries().Count(), 5u) << "kept without truncation";
        // Truncation keeps exactly the entries below the position: cutting at 17 leaves only the
        // one at 16, and cutting at 16 leaves none.
        list.SetCurrChunkPos(c.position, true);
        EXPECT_EQ(list.GetEntries().Count(), c.index) << "truncated at " << c.position;
    }
}

TEST(AKHistoryChunkListTest, CurrentAndPreviousSnapshotsOfANodeLookBelowTheCurrentIndex)
{
    ChunkList list = SampleList();
    EXPECT_EQ(list.GetCurrentChunkPosForNode(2), 256u);
    EXPECT_EQ(list.GetPreviousChunkPosForNode(2), 128u);
    EXPECT_EQ(list.GetCurrentChunkPosForNode(3), 64u);
    // 0 is the answer for no snapshot. It can't be mistaken for a real one in a history file,
    // where the first node chunk starts at 16, behind the array's header.
    EXPECT_EQ(list.GetPreviousChunkPosForNode(3), 0u) << "a single snapshot has no previous one";
    EXPECT_EQ(list.GetCurrentChunkPosForNode(9), 0u);

    // The entries from 200 on belong to undone actions: not current any more.
    list.SetCurrChunkPos(200, false);
    // The entry at 200 is not below 200, so only 16, 64 and 128 are left to search: node 2 falls
    // back from 256 to 128, and its previous snapshot from 128 to 16.
    EXPECT_EQ(list.GetCurrentChunkPosForNode(2), 128u);
    EXPECT_EQ(list.GetPreviousChunkPosForNode(2), 16u);
    EXPECT_EQ(list.GetCurrentChunkPosForNode(4), 0u);
    // Redone: current again.
    list.SetCurrChunkPos(1000, false);
    // This works only because the earlier move to 200 passed false and so left the entries at 200
    // and 256 in the list.
    EXPECT_EQ(list.GetCurrentChunkPosForNode(4), 200u);
}

TEST(AKHistoryChunkListTest, OnlyHistoryFilesTakeNodeChunksFromTheNodeWriter)
{
    AKHistoryFile history;
    EXPECT_EQ(history.GetMarker(), kAKHistoryFileMarker);
    // Recording must be on, or the list would ignore the chunk whatever the kind of file.
    history.GetChunkList().SetRecording(true);
    AKHistoryFileNoteNodeChunk(history, 24, 5);
    EXPECT_EQ(PositionsOf(history.GetChunkList()), (std::vector<unsigned long long>{24}));

    AKFile plain(kAKFileModeMemoryStream);
    AKHistoryFileNoteNodeChunk(plain, 24, 5);  // nothing to note, nothing broken
    EXPECT_EQ(plain.GetMarker(), 0u);
}

// --- The bytes of the history file ---

class AKTreeHistoryFileTest : public HistoryCacheTest
{};

// Walks one 'NODE' chunk: answers its end; the IDs go to the outputs.
size_t WalkNodeChunk(Bytes const& bytes, size_t offset, AKNodeID* nodeID, LinkIDs* links)
{
    // Both outputs must be valid pointers. A wrong signature is reported but does not stop the
    // walk, so later failures in the same test may only follow from the first.
    EXPECT_EQ(SignatureAt(bytes, offset), "NODE") << offset;
    *nodeID = GetS32(bytes, offset + 8);
    *links = {GetS32(bytes, offset + 12), GetS32(bytes, offset + 16), GetS32(bytes, offset + 20),
              GetS32(bytes, offset + 24)};
    // The stored size leaves out the 8 bytes of signature and size but includes the padding: a
    // chunk at 16 with size 40 ends at 16 + 8 + 40 = 64, where the next one starts.
    size_t const end = offset + 8 + GetU32(bytes, offset + 4);
    EXPECT_EQ(end % 8, 0u) << "padded to 8";
    return end;
}

TEST_P(AKTreeHistoryFileTest, OpeningWritesEveryNodeOnceAsTheInitialState)
{
    AKTree& tree = OpenTree(DicoTree({DicoItem(1), DicoItem(2), DicoItem(3), DicoItem(4)}), GetParam());
    ASSERT_EQ(tree.CountNodes(), 5u);
    AKTreeHistory& history = History();
    EXPECT_TRUE(history.IsOpened());
    EXPECT_EQ(history.GetHistoryFile().IsMemoryStream(), GetParam() == kAKFileModeMemoryStream);
    EXPECT_EQ(history.GetHistoryFile().IsTemporary(), GetParam() == kAKFileModeTemporary);

    Bytes const bytes = FileBytes(history.GetHistoryFile());
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(SignatureAt(bytes, 0), "ARND");
    // The whole file is a single array chunk at this point, so its size is the file's size less
    // the 8 header bytes.
    EXPECT_EQ(GetU32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(GetU32(bytes, 8), 5u);
    EXPECT_EQ(GetU32(bytes, 12), 0u);

    ChunkList const& snapshots = history.GetHistoryFile().GetChunkList();
    ASSERT_EQ(snapshots.GetEntries().Count(), 5u);
    EXPECT_EQ(snapshots.GetCurrIndex(), 5u);
    EXPECT_FALSE(snapshots.IsRecording());
    // The node chunks start behind the array's signature, size, count and a zero field, four bytes
    // each.
    size_t offset = 16;
    for (unsigned int i = 0; i < 5; ++i) {
        AKNodeID nodeID = 0;
        LinkIDs links{};
        size_t const end = WalkNodeChunk(bytes, offset, &nodeID, &links);
        EXPECT_EQ(nodeID, tree.GetNodes()[i]->GetID()) << "tree order";
        EXPECT_EQ(links, LinkIDsOf(tree.GetNodes()[i])) << "links as they are";
        EXPECT_EQ(snapshots.GetEntries()[i].position, offset);
        EXPECT_EQ(snapshots.GetEntries()[i].nodeID, nodeID);
        offset = end;
    }
    // The last node chunk ends where the file ends, so nothing follows the initial state and the
    // first step will be written right here.
    EXPECT_EQ(offset, bytes.size());
    EXPECT_EQ(history.GetEndPosition(), bytes.size());
    EXPECT_EQ(history.GetGroupCounter(), 1u);

    // The initial state is not a step, so there is nothing to undo or redo yet.
    EXPECT_EQ(Undo().status, kAKErrorTreeHistoryCantUndo);
    EXPECT_EQ(Redo().status, kAKErrorTreeHistoryCantRedo);
}

TEST_P(AKTreeHistoryFileTest, AnActionIsOneActnChunkPaddedToEight)
{
    AKTree& tree = OpenTree(DicoTree({DicoItem(1), DicoItem(2), DicoItem(3), DicoItem(4)}), GetParam());
    AKTreeHistory& history = History();
    unsigned long long const start = history.GetEndPosition();
    // Read before the step, since adding the item uses this ID up.
    AKNodeID const newID = tree.GetNextNodeID();
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {77});
    ASSERT_EQ(history.CountActions(), 1u);
    AKTreeHistoryAction const& action = *history.GetAction(0);
    EXPECT_EQ(action.GetChunkPosition(), start);

    Bytes const bytes = FileBytes(history.GetHistoryFile());
    size_t const chunkEnd = bytes.size();
    EXPECT_EQ(history.GetEndPosition(), chunkEnd);
    EXPECT_EQ(chunkEnd % 8, 0u);
    EXPECT_EQ(SignatureAt(bytes, start), "ACTN");
    EXPECT_EQ(GetU32(bytes, start + 4), chunkEnd - start - 8) << "size little-endian, padding included";
    EXPECT_EQ(GetU32(bytes, start + 8), action.GetActionID());
    EXPECT_GT(action.GetActionID(), kAKTreeHistoryFirstActionIDBase);
    // The creation's payload: its signature, the top IDs, the nodes.
    EXPECT_EQ(SignatureAt(bytes, start + 12), "HCRE");
    EXPECT_EQ(GetU32(bytes, start + 16), 1u);
    EXPECT_EQ(GetS32(bytes, start + 20), newID);
    // The array follows the action's 12 bytes of signature, size and ID, then the payload's
    // signature, count and one top ID: 12 + 4 + 4 + 4 = 24.
    size_t const array = start + 24;
    EXPECT_EQ(SignatureAt(bytes, array), "ARND");
    EXPECT_EQ(GetU32(bytes, array + 8), 1u);
    AKNodeID nodeID = 0;
    LinkIDs links{};
    size_t const nodeEnd = WalkNodeChunk(bytes, array + 16, &nodeID, &links);
    EXPECT_EQ(nodeID, newID);
    // The last child of the root: its previous brother's ID negated.
    EXPECT_EQ(links, (LinkIDs{0, 0, -(newID - 1), 0}));
    EXPECT_EQ(nodeEnd, array + 8 + GetU32(bytes, array + 4));
    // Where the array already ends at the chunk's end, this loop has nothing to check.
    for (size_t i = nodeEnd; i < chunkEnd; ++i)
        EXPECT_EQ(bytes[i], 0) << "padding at " << i;

    // The new node's chunk is its one snapshot.
    ChunkList const& snapshots = history.GetHistoryFile().GetChunkList();
    ASSERT_EQ(snapshots.GetEntries().Count(), 6u);
    EXPECT_EQ(snapshots.GetEntries().Last().position, array + 16);
    EXPECT_EQ(snapshots.GetEntries().Last().nodeID, newID);
    EXPECT_EQ(snapshots.GetCurrIndex(), 6u);
}

TEST_P(AKTreeHistoryFileTest, RecordingAfterUndoWritesOverTheDroppedChunks)
{
    AKTree& tree = OpenDocument(GetParam());
    AKTreeHistory& history = History();
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {10});
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {11, 12});
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {13, 14, 15});
    // Positions, ID and size are taken now, because the step recorded after the two undos replaces
    // the second record and drops the third.
    unsigned long long const secondStart = history.GetAction(1)->GetChunkPosition();
    unsigned long long const thirdStart = history.GetAction(2)->GetChunkPosition();
    unsigned int const secondID = history.GetAction(1)->GetActionID();
    unsigned long long const fullSize = history.GetEndPosition();
    ASSERT_EQ(Undo().status, 0);
    ASSERT_EQ(Undo().status, 0);
    EXPECT_EQ(history.GetCurrentPosition(), 1u);
    EXPECT_EQ(history.GetHistoryFile().GetChunkList().GetEntries().Count(), 9u + 1 + 2 + 3)
        << "the snapshots of undone actions are kept for redo";

    AKNodeID const newID = tree.GetNextNodeID();
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {20});
    ASSERT_EQ(history.CountActions(), 2u);
    EXPECT_EQ(history.GetCurrentPosition(), 2u);
    EXPECT_EQ(history.GetAction(1)->GetChunkPosition(), secondStart);
    EXPECT_GT(history.GetAction(1)->GetActionID(), secondID) << "a new action ID";
    EXPECT_GT(history.GetEndPosition(), secondStart);
    // The new chunk starts where the two-node step did but holds one node, so it ends before the
    // old third chunk.
    EXPECT_LT(history.GetEndPosition(), thirdStart) << "one node instead of two";
    EXPECT_EQ(Redo().status, kAKErrorTreeHistoryCantRedo);

    // The file keeps its old tail; the end position marks the valid data.
    Bytes const bytes = FileBytes(history.GetHistoryFile());
    // The file's size therefore says nothing about how much of it is valid; a reader has to stop
    // at the end position.
    EXPECT_EQ(bytes.size(), fullSize);
    EXPECT_EQ(GetU32(bytes, secondStart + 8), history.GetAction(1)->GetActionID());
    // The snapshots of the dropped actions are gone, the new one follows.
    ChunkList const& snapshots = history.GetHistoryFile().GetChunkList();
    // Of the 15 snapshots, the five of the two dropped steps go and one is added, which leaves 11.
    EXPECT_EQ(snapshots.GetEntries().Count(), 9u + 1 + 1);
    EXPECT_EQ(snapshots.GetEntries().Last().nodeID, newID);
    EXPECT_EQ(snapshots.GetCurrIndex(), snapshots.GetEntries().Count());
}

TEST_P(AKTreeHistoryFileTest, UndoingACreationAppendsTheRemovedSubtreesToTheSecondFile)
{
    AKTree& tree = OpenDocument(GetParam());
    AKTreeHistory& history = History();
    // Two folders with one item each, created in one step.
    ATObjectArray<AKObject> folders;
    folders.Push(NewFolder("H"));
    folders.Push(NewFolder("K"));
    AKTreeSel created;
    AKNode* first = nullptr;
    // Adding objects this way records nothing by itself. The step is registered further down, once
    // the children exist, so that all four nodes belong to one record.
    ASSERT_EQ(tree.DoTreeSelAddNewObjects(&created, &first, tree.GetRootNode(), kAKLinkModeLastChildren, folders), 0);
    // The IDs are kept because undo takes the nodes out of the tree.
    AKNodeID const h = created.GetNode(0)->GetID();
    AKNodeID const k = created.GetNode(1)->GetID();
    ATObjectArray<AKObject> items;
    items.Push(NewItem(30));
    AKTreeSel child;
    ASSERT_EQ(tree.DoTreeSelAddNewObjects(&child, &first, created.GetNode(0), kAKLinkModeLastChildren, items), 0);
    items.Clear();
    items.Push(NewItem(31));
    ASSERT_EQ(tree.DoTreeSelAddNewObjects(&child, &first, created.GetNode(1), kAKLinkModeLastChildren, items), 0);
    ASSERT_EQ(history.RegisterAction(new AKTreeHistoryActionOnCreate(kHistTestCommand, HistTestName(), created), false),
              0);
    Bytes const done = TreeBytes(tree);
    unsigned int const nodesDone = tree.CountNodes();

    Step const undone = Undo();
    ASSERT_EQ(undone.status, 0);
    EXPECT_EQ(undone.result, 0x202u);
    EXPECT_EQ(tree.CountNodes(), nodesDone - 4);

    // The second file holds the bare payload with no action chunk around it: signature, count and
    // two top IDs fill 16 bytes, the array's header another 16, so the first node lies at 32.
    Bytes const second = FileBytes(*history.GetSecondFile());
    EXPECT_EQ(SignatureAt(second, 0), "HCRE");
    EXPECT_EQ(GetU32(second, 4), 2u);
    EXPECT_EQ(GetS32(second, 8), h);
    EXPECT_EQ(GetS32(second, 12), k);
    EXPECT_EQ(SignatureAt(second, 16), "ARND");
    EXPECT_EQ(GetU32(second, 24), 4u);
    // Top nodes with their outer links negated, descendants as they are.
    AKNodeID nodeID = 0;
    LinkIDs links{};
    size_t offset = WalkNodeChunk(second, 32, &nodeID, &links);
    EXPECT_EQ(nodeID, h);
    EXPECT_EQ(links.prev, -(h - 1));
    EXPECT_EQ(links.next, -k);
    // The link to the child stays positive because the child is part of the same removed subtree.
    EXPECT_GT(links.sub, 0);
    offset = WalkNodeChunk(second, offset, &nodeID, &links);
    EXPECT_EQ(links.sup, h) << "the child of H, its link as it is";
    offset = WalkNodeChunk(second, offset, &nodeID, &links);
    EXPECT_EQ(nodeID, k);
    EXPECT_EQ(links.prev, -h);
    // The fourth node, K's child, is not walked, but the array's size covers it: the array starts
    // at 16 and its size excludes 8 header bytes.
    EXPECT_EQ(second.size(), 16 + 8 + GetU32(second, 20));

    // The first record lies at offset 0, and redo takes it from there.
    auto const* creation = static_cast<AKTreeHistoryActionOnCreate const*>(history.GetAction(0));
    // Offset 0 is a valid position, so it can't double as the mark for having none.
    EXPECT_EQ(creation->GetSecondFilePos(), 0u);
    // An all-ones value of only 32 bits would widen to 0xFFFFFFFF, which is a possible offset in a
    // file of 4 GiB or more.
    EXPECT_NE(kAKTreeHistoryNoSecondFilePos, 0xFFFFFFFFull) << "all ones in 64 bits";
    Step const redone = Redo();
    ASSERT_EQ(redone.status, 0);
    EXPECT_EQ(redone.result, 0x104u);
    // Redo selects just the two top nodes, under their old IDs; the children come back with them.
    EXPECT_EQ(IDsOf(redone.selection), (std::vector<AKNodeID>{h, k}));
    EXPECT_EQ(TreeBytes(tree), done);
}

// Each TEST_P above runs once per mode, so the expected bytes must be the same for a memory stream
// and a temporary file.
INSTANTIATE_TEST_SUITE_P(CacheModes, AKTreeHistoryFileTest,
                         ::testing::Values(kAKFileModeMemoryStream, kAKFileModeTemporary), CacheModeName);

}  // namespace
