// Node states and their clients: client IDs and the registry, opening,
// selecting, visibility, searches, descendants and ancestors, channel
// numbers and the property records.

#include "tree/nodes/AKNodeNState.h"
#include "tree/nodes/AKNodeStatesProperties.h"
#include "tree/nodes/AKSearchObjectsParam.h"
#include "tree/nodes/AKTreeNState.h"
#include "tests/tree/fixtures/TreeTestFixtures.h"

#include <gtest/gtest.h>

namespace {

// An item that keeps channel numbers, one per client.
class ChanumItem : public TestItem
{
public:
    ChanumItem() : TestItem(0) {}
    // The states write channel numbers through this pointer although the accessor is const, hence
    // the cast. A plain TestItem does not offer such storage.
    unsigned char* akmGetNStateChanums() const override { return const_cast<unsigned char*>(fChanums); }

private:
    // One byte per client, starting at 0. The client with index n uses slot n - 1.
    unsigned char fChanums[kAKNSClientMaxCount] = {};
};

// Works on its own copy of the dictionary and returns it, so that calls can be nested inside the
// tree literal below.
AKDictionary Named(AKDictionary dictionary, char const* name)
{
    dictionary.SetValue("Name", AKValueSetasAKString(AKString(name)));
    return dictionary;
}

// root (1) {
//   folder A (2) { item "alpha" (3), sub-item "Beta" (4), item "alphabet" (5) },
//   folder B (6) { item "gamma" (7) },
//   item "alpha" (8) }
AKDictionary StatesTree()
{
    // The tests address nodes by the IDs in the sketch above, which run depth first: folder A is
    // 2, its children 3 to 5, folder B 6. Moving an entry here shifts the expected lists
    // throughout.
    return DicoTree({Named(DicoFolder(0, {Named(DicoItem(3), "alpha"), Named(DicoNode("tstSub", 4, 0, {}), "Beta"),
                                          Named(DicoItem(5), "alphabet")}),
                           "A"),
                     Named(DicoFolder(0, {Named(DicoItem(7), "gamma")}), "B"), Named(DicoItem(8), "alpha")});
}

// Gives each test a fresh copy of the sample tree with one registered client. The helpers read
// that client's bits back as lists of node IDs.
class AKNodeStates : public TreeTest
{
protected:
    void SetUp() override
    {
        fTree = &NewTreeFromDico(StatesTree());
        fClient = fTree->GetTreeNState().RegisterGUIClient(&fView);
        // The first registered view gets index 2, since index 1 is the tree's own client. The high
        // half holds the index 2 and the low half its bit, 1 << 1, which gives 0x200000002.
        ASSERT_EQ(fClient, 0x200000002ull);
    }

    // Expects an ID that exists in the tree, as the node pointer is used without a check.
    AKNodeNState& State(AKNodeID nodeID) { return fTree->GetNode(nodeID)->GetNState(); }

    // The nodes whose bit is set for the client, as read by the query.
    std::vector<AKNodeID> With(bool (AKNodeNState::*query)(AKNSClientID) const, AKNSClientID id)
    {
        // Collects IDs in the order of the tree's node list. The expected lists are compared
        // element by element, so they must be written in that order, ascending by ID.
        std::vector<AKNodeID> ids;
        for (AKNode const* node : fTree->GetNodes()) {
            if ((node->GetNState().*query)(id))
                ids.push_back(node->GetID());
        }
        return ids;
    }
    std::vector<AKNodeID> Selected() { return With(&AKNodeNState::IsSelected, fClient); }
    std::vector<AKNodeID> Dirty() { return With(&AKNodeNState::IsDirty, fClient); }
    std::vector<AKNodeID> Opened() { return With(&AKNodeNState::IsOpened, fClient); }

    AKTree* fTree = nullptr;
    // Only its address matters: the registry tells views apart by pointer.
    int fView = 0;
    AKNSClientID fClient = kAKNullNSClientID;
};

using Ids = std::vector<AKNodeID>;
Ids const kAll{1, 2, 3, 4, 5, 6, 7, 8};

}  // namespace

// --- Client IDs and the registry ---

TEST(AKNSClientIDs, IndexAndBit)
{
    EXPECT_EQ(kAKTreeNSClientID, 0x100000001ull);
    EXPECT_EQ(AKNSClientIDOfIndex(2), 0x200000002ull);
    // Index 32 is 0x20 in the high half, and its bit is 1 << 31, 0x80000000, in the low half.
    EXPECT_EQ(AKNSClientIDOfIndex(32), 0x2080000000ull);
    EXPECT_EQ(AKNSClientIDOfIndex(0), kAKNullNSClientID);
    // Indexes run from 1 to 32, one for each bit of a 32-bit mask, so 0 and 33 give the null ID.
    EXPECT_EQ(AKNSClientIDOfIndex(33), kAKNullNSClientID);
    EXPECT_EQ(AKNSClientFlagOf(0x2080000000ull), 0x80000000u);
    EXPECT_FALSE(AKNSClientIsValid(kAKNullNSClientID));
    EXPECT_FALSE(AKNSClientIsValid(0x2100000001ull));  // index 33
    EXPECT_EQ(AKNSClientFlagOf(0x2100000001ull), kAKNullNSClientFG);
}

TEST_F(AKNodeStates, NewNodesAreOpenedAndVisibleForEveryClient)
{
    AKTree& fresh = NewDefaultTree();
    AKNodeNState const& state = fresh.GetRootNode()->GetNState();
    EXPECT_EQ(state.GetNode(), fresh.GetRootNode());
    // The bits are set for clients that do not exist yet as well, so a view registered later finds
    // the nodes opened and visible.
    EXPECT_EQ(state.GetOpenedMask(), 0xFFFFFFFFu);
    EXPECT_EQ(state.GetUservisMask(), 0xFFFFFFFFu);
    EXPECT_EQ(state.GetSelectedMask(), 0u);
    EXPECT_EQ(state.GetDirtyMask(), 0u);
    EXPECT_EQ(state.GetRealvisMask(), 0u);
}

TEST_F(AKNodeStates, RegistrationHandsOutIndexesTwoToThirtyTwo)
{
    AKTreeNState& registry = fTree->GetTreeNState();
    // Slot 0 is held back as the view that comes too late. The loop registers slots 1 to 30, which
    // receive indexes 3 to 32.
    int views[32];
    for (int i = 1; i < 31; ++i)
        EXPECT_EQ(registry.RegisterGUIClient(&views[i]), AKNSClientIDOfIndex(static_cast<unsigned int>(i) + 2));
    // The 30 views of the loop plus the fixture's own.
    EXPECT_EQ(registry.CountRegisteredGUIClients(), 31u);
    // With the indexes used up, registration returns the null ID, and the lookup after it shows
    // that the view was not recorded.
    EXPECT_EQ(registry.RegisterGUIClient(&views[0]), kAKNullNSClientID);
    EXPECT_EQ(registry.GetRegisteredGUIClient(&views[0]), kAKNullNSClientID);
    EXPECT_EQ(registry.RegisterGUIClient(nullptr), kAKNullNSClientID);

    // A freed slot is taken again.
    registry.UnregisterGUIClient(&views[5]);
    // Slot 5 had received index 5 + 2 = 7, so the late view now takes 7 over.
    EXPECT_EQ(registry.RegisterGUIClient(&views[0]), AKNSClientIDOfIndex(7));
    EXPECT_EQ(registry.GetRegisteredGUIClient(&fView), fClient);
    registry.UnregisterGUIClient(nullptr);
    registry.UnregisterGUIClient(&views[5]);  // unknown: nothing
    // One view left and one joined, and the two calls with a null or unknown pointer did not lower
    // the count.
    EXPECT_EQ(registry.CountRegisteredGUIClients(), 31u);
}

TEST_F(AKNodeStates, RegisteringAgainKeepsTheIDAndResetsTheBits)
{
    // These four calls move one bit of each kind away from its default, so that the reset has
    // something to undo.
    State(3).SetSelected(fClient, true, false);
    State(2).SetOpened(fClient, false);
    State(4).SetRealvis(fClient, true);
    State(5).SetUservis(fClient, false);
    // Guards the setup: without dirty bits here, the empty list after registering again would
    // prove nothing.
    ASSERT_FALSE(Dirty().empty());

    // A known pointer gets its existing ID back, but its bits return to the state of a new client:
    // opened, visible and nothing selected.
    EXPECT_EQ(fTree->GetTreeNState().RegisterGUIClient(&fView), fClient);
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(Dirty().empty());
    EXPECT_EQ(Opened(), kAll);
    EXPECT_EQ(With(&AKNodeNState::IsUservis, fClient), kAll);
    EXPECT_TRUE(With(&AKNodeNState::IsRealvis, fClient).empty());
}

TEST_F(AKNodeStates, UnregisteringClearsTheClientsBitsOnly)
{
    int other = 0;
    AKNSClientID otherID = fTree->GetTreeNState().RegisterGUIClient(&other);
    State(3).SetSelected(fClient, true, false);
    State(3).SetSelected(otherID, true, false);
    fTree->GetTreeNState().UnregisterGUIClient(&fView);
    EXPECT_EQ(fTree->GetTreeNState().GetRegisteredGUIClient(&fView), kAKNullNSClientID);
    for (AKNode const* node : fTree->GetNodes()) {
        AKNodeNState const& state = node->GetNState();
        AKNSClientFG bit = AKNSClientFlagOf(fClient);
        // The five masks are joined first, so a bit left in any one of them makes the result
        // nonzero. This includes the opened and visible bits, which are set by default.
        EXPECT_EQ((state.GetOpenedMask() | state.GetUservisMask() | state.GetSelectedMask() | state.GetDirtyMask() |
                   state.GetRealvisMask()) &
                      bit,
                  0u);
    }
    // The second client selected the same node, which shows that the cleanup is confined to one
    // bit of each mask.
    EXPECT_TRUE(State(3).IsSelected(otherID));
    EXPECT_TRUE(State(3).IsOpened(otherID));
}

TEST_F(AKNodeStates, InvalidIDsChangeNothing)
{
    // The null ID, a bit without an index, and index 33, one past the highest.
    for (AKNSClientID bad : {kAKNullNSClientID, AKNSClientID(0x00000001), AKNSClientID(0x2100000001ull)}) {
        AKNodeNState& state = State(2);
        state.SetSelected(bad, true, false);
        state.SetOpened(bad, false);
        state.SetDirty(bad);
        state.SetRealvis(bad, true);
        EXPECT_FALSE(state.ToggleOpened(bad));
        EXPECT_FALSE(state.ToggleSelected(bad, false));
        EXPECT_FALSE(state.ToggleUservis(bad));
        // An invalid client reads as not opened even though the node's opened mask is full.
        EXPECT_FALSE(state.IsOpened(bad));
        EXPECT_FALSE(state.IsParentsOpened(bad, nullptr));
        EXPECT_EQ(state.GetChanum(bad), 0);
        fTree->GetTreeNState().DeselectAll(bad);
        fTree->GetTreeNState().CloseAll(bad);
        // Whole masks are compared, not one client's bit, so a stray write for any client would
        // show.
        EXPECT_EQ(state.GetSelectedMask(), 0u);
        EXPECT_EQ(state.GetOpenedMask(), 0xFFFFFFFFu);
        EXPECT_EQ(state.GetDirtyMask(), 0u);
        EXPECT_EQ(state.GetRealvisMask(), 0u);
    }
}

// --- Opening and selecting ---

TEST_F(AKNodeStates, ClosingTheRootDoesNothing)
{
    State(1).SetOpened(fClient, false);
    EXPECT_TRUE(State(1).IsOpened(fClient));
    EXPECT_FALSE(State(1).IsDirty(fClient));
    // The toggle returns the state after the call. The root refuses to close, so this is true and
    // not the opposite of the former state.
    EXPECT_TRUE(State(1).ToggleOpened(fClient));
}

TEST_F(AKNodeStates, ClosingDeselectsTheDescendantsWithoutMarkingThem)
{
    State(3).SetSelected(fClient, true, false);
    State(5).SetSelected(fClient, true, false);
    State(8).SetSelected(fClient, true, false);
    // Selecting left dirty bits behind. They are cleared so that the list below shows what closing
    // alone marks.
    fTree->GetTreeNState().ResetAllDirty(fClient);

    State(2).SetOpened(fClient, false);
    EXPECT_FALSE(State(2).IsOpened(fClient));
    // Nodes 3 and 5 lie inside the closed folder and lose their selection, while 8 lies outside
    // and keeps it.
    EXPECT_EQ(Selected(), (Ids{8}));
    EXPECT_EQ(Dirty(), (Ids{2}));
    // Opening again marks it once more.
    fTree->GetTreeNState().ResetAllDirty(fClient);
    EXPECT_TRUE(State(2).ToggleOpened(fClient));
    EXPECT_EQ(Dirty(), (Ids{2}));
    State(2).SetOpened(fClient, true);
    fTree->GetTreeNState().ResetAllDirty(fClient);
    // The folder is already open, so nothing changes and no dirty bit is set.
    State(2).SetOpened(fClient, true);
    EXPECT_TRUE(Dirty().empty());
}

TEST_F(AKNodeStates, SelectingUnderAClosedParentIsRefused)
{
    State(2).SetOpened(fClient, false);
    fTree->GetTreeNState().ResetAllDirty(fClient);
    State(3).SetSelected(fClient, true, false);
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(Dirty().empty());
    // Returns the resulting selection, which stays false because the parent is closed.
    EXPECT_FALSE(State(3).ToggleSelected(fClient, false));
    // The closed node itself can be selected: its own parent is open.
    EXPECT_TRUE(State(2).ToggleSelected(fClient, false));
}

TEST_F(AKNodeStates, SelectingCanDeselectTheDescendants)
{
    State(3).SetSelected(fClient, true, false);
    State(7).SetSelected(fClient, true, false);
    // The last argument asks for the descendants to be deselected, at any depth here: 3 and 7 are
    // both grandchildren of the root.
    State(1).SetSelected(fClient, true, true);
    EXPECT_EQ(Selected(), (Ids{1}));
    EXPECT_EQ(Dirty(), (Ids{1}));  // the descendants lost their dirty bits too

    State(1).SetSelected(fClient, false, false);
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(State(1).IsDirty(fClient));
    State(1).ResetDirty(fClient);
    // The node is no longer selected, so deselecting it again is no change and leaves it unmarked.
    State(1).SetSelected(fClient, false, false);
    EXPECT_FALSE(State(1).IsDirty(fClient));
}

TEST_F(AKNodeStates, ChildrenSelectionAndInversion)
{
    State(2).SetChildrenSelected(fClient, true);
    // The direct children are selected, but not the folder itself.
    EXPECT_EQ(Selected(), (Ids{3, 4, 5}));
    EXPECT_EQ(Dirty(), (Ids{3, 4, 5}));
    fTree->GetTreeNState().ResetAllDirty(fClient);
    State(4).SetSelected(fClient, false, false);
    // Before this call 3 and 5 are selected and 4 is not. Inverting changes all three, so all
    // three become dirty.
    State(2).SetChildrenSelectionInvert(fClient);
    EXPECT_EQ(Selected(), (Ids{4}));
    EXPECT_EQ(Dirty(), (Ids{3, 4, 5}));
    State(2).SetChildrenSelected(fClient, false);
    EXPECT_TRUE(Selected().empty());

    // Both need the node and its ancestors opened.
    State(2).SetOpened(fClient, false);
    // With folder 2 closed, neither of these calls has any effect on its children.
    State(2).SetChildrenSelected(fClient, true);
    State(2).SetChildrenSelectionInvert(fClient);
    EXPECT_TRUE(Selected().empty());

    State(6).SetChildrenSelected(fClient, true);
    EXPECT_EQ(Selected(), (Ids{7}));
    // Reaches 7, two levels below the root, and clears dirty bits along with the selection, so the
    // marks left on 2 to 5 and 7 are gone too.
    State(1).SetRChildrenSelectedNot(fClient);
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(Dirty().empty());
}

TEST_F(AKNodeStates, VisibilityBitsMarkChanges)
{
    State(3).SetRealvis(fClient, true);
    EXPECT_TRUE(State(3).IsRealvis(fClient));
    // The user visibility bit starts set, so the toggle turns it off and returns the new value,
    // false.
    EXPECT_FALSE(State(3).ToggleUservis(fClient));
    EXPECT_FALSE(State(3).IsUservis(fClient));
    EXPECT_EQ(Dirty(), (Ids{3}));
    fTree->GetTreeNState().ResetAllDirty(fClient);
    // Both calls repeat the values already held, so neither marks the node.
    State(3).SetRealvis(fClient, true);
    State(3).SetUservis(fClient, false);
    EXPECT_TRUE(Dirty().empty());
    State(3).SetDirtyForAllClients();
    EXPECT_EQ(State(3).GetDirtyMask(), 0xFFFFFFFFu);
}

// --- Descendants and ancestors ---

TEST_F(AKNodeStates, DescendantsOpenedToADepthAndByClass)
{
    AKNodeNState& root = State(1);
    // Depth 1 closes the direct children 2, 6 and 8. The nodes inside the folders keep their bits.
    root.SetRChildrenOpened(fClient, false, 1, nullptr);
    EXPECT_EQ(Opened(), (Ids{1, 3, 4, 5, 7}));
    // Depth 2 also reaches 3, 4, 5 and 7. The walk enters the folders although they are already
    // closed.
    root.SetRChildrenOpened(fClient, false, 2, nullptr);
    EXPECT_EQ(Opened(), (Ids{1}));
    root.SetRChildrenOpened(fClient, true, 0, nullptr);  // depth 0: nothing
    EXPECT_EQ(Opened(), (Ids{1}));
    // These bulk changes leave no dirty bits, unlike SetOpened on a single node.
    EXPECT_TRUE(Dirty().empty());

    // Only the items below the folders: folders do not match, so are not entered.
    root.SetRChildrenOpened(fClient, true, 5, TestItem::_Class());
    EXPECT_EQ(Opened(), (Ids{1, 8}));
    // Folders and items both match this base class, so the walk enters the folders and opens the
    // items below them.
    root.SetRChildrenOpened(fClient, true, 5, TestBaseObject::_Class());
    EXPECT_EQ(Opened(), kAll);
    State(2).SetRChildrenOpened(fClient, false, 1, TestSubItem::_Class());
    // Only 4 is a sub-item, so it is the one child that the class filter lets the call close.
    EXPECT_EQ(Opened(), (Ids{1, 2, 3, 5, 6, 7, 8}));
}

TEST_F(AKNodeStates, ClosingDescendantsDeselectsOnlyBelowTheDirectChildren)
{
    State(2).SetSelected(fClient, true, false);
    State(3).SetSelected(fClient, true, false);
    State(7).SetSelected(fClient, true, false);
    // Closing with a class filter at depth 1 still clears the selection and dirty bits of 3 and 7,
    // which lie below the direct children.
    State(1).SetRChildrenOpened(fClient, false, 1, TestItem::_Class());
    // Nothing was closed (no direct child is an item but 8), yet the
    // grandchildren lost their selection; the direct children kept theirs.
    EXPECT_EQ(Selected(), (Ids{2}));
    EXPECT_EQ(Dirty(), (Ids{2}));
    // Node 8 is a direct child of the root and an item, so the filter lets it be closed.
    EXPECT_FALSE(State(8).IsOpened(fClient));
}

TEST_F(AKNodeStates, UservisOfDescendants)
{
    State(1).SetRChildrenUservis(fClient, false, 2, nullptr);
    EXPECT_EQ(With(&AKNodeNState::IsUservis, fClient), (Ids{1}));
    EXPECT_TRUE(Dirty().empty());
    State(3).SetParentsUservis(fClient, nullptr);
    // Walking up from 3 makes its folder 2 visible again. Node 3 itself stays hidden, since the
    // call changes ancestors and not the starting node.
    EXPECT_EQ(With(&AKNodeNState::IsUservis, fClient), (Ids{1, 2}));
    // True although 3 itself is hidden, because the ancestors alone are asked. Node 7 fails
    // because its folder 6 is still hidden.
    EXPECT_TRUE(State(3).IsParentsUservis(fClient, nullptr));
    EXPECT_FALSE(State(7).IsParentsUservis(fClient, nullptr));
}

TEST_F(AKNodeStates, ParentsWalkStopsAtAnotherKind)
{
    fTree->GetTreeNState().CloseAll(fClient);
    EXPECT_EQ(Opened(), (Ids{1}));
    EXPECT_FALSE(State(3).IsParentsOpened(fClient, nullptr));
    // With a class, the walk ends at the root, which is no test object.
    State(3).SetParentsOpened(fClient, TestFolder::_Class());
    EXPECT_EQ(Opened(), (Ids{1, 2}));
    EXPECT_TRUE(Dirty().empty());
    State(2).SetOpened(fClient, false);
    State(3).SetParentsOpened(fClient, TestItem::_Class());  // the folder is another kind: stops at once
    EXPECT_EQ(Opened(), (Ids{1}));
    // The parent is a folder and not an item, so the walk ends before it looks at any opened bit,
    // and the answer is true even though folder 2 is closed.
    EXPECT_TRUE(State(3).IsParentsOpened(fClient, TestItem::_Class()));
    // Here the folder matches the class, so its closed state counts.
    EXPECT_FALSE(State(3).IsParentsOpened(fClient, TestFolder::_Class()));
    // Without a class the walk goes up to the root and opens folder 6 on the way.
    State(7).SetParentsOpened(fClient, nullptr);
    EXPECT_TRUE(State(7).IsParentsOpened(fClient, nullptr));
}

// --- Searches ---

TEST(AKSearchObjectsParamCan, WhichSearchesCanRun)
{
    // One search setup with the expected answer. Each row notes what makes it unable to run.
    struct Case {
        unsigned int mode;
        bool byClass;
        char const* classID;
        bool byName;
        unsigned int nameMatch;
        char const* name;
        bool can;
    };
    Case const cases[] = {
        {0, true, "tstItem", true, 0, "a", true}, {0, true, "tstItem", false, 0, "", true},
        {0, true, "", false, 0, "a", false},                                                  // null class ID
        {0, false, "", true, 1, "a", true},       {0, false, "", true, 0, "", false},         // empty text
        {0, false, "", true, 2, "a", false},                                                  // unknown name match
        {0, false, "", false, 0, "a", false},                                                 // neither test
        {2, true, "tstItem", false, 0, "", true}, {3, true, "tstItem", false, 0, "", false},  // unknown mode
    };
    for (Case const& c : cases) {
        AKSearchObjectsParam search;
        search.fMode = c.mode;
        search.fByClass = c.byClass;
        search.fClassID = AKClassID(c.classID);
        search.fByName = c.byName;
        search.fNameMatch = c.nameMatch;
        search.fName = AKString(c.name);
        EXPECT_EQ(search.CanSearch(), c.can) << c.mode << " " << c.classID << " " << c.name;
    }
    AKSearchObjectsParam defaults;
    EXPECT_EQ(defaults.fMode, 0u);
    // Both tests are on by default, yet neither a class ID nor a text is given, so a default
    // search cannot run until they are filled in.
    EXPECT_TRUE(defaults.fByClass && defaults.fByName && defaults.fCaseSensitive);
    EXPECT_FALSE(defaults.CanSearch());
}

TEST_F(AKNodeStates, ObjectMatchByClassAndName)
{
    // One search object is changed step by step, so every check depends on the fields set before
    // it. It begins with both tests on, exact names and case sensitivity.
    AKSearchObjectsParam search;
    search.fClassID = TestItem::_ClassID();
    search.fName = AKString("alpha");
    EXPECT_TRUE(search.ObjectMatch(fTree->GetNode(3)));
    EXPECT_FALSE(search.ObjectMatch(fTree->GetNode(5)));  // "alphabet" is not equal
    search.fNameMatch = kAKSearchNameContains;
    EXPECT_TRUE(search.ObjectMatch(fTree->GetNode(5)));
    // "alphabet" contains "bet" in lower case, so "BET" matches only once case is ignored.
    search.fName = AKString("BET");
    EXPECT_FALSE(search.ObjectMatch(fTree->GetNode(5)));
    search.fCaseSensitive = false;
    EXPECT_TRUE(search.ObjectMatch(fTree->GetNode(5)));
    EXPECT_TRUE(search.ObjectMatch(fTree->GetNode(4)));   // a sub-item "Beta" is a kind of item
    EXPECT_FALSE(search.ObjectMatch(fTree->GetNode(2)));  // a folder
    // The name would still match, but an unknown class ID fails the class test.
    search.fClassID = AKClassID("nothere");
    EXPECT_FALSE(search.ObjectMatch(fTree->GetNode(5)));
    // With the class test off, the unknown class ID left in the search no longer matters.
    search.fByClass = false;
    EXPECT_TRUE(search.ObjectMatch(fTree->GetNode(5)));
    search.fNameMatch = 7;
    EXPECT_FALSE(search.ObjectMatch(fTree->GetNode(5)));
    // The casts choose between the overloads for nodes and for objects. Each accepts null and
    // reports no match.
    EXPECT_FALSE(search.ObjectMatch(static_cast<AKNode const*>(nullptr)));
    EXPECT_FALSE(search.ObjectMatch(static_cast<AKObject const*>(nullptr)));
}

TEST_F(AKNodeStates, SelectingChildrenBySearch)
{
    AKSearchObjectsParam search;
    // The search goes by name alone, so the sub-item 4 is judged like the items around it.
    search.fByClass = false;
    search.fNameMatch = kAKSearchNameContains;
    search.fName = AKString("alpha");
    AKNodeNState& folder = State(2);
    bool changed = false;

    // Replace.
    State(4).SetSelected(fClient, true, false);
    fTree->GetTreeNState().ResetAllDirty(fClient);
    // Replace tests all the children: 3 and 5 match "alpha" and become selected, 4 does not match
    // and loses its selection. That is why all three are dirty below.
    EXPECT_TRUE(folder.SetChildrenSelectionSearch(fClient, search, false, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(Selected(), (Ids{3, 5}));
    EXPECT_EQ(Dirty(), (Ids{3, 4, 5}));
    // The result and the changed flag are separate answers: repeating the search still succeeds
    // with 3 and 5 but alters nothing.
    EXPECT_TRUE(folder.SetChildrenSelectionSearch(fClient, search, false, &changed));
    EXPECT_FALSE(changed);

    // Restrict: only the selected ones are tested.
    search.fMode = kAKSearchModeRestrict;
    search.fName = AKString("bet");
    fTree->GetTreeNState().ResetAllDirty(fClient);
    EXPECT_TRUE(folder.SetChildrenSelectionSearch(fClient, search, false, &changed));
    EXPECT_TRUE(changed);
    // Of the selected 3 and 5, only "alphabet" contains "bet". Node 3 is dropped and is the only
    // one marked dirty.
    EXPECT_EQ(Selected(), (Ids{5}));
    EXPECT_EQ(Dirty(), (Ids{3}));

    // Add.
    search.fMode = kAKSearchModeAdd;
    // Matching is case sensitive, so "Be" finds "Beta" but not "alphabet". Node 5 stays selected
    // because Add does not deselect.
    search.fName = AKString("Be");
    EXPECT_TRUE(folder.SetChildrenSelectionSearch(fClient, search, false, &changed));
    EXPECT_EQ(Selected(), (Ids{4, 5}));
    // Node 4 is already selected, so there is nothing to add and the result is false, unlike the
    // repeated Replace above.
    EXPECT_FALSE(folder.SetChildrenSelectionSearch(fClient, search, false, &changed));
    EXPECT_FALSE(changed);

    // A closed node needs force (closing it deselected its children).
    folder.SetOpened(fClient, false);
    EXPECT_TRUE(Selected().empty());
    search.fMode = kAKSearchModeReplace;
    search.fName = AKString("alpha");
    // Preset to true to show that a refused call still writes false to the flag.
    changed = true;
    EXPECT_FALSE(folder.SetChildrenSelectionSearch(fClient, search, false, &changed));
    EXPECT_FALSE(changed);
    // The force argument lets the search select children of a closed folder, which SetSelected
    // refuses.
    EXPECT_TRUE(folder.SetChildrenSelectionSearch(fClient, search, true, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(Selected(), (Ids{3, 5}));
    // A search that cannot run does nothing.
    search.fName = AKString();
    EXPECT_FALSE(State(6).SetChildrenSelectionSearch(fClient, search, true, nullptr));
    EXPECT_FALSE(State(6).SetChildrenSelectionSearch(kAKNullNSClientID, search, true, nullptr));
}

// --- The registry over every node ---

TEST_F(AKNodeStates, RegistryOperationsOverEveryNode)
{
    AKTreeNState& registry = fTree->GetTreeNState();
    int other = 0;
    AKNSClientID otherID = registry.RegisterGUIClient(&other);
    State(3).SetSelected(fClient, true, false);
    State(6).SetOpened(fClient, false);
    State(8).SetRealvis(fClient, true);

    // The first argument is the client written to, the second the one read from.
    registry.Clone(otherID, fClient);
    EXPECT_EQ(With(&AKNodeNState::IsSelected, otherID), (Ids{3}));
    EXPECT_EQ(With(&AKNodeNState::IsOpened, otherID), (Ids{1, 2, 3, 4, 5, 7, 8}));
    EXPECT_EQ(With(&AKNodeNState::IsRealvis, otherID), (Ids{8}));
    // Dirty bits are not copied, although the source client has some from the three changes above.
    EXPECT_TRUE(With(&AKNodeNState::IsDirty, otherID).empty());
    registry.Clone(fClient, fClient);
    // Gives 0x200000006, whose index is still 2. Source and target count as the same client, and
    // the selection is left as it was.
    registry.Clone(fClient, AKNSClientIDOfIndex(2) | 0x4);  // same index
    EXPECT_EQ(Selected(), (Ids{3}));

    registry.DeselectAll(fClient);
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(State(3).IsDirty(fClient));
    registry.OpenAll(fClient);
    EXPECT_EQ(Opened(), kAll);
    registry.ResetAllDirty(fClient);
    EXPECT_TRUE(Dirty().empty());
    State(8).SetSelected(fClient, true, false);
    // Leaves the root open, deselects 8 and clears the dirty bits, including the one just set by
    // selecting 8.
    registry.CloseAll(fClient);
    EXPECT_EQ(Opened(), (Ids{1}));
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(Dirty().empty());
    // The selection cloned earlier survives, so the operations above touched one client's bits
    // alone.
    EXPECT_EQ(With(&AKNodeNState::IsSelected, otherID), (Ids{3}));
}

// --- Channel numbers ---

TEST_F(AKNodeStates, ChannelNumbersLiveInTheObject)
{
    // Node 3 holds a plain TestItem without storage for channel numbers, so reading gives 0 and
    // writing is refused.
    EXPECT_FALSE(State(3).HasChanum());
    EXPECT_EQ(State(3).GetChanum(fClient), 0);
    EXPECT_FALSE(State(3).SetChanum(fClient, 4));

    // The object is a ChanumItem in C++ but is built with the class of TestItem, so the tree
    // handles it as an ordinary test item.
    ChanumItem* item = static_cast<ChanumItem*>(_AKClassConstruct<ChanumItem>(TestItem::_Class()));
    AKNode* node = nullptr;
    ASSERT_EQ(fTree->DoTreeSelAddNewObjects(nullptr, &node, fTree->GetRootNode(), kAKLinkModeLastChildren,
                                            ATObjectArray<AKObject>{item}),
              0);
    AKNodeNState& state = node->GetNState();
    EXPECT_TRUE(state.HasChanum());
    EXPECT_TRUE(state.SetChanum(fClient, 4));
    // Setting the number it already has is no change, and the result reports changes.
    EXPECT_FALSE(state.SetChanum(fClient, 4));
    EXPECT_EQ(state.GetChanum(fClient), 4);
    EXPECT_EQ(item->akmGetNStateChanums()[1], 4);  // index 2, slot 1
    // The tree's own client has index 1 and so slot 0, which was not written.
    EXPECT_EQ(state.GetChanum(kAKTreeNSClientID), 0);
    EXPECT_FALSE(state.SetChanum(kAKNullNSClientID, 9));
}

// --- Property records ---

TEST(AKNodeStateProperties, RecordsRoundTrip)
{
    AKValueArray records;
    SetNStateToProperties(records, 12, true, false, 0);
    SetNStateToProperties(records, 40, false, true, 3);
    // A second record for 12 is appended and does not replace the first, so the array holds three.
    // Lookups return the earlier one.
    SetNStateToProperties(records, 12, false, false, 9);
    ASSERT_EQ(records.Count(), 3u);
    AKDictionary const* first = records[0].GetasAKDictionary();
    ASSERT_NE(first, nullptr);
    // A channel number of 0 is left out of the record, and reading a record without the key gives
    // 0 again.
    EXPECT_FALSE(first->ContainsKey("CH"));
    EXPECT_EQ(AKValueGetasAKNodeID(first->GetValue("ID")), 12);
    // The first flag is bit 0 of "NS", so true and false give 1.
    EXPECT_EQ(AKValueGetasUInt(first->GetValue("NS"), false), 1u);

    bool flag0 = false, flag1 = false;
    // Preset to 77 so that the 0 expected below must have been written by the call.
    unsigned char chanum = 77;
    EXPECT_TRUE(GetNStateFromProperties(records, 12, &flag0, &flag1, &chanum));  // the first record of 12
    EXPECT_TRUE(flag0);
    EXPECT_FALSE(flag1);
    EXPECT_EQ(chanum, 0);
    EXPECT_TRUE(GetNStateFromProperties(records, 40, &flag0, &flag1, &chanum));
    EXPECT_FALSE(flag0);
    EXPECT_TRUE(flag1);
    EXPECT_EQ(chanum, 3);
    // The outputs are optional: with null for all three, the call just tells whether a record
    // exists.
    EXPECT_TRUE(GetNStateFromProperties(records, 40, nullptr, nullptr, nullptr));

    // No record has the ID 13, so the call fails and these preset values must come through
    // unchanged.
    flag0 = true;
    chanum = 5;
    EXPECT_FALSE(GetNStateFromProperties(records, 13, &flag0, nullptr, &chanum));
    EXPECT_TRUE(flag0);
    EXPECT_EQ(chanum, 5);
}
