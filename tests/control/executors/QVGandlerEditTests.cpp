// Edit commands: each edit is exactly one undo step named after its menu
// label, and undoing and redoing it give back the document's file byte for
// byte; the echo names the selection; renames of one selection make one
// step; the refusals carry the tree handler's codes with their texts.

#include "tree/history/AKTreeHistory.h"
#include "tree/selection/AKTreePasteboard.h"
#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/LogCapture.h"
#include "audio/providers/QVProviderMgr.h"
#include "tests/support/SoundFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Gives each test a document of its own, an empty pasteboard and a verbose level of 1, at which
// commands write the echo that several tests compare line by line.
class EditTest : public ::testing::Test
{
protected:
    // The pasteboard is shared by the whole process, so a copy made in one test would still be
    // there in the next. The refusal test relies on finding it empty.
    void SetUp() override { AKTreePasteboard::sShared.Clear(); }
    void TearDown() override { AKTreePasteboard::sShared.Clear(); }

    // Reads the label through the same state query the table test uses. The query's own answer is
    // dropped, so call this where an undo step is known to exist.
    AKString UndoLabel()
    {
        AKString label;
        QVGandler::sShared.GetUndoRedoState(kQVCmdID_EditUndo, mDoc.Param(), &label);
        return label;
    }
    // Undo steps of a history that started empty.
    unsigned int UndoSteps()
    {
        unsigned int count = 0;
        AKTreeHistory& history = mDoc.document.GetHistory();
        unsigned int const position = history.GetCurrentPosition();
        // Counts by really undoing until nothing is left, then redoing the same number of steps.
        // After two merged renames it undoes once, gets 1 and redoes once. Only steps behind the
        // current position count; a step already undone does not.
        for (; mDoc.handler()->CanUndo(nullptr, nullptr); ++count) {
            AKTreeActionParam action(mDoc.document.GetTree());
            EXPECT_EQ(mDoc.handler()->DoUndo(action), 0);
        }
        for (unsigned int i = 0; i < count; ++i) {
            AKTreeActionParam action(mDoc.document.GetTree());
            EXPECT_EQ(mDoc.handler()->DoRedo(action), 0);
        }
        // Callers go on testing the document after counting, so the helper must leave the history
        // where it found it.
        EXPECT_EQ(history.GetCurrentPosition(), position);
        return count;
    }

    GandlerDoc mDoc;
    ScopedVerboseLevel mVerbose{1};
};

// One row of the table: a name for the failure trace, the full undo text expected, and the edit
// itself. The edit takes the document as an argument because every row runs on a new one.
struct EditCase {
    char const* name;
    char const* undoLabel;
    // Returns the command's status, which the loop asserts to be 0.
    std::function<int(GandlerDoc&)> run;
};

TEST_F(EditTest, EachEditIsOneUndoStepAndUndoRedoGiveBackTheSameBytes)
{
    EditCase const cases[] = {
        {"cut", "Undo Cut",
         [](GandlerDoc& doc) {
             QVGandlerParam param = doc.Param({doc.sequences[1]});
             return QVGandler::sShared.DoCommand(kQVCmdID_EditCut, param, QVGandlerDoor::kSelectionWithDialogs);
         }},
        {"duplicate", "Undo Duplicate",
         [](GandlerDoc& doc) {
             // Two sequences that are not neighbours, so that an edit of several objects also has
             // to come out as a single step.
             QVGandlerParam param = doc.Param({doc.sequences[0], doc.sequences[2]});
             return QVGandler::sShared.DoCommand(kQVCmdID_EditDuplicate, param, QVGandlerDoor::kSelectionWithDialogs);
         }},
        {"delete", "Undo Delete",
         [](GandlerDoc& doc) {
             QVGandlerParam param = doc.Param({doc.sequences[0]});
             return QVGandler::sShared.DoCommand(kQVCmdID_EditDelete, param, QVGandlerDoor::kSelectionWithDialogs);
         }},
        {"paste", "Undo Paste",
         [](GandlerDoc& doc) {
             QVGandlerParam copy = doc.Param({doc.player});
             // A paste onto an empty pasteboard is refused, so something has to be copied first.
             // The copy must not become a step, or the check after the undo would find one left.
             // EXPECT is used because ASSERT returns without a value and would not compile in a
             // lambda that returns int.
             EXPECT_EQ(QVGandler::sShared.DoCmd_EditCopy(copy, nullptr), 0);
             QVGandlerParam param = doc.Param({doc.sequences[2]});
             return QVGandler::sShared.DoCommand(kQVCmdID_EditPaste, param, QVGandlerDoor::kSelectionWithDialogs);
         }},
        {"rename", "Undo Rename...",
         [](GandlerDoc& doc) {
             QVGandlerParam param = doc.Param({doc.sequences[1]});
             param.WithOptionAsAKString("Name", AKString("Chorus"));
             return QVGandler::sShared.DoCmd_EditRename(param, true);
         }},
        {"revise", "Undo Retitle",
         [](GandlerDoc& doc) {
             // A change the user interface made directly to the object.
             doc.sequences[2]->akmSetName(AKString("Finale"), false);
             QVGandlerParam param = doc.Param({doc.sequences[2]});
             // The name set here becomes the step's label: "Retitle" gives "Undo Retitle". The new
             // title is already in the object when the command runs, yet the undo must still bring
             // back the bytes from before it was set.
             param.GetTreeActionParam().SetActionName(9000, AKString("Retitle"));
             return QVGandler::sShared.DoCmd_EditRevise(param);
         }},
        {"paste model", "Undo New Player",
         [](GandlerDoc& doc) {
             QVGandlerParam param = doc.Param();
             param.WithOptionAsUInt("ModelID", 3).WithOptionAsAKTime("TimeAt", 2.0);
             return QVGandler::sShared.DoCmd_EditPasteModel(param);
         }},
    };
    for (EditCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each row starts with no undo steps. With a shared one, the steps of
        // earlier rows would make the CanUndo check below fail.
        GandlerDoc doc;
        std::vector<unsigned char> const before = doc.Bytes();
        ASSERT_EQ(c.run(doc), 0);
        std::vector<unsigned char> const after = doc.Bytes();
        // Without this, an edit that succeeded but changed nothing would pass both the undo and
        // the redo comparison.
        EXPECT_NE(after, before);
        EXPECT_GE(doc.document.mNotifications, 1);

        AKString label;
        // Has to be read before the undo, while the edit is still the step to be undone.
        EXPECT_TRUE(QVGandler::sShared.GetUndoRedoState(kQVCmdID_EditUndo, doc.Param(), &label));
        EXPECT_EQ(label.StdString(), c.undoLabel);

        QVGandlerParam undo = doc.Param();
        ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_EditUndo, undo, QVGandlerDoor::kSelectionWithDialogs), 0);
        EXPECT_EQ(doc.Bytes(), before);
        // One undo was run, so a step still left here would mean the edit had been recorded in
        // several pieces.
        EXPECT_FALSE(doc.handler()->CanUndo(nullptr, nullptr)) << "the whole edit was one undo step";
        QVGandlerParam redo = doc.Param();
        ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_EditRedo, redo, QVGandlerDoor::kSelectionWithDialogs), 0);
        EXPECT_EQ(doc.Bytes(), after);
    }
}

TEST_F(EditTest, EchoNamesTheSelectionAndTheResult)
{
    LogCapture log;
    // A selection of one object is echoed with its kind and name, while the three below are echoed
    // with <list> in place of a name.
    QVGandlerParam one = mDoc.Param({mDoc.sequences[1]});
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditCopy(one, nullptr), 0);
    QVGandlerParam three = mDoc.Param({mDoc.sequences[0], mDoc.sequences[1], mDoc.sequences[2]});
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditDuplicate(three), 0);
    QVGandlerParam undo = mDoc.Param();
    // The copy recorded no step, so the undo takes back the duplicate and its echo names that
    // command.
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
    std::vector<std::string> const expected = {
        "# Sequence:\"Verse\" Copy.\n", "# Ok\n\n", "# Sequence:\"<list>\" Duplicate.\n", "# Ok\n\n",
        "# Undo (Duplicate).\n",        "# Ok\n\n",
    };
    EXPECT_EQ(log.Lines(), expected);
}

TEST_F(EditTest, NothingIsEchoedAtVerboseLevelZero)
{
    // Overrides the fixture's level of 1 for the rest of this test. The commands must still return
    // 0, so the empty log cannot come from a refusal.
    ScopedVerboseLevel silent(0);
    LogCapture log;
    QVGandlerParam param = mDoc.Param({mDoc.sequences[1]});
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditDelete(param), 0);
    QVGandlerParam undo = mDoc.Param();
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(EditTest, RefusalsCarryTheTreeHandlersCodesWithTheirTexts)
{
    LogCapture log;
    // A sequence is selected here, so the refusal comes from the empty pasteboard alone.
    QVGandlerParam paste = mDoc.Param({mDoc.sequences[0]});
    EXPECT_EQ(QVGandler::sShared.DoCmd_EditPaste(paste, nullptr), kAKErrorTreeHandlerEmptyPasteboard);
    // With nothing selected, the echo still comes before the error, with an empty kind and an
    // empty name.
    QVGandlerParam cut = mDoc.Param();
    EXPECT_EQ(QVGandler::sShared.DoCmd_EditCut(cut), kAKErrorTreeHandlerEmptyTreeSel);
    std::vector<std::string> const lines = log.Lines();
    // Each refusal writes three entries: the echo of the command, the code with its name and text,
    // and a closing line with the code alone.
    std::vector<std::string> const expected = {
        "# Paste.\n",
        "# Quorvex Error -680 (kAKErrorTreeHandlerEmptyPasteboard): Empty pasteboard.\n",
        "# Error -680.\n\n",
        "# :\"\" Cut.\n",
        "# Quorvex Error -688 (kAKErrorTreeHandlerEmptyTreeSel): Tree-selection is empty.\n",
        "# Error -688.\n\n",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(UndoSteps(), 0u);
    EXPECT_EQ(mDoc.document.mNotifications, 0);
}

TEST_F(EditTest, UndoAndRedoWithNothingToDoWriteNothing)
{
    LogCapture log;
    QVGandlerParam undo = mDoc.Param();
    // Having nothing to undo counts as success, not as an error. The verbose level is 1 here, so
    // the silence comes from the command itself.
    EXPECT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
    QVGandlerParam redo = mDoc.Param();
    EXPECT_EQ(QVGandler::sShared.DoCmd_EditRedo(redo), 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(EditTest, RenamesOfOneSelectionMakeOneStep)
{
    QVGandlerParam param = mDoc.Param({mDoc.sequences[1]});
    param.WithOptionAsAKString("Name", AKString("Chorus"));
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditRename(param, false), 0);
    // The same parameter is used again with its "Name" option replaced. Verse to Chorus to Bridge
    // must be kept as one step from Verse to Bridge.
    param.WithOptionAsAKString("Name", AKString("Bridge"));
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditRename(param, false), 0);
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(mDoc.sequences[1]->akmGetName().StdString(), "Bridge");

    {
        LogCapture log;
        // The name is still "Bridge" from the rename before, so the command succeeds and says
        // "Unchanged" instead of adding a step.
        ASSERT_EQ(QVGandler::sShared.DoCmd_EditRename(param, false), 0);
        std::vector<std::string> const expected = {"# Sequence:\"Bridge\" Rename:\"Bridge\".\n",
                                                   "# Ok (Unchanged).\n\n"};
        EXPECT_EQ(log.Lines(), expected);
        EXPECT_EQ(UndoSteps(), 1u) << "an unchanged name records nothing";
    }

    QVGandlerParam undo = mDoc.Param();
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
    EXPECT_EQ(mDoc.sequences[1]->akmGetName().StdString(), "Verse") << "one undo takes back both renames";
    param.WithOptionAsAKString("Name", AKString("Outro"));
    // The selection is the same as before the undo, but the rename must not join the step just
    // undone. The count of 1 is this new step, as the undone one no longer lies behind the
    // position.
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditRename(param, false), 0);
    EXPECT_EQ(UndoSteps(), 1u) << "after an undo the rename is a new step";
    EXPECT_EQ(UndoLabel().StdString(), "Undo Rename...");
}

TEST_F(EditTest, RenameRefusals)
{
    // The name is given, so the refusal comes from selecting two objects. The next case is the
    // reverse: one object and no name.
    QVGandlerParam two = mDoc.Param({mDoc.sequences[0], mDoc.sequences[1]});
    two.WithOptionAsAKString("Name", AKString("X"));
    EXPECT_EQ(QVGandler::sShared.DoCmd_EditRename(two, false), kQVErrorGandlerUndefObject);
    QVGandlerParam missing = mDoc.Param({mDoc.sequences[0]});
    EXPECT_EQ(QVGandler::sShared.DoCmd_EditRename(missing, false), kQVErrorGandlerUndefOption);
    EXPECT_EQ(mDoc.sequences[0]->akmGetName().StdString(), "Intro");
    EXPECT_EQ(UndoSteps(), 0u);
}

TEST_F(EditTest, UnknownPlayerModelRecordsNothing)
{
    QVGandlerParam param = mDoc.Param();
    // Model 3 is accepted in the table test, while 50 is unknown. The refusal must leave the
    // history, the bytes and the listeners untouched.
    param.WithOptionAsUInt("ModelID", 50);
    std::vector<unsigned char> const before = mDoc.Bytes();
    EXPECT_EQ(QVGandler::sShared.DoCmd_EditPasteModel(param), kAKErrorTreeHandlerModelUnknown);
    EXPECT_EQ(UndoSteps(), 0u);
    EXPECT_EQ(mDoc.Bytes(), before);
    EXPECT_EQ(mDoc.document.mNotifications, 0);
}

TEST_F(EditTest, AGroupThatFailsAfterAnEditStillSynchronisesTheDocument)
{
    QVTreeHandler* const handler = mDoc.handler();
    // Opens a group on the handler directly, so the test can make a real edit and then close the
    // group with a failure of its choice.
    handler->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
    QVObjectSequence* made = nullptr;
    ASSERT_EQ(handler->DoEasyNewSequenceEmpty(&made, AKString("Half")), 0);
    QVGandlerParam param = mDoc.Param();
    ATObjectArray<AKObject> none;
    // The -1 plays a later step that failed after the sequence was made. It must come back
    // unchanged although the document is still synchronised.
    EXPECT_EQ(QVGandler::EndGroupAndNotify(&mDoc.document, handler, param.GetTreeActionParam(), kQVCmd_SequenceNewEmpty,
                                           none, -1),
              -1);
    EXPECT_EQ(mDoc.document.mNotifications, 1) << "listeners hear of the edit left in the tree";
    EXPECT_EQ(mDoc.document.mLastNotifiedCommandID, kQVDocumentFullRefreshCommandID);
    // The three sequences the document began with, and "Half".
    EXPECT_EQ(handler->GetFLSequences().Count(), 4u) << "fast links see the new sequence";
    EXPECT_EQ(param.GetTreeActionParam().GetResultFlags(), 0u) << "no result is built";

    // A group that failed before any edit notifies nobody.
    handler->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
    // A different code, -2, shows that the status returned is this call's own. The notification
    // count stays at the 1 left by the first group.
    EXPECT_EQ(QVGandler::EndGroupAndNotify(&mDoc.document, handler, param.GetTreeActionParam(), kQVCmd_SequenceNewEmpty,
                                           none, -2),
              -2);
    EXPECT_EQ(mDoc.document.mNotifications, 1);
}

TEST_F(EditTest, EditsOnATrackTimeSelectionAreTrackPartStepsThatUndoToTheSameBytes)
{
    SoundFixtures::TempFolder sounds;
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(sounds.File("tone.wav"), SoundFixtures::SoundRecipe()));
    QVGandlerParam make = mDoc.Param();
    // With "Naked" the new sequence is expected to hold just its track, which the count of
    // children below confirms.
    make.WithOptionAsAKFilePath("SoundPath", SoundFixtures::EnginePath(sounds.File("tone.wav")))
        .WithOptionAsBool("Naked", true);
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithSound(make, false), 0);
    AKObject* const sequence = make.GetTreeActionParam().GetResultTreeSel().GetObjects()[0];
    ATObjectArray<AKObject> tracks;
    sequence->GrabChildren(&tracks);
    ASSERT_EQ(tracks.Count(), 1u);

    struct Case {
        int id;
        char const* undoLabel;
    } const cases[] = {
        {kQVCmdID_EditDelete, "Undo Delete Track Selection"},
        {kQVCmdID_EditCut, "Undo Cut Track Selection"},
        {kQVCmdID_EditDuplicate, "Undo Duplicate Track Selection"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<unsigned char> const before = mDoc.Bytes();
        QVGandlerParam param = mDoc.Param({tracks[0]});
        // Works on a copy of the selection, adds a time interval and puts it back. The interval is
        // what turns "Undo Delete" into "Undo Delete Track Selection" for the same command.
        AKTreeSel timed = param.GetTreeActionParam().GetTreeSel();
        timed.SetTimeSel(AKTimeIntv{0.005, 0.01});
        param.GetTreeActionParam().WithTreeSel(timed);
        ASSERT_EQ(QVGandler::sShared.DoCommand(c.id, param, QVGandlerDoor::kSelectionWithDialogs), 0);
        std::vector<unsigned char> const after = mDoc.Bytes();
        EXPECT_NE(after, before);
        EXPECT_EQ(UndoLabel().StdString(), c.undoLabel);
        QVGandlerParam undo = mDoc.Param();
        ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
        EXPECT_EQ(mDoc.Bytes(), before);
        QVGandlerParam redo = mDoc.Param();
        ASSERT_EQ(QVGandler::sShared.DoCmd_EditRedo(redo), 0);
        EXPECT_EQ(mDoc.Bytes(), after);
        // Takes the edit back once more after the redo, so that the next case starts from the
        // whole track again.
        ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
    }
    // The providers are shared by the process, so those this test's sound file brought in are
    // removed before its temporary folder goes. The count is only there to satisfy the call.
    unsigned int count = 0;
    QVProviderMgr::sShared.RemoveAllProviders(&count);
}

}  // namespace

TEST_F(EditTest, APasteOfATrackOnNothingUndoneOrRedoneSelectsOnlyNodesOfTheTree)
{
    // A track pasted with nothing selected comes in a new sequence made
    // around it: one step of several actions, the pasted sequence selected.
    QVGandlerParam copy = mDoc.Param({mDoc.tracks[0]});
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditCopy(copy, nullptr), 0);
    QVGandlerParam paste = mDoc.Param();
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditPaste(paste, nullptr), 0);
    AKTree* const tree = mDoc.document.GetTree();
    AKTreeSel const& pasted = paste.GetTreeActionParam().GetResultTreeSel();
    ASSERT_EQ(pasted.CountNodes(), 1u);
    // The ID is kept rather than the node, since it can still be looked up once the undo has taken
    // the node out of the tree.
    AKNodeID const sequenceID = pasted.FirstNode()->GetID();
    ASSERT_NE(tree->GetObjectT<QVObjectSequence>(sequenceID), nullptr);

    // The undo takes the sequence and its track out of the tree: its
    // selection names neither.
    QVGandlerParam undo = mDoc.Param();
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
    EXPECT_EQ(tree->GetNode(sequenceID), nullptr);
    AKTreeSel const& undone = undo.GetTreeActionParam().GetResultTreeSel();
    EXPECT_TRUE(undone.IsEmpty()) << undone.CountNodes() << " node(s) named";
    EXPECT_TRUE(undone.GetObjects().IsEmpty());

    // The redo brings them back; whatever it selects is in the tree.
    QVGandlerParam redo = mDoc.Param();
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditRedo(redo), 0);
    ASSERT_NE(tree->GetObjectT<QVObjectSequence>(sequenceID), nullptr);
    AKTreeSel const& redone = redo.GetTreeActionParam().GetResultTreeSel();
    // Which nodes the redo selects is left open: the loop asks only that the tree owns them, and
    // an empty selection passes too.
    for (AKNode* node : redone.GetNodes())
        EXPECT_TRUE(tree->IsOwnerOfNode(node));
}
