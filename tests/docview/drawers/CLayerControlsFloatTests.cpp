// The floating panels of the control layer, driven through the renderer
// as the window drives them: the tooltip made on the pointer's first move
// and shown after a rest on a button, kept or hidden by moves, hidden by
// the left button and gone with tooltips off; the help tag replaced by a
// new text, shown afresh by the same one, deleted once it has faded, held
// by the button unless it keeps its timing, and absent with helpers off;
// the tooltip texts reloaded with the appearance.

#include "docview/drawers/CLayerControls.h"

#include "docview/floating/CFloatPanelHelper.h"
#include "docview/floating/CFloatPanelTooltip.h"
#include "docview/floating/CFloatTooltipText.h"
#include "engine/preferences/QVPrefs.h"

#include "tests/docview/drawers/CLayerControlsFixtures.h"
#include "tests/docview/support/DocviewEnvironments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TooltipEnvironment* const kEngine =
    static_cast<TooltipEnvironment*>(::testing::AddGlobalTestEnvironment(new TooltipEnvironment()));

// The zoom-in button's tooltip ID.
constexpr unsigned int kZoomInTip = 10;

class FloatPanelsTest : public DrawersViewTest
{
protected:
    FloatPanelsTest()
    {
        QVPrefs::sShared.SetGeneralShowTooltips(true);
        QVPrefs::sShared.SetGuiShowSimpleHelpers(true);
    }
    ~FloatPanelsTest() override
    {
        QVPrefs::sShared.SetGeneralShowTooltips(fTooltipsWere);
        QVPrefs::sShared.SetGuiShowSimpleHelpers(fHelpersWere);
    }
    void Move(AGPoint const& p) { renderer.DoMouseMove(kLTouchMove, 0, p, services.now); }
    void Hint(char const* text, bool keepTiming = false)
    {
        renderer.ShowCurrentUsefullKeyModifiers(AKString(text), keepTiming);
    }
    // The help tags among the layer's children.
    unsigned int TagsInLayer() const
    {
        unsigned int count = 0;
        for (LPanel* child : Controls()->GetChildren())
            count += dynamic_cast<CFloatPanelHelper*>(child) != nullptr ? 1 : 0;
        return count;
    }

private:
    bool const fTooltipsWere = QVPrefs::sShared.GetGeneralShowTooltips();
    bool const fHelpersWere = QVPrefs::sShared.GetGuiShowSimpleHelpers();
};

}  // namespace

TEST_F(FloatPanelsTest, ReloadingTheAppearanceReloadsTheTooltipTexts)
{
    int const before = kEngine->texts.reloads;
    EXPECT_TRUE(renderer.ReloadAndUpdateAppearence());
    EXPECT_EQ(kEngine->texts.reloads, before + 1);
}

TEST_F(FloatPanelsTest, ATooltipShowsAfterTheRestOnTheZoomInButton)
{
    CLayerControls* const controls = Controls();
    EXPECT_EQ(controls->GetTooltip(), nullptr) << "made on the first move only";
    AGPoint const p = Centre(controls->GetZoomInButton());
    Move(p);
    CFloatPanelTooltip* const tooltip = controls->GetTooltip();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(tooltip->GetParent(), controls);
    Run(0.46);
    EXPECT_FALSE(tooltip->IsVisible()) << "still waiting";
    Run(0.06);
    ASSERT_TRUE(tooltip->IsVisible());
    EXPECT_EQ(tooltip->GetTextPanel()->GetText(), LTooltipServices::Get().GetTooltipString(kZoomInTip));
    EXPECT_FALSE(tooltip->GetTextPanel()->GetText().IsEmpty());
    // Under the pointer and kept 20 units from the window's right edge.
    AGRect const& b = tooltip->GetBounds();
    EXPECT_LE(b.x2, 780.0);
    EXPECT_DOUBLE_EQ(b.y2, p.y - 20.0);
    Run(0.2);
    EXPECT_DOUBLE_EQ(tooltip->GetOpacity(), 0.85);
    EXPECT_EQ(controls->GetChildren().Last(), tooltip) << "above the buttons and drawers";

    // A nudge of 3 units keeps it; 4 hide it until the next rest, on the
    // same panel.
    Move(AGPoint{p.x + 3, p.y - 3});
    Run(0.02);
    EXPECT_TRUE(tooltip->IsVisible());
    Move(AGPoint{p.x + 4, p.y});
    EXPECT_FALSE(tooltip->IsVisible());
    Run(0.4);
    EXPECT_FALSE(tooltip->IsVisible());
    Run(0.2);
    EXPECT_TRUE(tooltip->IsVisible());

    // The left button hides it on the next frame; leaving the window too.
    services.leftDown = true;
    Run(0.02);
    EXPECT_FALSE(tooltip->IsVisible());
    services.leftDown = false;
    Move(p);
    Run(0.6);
    EXPECT_TRUE(tooltip->IsVisible());
    renderer.DoMouseMove(kLTouchExit, 0, p, services.now);
    EXPECT_FALSE(tooltip->IsVisible());
    Run(1.0);
    EXPECT_FALSE(tooltip->IsVisible());
    EXPECT_EQ(controls->GetTooltip(), tooltip) << "one tooltip, kept asleep";
}

TEST_F(FloatPanelsTest, TurningTooltipsOffDeletesTheTooltip)
{
    CLayerControls* const controls = Controls();
    AGPoint const p = Centre(controls->GetZoomInButton());
    Move(p);
    Run(0.6);
    ASSERT_NE(controls->GetTooltip(), nullptr);
    ASSERT_TRUE(controls->GetTooltip()->IsVisible());

    // From the help drawer's menu item: hidden at once, deleted next frame.
    EXPECT_TRUE(renderer.SetShowTooltips(0));
    EXPECT_FALSE(controls->GetTooltip()->IsVisible());
    Run(0.02);
    EXPECT_EQ(controls->GetTooltip(), nullptr);
    Move(AGPoint{p.x + 10, p.y});
    Run(0.6);
    EXPECT_EQ(controls->GetTooltip(), nullptr) << "the pointer makes none while off";
    // A point handed to the layer while off finds nothing to show either.
    controls->ShowTooltipAtPos(p);
    EXPECT_EQ(controls->GetTooltip(), nullptr);

    EXPECT_TRUE(renderer.SetShowTooltips(1));
    Move(p);
    Run(0.6);
    ASSERT_NE(controls->GetTooltip(), nullptr);
    EXPECT_TRUE(controls->GetTooltip()->IsVisible());
}

TEST_F(FloatPanelsTest, AHelpTagIsReplacedReshownAndDeletedOnceFaded)
{
    CLayerControls* const controls = Controls();
    Hint("Shift:Save");
    CFloatPanelHelper* const first = controls->GetHelper();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetParent(), controls);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_EQ(controls->GetHelperText(), AKString("Shift:Save"));

    // The same text again, late in its 2 s: the same tag, shown afresh.
    Run(1.5);
    Hint("Shift:Save");
    EXPECT_EQ(controls->GetHelper(), first);
    EXPECT_DOUBLE_EQ(first->GetShownUntil(), services.now + 2.0);
    Run(1.9);
    EXPECT_EQ(first->GetState(), CFloatPanelHelper::kShown);

    // A new text replaces the tag.
    Hint("Warn:Locked");
    ASSERT_NE(controls->GetHelper(), nullptr);
    EXPECT_EQ(controls->GetHelper()->GetItems()[0].kind, kLHelperItemWarning);
    EXPECT_EQ(TagsInLayer(), 1u) << "the previous tag is gone";

    // 2 s, a wait of 0.2 s and 0.5 s of fading: then deleted and its
    // text forgotten, so the same text makes a new tag.
    Run(2.5);
    ASSERT_NE(controls->GetHelper(), nullptr);
    EXPECT_EQ(controls->GetHelper()->GetState(), CFloatPanelHelper::kHiding);
    Run(0.3);
    EXPECT_EQ(controls->GetHelper(), nullptr);
    EXPECT_EQ(TagsInLayer(), 0u);
    EXPECT_TRUE(controls->GetHelperText().IsEmpty());
    Hint("Warn:Locked");
    EXPECT_NE(controls->GetHelper(), nullptr);
}

TEST_F(FloatPanelsTest, AHelpTagStaysWhileTheButtonIsHeldUnlessItKeepsItsTiming)
{
    CLayerControls* const controls = Controls();
    services.leftDown = true;
    Hint("Cmd:Fine; Esc:Abort");
    Run(4.0);
    ASSERT_NE(controls->GetHelper(), nullptr);
    EXPECT_EQ(controls->GetHelper()->GetState(), CFloatPanelHelper::kShown) << "held by the drag";
    services.leftDown = false;
    Run(0.8);
    EXPECT_EQ(controls->GetHelper(), nullptr);

    services.leftDown = true;
    Hint("Alt:Together", true);
    Run(2.8);
    EXPECT_EQ(controls->GetHelper(), nullptr) << "kept its timing though the button is held";
    services.leftDown = false;
}

TEST_F(FloatPanelsTest, NoHelpTagWhileHelpersAreOffAndOneOnceTheyAreOn)
{
    CLayerControls* const controls = Controls();
    QVPrefs::sShared.SetGuiShowSimpleHelpers(false);
    Hint("Shift:Save");
    EXPECT_EQ(controls->GetHelper(), nullptr);
    EXPECT_EQ(TagsInLayer(), 0u);
    Run(0.1);

    // The same text once helpers are back on is shown.
    QVPrefs::sShared.SetGuiShowSimpleHelpers(true);
    Hint("Shift:Save");
    ASSERT_NE(controls->GetHelper(), nullptr);
    EXPECT_TRUE(controls->GetHelper()->IsVisible());
}
