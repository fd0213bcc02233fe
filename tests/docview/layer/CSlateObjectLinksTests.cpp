// Slates and the panels inside them hold their tree objects by node ID: a
// slate kept on screen while its sequence or player is deleted finds nothing,
// draws and acts on nothing through frames, taps and clicks, and finds the
// object again when an undo brings it back under the same ID.

#include "control/handler/QVGandler.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/selection/CTreeSelector.h"
#include "docview/sequence/CPanelSeqPresetsBlock.h"
#include "docview/sequence/CPanelSeqOverview.h"
#include "docview/sequence/CPanelSeqMain.h"
#include "docview/sequence/CPanelSeqCombo.h"
#include "docview/tracks/CPanelSeqTrack.h"
#include "engine/objects/QVObjectLink.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "widgets/controls/LButton.h"
#include "widgets/slates/LSlate.h"

#include "tests/docview/players/PlayerStripFixtures.h"
#include "tests/docview/players/StripEnvironmentRegistered.h"

namespace {

class CSlateObjectLinksTest : public StripTest
{
protected:
    static void Send(LDelegate* to, LNotifier* from, unsigned int code)
    {
        LMessage const message(code);
        to->ListenToNotifier(from, &message);
    }
    // A plain or shift release of a preset button, as the button sends it.
    void ReleasePreset(CPanelSeqPresetsBlock* block, unsigned int index, LKeyModifier modifiers)
    {
        services.modifiers = modifiers;
        Send(block, block->GetButton(index), kLButtonMsgRelease);
        services.modifiers = 0;
    }
};

TEST_F(CSlateObjectLinksTest, ALinkFindsOnlyAnObjectOfItsKindUnderItsNodeID)
{
    AKNodeID const intro = doc.intro->GetID();
    EXPECT_EQ(QVObjectLink<QVObjectSequence>(Tree(), intro).Find(), doc.intro);
    EXPECT_EQ(QVObjectLink<QVObjectPoolable>(Tree(), intro).Find(), doc.intro);
    EXPECT_EQ(QVObjectLink<QVObjectTrack>(Tree(), intro).Find(), nullptr) << "a sequence is no track";
    EXPECT_EQ(QVObjectLink<QVObjectTrack>(doc.track).Find(), doc.track) << "made from the object itself";
    EXPECT_EQ(QVObjectLink<QVObjectTrack>(doc.track).GetTree(), Tree());
    EXPECT_EQ(QVObjectLink<QVObjectSequence>(Tree(), kAKNullNodeID).Find(), nullptr);
    EXPECT_EQ(QVObjectLink<QVObjectSequence>(nullptr, intro).Find(), nullptr);
    EXPECT_EQ(QVObjectLink<QVObjectSequence>(nullptr).Find(), nullptr);
    EXPECT_EQ(QVObjectLink<QVObjectSequence>().GetNodeID(), kAKNullNodeID);
}

TEST_F(CSlateObjectLinksTest, ASequenceSlateWhoseSequenceWasDeletedStaysIdleAndWakesOnUndo)
{
    // A slate kept by hand, so that nothing drops it with its sequence,
    // seen, with everything its panel holds: the track combos and panels,
    // the sequence's strip and presets block, and an overview strip.
    auto* const slate = new CSlateSequence(Layer(), doc.intro);
    slate->EnsureSlateContentBuilt();
    slate->ListenToSlateSeen(true);
    AKNodeID const id = doc.intro->GetID();
    AKNodeID const trackID = doc.track->GetID();
    AKNodeID const fluteID = doc.flute->GetID();
    auto* const panel = dynamic_cast<CPanelSeqMain*>(slate->GetChildren()[0]);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetTrackCombos().size(), 2u);
    CPanelSeqCombo* const combo = panel->GetTrackCombos()[0];
    CPanelSeqTrack* const track = combo->GetTrackPanel();
    CPanelSeqPresetsBlock* const presets = panel->GetPresetsBlock();
    ASSERT_NE(presets, nullptr) << "two players call for the sequence's own strip";
    auto* const overview = new CPanelSeqOverview(panel, &slate->GetSharedScale(), doc.intro);
    overview->SetBounds(AGRect{0, 0, 200, 12});
    Frames(0.05);
    ASSERT_EQ(track->GetSequence(), doc.intro);

    ASSERT_EQ(Delete(doc.intro), 0);
    Frames(0.1);  // idle passes: the tree frees what it took out
    EXPECT_EQ(slate->GetSequence(), nullptr);
    EXPECT_EQ(slate->GetObject(), nullptr);
    EXPECT_EQ(slate->GetObjectID(), id) << "the slate keeps the ID it stands for";
    EXPECT_EQ(panel->GetSequence(), nullptr);
    EXPECT_EQ(combo->GetTrack(), nullptr);
    EXPECT_EQ(combo->GetTrackID(), trackID);
    EXPECT_EQ(track->GetTrack(), nullptr);
    EXPECT_EQ(track->GetSequence(), nullptr);
    EXPECT_EQ(presets->GetSequence(), nullptr);

    // What a person does to it meanwhile changes nothing and breaks nothing.
    renderer.GetTreeSelector().SetTreeSelectMode(1, true);
    Send(slate, slate, kLSlateTap);
    EXPECT_TRUE(renderer.GetTreeSelector().GetCurrentTreeSel().GetObjects().IsEmpty()) << "nothing to select";
    slate->SetPlayableFollow(fluteID, true);
    EXPECT_FALSE(slate->IsPlayableFollow(fluteID));
    EXPECT_EQ(slate->SlateMiniatureState(), 0);
    ReleasePreset(presets, 0, kLModifierShift);
    EXPECT_FALSE(combo->DoAnimatedExpandOrReduceTrack(2));
    Frames(0.1);

    ASSERT_EQ(Undo(), 0);
    Frames(0.05);
    QVObjectSequence* const back = slate->GetSequence();
    ASSERT_NE(back, nullptr) << "the undo brings the sequence back under its node ID";
    EXPECT_EQ(back->GetID(), id);
    EXPECT_EQ(panel->GetSequence(), back);
    EXPECT_EQ(track->GetSequence(), back);
    EXPECT_EQ(presets->GetSequence(), back);
    ASSERT_NE(combo->GetTrack(), nullptr);
    EXPECT_EQ(combo->GetTrack()->GetID(), trackID);
    EXPECT_FALSE(back->GetPresetsBlock().IsPresetExists(0)) << "nothing acted while it was gone";

    // And they act on it again.
    slate->SetPlayableFollow(fluteID, false);
    EXPECT_TRUE(slate->IsPlayableFollow(fluteID));
    ReleasePreset(presets, 0, kLModifierShift);
    EXPECT_TRUE(back->GetPresetsBlock().IsPresetExists(0));
    renderer.GetTreeSelector().SetTreeSelectMode(1, true);
    Send(slate, slate, kLSlateTap);
    EXPECT_TRUE(renderer.GetTreeSelector().LowIsObjectSelected(back, false));
    Frames(0.05);
    delete slate;
}

TEST_F(CSlateObjectLinksTest, APlayerSlateWhosePlayerWasDeletedFindsItAgainOnUndo)
{
    auto* const slate = new CSlateCursor(Layer(), doc.solo);
    AKNodeID const id = doc.solo->GetID();
    Frames(0.05);

    ASSERT_EQ(Delete(doc.solo), 0);
    Frames(0.1);
    EXPECT_EQ(slate->GetPlayer(), nullptr);
    EXPECT_EQ(slate->GetObject(), nullptr);
    AKString hint;
    EXPECT_FALSE(Drop(slate, Drag(kLDragSourceTypeTrackPart, AKValueSetasSInt(doc.intro->GetID())), false, &hint))
        << "no drop on a player that is gone";

    ASSERT_EQ(Undo(), 0);
    Frames(0.05);
    ASSERT_NE(slate->GetPlayer(), nullptr);
    EXPECT_EQ(slate->GetPlayer()->GetID(), id);
    EXPECT_EQ(slate->GetObject(), slate->GetPlayer());
    delete slate;
}

}  // namespace
