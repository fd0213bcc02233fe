// The track combo in a sequence slate of a real document: its height open
// and closed, the animated toggle from its title handle that marks the
// document modified, the track inspector's column, the title text, taps
// selecting the track with each modifier, and the drag of the track from
// its title handle.

#include "docview/sequence/CPanelSeqCombo.h"

#include "docview/controls/CSmartTitleHandle.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/panels/CMainPanel.h"
#include "docview/players/CPanelInspext.h"
#include "docview/selection/CTreeSelector.h"
#include "docview/tracks/CPanelSeqTrack.h"
#include "engine/preferences/QVPrefs.h"
#include "widgets/scales/LSandwichScroller.h"
#include "widgets/scales/LSharedScale.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/widgets/support/LWidgetFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// These go by address straight into the combo's ListenToNotifier, so the tests act as the title
// handle would without playing out a touch on it.
LMessage const kOpenClose(kCSmartTitleMsgOpenClose);
LMessage const kStartDrag(kCSmartTitleMsgStartDrag);

// A renderer that keeps the drags it was asked to start.
class DragRenderer : public CRenderer
{
public:
    using CRenderer::CRenderer;
    // Nothing is really dragged: the request is recorded and true is returned, so the caller goes
    // on as if the drag had begun.
    bool StartDragAndDrop(LPanel* source, AGPoint at, LDragSource const& drag, LDragCopyKind kind) override
    {
        drags.push_back(Drag{source, at, drag.GetLabel().StdString(), kind, drag});
        return true;
    }
    // The drag source is held by value, so a test can still read its parameters after the call
    // that passed it has returned.
    struct Drag {
        LPanel* source;
        AGPoint at;
        std::string label;
        LDragCopyKind kind;
        LDragSource drag;
    };
    std::vector<Drag> drags;
};

class CTrackComboTest : public ::testing::Test
{
protected:
    // GoogleTest's ASSERT macros can't be used in a constructor, so a slate that isn't found
    // leaves combo null, and each test begins by asserting that it isn't.
    CTrackComboTest()
    {
        renderer.ResizeRenderer(AGRect{0, 0, 1600, 900});
        AKTreeActionParam param(doc.document.GetTree());
        param.SetActionName(-1, AKString(""));
        renderer.NotifyGandlerListeners(param);
        slate = FindSlate();
        EXPECT_NE(slate, nullptr);
        if (slate != nullptr) {
            // Wide enough for the track inspector's column.
            AGRect const b = slate->GetBounds();
            slate->SetBounds(AGRect{b.x1, b.y1, b.x1 + 760, b.y1 + 200});
            combo = new CPanelSeqCombo(slate, doc.tracks[0], &slate->GetSharedScale());
            // The combo gives its own height for the state it starts in. The width of 710 is one
            // at which the inspector's column shows, which the tap test relies on.
            combo->SetBounds(AGRect{0, 0, 710, combo->GetPanelExpectedSize().height});
        }
    }
    // This body runs before the members are destroyed, so the combo goes while its slate, renderer
    // and document still exist. Deleting a null combo does nothing.
    ~CTrackComboTest() override { delete combo; }

    // Slates are matched by the sequence object they show, not by position or title. The result is
    // null when no slate shows the document's first sequence.
    CSlateSequence* FindSlate() const
    {
        for (CSlateSequence* s : renderer.GetDocMainPanel()->GetLayerOfSlates()->GetSequenceSlates())
            if (s->GetSequence() == doc.sequences[0])
                return s;
        return nullptr;
    }
    // Time moves in steps of 10 ms with one scheduling pass each, so animations see intermediate
    // moments. The 1e-9 margin absorbs rounding in the sums: Run(0.3) makes 30 passes and not a
    // 31st.
    void Run(double seconds)
    {
        double const end = services.now + seconds;
        while (services.now < end - 1e-9) {
            services.now += 0.01;
            renderer.DoScheduleAll(services.now, 0);
        }
    }
    // The point is given in the combo's coordinates and converted, since the renderer takes window
    // coordinates. The modifiers are set both in the services and in the events so the two agree,
    // and are cleared afterwards so that they don't leak into a later tap.
    void Tap(AGPoint local, LKeyModifier mods)
    {
        AGPoint const p = combo->ConvertCoordinatesForWindow(local);
        services.modifiers = mods;
        services.now += 0.01;
        renderer.DoTouchEvent(kLTouchDown, 1, mods, p, services.now);
        services.now += 0.01;
        renderer.DoTouchEvent(kLTouchUp, 1, mods, p, services.now);
        services.modifiers = 0;
    }
    CTreeSelector& Selector() { return renderer.GetTreeSelector(); }

    // Members are built in this order and destroyed in reverse: the clock outlives the document,
    // and the document outlives the renderer that was given its address.
    LFakeServices services;
    GandlerDoc doc;
    DragRenderer renderer{&doc.document};
    CSlateSequence* slate = nullptr;
    CPanelSeqCombo* combo = nullptr;
};

}  // namespace

TEST_F(CTrackComboTest, BuildsItsPartsOnTheSequenceScales)
{
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetUserID(), static_cast<int>(doc.tracks[0]->GetID()));
    EXPECT_EQ(combo->GetTrackPanel()->GetTrack(), doc.tracks[0]);
    // The addresses are compared: the track panel has to use the slate's own scale, not an equal
    // copy, to follow it when it scrolls or zooms.
    EXPECT_EQ(combo->GetTrackPanel()->GetTimeScale(), &slate->GetSharedScale());
    EXPECT_EQ(combo->GetTrackPanel()->GetScaleY(), combo->GetAmplitudeScale());
    EXPECT_EQ(combo->GetAmplitudeScale()->GetPageInterval().beg, -1.2);
    EXPECT_EQ(combo->GetAmplitudeScale()->GetFullInterval().end, 1.2);
    EXPECT_EQ(combo->GetTooltipID(AGPoint{1, 1}), kCTrackComboTooltip);
    EXPECT_EQ(combo->GetTitleHandle()->GetHandleColor().value, kCTrackComboTitleColor.value);
    EXPECT_NE(combo->GetTitleHandle()->GetOptions() & kCSmartTitleOptionTriangle, 0u);
    EXPECT_NE(combo->GetScroller()->GetOptions() & 0x1000u, 0u);

    // The title: the track's name, with its ID in front when asked.
    std::string const name = doc.tracks[0]->GetFLDynamicName(false, nullptr).StdString();
    EXPECT_EQ(combo->GetTitleHandle()->GetText().StdString(), name);
    // The preference is shared by the whole program, so its value is kept and put back at the end.
    // A failing EXPECT doesn't leave the test, so the restoring line is still reached.
    bool const kept = QVPrefs::sShared.GetGuiShowObjectID();
    QVPrefs::sShared.SetGuiShowObjectID(true);
    combo->ListenToGandler(AKTreeActionParam(doc.document.GetTree()));
    char id[16];
    // The ID is padded to three digits: 7 gives "007 / " before the name. A longer ID is printed
    // in full, and the largest int still fits in the 16 bytes.
    std::snprintf(id, sizeof id, "%03d / ", static_cast<int>(doc.tracks[0]->GetID()));
    EXPECT_EQ(combo->GetTitleHandle()->GetText().StdString(), id + name);
    QVPrefs::sShared.SetGuiShowObjectID(kept);
}

TEST_F(CTrackComboTest, OpensAndClosesWithAnAnimationAndMarksTheDocument)
{
    ASSERT_NE(combo, nullptr);
    // The test doesn't assume how the track starts; it only requires that height and title handle
    // agree with whichever state it is in.
    double const start = combo->IsTrackOpened() ? kCTrackComboHeightOpened : kCTrackComboHeightClosed;
    EXPECT_EQ(combo->GetPanelExpectedSizeSelf().height, start);
    EXPECT_EQ(combo->GetPanelExpectedSizeSelf().width, -1.0);
    EXPECT_EQ(combo->GetTitleHandle()->IsHandleOpened(), combo->IsTrackOpened());

    // Closed: 38; open: 80.
    combo->DoAnimatedExpandOrReduceTrack(0);
    EXPECT_EQ(combo->GetPanelExpectedSizeSelf().height, kCTrackComboHeightClosed);
    EXPECT_FALSE(combo->DoAnimatedExpandOrReduceTrack(0)) << "already closed";
    Run(0.3);
    // The sequence panel lays its combos out at their expected height.
    combo->SetBounds(AGRect{0, 0, 710, combo->GetPanelExpectedSize().height});
    // Closing the track by a direct call has left the document unmodified, so the level checked
    // after the title's message can only come from that message.
    EXPECT_EQ(doc.document.GetModifiedLevel(), 0u);

    // The triangle of the title toggles it, animated, and marks the document.
    combo->ListenToNotifier(combo->GetTitleHandle(), &kOpenClose);
    EXPECT_TRUE(combo->IsTrackOpened());
    // The combo's own expected size takes its final value at once, while the resize animation is
    // still under way. The full expected size is compared only once that has ended.
    EXPECT_EQ(combo->GetPanelExpectedSizeSelf().height, kCTrackComboHeightOpened);
    EXPECT_TRUE(combo->GetTitleHandle()->IsHandleOpened());
    EXPECT_GE(doc.document.GetModifiedLevel(), 1u);
    AGSize animated;
    EXPECT_TRUE(combo->IsAnimatedPanelResize(&animated));
    Run(0.3);
    EXPECT_FALSE(combo->IsAnimatedPanelResize(&animated));
    EXPECT_EQ(combo->GetPanelExpectedSize().height, kCTrackComboHeightOpened);
}

TEST_F(CTrackComboTest, TrackInspectorShowsOnlyInAColumnWiderThan40)
{
    ASSERT_NE(combo, nullptr);
    struct Case {
        double width;
        bool shown;
    };
    // The cases run in turn on one combo, so the last one also checks that the inspector comes
    // back after two widths that hid it. The limit lies between 702 and 710.
    for (Case const c : {Case{710, true}, Case{702, false}, Case{600, false}, Case{790, true}}) {
        combo->SetBounds(AGRect{0, 0, c.width, 80});
        EXPECT_EQ(combo->GetTrackInspector()->IsVisible(), c.shown) << c.width;
    }
    // The band's own parts fill the columns before it.
    combo->SetBounds(AGRect{0, 0, 710, 80});
    // At width 710 the track panel ends at the x where the inspector begins, so the two neither
    // overlap nor leave a gap.
    EXPECT_EQ(combo->GetTrackInspector()->GetBounds().x1, 570.0);
    EXPECT_EQ(combo->GetTrackPanel()->GetBounds().x2, 570.0);
    EXPECT_EQ(combo->GetTrackPanel()->GetBounds().y2, 80.0);
    EXPECT_EQ(combo->GetTitleHandle()->GetBounds().y2, 80.0 - 1.0);
}

TEST_F(CTrackComboTest, TapsToggleTheTrackInTheSelection)
{
    ASSERT_NE(combo, nullptr);
    // A point of the band that none of its parts takes (in the inspector's
    // column, between its controls).
    AGPoint free{-1, -1};
    // The scan starts just inside the inspector, whose left edge is at 570 for this width, and
    // stays within the closed height of 38. Both loops end at the first point found, as free.x is
    // then no longer negative.
    for (double x = 571; x < 710 && free.x < 0; x += 1)
        for (double y = 1; y < 38 && free.x < 0; y += 1) {
            LPanel* const hit = combo->FindSubPanelAtLocalPos(AGPoint{x, y}, true);
            if (hit == combo || hit == combo->GetTrackInspector())
                free = AGPoint{x, y};
        }
    // If no point was found, free.x still has its starting value of -1 and the taps would land
    // outside the combo.
    ASSERT_GE(free.x, 0.0);
    // Without a select mode nothing is selected.
    Tap(free, 0);
    EXPECT_FALSE(Selector().LowIsObjectSelected(doc.tracks[0], false));

    Selector().SetTreeSelectMode(kCTreeSelectModeInspector, true);
    struct Case {
        LKeyModifier mods;
        bool keepsOther;
    };
    // Shift and Command, alone or together, extend the selection. No key or Alt replaces it, and
    // Alt wins over Shift when both are held.
    for (Case const c : {
             Case{kLModifierShift, true},
             Case{kLModifierCommand, true},
             Case{kLModifierShift | kLModifierCommand, true},
             Case{0, false},
             Case{kLModifierAlt, false},
             Case{kLModifierShift | kLModifierAlt, false},
         }) {
        SCOPED_TRACE(c.mods);
        Selector().DoDeselect(false);
        // Each case starts with only the other track selected. This is asserted because, without
        // it, the check on keepsOther would say nothing.
        ASSERT_TRUE(Selector().LowDoObjectSelect(doc.tracks[1], false, 1));
        Tap(free, c.mods);
        EXPECT_TRUE(Selector().LowIsObjectSelected(doc.tracks[0], false));
        EXPECT_EQ(Selector().LowIsObjectSelected(doc.tracks[1], false), c.keepsOther);
        // A second tap with the extending keys takes it out again.
        if (c.keepsOther) {
            Tap(free, c.mods);
            EXPECT_FALSE(Selector().LowIsObjectSelected(doc.tracks[0], false));
            EXPECT_TRUE(Selector().LowIsObjectSelected(doc.tracks[1], false));
        }
    }
}

TEST_F(CTrackComboTest, DraggingTheTitleDragsTheTrack)
{
    ASSERT_NE(combo, nullptr);
    combo->ListenToNotifier(combo->GetTitleHandle(), &kStartDrag);
    // Asserted, since the next line takes the first element of the list.
    ASSERT_EQ(renderer.drags.size(), 1u);
    DragRenderer::Drag const& d = renderer.drags[0];
    EXPECT_EQ(d.source, combo);
    EXPECT_EQ(d.kind, kLDragCopyWithAlt);
    EXPECT_EQ(d.label, doc.tracks[0]->GetFLDynamicName(false, nullptr).StdString());
    AKString type;
    EXPECT_TRUE(d.drag.GetParameters().GetValue(AKString("Type")).GetasAKString(&type));
    EXPECT_EQ(type.StdString(), "Track");
    long long id = 0;
    EXPECT_TRUE(d.drag.GetParameters().GetValue(AKString("ID")).GetasInteger(&id, true));
    EXPECT_EQ(id, static_cast<long long>(doc.tracks[0]->GetID()));
    // Other notifiers are not heard.
    combo->ListenToNotifier(combo->GetScroller(), &kStartDrag);
    // The scroller sent the same start message, so the unchanged count shows that the combo looks
    // at who sends it as well as at what is sent.
    EXPECT_EQ(renderer.drags.size(), 1u);
}
