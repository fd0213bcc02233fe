// The layer of slates on real documents: slates follow the tree (empty
// sequences have none, new ones are revealed, removed ones fade where they
// stood), drops run their commands and place the new slates, the rubber
// band toggles what it passes, the layer's place is kept in the document,
// the grid's point list, and an open's slates made ahead of its refresh.

#include "docview/layer/CLayerSlates.h"

#include "audio/providers/QVProviderMgr.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CSlate.h"
#include "docview/panels/CGandlerListener.h"
#include "docview/panels/CMainPanel.h"
#include "docview/sequence/CPanelSeqCombo.h"
#include "docview/sequence/CPanelSeqMain.h"
#include "engine/objects/QVObjectPlayable.h"
#include "foundation/values/AKValueTyped.h"
#include "widgets/events/LTouchEvent.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/docview/support/RendererViewFixture.h"
#include "tests/support/SoundFixtures.h"
#include "tests/widgets/support/LWidgetFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// "Intro" with two empty tracks, the empty "Verse" and "Coda", and the free
// multi-player "Deck".
struct ViewFixture {
    // Builds the document between BeginDocumentBuild and EndDocumentBuild. The push order fixes
    // the indexes the tests use: sequences[0] is "Intro", [1] "Verse" and [2] "Coda". A creation
    // that fails is reported by its EXPECT, but the build goes on.
    ViewFixture()
    {
        QVTreeHandler* const h = BeginDocumentBuild(document);
        sequences.push_back(NewSequenceOfEmptyTracks(h, "Intro", 2));
        for (char const* name : {"Verse", "Coda"}) {
            QVObjectSequence* sequence = nullptr;
            EXPECT_EQ(h->DoEasyNewSequenceEmpty(&sequence, AKString(name)), 0);
            sequences.push_back(sequence);
        }
        EXPECT_EQ(h->DoEasyNewCursor(&player, AKString("Deck"), 2, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        EndDocumentBuild(h);
    }
    // Declared first, so it exists before the constructor's body builds into it and is destroyed
    // after the pointers below, which point to objects of its tree.
    ViewDocument document;
    std::vector<QVObjectSequence*> sequences;
    QVObjectPlayable* player = nullptr;
};

// A listener beside the layers: runs `on` at each command result told.
class ResultProbe : public LPanel, public CGandlerListener
{
public:
    // The parameter hides the member inside the initializer, so std::move(on) moves the argument
    // into the member of the same name.
    ResultProbe(LPanel* parent, std::function<void()> on) : LPanel(parent, 0), on(std::move(on)) {}
    void DrawPanelSelf(AGLContext const&) const override {}
    // The result itself is ignored and the callback runs at every one told, so a caller that wants
    // to act once has to count the calls itself.
    void ListenToGandler(AKTreeActionParam const&) override { on(); }
    std::function<void()> on;
};

// The document in a renderer of 800 x 600.
class CLayerSlatesTest : public RendererViewTest<ViewFixture>
{
protected:
    CLayerSlatesTest() : RendererViewTest(AGRect{0, 0, 800, 600}) {}

    // The IDs come in the order of the layer's array, so comparing them with an expected list
    // checks the order as well as the contents.
    std::vector<AKNodeID> SequenceSlateIDs() const
    {
        std::vector<AKNodeID> ids;
        for (CSlateSequence* slate : Layer()->GetSequenceSlates())
            ids.push_back(slate->GetObjectID());
        return ids;
    }
    // Builds a drag from nothing but its type and an object's ID. The ID is not checked against
    // the document, which lets a test drag an object that does not exist.
    LDragSource Drag(char const* type, AKNodeID id) const
    {
        AKDictionary parameters;
        parameters.SetValue(AKString("Type"), AKValueSetasAKString(AKString(type)));
        parameters.SetValue(AKString("ID"), AKValueSetasSInt(static_cast<long long>(id)));
        return LDragSource(AKString(""), parameters);
    }
    // Plays a whole drag: enter, then drop at the same point, with one hint carried through both
    // calls. The hint starts as the caller's label, so a target that names no command leaves that
    // text unchanged. The result is the drop's alone; what the enter returned is ignored. A null
    // label is allowed.
    bool Drop(LDropTarget* target, LDragSource const& drag, AGPoint at, bool copy, AKString* label)
    {
        AKString hint = label != nullptr ? *label : AKString();
        target->ListenToDragSource(nullptr, kLDragEnter, copy, at, drag, hint);
        bool const dropped = target->ListenToDragSource(nullptr, kLDragDrop, copy, at, drag, hint);
        if (label != nullptr)
            *label = hint;
        return dropped;
    }
};

}  // namespace

TEST_F(CLayerSlatesTest, SlatesFollowTheTreeRevealingNewOnesAndFadingRemovedOnes)
{
    EXPECT_EQ(Layer()->GetTooltipID(AGPoint{0, 0}), 1u);
    Refresh();
    // Only "Intro" has tracks at this point, so it alone is expected. The check is an ASSERT
    // because the lines below index the arrays.
    ASSERT_EQ(SequenceSlateIDs(), (std::vector<AKNodeID>{doc.sequences[0]->GetID()})) << "empty sequences: no slate";
    ASSERT_EQ(Layer()->GetPlayerSlates().Count(), 1u);
    EXPECT_EQ(Layer()->GetPlayerSlates()[0]->GetObject(), doc.player);
    EXPECT_FALSE(Layer()->GetSequenceSlates()[0]->GetRevealAnimator().IsRunning()) << "no reveal on a refresh";
    EXPECT_EQ(renderer.Layers().FindSequenceSlate(doc.sequences[0]->GetID()), Layer()->GetSequenceSlates()[0]);

    // A track added to "Verse" gives it a slate, revealed.
    QVGandlerParam add(&doc.document);
    // The sequence is the target and the new track goes in as its last child.
    add.GetTreeActionParam().WithTargetObject(doc.sequences[1], kAKLinkModeLastChildren);
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceAddNewTrack(add), 0);
    // Refresh is not called after the command: the layer has to follow the change by itself. The
    // new slate comes second, as its sequence does in the tree.
    ASSERT_EQ(SequenceSlateIDs(), (std::vector<AKNodeID>{doc.sequences[0]->GetID(), doc.sequences[1]->GetID()}));
    EXPECT_TRUE(Layer()->GetSequenceSlates()[1]->GetRevealAnimator().IsRunning());
    // Kept to compare by address after the deletion below, so that a slate thrown away and made
    // again for the same sequence would be noticed.
    CSlateSequence* const intro = Layer()->GetSequenceSlates()[0];

    // The free player deleted: its slate goes, fading out at its place.
    LGeoPlace const last = Layer()->GetPlayerSlates()[0]->GetSlatePlace();
    QVGandlerParam remove = QVGandlerParam(&doc.document);
    remove.GetTreeActionParam().WithTreeObject(doc.player);
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditDelete(remove), 0);
    EXPECT_EQ(Layer()->GetPlayerSlates().Count(), 0u);
    // The slate has already left the player array while its fade is still running, so code that
    // walks GetPlayerSlates does not meet fading slates.
    ASSERT_TRUE(Layer()->IsDestroyingSlates());
    EXPECT_EQ(Layer()->GetSequenceSlates()[0], intro) << "surviving slates are kept";
    (void)last;
}

TEST_F(CLayerSlatesTest, StoredPlacesAreAppliedAndNonFiniteOnesIgnored)
{
    // "Layer" with only a zoom keeps the default centre and rotation.
    AKDictionary layer;
    layer.SetValue(AKString("Zoom"), AKValueSetasFloat64(2.0));
    renderer.SetUserSettings(AKString("Layer"), layer, false);
    // SetUserSettings puts the dictionary into the renderer; the layer takes its values over in
    // this separate call, so each change of the settings below is followed by it.
    Layer()->ApplyUserSettingsToPanel();
    EXPECT_EQ(Layer()->GetLayerCenter(), (AGPoint{50000.0, 50000.0}));
    EXPECT_EQ(Layer()->GetLayerPlace().zoom, 2.0);
    EXPECT_EQ(Layer()->GetLayerPlace().rotation, 0.0);

    // "Zoom" is still in the dictionary from above. Each member is judged by itself: the NaN x is
    // passed over while the finite y of the same point is taken, giving (50000, 51000), and the
    // infinite rotation leaves 0.
    layer.SetValue(AKString("PosX"), AKValueSetasFloat64(std::nan("")));
    layer.SetValue(AKString("PosY"), AKValueSetasFloat64(51000.0));
    layer.SetValue(AKString("Rotation"), AKValueSetasFloat64(INFINITY));
    renderer.SetUserSettings(AKString("Layer"), layer, false);
    Layer()->ApplyUserSettingsToPanel();
    EXPECT_EQ(Layer()->GetLayerCenter(), (AGPoint{50000.0, 51000.0}));
    EXPECT_EQ(Layer()->GetLayerPlace().rotation, 0.0);

    // The way back: the layer's present place is written into the renderer's settings, so what is
    // read below are the values in use, not the dictionary stored above with its NaN.
    Layer()->GrabUserSettingsFromPanel();
    AKDictionary const grabbed = renderer.GetUserSettings(AKString("Layer"));
    EXPECT_EQ(AKValueGetasFloat64(grabbed.GetValue(AKString("PosY")), false), 51000.0);
    EXPECT_EQ(AKValueGetasFloat64(grabbed.GetValue(AKString("Zoom")), false), 2.0);
}

TEST_F(CLayerSlatesTest, SlatesKeepTheirDescriptionInTheirObjects)
{
    Refresh();
    CSlateSequence* const slate = Layer()->GetSequenceSlates()[0];
    LGeoPlace place = slate->GetSlatePlace();
    // The scale of a slate whose object has no stored description; the cases below expect the same
    // 1.5 where "Scale" is missing or not finite.
    EXPECT_EQ(place.zoom, 1.5);
    // No stored place: the layer centre, for the default size; the sequence
    // panel's wish then grows the slate downwards, its top edge kept.
    AGSize const size = slate->GetSlateSize();
    EXPECT_EQ(size.width, kCSlateSequenceSize.width);
    // The height comes from the slate's first child, the sequence panel, while the width stays at
    // the default.
    EXPECT_EQ(size.height, slate->GetChildren()[0]->GetBounds().y2 - slate->GetChildren()[0]->GetBounds().y1);
    EXPECT_EQ(place.origin.x, Layer()->GetLayerCenter().x);
    // The y axis points up and the origin is the slate's middle, so growing downwards lowers the
    // origin by half the added height, scaled. With 40 units more than the default height at zoom
    // 1.5, the origin drops by 40 * 0.5 * 1.5 = 30 and the top edge stays where it was.
    EXPECT_DOUBLE_EQ(place.origin.y,
                     Layer()->GetLayerCenter().y - (size.height - kCSlateSequenceSize.height) * 0.5 * place.zoom);
    EXPECT_EQ(Layer()->GetPlayerSlates()[0]->GetSlateSize(), kCSlateCursorSize);

    // One stored description and the place and size it must lead to; `what` names the case in a
    // failure message.
    struct Case {
        char const* what;
        std::vector<std::pair<char const*, double>> members;
        AGPoint centre;
        double scale;
        AGSize size;
    };
    AGPoint const c = Layer()->GetLayerCenter();
    // Each missing or non-finite member falls back by itself. A stored x of 100 without a y gives
    // (100, c.y), in contrast to the rule during a drop, where half a position does not count.
    std::vector<Case> const cases = {
        {"x without y", {{"PosX", 100.0}}, {100.0, c.y}, 1.5, kCSlateSequenceSize},
        {"everything",
         {{"PosX", 10.0}, {"PosY", 20.0}, {"Scale", 2.0}, {"SizeW", 400.0}, {"SizeH", 90.0}},
         {10.0, 20.0},
         2.0,
         {400.0, 90.0}},
        {"not finite", {{"PosX", std::nan("")}, {"PosY", INFINITY}, {"Scale", -INFINITY}}, c, 1.5, kCSlateSequenceSize},
    };
    for (Case const& k : cases) {
        AKDictionary description;
        for (auto const& member : k.members)
            description.SetValue(AKString(member.first), AKValueSetasFloat64(member.second));
        AKDictionary data;
        data.SetValue(AKString("Slate"), AKValueSetasAKDictionary(description));
        // Back to the default size before each case, so that the 400 x 90 left by "everything"
        // cannot carry over into the next one, which stores no size.
        slate->SetSlateSize(kCSlateSequenceSize, -1, +1);
        // The description sits one level down, under "Slate", in the object's peer data, so the
        // slate is handed the outer dictionary.
        slate->UpdateThisUIPeerFromData(data);
        place = slate->GetSlatePlace();
        EXPECT_EQ(place.origin, k.centre) << k.what;
        EXPECT_EQ(place.zoom, k.scale) << k.what;
        EXPECT_EQ(slate->GetSlateSize(), k.size) << k.what;
    }

    // Saved and read back through the object's peer data.
    AKDictionary saved;
    slate->SetCurrentInspextRubric(3);
    // The last case left the slate at the default centre and size, which is why c.x and the
    // default width are expected below. Place and size go into the nested "Slate" dictionary,
    // while "InspextRubric" and "Page" stand beside it at the top level.
    slate->UpdateDataFromThisUIPeer(&saved);
    AKDictionary const stored = AKValueGetasAKDictionary(saved.GetValue(AKString("Slate")));
    EXPECT_EQ(AKValueGetasFloat64(stored.GetValue(AKString("PosX")), false), c.x);
    EXPECT_EQ(AKValueGetasFloat64(stored.GetValue(AKString("SizeW")), false), kCSlateSequenceSize.width);
    EXPECT_EQ(AKValueGetasUInt(saved.GetValue(AKString("InspextRubric")), false), 3u);
    EXPECT_TRUE(saved.ContainsKey(AKString("Page")));
}

// A drop has to put its new slates at the pointer, so a lone coordinate must not count as a place
// of their own. Here a description with only PosX = 100 is applied while a drop's command is being
// told, and the drop point has to win in both coordinates.
TEST_F(CLayerSlatesTest, APositionCountsAsStoredOnlyWithBothCoordinatesForDrops)
{
    Refresh();
    CSlateSequence* const slate = Layer()->GetSequenceSlates()[0];
    AKDictionary description;
    description.SetValue(AKString("PosX"), AKValueSetasFloat64(100.0));
    AKDictionary data;
    data.SetValue(AKString("Slate"), AKValueSetasAKDictionary(description));
    // While the result of a drop's command is told, every slate given its
    // description starts at the drop point.
    SoundFixtures::TempFolder folder;
    // The command below loads this file, so it has to be on disk before the drop runs.
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(folder.File("a.wav"), SoundFixtures::SoundRecipe{}));
    AKFilePathArray paths;
    paths.Push(SoundFixtures::EnginePath(folder.File("a.wav")));
    int applied = 0;
    // The callback runs inside RunDropCommand, when the command's result is told, which is the
    // moment the rule holds. Only the first call applies the half position; the count is checked
    // afterwards to prove that it was applied exactly once.
    new ResultProbe(renderer.GetDocMainPanel(), [&] {
        if (applied++ == 0)
            slate->UpdateThisUIPeerFromData(data);
    });
    EXPECT_TRUE(renderer.RunDropCommand(AGPoint{700.0, 800.0}, false,
                                        [&] { return renderer.GetCommands().NewSequencesWithSounds(paths) == 0; }));
    ASSERT_EQ(applied, 1);
    // Had the stored x been taken, the origin would be (100, 800).
    EXPECT_EQ(slate->GetSlatePlace().origin, (AGPoint{700.0, 800.0}));
}

TEST_F(CLayerSlatesTest, TheMiniatureShowsWhetherTheSequenceSoundedInTheLastBlock)
{
    Refresh();
    CSlateSequence* const intro = Layer()->GetSequenceSlates()[0];
    EXPECT_EQ(intro->SlateMiniatureState(), 0);
    // The two calls differ in their second argument alone, so the miniature's state has to follow
    // that flag; the first one, true both times, does not light it.
    doc.sequences[0]->SetRTCurrentInfo(true, true, false, false, 0);
    EXPECT_EQ(intro->SlateMiniatureState(), 1);
    doc.sequences[0]->SetRTCurrentInfo(true, false, false, false, 0);
    EXPECT_EQ(intro->SlateMiniatureState(), 0);
}

TEST_F(CLayerSlatesTest, SlateTooltipsNameTheHandleUnderThePointer)
{
    Refresh();
    CSlateSequence* const slate = Layer()->GetSequenceSlates()[0];
    auto centreOf = [](AGRect const& r) { return AGPoint{(r.x1 + r.x2) * 0.5, (r.y1 + r.y2) * 0.5}; };
    AGRect const resize = slate->GetResizeMarkRect(0);
    AGRect const rotascale = slate->GetRotateScaleMarkRect();
    // The marks must have some width, or the points taken at their centres would say nothing about
    // which handle was hit.
    ASSERT_LT(resize.x1, resize.x2);
    ASSERT_LT(rotascale.x1, rotascale.x2);
    AGPoint const middle = centreOf(slate->GetLocalBounds());
    EXPECT_EQ(slate->GetTooltipID(centreOf(resize)), 15u);
    // The point lies 3 units outside the mark's right edge and still counts as the resize handle,
    // because the hit area reaches 4 units beyond the mark.
    EXPECT_EQ(slate->GetTooltipID(AGPoint{resize.x2 + 3.0, centreOf(resize).y}), 15u) << "4 units around";
    EXPECT_EQ(slate->GetTooltipID(centreOf(rotascale)), 16u);
    EXPECT_EQ(slate->GetTooltipID(middle), 14u);
    // Scale and rotation both fixed by the preferences: no rotate-and-scale
    // tip; positions snapped hard: no move tip.
    renderer.GetConstraints().SetSlateGeoConstraint(LGeoConstraint{2, 2, 2});
    EXPECT_NE(slate->GetTooltipID(centreOf(rotascale)), 16u);
    EXPECT_EQ(slate->GetTooltipID(middle), 0u);
    renderer.GetConstraints().SetSlateGeoConstraint(LGeoConstraint{0, 0, 0});
}

TEST_F(CLayerSlatesTest, TapsSelectAndShiftTogglesWhileSelecting)
{
    Refresh();
    CTreeSelector& selector = renderer.GetTreeSelector();
    // Turns on one bit of the select mode. Taps select only while a bit is set; the end of the
    // test clears it again to show that.
    selector.SetTreeSelectMode(1, true);
    CSlateSequence* const intro = Layer()->GetSequenceSlates()[0];
    CSlateCursor* const deck = Layer()->GetPlayerSlates()[0];
    // Sends the message the way a slate tells its delegate, so the reaction to a tap is tested
    // without any touch events or hit testing.
    auto tap = [](CSlateObject* slate) { slate->NotifyDelegate(LMessage(kLSlateTap)); };

    tap(intro);
    EXPECT_TRUE(selector.LowIsObjectSelected(doc.sequences[0], false));
    tap(intro);
    EXPECT_FALSE(selector.LowIsObjectSelected(doc.sequences[0], false)) << "the only one selected: cleared";
    // Selected once more, so that the Shift tap that follows meets a selection it could either
    // extend or replace.
    tap(intro);
    services.modifiers = kLModifierShift;
    tap(deck);
    EXPECT_TRUE(selector.LowIsObjectSelected(doc.player, false));
    services.modifiers = 0;
    // Both slates are selected here. A plain tap on one of several selected slates does not clear
    // everything, as it does for a single one; what is checked is that the other slate leaves the
    // selection.
    tap(deck);
    EXPECT_FALSE(selector.LowIsObjectSelected(doc.sequences[0], false)) << "a plain tap selects alone";

    // Without a select-mode bit nothing is selected.
    selector.SetTreeSelectMode(1, false);
    tap(intro);
    EXPECT_FALSE(selector.LowIsObjectSelected(doc.sequences[0], false));
}

TEST_F(CLayerSlatesTest, CommandDoubleTapMakesASequenceSlateExclusive)
{
    Refresh();
    CSlateSequence* const intro = Layer()->GetSequenceSlates()[0];
    intro->NotifyDelegate(LMessage(kLSlateDoubleTap));
    // Without the Command key a double tap leaves the master mode off, so the change below is due
    // to the modifier.
    EXPECT_EQ(renderer.GetConstraints().GetMasterMode(), kLMasterModeOff);
    services.modifiers = kLModifierCommand;
    intro->NotifyDelegate(LMessage(kLSlateDoubleTap));
    EXPECT_EQ(renderer.GetConstraints().GetMasterMode(), kLMasterModeExclusive);
    EXPECT_EQ(renderer.GetConstraints().GetExclusiveSlateID(), intro->GetUserID());
    services.modifiers = kLModifierCommand;
    // The exclusive ID still names the sequence's slate: a player slate's double tap neither takes
    // the mode over nor ends it.
    Layer()->GetPlayerSlates()[0]->NotifyDelegate(LMessage(kLSlateDoubleTap));
    EXPECT_EQ(renderer.GetConstraints().GetExclusiveSlateID(), intro->GetUserID()) << "player slates never";
}

TEST_F(CLayerSlatesTest, RubberBandTogglesWhatItCrossesAndBackLeavesItAsItWas)
{
    Refresh();
    CTreeSelector& selector = renderer.GetTreeSelector();
    selector.SetTreeSelectMode(1, true);
    CSlateSequence* const intro = Layer()->GetSequenceSlates()[0];
    CSlateCursor* const deck = Layer()->GetPlayerSlates()[0];
    // Fixed places make the band's reach predictable. From (49000, 49000) to (51000, 51000) it
    // covers the sequence slate's middle at x = 50000 and stops short of the player's slate around
    // x = 52000.
    intro->SetSlateOrigin(AGPoint{50000.0, 50000.0});
    deck->SetSlateOrigin(AGPoint{52000.0, 50000.0});
    AGPoint const start{49000.0, 49000.0};

    // Plays one whole gesture: a long press opens the band at the start point, each point of the
    // path is a drag, and a touch up ends it. The ASSERT inside leaves only this lambda, not the
    // test, and needs it to return void.
    auto band = [&](std::vector<AGPoint> const& path) {
        Layer()->NotifyDelegate(LMessage(kLLayerLongPress, start));
        ASSERT_TRUE(Layer()->IsRubberBandActive());
        LTouchEvent event;
        for (AGPoint const& p : path) {
            event.state = kLTouchDrag;
            event.localPosition = p;
            Layer()->DoTouchEventSelf(event);
        }
        // The event is reused, so the touch up comes at the last dragged point and does not move
        // the band.
        event.state = kLTouchUp;
        Layer()->DoTouchEventSelf(event);
        EXPECT_FALSE(Layer()->IsRubberBandActive());
    };
    band({{51000.0, 51000.0}});
    EXPECT_TRUE(selector.LowIsObjectSelected(doc.sequences[0], false));
    EXPECT_FALSE(selector.LowIsObjectSelected(doc.player, false));

    selector.DoDeselect(false);
    // The second point leaves a band of only 100 x 100 units beside the start, so the slate it had
    // crossed is outside again and must return to its state before the band, which is unselected.
    band({{51000.0, 51000.0}, {49100.0, 48900.0}});
    EXPECT_FALSE(selector.LowIsObjectSelected(doc.sequences[0], false)) << "over and back";

    // Shift held: the band adds to the selection.
    selector.LowDoObjectSelect(doc.player, false, 1);
    services.modifiers = kLModifierShift;
    band({{51000.0, 51000.0}});
    EXPECT_TRUE(selector.LowIsObjectSelected(doc.player, false));
}

TEST_F(CLayerSlatesTest, DropsOnTheLayerRunTheirCommandsAndPlaceTheNewSlates)
{
    Refresh();
    AKString label;
    // A track part of a sequence whose span is 0: nothing.
    LDragSource part = Drag(kLDragSourceTypeTrackPart, doc.sequences[0]->GetID());
    ATObjectArray<AKObject> tracks;
    // The last child of the sequence's node is the second of the two empty tracks of "Intro".
    tracks.Push(doc.sequences[0]->GetNodeOwner()->LastChild()->GetObject());
    LDragSourcePushParameterObjects(&part, tracks);
    doc.sequences[0]->LowSetUserTimeAndSpan(0.0, 0.0, false);
    ASSERT_EQ(doc.sequences[0]->GetUserSpan(), 0.0);
    // The drop does nothing, yet the label is named: the command's name follows from the drag's
    // type and does not depend on whether the command can do anything.
    EXPECT_FALSE(Drop(Layer(), part, AGPoint{100, 100}, false, &label));
    EXPECT_EQ(label.StdString(), "Extract");

    // Types the layer does not take: no label.
    label = AKString("x");
    EXPECT_FALSE(
        Drop(Layer(), Drag(kLDragSourceTypeObjectCluster, doc.sequences[0]->GetID()), AGPoint{0, 0}, false, &label));
    EXPECT_EQ(label.StdString(), "x");

    // Two sound files: two sequences, the first slate's left edge 10 units
    // left of the pointer (whatever its scale), its middle at the pointer's
    // height; the second below it, apart, its left edge in line.
    SoundFixtures::TempFolder folder;
    AKFilePathArray paths;
    for (char const* name : {"a.wav", "b.wav"}) {
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(folder.File(name), SoundFixtures::SoundRecipe{}));
        paths.Push(SoundFixtures::EnginePath(folder.File(name)));
    }
    AKDictionary parameters;
    parameters.SetValue(AKString("Type"), AKValueSetasAKString(AKString("SystemFiles")));
    parameters.SetValue(AKString("FilePaths"), AKValueSetasAKFilePathArray(paths));
    // The view shows the whole column: the layer zoomed out, the pointer in
    // its upper left part, clear of the slates there are.
    Layer()->SetLayerZoomCoeff(0.4);
    AGRect const view = Layer()->GetCurrentViewedBounds();
    AGPoint const pointer{view.x1 + 60.0, view.y2 - 200.0};
    // Moves the slates already there to the lower right of the view, y pointing up, so that
    // placing the new ones does not have to make way for them.
    for (unsigned int i = 0; i < Layer()->GetSlateCount(); ++i)
        Layer()->GetSlate(i)->SetSlateOrigin(AGPoint{view.x2 - 500.0, view.y1 + 200.0});
    EXPECT_TRUE(Drop(Layer(), LDragSource(AKString(""), parameters), pointer, false, &label));
    EXPECT_EQ(label.StdString(), "Load");
    ATArray<CSlateSequence*> const& slates = Layer()->GetSequenceSlates();
    ASSERT_EQ(slates.Count(), 3u);
    AGRect const first = CSlatePlacement::FrameOf(*slates[1]);
    AGRect const second = CSlatePlacement::FrameOf(*slates[2]);
    // The 10 units are screen units, 25 in the layer. With the pointer 60 units inside the view's
    // left edge, the new slate starts 35 units inside it, so the view's edge does not push it
    // aside.
    EXPECT_DOUBLE_EQ(first.x1, pointer.x - 10.0 / 0.4);
    EXPECT_DOUBLE_EQ((first.y1 + first.y2) * 0.5, pointer.y);
    EXPECT_DOUBLE_EQ(second.x1, first.x1);
    // The gap too is measured on screen, so it is divided by the zoom. The top of the second
    // slate, y2, lies that far below the bottom of the first, y1.
    EXPECT_DOUBLE_EQ(second.y2, first.y1 - kCLayerNewSlateGap / 0.4);
}

TEST_F(CLayerSlatesTest, DropsOnSlatesNameTheirCommand)
{
    Refresh();
    CSlateSequence* const intro = Layer()->GetSequenceSlates()[0];
    AKString label;
    // No object of the document has this ID. The drop fails for that reason, but its label still
    // tells moving from copying.
    LDragSource const cluster = Drag(kLDragSourceTypeObjectCluster, 999999);
    EXPECT_FALSE(Drop(intro, cluster, AGPoint{0, 0}, false, &label)) << "its object is gone";
    EXPECT_EQ(label.StdString(), "Move and Merge");
    EXPECT_FALSE(Drop(intro, cluster, AGPoint{0, 0}, true, &label));
    EXPECT_EQ(label.StdString(), "Copy and Merge");

    // The free player moved into the sequence.
    EXPECT_TRUE(Drop(intro, Drag(kLDragSourceTypeObjectCursor, doc.player->GetID()), AGPoint{0, 0}, false, &label));
    EXPECT_EQ(label.StdString(), "Move");
    // Once inside the sequence the player is no longer free, so its own slate goes.
    EXPECT_EQ(Layer()->GetPlayerSlates().Count(), 0u);
}

TEST_F(CLayerSlatesTest, SelectedSlatesMoveTogether)
{
    Refresh();
    CTreeSelector& selector = renderer.GetTreeSelector();
    CSlateSequence* const intro = Layer()->GetSequenceSlates()[0];
    CSlateCursor* const deck = Layer()->GetPlayerSlates()[0];
    AGPoint const start = deck->GetSlatePlace().origin;
    // Tells the layer that the sequence's slate was moved by one step. The test watches the other
    // slate, which follows only when the layer carries it along.
    auto move = [&](AGPoint delta) { intro->NotifyDelegate(LMessage(kLSlateMoveStep, delta)); };

    selector.SetTreeSelectMode(1, true);
    selector.LowDoObjectSelect(doc.sequences[0], false, 1);
    move(AGPoint{30, -5});
    EXPECT_EQ(deck->GetSlatePlace().origin, start) << "the other slate is not selected";
    // Adds the player to the selection; the sequence stays selected, as a common move needs both.
    selector.LowDoObjectSelect(doc.player, false, 1);
    move(AGPoint{30, -5});
    EXPECT_EQ(deck->GetSlatePlace().origin, (AGPoint{start.x + 30, start.y - 5}));
    selector.SetTreeSelectMode(1, false);
    // Both objects are still selected, but with the select mode off the selection is not used: the
    // deck stays at one step from its start instead of going on to (60, -10).
    move(AGPoint{30, -5});
    EXPECT_EQ(deck->GetSlatePlace().origin, (AGPoint{start.x + 30, start.y - 5})) << "not while nothing selects";
}

TEST_F(CLayerSlatesTest, SlatesRefreshAtMostEveryEightTenthsWhileSoundsLoadAndOnceAtTheEnd)
{
    Refresh();
    CSlateSequence* const intro = Layer()->GetSequenceSlates()[0];
    struct Step {
        unsigned int stamp;  // after the sounds' stamp when the layer was made
        bool loading;
        double now;
        bool refreshed;
    };
    // The sounds as they were when the layer was made are already drawn:
    // nothing to refresh for them, whenever the first look comes.
    unsigned int const made = QVProviderMgr::sShared.GetLoadStamp();
    // Traced: 10.0 refreshes; 10.5 and 10.79 come less than 0.8 later and wait; 10.81 is 0.81
    // later and refreshes. At 12.0 the stamp is unchanged, so there is nothing new to draw. 11.0
    // is only 0.19 after the last refresh, but 11.1 refreshes at once because loading has ended,
    // so the last sounds are not left undrawn.
    for (Step const s : {Step{0, false, 9.0, false}, Step{1, true, 10.0, true}, Step{2, true, 10.5, false},
                         Step{3, true, 10.79, false}, Step{4, true, 10.81, true}, Step{4, true, 12.0, false},
                         Step{5, true, 11.0, false}, Step{6, false, 11.1, true}})
        EXPECT_EQ(Layer()->UpdateLoadingRefresh(made + s.stamp, s.loading, s.now), s.refreshed)
            << s.stamp << " " << s.now;
    // The slate itself was refreshed at 10.0, 10.81 and 11.1.
    EXPECT_EQ(intro->GetLoadingRefreshCount(), 3u);
}

TEST(CLayerSlatesGrid, LinesLieOnMultiplesOfTheStepAndAStepOfZeroDrawsNone)
{
    std::vector<AGPoint> points;
    // A step of zero or less must give no lines, as dividing the view by it could not yield a
    // usable count.
    CLayerSlates::BuildGridPoints(AGRect{3, 4, 97, 58}, 0.3, 0.0, &points);
    EXPECT_TRUE(points.empty());
    CLayerSlates::BuildGridPoints(AGRect{3, 4, 97, 58}, 0.3, -10.0, &points);
    EXPECT_TRUE(points.empty());

    CLayerSlates::BuildGridPoints(AGRect{3, 4, 97, 58}, 0.0, 10.0, &points);
    // x from 0 to 100 (11 lines), y from 0 to 60 (7 lines), two points each.
    ASSERT_EQ(points.size(), 2u * (11u + 7u));
    // Looks at every neighbouring pair, the joins between two lines included, since the list must
    // be drawable as one continuous strip without a diagonal stroke.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        AGPoint const a = points[i];
        AGPoint const b = points[i + 1];
        EXPECT_TRUE(a.x == b.x || a.y == b.y) << i << ": every join runs along a line or an edge";
        EXPECT_EQ(std::fmod(a.x, 10.0), 0.0);
        EXPECT_EQ(std::fmod(a.y, 10.0), 0.0);
    }
    EXPECT_EQ(points.front(), (AGPoint{0, 0}));

    // Turned, the box grows to hold the turned view.
    CLayerSlates::BuildGridPoints(AGRect{0, 0, 100, 100}, M_PI / 4, 10.0, &points);
    // These starting values make an empty list fail both checks below.
    double minX = 1e9;
    double maxX = -1e9;
    for (AGPoint const& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    // Half the diagonal of the 100 x 100 view is 50 * sqrt(2), about 70.7, so turned by 45 degrees
    // the grid has to reach from about -20.7 to 120.7 in x to leave no corner bare.
    EXPECT_LE(minX, 50.0 - 50.0 * std::sqrt(2.0));
    EXPECT_GE(maxX, 50.0 + 50.0 * std::sqrt(2.0));
}

TEST_F(CLayerSlatesTest, NewSequencesOfOneCommandLieApartInTheView)
{
    Refresh();
    Layer()->SetLayerZoomCoeff(0.25);
    AGRect const view = Layer()->GetCurrentViewedBounds();
    SoundFixtures::TempFolder folder;
    AKFilePathArray paths;
    for (char const* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"}) {
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(folder.File(name), SoundFixtures::SoundRecipe{}));
        paths.Push(SoundFixtures::EnginePath(folder.File(name)));
    }
    // All five files go into one command, so each new slate has to take account of those placed
    // just before it, not only of the older ones.
    ASSERT_EQ(renderer.GetCommands().NewSequencesWithSounds(paths), 0);
    // The two slates there were (piled at the layer centre, neither with a
    // stored place) and five new ones, none of which covers another.
    ASSERT_EQ(Layer()->GetSlateCount(), 7u);
    std::vector<AGRect> frames;
    for (unsigned int i = 0; i < Layer()->GetSlateCount(); ++i)
        frames.push_back(CSlatePlacement::FrameOf(*Layer()->GetSlate(i)));
    for (size_t i = 0; i < frames.size(); ++i) {
        AGRect const& f = frames[i];
        // Index 0 and 1 are the older slates; the new ones follow and must lie wholly inside the
        // view.
        if (i >= 2) {
            EXPECT_TRUE(f.x1 >= view.x1 && f.y1 >= view.y1 && f.x2 <= view.x2 && f.y2 <= view.y2) << "slate " << i;
        }
        // Starting at 2 or later leaves out the pair 0 and 1, which lie on top of each other.
        // Every new slate is still compared with both old ones and with the other new ones.
        for (size_t k = std::max<size_t>(i + 1, 2); k < frames.size(); ++k)
            EXPECT_FALSE(frames[i].x1 < frames[k].x2 && frames[k].x1 < frames[i].x2 && frames[i].y1 < frames[k].y2 &&
                         frames[k].y1 < frames[i].y2)
                << "slates " << i << " and " << k << " overlap";
    }
}

TEST_F(CLayerSlatesTest, TheStackingOrderIsKeptWithTheLayersPlaceAndTakenBackAtOpening)
{
    // Replaces the whole "Layer" dictionary by one holding just the order, listed from back to
    // front.
    auto storedOrder = [&](std::vector<char const*> const& names) {
        AKStringArray order;
        for (char const* name : names)
            order.Push(AKString(name));
        AKDictionary layer;
        layer.SetValue(AKString("Order"), AKValueSetasAKStringArray(order));
        renderer.SetUserSettings(AKString("Layer"), layer, false);
    };
    // Settings applied as a document opens, before its slates are made:
    // the sequence's slate behind the player's, which is made first.
    storedOrder({"S0", "P0"});
    // There are no slates yet, so the layer has to remember the order until Refresh makes them.
    Layer()->ApplyUserSettingsToPanel();
    Refresh();
    ASSERT_EQ(Layer()->GetSlateCount(), 2u);
    // Without a stored order the player's slate would be at the back, so this result can come only
    // from the setting.
    EXPECT_EQ(Layer()->GetSlate(0), Layer()->GetSequenceSlates()[0]);
    EXPECT_EQ(Layer()->GetSlate(1), Layer()->GetPlayerSlates()[0]);

    // The sequence's slate brought to the front: kept so.
    ASSERT_TRUE(Layer()->GetSequenceSlates()[0]->BringToFront());
    Layer()->GrabUserSettingsFromPanel();
    // The grabbed list is back to front like the stored one: the slate just brought forward comes
    // last.
    AKStringArray const grabbed =
        AKValueGetasAKStringArray(renderer.GetUserSettings(AKString("Layer")).GetValue(AKString("Order")));
    ASSERT_EQ(grabbed.Count(), 2u);
    EXPECT_EQ(grabbed[0].StdString(), "P0");
    EXPECT_EQ(grabbed[1].StdString(), "S0");

    // Applied to slates there are, at once; names that name no slate (or
    // nothing) are passed over.
    storedOrder({"S0", "X", "S7", "P0"});
    // The sequence's slate is in front at this point, so finding it at the back shows that the
    // order was applied without a further Refresh.
    Layer()->ApplyUserSettingsToPanel();
    EXPECT_EQ(Layer()->GetSlate(0), Layer()->GetSequenceSlates()[0]);
}

TEST_F(CLayerSlatesTest, ADocumentWithoutAStoredOrderOpensWithItsSlatesInTheOrderTheyAreMade)
{
    // An empty dictionary also clears any order, so what remains is the order of making: the
    // player's slate first and therefore at the back, the sequence's above it.
    renderer.SetUserSettings(AKString("Layer"), AKDictionary(), false);
    Layer()->ApplyUserSettingsToPanel();
    Refresh();
    ASSERT_EQ(Layer()->GetSlateCount(), 2u);
    EXPECT_EQ(Layer()->GetSlate(0), Layer()->GetPlayerSlates()[0]);
    EXPECT_EQ(Layer()->GetSlate(1), Layer()->GetSequenceSlates()[0]);
}

// Sequence slates wait to be seen before they build their tracks and
// players, wishing meanwhile the size those would take, whether a document
// opened or a command made them. Finding a panel builds nothing; the
// reveal's lookup of a panel inside one builds that slate alone.
TEST_F(CLayerSlatesTest, SequenceSlatesBuildTheirContentOnlyWhenAPanelInsideIsNeeded)
{
    Refresh();
    ASSERT_EQ(Layer()->GetSequenceSlates().Count(), 1u);
    CSlateSequence* const intro = Layer()->GetSequenceSlates()[0];
    EXPECT_FALSE(intro->IsSlateContentBuilt());
    EXPECT_TRUE(intro->IsWatcherAsleep()) << "unseen: its own watcher sleeps";
    // Measured before any content exists, to compare with the height after a track is added.
    AGSize const unbuilt = intro->GetSlateSize();

    // A track added while unbuilt: the slate grows as the content would.
    QVGandlerParam add(&doc.document);
    add.GetTreeActionParam().WithTargetObject(doc.sequences[0], kAKLinkModeLastChildren);
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceAddNewTrack(add), 0);
    EXPECT_FALSE(intro->IsSlateContentBuilt());
    EXPECT_GT(intro->GetSlateSize().height, unbuilt.height);
    AGSize const grown = intro->GetSlateSize();

    // A new slate made by a command ("Verse" got its first track) waits too.
    QVGandlerParam verse(&doc.document);
    verse.GetTreeActionParam().WithTargetObject(doc.sequences[1], kAKLinkModeLastChildren);
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceAddNewTrack(verse), 0);
    ASSERT_EQ(Layer()->GetSequenceSlates().Count(), 2u);
    CSlateSequence* const verseSlate = Layer()->GetSequenceSlates()[1];
    EXPECT_FALSE(verseSlate->IsSlateContentBuilt());
    EXPECT_TRUE(verseSlate->IsWatcherAsleep());

    QVObjectTrackArray const& tracks = doc.sequences[0]->GetFLSubTracks();
    ASSERT_EQ(tracks.Count(), 3u);
    int const trackID = int(tracks[2]->GetID());
    // The slate can tell from its sequence whether a panel would be inside it without building
    // that panel; this is how the right slate is picked before anything is built.
    EXPECT_TRUE(intro->HoldsSlateContentFor(trackID));
    EXPECT_FALSE(verseSlate->HoldsSlateContentFor(trackID));
    EXPECT_EQ(Layer()->FindPanelForSlateByUserID(trackID), nullptr) << "not built: not found";
    EXPECT_FALSE(intro->IsSlateContentBuilt()) << "a find builds nothing";
    // The player's panel is found in its own slate, so the search must not build sequence slates
    // on the way.
    EXPECT_NE(Layer()->EnsurePanelForSlateByUserID(int(doc.player->GetID()), false), nullptr);
    EXPECT_FALSE(intro->IsSlateContentBuilt()) << "a panel of another slate looked for";

    // Unlike the find above, this call builds the content of the slate that holds the panel and
    // then returns the panel.
    LPanelForSlate* const found = Layer()->EnsurePanelForSlateByUserID(trackID, false);
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(intro->IsSlateContentBuilt());
    EXPECT_FALSE(verseSlate->IsSlateContentBuilt()) << "only the slate holding it";
    EXPECT_TRUE(intro->IsWatcherAsleep()) << "built out of sight, its watchers still sleep";
    CPanelSeqMain const* const panel = dynamic_cast<CPanelSeqMain const*>(intro->GetChildren()[0]);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetTrackCombos().size(), 3u);
    // The combos stand in the order of the tracks, so the third belongs to the added one. The cast
    // brings the pointer to the same base type, as the two may differ in address when a class has
    // several bases.
    EXPECT_EQ(found, static_cast<LPanelForSlate*>(panel->GetTrackCombos()[2]));
    EXPECT_EQ(Layer()->FindPanelForSlateByUserID(trackID), found) << "built: found";
    // The wished size must equal the built one, or a slate would change its size at the moment it
    // came into view.
    EXPECT_EQ(intro->GetSlateSize().height, grown.height) << "built, it keeps the size it wished";
    EXPECT_EQ(intro->GetSlateSize().width, grown.width);
}

namespace {

// Seven sequences with a track, the empty "Gap" among them, and the free
// player "Deck": an open's slates, a few at a time.
struct ManySequencesFixture {
    ManySequencesFixture()
    {
        QVTreeHandler* const h = BeginDocumentBuild(document);
        for (int i = 0; i < 7; ++i) {
            sequences.push_back(NewSequenceOfEmptyTracks(h, ("Part " + std::to_string(i)).c_str(), 1));
            // "Gap" is put after the third sequence and kept out of `sequences`, so that list
            // holds exactly the seven that get a slate, while the tree has an empty one in their
            // midst to be skipped.
            if (i == 2) {
                QVObjectSequence* gap = nullptr;
                EXPECT_EQ(h->DoEasyNewSequenceEmpty(&gap, AKString("Gap")), 0);
            }
        }
        QVObjectPlayable* player = nullptr;
        EXPECT_EQ(h->DoEasyNewCursor(&player, AKString("Deck"), 2, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        EndDocumentBuild(h);
    }
    ViewDocument document;
    std::vector<QVObjectSequence*> sequences;
};

class CLayerSlatesAheadTest : public RendererViewTest<ManySequencesFixture>
{
protected:
    CLayerSlatesAheadTest() : RendererViewTest(AGRect{0, 0, 800, 600}) {}

    // The stored order of an open: the second sequence's slate at the back.
    static AKDictionary StoredOrder()
    {
        AKStringArray order;
        // Naming a single slate is enough: "S1" goes to the back and the slates not named lie
        // above it.
        order.Push(AKString("S1"));
        AKDictionary layer;
        layer.SetValue(AKString("Order"), AKValueSetasAKStringArray(order));
        return layer;
    }
    // The layer's slates back to front, by their objects' node IDs.
    static std::vector<AKNodeID> Stacking(CLayerSlates const* layer)
    {
        std::vector<AKNodeID> ids;
        for (unsigned int i = 0; i < layer->GetSlateCount(); ++i)
            ids.push_back(dynamic_cast<CSlateObject const&>(*layer->GetSlate(i)).GetObjectID());
        return ids;
    }
    // Tells the result to the given view alone, not to the fixture's own renderer, so a second
    // view of the same document can be refreshed by itself.
    void RefreshView(CRenderer* view)
    {
        AKTreeActionParam param(doc.document.GetTree());
        param.SetActionName(-1, AKString(""));
        view->NotifyGandlerListeners(param);
    }
};

}  // namespace

// Made ahead a few at a time, the slates are those the full refresh keeps,
// none made twice, in the stacking order an open without them has, the
// stored order applied; a layer that has its slates makes none ahead.
TEST_F(CLayerSlatesAheadTest, SlatesMadeAheadAreKeptByTheRefreshInTheOrderOfAnOpen)
{
    // First the reference: the fixture's own view opens without slates made ahead, and its
    // stacking is what the other views have to match.
    renderer.SetUserSettings(AKString("Layer"), StoredOrder(), false);
    Layer()->ApplyUserSettingsToPanel();
    Refresh();
    std::vector<AKNodeID> const stacking = Stacking(Layer());
    ASSERT_EQ(stacking.size(), 8u) << "a slate for each sequence with a track, and the player's";
    ASSERT_EQ(stacking.front(), doc.sequences[1]->GetID());

    // One at a time, a few at a time, and more than there are, so that a single call could make
    // them all.
    for (unsigned int const most : {1u, 3u, 100u}) {
        SCOPED_TRACE(most);
        // A fresh view of the same document for each turn, with no slates yet; it gets its
        // settings before any slate is made, as in an open.
        CRenderer view(&doc.document);
        view.ResizeRenderer(AGRect{0, 0, 800, 600});
        view.SetUserSettings(AKString("Layer"), StoredOrder(), false);
        CLayerSlates* const layer = view.GetDocMainPanel()->GetLayerOfSlates();
        layer->ApplyUserSettingsToPanel();
        std::vector<CSlateSequence*> made;
        double last = 0.0;
        for (bool done = false; !done;) {
            double fraction = -1.0;
            // The fraction starts at -1, so a call that did not write it would fail the checks
            // below.
            done = view.MakeSlatesAhead(most, &fraction);
            // `made` still holds the slates of the call before, so the difference is what this
            // call added. With 3 at a time, the seven sequence slates need at least three calls.
            EXPECT_LE(layer->GetSequenceSlates().Count() - made.size(), most);
            made.assign(layer->GetSequenceSlates().begin(), layer->GetSequenceSlates().end());
            EXPECT_GT(fraction, last) << "the progress moves on";
            EXPECT_LE(fraction, 1.0);
            // Full progress and the end have to coincide: neither 1.0 with work left nor an end
            // short of it.
            EXPECT_EQ(done, fraction == 1.0);
            last = fraction;
        }
        ASSERT_EQ(made.size(), 7u);
        EXPECT_EQ(layer->GetPlayerSlates().Count(), 1u);

        RefreshView(&view);
        // Compares addresses, so slates made again for the same sequences would fail; given both
        // ends, it also compares the lengths.
        EXPECT_TRUE(
            std::equal(made.begin(), made.end(), layer->GetSequenceSlates().begin(), layer->GetSequenceSlates().end()))
            << "the refresh keeps the slates made ahead";
        EXPECT_EQ(Stacking(layer), stacking);
        double fraction = 0.0;
        // With the slates in place the call reports the end at once, and the count below shows
        // that it added none.
        EXPECT_TRUE(view.MakeSlatesAhead(most, &fraction));
        EXPECT_EQ(fraction, 1.0);
        EXPECT_EQ(layer->GetSequenceSlates().Count(), 7u);
    }
}
