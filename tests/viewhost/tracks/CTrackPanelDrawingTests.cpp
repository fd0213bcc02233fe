// A track panel drawn in a document window on an X server of the test's
// own, read back from the frame: the waveform of a sine file in its colour
// at the rows of its amplitude, and tiles rendered only when the track, the
// page or the image scale changes, never again for a plain new frame.

#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/sequence/CPanelSeqMain.h"
#include "docview/sequence/CPanelSeqCombo.h"
#include "docview/tracks/CPanelSeqTrack.h"
#include "engine/preferences/QVPrefs.h"
#include "widgets/scales/LSharedScale.h"

#include "tests/viewhost/support/DocviewWindowFixture.h"
#include "tests/docview/support/SineTracksDoc.h"
#include "tests/support/ShippedResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Mesa's software rasteriser through GLX leaves LeakSanitizer's tracer
// crashing now and then after the tests passed (as in the layer's drawing
// tests): no leak check in this program.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

using docview_window::PumpUntil;

constexpr int kWidth = 600;

// "Sine" with one track over the sine, then its first half second again.
struct SineDoc : SineTracksDoc {
    SineDoc() : SineTracksDoc("Sine", 1, true) {}
};

// A 600 x 300 view of "Sine" read back whole, waveforms drawn without high
// definition.
class CTrackPanelDrawingTest : public DocumentWindowTest<docview_window::FrameGrabBridge, SineDoc>
{
protected:
    CTrackPanelDrawingTest() : DocumentWindowTest(kWidth, 300) {}
    void SetUp() override
    {
        QVPrefs::sShared.SetGuiShowWaveformHD(false);
        // The marker button's picture from the program's resources.
        UseShippedResources();
        DocumentWindowTest::SetUp();
    }
    CPanelSeqTrack* Panel() const
    {
        for (CSlateSequence* slate : Layer()->GetSequenceSlates())
            for (LPanel* child : slate->GetChildren())
                if (auto* content = dynamic_cast<CPanelSeqMain*>(child))
                    if (!content->GetTrackCombos().empty())
                        return content->GetTrackCombos()[0]->GetTrackPanel();
        return nullptr;
    }
    // The panel in the middle of the view at half its size, showing the
    // page.
    CPanelSeqTrack* Show(AKTimeIntv const& page)
    {
        if (!PumpUntil([&] { return Layer()->GetLayerViewedSize().width == kWidth; }))
            return nullptr;
        Refresh();
        if (Layer()->GetSequenceSlates().IsEmpty())
            return nullptr;
        // Its tracks are built once the slate is seen.
        Layer()->SetLayerCenter(Layer()->GetSequenceSlates()[0]->GetSlatePlace().origin);
        Layer()->SetLayerZoomCoeff(1.0 / 3.0);
        Frame();
        CPanelSeqTrack* const panel = Panel();
        if (panel == nullptr)
            return nullptr;
        panel->GetSlate()->SetCurrentViewedTimeInterval(page);
        return panel;
    }
    // The window's pixel column of a time.
    int ColumnOf(CPanelSeqTrack const* panel, double time) const
    {
        AGRect const window = panel->GetWindowBounds();
        AGInterval const page = panel->GetTimeScale()->GetPageInterval();
        return int(window.x1 + (time * 100.0 - page.beg) / (page.end - page.beg) * (window.x2 - window.x1));
    }
};

}  // namespace

TEST_F(CTrackPanelDrawingTest, TheSineShowsAtItsRowsAndTilesAreRenderedOnlyWhenSomethingChanged)
{
    // The slate at 0.5 of its size on screen (scale 1.5 of the slate by a
    // zoom of 1/3).
    CPanelSeqTrack* const panel = Show(AKTimeIntv{0.0, 2.0});
    ASSERT_NE(panel, nullptr);
    CSlateSequence* const slate = panel->GetSlate();
    Frame();
    if (char const* dump = std::getenv("ORVEL_TRACK_FRAME_DUMP"))
        mBridge->Save(std::string(dump) + "/track-frame.png");

    AGRect const window = panel->GetWindowBounds();
    ASSERT_GT(window.x2 - window.x1, 100.0);
    // 0.5 of 1.2 above and below the middle: rows within 0.4 of it are
    // drawn, rows beyond 0.6 are not. (Muted: the test's document has no
    // output channels.)
    int const x = int((window.x1 + window.x2) / 2);
    double const middle = (window.y1 + window.y2) / 2;
    double const half = (window.y2 - window.y1) / 2;
    for (double at : {-0.3, 0.0, 0.3}) {
        SCOPED_TRACE(at);
        EXPECT_TRUE(IsWaveform(mBridge->Pixel(x, int(middle + half * at))))
            << std::hex << mBridge->Pixel(x, int(middle + half * at));
    }
    for (double at : {-0.6, 0.6}) {
        SCOPED_TRACE(at);
        EXPECT_FALSE(IsWaveform(mBridge->Pixel(x, int(middle + half * at))));
    }

    // Tiles: none for a plain frame; a scroll of half a page renders its
    // neighbour only; a revised track renders again.
    unsigned int const drawn = panel->GetTileDrawCount();
    EXPECT_GE(drawn, 1u);
    Frame();
    EXPECT_EQ(panel->GetTileDrawCount(), drawn);
    LSharedScale& scale = slate->GetSharedScale();
    ASSERT_TRUE(scale.SetPagePosition(scale.GetPageInterval().beg + 100.0));
    scale.NotifyScaleHasChanged(nullptr, LMessage(kLScaleMessagePagePosition));
    Frame();
    EXPECT_EQ(panel->GetTileDrawCount(), drawn + 1);
    Frame();
    EXPECT_EQ(panel->GetTileDrawCount(), drawn + 1);
    Refresh();
    Frame();
    EXPECT_GT(panel->GetTileDrawCount(), drawn + 1);

    // A zoom of the layer within one band of the image scale renders
    // nothing; into the next band, the tiles again.
    unsigned int const settled = panel->GetTileDrawCount();
    double const kept = panel->GetImageCache().GetImageScale();
    EXPECT_EQ(kept, 0.5);
    Layer()->SetLayerZoomCoeff(1.1 / 3.0);
    Frame();
    EXPECT_EQ(panel->GetTileDrawCount(), settled);
    Layer()->SetLayerZoomCoeff(0.8);
    Frame();
    EXPECT_EQ(panel->GetImageCache().GetImageScale(), 1.0);
    EXPECT_GT(panel->GetTileDrawCount(), settled);
    if (char const* dump = std::getenv("ORVEL_TRACK_FRAME_DUMP"))
        mBridge->Save(std::string(dump) + "/track-frame-zoomed.png");
    // Without high definition, never above 1.
    unsigned int const atOne = panel->GetTileDrawCount();
    Layer()->SetLayerZoomCoeff(1.5);
    Frame();
    EXPECT_EQ(panel->GetImageCache().GetImageScale(), 1.0);
    EXPECT_EQ(panel->GetTileDrawCount(), atOne);
}

TEST_F(CTrackPanelDrawingTest, RegionsAndMarkersShowWhenTheViewAsksForThem)
{
    CPanelSeqTrack* const panel = Show(AKTimeIntv{0.0, 3.0});
    ASSERT_NE(panel, nullptr);
    AGRect const window = panel->GetWindowBounds();
    int const low = int(window.y1 + (window.y2 - window.y1) * 0.12);  // below the waveform
    int const top = int(window.y2) - 2;                               // the marker buttons' strip
    int const inside = ColumnOf(panel, 1.0);
    int const after = ColumnOf(panel, 2.75);  // beyond the track's end
    int const boundary = ColumnOf(panel, 2.0);
    auto lightAround = [&](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx)
            if (((mBridge->Pixel(x + dx, y) >> 16) & 0xFF) > 0x60 && ((mBridge->Pixel(x + dx, y) >> 8) & 0xFF) > 0x60)
                return true;
        return false;
    };

    Frame();
    EXPECT_EQ(mBridge->Pixel(inside, low), 0u) << "no region without the view mode";
    EXPECT_FALSE(lightAround(boundary, low)) << "no marker without the view mode";

    ASSERT_TRUE(mBridge->GetRenderer().SetViewModes(kCRendererViewMarkers | kCRendererViewRegions));
    Frame();
    if (char const* dump = std::getenv("ORVEL_TRACK_FRAME_DUMP"))
        mBridge->Save(std::string(dump) + "/track-frame-regions.png");
    EXPECT_NE(mBridge->Pixel(inside, low), 0u) << "the sound's region";
    EXPECT_EQ(mBridge->Pixel(after, low), 0u) << "nothing after the track";
    EXPECT_TRUE(lightAround(boundary, low)) << "the marker line between the zones";
    EXPECT_TRUE(lightAround(boundary, top)) << "its button at the top";
    EXPECT_FALSE(lightAround(inside, top));
    if (char const* dump = std::getenv("ORVEL_TRACK_FRAME_DUMP")) {
        Layer()->SetLayerZoomCoeff(1.0 / 1.5);
        Frame();
        mBridge->Save(std::string(dump) + "/track-frame-regions-whole.png");
    }
}
