// Disposing of removed subtrees: immediate or deferred deletion, the
// deletion queue on idle passes, and the tree's destruction.

#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeSelWithNode.h"
#include "tests/support/LogCapture.h"
#include "tests/tree/fixtures/TreeTestFixtures.h"

#include <gtest/gtest.h>

namespace {

using AKTreeDeletion = TreeTest;

// root { folder (ID 2, value 0) { item 21 (ID 3), item 22 (ID 4) }, item 30 (ID 5) }
AKDictionary FolderAndItem() { return DicoTree({DicoFolder(0, {DicoItem(21), DicoItem(22)}), DicoItem(30)}); }

// The pass goes through the shared idling center and not through a tree, so a tree's queue moves
// on only if that tree has registered itself there.
void IdlePass() { AKIdlingCenter::sShared.DoGlobalIdling(); }

// Gives the values deleted after a mark, in the order of deletion. The list in TestItem is static
// and may already hold entries, so a test notes its size just before the deletion and looks only
// at what was appended later.
std::vector<unsigned int> DeletedSince(size_t mark)
{
    std::vector<unsigned int> const& all = TestItem::DeletedValues();
    return std::vector<unsigned int>(all.begin() + static_cast<long>(mark), all.end());
}

}  // namespace

TEST_F(AKTreeDeletion, WithoutDeferralObjectsGoAtOnceEachBeforeItsChildren)
{
    // The subtree is unlinked by hand; its nodes stay in the tree without
    // objects, for the selection deletion to remove: the tree is left unchecked.
    AKTree& tree = NewTree(0, false);
    ASSERT_EQ(tree.InitFromDictionary(FolderAndItem(), TreeTestDocumentType(), nullptr), 0);
    AKNode* folder = tree.GetNode(2);
    folder->Unlink();
    size_t mark = TestItem::DeletedValues().size();
    tree.rDoTreeSelDelete(folder);
    // The folder's object goes too, but it is no item and leaves no value in the list, so just 21
    // and 22 show up here.
    EXPECT_EQ(DeletedSince(mark), (std::vector<unsigned int>{21, 22}));
    EXPECT_EQ(folder->GetObject(), nullptr);
    EXPECT_EQ(tree.GetNode(3)->GetObject(), nullptr);
    // Item 30 hangs on the root, outside the unlinked subtree, and keeps its object.
    EXPECT_EQ(tree.GetNode(5)->GetObject()->GetClass(), TestItem::_Class());
    EXPECT_EQ(tree.CountQueuedObjects(), 0u);
    EXPECT_FALSE(tree.IsIdlingRegistered());
    // Root, folder, 21, 22 and 30: the objects went, the five nodes did not.
    EXPECT_EQ(tree.CountNodes(), 5u);
}

TEST_F(AKTreeDeletion, DeferredObjectsAreFlaggedAndQueued)
{
    // No options are passed here, and the deletion below is deferred: deferral belongs to the
    // fixture's default options.
    AKTree& tree = NewTreeFromDico(FolderAndItem());
    // The pointer is used after the deletion. That is allowed only because a deferred object stays
    // alive in the queue.
    AKObject* item = tree.GetNode(3)->GetObject();
    size_t mark = TestItem::DeletedValues().size();
    ASSERT_EQ(tree.DoTreeSelDelete(AKTreeSelWithNodeID(&tree, 2)), 0);
    EXPECT_TRUE(DeletedSince(mark).empty());
    // The folder and its two items are queued one by one, not as one subtree.
    EXPECT_EQ(tree.CountQueuedObjects(), 3u);
    EXPECT_TRUE(item->HasFlags(kAKObjectFlagDeleted));
    // A queued object still exists, but it is cut off from its node and its context at once.
    EXPECT_EQ(item->GetNodeOwner(), nullptr);
    EXPECT_EQ(item->GetContext(), nullptr);
    EXPECT_TRUE(tree.IsIdlingRegistered());
    EXPECT_EQ(NodeIDsOf(tree), (std::vector<AKNodeID>{1, 5}));
}

TEST_F(AKTreeDeletion, ObjectAskingForDeferralIsQueuedInAnyTree)
{
    // Options 0 turn deferral off for the tree, so an object gets into the queue only by its own
    // option.
    AKTree& tree = NewTreeFromDico(DicoTree({DicoItem(1)}), 0);
    ATObjectArray<AKObject> objects{NewOptionItem(kAKObjectOptionDeferDelete, 77), NewItem(78)};
    ASSERT_EQ(tree.DoTreeSelAddNewObjects(nullptr, nullptr, tree.GetRootNode(), kAKLinkModeLastChildren, objects), 0);
    size_t mark = TestItem::DeletedValues().size();
    // The root is 1 and the loaded item 2, so the two added objects sit at nodes 3 and 4. Object
    // 78 is deleted at once while 77 waits.
    ASSERT_EQ(tree.DoTreeSelDelete(AKTreeSelWithNodeIDs(&tree, AKNodeIDArray{3, 4})), 0);
    EXPECT_EQ(DeletedSince(mark), (std::vector<unsigned int>{78}));
    EXPECT_EQ(tree.CountQueuedObjects(), 1u);
    // objects[0] still lives in the queue and may be read; objects[1] is gone by now and must not
    // be touched.
    EXPECT_TRUE(objects[0]->HasFlags(kAKObjectFlagDeleted));
}

TEST_F(AKTreeDeletion, UnheldObjectIsDeletedOnTheEighthIdlePass)
{
    AKTree& tree = NewTreeFromDico(FolderAndItem());
    size_t mark = TestItem::DeletedValues().size();
    ASSERT_EQ(tree.DoTreeSelDelete(AKTreeSelWithNodeID(&tree, 5)), 0);
    for (int pass = 1; pass <= 7; ++pass) {
        IdlePass();
        EXPECT_TRUE(DeletedSince(mark).empty()) << pass;
    }
    EXPECT_TRUE(tree.IsIdlingRegistered());
    IdlePass();
    EXPECT_EQ(DeletedSince(mark), (std::vector<unsigned int>{30}));
    EXPECT_EQ(tree.CountQueuedObjects(), 0u);
    // An empty queue ends the idle passes.
    EXPECT_FALSE(tree.IsIdlingRegistered());
}

TEST_F(AKTreeDeletion, HeldObjectWaitsWithoutCountingDown)
{
    AKTree& tree = NewTreeFromDico(FolderAndItem());
    AKObject* item = tree.GetNode(5)->GetObject();
    item->HoldRetain();
    size_t mark = TestItem::DeletedValues().size();
    ASSERT_EQ(tree.DoTreeSelDelete(AKTreeSelWithNodeID(&tree, 5)), 0);
    // Twenty passes are far more than the eight an unheld object gets, so a countdown that ran on
    // under the hold would show here.
    for (int pass = 0; pass < 20; ++pass)
        IdlePass();
    EXPECT_TRUE(DeletedSince(mark).empty());
    EXPECT_EQ(tree.CountQueuedObjects(), 1u);

    item->HoldRelease();
    // The release starts the full count: seven passes do nothing and the eighth deletes, as if the
    // twenty before had not taken place.
    for (int pass = 1; pass <= 7; ++pass)
        IdlePass();
    EXPECT_TRUE(DeletedSince(mark).empty());
    IdlePass();
    EXPECT_EQ(DeletedSince(mark), (std::vector<unsigned int>{30}));
    EXPECT_FALSE(tree.IsIdlingRegistered());
}

TEST_F(AKTreeDeletion, DestroyingTheTreeDeletesEverythingHeldOrNot)
{
    int liveBefore = TestItem::LiveCount();
    AKObject* held = nullptr;
    LogCapture log;
    {
        // A local tree, not one from the fixture, so that its destructor runs at the closing brace
        // while the log is still being captured.
        AKTree tree(kAKTreeOptionDeferredDelete);
        ASSERT_EQ(tree.InitFromDictionary(FolderAndItem(), TreeTestDocumentType(), nullptr), 0);
        held = tree.GetNode(3)->GetObject();
        held->HoldRetain();
        ASSERT_EQ(tree.DoTreeSelDelete(AKTreeSelWithNodeID(&tree, 2)), 0);
        EXPECT_EQ(tree.CountQueuedObjects(), 3u);
        // Items 21 and 22 wait in the queue and item 30 is still in the tree. The queued folder is
        // no TestItem and is not counted.
        EXPECT_EQ(TestItem::LiveCount(), liveBefore + 3);
    }
    // The held item is deleted as well, so the pointer must not be used from here on, not even to
    // release the hold.
    EXPECT_EQ(TestItem::LiveCount(), liveBefore);
    // The owner stops the audio use first: a hold left over is reported.
    EXPECT_FALSE(LineWith(log.Lines(), "with its hold-count to 1").empty());
    // Idle passes after the tree is gone find nothing of it.
    IdlePass();
}
