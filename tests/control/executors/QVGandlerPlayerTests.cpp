// Player and plug-in commands: grouping players into a new or an existing
// multi-player, attaching and detaching (nothing recorded when nothing
// moves), and plug-ins recorded only when they change.

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the group, attach, detach and plug-in commands through the shared QVGandler on a
// GandlerDoc that each test gets fresh. Each test puts a selection or a target into a
// QVGandlerParam, runs the command, then reads the status, the result selection, the child counts
// and the undo state. Players made by AddPlayer go through a command themselves, so a test that
// judges the history calls ForgetHistory first; what CanUndo says later then speaks for the
// command under test.
class PlayerCommandTest : public ::testing::Test
{
protected:
    // A new player under the sequence (a multi-player with subs > 0).
    QVObjectPlayable* AddPlayer(QVObjectSequence* sequence, unsigned int subs)
    {
        QVGandlerParam param = mDoc.Param();
        param.GetTreeActionParam().WithTargetObject(sequence, kAKLinkModeLastChildren);
        param.WithOptionAsUInt("SubCount", subs);
        // EXPECT and not ASSERT, since a fatal check can't stand in a function that returns a
        // value. After a failure the code goes on, so the result may be empty and nullptr comes
        // back.
        EXPECT_EQ(QVGandler::sShared.DoCmd_SequenceAddNewCursor(param), 0);
        AKTreeSel const& result = param.GetTreeActionParam().GetResultTreeSel();
        return result.IsEmpty() ? nullptr : static_cast<QVObjectPlayable*>(result.GetObjects()[0]);
    }
    // Counts one level: a sequence holding a multi-player with two subs counts 1, not 3.
    static unsigned int ChildCount(AKObject const* object)
    {
        ATObjectArray<AKObject> children;
        object->GrabChildren(&children);
        return children.Count();
    }
    bool CanUndo() const { return mDoc.handler()->CanUndo(nullptr, nullptr); }
    // A failed ASSERT leaves this helper but not the calling test.
    void ForgetHistory() { ASSERT_EQ(mDoc.handler()->ReopenHistory(), 0); }

    GandlerDoc mDoc;
    ScopedVerboseLevel mVerbose{1};
};

TEST_F(PlayerCommandTest, GroupingSinglePlayersMakesAMultiPlayerInTheirSequence)
{
    QVObjectSequence* const verse = mDoc.sequences[1];
    // Set before the players are added and before the snapshot, so the undo must bring back these
    // values too. The multi-player made from the players must show the same 4.0 and 2.0.
    verse->LowSetUserTimeAndSpan(4.0, 2.0, false);
    QVObjectPlayable* const a = AddPlayer(verse, 0);
    QVObjectPlayable* const b = AddPlayer(verse, 0);
    ForgetHistory();
    std::vector<unsigned char> const before = mDoc.Bytes();

    QVGandlerParam param = mDoc.Param({a, b});
    ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_CursorGroup, param, QVGandlerDoor::kSelectionWithDialogs), 0);
    AKTreeSel const& result = param.GetTreeActionParam().GetResultTreeSel();
    ASSERT_EQ(result.CountNodes(), 1u);
    ASSERT_TRUE(result.GetObjects()[0]->IsKindOfT<QVObjectCursor>());
    auto* const multi = static_cast<QVObjectCursor*>(result.GetObjects()[0]);
    EXPECT_EQ(ChildCount(multi), 2u);
    EXPECT_EQ(ChildCount(verse), 1u) << "the multi-player replaces both players in the sequence";
    EXPECT_DOUBLE_EQ(multi->GetUserTime(), 4.0);
    EXPECT_DOUBLE_EQ(multi->GetUserSpan(), 2.0);
    EXPECT_DOUBLE_EQ(multi->GetUserSpeed(), 0.0);

    QVGandlerParam undo = mDoc.Param();
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
    EXPECT_EQ(mDoc.Bytes(), before);
    // The history was empty before the group, so one undo that empties it again shows the whole
    // grouping was one step.
    EXPECT_FALSE(CanUndo());
}

TEST_F(PlayerCommandTest, GroupingMultiPlayersKeepsTheChosenOne)
{
    QVObjectSequence* const coda = mDoc.sequences[2];
    QVObjectPlayable* const a = AddPlayer(coda, 2);
    QVObjectPlayable* const b = AddPlayer(coda, 3);

    // The target among the selected multi-players is the destination.
    QVGandlerParam param = mDoc.Param({a, b});
    // With b as the target, the subs of a move into it: 3 + 2 gives the 5 expected below, and a is
    // left empty.
    param.GetTreeActionParam().WithTargetObject(b, kAKLinkModeLastChildren);
    ASSERT_EQ(QVGandler::sShared.DoCmd_CursorGroup(param), 0);
    EXPECT_EQ(ChildCount(b), 5u);
    EXPECT_EQ(ChildCount(coda), 1u) << "the emptied multi-player is deleted";

    // A single multi-player has nothing to be grouped with, so the selection itself is refused.
    QVGandlerParam one = mDoc.Param({b});
    EXPECT_EQ(QVGandler::sShared.DoCmd_CursorGroup(one), kAKErrorTreeHandlerBadTreeSelType);
}

TEST_F(PlayerCommandTest, AttachAndDetachRecordOnlyWhatMoves)
{
    QVObjectSequence* const verse = mDoc.sequences[1];
    // The selection holds both the destination, the sequence, and the player to move.
    QVGandlerParam attach = mDoc.Param({verse, mDoc.player});
    ASSERT_EQ(QVGandler::sShared.DoCmd_CursorAttach(attach), 0);
    EXPECT_EQ(ChildCount(verse), 1u);
    EXPECT_EQ(mDoc.document.mNotifications, 1);

    QVGandlerParam again = mDoc.Param({verse, mDoc.player});
    EXPECT_NE(QVGandler::sShared.DoCmd_CursorAttach(again), 0) << "a player under the sequence is no candidate";

    ForgetHistory();
    QVGandlerParam detach = mDoc.Param({mDoc.player});
    ASSERT_EQ(QVGandler::sShared.DoCmd_CursorDetach(detach), 0);
    EXPECT_EQ(ChildCount(verse), 0u);
    EXPECT_EQ(mDoc.handler()->GetFLPlayers().Count(), 1u);
    AKString label;
    // Asks for the label without undoing. It reads "Players" though one player was detached.
    QVGandler::sShared.GetUndoRedoState(kQVCmdID_EditUndo, mDoc.Param(), &label);
    EXPECT_EQ(label.StdString(), "Undo Detach Players");
}

TEST_F(PlayerCommandTest, PlugInsAreRecordedOnlyWhenTheyChange)
{
    constexpr QVPluginDescUID kUID = 0x6175667862706173ULL;  // "aufxbpas"
    QVObjectSequence* const coda = mDoc.sequences[2];
    // Each of these two calls lacks one thing, so the status tells which: an object without the
    // option, then the option without an object.
    QVGandlerParam missing = mDoc.Param({coda});
    EXPECT_EQ(QVGandler::sShared.DoCmd_PlayablePlug(missing), kQVErrorGandlerUndefOption);
    QVGandlerParam none = mDoc.Param();
    none.WithOptionAsUIntID("PluginDescUID", kUID);
    EXPECT_EQ(QVGandler::sShared.DoCmd_PlayablePlug(none), kQVErrorGandlerUndefObject);

    QVGandlerParam plug = mDoc.Param({coda});
    plug.WithOptionAsUIntID("PluginDescUID", kUID);
    {
        LogCapture log;
        ASSERT_EQ(QVGandler::sShared.DoCmd_PlayablePlug(plug), 0);
        ASSERT_FALSE(log.Lines().empty());
        // The UID is logged as its eight characters, top byte first: 0x61 gives "a", 0x73 the last
        // "s".
        EXPECT_EQ(log.Lines()[0], "# Sequence:\"Coda\" Plug:\"aufxbpas\".\n");
    }
    EXPECT_TRUE(CanUndo());
    ForgetHistory();
    // A plug-in already in place still counts as success with status 0, unlike the second removal
    // below, which returns 1.
    ASSERT_EQ(QVGandler::sShared.DoCmd_PlayablePlug(plug), 0);
    EXPECT_FALSE(CanUndo()) << "the same plug-in again records nothing";

    QVGandlerParam unplug = mDoc.Param({coda});
    ASSERT_EQ(QVGandler::sShared.DoCmd_PlayablePlugNone(unplug), 0);
    // The repeated plug left the history empty, so this step can come from the removal alone.
    EXPECT_TRUE(CanUndo());
    LogCapture log;
    EXPECT_EQ(QVGandler::sShared.DoCmd_PlayablePlugNone(unplug), 1) << "no plug-in to remove";
    ASSERT_FALSE(log.Lines().empty());
    // The status line closes the log, hence back() here and the first line for the plug above.
    EXPECT_EQ(log.Lines().back(), "# Error 1.\n\n");
}

}  // namespace
