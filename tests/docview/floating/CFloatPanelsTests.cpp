// The floating tooltip and the modifier-help tag on a fake clock with
// synthetic pointer positions: the 0.5 s rest, moves of 3 and 4 units, the
// left button, panels without tooltip or text, the tooltip's place near
// the edges; the help tag's items and width, its life while the button is
// held or not, its place, and the preference that turns it off.

#include "docview/floating/CFloatPanelHelper.h"
#include "docview/floating/CFloatPanelTooltip.h"

#include "engine/preferences/QVPrefs.h"
#include "docview/floating/CFloatTooltipText.h"
#include "widgets/renderer/LRendConstraints.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/docview/support/DocviewEnvironments.h"
#include "tests/widgets/support/LWidgetFixtures.h"
#include "tests/docview/support/TooltipEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Tooltip IDs with and without a text in the table.
constexpr unsigned int kZoomIn = 10;
constexpr unsigned int kNoText = 200;

class ButtonServices : public LFakeServices
{
public:
    bool GetCurrentMouseLeftButtonState() const override { return leftDown; }
    bool leftDown = false;
};

class FloatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Panels with a tooltip, one whose ID has no text, one without ID.
        mWith = new LTestPanel(renderer.Main(), AGRect{0, 0, 200, 200});
        mWith->SetTooltipID(kZoomIn);
        mNoText = new LTestPanel(renderer.Main(), AGRect{200, 0, 300, 200});
        mNoText->SetTooltipID(kNoText);
        mNone = new LTestPanel(renderer.Main(), AGRect{300, 0, 400, 200});
    }
    // Frames every 20 ms for that long, each evaluating the panels.
    void Run(double seconds)
    {
        double const end = services.now + seconds;
        while (services.now < end - 1e-9) {
            services.now += 0.02;
            if (mTooltip != nullptr)
                mTooltip->EvaluateState(services.now);
            if (mTag != nullptr)
                mTag->EvaluateState(services.now);
            renderer.DoScheduleAll(services.now, 0);
        }
    }

    ButtonServices services;
    LTestRenderer renderer{400.0, 300.0};
    LTestPanel* mWith = nullptr;
    LTestPanel* mNoText = nullptr;
    LTestPanel* mNone = nullptr;
    CFloatPanelTooltip* mTooltip = nullptr;
    CFloatPanelHelper* mTag = nullptr;
};

}  // namespace

TEST_F(FloatTest, ATooltipShowsAfterTheRestAndSmallMovesKeepIt)
{
    mTooltip = CFloatPanelTooltip::CreateAndSleep(renderer.Main());
    EXPECT_FALSE(mTooltip->IsVisible());
    mTooltip->ShowTooltipAtPos(AGPoint{100, 150});
    Run(0.46);
    EXPECT_EQ(mTooltip->GetState(), CFloatPanelTooltip::kWaiting);
    EXPECT_FALSE(mTooltip->IsVisible());
    Run(0.06);
    ASSERT_EQ(mTooltip->GetState(), CFloatPanelTooltip::kShown);
    EXPECT_TRUE(mTooltip->IsVisible());
    EXPECT_EQ(mTooltip->GetTextPanel()->GetText(), LTooltipServices::Get().GetTooltipString(kZoomIn));
    Run(0.2);
    EXPECT_DOUBLE_EQ(mTooltip->GetOpacity(), 0.85) << "faded in";
    EXPECT_EQ(mTooltip->GetUserTransform(), kAGAffineTransformIdentity) << "grown to full size";

    // 3 units on both axes: kept; 4 on one: hidden, and the wait restarts.
    mTooltip->ShowTooltipAtPos(AGPoint{103, 147});
    EXPECT_TRUE(mTooltip->IsVisible());
    EXPECT_EQ(mTooltip->GetRequestedPos(), (AGPoint{100, 150}));
    mTooltip->ShowTooltipAtPos(AGPoint{100, 154});
    EXPECT_FALSE(mTooltip->IsVisible());
    EXPECT_EQ(mTooltip->GetState(), CFloatPanelTooltip::kWaiting);
    Run(0.4);
    EXPECT_FALSE(mTooltip->IsVisible());
    Run(0.2);
    EXPECT_TRUE(mTooltip->IsVisible());

    // The left button hides it at once; the null point too.
    services.leftDown = true;
    Run(0.02);
    EXPECT_FALSE(mTooltip->IsVisible());
    EXPECT_EQ(mTooltip->GetState(), CFloatPanelTooltip::kIdle);
    services.leftDown = false;
    mTooltip->ShowTooltipAtPos(AGPoint{50, 50});
    mTooltip->ShowTooltipAtPos(kAGNullPoint);
    Run(1.0);
    EXPECT_EQ(mTooltip->GetState(), CFloatPanelTooltip::kIdle);
    EXPECT_FALSE(mTooltip->IsVisible());
}

TEST_F(FloatTest, NoTooltipForAPanelWithoutIDOrText)
{
    mTooltip = CFloatPanelTooltip::CreateAndSleep(renderer.Main());
    for (AGPoint const p : {AGPoint{250, 100}, AGPoint{350, 100}}) {
        mTooltip->ShowTooltipAtPos(p);
        Run(0.6);
        EXPECT_EQ(mTooltip->GetState(), CFloatPanelTooltip::kIdle) << p.x;
        EXPECT_FALSE(mTooltip->IsVisible()) << p.x;
    }
}

TEST(CFloatPanelTooltipPlace, BelowThePointerUnlessNearTheBottomAndKeptFromTheSides)
{
    // A text of 100 x 30 in a font of 12: a box of 152 x 74.
    AGSize const text{100, 30};
    struct Case {
        AGPoint p;
        double scale;
        AGRect expected;
    };
    for (Case const& c : {
             Case{{200, 200}, 1, {124, 106, 276, 180}},  // centred, below (y up)
             Case{{200, 114}, 1, {124, 134, 276, 208}},  // within H + 40 of the bottom: above
             Case{{200, 115}, 1, {124, 21, 276, 95}},    // just beyond it: below
             Case{{30, 200}, 1, {20, 106, 172, 180}},    // near the left edge: x = 20
             Case{{390, 200}, 1, {228, 106, 380, 180}},  // near the right edge: 20 from it
             Case{{200, 300}, 2, {24, 66, 176, 140}},    // twice the scale: laid out in pixels
         }) {
        SCOPED_TRACE(::testing::Message() << c.p.x << ", " << c.p.y << " x" << c.scale);
        AGRect const r = CFloatPanelTooltip::ComputeBounds(c.p, text, 12, c.scale, 400);
        EXPECT_EQ(r.x1, c.expected.x1);
        EXPECT_EQ(r.y1, c.expected.y1);
        EXPECT_EQ(r.x2, c.expected.x2);
        EXPECT_EQ(r.y2, c.expected.y2);
    }
}

TEST_F(FloatTest, AHelpTagHoldsWhileTheButtonIsDownThenFades)
{
    bool const kept = QVPrefs::sShared.GetGuiShowSimpleHelpers();
    QVPrefs::sShared.SetGuiShowSimpleHelpers(false);
    EXPECT_EQ(CFloatPanelHelper::CreateAndShow(renderer.Main(), AKString("Shift:Save"), false), nullptr);
    QVPrefs::sShared.SetGuiShowSimpleHelpers(true);

    mTag = CFloatPanelHelper::CreateAndShow(renderer.Main(), AKString("Shift:Save; ShiftAlt:Clear"), false);
    ASSERT_NE(mTag, nullptr);
    ASSERT_EQ(mTag->GetItems().Count(), 2u);
    EXPECT_EQ(mTag->GetItems()[1].flags, 0x3u);
    EXPECT_GT(mTag->GetItems()[0].textWidth, 0.0) << "measured in the tag's font";
    double const width = LHelperTagWidth(mTag->GetItems());
    // Centred, its bottom 1.5 heights below the top.
    EXPECT_EQ(mTag->GetBounds().x1, (400 - width) / 2);
    EXPECT_EQ(mTag->GetBounds().y1, 300 - 60);
    EXPECT_EQ(mTag->GetBounds().y2 - mTag->GetBounds().y1, 40);
    EXPECT_EQ(&CFloatPanelHelper::ItemsOf(AKString("Shift:Save; ShiftAlt:Clear")),
              &CFloatPanelHelper::ItemsOf(AKString("Shift:Save; ShiftAlt:Clear")))
        << "parsed once";

    // A drag holds the button past the 2 s: the tag stays.
    services.leftDown = true;
    Run(3.0);
    EXPECT_EQ(mTag->GetState(), CFloatPanelHelper::kShown);
    EXPECT_DOUBLE_EQ(mTag->GetOpacity(), 1.0);
    // Released: a wait of 0.2 s, then 0.5 s of fading.
    services.leftDown = false;
    Run(0.02);
    EXPECT_EQ(mTag->GetState(), CFloatPanelHelper::kHiding);
    Run(0.16);
    EXPECT_DOUBLE_EQ(mTag->GetOpacity(), 1.0) << "still waiting";
    Run(0.3);
    EXPECT_GT(mTag->GetOpacity(), 0.0);
    EXPECT_LT(mTag->GetOpacity(), 1.0);
    EXPECT_EQ(mTag->GetState(), CFloatPanelHelper::kHiding);
    Run(0.3);
    EXPECT_EQ(mTag->GetState(), CFloatPanelHelper::kFinished);
    delete mTag;

    // Keeping its timing, the tag goes after 2 s even with the button held;
    // asked again meanwhile, it shows afresh for 2 s.
    mTag = CFloatPanelHelper::CreateAndShow(renderer.Main(), AKString("Warn:Locked"), true);
    ASSERT_NE(mTag, nullptr);
    EXPECT_EQ(mTag->GetItems()[0].kind, kLHelperItemWarning);
    services.leftDown = true;
    Run(1.5);
    mTag->ReShow();
    Run(1.9);
    EXPECT_EQ(mTag->GetState(), CFloatPanelHelper::kShown);
    Run(0.2);
    EXPECT_EQ(mTag->GetState(), CFloatPanelHelper::kHiding);
    delete mTag;
    mTag = nullptr;
    services.leftDown = false;
    QVPrefs::sShared.SetGuiShowSimpleHelpers(kept);
}

TEST_F(FloatTest, AnEmptyHelpTagIsFortyWideAndALockedViewRaisesIt)
{
    bool const kept = QVPrefs::sShared.GetGuiShowSimpleHelpers();
    QVPrefs::sShared.SetGuiShowSimpleHelpers(true);
    std::unique_ptr<CFloatPanelHelper> tag(CFloatPanelHelper::CreateAndShow(renderer.Main(), AKString("Esc"), false));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetItems().Count(), 0u);
    EXPECT_EQ(tag->GetBounds().x2 - tag->GetBounds().x1, 40);
    EXPECT_EQ(tag->GetBounds().x1, 180);
    renderer.GetConstraints().SetMasterModeLocked(1);
    tag->AdjustBounds();
    EXPECT_EQ(tag->GetBounds().y1, 300 - 40) << "locked: against the top";
    renderer.GetConstraints().SetMasterModeLocked(0);
    QVPrefs::sShared.SetGuiShowSimpleHelpers(kept);
}
