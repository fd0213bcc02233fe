/*
 * Checks the record that carries one tree action: its command, target, input selection and new
 * objects on the way in, and its flags, result selection and extra values on the way out. The
 * tests set fields through chained calls, then read them back, paying most attention to what
 * replaces an earlier value and what merely clears it. The command entry and the flag values are
 * tested first because the record is filled from them. The last tests cover the optional client
 * called after an action and the time range that the result selection takes from the extra values.
 */
#include "tests/tree/fixtures/TreeTestClasses.h"

#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreeSelWithNode.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/support/LogCapture.h"
#include "tree/history/QVCommandInfo.h"
#include "tests/tree/fixtures/SelTestFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class AKTreeActionParamTest : public SelTreeTest
{};

// A client that remembers its calls and answers a fixed status.
class RecordingClient : public AKTreeActionPostTreatmentClient
{
public:
    explicit RecordingClient(int answer) : fAnswer(answer) {}
    // Keeps the two IDs rather than the selection, so nothing refers to the caller's result once
    // the call returns. Both are stored before the answer is given, so a refusing answer leaves
    // the same trace as an accepting one.
    int PostTreatment(int commandID, AKTreeSel const& result) override
    {
        fCommandIDs.push_back(commandID);
        fSelectionIDs.push_back(result.GetTreeSelID());
        return fAnswer;
    }

    int fAnswer;
    std::vector<int> fCommandIDs;
    std::vector<int> fSelectionIDs;
};

// --- The command entry ---

TEST(QVCommandInfoTest, EmptyEntryAndCopies)
{
    // The address comparison on the next line holds only if this name stands for one lasting
    // object and not for a value built at each use.
    QVCommandInfo const& null = kQVNullCommandInfo;
    EXPECT_EQ(&null, &kQVNullCommandInfo);
    EXPECT_EQ(null.fCommandID, 0);
    for (AKString const* text : {&null.fReserved, &null.fMenuLabel, &null.fShortcutText, &null.fShortLabel,
                                 &null.fPopupLabel, &null.fIconFileName})
        EXPECT_TRUE(text->IsEmpty());

    // The arguments run in the order ID, reserved text, menu label, shortcut, short label, popup
    // label, icon file. Every text but the empty one is different, so two swapped fields would
    // show. The negative ID must keep its sign through both copies.
    QVCommandInfo entry(-12, "", "Delete", "Cmd+Backspace", "Del", "Delete Selection", "Delete.png");
    QVCommandInfo copy(entry);
    QVCommandInfo assigned;
    // The entry already exists here, so this runs assignment over default fields and not copy
    // construction as for the other one.
    assigned = entry;
    for (QVCommandInfo const* c : {&copy, &assigned}) {
        EXPECT_EQ(c->GetCommandID(), -12);
        EXPECT_EQ(c->GetMenuLabel(), AKString("Delete"));
        EXPECT_EQ(c->fShortcutText, AKString("Cmd+Backspace"));
        EXPECT_EQ(c->fShortLabel, AKString("Del"));
        EXPECT_EQ(c->fPopupLabel, AKString("Delete Selection"));
        EXPECT_EQ(c->fIconFileName, AKString("Delete.png"));
    }
}

// --- Result flags: one word, also read back from the history ---

TEST(AKTreeActionFlagsTest, Values)
{
    // The numbers are written out because words stored in a history keep their meaning only while
    // each bit stays where it is. Comparing whole lists prints all eight values when one of them
    // moves.
    EXPECT_EQ((std::vector<unsigned int>{kAKTreeActionDone, kAKTreeActionUndone, kAKTreeActionRedone,
                                         kAKTreeActionCreated, kAKTreeActionDeleted, kAKTreeActionLinked,
                                         kAKTreeActionRevised, kAKTreeActionPasteboard}),
              (std::vector<unsigned int>{0x1, 0x2, 0x4, 0x100, 0x200, 0x400, 0x800, 0x1000}));
    // This is created, deleted and linked together: 0x100 + 0x200 + 0x400 = 0x700. Revised (0x800)
    // and pasteboard (0x1000) stay outside the mask.
    EXPECT_EQ(kAKTreeActionLinkKinds, 0x700u);
}

// --- Construction and the caller's fields ---

TEST_F(AKTreeActionParamTest, NewRecordIsEmpty)
{
    AKTree& tree = NewDocument();
    AKTreeActionParam param(&tree);
    // A fresh record and the shared null record must agree on every field in the loop. The tree,
    // checked after it, is the only difference tested between them.
    for (AKTreeActionParam const* p :
         std::initializer_list<AKTreeActionParam const*>{&param, &kAKNullTreeActionParam}) {
        EXPECT_EQ(p->GetCommandID(), 0);
        EXPECT_TRUE(p->GetActionName().IsEmpty());
        EXPECT_FALSE(p->IsOverrideHistory());
        EXPECT_EQ(p->GetTargetNode(), nullptr);
        EXPECT_EQ(p->GetLinkMode(), kAKLinkModeNone);
        EXPECT_TRUE(p->GetTreeSel().IsEmpty());
        EXPECT_EQ(p->GetTreeSel().GetTreeSelID(), 0);
        EXPECT_TRUE(p->GetNewObjects().IsEmpty());
        EXPECT_EQ(p->GetResultFlags(), 0u);
        EXPECT_EQ(p->GetResultTreeSel().GetTreeSelID(), 0);
        EXPECT_TRUE(p->GetMoreInfo().IsEmpty());
        EXPECT_EQ(p->GetPostTreatmentClient(), nullptr);
    }
    EXPECT_EQ(param.GetTree(), &tree);
    EXPECT_EQ(kAKNullTreeActionParam.GetTree(), nullptr);
}

TEST_F(AKTreeActionParamTest, ActionNamesComeFromIDsCommandEntriesAndOtherRecords)
{
    AKTree& tree = NewDocument();
    AKTreeActionParam param(&tree);
    // Both the ID and the name are taken from the entry. The name is the full "Duplicate" and not
    // the short label "Dup".
    param.SetActionName(QVCommandInfo(41, "", "Duplicate", "Cmd+D", "Dup", "Duplicate", "Dup.png"));
    EXPECT_EQ(param.GetCommandID(), 41);
    EXPECT_EQ(param.GetActionName(), AKString("Duplicate"));

    AKTreeActionParam other(&tree);
    other.SetActionName(-3, "Rename");
    // Comparing addresses shows that the chained calls hand back the record itself, so a chain
    // changes `param` and not a temporary copy. Taking the name of another record also takes its
    // command ID, here -3 in place of 41.
    EXPECT_EQ(&param.WithActionNameOf(other).WithOverrideHistory(true), &param);
    EXPECT_EQ(param.GetCommandID(), -3);
    EXPECT_EQ(param.GetActionName(), AKString("Rename"));
    EXPECT_TRUE(param.IsOverrideHistory());

    // The null entry serves as a reset: it overwrites the ID and the name left by the previous
    // step.
    param.SetActionName(kQVNullCommandInfo);
    EXPECT_EQ(param.GetCommandID(), 0);
    EXPECT_TRUE(param.GetActionName().IsEmpty());
}

TEST_F(AKTreeActionParamTest, TargetsByNodeIDObjectAndOtherRecord)
{
    AKTree& tree = NewDocument();
    AKNode* folder = FolderNode(tree, "G");
    AKTreeActionParam param(&tree);

    // The ID is looked up in the record's own tree, so what the record then reports is a node and
    // not a number.
    param.WithTargetNodeID(folder->GetID(), kAKLinkModeLastChildren);
    EXPECT_EQ(param.GetTargetNode(), folder);
    EXPECT_EQ(param.GetLinkMode(), kAKLinkModeLastChildren);
    // No node has ID 999. The failed lookup must drop the folder set just before instead of
    // keeping a stale target, while the new link mode is stored all the same.
    param.WithTargetNodeID(999, kAKLinkModeAfter);
    EXPECT_EQ(param.GetTargetNode(), nullptr);
    EXPECT_EQ(param.GetLinkMode(), kAKLinkModeAfter);

    param.WithTargetObject(ItemNode(tree, 4)->GetObject(), kAKLinkModeBefore);
    EXPECT_EQ(param.GetTargetNode(), ItemNode(tree, 4));
    // This record has no tree to search, yet it receives the node, because the target of another
    // record is taken over directly and not looked up again by ID.
    AKTreeActionParam other(nullptr);
    other.WithTargetNodeOf(param);
    EXPECT_EQ(other.GetTargetNode(), ItemNode(tree, 4));
    EXPECT_EQ(other.GetLinkMode(), kAKLinkModeBefore);
    param.WithTargetObject(nullptr, kAKLinkModeFirstChildren);
    EXPECT_EQ(param.GetTargetNode(), nullptr);
    EXPECT_EQ(param.GetLinkMode(), kAKLinkModeFirstChildren);

    // A record for no tree finds no node, but keeps the mode.
    AKTreeActionParam treeless(nullptr);
    // The ID is valid in `tree`, so the missing target comes from the record having no tree and
    // not from a bad ID.
    treeless.WithTargetNodeID(folder->GetID(), kAKLinkModeFirstChildren);
    EXPECT_EQ(treeless.GetTargetNode(), nullptr);
    EXPECT_EQ(treeless.GetLinkMode(), kAKLinkModeFirstChildren);
}

// --- The input selection ---

TEST_F(AKTreeActionParamTest, WithTreeSelTakesOnlySelectionsOfItsTree)
{
    AKTree& tree = NewDocument();
    AKTree& other = NewDocument();
    AKTreeActionParam param(&tree);
    LogCapture log;

    AKTreeSelWithNode own(&tree, ItemNode(tree, 4));
    // The ID stays the same, so the record carries the given selection on and does not build a new
    // one from its nodes.
    param.WithTreeSel(own);
    EXPECT_EQ(param.GetTreeSel().GetTreeSelID(), own.GetTreeSelID());
    EXPECT_EQ(IDsOf(param.GetTreeSel()), IDsOf(own));
    EXPECT_TRUE(log.Lines().empty());

    // A selection of another tree is logged once and replaces the earlier one with the null
    // selection: no nodes, ID 0 and no tree. Keeping the old selection would let an action run on
    // nodes the caller no longer meant.
    param.WithTreeSel(AKTreeSelWithNode(&other, ItemNode(other, 4)));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("Conflict in WithTreeSel() between tree-sels that don't have the same tree-owner"),
              std::string::npos)
        << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("601"), std::string::npos) << log.Lines()[0];
    EXPECT_TRUE(param.GetTreeSel().IsEmpty());
    EXPECT_EQ(param.GetTreeSel().GetTreeSelID(), 0);
    EXPECT_EQ(param.GetTreeSel().GetTree(), nullptr);

    // Without tree: empty, silently.
    log.Clear();
    // `own` is set first so that the field holds something for the treeless selection to clear.
    param.WithTreeSel(own).WithTreeSel(AKTreeSel());
    EXPECT_EQ(param.GetTreeSel().GetTreeSelID(), 0);
    EXPECT_TRUE(log.Lines().empty());

    // The far form takes a selection of any tree as it is.
    AKTreeSelWithNode far(&other, ItemNode(other, 6));
    param.WithFarTreeSel(far);
    EXPECT_EQ(param.GetTreeSel().GetTree(), &other);
    EXPECT_EQ(param.GetTreeSel().GetTreeSelID(), far.GetTreeSelID());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AKTreeActionParamTest, SelectionBuildersMakeNewSelectionsOfTheRecordsTree)
{
    AKTree& tree = NewDocument();
    AKTreeActionParam param(&tree);
    AKNode* one = ItemNode(tree, 1);
    AKNode* four = ItemNode(tree, 4);
    // Filled with item 4 before item 1, the reverse of tree order, so that a builder that sorts
    // can be told from one that keeps the given order.
    ATObjectArray<AKObject> objects;
    objects.Push(four->GetObject());
    objects.Push(one->GetObject());

    // Each builder must give an ID above the last one seen, which the lambda moves forward after
    // every check. A builder that reused the earlier selection would fail even with the right
    // nodes.
    int lastID = AKTreeSel::NextTreeSelID();
    auto expectNew = [&](std::vector<AKNodeID> const& ids) {
        EXPECT_EQ(param.GetTreeSel().GetTree(), &tree);
        EXPECT_GT(param.GetTreeSel().GetTreeSelID(), lastID);
        lastID = param.GetTreeSel().GetTreeSelID();
        EXPECT_EQ(IDsOf(param.GetTreeSel()), ids);
    };
    param.WithTreeObject(four->GetObject());
    expectNew({four->GetID()});
    param.WithTreeObjects(objects);
    expectNew({one->GetID(), four->GetID()});
    param.WithTreeNodes(NodesOf({four, one}));
    expectNew({one->GetID(), four->GetID()});
    // Only the raw form keeps the caller's order: {4, 1} stays {4, 1} here, while the two calls
    // before it turned the same input into {1, 4}.
    param.WithTreeRawSelNodes(NodesOf({four, one}));
    expectNew({four->GetID(), one->GetID()});
    param.WithTreeChildrenOfNode(FolderNode(tree, "F"));
    expectNew({one->GetID(), ItemNode(tree, 2)->GetID(), ItemNode(tree, 3)->GetID()});
    EXPECT_EQ(param.GetTreeSel().GetCommonParent(), FolderNode(tree, "F"));
}

// --- New objects and results ---

TEST_F(AKTreeActionParamTest, NewObjectsAndClearingResults)
{
    AKTree& tree = NewDocument();
    TestItem* a = NewItem(10);
    TestItem* b = NewItem(11);
    AKTreeActionParam param(&tree);

    param.WithNewObject(a);
    EXPECT_EQ(param.GetNewObjects().Count(), 1u);
    // A null object empties the list. It must not add a null entry, which later code would count
    // as an object.
    param.WithNewObject(nullptr);
    EXPECT_TRUE(param.GetNewObjects().IsEmpty());
    ATObjectArray<AKObject> both;
    both.Push(a);
    both.Push(b);
    param.WithNewObjects(both);
    ASSERT_EQ(param.GetNewObjects().Count(), 2u);
    EXPECT_EQ(param.GetNewObjects()[1], b);

    // Flags, result selection, extra values and new objects are all filled at this point, so each
    // check after the clearing has something to detect.
    param.SetResultFlags(kAKTreeActionDone | kAKTreeActionCreated);
    param.SetResultTreeSel(AKTreeSelWithNode(&tree, ItemNode(tree, 4)));
    param.GetMoreInfo().SetValue("Key", AKValueSetasSInt(3));
    param.ClearResults();
    EXPECT_TRUE(param.GetNewObjects().IsEmpty());
    EXPECT_EQ(param.GetResultFlags(), 0u);
    EXPECT_TRUE(param.GetResultTreeSel().IsEmpty());
    EXPECT_EQ(param.GetResultTreeSel().GetTreeSelID(), 0);
    EXPECT_TRUE(param.GetMoreInfo().IsEmpty());

    // The items were never linked into a tree, and clearing the record only dropped its pointers
    // to them, so the test still has to delete them.
    AKClass::DeleteObject(a);
    AKClass::DeleteObject(b);
}

TEST_F(AKTreeActionParamTest, CopyingResultsAndWholeRecords)
{
    AKTree& tree = NewDocument();
    RecordingClient client(0);
    AKTreeActionParam source(&tree);
    source.SetActionName(5, "Move");
    source.WithTargetNode(FolderNode(tree, "G"), kAKLinkModeFirstChildren)
        .WithTreeSel(AKTreeSelWithNode(&tree, ItemNode(tree, 6)))
        .WithPostTreatmentClient(&client);
    source.SetResultFlags(kAKTreeActionDone | kAKTreeActionLinked);
    AKTreeSelWithNode result(&tree, ItemNode(tree, 6));
    source.SetResultTreeSel(result);
    source.GetMoreInfo().SetValue("Key", AKValueSetasSInt(3));

    // Copying results moves only the flags, the result selection and the extra values. Command,
    // target and client keep the receiver's own values, which is why this one starts blank. The
    // copy constructor further down takes everything.
    AKTreeActionParam results(nullptr);
    results.CopyResults(source);
    EXPECT_EQ(results.GetResultFlags(), kAKTreeActionDone | kAKTreeActionLinked);
    EXPECT_EQ(results.GetResultTreeSel().GetTreeSelID(), result.GetTreeSelID());
    EXPECT_EQ(results.GetMoreInfo(), source.GetMoreInfo());
    EXPECT_EQ(results.GetCommandID(), 0);
    EXPECT_EQ(results.GetTargetNode(), nullptr);
    EXPECT_EQ(results.GetPostTreatmentClient(), nullptr);

    AKTreeActionParam copy(source);
    EXPECT_EQ(copy.GetTree(), &tree);
    EXPECT_EQ(copy.GetCommandID(), 5);
    EXPECT_EQ(copy.GetTargetNode(), FolderNode(tree, "G"));
    EXPECT_EQ(copy.GetTreeSel().GetTreeSelID(), source.GetTreeSel().GetTreeSelID());
    EXPECT_EQ(copy.GetPostTreatmentClient(), &client);
    EXPECT_EQ(copy.GetMoreInfo(), source.GetMoreInfo());
}

TEST_F(AKTreeActionParamTest, PostTreatmentClientIsOptional)
{
    AKTree& tree = NewDocument();
    AKTreeSelWithNode result(&tree, ItemNode(tree, 4));
    AKTreeActionParam param(&tree);
    // Having no client counts as success, so callers need not test for one first.
    EXPECT_EQ(param.CallPostTreatmentClient(9, result), 0);

    RecordingClient refusing(kAKErrorTreeHandlerReadOnly);
    param.WithPostTreatmentClient(&refusing);
    // The client's status comes back unchanged. It is told command 9, the argument of the call,
    // although the record's own command ID is still 0.
    EXPECT_EQ(param.CallPostTreatmentClient(9, result), kAKErrorTreeHandlerReadOnly);
    EXPECT_EQ(refusing.fCommandIDs, std::vector<int>{9});
    EXPECT_EQ(refusing.fSelectionIDs, std::vector<int>{result.GetTreeSelID()});
}

// --- The time range of a track-part action ---

TEST_F(AKTreeActionParamTest, ResultTimeRangeFollowsTheFlags)
{
    // The two ranges share no bound, so a result shows which of them was used.
    AKTimeIntv const redo{2, 5};
    AKTimeIntv const undo{7, 9};
    // This is text that merely looks like a range. It stands for an entry that is present under
    // the right key but has the wrong type.
    AKValue const unreadable = AKValueSetasAKString(AKString("(2;5)"));
    struct Case {
        char const* what;
        unsigned int flags;
        AKValue redoValue;
        AKValue undoValue;
        bool changed;
        AKTimeIntv range;
    };
    // Done or redone selects the redo range, undone the undo range. For example 0x801 is done
    // (0x1) plus revised (0x800) and gives {2, 5}; 0x802 gives {7, 9}. A missing range is not
    // replaced by the other one, but with both bits set (0x803) an unreadable redo range lets the
    // undo range through. Without an action bit nothing changes.
    Case const cases[] = {
        {"done and revised", 0x801, AKValueSetasAKTimeIntv(redo), AKValueSetasAKTimeIntv(undo), true, redo},
        {"redone", 0x804, AKValueSetasAKTimeIntv(redo), AKValueSetasAKTimeIntv(undo), true, redo},
        {"undone and revised", 0x802, AKValueSetasAKTimeIntv(redo), AKValueSetasAKTimeIntv(undo), true, undo},
        {"done, only the undo range", 0x801, AKValue(), AKValueSetasAKTimeIntv(undo), false, kAKNullTimeIntv},
        {"undone, only the redo range", 0x802, AKValueSetasAKTimeIntv(redo), AKValue(), false, kAKNullTimeIntv},
        {"done and undone, redo range unreadable", 0x803, unreadable, AKValueSetasAKTimeIntv(undo), true, undo},
        {"no action bit", 0x800, AKValueSetasAKTimeIntv(redo), AKValueSetasAKTimeIntv(undo), false, kAKNullTimeIntv},
        {"nothing reported", 0x801, AKValue(), AKValue(), false, kAKNullTimeIntv},
    };

    AKTree& tree = NewDocument();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new record for each case keeps the entries of one case from leaking into the next.
        AKTreeActionParam param(&tree);
        param.SetResultFlags(c.flags);
        AKTreeSelWithNode result(&tree, ItemNode(tree, 4));
        param.SetResultTreeSel(result);
        // An empty value means the key is left out altogether, so these cases test a missing entry
        // and not one holding an empty value.
        if (!c.redoValue.IsEmpty())
            param.GetMoreInfo().SetValue("TrackPartR", c.redoValue);
        if (!c.undoValue.IsEmpty())
            param.GetMoreInfo().SetValue("TrackPartU", c.undoValue);
        param.LowUpdateResultTreeSelTimeSelFromMoreInfo();
        EXPECT_EQ(param.GetResultTreeSel().HasTimeSel(), c.changed);
        EXPECT_EQ(param.GetResultTreeSel().GetTimeRange(), c.range);
        // Only the time part may change: the selected nodes have to be the same before and after.
        EXPECT_EQ(IDsOf(param.GetResultTreeSel()), IDsOf(result));
    }
}

}  // namespace
