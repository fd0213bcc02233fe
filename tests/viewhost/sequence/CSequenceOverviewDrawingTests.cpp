// The sequence overview drawn in a document window on an X server of the
// test's own and read back from the frame: the knob's outline frames the
// page, and an attached player shows as its line at its time.

#include "docview/sequence/CPanelSeqOverview.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "graphics/rulebars/AGRulebarStyle.h"
#include "widgets/scales/LSharedScale.h"

#include "tests/viewhost/support/DocviewWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// Mesa's software rasteriser through GLX leaves LeakSanitizer's tracer
// crashing now and then after the tests passed (as in the layer's drawing
// tests): no leak check in this program.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

using docview_window::PumpUntil;

int Level(uint32_t c) { return std::max({int(c >> 16) & 0xFF, int(c >> 8) & 0xFF, int(c) & 0xFF}); }

// A 400 x 200 view read back whole, with the overview the test puts on
// top of its layers over a scale of the test's.
class CSequenceOverviewDrawingTest : public DocumentWindowTest<docview_window::FrameGrabBridge>
{
protected:
    CSequenceOverviewDrawingTest() : DocumentWindowTest(400, 200) {}
    void TearDown() override
    {
        delete mOverview;
        DocumentWindowTest::TearDown();
    }

    LSharedScale mScale{kLScaleHorizontal, kAGRulebarStyle_Raw, nullptr};
    CPanelSeqOverview* mOverview = nullptr;
};

}  // namespace

TEST_F(CSequenceOverviewDrawingTest, KnobFramesThePageAndPlayersShowAtTheirTimes)
{
    ASSERT_TRUE(PumpUntil([&] { return mBridge->paints > 0; }));
    // A single player of the first sequence at 5 s of a 10 s sequence.
    QVObjectSequence* const sequence = mDoc.sequences[0];
    QVTreeHandler* const h = mDoc.handler();
    QVObjectPlayable* player = nullptr;
    h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
    ASSERT_EQ(h->DoEasyNewCursor(&player, AKString("Solo"), 0, 5.0, sequence, kAKLinkModeLastChildren), 0);
    h->DoEasyEnd();
    h->SynchronizeFLFastLinks();
    ASSERT_NE(player, nullptr);
    player->LowSetUserTimeAndSpan(5.0, 0.0, false);
    sequence->UpdateRTPlayableIntvs();

    mScale.SetFullInterval(AGInterval{0, 1000});
    mScale.SetPageInterval(AGInterval{200, 400});
    mOverview = new CPanelSeqOverview(mBridge->GetRenderer().GetMainPanel(), &mScale, sequence);
    mOverview->SetBounds(AGRect{0, 40, 400, 80});
    Frame();
    Frame();
    if (char const* dump = std::getenv("ORVEL_OVERVIEW_FRAME_DUMP"))
        mBridge->Save(std::string(dump) + "/overview-frame.png");

    AGRect const& w = mOverview->GetWindowBounds();
    double const sx = (w.x2 - w.x1) / 400.0;
    double const y = (w.y1 + w.y2) / 2;
    // The knob's sides at 80 and 160 of 400, light grey, its top too;
    // nothing inside.
    uint32_t const left = mBridge->Pixel(w.x1 + 80 * sx + 0.5, y);
    uint32_t const inside = mBridge->Pixel(w.x1 + 130 * sx, y);
    // (Probes off the layer's grid lines.)
    uint32_t const background = mBridge->Pixel(w.x1 + 330 * sx, y);
    EXPECT_GT(Level(left), 0xA0) << std::hex << left;
    uint32_t const edge = mBridge->Pixel(w.x1 + 130 * sx, w.y2 - 0.5);
    EXPECT_GT(Level(edge), Level(background) + 0x20) << std::hex << edge;
    EXPECT_EQ(inside, background) << std::hex << inside;
    // The player's line at the middle.
    uint32_t const line = mBridge->Pixel(w.x1 + 200 * sx, y);
    EXPECT_NE(line, background) << std::hex << line;

    // The whole sequence on the page: no knob.
    mScale.SetPageInterval(AGInterval{0, 1000});
    mScale.NotifyScaleHasChanged(nullptr, LMessage(kLScaleMessagePageSize));
    Frame();
    double const top = w.y2 - 0.5;
    EXPECT_EQ(mBridge->Pixel(w.x1 + 130 * sx, top), mBridge->Pixel(w.x1 + 330 * sx, top));
}
