// A sequence slate drawn in a document window on an X server of the test's
// own, read back from the frame: a sequence of two tracks over sine files
// shows both waveforms in their bands, and the rulebar under them draws its
// ticks.

#include "docview/controls/CSmartTitleHandle.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/sequence/CPanelSeqMain.h"
#include "docview/sequence/CPanelSeqCombo.h"
#include "docview/tracks/CPanelSeqTrack.h"
#include "engine/preferences/QVPrefs.h"
#include "widgets/scales/LRulebar.h"

#include "tests/viewhost/support/DocviewWindowFixture.h"
#include "tests/docview/support/SineTracksDoc.h"
#include "tests/support/ShippedResources.h"

#include <gtest/gtest.h>

#include <set>

// Mesa's software rasteriser through GLX leaves LeakSanitizer's tracer
// crashing now and then after the tests passed (as in the layer's drawing
// tests): no leak check in this program.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

using docview_window::PumpUntil;

// The program's own styles, named before any environment looks them up:
// the title's colours come from them.
bool const kResources = (UseShippedResources(), true);

constexpr int kWidth = 600;

// "Sines": two tracks over the sine.
struct SinesDoc : SineTracksDoc {
    SinesDoc() : SineTracksDoc("Sines", 2) {}
};

// A 600 x 400 view of "Sines" read back whole, waveforms drawn without high
// definition.
class CSequencePanelDrawingTest : public DocumentWindowTest<docview_window::FrameGrabBridge, SinesDoc>
{
protected:
    CSequencePanelDrawingTest() : DocumentWindowTest(kWidth, 400) {}
    void SetUp() override
    {
        QVPrefs::sShared.SetGuiShowWaveformHD(false);
        DocumentWindowTest::SetUp();
    }
    CPanelSeqMain* Panel() const
    {
        for (CSlateSequence* slate : Layer()->GetSequenceSlates())
            if (slate->GetSequence() == mDoc.sequence)
                return dynamic_cast<CPanelSeqMain*>(slate->GetChildren()[0]);
        return nullptr;
    }
};

}  // namespace

TEST_F(CSequencePanelDrawingTest, BothWaveformsAndTheRulebarAreDrawn)
{
    ASSERT_TRUE(PumpUntil([&] { return Layer()->GetLayerViewedSize().width == kWidth; }));
    Refresh();
    CPanelSeqMain* const panel = Panel();
    ASSERT_NE(panel, nullptr);
    // The slate in the middle of the view at half its size on screen; its
    // tracks are built once it is seen.
    Layer()->SetLayerCenter(panel->GetSlate()->GetSlatePlace().origin);
    Layer()->SetLayerZoomCoeff(1.0 / 3.0);
    Frame();
    Frame();
    ASSERT_EQ(panel->GetTrackCombos().size(), 2u);

    for (unsigned int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        AGRect const w = panel->GetTrackCombos()[i]->GetTrackPanel()->GetWindowBounds();
        ASSERT_GT(w.x2 - w.x1, 50.0);
        int const x = int((w.x1 + w.x2) / 2);
        int const middle = int((w.y1 + w.y2) / 2);
        EXPECT_TRUE(IsWaveform(mBridge->Pixel(x, middle))) << std::hex << mBridge->Pixel(x, middle);
    }

    // The rulebar: its ticks and labels give it more than its ground.
    AGRect const r = panel->GetRulebar()->GetWindowBounds();
    ASSERT_GT(r.x2 - r.x1, 50.0);
    std::set<uint32_t> colours;
    for (int y = int(r.y1) + 1; y < int(r.y2); ++y)
        for (int x = int(r.x1) + 1; x < int(r.x2); ++x)
            colours.insert(mBridge->Pixel(x, y));
    EXPECT_GT(colours.size(), 2u);
}

TEST_F(CSequencePanelDrawingTest, TheSequencesNameReadsLightOnTheSlate)
{
    ASSERT_TRUE(PumpUntil([&] { return Layer()->GetLayerViewedSize().width == kWidth; }));
    Refresh();
    CPanelSeqMain* const panel = Panel();
    ASSERT_NE(panel, nullptr);
    // The slate one to one on screen.
    Layer()->SetLayerCenter(panel->GetSlate()->GetSlatePlace().origin);
    Layer()->SetLayerZoomCoeff(1.0 / 1.5);
    Frame();
    Frame();

    // "Sines" at the title's left: light glyphs on the slate's near-black.
    AGRect const t = panel->GetTitleHandle()->GetWindowBounds();
    ASSERT_GT(t.x2 - t.x1, 60.0);
    int light = 0, dark = 0;
    for (int y = int(t.y1); y < int(t.y2); ++y)
        for (int x = int(t.x1); x < int(t.x1) + 60; ++x) {
            uint32_t const c = mBridge->Pixel(x, y);
            int const r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
            light += r >= 180 && g >= 180 && b >= 180 ? 1 : 0;
            dark += r < 40 && g < 40 && b < 40 ? 1 : 0;
        }
    EXPECT_GE(light, 20) << "the name's glyphs";
    EXPECT_GT(dark, light) << "the ground around them";
}
