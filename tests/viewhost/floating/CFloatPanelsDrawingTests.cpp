// The floating tooltip and a help tag drawn in a document window, read
// back: the tooltip's dark box lies exactly at its computed place (its
// inside darkened, the view's ground just beyond its aureola), and the
// help tag sits centred near the top.

#include "docview/floating/CFloatPanelHelper.h"
#include "docview/floating/CFloatPanelTooltip.h"

#include "app/shell/CTooltipMgr.h"
#include "app/shell/CTooltipServices.h"
#include "engine/preferences/QVPrefs.h"
#include "docview/floating/CFloatTooltipText.h"
#include "widgets/services/LWidgetServices.h"

#include "tests/viewhost/support/DocviewWindowFixture.h"
#include "tests/support/ShippedResources.h"

#include <gtest/gtest.h>

namespace {

// The shipped tooltip texts, named before any environment looks up the
// resources folder.
bool const kResources = (UseShippedResources(), true);

// The application's tooltip texts, installed as the program installs them
// for as long as the object lives.
struct InstalledTooltipTexts {
    InstalledTooltipTexts() { LTooltipServices::Install(&services); }
    ~InstalledTooltipTexts() { LTooltipServices::Install(nullptr); }
    CTooltipServices const services;
};

int Channel(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xff); }

// The box's colour at 0.85 over the ground, channel by channel, within 3.
bool IsBoxOver(uint32_t seen, uint32_t ground)
{
    uint32_t const back = 0x181820;  // 0xff201818 with red in the low byte
    for (int shift : {16, 8, 0}) {
        double const expected = 0.85 * Channel(back, shift) + 0.15 * Channel(ground, shift);
        if (std::abs(Channel(seen, shift) - expected) > 3.0)
            return false;
    }
    return true;
}

}  // namespace

TEST_F(DocviewWindowTest, ATooltipBoxIsDrawnAtItsComputedPlace)
{
    Frame();
    InstalledTooltipTexts const texts;
    CTooltipMgr::sShared.Terminate();
    ASSERT_EQ(CTooltipMgr::sShared.Initialize(), 0);
    ASSERT_FALSE(CTooltipMgr::sShared.GetTooltipString(1).IsEmpty()) << "the layer of slates has a text";

    // Near the bottom left: above the pointer, kept 20 from the left edge.
    CFloatPanelTooltip* const tooltip = CFloatPanelTooltip::CreateAndSleep(Controls());
    AGPoint const pointer{40, 30};
    tooltip->ShowTooltipAtPos(pointer);
    tooltip->EvaluateState(LGetCurrentTime() + 1.0);
    ASSERT_EQ(tooltip->GetState(), CFloatPanelTooltip::kShown);
    CFloatTooltipText const* const text = tooltip->GetTextPanel();
    AGRect const expected =
        CFloatPanelTooltip::ComputeBounds(pointer, text->MeasureLines(), text->GetFont().GetSize(), 1.0, 300.0);
    AGRect const& b = tooltip->GetBounds();
    EXPECT_EQ(b.x1, 20.0);
    EXPECT_EQ(b.y1, 50.0);
    EXPECT_EQ(b.x1, expected.x1);
    EXPECT_EQ(b.x2, expected.x2);
    EXPECT_EQ(b.y2, expected.y2);
    ASSERT_TRUE(docview_window::PumpUntil([&] { return tooltip->GetOpacity() == 0.85; }));

    // Inside near the left corners (past the rounding, short of the text),
    // and beyond the aureola on the left, top and bottom.
    // (The text's lines make the box wider than this view: its right edge
    // lies beyond.)
    mBridge->points = {AGPoint{b.x1 + 10, b.y1 + 10}, AGPoint{b.x1 + 10, b.y2 - 10}, AGPoint{b.x1 - 6, b.y1 + 20},
                       AGPoint{b.x1 + 20, b.y2 + 6}, AGPoint{b.x1 + 20, b.y1 - 6}};
    tooltip->SetVisible(false);
    Frame();
    std::vector<uint32_t> const ground = mBridge->probes;
    tooltip->SetVisible(true);
    mBridge->dumpName = "tooltip";
    Frame();
    EXPECT_TRUE(IsBoxOver(mBridge->probes[0], ground[0])) << std::hex << mBridge->probes[0] << " over " << ground[0];
    EXPECT_TRUE(IsBoxOver(mBridge->probes[1], ground[1])) << std::hex << mBridge->probes[1] << " over " << ground[1];
    for (size_t k = 2; k < ground.size(); ++k)
        EXPECT_EQ(mBridge->probes[k], ground[k]) << "outside, probe " << k;
    CTooltipMgr::sShared.Terminate();
}

TEST_F(DocviewWindowTest, AHelpTagIsDrawnCentredNearTheTop)
{
    bool const kept = QVPrefs::sShared.GetGuiShowSimpleHelpers();
    QVPrefs::sShared.SetGuiShowSimpleHelpers(true);
    Frame();
    CFloatPanelHelper* const tag =
        CFloatPanelHelper::CreateAndShow(Controls(), AKString("CmdAlt:Fine; Esc:Cancel"), true);
    ASSERT_NE(tag, nullptr);
    AGRect const b = tag->GetBounds();
    EXPECT_DOUBLE_EQ((b.x1 + b.x2) / 2, 150.0);
    EXPECT_EQ(b.y1, 200.0 - 60.0);
    ASSERT_TRUE(docview_window::PumpUntil([&] { return tag->GetOpacity() == 1.0; }));
    // The box, above it, and the left of the first key icon (a light cap).
    mBridge->points = {AGPoint{b.x1 + 6, (b.y1 + b.y2) / 2}, AGPoint{b.x1 + 6, b.y1 - 8},
                       AGPoint{b.x1 + 25, b.y1 + 21}};
    mBridge->dumpName = "help-tag";
    Frame();
    EXPECT_TRUE(IsBoxOver(mBridge->probes[0], 0x181820) || mBridge->probes[0] == 0x181820)
        << std::hex << mBridge->probes[0];
    EXPECT_NE(mBridge->probes[1], mBridge->probes[0]);
    EXPECT_GT(mBridge->probes[2] & 0xff, 0xc0u) << std::hex << mBridge->probes[2] << ": the Alt key's icon";
    QVPrefs::sShared.SetGuiShowSimpleHelpers(kept);
}
