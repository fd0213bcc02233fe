// Smart move and copy: tracks dropped onto the sequence folder go into a new
// sequence named after their former one (" Copy" added for copies), other
// objects go to the target with the link mode; one undo step each, and a
// drop without target refused.

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the smart move and smart copy commands directly on the shared gandler and checks the tree,
// the undo label and the document's bytes afterwards. A drop is a selection passed to Param plus a
// target set on its tree action param, and the command reports what it made in the result
// selection of that same param. The test framework builds a new fixture, and so a new mDoc, for
// each test. Cases looped inside one test share it, so they rely on an undo or a refusal leaving
// the bytes as they were.
class QVGandlerSmartTest : public ::testing::Test
{
protected:
    // Counts children of whatever kind GrabChildren delivers, so a test that cares about the kind
    // has to check it separately.
    unsigned int ChildCount(AKObject* object)
    {
        ATObjectArray<AKObject> children;
        object->GrabChildren(&children);
        return children.Count();
    }
    AKString UndoLabel()
    {
        AKString label;
        QVGandler::sShared.GetUndoRedoState(kQVCmdID_EditUndo, mDoc.Param(), &label);
        return label;
    }

    GandlerDoc mDoc;
};

TEST_F(QVGandlerSmartTest, TracksDroppedOnTheSequenceFolderMakeANewSequence)
{
    struct Case {
        bool copy;
        char const* name;
        // Both tracks of the first sequence are dropped: a move leaves 2 - 2 = 0 behind, a copy
        // leaves the 2.
        unsigned int leftInSource;
        char const* undoLabel;
    } const cases[] = {{false, "Intro", 0, "Undo Move To"}, {true, "Intro Copy", 2, "Undo Copy To"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> const before = mDoc.Bytes();
        QVGandlerParam param = mDoc.Param({mDoc.tracks[0], mDoc.tracks[1]});
        param.GetTreeActionParam().WithTargetNode(mDoc.handler()->GetFolderSequenceNode(), kAKLinkModeLastChildren);
        ASSERT_EQ(c.copy ? QVGandler::sShared.DoCmd_SmartCopyTo(param) : QVGandler::sShared.DoCmd_SmartMoveTo(param),
                  0);
        ATObjectArray<AKObject> const& made = param.GetTreeActionParam().GetResultTreeSel().GetObjects();
        // Two tracks were dropped but one object comes back: the result names the new sequence
        // that took both, not the tracks.
        ASSERT_EQ(made.Count(), 1u);
        EXPECT_TRUE(made[0]->IsKindOfT<QVObjectSequence>());
        EXPECT_EQ(made[0]->akmGetName().StdString(), c.name);
        EXPECT_EQ(ChildCount(made[0]), 2u);
        EXPECT_EQ(ChildCount(mDoc.sequences[0]), c.leftInSource);
        EXPECT_EQ(UndoLabel().StdString(), c.undoLabel);
        // The new sequence is examined before this point because the undo takes it out of the
        // tree; the next pass then selects the same two track pointers again.
        QVGandlerParam undo = mDoc.Param();
        ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
        EXPECT_EQ(mDoc.Bytes(), before) << "one undo puts them back";
    }
}

TEST_F(QVGandlerSmartTest, OtherObjectsGoToTheTarget)
{
    QVGandlerParam param = mDoc.Param({mDoc.player});
    param.GetTreeActionParam().WithTargetObject(mDoc.sequences[1], kAKLinkModeLastChildren);
    ASSERT_EQ(QVGandler::sShared.DoCmd_SmartMoveTo(param), 0);
    EXPECT_EQ(ChildCount(mDoc.sequences[1]), 1u);
    EXPECT_EQ(mDoc.document.mNotifications, 1);

    // The player now sits in sequences[1], so this copy starts from there, and the count of 1
    // checked below for that sequence shows that the original did not leave.
    QVGandlerParam copy = mDoc.Param({mDoc.player});
    copy.GetTreeActionParam().WithTargetObject(mDoc.sequences[2], kAKLinkModeLastChildren);
    ASSERT_EQ(QVGandler::sShared.DoCmd_SmartCopyTo(copy), 0);
    EXPECT_EQ(ChildCount(mDoc.sequences[2]), 1u);
    EXPECT_EQ(ChildCount(mDoc.sequences[1]), 1u) << "the original stays";
}

TEST_F(QVGandlerSmartTest, ADropWithoutTargetIsRefused)
{
    ScopedVerboseLevel verbose(1);
    std::vector<unsigned char> const before = mDoc.Bytes();
    for (bool copy : {false, true}) {
        QVGandlerParam param = mDoc.Param({mDoc.player});
        LogCapture log;
        EXPECT_EQ(copy ? QVGandler::sShared.DoCmd_SmartCopyTo(param) : QVGandler::sShared.DoCmd_SmartMoveTo(param),
                  kQVErrorGandlerUndefObject);
        std::vector<std::string> const lines = log.Lines();
        ASSERT_FALSE(lines.empty());
        // Just the last line is compared, so the command may log other lines before its error
        // code.
        EXPECT_EQ(lines.back(), "# Error " + std::to_string(kQVErrorGandlerUndefObject) + ".\n\n");
    }
    EXPECT_EQ(mDoc.Bytes(), before);
}

}  // namespace
