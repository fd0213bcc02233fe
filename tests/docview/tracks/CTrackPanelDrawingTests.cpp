// A track panel drawn in a document window on an X server of the test's
// own, read back from the frame: the waveform of a sine file in its colour
// at the rows of its amplitude, and tiles rendered only when the track, the
// page or the image scale changes, never again for a plain new frame.

#include "docview/host/CRendererBridge.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/panels/CMainPanel.h"
#include "docview/sequence/CSequencePanel.h"
#include "docview/sequence/CTrackCombo.h"
#include "docview/tracks/CTrackPanel.h"
#include "audio/providers/QVProvider.h"
#include "engine/preferences/QVPrefs.h"
#include "graphics/cairo/AGBitmap.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/images/AGImage.h"
#include "widgets/scales/LSharedScale.h"

#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/XvfbServer.h"
#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/SoundFixtures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Mesa's software rasteriser through GLX leaves LeakSanitizer's tracer
// crashing now and then after the tests passed (as in the layer's drawing
// tests): no leak check in this program.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

class XServerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (mServer.Start(800, 600))
            setenv("DISPLAY", mServer.Display().c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    void TearDown() override { mServer.Stop(); }

private:
    XvfbServer mServer;
};

::testing::Environment* const kServer = ::testing::AddGlobalTestEnvironment(new XServerEnvironment());
::testing::Environment* const kToolkit = ::testing::AddGlobalTestEnvironment(new JCWindowTestEnvironment());
::testing::Environment* const kEngine = ::testing::AddGlobalTestEnvironment(new GandlerEnvironment());

constexpr int kWidth = 600;
constexpr int kHeight = 300;

bool PumpUntil(std::function<bool()> const& condition)
{
    for (int k = 0; k < 250; ++k) {
        if (condition())
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    return condition();
}

// A bridge that reads the whole frame back after the renderer drew it.
class GrabbingBridge : public CRendererBridge
{
public:
    GrabbingBridge(QVDocument* document, juce::TopLevelWindow* window) : CRendererBridge(document, window) {}
    void nativeViewPaint(AGLContext const& context) override
    {
        CRendererBridge::nativeViewPaint(context);
        pixels.assign(size_t(kWidth) * kHeight * 4, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        ++paints;
    }
    // 0xRRGGBB at (x, y), y up from the bottom.
    uint32_t Pixel(int x, int y) const
    {
        unsigned char const* p = &pixels[(size_t(y) * kWidth + x) * 4];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
    }
    // The frame as a PNG file (to look at).
    void Save(std::string const& path) const
    {
        AGBitmap bitmap(kWidth, kHeight, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint32_t const c = Pixel(x, y);
                bitmap.SetPixelColor(x, y, AGColor::FromRGBA(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
            }
        AGImage(bitmap).SaveToFile(AKFilePath(path.c_str()), kAGImageFileFormatPNG, 1.0, false);
    }
    std::vector<unsigned char> pixels;
    int paints = 0;
};

// "Sine" with one track over a mono 441 Hz sine at half scale, 2 s, then
// its first half second again.
struct SineDoc {
    SineDoc()
    {
        SoundFixtures::SoundRecipe recipe;
        recipe.channels = 1;
        recipe.frames = 2 * 44100;
        recipe.signal = SoundFixtures::Signal::Sine;
        EXPECT_TRUE(SoundFixtures::WriteSoundFile(folder.File("sine.wav"), recipe));
        EXPECT_EQ(document.OnDocumentNew(AKString("Doc"), 0, false), 0);
        QVTreeHandler* const h = QVTreeHandlerOfDocument(&document);
        h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        QVObjectTrackArray tracks;
        tracks.Push(AKNew<QVObjectTrack>("%s", ""));
        QVProvider* provider = nullptr;
        tracks[0]->InitWithSound(SoundFixtures::EnginePath(folder.File("sine.wav")), &provider, nullptr);
        if (provider != nullptr) {
            EXPECT_EQ(provider->LoadSoundSync(), 0);
        }
        // A second zone, [2, 2.5], over the first half second of the sound.
        EXPECT_TRUE(
            tracks[0]->InsertSound(SoundFixtures::EnginePath(folder.File("sine.wav")), AKTimeIntv{0.0, 0.5}, -1.0));
        EXPECT_EQ(h->DoEasyNewSequenceWithNewTracks(&sequence, AKString("Sine"), &tracks), 0);
        track = tracks[0];
        h->DoEasyEnd();
        h->SynchronizeFLFastLinks();
        EXPECT_EQ(h->ReopenHistory(), 0);
    }
    SoundFixtures::TempFolder folder;
    TestDocument document;
    QVObjectSequence* sequence = nullptr;
    QVObjectTrack* track = nullptr;
};

class CTrackPanelDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        QVPrefs::sShared.SetGuiShowWaveformHD(false);
        // The marker button's picture from the program's resources.
        if (char const* data = std::getenv("ORVEL_TEST_DATA"))
            setenv("ORVEL_RESOURCES_DIR", (std::string(data) + "/../../resources").c_str(), 1);
        mWindow = std::make_unique<juce::DocumentWindow>("Document", juce::Colours::grey, 0, true);
        mBridge = std::make_unique<GrabbingBridge>(&mDoc.document, mWindow.get());
        mBridge->setSize(kWidth, kHeight);
        mWindow->setContentNonOwned(mBridge.get(), true);
        mWindow->setTopLeftPosition(20, 20);
        mWindow->setVisible(true);
    }
    void TearDown() override
    {
        if (mWindow != nullptr)
            mWindow->clearContentComponent();
        mBridge.reset();
        mWindow.reset();
    }
    void Frame()
    {
        int const before = mBridge->paints;
        mBridge->GetRenderer().SetShouldRefresh();
        mBridge->repaint();
        ASSERT_TRUE(PumpUntil([&] { return mBridge->paints > before; }));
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
    // A whole-document refresh, as after a command.
    void Refresh()
    {
        AKTreeActionParam refresh(mDoc.document.GetTree());
        refresh.SetActionName(-1, AKString(""));
        mBridge->GetRenderer().NotifyGandlerListeners(refresh);
    }
    // The panel in the middle of the view at half its size, showing the
    // page.
    CPanelSeqTrack* Show(AKTimeIntv const& page)
    {
        if (!PumpUntil([&] { return Layer()->GetLayerViewedSize().width == kWidth; }))
            return nullptr;
        Refresh();
        CPanelSeqTrack* const panel = Panel();
        if (panel == nullptr)
            return nullptr;
        Layer()->SetLayerCenter(panel->GetSlate()->GetSlatePlace().origin);
        Layer()->SetLayerZoomCoeff(1.0 / 3.0);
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
    CLayerSlates* Layer() const { return mBridge->GetRenderer().GetDocMainPanel()->GetLayerOfSlates(); }

    SineDoc mDoc;
    std::unique_ptr<juce::DocumentWindow> mWindow;
    std::unique_ptr<GrabbingBridge> mBridge;
};

// The waveform's colour (blue twice red and green), at full or muted
// opacity over black.
bool IsWaveform(uint32_t c)
{
    int const r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
    return b > 0x30 && std::abs(b - 2 * r) <= 6 && std::abs(r - g) <= 2;
}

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
