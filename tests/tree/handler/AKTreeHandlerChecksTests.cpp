// The tree handler's checks: the order of the refusals, what a read-only
// tree still allows, selections holding the root, and how moves, copies and
// pastes find their target.

#include "tests/tree/fixtures/TreeTestClasses.h"

#include "foundation/system/AKStatus.h"
#include "tree/handler/AKTreeHandler.h"
#include "tree/selection/AKTreePasteboard.h"
#include "tests/tree/fixtures/HandlerTestFixtures.h"
#include "tests/tree/fixtures/NotifierTestFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Asks tree handlers whether an action may run and compares the answer, 0 or an error code, with
// the expected one. The adapters below give Check methods of different signatures one common
// shape, so that a table row can hold a check next to a record builder and a code. The fixture
// builds the documents and the records; a loop then feeds the record of a row to its check. Later
// tests call the Do and Can methods as well and compare tree snapshots, result flags and the log
// of default folder questions. Tests using the shared pasteboard depend on what was written to it
// before, so the order of writes and checks matters.
typedef std::function<int(AKTreeHandler&, AKTreeActionParam const&)> CheckFn;

int Delete(AKTreeHandler& h, AKTreeActionParam const& p) { return h.CheckDelete(p); }
int Rename(AKTreeHandler& h, AKTreeActionParam const& p) { return h.CheckRename(p); }
int Cut(AKTreeHandler& h, AKTreeActionParam const& p) { return h.CheckCutToPasteboard(p); }
int CopyOut(AKTreeHandler& h, AKTreeActionParam const& p) { return h.CheckCopyToPasteboard(p); }
int Paste(AKTreeHandler& h, AKTreeActionParam const& p)
{
    // The first null stands for the shared pasteboard: what a test writes to
    // AKTreePasteboard::sShared is what this check judges. The other two decline the resolved
    // target and link mode, which the table of codes has no use for.
    return h.CheckPasteFromPasteboard(p, nullptr, nullptr, nullptr);
}
int Duplicate(AKTreeHandler& h, AKTreeActionParam const& p) { return h.CheckDuplicate(p); }
// The null outputs are accepted, so a row gets the bare code. The target and mode handed out are
// examined in the tests on target resolution.
int Move(AKTreeHandler& h, AKTreeActionParam const& p) { return h.CheckMoveTo(p, nullptr, nullptr); }
int CopyTo(AKTreeHandler& h, AKTreeActionParam const& p) { return h.CheckCopyTo(p, nullptr, nullptr); }
int Add(AKTreeHandler& h, AKTreeActionParam const& p) { return h.CheckAddNewObjects(p); }
int Revise(AKTreeHandler& h, AKTreeActionParam const& p) { return h.CheckReviseObjects(p); }
CheckFn AddOfClass(AKClass const* objectClass)
{
    // The class pointer is captured by value because the returned function is called long after
    // this one has ended; a reference to the parameter would dangle by then.
    return [objectClass](AKTreeHandler& h, AKTreeActionParam const& p) { return h.CheckAddNewObjects(p, objectClass); };
}
CheckFn HasTarget(AKClass const* objectClass, bool writable)
{
    // With writable set, a read-only tree is refused before anything else is looked at. Without it
    // the same tree passes, as the last row of the code table shows with folder F of the read-only
    // document, which yields 0.
    return [objectClass, writable](AKTreeHandler& h, AKTreeActionParam const& p) {
        return h.CheckHasTargetNode(p, objectClass, writable);
    };
}
CheckFn HasSel(bool writable)
{
    // The flag decides whether being read-only counts: with false, an empty selection on the
    // read-only tree is answered with the code for emptiness.
    return [writable](AKTreeHandler& h, AKTreeActionParam const& p) { return h.CheckHasSomeTreeSel(p, writable); };
}

class AKTreeHandlerChecksTest : public HandlerTreeTest
{
protected:
    // Four documents: the usual one, a read-only copy, another document and
    // one of nests (A[B[1]], 2; nests take any test object).
    void MakeDocuments()
    {
        // The handlers come back by reference and are kept by address, so a handler made here must
        // stay in place while the later ones are created.
        fDoc = &NewDocumentHandler();
        fReadOnly = &NewDocumentHandler(kAKTreeOptionReadOnly | kAKTreeOptionDeferredDelete);
        fOther = &NewDocumentHandler();
        fNests = &NewHandler(NewTreeFromDico(DicoTree({DicoNest("A", {DicoNest("B", {DicoProbe(1)})}), DicoProbe(2)})));
    }
    // A record of a handler's tree selecting nodes, with a target.
    static AKTreeActionParam P(AKTreeHandler& h, std::initializer_list<AKNode*> nodes, AKNode* target = nullptr,
                               AKLinkMode mode = kAKLinkModeNone)
    {
        // An empty node list still gives a record that belongs to the tree of h. That is how a row
        // can combine a foreign tree with an empty selection and show which of the two is refused
        // first.
        AKTreeActionParam param = ParamOf(h, nodes);
        // Set even when the caller names no target: the record then holds a null target and
        // kAKLinkModeNone, the state in which a move or copy must look for a default folder.
        param.WithTargetNode(target, mode);
        return param;
    }
    static AKNode* Root(AKTreeHandler& h) { return h.GetTree()->GetRootNode(); }
    // A nest of the nest document by name.
    AKNode* Nest(char const* name) const
    {
        // The cast comes first, so nodes whose object is no TestNest, such as probes 1 and 2, are
        // skipped without comparing names.
        for (AKNode* node : fNests->GetTree()->GetNodes()) {
            if (dynamic_cast<TestNest*>(node->GetObject()) && node->GetObject()->akmGetName() == AKString(name))
                return node;
        }
        // An ASSERT macro cannot be used in a function that returns a value, so an unknown name is
        // recorded as a failure and the caller goes on with null.
        ADD_FAILURE() << name;
        return nullptr;
    }
    // A selection made only of the root, as a script builds it from node ID 1.
    static AKTreeActionParam RootAlone(AKTreeHandler& h)
    {
        AKTreeActionParam param(h.GetTree());
        param.WithTreeSel(AKTreeSelWithNodeID(h.GetTree(), 1));
        return param;
    }

    // These stay null until MakeDocuments has run, so a test must call it before using them. Tests
    // that need one document make their own handler instead.
    TestTreeHandler* fDoc = nullptr;
    TestTreeHandler* fReadOnly = nullptr;
    TestTreeHandler* fOther = nullptr;
    TestTreeHandler* fNests = nullptr;
};

// Each row carries the fault of its code and every fault that comes later
// in the check's order, so the answer shows which refusal comes first.
TEST_F(AKTreeHandlerChecksTest, ChecksRefuseInOrderWithTheirCodes)
{
    MakeDocuments();
    // Short names for the table. Its lambdas capture them by reference, which holds because the
    // loop runs before this function ends.
    AKTreeHandler& d = *fDoc;
    AKTreeHandler& ro = *fReadOnly;
    AKTreeHandler& o = *fOther;
    AKTreeHandler& n = *fNests;
    AKTreeSelCache empty(0);

    // The handler is the one asked, while the record may belong to another tree; a mismatch of the
    // two is what the owner rows are about. The record is given as a function, so it is built when
    // its row runs.
    struct Row {
        char const* what;
        AKTreeHandler* handler;
        std::function<AKTreeActionParam()> param;
        CheckFn check;
        int expected;
    };
    // To read a row, take the move with an empty selection of another tree: d is asked, the record
    // belongs to o, nothing is selected and no target is set. The expected code is the one for
    // emptiness, so that test must precede those for the owner and the target. Swapping two tests
    // inside a check changes the answer of such a row.
    Row const rows[] = {
        // The move's chain: kAKErrorTreeHandlerReadOnly,
        // kAKErrorTreeHandlerEmptyTreeSel, kAKErrorTreeHandlerBadTreeOwner,
        // kAKErrorTreeHandlerBadTreeSelType, kAKErrorTreeHandlerNoTargetNode,
        // kAKErrorTreeHandlerNoLinkMode, kAKErrorTreeHandlerIncompatibleLink,
        // kAKErrorTreeHandlerCantMoveTreeSel.
        {"move: read-only tree, empty selection", &ro, [&] { return P(ro, {}); }, Move, kAKErrorTreeHandlerReadOnly},
        {"move: empty selection of a record of another tree", &d, [&] { return P(o, {}); }, Move,
         kAKErrorTreeHandlerEmptyTreeSel},
        {"move: the root of another tree, no target", &d, [&] { return RootAlone(o); }, Move,
         kAKErrorTreeHandlerBadTreeOwner},
        {"move: far selection of another tree", &d,
         [&] { return P(d, {}).WithFarTreeSel(AKTreeSelWithNode(o.GetTree(), Item(o, 4))); }, Move,
         kAKErrorTreeHandlerBadTreeOwner},
        {"move: the root alone, no target", &d, [&] { return RootAlone(d); }, Move, kAKErrorTreeHandlerBadTreeSelType},
        {"move: no target, no default folder, mode 0", &d, [&] { return P(d, {Item(d, 4)}); }, Move,
         kAKErrorTreeHandlerNoTargetNode},
        {"move: a target of another tree", &d,
         [&] { return P(d, {Item(d, 4)}, Folder(o, "F"), kAKLinkModeLastChildren); }, Move,
         kAKErrorTreeHandlerBadTreeOwner},
        {"move: a target without link mode", &d, [&] { return P(d, {Item(d, 4)}, Item(d, 6)); }, Move,
         kAKErrorTreeHandlerNoLinkMode},
        {"move: an item into an item", &d, [&] { return P(d, {Item(d, 4)}, Item(d, 6), kAKLinkModeLastChildren); },
         Move, kAKErrorTreeHandlerIncompatibleLink},
        {"move: a nest before its own child", &n, [&] { return P(n, {Nest("A")}, Nest("B"), kAKLinkModeBefore); }, Move,
         kAKErrorTreeHandlerCantMoveTreeSel},
        // Copies: kAKErrorTreeHandlerReadOnly,
        // kAKErrorTreeHandlerEmptyTreeSel, kAKErrorTreeHandlerNoTargetNode,
        // kAKErrorTreeHandlerNoLinkMode, kAKErrorTreeHandlerIncompatibleLink;
        // another tree's selection is welcome.
        {"copy: read-only tree, empty selection", &ro, [&] { return P(ro, {}); }, CopyTo, kAKErrorTreeHandlerReadOnly},
        {"copy: empty selection, no target", &d, [&] { return P(d, {}); }, CopyTo, kAKErrorTreeHandlerEmptyTreeSel},
        {"copy: no target", &d, [&] { return P(d, {Item(d, 4)}); }, CopyTo, kAKErrorTreeHandlerNoTargetNode},
        {"copy: target without link mode", &d, [&] { return P(d, {Item(d, 4)}, Folder(d, "F")); }, CopyTo,
         kAKErrorTreeHandlerNoLinkMode},
        {"copy: a folder into a folder", &d,
         [&] { return P(d, {Folder(d, "G")}, Folder(d, "F"), kAKLinkModeLastChildren); }, CopyTo,
         kAKErrorTreeHandlerIncompatibleLink},
        {"copy: from another document", &d,
         [&] {
             // The record belongs to d and only its far selection comes from the other document.
             // The same kind of far selection is refused with kAKErrorTreeHandlerBadTreeOwner in a
             // move, so this row and that one hold the difference between the two actions.
             return P(d, {}, Folder(d, "F"), kAKLinkModeLastChildren)
                 .WithFarTreeSel(AKTreeSelWithNode(o.GetTree(), Item(o, 4)));
         },
         CopyTo, 0},
        // Removals, duplicates and revisions: kAKErrorTreeHandlerReadOnly,
        // kAKErrorTreeHandlerEmptyTreeSel, kAKErrorTreeHandlerBadTreeOwner,
        // then kAKErrorTreeHandlerBadTreeSelType for the root.
        {"delete: read-only tree, empty selection", &ro, [&] { return P(ro, {}); }, Delete,
         kAKErrorTreeHandlerReadOnly},
        {"delete: empty selection of another tree", &d, [&] { return P(o, {}); }, Delete,
         kAKErrorTreeHandlerEmptyTreeSel},
        {"delete: the root of another tree", &d, [&] { return RootAlone(o); }, Delete, kAKErrorTreeHandlerBadTreeOwner},
        {"delete: the root", &d, [&] { return RootAlone(d); }, Delete, kAKErrorTreeHandlerBadTreeSelType},
        {"cut: the root", &d, [&] { return RootAlone(d); }, Cut, kAKErrorTreeHandlerBadTreeSelType},
        {"duplicate: the root", &d, [&] { return RootAlone(d); }, Duplicate, kAKErrorTreeHandlerBadTreeSelType},
        {"revise: the root", &d, [&] { return RootAlone(d); }, Revise, 0},
        {"revise: another tree's node", &d, [&] { return P(o, {Item(o, 4)}); }, Revise,
         kAKErrorTreeHandlerBadTreeOwner},
        // Renames need exactly one node.
        {"rename: two nodes", &d,
         [&] {
             // Both nodes belong to the tree that is asked, so their number is the one thing left
             // to refuse.
             return P(d, {Item(d, 1), Item(d, 4)});
         },
         Rename, kAKErrorTreeHandlerBadTreeSelType},
        {"rename: one node of another document's record", &d, [&] { return P(o, {Item(o, 4)}); }, Rename,
         kAKErrorTreeHandlerBadTreeOwner},
        {"rename: one node", &d, [&] { return P(d, {Item(d, 4)}); }, Rename, 0},
        // Copying out: kAKErrorTreeHandlerEmptyTreeSel,
        // kAKErrorTreeHandlerBadTreeOwner, and a read-only tree may be copied
        // from.
        {"copy out: empty selection of another tree", &d, [&] { return P(o, {}); }, CopyOut,
         kAKErrorTreeHandlerEmptyTreeSel},
        {"copy out: another tree's node", &d, [&] { return P(o, {Item(o, 4)}); }, CopyOut,
         kAKErrorTreeHandlerBadTreeOwner},
        {"copy out: read-only tree", &ro, [&] { return P(ro, {Item(ro, 4)}); }, CopyOut, 0},
        // Pastes: kAKErrorTreeHandlerReadOnly, kAKErrorTreeHandlerEmptyPasteboard,
        // kAKErrorTreeHandlerIncompatiblePasteboard.
        {"paste: read-only tree, empty pasteboard", &ro, [&] { return P(ro, {}); }, Paste, kAKErrorTreeHandlerReadOnly},
        {"paste: empty pasteboard, no target", &d, [&] { return P(d, {}); }, Paste, kAKErrorTreeHandlerEmptyPasteboard},
        // Additions: kAKErrorTreeHandlerReadOnly,
        // kAKErrorTreeHandlerNoObjectToAdd, kAKErrorTreeHandlerNoTargetNode,
        // kAKErrorTreeHandlerNoLinkMode, kAKErrorTreeHandlerIncompatibleLink.
        {"add: read-only tree, no object", &ro, [&] { return P(ro, {}); }, Add, kAKErrorTreeHandlerReadOnly},
        {"add: no object, no target", &d, [&] { return P(d, {}); }, Add, kAKErrorTreeHandlerNoObjectToAdd},
        {"add: no target", &d, [&] { return P(d, {}).WithNewObject(Item(d, 6)->GetObject()); }, Add,
         kAKErrorTreeHandlerNoTargetNode},
        {"add: target without link mode", &d,
         [&] { return P(d, {}, Folder(d, "F")).WithNewObject(Item(d, 6)->GetObject()); }, Add,
         kAKErrorTreeHandlerNoLinkMode},
        {"add: a folder into a folder", &d,
         [&] { return P(d, {}, Folder(d, "F"), kAKLinkModeLastChildren).WithNewObject(Folder(d, "G")->GetObject()); },
         Add, kAKErrorTreeHandlerIncompatibleLink},
        {"add of a class: read-only tree", &ro, [&] { return P(ro, {}); }, AddOfClass(TestItem::_Class()),
         kAKErrorTreeHandlerReadOnly},
        {"add of a class: no target", &d, [&] { return P(d, {}); }, AddOfClass(TestItem::_Class()),
         kAKErrorTreeHandlerNoTargetNode},
        {"add of a class: no link mode", &d, [&] { return P(d, {}, Folder(d, "F")); }, AddOfClass(TestItem::_Class()),
         kAKErrorTreeHandlerNoLinkMode},
        {"add of a class: folders into a folder", &d,
         [&] { return P(d, {}, Folder(d, "F"), kAKLinkModeFirstChildren); }, AddOfClass(TestFolder::_Class()),
         kAKErrorTreeHandlerIncompatibleLink},
        {"add of a class: items into a folder", &d, [&] { return P(d, {}, Folder(d, "F"), kAKLinkModeFirstChildren); },
         AddOfClass(TestItem::_Class()), 0},
        // The building blocks.
        {"some selection: read-only only when writable", &ro, [&] { return P(ro, {}); }, HasSel(false),
         kAKErrorTreeHandlerEmptyTreeSel},
        {"target: read-only, another tree", &ro, [&] { return P(o, {}); }, HasTarget(nullptr, true),
         kAKErrorTreeHandlerReadOnly},
        {"target: another tree, no target", &d, [&] { return P(o, {}); }, HasTarget(nullptr, true),
         kAKErrorTreeHandlerBadTreeOwner},
        {"target: of another tree", &d, [&] { return P(d, {}, Folder(o, "F")); }, HasTarget(TestFolder::_Class(), true),
         kAKErrorTreeHandlerBadTreeOwner},
        {"target: none, no class", &d, [&] { return P(d, {}); }, HasTarget(nullptr, true),
         kAKErrorTreeHandlerNoTargetNode},
        {"target: no class", &d, [&] { return P(d, {}, Folder(d, "F")); }, HasTarget(nullptr, true),
         kAKErrorTreeHandlerBadTargetNodeType},
        {"target: an item is no folder", &d, [&] { return P(d, {}, Item(d, 4)); },
         HasTarget(TestFolder::_Class(), true), kAKErrorTreeHandlerBadTargetNodeType},
        {"target: a folder", &ro, [&] { return P(ro, {}, Folder(ro, "F")); }, HasTarget(TestFolder::_Class(), false),
         0},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's text
    // tells which one failed.
    for (Row const& row : rows) {
        AKTreeActionParam const param = row.param();
        EXPECT_EQ(row.check(*row.handler, param), row.expected) << row.what;
    }

    // kAKErrorTreeHandlerEmptyPasteboard and kAKErrorTreeHandlerIncompatiblePasteboard with a store of the caller's.
    EXPECT_EQ(d.CheckPasteFromPasteboard(P(d, {}), &empty, nullptr, nullptr), kAKErrorTreeHandlerEmptyPasteboard);
    // This write has to follow the table, whose row for the empty pasteboard needs the shared one
    // unfilled. ASSERT ends the test if it fails, since the checks below would then judge an empty
    // pasteboard.
    ASSERT_EQ(
        d.GetTree()->WriteTreeSelToCache(&AKTreePasteboard::sShared, AKTreeSelWithNode(d.GetTree(), Folder(d, "G"))),
        0);
    // The pasteboard holds folder G. Item 4 as target takes no children, F as the parent of item 1
    // takes no folders, and this document has no default folder, so every place a paste would try
    // falls away.
    EXPECT_EQ(Paste(d, P(d, {Item(d, 1)}, Item(d, 4), kAKLinkModeLastChildren)),
              kAKErrorTreeHandlerIncompatiblePasteboard)
        << "no folder takes folders";
    EXPECT_FALSE(d.CanPasteFromPasteboard(P(d, {Item(d, 1)}, Item(d, 4), kAKLinkModeLastChildren)));
}

TEST_F(AKTreeHandlerChecksTest, TestsFollowTheirChecks)
{
    MakeDocuments();
    AKTreeHandler& d = *fDoc;
    // One record serves all the questions: item 4 at the top level, to go into F as last child.
    // Checks that need no target, such as those for deleting or renaming, are not disturbed by it.
    AKTreeActionParam const item = P(d, {Item(d, 4)}, Folder(d, "F"), kAKLinkModeLastChildren);
    AKTreeActionParam const root = RootAlone(d);
    EXPECT_TRUE(d.CanBeModified());
    EXPECT_FALSE(fReadOnly->CanBeModified());
    EXPECT_TRUE(d.CanDelete(item));
    EXPECT_FALSE(d.CanDelete(root));
    EXPECT_TRUE(d.CanRename(item));
    EXPECT_TRUE(d.CanCutToPasteboard(item));
    EXPECT_FALSE(d.CanCutToPasteboard(root));
    EXPECT_TRUE(d.CanCopyToPasteboard(item));
    // Nothing has been written to the pasteboard in this test. The record's target F would take
    // items, so the target is not what stands in the way.
    EXPECT_FALSE(d.CanPasteFromPasteboard(item)) << "the pasteboard is empty";
    EXPECT_TRUE(d.CanDuplicate(item));
    EXPECT_FALSE(d.CanDuplicate(root));
    EXPECT_TRUE(d.CanMoveTo(item));
    // Unlike the record above, this one has a target and a link mode, so their absence cannot be
    // the reason for the answer.
    EXPECT_FALSE(d.CanMoveTo(P(d, {Root(d)}, Folder(d, "F"), kAKLinkModeAfter)));
    EXPECT_TRUE(d.CanCopyTo(item));
    // The record has a target that would do, but no new object was put into it.
    EXPECT_FALSE(d.CanAddNewObjects(item));
    EXPECT_TRUE(d.CanReviseObjects(item));
}

// A script can pick node ID 1 through a one-node selection, which the
// selection builders keep as given: every structural edit must refuse it.
TEST_F(AKTreeHandlerChecksTest, TheRootCanBeNeitherRemovedNorDuplicatedNorMoved)
{
    TestTreeHandler& h = NewDocumentHandler();
    AKTree& tree = *h.GetTree();
    // The document gets a default folder, so the first move below, which names no target, is not
    // refused for want of one.
    h.SetDefaultFolder(TestBaseObject::_Class(), Folder(h, "F"));
    TreeSnapshot const before = SnapshotOf(tree);

    AKTreeActionParam param = RootAlone(h);
    // Makes sure the root really is in the selection. Had the builder dropped it, the actions
    // would be refused for an empty selection and the root would go untested.
    ASSERT_EQ(param.GetTreeSel().CountNodes(), 1u);
    EXPECT_EQ(h.DoDelete(param), kAKErrorTreeHandlerBadTreeSelType);
    EXPECT_EQ(h.DoCutToPasteboard(param, nullptr), kAKErrorTreeHandlerBadTreeSelType);
    EXPECT_EQ(h.DoDuplicate(param), kAKErrorTreeHandlerBadTreeSelType);
    EXPECT_EQ(h.DoMoveTo(param), kAKErrorTreeHandlerBadTreeSelType);
    // WithTargetNode changes the record itself and returns it, so from here on param has a target.
    // A proper place to go, after item 4, must not alter the answer.
    EXPECT_EQ(h.DoMoveTo(param.WithTargetNode(Item(h, 4), kAKLinkModeAfter)), kAKErrorTreeHandlerBadTreeSelType);
    // One comparison covers all five attempts, as a change made by any of them would still show
    // here.
    EXPECT_EQ(SnapshotOf(tree), before);
    // A cut both writes to the pasteboard and removes nodes. The refusal has to come before the
    // first of these, or the root would be left on the pasteboard.
    EXPECT_TRUE(AKTreePasteboard::sShared.IsEmpty());
    EXPECT_EQ(h.GetHistory().CountActions(), 0u);
    EXPECT_EQ(param.GetResultFlags(), 0u);
}

TEST_F(AKTreeHandlerChecksTest, AReadOnlyTreeAllowsOnlyCopying)
{
    TestTreeHandler& h = NewDocumentHandler(kAKTreeOptionReadOnly | kAKTreeOptionDeferredDelete);
    AKTree& tree = *h.GetTree();
    // Something to paste, and a past step on record that could be undone.
    AKTreeSelCache store(0);
    // Writing to a store only reads the tree, so it succeeds on a read-only one. With item 4 in
    // the store, the paste row below cannot be refused for having nothing to paste.
    ASSERT_EQ(tree.WriteTreeSelToCache(&store, AKTreeSelWithNode(&tree, Item(h, 4))), 0);
    TreeSnapshot const before = SnapshotOf(tree);

    // Each row gets a record of its own, with a selection and a target that suit a normal
    // document. Results left by one action thus cannot be mistaken for those of the next.
    auto fresh = [&] {
        AKTreeActionParam param = ParamOf(h, {Item(h, 4)});
        param.WithTargetNode(Folder(h, "F"), kAKLinkModeLastChildren);
        return param;
    };
    struct Row {
        char const* what;
        // The record is passed as non-const because the Do methods write their result flags and
        // result selection into it.
        std::function<int(AKTreeActionParam&)> run;
    };
    AKDictionary const info;
    // The row for adding passes a null object on purpose: the read-only state must be reported
    // before the lack of an object. Undo and redo are refused with the same code as the edits.
    Row const rows[] = {
        {"delete", [&](AKTreeActionParam& p) { return h.DoDelete(p); }},
        {"cut", [&](AKTreeActionParam& p) { return h.DoCutToPasteboard(p, nullptr); }},
        {"paste", [&](AKTreeActionParam& p) { return h.DoPasteFromPasteboard(p, &store, AKString()); }},
        {"duplicate", [&](AKTreeActionParam& p) { return h.DoDuplicate(p); }},
        {"move", [&](AKTreeActionParam& p) { return h.DoMoveTo(p); }},
        {"copy to", [&](AKTreeActionParam& p) { return h.DoCopyTo(p); }},
        {"add", [&](AKTreeActionParam& p) { return h.DoAddNewObjects(p.WithNewObject(nullptr)); }},
        {"revise", [&](AKTreeActionParam& p) { return h.DoReviseObjects(p, info, false); }},
        {"undo", [&](AKTreeActionParam& p) { return h.DoUndo(p); }},
        {"redo", [&](AKTreeActionParam& p) { return h.DoRedo(p); }},
    };
    for (Row const& row : rows) {
        AKTreeActionParam param = fresh();
        EXPECT_EQ(row.run(param), kAKErrorTreeHandlerReadOnly) << row.what;
        // A refused action must leave the record's results as they were in a new record, or a
        // caller reading them would take the action for done.
        EXPECT_EQ(param.GetResultFlags(), 0u) << row.what;
        EXPECT_TRUE(param.GetResultTreeSel().IsEmpty()) << row.what;
    }
    EXPECT_EQ(SnapshotOf(tree), before);
    // Start values that differ from the expected ones, -1 against 0 and "x" against an empty name,
    // prove that CanUndo resets its outputs even when the answer is no.
    int commandID = -1;
    AKString name("x");
    EXPECT_FALSE(h.CanUndo(&commandID, &name));
    EXPECT_EQ(commandID, 0);
    EXPECT_TRUE(name.IsEmpty());
    // Both outputs may be null when just the answer is wanted.
    EXPECT_FALSE(h.CanRedo(nullptr, nullptr));

    // Copying out works, to the pasteboard as to a store of the caller's.
    AKTreeActionParam param = fresh();
    // Null again selects the shared pasteboard, which is why the object count is read from
    // AKTreePasteboard::sShared two lines on.
    EXPECT_EQ(h.DoCopyToPasteboard(param, nullptr), 0);
    EXPECT_EQ(param.GetResultFlags(), 0x1001u);
    EXPECT_EQ(AKTreePasteboard::sShared.GetObjectCount(), 1u);
    EXPECT_EQ(SnapshotOf(tree), before);
}

// --- Target resolution ---

TEST_F(AKTreeHandlerChecksTest, MovesAndCopiesWithoutTargetGoToTheDefaultFolderAsLastChildren)
{
    TestTreeHandler& h = NewDocumentHandler();
    h.SetDefaultFolder(TestItem::_Class(), Folder(h, "G"));
    // This entry is made with true as third argument, like the one that answers pastes in a later
    // test. Moves and copies ask with forPaste false and must not end up in F.
    h.SetDefaultFolder(TestBaseObject::_Class(), Folder(h, "F"), true);

    AKNode* target = nullptr;
    AKLinkMode mode = kAKLinkModeNone;
    AKTreeActionParam param = ParamOf(h, {Item(h, 4), Item(h, 6)});
    EXPECT_EQ(h.CheckMoveTo(param, &target, &mode), 0);
    EXPECT_EQ(target, Folder(h, "G"));
    EXPECT_EQ(mode, kAKLinkModeLastChildren);
    ASSERT_EQ(h.Questions().size(), 1u);
    EXPECT_EQ(h.Questions()[0].objectClass, TestItem::_Class()) << "the selection's common base class";
    EXPECT_FALSE(h.Questions()[0].forPaste);

    // The move check has left G in target. Without the reset, a copy check that wrote nothing
    // would still seem to give the right folder.
    target = nullptr;
    EXPECT_EQ(h.CheckCopyTo(param, &target, &mode), 0);
    EXPECT_EQ(target, Folder(h, "G"));
    EXPECT_FALSE(h.Questions().back().forPaste);

    // The record's own target comes first; the default folder is not asked.
    h.ClearQuestions();
    param.WithTargetNode(Item(h, 2), kAKLinkModeBefore);
    EXPECT_EQ(h.CheckCopyTo(param, &target, &mode), 0);
    EXPECT_EQ(target, Item(h, 2));
    EXPECT_EQ(mode, kAKLinkModeBefore);
    EXPECT_TRUE(h.Questions().empty());

    // Without a default folder for the class: kAKErrorTreeHandlerNoTargetNode, the outputs null and 2.
    AKTreeActionParam folders = ParamOf(h, {Folder(h, "G")});
    // Target and mode still hold item 2 and kAKLinkModeBefore from the check above, so the values
    // expected next must have been written by this call. G is a folder, and the default for moves
    // was set for items.
    EXPECT_EQ(h.CheckMoveTo(folders, &target, &mode), kAKErrorTreeHandlerNoTargetNode);
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(mode, kAKLinkModeLastChildren);
    EXPECT_FALSE(h.CanCopyTo(folders));

    // And the move lands there.
    AKTreeActionParam items = ParamOf(h, {Item(h, 4), Item(h, 6)});
    EXPECT_EQ(h.DoMoveTo(items), 0);
    // G held item 5 alone. Items 4 and 6 leave the top level and follow it in the order of the
    // selection, while F keeps its three.
    EXPECT_EQ(Shape(*h.GetTree()), "F[1,2,3],G[5,4,6]");
}

TEST_F(AKTreeHandlerChecksTest, TheMoveCheckGivesTheTreesTargetAndClearsItOnTheTreesRefusal)
{
    MakeDocuments();
    AKTreeHandler& d = *fDoc;
    AKNode* target = nullptr;
    AKLinkMode mode = kAKLinkModeNone;

    // Before one of its own nodes: before the first unselected brother.
    EXPECT_EQ(d.CheckMoveTo(P(d, {Item(d, 1), Item(d, 2)}, Item(d, 2), kAKLinkModeBefore), &target, &mode), 0);
    EXPECT_EQ(target, Item(d, 3));
    EXPECT_EQ(mode, kAKLinkModeBefore);

    // A refusal after the resolution still tells the target found.
    EXPECT_EQ(d.CheckMoveTo(P(d, {Item(d, 4)}, Item(d, 6), kAKLinkModeLastChildren), &target, &mode),
              kAKErrorTreeHandlerIncompatibleLink);
    EXPECT_EQ(target, Item(d, 6));
    EXPECT_EQ(mode, kAKLinkModeLastChildren);

    // The tree's refusal clears them; so do the refusals before resolution.
    EXPECT_EQ(fNests->CheckMoveTo(P(*fNests, {Nest("A")}, Nest("B"), kAKLinkModeBefore), &target, &mode),
              kAKErrorTreeHandlerCantMoveTreeSel);
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(mode, kAKLinkModeNone);
    // A value other than null is put in first, because the check before has already cleared the
    // target and a call that wrote nothing would pass unnoticed.
    target = Item(d, 1);
    EXPECT_EQ(d.CheckMoveTo(P(d, {}, Item(d, 6), kAKLinkModeAfter), &target, &mode), kAKErrorTreeHandlerEmptyTreeSel);
    EXPECT_EQ(target, nullptr);
}

TEST_F(AKTreeHandlerChecksTest, APasteFallsBackFromTheTargetToTheCommonParentToTheDefaultFolder)
{
    MakeDocuments();
    TestTreeHandler& d = *fDoc;
    AKTree& tree = *d.GetTree();
    // Items on the pasteboard.
    ASSERT_EQ(tree.WriteTreeSelToCache(nullptr, AKTreeSelWithNodes(&tree, NodesOf({Item(d, 4), Item(d, 6)}))), 0);
    d.SetDefaultFolder(TestItem::_Class(), Folder(d, "G"), true);

    struct Row {
        char const* what;
        AKTreeActionParam param;
        AKNode* expected;
        bool asksDefault;
    };
    // In the first row item 5 lies in G, yet the paste goes to F since the record's target is
    // tried before the parent, and the mode given is replaced. Items 1 and 5 lie in F and G and so
    // share no parent, which leaves the default folder. The last row selects nothing, so there is
    // no parent to try either.
    Row const rows[] = {
        {"the record's target takes items", P(d, {Item(d, 5)}, Folder(d, "F"), kAKLinkModeBefore), Folder(d, "F"),
         false},
        {"the target takes nothing: the selection's parent",
         P(d, {Item(d, 1), Item(d, 2)}, Item(d, 4), kAKLinkModeAfter), Folder(d, "F"), false},
        {"no target: the selection's parent", P(d, {Item(d, 5)}), Folder(d, "G"), false},
        {"the target takes nothing: the parent, here the root", P(d, {Item(d, 4)}, Item(d, 6)), Root(d), false},
        {"no common parent: the default folder", P(d, {Item(d, 1), Item(d, 5)}, Item(d, 6)), Folder(d, "G"), true},
        {"a target of another document is passed over", P(d, {}, Folder(*fOther, "F"), kAKLinkModeLastChildren),
         Folder(d, "G"), true},
    };
    for (Row const& row : rows) {
        // Without this, a question logged for an earlier row would make a later one seem to ask
        // for the default folder.
        d.ClearQuestions();
        AKNode* target = nullptr;
        AKLinkMode mode = kAKLinkModeNone;
        EXPECT_EQ(d.CheckPasteFromPasteboard(row.param, nullptr, &target, &mode), 0) << row.what;
        EXPECT_EQ(target, row.expected) << row.what;
        EXPECT_EQ(mode, kAKLinkModeLastChildren) << row.what << ": always as last children";
        // The default folder may be asked for only once target and parent have failed. G is also
        // the parent in the third row, so the node alone would not tell which way it was found.
        EXPECT_EQ(!d.Questions().empty(), row.asksDefault) << row.what;
        if (!d.Questions().empty()) {
            EXPECT_TRUE(d.Questions().back().forPaste) << row.what;
            EXPECT_EQ(d.Questions().back().objectClass, TestItem::_Class()) << row.what << ": the store's class";
        }
    }

    // Folders fit nowhere but under the root, which is no one's parent here.
    ASSERT_EQ(tree.WriteTreeSelToCache(nullptr, AKTreeSelWithNode(&tree, Folder(d, "G"))), 0);
    AKNode* target = Item(d, 1);
    AKLinkMode mode = kAKLinkModeNone;
    // Item 6 takes nothing, F as the parent of item 1 takes no folders, and the default folder was
    // set for items. With no candidate left the paste is refused and the target, set to item 1
    // beforehand, comes back null.
    EXPECT_EQ(d.CheckPasteFromPasteboard(P(d, {Item(d, 1)}, Item(d, 6)), nullptr, &target, &mode),
              kAKErrorTreeHandlerIncompatiblePasteboard);
    EXPECT_EQ(target, nullptr);
    // A catch-all folder that cannot take them does not help either...
    d.SetCatchAllFolder(Folder(d, "F"));
    EXPECT_EQ(d.CheckPasteFromPasteboard(P(d, {Item(d, 1)}), nullptr, &target, &mode),
              kAKErrorTreeHandlerIncompatiblePasteboard);
    // ...the root can.
    d.SetCatchAllFolder(Root(d));
    EXPECT_EQ(d.CheckPasteFromPasteboard(P(d, {Item(d, 1)}), nullptr, &target, &mode), 0);
    EXPECT_EQ(target, Root(d));
}

}  // namespace
