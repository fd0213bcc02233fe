// The miniature of a document's layer drawn in its window, read back: the
// viewed frame's light blue outline, the grey slates and the panel's ground where
// the miniature transform puts them.

#include "docview/supplies/CPanelMiniViewer.h"

#include "docview/layer/CLayerSlates.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "tree/selection/AKTreeActionParam.h"
#include "widgets/slates/LSlate.h"

#include "tests/viewhost/support/DocviewWindowFixture.h"

#include <gtest/gtest.h>

TEST_F(DocviewWindowTest, TheMiniatureDrawsTheSlatesAndTheViewedFrame)
{
    CLayerSlates* const layer = mBridge->GetRenderer().GetDocMainPanel()->GetLayerOfSlates();
    // A whole-document refresh makes the slates.
    AKTreeActionParam refresh(mDoc.document.GetTree());
    refresh.SetActionName(-1, AKString(""));
    mBridge->GetRenderer().NotifyGandlerListeners(refresh);
    ASSERT_TRUE(docview_window::PumpUntil([&] { return layer->GetSlateCount() > 0; }));
    auto* const mini = new CPanelMiniViewer(Controls(), layer, AKString());
    mini->SetBounds(AGRect{10, 10, 164, 164});
    ASSERT_TRUE(docview_window::PumpUntil([&] {
        mini->UpdateGeometry();
        return mini->GetViewedZone().x2 > mini->GetViewedZone().x1;
    }));
    AGRect const z = mini->GetViewedZone();
    // A slate's centre through the miniature transform.
    LSlate const* const slate = layer->GetSlate(0);
    AGRect const f = slate->GetFrameInParent();
    AGPoint const s =
        AGAffineTransformApply(mini->GetMiniatureTransform(), AGPoint{(f.x1 + f.x2) / 2, (f.y1 + f.y2) / 2});
    mBridge->points = {AGPoint{10 + z.x1, 10 + (z.y1 + z.y2) / 2}, AGPoint{10 + s.x, 10 + s.y}, AGPoint{13, 13}};
    Frame();
    mBridge->dumpName = "mini-viewer";
    Frame();
    uint32_t const frame = mBridge->probes[0];
    EXPECT_GT(frame & 0xff, 0xd0u) << std::hex << frame << ": the frame is light blue (0x78, 0x78, 0xff)";
    EXPECT_LT((frame >> 16) & 0xff, 0xa0u) << std::hex << frame;
    uint32_t const grey = mBridge->probes[1];
    EXPECT_GT(grey & 0xff, 0x80u) << std::hex << grey << ": a light slate";
    EXPECT_NEAR(double((grey >> 16) & 0xff), double(grey & 0xff), 24) << std::hex << grey;
    uint32_t const ground = mBridge->probes[2];
    EXPECT_LT((ground >> 16) & 0xff, 0x40u) << std::hex << ground << ": the dark ground";
}
