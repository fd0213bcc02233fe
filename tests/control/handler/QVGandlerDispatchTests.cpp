// The command handler's dispatch: every command ID runs its executor, is
// refused with its status, or is refused with -1 (not listed, not available,
// locked); CanGenericCommand answers true exactly for what runs; edits on a
// track time selection turn into their track-part twins; every row of the
// dispatch table keeps its door rules at every door.

#include "tree/selection/AKTreePasteboard.h"
#include "control/handler/QVGandlerDispatchRow.h"
#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/LogCapture.h"
#include "audio/providers/QVProviderMgr.h"
#include "tests/support/SoundFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// What one command ID does on the fixture's document with the sequence
// "Intro" selected (and as the target of the commands that add to a
// sequence), one step to undo, nothing to redo, an empty pasteboard, and a
// sound file, a plug-in and a silence given.
enum class Outcome {
    Runs,        // status 0, an echo, enabled
    RunsIdle,    // status 0, nothing to do: no echo, not enabled
    Refused,     // the executor's or the tree handler's status, not enabled
    Unavailable  // -1, nothing logged, not enabled
};

// The status is the exact return value DoCommand must give. For a refusal the same number must
// also appear in the last log line, as "# Error N.".
struct Expected {
    Outcome outcome;
    int status;
};

// Gives the answers for an unlocked document only; the sweep below overrides them for the lock. An
// ID that no case names falls to the default and must answer -1, so a newly listed command that
// runs needs its case here, or the sweep fails on it.
Expected ExpectedFor(int id)
{
    switch (id) {
    // Undo can run because the sweep makes one edit, the sequence "Extra", before it asks.
    case kQVCmdID_EditUndo:
    case kQVCmdID_EditCut:
    case kQVCmdID_EditCopy:
    case kQVCmdID_EditDuplicate:
    case kQVCmdID_EditDelete:
    case kQVCmdID_SequenceNewEmpty:
    case kQVCmdID_SequenceNewWithEmptyTrack:
    case kQVCmdID_SequenceNewWithSound:
    case kQVCmdID_SequenceNewWithSounds:
    case kQVCmdID_SequenceNewWithRandom:
    case kQVCmdID_SequenceAddNewCursor:
    case kQVCmdID_SequenceAddNewTrack:
    case kQVCmdID_SequenceAddNewTrackWithSound:
    case kQVCmdID_CursorNew:
    case kQVCmdID_PlayablePlug:
        return {Outcome::Runs, 0};
    case kQVCmdID_CursorAddNewAtomic:
        return {Outcome::Refused, kQVErrorGandlerUndefObject};
    // These get past dispatch and are turned down by the tree handler, because the selection holds
    // a sequence.
    case kQVCmdID_CursorGroup:
    case kQVCmdID_CursorAttach:
    case kQVCmdID_CursorDetach:
        return {Outcome::Refused, kAKErrorTreeHandlerBadTreeSelType};
    case kQVCmdID_TrackPartCut:
    case kQVCmdID_TrackPartCopy:
    case kQVCmdID_TrackPartDuplicate:
    case kQVCmdID_TrackPartDelete:
    case kQVCmdID_TrackPartReset:
    case kQVCmdID_TrackPartExtract:
    case kQVCmdID_TrackPartCrop:
    case kQVCmdID_TrackPartErase:
    case kQVCmdID_TrackPartScale:
    case kQVCmdID_TrackPartReverse:
    case kQVCmdID_TrackPartZxperScale:
    case kQVCmdID_TrackPartZxperRepeat:
    case kQVCmdID_TrackPartZxperMingle:
    case kQVCmdID_TrackPartZxperStretch:
    case kQVCmdID_TrackPartBounce:
    case kQVCmdID_SequenceNewWithTrackParts:
    case kQVCmdID_SequenceBounce:
        // The selection carries no time range.
        return {Outcome::Refused, kAKErrorTreeHandlerEmptyTreeSel};
    // The pasteboard is just as empty here as for the plain paste further down, yet the two answer
    // differently: this one calls it incompatible, the plain one calls it empty.
    case kQVCmdID_TrackPartPaste:
        return {Outcome::Refused, kAKErrorTreeHandlerIncompatiblePasteboard};
    case kQVCmdID_TrackPartMoveOrCopy:
        return {Outcome::Refused, kAKErrorTreeHandlerNoTargetNode};
    // Unlike the other track-part commands it needs no time range in the selection; the sweep
    // gives it the Mode and Duration options.
    case kQVCmdID_TrackPartSilent:
        return {Outcome::Runs, 0};
    case kQVCmdID_PlayablePlugNone:
        // The check's answer for a playable without plug-in.
        return {Outcome::Refused, 1};
    case kQVCmdID_SequenceGroup:
        return {Outcome::Refused, kAKErrorTreeHandlerBadTreeSelType};
    // With nothing to redo the command still answers 0, so the status alone cannot tell this case
    // from a real run. The missing log lines and the disabled state do.
    case kQVCmdID_EditRedo:
        return {Outcome::RunsIdle, 0};
    case kQVCmdID_EditPaste:
        return {Outcome::Refused, kAKErrorTreeHandlerEmptyPasteboard};
    default:
        return {Outcome::Unavailable, -1};
    }
}

// The commands the master-mode lock refuses among those that run.
std::set<int> const kLockable = {kQVCmdID_EditCut,
                                 kQVCmdID_EditCopy,
                                 kQVCmdID_EditPaste,
                                 kQVCmdID_EditDuplicate,
                                 kQVCmdID_EditDelete,
                                 kQVCmdID_SequenceNewEmpty,
                                 kQVCmdID_SequenceNewWithEmptyTrack,
                                 kQVCmdID_SequenceNewWithTrackParts,
                                 kQVCmdID_SequenceNewWithSound,
                                 kQVCmdID_SequenceNewWithSounds,
                                 kQVCmdID_SequenceNewWithRandom,
                                 kQVCmdID_SequenceGroup,
                                 kQVCmdID_CursorNew,
                                 kQVCmdID_CursorAttach,
                                 kQVCmdID_CursorDetach,
                                 kQVCmdID_TrackPartExtract};

// The commands that add to a sequence take it as their target.
std::set<int> const kOnTarget = {kQVCmdID_SequenceAddNewCursor, kQVCmdID_SequenceAddNewTrack,
                                 kQVCmdID_SequenceAddNewTrackWithSound};

// The parameter is the state of the master-mode lock, so each test of this fixture runs once
// unlocked and once locked. The undo test works on mDoc; the sweep over the command IDs takes only
// the sound file from here and makes its own document for each ID.
class DispatchTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The pasteboard is one shared object that outlives a test, so it is emptied here and
        // again in TearDown. Otherwise something copied in one test could be pasted in the next.
        AKTreePasteboard::sShared.Clear();
        // One step to undo.
        QVTreeHandler* const handler = mDoc.handler();
        // The edit has to stand between DoEasyStart and DoEasyEnd to become one undo step. The
        // command ID given here is where the "New Sequence" in the undo label comes from.
        handler->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        ASSERT_EQ(handler->DoEasyNewSequenceEmpty(nullptr, AKString("Extra")), 0);
        handler->DoEasyEnd();
        // Set only after the edit, so both variants begin with the same history.
        mDoc.document.mLocked = GetParam();
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(mSound.File("tone.wav"), SoundFixtures::SoundRecipe()));
    }
    void TearDown() override
    {
        AKTreePasteboard::sShared.Clear();
        // The provider manager is shared by the whole process too. Commands that were given
        // tone.wav may leave providers in it, so it is emptied before the next test.
        unsigned int count = 0;
        QVProviderMgr::sShared.RemoveAllProviders(&count);
    }

    GandlerDoc mDoc;
    SoundFixtures::TempFolder mSound;
};

// Runs one command ID at a time through CanGenericCommand and then DoCommand, and compares status,
// enabled state and log with the table above. The log is what separates the kinds of refusal: an
// executor's refusal ends in an error line, while a refusal by the dispatch itself leaves nothing.
TEST_P(DispatchTest, EveryCommandIDRunsIsRefusedOrIsUnavailable)
{
    bool const locked = GetParam();
    // Held for the whole sweep, since the checks below read the lines each command logs.
    ScopedVerboseLevel verbose(1);
    // Starts two IDs before the command table and ends two after it, so IDs just outside the range
    // are tried as well. They reach the default of ExpectedFor and must answer -1.
    for (int id = kQVCommandIDFirst - 2; id <= kQVCommandIDLast + 2; ++id) {
        SCOPED_TRACE("command " + std::to_string(id) + (locked ? " locked" : ""));
        // A new document for each ID keeps the table's assumptions true. With a shared one, the
        // undo would leave a step to redo, and the redo tried later would run instead of having
        // nothing to do.
        GandlerDoc doc;
        // The lock is already on when the handler makes its edit below, and that edit must still
        // succeed. The lock is a rule of the dispatch, not of the tree handler.
        doc.document.mLocked = locked;
        QVTreeHandler* const handler = doc.handler();
        handler->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        ASSERT_EQ(handler->DoEasyNewSequenceEmpty(nullptr, AKString("Extra")), 0);
        handler->DoEasyEnd();
        // Cut and copy are IDs of this same sweep. What they put on the pasteboard would otherwise
        // change the answer of the pastes that come after them.
        AKTreePasteboard::sShared.Clear();

        Expected expected = ExpectedFor(id);
        // The lock wins over the executor's own refusal. A paste, for example, answers
        // kAKErrorTreeHandlerEmptyPasteboard when unlocked, but -1 with an empty log when locked,
        // because its executor is not reached.
        if (locked && kLockable.count(id) != 0)
            expected = {Outcome::Unavailable, -1};

        QVGandlerParam param = doc.Param({doc.sequences[0]});
        // The options are given to every command alike, whether it reads them or not, so the IDs
        // need no setup of their own.
        param.WithOptionAsAKFilePath("SoundPath", SoundFixtures::EnginePath(mSound.File("tone.wav")));
        param.WithOptionAsUIntID("PluginDescUID", 0x61756678627061ULL);
        // A second of silence at the start of the tracks.
        param.WithOptionAsSInt("Mode", 2).WithOptionAsAKTime("Duration", 1.0);
        // Only the adding commands get a target. TrackPartMoveOrCopy is left without one on
        // purpose: its expected status is kAKErrorTreeHandlerNoTargetNode.
        if (kOnTarget.count(id) != 0)
            param.GetTreeActionParam().WithTargetObject(doc.sequences[0], kAKLinkModeLastChildren);
        // Must be asked before the command runs, since running changes the answer: an undo uses up
        // the only step. It also comes before the log capture, so that the captured lines belong
        // to DoCommand alone.
        bool const can = QVGandler::sShared.CanGenericCommand(id, param);
        LogCapture log;
        int const status = QVGandler::sShared.DoCommand(id, param, QVGandlerDoor::kSelectionNoDialogs);
        std::vector<std::string> const lines = log.Lines();

        EXPECT_EQ(status, expected.status);
        // New sequence from track parts is enabled by the lock alone.
        bool const enabledByLockOnly = id == kQVCmdID_SequenceNewWithTrackParts && !locked;
        // The exception is a command that is enabled while unlocked although DoCommand then
        // refuses it with kAKErrorTreeHandlerEmptyTreeSel, because the selection has no time
        // range.
        EXPECT_EQ(can, expected.outcome == Outcome::Runs || enabledByLockOnly) << "enabled exactly when it runs";
        switch (expected.outcome) {
        case Outcome::Runs:
            // One line at least for the echo and one for the closing "# Ok". The assertion also
            // guards lines.back(), which must not be called on an empty vector.
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines.back(), "# Ok\n\n");
            // Undo takes away the only step, so afterwards there is none left to find.
            if (id != kQVCmdID_EditUndo && id != kQVCmdID_EditCopy) {
                EXPECT_TRUE(doc.handler()->CanUndo(nullptr, nullptr)) << "one more undo step";
            }
            break;
        case Outcome::RunsIdle:
        case Outcome::Unavailable:
            EXPECT_TRUE(lines.empty());
            break;
        // The refusal must name the same status that was returned, so a caller who sees only the
        // log can still find the cause.
        case Outcome::Refused:
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), "# Error " + std::to_string(expected.status) + ".\n\n");
            break;
        }
    }
}

// Undo and redo are not among the lockable commands, so the same answers are expected in both
// variants. The single step made in SetUp moves from the undo side to the redo side halfway
// through.
TEST_P(DispatchTest, UndoAndRedoAnswerFromTheHistoryWhateverTheLock)
{
    QVGandlerParam param = mDoc.Param();
    EXPECT_TRUE(QVGandler::sShared.CanGenericCommand(kQVCmdID_EditUndo, param));
    EXPECT_FALSE(QVGandler::sShared.CanGenericCommand(kQVCmdID_EditRedo, param));
    AKString label;
    EXPECT_TRUE(QVGandler::sShared.GetUndoRedoState(kQVCmdID_EditUndo, param, &label));
    EXPECT_EQ(label.StdString(), "Undo New Sequence");

    ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_EditUndo, param, QVGandlerDoor::kSelectionNoDialogs), 0);
    EXPECT_FALSE(QVGandler::sShared.CanGenericCommand(kQVCmdID_EditUndo, param));
    EXPECT_TRUE(QVGandler::sShared.GetUndoRedoState(kQVCmdID_EditRedo, param, &label));
    EXPECT_EQ(label.StdString(), "Redo New Sequence");
    // With nothing left to undo the answer is false, but the label is still written: the bare word
    // "Undo" without an action name, fit for a disabled menu item.
    EXPECT_FALSE(QVGandler::sShared.GetUndoRedoState(kQVCmdID_EditUndo, param, &label));
    EXPECT_EQ(label.StdString(), "Undo");
    // For an ID that is neither undo nor redo the label is emptied. It held "Undo" from the check
    // before, so this shows that it is overwritten and not merely left alone.
    EXPECT_FALSE(QVGandler::sShared.GetUndoRedoState(kQVCmdID_EditCut, param, &label));
    EXPECT_EQ(label.StdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Lock, DispatchTest, ::testing::Bool(),
                         [](::testing::TestParamInfo<bool> const& info) { return info.param ? "Locked" : "Unlocked"; });

TEST(DispatchWithoutDocumentTest, RefusesSilently)
{
    // A precondition, not a result: the test means nothing if an earlier test has left its
    // document active.
    ASSERT_EQ(QVDocumentMgr::sShared.GetActiveDocument(), nullptr);
    QVGandlerParam param;
    LogCapture log;
    for (int id : {kQVCmdID_EditUndo, kQVCmdID_EditCut, kQVCmdID_EditPaste, kQVCmdID_SequenceNewEmpty}) {
        EXPECT_FALSE(QVGandler::sShared.CanGenericCommand(id, param)) << id;
        EXPECT_EQ(QVGandler::sShared.DoCommand(id, param, QVGandlerDoor::kSelectionWithDialogs), -1) << id;
    }
    EXPECT_TRUE(log.Lines().empty());
    // Starts with text of its own to show that the label is replaced even when there is no
    // document to ask for a history.
    AKString label("kept");
    EXPECT_FALSE(QVGandler::sShared.GetUndoRedoState(kQVCmdID_EditRedo, param, &label));
    EXPECT_EQ(label.StdString(), "Redo");
}

TEST(DispatchConversionTest, EditsOnATimeSelectionBecomeTrackPartCommands)
{
    GandlerDoc doc;
    AKTree* const tree = doc.document.GetTree();
    ATObjectArray<AKObject> tracks;
    tracks.Push(doc.tracks[0]);
    tracks.Push(doc.tracks[1]);
    AKTreeSel const onTracks = AKTreeSelWithObjects(tree, tracks);
    AKTreeSel const onSequence = AKTreeSelWithObject(tree, doc.sequences[0]);
    // A copy, so onTracks itself stays without a time range and can serve the rows that need one
    // without.
    AKTreeSel timed = onTracks;
    timed.SetTimeSel(AKTimeIntv{0.5, 1.5});
    AKTreeSel timedSequence = onSequence;
    timedSequence.SetTimeSel(AKTimeIntv{0.5, 1.5});

    // The five edits with a track-part twin change on a timed selection, whether it holds tracks
    // or a sequence. Paste model and rename have no twin and keep their ID. Paste is special: it
    // also changes on tracks without a time range, but not on a sequence or an empty selection,
    // whereas cut and delete without a range stay as they are.
    struct Case {
        int id;
        AKTreeSel const* selection;
        int converted;
    } const cases[] = {
        {kQVCmdID_EditCut, &timed, kQVCmdID_TrackPartCut},
        {kQVCmdID_EditCopy, &timed, kQVCmdID_TrackPartCopy},
        {kQVCmdID_EditPaste, &timed, kQVCmdID_TrackPartPaste},
        {kQVCmdID_EditDuplicate, &timedSequence, kQVCmdID_TrackPartDuplicate},
        {kQVCmdID_EditDelete, &timed, kQVCmdID_TrackPartDelete},
        {kQVCmdID_EditPasteModel, &timed, kQVCmdID_EditPasteModel},
        {kQVCmdID_EditRename, &timed, kQVCmdID_EditRename},
        {kQVCmdID_EditPaste, &onTracks, kQVCmdID_TrackPartPaste},
        {kQVCmdID_EditPaste, &onSequence, kQVCmdID_EditPaste},
        {kQVCmdID_EditPaste, &kAKNullTreeSel, kQVCmdID_EditPaste},
        {kQVCmdID_EditCut, &onTracks, kQVCmdID_EditCut},
        {kQVCmdID_EditDelete, &onSequence, kQVCmdID_EditDelete},
    };
    for (Case const& c : cases)
        EXPECT_EQ(QVGandler::ConvertCommandID(c.id, *c.selection), c.converted) << c.id;
}

// The order matters because the lock is looked up for the converted ID. If it were looked up
// first, a timed delete would be refused like a plain one, since EditDelete is lockable and
// TrackPartDelete is not.
TEST(DispatchConversionTest, ConversionComesBeforeTheLock)
{
    GandlerDoc doc;
    doc.document.mLocked = true;
    QVGandlerParam param = doc.Param({doc.sequences[1]});
    EXPECT_FALSE(QVGandler::sShared.CanGenericCommand(kQVCmdID_EditDelete, param));
    EXPECT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_EditDelete, param, QVGandlerDoor::kSelectionNoDialogs), -1);
    // The fixture's document starts with three sequences, so three means that nothing was deleted.
    EXPECT_EQ(doc.handler()->GetFLSequences().Count(), 3u) << "a locked delete leaves the sequence";

    // With a time range the delete is a track-part delete, which the lock
    // does not refuse.
    AKTreeSel timed = param.GetTreeActionParam().GetTreeSel();
    // The selection is changed on a copy and then written back, which turns the very same
    // parameter from a refused one into an accepted one.
    timed.SetTimeSel(AKTimeIntv{0.0, 1.0});
    param.GetTreeActionParam().WithTreeSel(timed);
    EXPECT_EQ(QVGandler::ConvertCommandID(kQVCmdID_EditDelete, param.GetTreeActionParam().GetTreeSel()),
              kQVCmdID_TrackPartDelete);
    EXPECT_TRUE(QVGandler::sShared.CanGenericCommand(kQVCmdID_EditDelete, param));
    EXPECT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_EditDelete, param, QVGandlerDoor::kSelectionNoDialogs), 0);
    // Still three: the timed delete empties one second of the sequence and does not remove the
    // sequence itself.
    EXPECT_EQ(doc.handler()->GetFLSequences().Count(), 3u);
    // The converse case: being a track-part command does not by itself free a command from the
    // lock.
    EXPECT_FALSE(QVGandler::sShared.CanGenericCommand(kQVCmdID_TrackPartExtract, param)) << "extract is locked";
    EXPECT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_TrackPartExtract, param, QVGandlerDoor::kSelectionNoDialogs), -1);
}

// The table lists command-table IDs only, each in one row; the generic
// commands are exactly its rows with the selection column; and each row's
// refusals hold at every door, before any executor runs: an ID without a row
// nowhere, a locked row while the master mode is locked, a row without the
// selection column at the selection doors.
TEST(DispatchTableTest, EveryRowKeepsItsDoorRulesAtEveryDoor)
{
    // Collects the IDs found by walking the rows. It serves twice: a second insert of the same ID
    // fails and exposes overlapping rows, and later the lookup function must find exactly these
    // IDs.
    std::set<int> listed;
    for (QVGandlerDispatchRow const* row = QVGandlerDispatchRowsBegin(); row != QVGandlerDispatchRowsEnd(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row->firstID));
        // A row covers the IDs from firstID to lastID, both included. Turned round, it would cover
        // none and the loop below would skip it without a word.
        EXPECT_LE(row->firstID, row->lastID);
        EXPECT_GE(row->firstID, kQVCommandIDFirst) << "an ID of the command table";
        EXPECT_LE(row->lastID, kQVCommandIDLast) << "an ID of the command table";
        EXPECT_NE(row->run, nullptr);
        for (int id = row->firstID; id <= row->lastID; ++id)
            EXPECT_TRUE(listed.insert(id).second) << id << " is in one row only";
    }

    // The doors differ in two ways: whether the command works on the selection or on what it is
    // given, and whether dialogs may appear. Only the first matters to the rules checked here.
    QVGandlerDoor const doors[] = {QVGandlerDoor::kSelectionWithDialogs, QVGandlerDoor::kSelectionNoDialogs,
                                   QVGandlerDoor::kGivenNoDialogs, QVGandlerDoor::kGivenWithDialogs};
    auto const isSelectionDoor = [](QVGandlerDoor door) {
        return door == QVGandlerDoor::kSelectionWithDialogs || door == QVGandlerDoor::kSelectionNoDialogs;
    };
    std::vector<int> ids = {0, 1, 2, 3};
    for (int id = kQVCommandIDFirst - 2; id <= kQVCommandIDLast + 2; ++id)
        ids.push_back(id);
    ScopedVerboseLevel verbose(1);
    // One document is enough for the whole sweep, because only refused combinations are tried and
    // a refusal must change nothing. The two checks at the end rely on this.
    GandlerDoc doc;
    for (int const id : ids) {
        SCOPED_TRACE("command " + std::to_string(id));
        QVGandlerDispatchRow const* const row = QVGandlerFindDispatchRow(id);
        EXPECT_EQ(row != nullptr, listed.count(id) != 0);
        // The row is tested first because an unlisted ID has none to read the selection column
        // from.
        EXPECT_EQ(QVGandler::IsGenericCommand(id), row != nullptr && row->selection);
        for (bool const locked : {false, true}) {
            doc.document.mLocked = locked;
            for (QVGandlerDoor const door : doors) {
                // Any one of the three reasons is enough, and the null test must come first. A
                // lockable row with the selection column, for instance, is refused at no door
                // while unlocked and at all four while locked.
                bool const refused =
                    row == nullptr || (locked && row->lockable) || (isSelectionDoor(door) && !row->selection);
                // Combinations that may run are skipped: they would alter the shared document and
                // spoil the checks at the end.
                if (!refused)
                    continue;
                SCOPED_TRACE("door " + std::to_string(static_cast<int>(door)) + (locked ? " locked" : ""));
                QVGandlerParam param = doc.Param({doc.sequences[0]});
                LogCapture log;
                EXPECT_EQ(QVGandler::sShared.DoCommand(id, param, door), -1);
                EXPECT_TRUE(log.Lines().empty()) << "refused before its executor";
                // CanGenericCommand takes no door and speaks for the selection doors, so its
                // answer is compared only there.
                if (isSelectionDoor(door)) {
                    EXPECT_FALSE(QVGandler::sShared.CanGenericCommand(id, param));
                }
            }
        }
    }
    doc.document.mLocked = false;
    // The fixture makes three sequences and no undo step, so the same count and an empty history
    // together show that the document was left alone.
    EXPECT_EQ(doc.handler()->GetFLSequences().Count(), 3u) << "nothing ran";
    EXPECT_FALSE(doc.handler()->CanUndo(nullptr, nullptr));
}

}  // namespace
