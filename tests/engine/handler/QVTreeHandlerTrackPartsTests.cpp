// Track-part edits of the engine tree handler: the selection checks, every
// per-track edit recorded as one undo step that undo and redo replay to the
// byte, the ranges selected after each direction, the pasteboard road (copy,
// cut, paste with its modes), moves and copies between tracks, extraction,
// the handler's own paste and the selection descriptions.

#include "foundation/system/AKStatus.h"
#include "foundation/text/AKTextForms.h"
#include "tree/selection/AKTreeSelWithNode.h"
#include "tests/engine/handler/TrackPartTestFixtures.h"
#include "tests/engine/objects/SequenceTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the tree handler's track-part operations on a small standard document and checks the
// outcome on several levels: status codes, a compact text of each track's zones, the bytes of the
// whole tree, the undo history and the resulting selection. Most tests follow one path: build an
// action parameter from objects and a time range, take a byte snapshot, run the edit, compare
// zones, then undo and compare with the snapshot. The pasteboard is shared by the whole process,
// so the fixture clears it before loading the document. In the zone texts "2:0-1*2" is player 2
// from 0 to 1 s stretched to twice its length, a factor of -1 is a reversed zone and "s1" is one
// second of silence.
bool SameRange(AKTimeIntv a, AKTimeIntv b)
{
    return std::fabs(a.beg - b.beg) < 1e-9 && std::fabs(a.end - b.end) < 1e-9;
}

// Turns a selection's range into text for failure messages. A selection without a range gives
// "none", so it can't be mistaken for a range of no length such as [0, 0].
std::string RangeText(AKTreeSel const& selection)
{
    if (!selection.HasTimeSel())
        return "none";
    return "[" + zonefixtures::Number(selection.GetTimeRange().beg) + ", " +
           zonefixtures::Number(selection.GetTimeRange().end) + "]";
}

// Googletest builds a new fixture object for each test, so tree and undo history start afresh
// every time. Only process-wide state, such as the shared pasteboard and the preferences, can leak
// from one test into the next.
class TrackPartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared pasteboard is static and outlives the fixture, so what an earlier test copied
        // would still be there without this call.
        AKTreePasteboard::sShared.Clear();
        doc.LoadStandard();
    }
    TrackPartDoc doc;
};

// --- Checks ---

TEST_F(TrackPartTest, ChecksResolveTheSelectionToOneSequence)
{
    QVObjectSequence* const intro = doc.Sequence(0);
    AKObject* lead = nullptr;
    // Looks for a player among the direct children of the sequence node, to have an object that is
    // neither a sequence nor a track. There is no break, so the last one found is used.
    for (AKNode* node = intro->GetNodeOwner()->GetSub(); node != nullptr; node = node->GetNext())
        if (node->GetObject()->IsKindOfT<QVObjectAtomic>())
            lead = node->GetObject();
    ASSERT_NE(lead, nullptr);

    // Expected statuses of two checks on the same selection. They part only where the range is
    // empty or absent: cutting needs a range with some length, inserting silence doesn't.
    struct Case {
        char const* what;
        std::vector<AKObject*> objects;
        AKTimeIntv range;
        bool withRange;
        int cut;
        int silent;
    };
    // The selection must resolve to tracks of a single sequence. Tracks of two sequences, or a
    // player anywhere in the selection, give -689 from both checks. An empty selection gives -688
    // from both, even with a valid range.
    std::vector<Case> const cases = {
        {"one sequence", {intro}, {1, 2}, true, 0, 0},
        {"two tracks of one sequence", {doc.Track(0, 0), doc.Track(0, 2)}, {1, 2}, true, 0, 0},
        {"tracks of two sequences", {doc.Track(0, 0), doc.Track(1, 0)}, {1, 2}, true, -689, -689},
        {"a track and a player", {doc.Track(0, 0), lead}, {1, 2}, true, -689, -689},
        {"a player", {lead}, {1, 2}, true, -689, -689},
        {"zero-length range", {intro}, {2, 2}, true, -688, 0},
        {"no range", {intro}, {0, 0}, false, -688, 0},
        {"nothing", {}, {1, 2}, true, -688, -688},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        AKTreeActionParam const param = doc.Selecting(c.objects, c.range, c.withRange);
        EXPECT_EQ(doc.handler.CheckTrackPartCut(param), c.cut);
        EXPECT_EQ(doc.handler.CheckTrackPartSilent(param), c.silent);
    }
    // Selecting the sequence itself stands for all its tracks, so three tracks come back although
    // none of them was selected.
    QVObjectTrackArray tracks;
    EXPECT_EQ(QVTreeSel_ResolveSequenceAndTracks(doc.Selecting({intro}, {1, 2}).GetTreeSel(), &tracks, false), intro);
    EXPECT_EQ(tracks.Count(), 3u);

    AKUIntArray indexes;
    EXPECT_EQ(QVTreeSel_ResolveSequenceAndTracksWithIndexes(
                  doc.Selecting({doc.Track(0, 0), doc.Track(0, 2)}, {1, 2}).GetTreeSel(), &indexes, false),
              intro);
    ASSERT_EQ(indexes.Count(), 2u);
    // The indexes are positions within the sequence, not within the selection: the second selected
    // track gives 2, not 1.
    EXPECT_EQ(indexes[0], 0u);
    EXPECT_EQ(indexes[1], 2u);
    // For a selected sequence the index list stays empty, unlike the track list above. The array
    // still held two entries from the previous call, so the zero also shows that the call clears
    // it.
    QVTreeSel_ResolveSequenceAndTracksWithIndexes(doc.Selecting({intro}, {1, 2}).GetTreeSel(), &indexes, false);
    EXPECT_EQ(indexes.Count(), 0u);
}

TEST_F(TrackPartTest, MoveOrCopyNeedsASequenceOrTrackTarget)
{
    // One parameter is checked three times while only its target changes: no target, then a
    // folder, then a track. The first two are refused with the same status, so a folder counts as
    // no target at all.
    AKTreeActionParam param = doc.Selecting({doc.Track(0, 0)}, {0, 1});
    EXPECT_EQ(doc.handler.CheckTrackPartMoveOrCopy(param), kAKErrorTreeHandlerNoTargetNode);
    param.WithTargetObject(doc.handler.GetFolderCursor(), kAKLinkModeLastChildren);
    EXPECT_EQ(doc.handler.CheckTrackPartMoveOrCopy(param), kAKErrorTreeHandlerNoTargetNode);
    param.WithTargetObject(doc.Track(1, 0), kAKLinkModeLastChildren);
    EXPECT_EQ(doc.handler.CheckTrackPartMoveOrCopy(param), 0);
    // The target is valid here, which leaves the range from 1 to 1 as the only cause of the
    // refusal.
    AKTreeActionParam empty = doc.Selecting({doc.Track(0, 0)}, {1, 1});
    empty.WithTargetObject(doc.Sequence(1), kAKLinkModeLastChildren);
    EXPECT_EQ(doc.handler.CheckTrackPartMoveOrCopy(empty), kAKErrorTreeHandlerEmptyTreeSel);
}

// --- Per-track edits: one undo step, replayed to the byte ---

struct EditCase {
    // One edit and what it must leave behind. The done range is expected after the edit and again
    // after redo, the undone range after undo, and the two often differ: scaling 1-2 by 2 selects
    // 1-3, and undo goes back to 1-2.
    char const* what;
    std::function<int(QVTreeHandler&, AKTreeActionParam&)> run;
    AKTimeIntv range;
    AKTimeIntv done;
    AKTimeIntv undone;
    // Zones of A, B, C afterwards.
    char const* after;
};

TEST_F(TrackPartTest, EveryEditOfASelectedSequenceUndoesAndRedoesExactly)
{
    // A = 1 2, B = 3, C = 4 5 6, one second each; the selection names the
    // sequence, so the revision must record its tracks. Parts beyond a
    // track's end are padded with silence (Sequence.TreatExtraIntv).
    std::vector<EditCase> const cases = {
        {"delete",
         [](QVTreeHandler& h, AKTreeActionParam& p) { return h.DoTrackPartDelete(p); },
         {1, 2},
         {0, 0},
         {1, 2},
         "1:0-1 | 3:0-1 | 4:0-1 6:0-1"},
        {"duplicate",
         [](QVTreeHandler& h, AKTreeActionParam& p) { return h.DoTrackPartDuplicate(p); },
         {1, 2},
         {2, 3},
         {1, 2},
         "1:0-1 2:0-1 2:0-1 | 3:0-1 s2 | 4:0-1 5:0-1 5:0-1 6:0-1"},
        {"reset",
         [](QVTreeHandler& h, AKTreeActionParam& p) { return h.DoTrackPartReset(p); },
         {1, 2},
         {0, 0},
         {0, 3},
         " |  | "},
        {"crop in place",
         [](QVTreeHandler& h, AKTreeActionParam& p) { return h.DoTrackPartCrop(p, true); },
         {1, 2},
         {1, 2},
         {1, 2},
         "s1 2:0-1 | 3:0-1 | s1 5:0-1 s1"},
        {"crop",
         [](QVTreeHandler& h, AKTreeActionParam& p) { return h.DoTrackPartCrop(p, false); },
         {1, 2},
         {0, 1},
         {1, 2},
         "2:0-1 | 3:0-1 | 5:0-1"},
        {"scale",
         [](QVTreeHandler& h, AKTreeActionParam& p) { return h.DoTrackPartScale(p, 2.0); },
         {1, 2},
         {1, 3},
         {1, 2},
         "1:0-1 2:0-1*2 | 3:0-1 s2 | 4:0-1 5:0-1*2 6:0-1"},
        {"reverse",
         [](QVTreeHandler& h, AKTreeActionParam& p) { return h.DoTrackPartReverse(p); },
         {0, 2},
         {0, 2},
         {0, 2},
         "2:0-1*-1 1:0-1*-1 | s1 3:0-1*-1 | 5:0-1*-1 4:0-1*-1 6:0-1"},
        {"erase",
         [](QVTreeHandler& h, AKTreeActionParam& p) { return h.DoTrackPartErase(p); },
         {1, 2},
         {1, 2},
         {1, 2},
         "1:0-1 s1 | 3:0-1 s1 | 4:0-1 s1 6:0-1"},
        {"silence inserted at 1",
         [](QVTreeHandler& h, AKTreeActionParam& p) { return h.DoTrackPartSilent(p, kQVInsertModeAt, 1.0, 0.5); },
         {0, 0},
         {1, 1.5},
         {0, 0},
         "1:0-1 s0.5 2:0-1 | 3:0-1 s0.5 | 4:0-1 s0.5 5:0-1 6:0-1"},
    };
    // Taken once for all cases. Each case must bring the tree back to exactly these bytes, since
    // the next one starts from it.
    std::vector<unsigned char> const before = TrackPartTreeBytes(doc.tree);
    std::string const zonesBefore = doc.AllZones();
    for (EditCase const& c : cases) {
        SCOPED_TRACE(c.what);
        AKTreeActionParam param = doc.Selecting({doc.Sequence(0)}, c.range);
        ASSERT_EQ(c.run(doc.handler, param), 0);
        EXPECT_TRUE(param.HasResultFlags(kAKTreeActionRevised));
        EXPECT_TRUE(SameRange(param.GetResultTreeSel().GetTimeRange(), c.done)) << RangeText(param.GetResultTreeSel());
        EXPECT_EQ(param.GetResultTreeSel().GetObjects().Count(), 1u) << "the input selection comes back";
        std::string const edited = doc.AllZones();
        // Sequences are separated by " || " in the text, so cutting at the first separator leaves
        // the tracks of the edited sequence alone.
        EXPECT_EQ(edited.substr(0, edited.find(" || ")), c.after);
        // Kept before the undo, as the redo further down must reproduce these very bytes.
        std::vector<unsigned char> const after = TrackPartTreeBytes(doc.tree);
        AKString label;
        ASSERT_TRUE(doc.handler.CanUndo(nullptr, &label));

        // Undo reports its selection through a parameter of its own, so the range checked below
        // can't be one left over from the edit.
        AKTreeActionParam undone(&doc.tree);
        ASSERT_EQ(doc.Undo(&undone), 0);
        EXPECT_EQ(TrackPartTreeBytes(doc.tree), before);
        EXPECT_EQ(doc.AllZones(), zonesBefore);
        EXPECT_TRUE(SameRange(undone.GetResultTreeSel().GetTimeRange(), c.undone))
            << RangeText(undone.GetResultTreeSel());

        AKTreeActionParam redone(&doc.tree);
        ASSERT_EQ(doc.Redo(&redone), 0);
        EXPECT_EQ(TrackPartTreeBytes(doc.tree), after);
        EXPECT_TRUE(SameRange(redone.GetResultTreeSel().GetTimeRange(), c.done));
        // The second undo puts the tree back for the next case. The assertion after it ends the
        // test if that fails, because every later case would then be compared with a wrong
        // starting state.
        ASSERT_EQ(doc.Undo(), 0);
        ASSERT_EQ(TrackPartTreeBytes(doc.tree), before);
    }
}

TEST_F(TrackPartTest, ExperimentalTransformsUndoExactlyAndSelectTheUnionOfTheirResults)
{
    std::vector<unsigned char> const before = TrackPartTreeBytes(doc.tree);
    // Guards against a loop that proves nothing: a transform may leave the tree alone and still
    // return 0, and if all of them did so no undo would ever be tested.
    bool someRevised = false;
    for (unsigned int transform :
         {kQVTrackPartZxperScale, kQVTrackPartZxperRepeat, kQVTrackPartZxperMingle, kQVTrackPartZxperStretch}) {
        SCOPED_TRACE(transform);
        AKTreeActionParam param = doc.Selecting({doc.Sequence(0)}, {0, 2});
        ASSERT_EQ(doc.handler.DoTrackPartZxperN(param, AKDictionary(), transform), 0);
        // Without the revised flag there is no step to undo, so the bytes must be unchanged and
        // the undo below is skipped.
        if (!param.HasResultFlags(kAKTreeActionRevised)) {
            EXPECT_EQ(TrackPartTreeBytes(doc.tree), before);
            continue;
        }
        someRevised = true;
        AKTimeIntv const done = param.GetResultTreeSel().GetTimeRange();
        // Unlike the plain edits, no exact range is expected here, only one that has some length.
        EXPECT_LT(done.beg, done.end);
        ASSERT_EQ(doc.Undo(), 0);
        EXPECT_EQ(TrackPartTreeBytes(doc.tree), before);
    }
    EXPECT_TRUE(someRevised);
    // Transform numbers outside the known ones must be refused before anything in the tree
    // changes; the byte comparison after the loop covers all three calls at once.
    for (unsigned int const unknown : {0u, kQVTrackPartZxperStretch + 1, 9u}) {
        AKTreeActionParam param = doc.Selecting({doc.Sequence(0)}, {0, 2});
        EXPECT_EQ(doc.handler.DoTrackPartZxperN(param, AKDictionary(), unknown), kAKErrorTreeHandlerBadTreeSelType)
            << unknown;
    }
    EXPECT_EQ(TrackPartTreeBytes(doc.tree), before);
}

TEST_F(TrackPartTest, EditsThatChangeNothingRecordNothing)
{
    unsigned int const steps = doc.UndoSteps();
    // Past the end of every track: nothing to delete.
    AKTreeActionParam param = doc.Selecting({doc.Sequence(0)}, {10, 11});
    // Deleting nothing is a success, not an error. That nothing happened shows only in the empty
    // result flags and the unchanged number of steps, so a caller that looks at the status alone
    // can't tell.
    EXPECT_EQ(doc.handler.DoTrackPartDelete(param), 0);
    EXPECT_EQ(doc.UndoSteps(), steps);
    EXPECT_EQ(param.GetResultFlags(), 0u);
}

TEST_F(TrackPartTest, SilenceModesNeedATimeOrARange)
{
    struct Case {
        int mode;
        double time;
        double duration;
        bool withRange;
        int status;
    };
    // Insertion at a time needs a time that isn't negative and a duration above zero. The default
    // and replace modes take their place from a range, which none of these cases has. Prepend and
    // append find their own place and need only the duration.
    Case const cases[] = {
        {kQVInsertModeAt, -1.0, 1.0, false, kQVErrorGandlerWrongOption},
        {kQVInsertModeAt, 1.0, 0.0, false, kQVErrorGandlerWrongOption},
        {kQVInsertModeDefault, 0.0, 0.0, false, kQVErrorGandlerWrongOption},
        {kQVInsertModeReplace, 0.0, 0.0, false, kQVErrorGandlerWrongOption},
        {kQVInsertModePrepend, 0.0, 1.0, false, 0},
        {kQVInsertModeAppend, 0.0, 1.0, false, 0},
    };
    // The cases run on the same track without an undo in between. The refused ones must leave it
    // untouched and the last two add up, which gives the zones checked after the loop.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        AKTreeActionParam param = doc.Selecting({doc.Track(0, 1)}, {1, 2}, c.withRange);
        EXPECT_EQ(doc.handler.DoTrackPartSilent(param, c.mode, c.time, c.duration), c.status);
    }
    // Prepended then appended to B (3): silence at both ends.
    EXPECT_EQ(doc.Zones(0, 1), "s1 3:0-1 s1");
}

// Calls the time computation directly, without handler action or pasteboard, so it builds its own
// document instead of using the fixture.
TEST(TrackPartInsertTime, ModesGiveTheirTimes)
{
    TrackPartDoc doc;
    doc.LoadStandard();
    QVObjectSequence* const intro = doc.Sequence(0);
    // A user time of 5 with a span of 2 is a window around that time, from 4 to 6. The two span
    // modes below return those edges.
    intro->LowSetUserTimeAndSpan(5.0, 2.0, false);
    QVObjectTrackArray all;
    QVObject_ResolveSequenceAndTracks(intro, &all, false);
    QVObjectTrackArray one;
    one.Push(doc.Track(0, 1));
    EXPECT_EQ(QVInsertMode_ComputeInsertTime(kQVInsertModePrepend, intro, all, false), 0.0);
    // Append depends on the tracks passed in, not on the whole sequence: B alone ends at 1, while
    // all three tracks end at 3 because of C.
    EXPECT_EQ(QVInsertMode_ComputeInsertTime(kQVInsertModeAppend, intro, one, false), 1.0);
    EXPECT_EQ(QVInsertMode_ComputeInsertTime(kQVInsertModeAppend, intro, all, false), 3.0);
    EXPECT_EQ(QVInsertMode_ComputeInsertTime(kQVInsertModePrependToSpan, intro, all, false), 4.0);
    EXPECT_EQ(QVInsertMode_ComputeInsertTime(kQVInsertModeAppendToSpan, intro, all, false), 6.0);
    // A result of -1 means that the mode gives no time by itself. Insertion at a time and
    // replacement get theirs from the caller or the range, and a span mode without a sequence has
    // no span to read.
    EXPECT_EQ(QVInsertMode_ComputeInsertTime(kQVInsertModeAt, intro, all, false), -1.0);
    EXPECT_EQ(QVInsertMode_ComputeInsertTime(kQVInsertModeReplace, intro, all, false), -1.0);
    EXPECT_EQ(QVInsertMode_ComputeInsertTime(kQVInsertModePrependToSpan, nullptr, all, false), -1.0);
}

// --- Pasteboard ---

TEST_F(TrackPartTest, CopyLeavesTheHistoryAndFillsThePasteboardWithOneSequence)
{
    std::vector<unsigned char> const before = TrackPartTreeBytes(doc.tree);
    unsigned int const steps = doc.UndoSteps();
    AKTreeActionParam param = doc.Selecting({doc.Track(0, 0), doc.Track(0, 2)}, {1, 2});
    // A null store stands for the shared pasteboard, which the checks below then read.
    ASSERT_EQ(doc.handler.DoTrackPartCopy(param, nullptr), 0);
    // The flags say done and pasteboard but not revised, in line with the unchanged number of undo
    // steps.
    EXPECT_EQ(param.GetResultFlags(), kAKTreeActionDone | kAKTreeActionPasteboard);
    EXPECT_EQ(doc.UndoSteps(), steps);
    EXPECT_FALSE(doc.handler.CanUndo(nullptr, nullptr));
    // Copying must leave nothing behind in the temp folder, nor add a sequence to the document's
    // list.
    EXPECT_EQ(doc.handler.GetFolderTempNode()->GetSub(), nullptr);
    EXPECT_EQ(doc.handler.GetFLSequences().Count(), 2u);
    ASSERT_EQ(AKTreePasteboard::sShared.GetObjectCount(), 1u);
    EXPECT_TRUE(AKTreePasteboard::sShared.GetCommonBaseClass()->IsKindOfClass(QVObjectSequence::_Class()));

    // The handler's paste files the sequence in the sequence folder.
    AKTreeActionParam paste(&doc.tree);
    paste.WithTargetNode(doc.handler.GetFolderSequenceNode(), kAKLinkModeLastChildren);
    ASSERT_EQ(doc.handler.DoPasteFromPasteboard(paste, nullptr, AKString()), 0);
    // The list of sequences is brought up to date before it is counted or indexed. The other tests
    // that count sequences after an edit do the same.
    doc.handler.SynchronizeFLFastLinks();
    ASSERT_EQ(doc.handler.GetFLSequences().Count(), 3u);
    EXPECT_STREQ(doc.Sequence(2)->akmGetName().c_str(), "Intro Copy");
    // The last " || " stands before the newest sequence, and adding 4 skips the separator itself.
    // Both tracks start at 0 although their parts were taken from 1-2.
    EXPECT_EQ(doc.AllZones().substr(doc.AllZones().rfind(" || ") + 4), "2:0-1 | 5:0-1");
    AKString label;
    ASSERT_TRUE(doc.handler.CanUndo(nullptr, &label));
    EXPECT_STREQ(label.c_str(), "Paste");
    ASSERT_EQ(doc.Undo(), 0);
    EXPECT_EQ(TrackPartTreeBytes(doc.tree), before);
}

TEST_F(TrackPartTest, CutCopiesThenDeletesInOneStep)
{
    std::vector<unsigned char> const before = TrackPartTreeBytes(doc.tree);
    AKTreeActionParam param = doc.Selecting({doc.Track(0, 0)}, {0, 1});
    ASSERT_EQ(doc.handler.DoTrackPartCut(param, nullptr), 0);
    EXPECT_EQ(doc.Zones(0, 0), "2:0-1");
    EXPECT_EQ(AKTreePasteboard::sShared.GetObjectCount(), 1u);
    ASSERT_EQ(doc.Undo(), 0);
    EXPECT_EQ(TrackPartTreeBytes(doc.tree), before);
    // The document was freshly loaded, so an empty history after one undo proves that the copy and
    // the deletion made a single step.
    EXPECT_FALSE(doc.handler.CanUndo(nullptr, nullptr));
}

// Whatever copies one sequence to the pasteboard leaves the end its tracks
// reach, the length a paste of it inserts, for a paste checked before it
// runs: the generic Copy and Cut of a whole sequence (the menu's, the
// keys', the scripts' and the C-style words all run them) as well as a copy
// of track parts. Anything else on the pasteboard has no length.
TEST_F(TrackPartTest, EveryCopyOfOneSequenceLeavesItsLengthWithThePasteboard)
{
    // One way of filling the pasteboard and the length it must leave there; -1 means that the
    // content has no length.
    struct Door {
        char const* name;
        std::function<int()> copy;
        double length;
    };
    // Builds a selection of whole objects without any time range, as the generic copy and cut take
    // it.
    auto const objects = [&](std::vector<AKObject*> const& list) {
        AKTreeActionParam param(&doc.tree);
        ATObjectArray<AKObject> array;
        for (AKObject* object : list)
            array.Push(object);
        param.WithTreeObjects(array);
        return param;
    };
    // The order matters. The cut removes Coda from the document, so it has to follow the case that
    // copies both sequences. A case with a length stands between those without one, so a value
    // left over from the previous copy would show.
    Door const doors[] = {
        {"Copy of Intro",
         [&] {
             AKTreeActionParam p = objects({doc.Sequence(0)});
             return doc.handler.DoCopyToPasteboard(p, nullptr);
         },
         3.0},
        {"Copy of a player",
         [&] {
             AKTreeActionParam p = objects({doc.handler.GetFLPlayers()[0]});
             return doc.handler.DoCopyToPasteboard(p, nullptr);
         },
         -1.0},
        {"track-part copy of Intro over 1-2 s",
         [&] {
             AKTreeActionParam p = doc.Selecting({doc.Sequence(0)}, {1, 2});
             return doc.handler.DoTrackPartCopy(p, nullptr);
         },
         1.0},
        {"Copy of both sequences",
         [&] {
             AKTreeActionParam p = objects({doc.Sequence(0), doc.Sequence(1)});
             return doc.handler.DoCopyToPasteboard(p, nullptr);
         },
         -1.0},
        {"Copy of a track",
         [&] {
             AKTreeActionParam p = objects({doc.Track(0, 2)});
             return doc.handler.DoCopyToPasteboard(p, nullptr);
         },
         -1.0},
        {"Cut of Coda",
         [&] {
             AKTreeActionParam p = objects({doc.Sequence(1)});
             return doc.handler.DoCutToPasteboard(p, nullptr);
         },
         1.0},
    };
    for (Door const& door : doors) {
        SCOPED_TRACE(door.name);
        ASSERT_EQ(door.copy(), 0);
        EXPECT_EQ(AKTreePasteboard::sShared.GetContentDuration(), door.length);
    }
    // Into a store of its own, the shared pasteboard kept as it was.
    AKTreeSelCache store;
    AKTreeActionParam intro = objects({doc.Sequence(0)});
    ASSERT_EQ(doc.handler.DoCopyToPasteboard(intro, &store), 0);
    EXPECT_EQ(store.GetContentDuration(), 3.0);
    // Still the 1 s from cutting Coda, the last entry of the loop, not the 3 s that just went into
    // the separate store.
    EXPECT_EQ(AKTreePasteboard::sShared.GetContentDuration(), 1.0);
}

TEST_F(TrackPartTest, PasteCyclesTheSourceTracksOverTheTargets)
{
    // The two source tracks hold 1 and 3. Pasted over three targets they are dealt out in turn, so
    // the third target starts again with the first source: A gets 1, B gets 3, C gets 1.
    AKTreeActionParam copy = doc.Selecting({doc.Track(0, 0), doc.Track(0, 1)}, {0, 1});
    ASSERT_EQ(doc.handler.DoTrackPartCopy(copy, nullptr), 0);
    // Taken after the copy, so that it is the paste alone which undo and redo have to reproduce.
    std::vector<unsigned char> const before = TrackPartTreeBytes(doc.tree);

    AKTreeActionParam paste = doc.Selecting({doc.Sequence(0)}, {0, 0}, false);
    ASSERT_EQ(doc.handler.DoTrackPartPaste(paste, kQVInsertModeAt, 0.0, nullptr), 0);
    EXPECT_EQ(doc.Zones(0, 0), "1:0-1 1:0-1 2:0-1");
    EXPECT_EQ(doc.Zones(0, 1), "3:0-1 3:0-1");
    EXPECT_EQ(doc.Zones(0, 2), "1:0-1 4:0-1 5:0-1 6:0-1");
    EXPECT_TRUE(SameRange(paste.GetResultTreeSel().GetTimeRange(), {0, 1}));
    // The paste must clear away whatever it placed in the temp folder, and the pasted sequence
    // must not turn up as a third one in the document.
    EXPECT_EQ(doc.handler.GetFolderTempNode()->GetSub(), nullptr);
    doc.handler.SynchronizeFLFastLinks();
    EXPECT_EQ(doc.handler.GetFLSequences().Count(), 2u);
    std::vector<unsigned char> const after = TrackPartTreeBytes(doc.tree);
    ASSERT_EQ(doc.Undo(), 0);
    EXPECT_EQ(TrackPartTreeBytes(doc.tree), before);
    ASSERT_EQ(doc.Redo(), 0);
    EXPECT_EQ(TrackPartTreeBytes(doc.tree), after);
}

TEST_F(TrackPartTest, PasteModesReplaceAndAppend)
{
    AKTreeActionParam copy = doc.Selecting({doc.Track(1, 0)}, {0, 1});
    ASSERT_EQ(doc.handler.DoTrackPartCopy(copy, nullptr), 0);
    struct Case {
        char const* what;
        int mode;
        AKTimeIntv range;
        bool withRange;
        char const* zones;
        AKTimeIntv done;
    };
    // The pasteboard holds zone 7, 1 s long. Default mode over 1-1.5 takes out half a second of
    // zone 5 and puts in the full second, so the result is 1-2 and the track grows by 0.5 s.
    // Replace mode fits the content to the range instead: over 1-3 zone 7 is stretched by 2 and
    // the length stays 3 s.
    Case const cases[] = {
        {"default with a range keeps the pasted duration",
         kQVInsertModeDefault,
         {1, 1.5},
         true,
         "4:0-1 7:0-1 5:0.5-1 6:0-1",
         {1, 2}},
        {"default without a range appends", kQVInsertModeDefault, {0, 0}, false, "4:0-1 5:0-1 6:0-1 7:0-1", {3, 4}},
        {"default with a range of no length appends",
         kQVInsertModeDefault,
         {2, 2},
         true,
         "4:0-1 5:0-1 6:0-1 7:0-1",
         {3, 4}},
        {"fitting replacement", kQVInsertModeReplace, {1, 3}, true, "4:0-1 7:0-1*2", {1, 3}},
        {"prepend", kQVInsertModePrepend, {0, 0}, false, "7:0-1 4:0-1 5:0-1 6:0-1", {0, 1}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the target track is edited and each case is undone, so one copy made at the start
        // serves the whole loop.
        std::vector<unsigned char> const before = TrackPartTreeBytes(doc.tree);
        AKTreeActionParam paste = doc.Selecting({doc.Track(0, 2)}, c.range, c.withRange);
        ASSERT_EQ(doc.handler.DoTrackPartPaste(paste, c.mode, 0.0, nullptr), 0);
        EXPECT_EQ(doc.Zones(0, 2), c.zones);
        EXPECT_TRUE(SameRange(paste.GetResultTreeSel().GetTimeRange(), c.done)) << RangeText(paste.GetResultTreeSel());
        ASSERT_EQ(doc.Undo(), 0);
        EXPECT_EQ(TrackPartTreeBytes(doc.tree), before);
    }
    AKTreeActionParam refused = doc.Selecting({doc.Track(0, 2)}, {0, 0}, false);
    // Replace without a range and a negative insertion time are refused with a status, not turned
    // into another mode.
    EXPECT_EQ(doc.handler.DoTrackPartPaste(refused, kQVInsertModeReplace, 0.0, nullptr), kQVErrorGandlerWrongOption);
    EXPECT_EQ(doc.handler.DoTrackPartPaste(refused, kQVInsertModeAt, -2.0, nullptr), kQVErrorGandlerWrongOption);
}

TEST_F(TrackPartTest, PasteboardOfBareTracksPassesTheCheckButChangesNothing)
{
    AKTreeActionParam copy(&doc.tree);
    ATObjectArray<AKObject> tracks;
    tracks.Push(doc.Track(0, 0));
    tracks.Push(doc.Track(0, 1));
    copy.WithTreeObjects(tracks);
    ASSERT_EQ(doc.handler.DoCopyToPasteboard(copy, nullptr), 0);
    std::vector<unsigned char> const before = TrackPartTreeBytes(doc.tree);
    unsigned int const steps = doc.UndoSteps();

    AKTreeActionParam paste = doc.Selecting({doc.Track(1, 0)}, {0, 0}, false);
    // The check accepts tracks without a sequence around them, but the paste then finds nothing to
    // insert. It returns 0 without recording a step, so passing the check doesn't promise a
    // change.
    EXPECT_EQ(doc.handler.CheckTrackPartPaste(paste, nullptr), 0);
    EXPECT_EQ(doc.handler.DoTrackPartPaste(paste, kQVInsertModeAt, 0.0, nullptr), 0);
    EXPECT_EQ(TrackPartTreeBytes(doc.tree).size(), before.size());
    EXPECT_EQ(doc.Zones(1, 0), "7:0-1");
    EXPECT_EQ(doc.UndoSteps(), steps);
    EXPECT_EQ(doc.handler.GetFolderTempNode()->GetSub(), nullptr);

    // A pasteboard of a player is no track part.
    AKTreeActionParam player(&doc.tree);
    player.WithTreeObject(doc.handler.GetFLPlayers()[0]);
    ASSERT_EQ(doc.handler.DoCopyToPasteboard(player, nullptr), 0);
    EXPECT_EQ(doc.handler.CheckTrackPartPaste(paste, nullptr), kAKErrorTreeHandlerIncompatiblePasteboard);
}

TEST_F(TrackPartTest, PastedTracksInTheTempFolderGetANewSequence)
{
    AKTreeActionParam copy(&doc.tree);
    copy.WithTreeObject(doc.Track(1, 0));
    ASSERT_EQ(doc.handler.DoCopyToPasteboard(copy, nullptr), 0);
    std::vector<unsigned char> const before = TrackPartTreeBytes(doc.tree);

    AKTreeActionParam paste(&doc.tree);
    // The temp folder is the target, yet it must be empty afterwards: the bare track is wrapped in
    // a new sequence, and that sequence is what the result selects and what joins the document's
    // list.
    paste.WithTargetNode(doc.handler.GetFolderTempNode(), kAKLinkModeLastChildren);
    ASSERT_EQ(doc.handler.DoPasteFromPasteboard(paste, nullptr, AKString()), 0);
    EXPECT_EQ(doc.handler.GetFolderTempNode()->GetSub(), nullptr);
    ASSERT_EQ(paste.GetResultTreeSel().GetObjects().Count(), 1u);
    EXPECT_TRUE(paste.GetResultTreeSel().GetObjects()[0]->IsKindOfT<QVObjectSequence>());
    doc.handler.SynchronizeFLFastLinks();
    ASSERT_EQ(doc.handler.GetFLSequences().Count(), 3u);
    EXPECT_EQ(doc.Zones(2, 0), "7:0-1");
    ASSERT_EQ(doc.Undo(), 0);
    EXPECT_EQ(TrackPartTreeBytes(doc.tree), before);
}

// --- Moves and copies between tracks ---

TEST_F(TrackPartTest, MoveBetweenTracksIsOneStep)
{
    std::vector<unsigned char> const before = TrackPartTreeBytes(doc.tree);
    AKTreeActionParam param = doc.Selecting({doc.Track(0, 0)}, {0, 1});
    param.WithTargetObject(doc.Sequence(1), kAKLinkModeLastChildren);
    // The last argument chooses between moving (false) and copying (true); the time before it is
    // where the part goes in the target.
    ASSERT_EQ(doc.handler.DoTrackPartMoveOrCopy(param, 1.0, false), 0);
    EXPECT_EQ(doc.Zones(0, 0), "2:0-1");
    EXPECT_EQ(doc.Zones(1, 0), "7:0-1 1:0-1");
    EXPECT_EQ(param.GetResultTreeSel().GetObjects().Count(), 2u);
    // The range is still 0-1, where the part came from, although it now lies at 1-2 in the other
    // sequence. Moves and copies within one sequence select the new place instead.
    EXPECT_TRUE(SameRange(param.GetResultTreeSel().GetTimeRange(), {0, 1}));
    std::vector<unsigned char> const after = TrackPartTreeBytes(doc.tree);
    ASSERT_EQ(doc.Undo(), 0);
    EXPECT_EQ(TrackPartTreeBytes(doc.tree), before);
    ASSERT_EQ(doc.Redo(), 0);
    EXPECT_EQ(TrackPartTreeBytes(doc.tree), after);
}

TEST_F(TrackPartTest, MoveThatCannotInsertKeepsTheSource)
{
    std::vector<unsigned char> const before = TrackPartTreeBytes(doc.tree);
    unsigned int const steps = doc.UndoSteps();
    // Without padding beyond a track's end, D (1 s long) refuses a time of
    // 5 s.
    ASSERT_TRUE(QVPrefs::sShared.GetSequenceTreatExtraIntv());
    QVPrefs::sShared.SetSequenceTreatExtraIntv(false);
    AKTreeActionParam param = doc.Selecting({doc.Track(0, 0)}, {0, 1});
    param.WithTargetObject(doc.Track(1, 0), kAKLinkModeLastChildren);
    // The status is kept and checked only after the preference is restored. A failed assertion
    // leaves the test at once, and the preference, shared by the whole process, would stay off for
    // the tests that follow.
    int const status = doc.handler.DoTrackPartMoveOrCopy(param, 5.0, false);
    QVPrefs::sShared.SetSequenceTreatExtraIntv(true);
    ASSERT_EQ(status, 0);
    // The insertion has to succeed before the source is deleted. A refused one keeps the part
    // where it was, returns 0 and records no step.
    EXPECT_EQ(doc.Zones(0, 0), "1:0-1 2:0-1");
    EXPECT_EQ(TrackPartTreeBytes(doc.tree), before);
    EXPECT_EQ(doc.UndoSteps(), steps);
}

TEST_F(TrackPartTest, MoveWithinATrackAndCopySelectTheirNewPlace)
{
    AKTreeActionParam move = doc.Selecting({doc.Track(0, 2)}, {0, 1});
    move.WithTargetObject(doc.Track(0, 2), kAKLinkModeLastChildren);
    // The time counts on the track as it was before the move. Going to 3, the end of C, the part
    // lands at 2-3, since taking it out of 0-1 first shortens the track by 1 s.
    ASSERT_EQ(doc.handler.DoTrackPartMoveOrCopy(move, 3.0, false), 0);
    EXPECT_EQ(doc.Zones(0, 2), "5:0-1 6:0-1 4:0-1");
    EXPECT_TRUE(SameRange(move.GetResultTreeSel().GetTimeRange(), {2, 3})) << RangeText(move.GetResultTreeSel());
    ASSERT_EQ(doc.Undo(), 0);

    AKTreeActionParam copy = doc.Selecting({doc.Track(0, 1)}, {0, 1});
    copy.WithTargetObject(doc.Track(0, 0), kAKLinkModeLastChildren);
    ASSERT_EQ(doc.handler.DoTrackPartMoveOrCopy(copy, 1.0, true), 0);
    // Inserting at 1 puts zone 3 between 1 and 2 and shifts the rest of the track, and the source
    // track B keeps its zone.
    EXPECT_EQ(doc.Zones(0, 0), "1:0-1 3:0-1 2:0-1");
    EXPECT_EQ(doc.Zones(0, 1), "3:0-1");
    EXPECT_TRUE(SameRange(copy.GetResultTreeSel().GetTimeRange(), {1, 2}));
    AKTreeActionParam undone(&doc.tree);
    ASSERT_EQ(doc.Undo(&undone), 0);
    EXPECT_TRUE(SameRange(undone.GetResultTreeSel().GetTimeRange(), {0, 1})) << "same sequence";
}

// --- Extraction ---

TEST_F(TrackPartTest, ExtractMakesANewSequenceAndCanTakeThePartsAway)
{
    std::vector<unsigned char> const before = TrackPartTreeBytes(doc.tree);
    AKTreeActionParam param = doc.Selecting({doc.Track(0, 0), doc.Track(0, 2)}, {1, 2});
    // Passing false takes the parts out of the source, as the zones of Intro show below.
    ASSERT_EQ(doc.handler.DoTrackPartExtract(param, false), 0);
    ASSERT_EQ(param.GetResultTreeSel().GetObjects().Count(), 1u);
    doc.handler.SynchronizeFLFastLinks();
    ASSERT_EQ(doc.handler.GetFLSequences().Count(), 3u);
    EXPECT_EQ(param.GetResultTreeSel().GetObjects()[0], doc.Sequence(2));
    EXPECT_STREQ(doc.Sequence(2)->akmGetName().c_str(), "Intro Copy");
    EXPECT_EQ(doc.Zones(2, 0), "2:0-1");
    // The new sequence has only the two selected tracks, so the part from track 2 of Intro is
    // found at index 1.
    EXPECT_EQ(doc.Zones(2, 1), "5:0-1");
    EXPECT_EQ(doc.Zones(0, 0), "1:0-1");
    EXPECT_EQ(doc.Zones(0, 2), "4:0-1 6:0-1");
    AKString label;
    ASSERT_TRUE(doc.handler.CanUndo(nullptr, &label));
    EXPECT_STREQ(label.c_str(), "Extract Track Selection");
    // A single undo must take back both the new sequence and the deletion in Intro.
    ASSERT_EQ(doc.Undo(), 0);
    EXPECT_EQ(TrackPartTreeBytes(doc.tree), before);
}

// --- Descriptions ---

TEST_F(TrackPartTest, DescriptionsOfSelections)
{
    char duration[64];
    // The expected duration comes from the same kind of formatter the program uses, so the test
    // fixes its place in the text, not its notation. The value 1.5 is the length of the range
    // 1-2.5.
    strSetasDuration(duration, 1.5, -1);
    AKTreeSel const ranged = doc.Selecting({doc.Track(0, 0), doc.Track(0, 1)}, {1, 2.5}).GetTreeSel();
    // With a range the first description is the number of objects times the length of the range;
    // without one it is the number and the class name, in the plural for two tracks.
    EXPECT_EQ(std::string(QVTreeSel_GetDescription1(ranged).c_str()), std::string("2 x ") + duration);
    AKTreeSel const two = doc.Selecting({doc.Track(0, 0), doc.Track(0, 1)}, {0, 0}, false).GetTreeSel();
    EXPECT_EQ(std::string(QVTreeSel_GetDescription1(two).c_str()),
              std::string("2 ") + QVObjectTrack::_Class()->GetPluralName().c_str());
    EXPECT_STREQ(QVTreeSel_GetDescription2(two).c_str(), "2 Tracks");
    AKTreeSel const one = doc.Selecting({doc.Sequence(1)}, {0, 0}, false).GetTreeSel();
    EXPECT_EQ(std::string(QVTreeSel_GetDescription1(one).c_str()),
              std::string("1 ") + QVObjectSequence::_Class()->GetDisplayName().c_str());
    // For a single object the second description leaves out the count that the first one shows.
    EXPECT_STREQ(QVTreeSel_GetDescription2(one).c_str(), QVObjectSequence::_Class()->GetDisplayName().c_str());
    EXPECT_STREQ(QVTreeSel_GetDescription1(AKTreeSel(&doc.tree)).c_str(), "No Selection");
}

}  // namespace
