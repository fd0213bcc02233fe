// The engine tree handler: default folders, fast-link lists and queries,
// the checks of player and sequence edits on selections, and the creation of
// sequences and players as single undo steps.

#include "tree/nodes/AKNode.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeSel.h"
#include "tree/selection/AKTreeSelModelMgr.h"
#include "tree/history/QVCommandInfo.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentTreeGuard.h"
#include "engine/handler/QVTreeHandler.h"
#include "tests/engine/objects/SequenceTestFixtures.h"
#include "tests/engine/objects/SequenceTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The name an object stores (empty when unnamed), apart from the default
// names its class shows.
std::string StoredName(AKObject const* object)
{
    // The result is a copy of whatever name the base class writes. An object that writes none
    // gives an empty string, which is what the creation tests compare with "".
    AKDictionary dictionary;
    // The qualified call bypasses any override of akmWriteToDictionary(), so only the base class's
    // own entries reach the dictionary. A plain virtual call would let a derived class put its own
    // values beside or over "Name".
    object->AKObject::akmWriteToDictionary(dictionary);
    return AKValueGetasAKString(dictionary.GetValue("Name")).c_str();
}

// The tree below a node as text: class ID, the stored name in quotes when
// it is set and not the class's default name, then the children in
// brackets.
std::string Shape(AKNode const* node)
{
    // Siblings are handled by the loop and children by recursion, so the text follows document
    // order. A null node gives an empty string.
    std::string text;
    for (; node != nullptr; node = node->GetNext()) {
        AKObject const* const object = node->GetObject();
        text += object->GetClassID().GetName().c_str();
        std::string const name = StoredName(object);
        // A stored name equal to the class's display name is dropped, so such an object prints as
        // its bare class ID, just like an unnamed one. Use StoredName() where that difference
        // matters.
        if (!name.empty() && name != object->GetClass()->GetDisplayName().c_str())
            text += "'" + name + "'";
        // Brackets appear only around existing children: an empty folder prints as "foldCrs", not
        // "foldCrs[]". The expected strings in the tests depend on this.
        if (node->GetSub() != nullptr)
            text += "[" + Shape(node->GetSub()) + "]";
        // The space separates siblings and never trails, so part of a tree can be searched for as
        // an exact substring.
        if (node->GetNext() != nullptr)
            text += " ";
    }
    return text;
}

// Builds a document form with exactly the given children under "Subs". The folder tests use it to
// leave folders out, repeat them or put them in an unusual order.
AKDictionary Root(std::initializer_list<AKDictionary> subs)
{
    AKDictionary top;
    AKValueArray array;
    for (AKDictionary const& sub : subs)
        array.Push(AKValueSetasAKDictionary(sub));
    top.SetValue("Subs", AKValueSetasAKValueArray(array));
    return top;
}

// A tree of the test document type with its engine handler and history.
struct HandlerDoc {
    explicit HandlerDoc(unsigned int treeOptions = 0) : tree(treeOptions) {}

    // Members are destroyed in reverse order of declaration. The handler, which holds the
    // addresses of the tree and the guard from its construction, must therefore stay declared
    // after both of them.
    QVDocumentTreeGuard guard;
    AKTree tree;
    QVTreeHandler handler{&tree, &guard};

    // Must run before Sequence(), Player() or Shape() is used, since these read the filled tree
    // and its lists. A failed ASSERT here leaves only this function: the test records the failure
    // and carries on in its own body.
    void Load(AKDictionary const& form)
    {
        ASSERT_EQ(tree.InitFromDictionary(form, SequenceTestDocumentType(), nullptr), 0);
        // The tree was filled directly, not through a handler action, so the fast-link lists that
        // Sequence() and Player() index are brought up to date here.
        handler.SynchronizeFLFastLinks();
        // Comes after the load so that loading is no undo step: in the first test, undoing the one
        // recorded change leaves nothing more to undo.
        ASSERT_EQ(handler.ReopenHistory(), 0);
    }
    // Starts at the root's first child, so the root itself is not printed. The leading :: is
    // needed because this member hides the free function of the same name.
    std::string Shape() const { return ::Shape(tree.GetRootNode()->GetSub()); }
    QVObjectSequence* Sequence(unsigned int index) const
    {
        // Positions follow document order: with StandardForm(), 0 is Intro and 1 is Coda. The cast
        // is unchecked and the caller keeps the index below the list's count.
        return static_cast<QVObjectSequence*>(handler.GetFLSequences()[index]);
    }
    QVObjectPlayable* Player(unsigned int index) const
    {
        // Counts the free players in the player folder only: with StandardForm(), 0 is Free and 1
        // is Crowd. Players inside a sequence are reached through Child() instead.
        return static_cast<QVObjectPlayable*>(handler.GetFLPlayers()[index]);
    }
    // The n-th child object (0-based) of the object's node.
    static AKObject* Child(AKObject const* parent, unsigned int index)
    {
        // Steps one sibling per count: index 2 under Intro passes Drums and Lead and stops at
        // Group. An index past the last child gives null, but the parent must already sit in a
        // tree, as its node is used unchecked.
        AKNode* node = parent->GetNodeOwner()->GetSub();
        while (node != nullptr && index-- > 0)
            node = node->GetNext();
        return node != nullptr ? node->GetObject() : nullptr;
    }
    // The objects go into the selection in the order given. An empty vector makes an empty
    // selection, which the checks answer with kAKErrorTreeHandlerEmptyTreeSel.
    AKTreeActionParam Selecting(std::vector<AKObject*> const& objects) const
    {
        ATObjectArray<AKObject> list;
        for (AKObject* object : objects)
            list.Push(object);
        // The parameter wants a non-const tree while this helper is const, hence the cast.
        AKTreeActionParam param(const_cast<AKTree*>(&tree));
        param.WithTreeObjects(list);
        return param;
    }
    // A null object is allowed and stands for "no target": TargetAndBounceChecks uses it to get
    // kAKErrorTreeHandlerNoTargetNode.
    AKTreeActionParam Targeting(AKObject* object) const
    {
        AKTreeActionParam param(const_cast<AKTree*>(&tree));
        param.WithTargetObject(object, kAKLinkModeLastChildren);
        return param;
    }
    int Undo()
    {
        AKTreeActionParam param(&tree);
        return handler.DoUndo(param);
    }
    int Redo()
    {
        AKTreeActionParam param(&tree);
        return handler.DoRedo(param);
    }
    std::string UndoLabel() const
    {
        AKString name;
        // The returned std::string is built before the local name is destroyed, so the pointer
        // from c_str() is not used after its owner is gone. "(none)" keeps an empty history apart
        // from a step with an empty label.
        return handler.CanUndo(nullptr, &name) ? name.c_str() : "(none)";
    }
};

// Sequences Intro (a track, a single player, a multi-player with one sub)
// and Coda (a track); a free single player and a free multi-player.
AKDictionary StandardForm()
{
    // The tests address these nodes by position, so reordering or inserting nodes here changes
    // what they test. Under Intro, child 0 is Drums, 1 is Lead and 2 is Group; a null name makes
    // an unnamed node.
    return SeqDocument({SeqNode("sequenc", "Intro",
                                {SeqNode("track", "Drums"), SeqNode("atomic", "Lead"),
                                 SeqNode("cursor", "Group", {SeqNode("atomic", nullptr)})}),
                        SeqNode("sequenc", "Coda", {SeqNode("track", "Bass")})},
                       {SeqNode("atomic", "Free"), SeqNode("cursor", "Crowd", {SeqNode("atomic", nullptr)})});
}

// The text given here is what UndoLabel() later returns for the whole command, whatever number of
// creations were made between DoEasyStart() and DoEasyEnd().
QVCommandInfo const kNewPlayerCommand(8200, "New Player");

// --- Default folders ---

TEST(QVTreeHandler, MissingFoldersAreAddedAfterTheOthersAsOneUndoStep)
{
    HandlerDoc doc;
    // Only the sequence folder is present, so the player folder and the temporary folder are the
    // two that must be added.
    doc.Load(Root({SeqNode("foldSeq", nullptr, {SeqNode("sequenc", "Intro")})}));
    ASSERT_EQ(doc.handler.GetFolderCursor(), nullptr);
    EXPECT_TRUE(doc.handler.GetFLPlayers().IsEmpty());
    // A missing folder has no stamp of its own and answers with the undefined one, so a caller can
    // ask for the stamp without first checking that the folder exists.
    EXPECT_EQ(doc.handler.GetFolderCursorStamp(), kAKUndefStampVers);
    EXPECT_EQ(doc.handler.GetFolderTempNode(), nullptr);

    ASSERT_EQ(doc.handler.RebuildDefaultFoldersIfNeeded(), 0);
    EXPECT_EQ(doc.Shape(), "foldSeq[sequenc'Intro'] foldCrs foldTmp");
    EXPECT_NE(doc.handler.GetFolderCursor(), nullptr);
    EXPECT_NE(doc.handler.GetFolderCursorStamp(), kAKUndefStampVers);
    EXPECT_NE(doc.handler.GetFolderTempNode(), nullptr);

    // One addition: one undo removes both folders, and the cache notices.
    ASSERT_EQ(doc.Undo(), 0);
    EXPECT_EQ(doc.Shape(), "foldSeq[sequenc'Intro']");
    EXPECT_EQ(doc.handler.GetFolderCursor(), nullptr);
    EXPECT_EQ(doc.handler.GetFolderTempNode(), nullptr);
    AKString name;
    // Undoing the addition emptied the history, which shows that both folders were recorded as one
    // step and not as two.
    EXPECT_FALSE(doc.handler.CanUndo(nullptr, &name));
    ASSERT_EQ(doc.Redo(), 0);
    EXPECT_EQ(doc.Shape(), "foldSeq[sequenc'Intro'] foldCrs foldTmp");

    // Nothing missing: nothing recorded.
    ASSERT_EQ(doc.handler.RebuildDefaultFoldersIfNeeded(), 0);
    ASSERT_EQ(doc.Undo(), 0);
    // This undo reaches back to the redone addition. Had the second rebuild recorded a step, even
    // an empty one, the undo would have consumed that step and the folders would still be here.
    EXPECT_EQ(doc.Shape(), "foldSeq[sequenc'Intro']");
}

TEST(QVTreeHandler, RebuildWithoutRootFailsAndTheFirstFolderOfAKindIsTheOne)
{
    HandlerDoc empty;
    // Nothing was loaded, so the tree has no root to hang folders on. The rebuild fails with -1,
    // and the getters answer with null or an empty list.
    EXPECT_EQ(empty.handler.RebuildDefaultFoldersIfNeeded(), -1);
    EXPECT_EQ(empty.handler.GetFolderSequence(), nullptr);
    EXPECT_TRUE(empty.handler.GetFLSequences().IsEmpty());

    HandlerDoc doc;
    // Two sequence folders, with another folder ahead of them: the lookup has to go by kind, not
    // by position, and must settle on one of the two.
    doc.Load(Root({SeqNode("foldTmp", nullptr), SeqNode("foldSeq", nullptr, {SeqNode("sequenc", "First")}),
                   SeqNode("foldSeq", nullptr, {SeqNode("sequenc", "Second")}), SeqNode("foldCrs", nullptr)}));
    ASSERT_NE(doc.handler.GetFolderSequence(), nullptr);
    // The root's first child is the temporary folder, so the first sequence folder is the second
    // child.
    EXPECT_EQ(doc.handler.GetFolderSequenceNode(), doc.tree.GetRootNode()->GetSub()->GetNext());
    ASSERT_EQ(doc.handler.GetFLSequences().Count(), 1u);
    EXPECT_STREQ(doc.Sequence(0)->akmGetName().c_str(), "First");
    EXPECT_NE(doc.handler.FindSequenceByName("First"), nullptr);
    // "Second" exists in the tree but lies in the other sequence folder, so neither the list nor
    // the search by name reaches it.
    EXPECT_EQ(doc.handler.FindSequenceByName("Second"), nullptr);
}

TEST(QVTreeHandler, FoldersRefusedByAReadOnlyTreeAreNotLeftBehind)
{
    HandlerDoc doc(kAKTreeOptionReadOnly);
    // The read-only option does not stop InitFromDictionary(), so the tree can still be filled. It
    // is the edit through the handler that is refused.
    doc.Load(Root({SeqNode("foldSeq", nullptr)}));
    EXPECT_EQ(doc.handler.RebuildDefaultFoldersIfNeeded(), kAKErrorTreeHandlerReadOnly);
    // The unchanged shape shows that the refused rebuild left no partial result, not even one of
    // the two missing folders.
    EXPECT_EQ(doc.Shape(), "foldSeq");
    EXPECT_EQ(doc.handler.GetFolderCursor(), nullptr);
}

TEST(QVTreeHandler, DefaultTargetsFollowTheClass)
{
    HandlerDoc doc;
    doc.Load(StandardForm());
    EXPECT_EQ(doc.handler.GetDefaultFolderTargetNode(QVObjectSequence::_Class(), false),
              doc.handler.GetFolderSequenceNode());
    EXPECT_EQ(doc.handler.GetDefaultFolderTargetNode(QVObjectCursor::_Class(), false),
              doc.handler.GetFolderCursorNode());
    EXPECT_EQ(doc.handler.GetDefaultFolderTargetNode(QVObjectZlayer::_Class(), true),
              doc.handler.GetFolderCursorNode());
    // The flag decides the answer for a track, which has no default folder: false gives null, true
    // falls back to the temporary folder's node.
    EXPECT_EQ(doc.handler.GetDefaultFolderTargetNode(QVObjectTrack::_Class(), false), nullptr);
    EXPECT_EQ(doc.handler.GetDefaultFolderTargetNode(QVObjectTrack::_Class(), true), doc.handler.GetFolderTempNode());
}

// --- Queries and document-wide actions ---

TEST(QVTreeHandler, StarterKeysCollectSequencesAndTheirOwnPlayersOnly)
{
    HandlerDoc doc;
    doc.Load(StandardForm());
    QVObjectSequence* const intro = doc.Sequence(0);
    QVObjectSequence* const coda = doc.Sequence(1);
    auto* const lead = static_cast<QVObjectPlayable*>(HandlerDoc::Child(intro, 1));
    auto* const group = static_cast<QVObjectPlayable*>(HandlerDoc::Child(intro, 2));
    intro->SetUserUIStarterKey(3);
    lead->SetUserUIStarterKey(3);   // same key as its sequence: not collected
    group->SetUserUIStarterKey(5);  // collected under key 5 although Intro is 3
    coda->SetUserUIStarterKey(5);
    doc.Player(0)->SetUserUIStarterKey(3);  // free players are never collected

    QVObjectPlayableArray found;
    doc.handler.GrabPlayablesWithStarterKey(&found, 3);
    // Three objects hold key 3, but only Intro is collected: Lead is dropped because its sequence
    // has the same key, and Free because it lies outside the sequences.
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_EQ(found[0], intro);
    // The same array is passed again without being cleared. The count of 2 shows that each call
    // replaces the contents, since Intro from the first call is gone.
    doc.handler.GrabPlayablesWithStarterKey(&found, 5);
    ASSERT_EQ(found.Count(), 2u);
    // The order is that of the document: Group lies inside Intro, which comes before Coda.
    EXPECT_EQ(found[0], group);
    EXPECT_EQ(found[1], coda);
    // Neither value may match anything, although Free still holds key 3 and others hold 5. The
    // array enters the loop with two entries, so it must also be emptied when nothing is found.
    for (unsigned int key : {0u, 27u}) {
        doc.handler.GrabPlayablesWithStarterKey(&found, key);
        EXPECT_TRUE(found.IsEmpty()) << key;
    }

    doc.handler.DoResetAllStartKeys();
    // The reset reaches further than the search above: the free player's key is cleared too, and
    // so is that of Lead, which the search skipped.
    std::vector<QVObjectPoolable const*> const all = {intro, coda, lead, group, doc.Player(0)};
    for (QVObjectPoolable const* object : all)
        EXPECT_EQ(object->GetUIStarterKey(), 0u);
}

TEST(QVTreeHandler, StopAllPlayersStopsTheSequencesOnly)
{
    HandlerDoc doc;
    doc.Load(StandardForm());
    doc.Sequence(0)->SetUserPlay(1);
    doc.Player(0)->SetUserPlay(1);
    // Checked before the stop, so that the test cannot pass merely because nothing was playing.
    ASSERT_TRUE(doc.Sequence(0)->IsFLSomeSubPlaying());
    doc.handler.DoStopAllPlayers();
    EXPECT_FALSE(doc.Sequence(0)->IsFLSomeSubPlaying());
    EXPECT_TRUE(doc.Player(0)->IsUserPlay());
}

TEST(QVTreeHandler, MutesAndSolosAreClearedInBothFolders)
{
    HandlerDoc doc;
    doc.Load(StandardForm());
    // Together with the two objects below, this covers the depths that matter: a sequence, a
    // player inside a sequence and a free player.
    auto* const lead = static_cast<QVObjectPlayable*>(HandlerDoc::Child(doc.Sequence(0), 1));
    doc.Sequence(1)->SetUserSolo(1);
    lead->SetUserMute(1);
    doc.Player(1)->SetUserMute(1);
    doc.handler.DoResetAllMutesAndSolos();
    EXPECT_FALSE(doc.Sequence(1)->IsUserSolo());
    EXPECT_FALSE(lead->IsUserMute());
    EXPECT_FALSE(doc.Player(1)->IsUserMute());
    EXPECT_EQ(doc.handler.FindCursorByName("Crowd"), doc.Player(1));
    // With the second argument true, the lower-case spelling does not match the stored "Crowd".
    EXPECT_EQ(doc.handler.FindCursorByName("crowd", true), nullptr);
}

// --- Checks ---

TEST(QVTreeHandler, ChecksOnSelections)
{
    HandlerDoc doc;
    doc.Load(StandardForm());
    QVObjectSequence* const intro = doc.Sequence(0);
    QVObjectSequence* const coda = doc.Sequence(1);
    AKObject* const drums = HandlerDoc::Child(intro, 0);
    AKObject* const lead = HandlerDoc::Child(intro, 1);
    AKObject* const group = HandlerDoc::Child(intro, 2);
    AKObject* const groupSub = HandlerDoc::Child(group, 0);
    AKObject* const bass = HandlerDoc::Child(coda, 0);
    AKObject* const freePlayer = doc.Player(0);
    AKObject* const crowd = doc.Player(1);
    AKObject* const crowdSub = HandlerDoc::Child(crowd, 0);

    // Names the check that a table row goes through; the switch in the loop below turns it into
    // the call.
    enum Check { kGroupPlayers, kGroupSequences, kAttach, kDetach, kPlug, kPlugNone };
    struct Case {
        char const* what;
        Check check;
        std::vector<AKObject*> selection;
        int status;
    };
    int const kBadSel = kAKErrorTreeHandlerBadTreeSelType;
    // Attaching needs exactly one sequence and at least one player not yet in it: {intro, lead,
    // freePlayer} passes because of freePlayer, while {intro, lead, groupSub} fails because both
    // players are already under Intro. Being under a multi-player of the sequence counts as being
    // in it. Detaching is the reverse: it needs players that lie in a sequence, and a selected
    // sequence spoils it.
    std::vector<Case> const cases = {
        {"one player cannot be grouped", kGroupPlayers, {freePlayer}, kBadSel},
        {"players group", kGroupPlayers, {freePlayer, crowd}, 0},
        {"a sequence among players", kGroupPlayers, {freePlayer, intro}, kBadSel},
        {"two sequences group", kGroupSequences, {intro, coda}, 0},
        {"a sequence and a track", kGroupSequences, {intro, bass}, kBadSel},
        {"nothing selected", kGroupSequences, {}, kAKErrorTreeHandlerEmptyTreeSel},
        {"attach free players", kAttach, {coda, freePlayer, crowd}, 0},
        {"attach with one already there", kAttach, {intro, lead, freePlayer}, 0},
        {"all already attached", kAttach, {intro, lead, groupSub}, kBadSel},
        {"a track is no player", kAttach, {intro, drums}, kBadSel},
        {"two sequences", kAttach, {intro, coda, freePlayer}, kBadSel},
        {"no sequence", kAttach, {freePlayer, crowd}, kBadSel},
        {"a sequence alone", kAttach, {intro}, kBadSel},
        {"detach a free player", kDetach, {freePlayer}, kBadSel},
        {"detach a sequence's players", kDetach, {lead, group, groupSub}, 0},
        {"detach with a sequence", kDetach, {lead, intro}, kBadSel},
        {"detach a free multi-player's sub", kDetach, {crowdSub}, kBadSel},
        {"plug one playable", kPlug, {intro}, 0},
        {"plug a track", kPlug, {drums}, kBadSel},
        {"plug two playables", kPlug, {intro, coda}, kBadSel},
        {"no plug-in to remove", kPlugNone, {lead}, 1},
    };
    // One document serves all the rows, which relies on the checks judging a selection without
    // changing the tree.
    for (Case const& c : cases) {
        AKTreeActionParam const param = doc.Selecting(c.selection);
        int status = 0;
        switch (c.check) {
        case kGroupPlayers:
            status = doc.handler.CheckCursorGroup(param);
            break;
        case kGroupSequences:
            status = doc.handler.CheckSequenceGroup(param);
            break;
        case kAttach:
            status = doc.handler.CheckCursorAttach(param, nullptr, nullptr);
            break;
        case kDetach:
            status = doc.handler.CheckCursorDetach(param, nullptr);
            break;
        case kPlug:
            status = doc.handler.CheckPlayablePlug(param);
            break;
        case kPlugNone:
            status = doc.handler.CheckPlayablePlugNone(param);
            break;
        }
        // EXPECT lets the remaining rows run after a mismatch, and the row's text tells which one
        // failed.
        EXPECT_EQ(status, c.status) << c.what;
    }

    // Attach lists only the players not yet under the sequence.
    QVObjectPlayableArray players;
    QVObjectSequence* sequence = nullptr;
    ASSERT_EQ(doc.handler.CheckCursorAttach(doc.Selecting({intro, lead, freePlayer}), &players, &sequence), 0);
    // Of the three selected objects, Intro is taken as the target and Lead is passed over as
    // already attached, which leaves freePlayer.
    ASSERT_EQ(players.Count(), 1u);
    EXPECT_EQ(players[0], freePlayer);
    EXPECT_EQ(sequence, intro);
    // Detach lists the sequence's players, the sub of its multi-player too.
    ASSERT_EQ(doc.handler.CheckCursorDetach(doc.Selecting({groupSub, crowd, lead}), &players), 0);
    // Three players were selected, but Crowd is free and so is left out without failing the check.
    // groupSub and Lead remain.
    ASSERT_EQ(players.Count(), 2u);
}

// Two sequences pass the same check in ChecksOnSelections; a third one turns it into a bad
// selection.
TEST(QVTreeHandler, ThreeSequencesCannotBeGrouped)
{
    HandlerDoc doc;
    doc.Load(SeqDocument({SeqNode("sequenc", "A"), SeqNode("sequenc", "B"), SeqNode("sequenc", "C")}));
    EXPECT_EQ(doc.handler.CheckSequenceGroup(doc.Selecting({doc.Sequence(0), doc.Sequence(1), doc.Sequence(2)})),
              kAKErrorTreeHandlerBadTreeSelType);
}

TEST(QVTreeHandler, TargetAndBounceChecks)
{
    HandlerDoc doc;
    doc.Load(StandardForm());
    QVObjectSequence* const intro = doc.Sequence(0);
    AKObject* const group = HandlerDoc::Child(intro, 2);
    EXPECT_EQ(doc.handler.CheckSequenceAddNewCursor(doc.Targeting(intro)), 0);
    // The same multi-player accepts a new single player in the next check, so it is the kind of
    // child that is refused here, not the target as such.
    EXPECT_EQ(doc.handler.CheckSequenceAddNewTrack(doc.Targeting(group)), kAKErrorTreeHandlerBadTargetNodeType);
    EXPECT_EQ(doc.handler.CheckCursorAddNewAtomic(doc.Targeting(group)), 0);
    EXPECT_EQ(doc.handler.CheckCursorAddNewAtomic(doc.Targeting(nullptr)), kAKErrorTreeHandlerNoTargetNode);

    AKTreeActionParam bounce = doc.Selecting({intro});
    // A sequence is selected, yet the selection counts as empty because it holds no time range. A
    // bounce needs both.
    EXPECT_EQ(doc.handler.CheckSequenceBounce(bounce), kAKErrorTreeHandlerEmptyTreeSel);
    // This is a copy: changing its time range has no effect on the parameter until WithTreeSel()
    // hands it back.
    AKTreeSel ranged = bounce.GetTreeSel();
    ranged.SetTimeSel(AKTimeIntv{1.0, 3.0});
    bounce.WithTreeSel(ranged);
    EXPECT_EQ(doc.handler.CheckSequenceBounce(bounce), 0);
    // A range that starts and ends at 2.0 has no length and is treated like no range at all,
    // whereas 1.0 to 3.0 passed.
    ranged.SetTimeSel(AKTimeIntv{2.0, 2.0});
    EXPECT_EQ(doc.handler.CheckSequenceBounce(bounce.WithTreeSel(ranged)), kAKErrorTreeHandlerEmptyTreeSel);
    // A player does not resolve to a sequence with tracks.
    EXPECT_EQ(doc.handler.CheckSequenceBounce(doc.Selecting({group})), kAKErrorTreeHandlerBadTreeSelType);
}

// --- Creation ---

TEST(QVTreeHandler, NewMultiPlayerWithSubsIsOneUndoStep)
{
    HandlerDoc doc;
    doc.Load(StandardForm());
    std::string const before = doc.Shape();

    // DoEasyStart() opens the command that the creations below belong to, and DoEasyEnd() closes
    // it. Each successful start needs its end, or the history's group stays open.
    ASSERT_EQ(doc.handler.DoEasyStart(kNewPlayerCommand, nullptr), 0);
    QVObjectPlayable* player = nullptr;
    // Asks for 3 subs at time 2.5. The null target sends the new player to the default folder for
    // its class, the player folder.
    ASSERT_EQ(doc.handler.DoEasyNewCursor(&player, "Trio", 3, 2.5, nullptr, kAKLinkModeLastChildren), 0);
    doc.handler.DoEasyEnd();

    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->IsKindOfT<QVObjectCursor>());
    EXPECT_EQ(player->GetNodeOwner()->Parent(), doc.handler.GetFolderCursorNode());
    EXPECT_DOUBLE_EQ(player->GetUserTime(), 2.5);
    ASSERT_EQ(player->GetNodeOwner()->CountChildren(), 3u);
    for (unsigned int index = 0; index < 3; ++index) {
        AKObject* const sub = HandlerDoc::Child(player, index);
        ASSERT_TRUE(sub->IsKindOfT<QVObjectAtomic>());
        // The name "Trio" goes to the multi-player alone; its subs store none. The time, in
        // contrast, is given to the subs as well.
        EXPECT_EQ(StoredName(sub), "");
        EXPECT_DOUBLE_EQ(static_cast<QVObjectPlayable*>(sub)->GetUserTime(), 2.5);
    }
    std::string const after = doc.Shape();
    EXPECT_EQ(doc.UndoLabel(), "New Player");

    ASSERT_EQ(doc.Undo(), 0);
    EXPECT_EQ(doc.Shape(), before);
    ASSERT_EQ(doc.Redo(), 0);
    EXPECT_EQ(doc.Shape(), after);
}

TEST(QVTreeHandler, NewSingleUnderAMultiPlayerStaysUnnamed)
{
    HandlerDoc doc;
    doc.Load(StandardForm());
    AKObject* const crowd = doc.Player(1);
    ASSERT_EQ(doc.handler.DoEasyStart(kNewPlayerCommand, nullptr), 0);
    QVObjectPlayable* sub = nullptr;
    // A sub count of 0 makes a single player. Its target is a multi-player, so the given name is
    // discarded without an error.
    ASSERT_EQ(doc.handler.DoEasyNewCursor(&sub, "Named", 0, 0.0, crowd, kAKLinkModeLastChildren), 0);
    QVObjectPlayable* single = nullptr;
    ASSERT_EQ(doc.handler.DoEasyNewCursor(&single, "Solo", 0, 0.0, doc.Sequence(1), kAKLinkModeLastChildren), 0);
    doc.handler.DoEasyEnd();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(StoredName(sub), "");
    EXPECT_EQ(sub->GetNodeOwner()->Parent(), crowd->GetNodeOwner());
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(StoredName(single), "Solo");
    // The new player follows Bass because it was linked as the last child, and it keeps its name
    // because its parent is a sequence.
    EXPECT_EQ(doc.Shape().find("sequenc'Coda'[track'Bass' atomic'Solo']") != std::string::npos, true);
}

// Objects made without a name store none: they show the names their class
// makes up ("Player x 3", "Player", a sub's place) and write no name to the
// document.
TEST(QVTreeHandler, ObjectsMadeWithoutANameStoreNone)
{
    HandlerDoc doc;
    doc.Load(StandardForm());
    AKObject* const crowd = doc.Player(1);
    ASSERT_EQ(doc.handler.DoEasyStart(kNewPlayerCommand, nullptr), 0);
    QVObjectPlayable* single = nullptr;
    ASSERT_EQ(doc.handler.DoEasyNewCursor(&single, "", 0, 0.0, nullptr, kAKLinkModeLastChildren), 0);
    QVObjectPlayable* trio = nullptr;
    ASSERT_EQ(doc.handler.DoEasyNewCursor(&trio, "", 3, 1.0, nullptr, kAKLinkModeLastChildren), 0);
    QVObjectPlayable* attached = nullptr;
    ASSERT_EQ(doc.handler.DoEasyNewCursor(&attached, "", 0, 0.0, doc.Sequence(1), kAKLinkModeLastChildren), 0);
    QVObjectPlayable* sub = nullptr;
    ASSERT_EQ(doc.handler.DoEasyNewCursor(&sub, "Named", 0, 0.0, crowd, kAKLinkModeLastChildren), 0);
    QVObjectPlayable* modelSingle = nullptr;
    // Model numbers are not sub counts: model 1 gives a single player, model 4 a multi-player with
    // 3 subs and model 11 one with 10.
    ASSERT_EQ(doc.handler.DoEasyNewCursorFromModel(&modelSingle, 1, 0.0, nullptr, kAKLinkModeLastChildren), 0);
    QVObjectPlayable* modelMulti = nullptr;
    ASSERT_EQ(doc.handler.DoEasyNewCursorFromModel(&modelMulti, 4, 0.0, doc.Sequence(0), kAKLinkModeLastChildren), 0);
    QVObjectSequence* sequence = nullptr;
    ASSERT_EQ(doc.handler.DoEasyNewSequenceEmpty(&sequence, ""), 0);
    QVObjectSequence* withTracks = nullptr;
    ASSERT_EQ(doc.handler.DoEasyNewSequenceWithNewTracks(&withTracks, "", nullptr), 0);
    doc.handler.DoEasyEnd();
    doc.handler.SynchronizeFLFastLinks();

    struct Case {
        char const* what;
        AKObject const* object;
        char const* shown;
    };
    // A sub shows its place counted from 1, so Child(trio, 2) shows "3". The one added under Crowd
    // shows "2" because Crowd was loaded with one sub already. A multi-player shows its number of
    // subs.
    Case const cases[] = {
        {"free single player", single, "Player"},
        {"free multi-player", trio, "Player x 3"},
        {"its first sub", HandlerDoc::Child(trio, 0), "1"},
        {"its third sub", HandlerDoc::Child(trio, 2), "3"},
        {"player of a sequence", attached, "Player"},
        {"sub added under a multi-player", sub, "2"},
        {"model 1", modelSingle, "Player"},
        {"model 4", modelMulti, "Player x 3"},
        {"sub of model 4", HandlerDoc::Child(modelMulti, 1), "2"},
        {"empty sequence", sequence, "Sequence"},
        {"sequence of no tracks", withTracks, "Sequence"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.object, nullptr);
        // The stored name is checked beside the shown one: a made-up name such as "Player x 3"
        // must not have been written into the object.
        EXPECT_EQ(StoredName(c.object), "");
        bool isName = false;
        EXPECT_STREQ(static_cast<QVObjectPoolable const*>(c.object)->GetFLDynamicName(false, &isName).c_str(), c.shown);
    }
    EXPECT_STREQ(static_cast<QVObjectPoolable const*>(trio)->GetFLDynamicName(true, nullptr).c_str(), "Player x 3");
}

TEST(QVTreeHandler, PlayerModels)
{
    HandlerDoc doc;
    doc.Load(StandardForm());
    QVObjectPlayable* player = nullptr;
    ASSERT_EQ(doc.handler.DoEasyStart(kNewPlayerCommand, nullptr), 0);
    ASSERT_EQ(doc.handler.DoEasyNewCursorFromModel(&player, 1, 0.0, nullptr, kAKLinkModeLastChildren), 0);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsKindOfT<QVObjectAtomic>());
    ASSERT_EQ(doc.handler.DoEasyNewCursorFromModel(&player, 11, 0.0, nullptr, kAKLinkModeLastChildren), 0);
    ASSERT_TRUE(player->IsKindOfT<QVObjectCursor>());
    EXPECT_EQ(player->GetNodeOwner()->CountChildren(), 10u);
    // 0 and 12 lie just outside the models used above, 1 and 11. The large numbers would have to
    // belong to a custom model, and none is created in this test.
    for (unsigned int model : {0u, 12u, 100u, 99999u}) {
        EXPECT_EQ(doc.handler.DoEasyNewCursorFromModel(&player, model, 0.0, nullptr, kAKLinkModeLastChildren),
                  kAKErrorTreeHandlerModelUnknown)
            << model;
        // The pointer still held the player from model 11 before the loop, so the failing call
        // itself must have set it to null.
        EXPECT_EQ(player, nullptr);
    }
    doc.handler.DoEasyEnd();
}

TEST(QVTreeHandler, CustomPlayerModelIsPastedAsOneMultiPlayerAtTheTime)
{
    HandlerDoc doc;
    doc.Load(StandardForm());
    AKObject* const crowd = doc.Player(1);
    // Saves Crowd with its one sub as a model. The model's own name, not "Crowd", is what the
    // pasted player stores later.
    AKTreeSelModel* const custom = AKTreeSelModelMgr::sShared.CreateModelWithObject(&doc.tree, crowd, "Saved Crowd");
    ASSERT_NE(custom, nullptr);
    // A valid model that holds a sequence. Its ID is known to the manager, so the refusal below
    // concerns its content and differs from kAKErrorTreeHandlerModelUnknown.
    AKTreeSelModel* const notPlayer =
        AKTreeSelModelMgr::sShared.CreateModelWithObject(&doc.tree, doc.Sequence(1), "A Sequence");
    ASSERT_NE(notPlayer, nullptr);
    std::string const before = doc.Shape();

    ASSERT_EQ(doc.handler.DoEasyStart(kNewPlayerCommand, nullptr), 0);
    QVObjectPlayable* player = nullptr;
    EXPECT_EQ(
        doc.handler.DoEasyNewCursorFromModel(&player, notPlayer->GetModelID(), 0.0, nullptr, kAKLinkModeLastChildren),
        kAKErrorTreeHandlerBadTreeSelType);
    ASSERT_EQ(doc.handler.DoEasyNewCursorFromModel(&player, custom->GetModelID(), 4.0, doc.Sequence(1),
                                                   kAKLinkModeFirstChildren),
              0);
    doc.handler.DoEasyEnd();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->IsKindOfT<QVObjectCursor>());
    EXPECT_EQ(StoredName(player), "Saved Crowd");
    EXPECT_DOUBLE_EQ(player->GetUserTime(), 4.0);
    // Always the last child, whatever the link mode given.
    EXPECT_EQ(player->GetNodeOwner(), doc.Sequence(1)->GetNodeOwner()->LastChild());
    EXPECT_EQ(player->GetNodeOwner()->CountChildren(), 1u);

    ASSERT_EQ(doc.Undo(), 0);
    // Restoring the shape with one undo shows that the paste was a single step and that the
    // refused attempt before it left nothing in the tree.
    EXPECT_EQ(doc.Shape(), before);
    // The model manager is shared and outlives this document, so models left in it would be there
    // for the tests that run later.
    AKTreeSelModelMgr::sShared.RemoveAllModels();
}

TEST(QVTreeHandler, NewSequencesWithTracks)
{
    HandlerDoc doc;
    doc.Load(StandardForm());
    std::string const before = doc.Shape();
    // An existing track of Coda. Passing it to DoEasyNewSequenceWithTrack() moves it, so Coda ends
    // up without children.
    auto* const bass = static_cast<QVObjectTrack*>(HandlerDoc::Child(doc.Sequence(1), 0));

    ASSERT_EQ(doc.handler.DoEasyStart(QVCommandInfo(8201, "New Sequences"), nullptr), 0);
    QVObjectSequence* moved = nullptr;
    // The call takes the address of the pointer, so a copy is passed; comparing it with bass
    // afterwards shows that the same object was moved and not replaced.
    QVObjectTrack* track = bass;
    ASSERT_EQ(doc.handler.DoEasyNewSequenceWithTrack(&moved, "Moved", &track), 0);
    QVObjectSequence* fresh = nullptr;
    QVObjectTrack* newTrack = AKNew<QVObjectTrack>("%s", "");
    ASSERT_NE(newTrack, nullptr);
    ASSERT_EQ(doc.handler.DoEasyNewSequenceWithNewTrack(&fresh, "", &newTrack), 0);
    QVObjectSequence* empty = nullptr;
    // A null track list is valid and makes a sequence without tracks.
    ASSERT_EQ(doc.handler.DoEasyNewSequenceWithTracks(&empty, "Empty", nullptr), 0);
    doc.handler.DoEasyEnd();

    EXPECT_EQ(track, bass);
    EXPECT_NE(newTrack, nullptr);
    // The new sequences follow Coda in the order of their creation. Coda prints without brackets
    // because Bass now lies under Moved, and the second one has no quotes because it was made with
    // an empty name.
    EXPECT_EQ(doc.Shape().find("sequenc'Coda' sequenc'Moved'[track'Bass'] sequenc[track] sequenc'Empty'") !=
                  std::string::npos,
              true)
        << doc.Shape();
    EXPECT_EQ(doc.UndoLabel(), "New Sequences");
    // One undo takes back three new sequences and also returns Bass to Coda, since all of it was
    // recorded between one start and one end.
    ASSERT_EQ(doc.Undo(), 0);
    EXPECT_EQ(doc.Shape(), before);
}

// A creation that fails part-way leaves no new track behind (the sanitizer
// build finds any that leaked), gives back an empty list or a null track, and
// closes its nested group so that the command's end closes the command.
TEST(QVTreeHandler, FailedNewSequenceDeletesItsNewTracksAndClosesItsGroup)
{
    struct Case {
        char const* what;
        unsigned int treeOptions;
        bool nullInList;  // a null entry: the sequence is added, its tracks refused
        int status;
    };
    Case const cases[] = {
        {"read-only tree: no sequence", kAKTreeOptionReadOnly, false, kAKErrorTreeHandlerReadOnly},
        {"tracks refused after the sequence", 0, true, kAKErrorTreeHandlerIncompatibleLink},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        HandlerDoc doc(c.treeOptions);
        doc.Load(StandardForm());
        unsigned int const sequences = doc.handler.GetFLSequences().Count();

        // Starting a command succeeds even on the read-only tree; the refusal comes only with the
        // creation itself.
        ASSERT_EQ(doc.handler.DoEasyStart(QVCommandInfo(8201, "New Sequences"), nullptr), 0);
        QVObjectTrackArray tracks;
        tracks.Push(AKNew<QVObjectTrack>("%s", ""));
        tracks.Push(AKNew<QVObjectTrack>("%s", ""));
        // The null comes after two valid tracks, so the failure strikes when the sequence is
        // already in the tree and there are tracks to dispose of.
        if (c.nullInList)
            tracks.Push(nullptr);
        QVObjectSequence* sequence = nullptr;
        EXPECT_EQ(doc.handler.DoEasyNewSequenceWithNewTracks(&sequence, "S", &tracks), c.status);
        // The call takes over the tracks even when it fails: they are deleted and the list
        // emptied, so the caller must neither use nor delete them afterwards.
        EXPECT_TRUE(tracks.IsEmpty());
        // Null also in the second row, where the sequence does stay in the tree: a caller cannot
        // reach it through this pointer.
        EXPECT_EQ(sequence, nullptr);

        if (!c.nullInList) {
            QVObjectTrack* track = AKNew<QVObjectTrack>("%s", "");
            EXPECT_EQ(doc.handler.DoEasyNewSequenceWithNewTrack(&sequence, "T", &track), c.status);
            EXPECT_EQ(track, nullptr);
        }
        // Depth 1 is the group opened by DoEasyStart(). A 2 would mean that the failed creation
        // left its nested group open, and the single DoEasyEnd() below would then not bring the
        // depth back to 0.
        EXPECT_EQ(doc.handler.GetHistory().GetGroupDepth(), 1u);
        doc.handler.DoEasyEnd();
        EXPECT_EQ(doc.handler.GetHistory().GetGroupDepth(), 0u);

        // The sequence added before the refusal stays, as one undo step.
        doc.handler.SynchronizeFLFastLinks();
        // StandardForm() has 2 sequences: the read-only row stays at 2, the refused-tracks row
        // reaches 3.
        EXPECT_EQ(doc.handler.GetFLSequences().Count(), sequences + (c.nullInList ? 1u : 0u));
        if (c.nullInList) {
            EXPECT_EQ(doc.UndoLabel(), "New Sequences");
            ASSERT_EQ(doc.Undo(), 0);
            doc.handler.SynchronizeFLFastLinks();
            EXPECT_EQ(doc.handler.GetFLSequences().Count(), sequences);
        }
    }
}

TEST(QVTreeHandler, FailedNewMultiPlayerClosesItsGroup)
{
    HandlerDoc doc(kAKTreeOptionReadOnly);
    doc.Load(StandardForm());
    std::string const before = doc.Shape();

    ASSERT_EQ(doc.handler.DoEasyStart(kNewPlayerCommand, nullptr), 0);
    QVObjectPlayable* made = nullptr;
    // Two subs are requested, so this is the path that needs a nested group around several
    // additions. The refusal must still close that group, as the depth of 1 shows.
    EXPECT_EQ(doc.handler.DoEasyNewCursor(&made, "Group", 2, 1.0, nullptr, kAKLinkModeLastChildren),
              kAKErrorTreeHandlerReadOnly);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(doc.handler.GetHistory().GetGroupDepth(), 1u);
    doc.handler.DoEasyEnd();
    EXPECT_EQ(doc.handler.GetHistory().GetGroupDepth(), 0u);
    EXPECT_EQ(doc.Shape(), before);
}

TEST(QVTreeHandler, NameOfCopies)
{
    HandlerDoc doc;
    doc.Load(SeqDocument({SeqNode("sequenc", "Drums"), SeqNode("sequenc", "Drums Copy")}));
    // The result is the same although another sequence already has that name: the function derives
    // a name and does not look for a free one.
    EXPECT_STREQ(QVObjectGetNameCopied(doc.Sequence(0)).c_str(), "Drums Copy");
    // A name that already ends in "Copy" is returned as it is, so repeated copying does not pile
    // up suffixes.
    EXPECT_STREQ(QVObjectGetNameCopied(doc.Sequence(1)).c_str(), "Drums Copy");
    EXPECT_TRUE(QVObjectGetNameCopied(nullptr).IsEmpty());
}

// --- The document ---

TEST(QVTreeHandler, NewDocumentStartsWithItsFoldersAndNothingToUndo)
{
    // Created with new but released through Delete(), not with a delete expression.
    auto* const document = new QVDocument(SequenceTestDocumentType(), kQVDocumentFlagPrivate | kQVDocumentFlagUndoRedo);
    ASSERT_EQ(document->OnDocumentNew("Piece", 0, false), 0);
    QVTreeHandler* const handler = QVTreeHandlerOfDocument(document);
    ASSERT_NE(handler, nullptr);
    // No rebuild is called here: OnDocumentNew() itself provides the three folders, in the same
    // order that RebuildDefaultFoldersIfNeeded() gives.
    EXPECT_EQ(Shape(document->GetTree()->GetRootNode()->GetSub()), "foldSeq foldCrs foldTmp");
    // The folders must not show up as an undo step, or a user could undo them out of a new
    // document. Null is accepted for the label when only the answer is wanted.
    EXPECT_FALSE(handler->CanUndo(nullptr, nullptr));
    document->Delete();
}

}  // namespace
