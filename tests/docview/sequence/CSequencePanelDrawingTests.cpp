// A sequence slate drawn in a document window on an X server of the test's
// own, read back from the frame: a sequence of two tracks over sine files
// shows both waveforms in their bands, and the rulebar under them draws its
// ticks.

#include "docview/controls/CSmartTitleHandle.h"
#include "docview/host/CRendererBridge.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/panels/CMainPanel.h"
#include "docview/sequence/CSequencePanel.h"
#include "docview/sequence/CTrackCombo.h"
#include "docview/tracks/CTrackPanel.h"
#include "audio/providers/QVProvider.h"
#include "engine/preferences/QVPrefs.h"
#include "widgets/scales/LRulebar.h"

#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/XvfbServer.h"
#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/SoundFixtures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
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

// The program's own styles: the title's colours come from them.
class ResourcesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (char const* data = std::getenv("ORVEL_TEST_DATA"))
            setenv("ORVEL_RESOURCES_DIR", (std::string(data) + "/../../resources").c_str(), 1);
    }
};

::testing::Environment* const kResources = ::testing::AddGlobalTestEnvironment(new ResourcesEnvironment());
::testing::Environment* const kServer = ::testing::AddGlobalTestEnvironment(new XServerEnvironment());
::testing::Environment* const kToolkit = ::testing::AddGlobalTestEnvironment(new JCWindowTestEnvironment());
::testing::Environment* const kEngine = ::testing::AddGlobalTestEnvironment(new GandlerEnvironment());

constexpr int kWidth = 600;
constexpr int kHeight = 400;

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
    // 0xRRGGBB at (x, y), y up from the bottom; 0 outside the frame.
    uint32_t Pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || pixels.empty())
            return 0;
        unsigned char const* p = &pixels[(size_t(y) * kWidth + x) * 4];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
    }
    std::vector<unsigned char> pixels;
    int paints = 0;
};

// The waveform's colour (blue twice red and green), at full or muted
// opacity over black.
bool IsWaveform(uint32_t c)
{
    int const r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
    return b > 0x30 && std::abs(b - 2 * r) <= 6 && std::abs(r - g) <= 2;
}

// "Sines": two tracks, each over a mono 441 Hz sine at half scale, 2 s.
struct SinesDoc {
    SinesDoc()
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
        for (int i = 0; i < 2; ++i) {
            tracks.Push(AKNew<QVObjectTrack>("%s", ""));
            QVProvider* provider = nullptr;
            tracks[i]->InitWithSound(SoundFixtures::EnginePath(folder.File("sine.wav")), &provider, nullptr);
            if (provider != nullptr) {
                EXPECT_EQ(provider->LoadSoundSync(), 0);
            }
        }
        EXPECT_EQ(h->DoEasyNewSequenceWithNewTracks(&sequence, AKString("Sines"), &tracks), 0);
        h->DoEasyEnd();
        h->SynchronizeFLFastLinks();
        EXPECT_EQ(h->ReopenHistory(), 0);
    }
    SoundFixtures::TempFolder folder;
    TestDocument document;
    QVObjectSequence* sequence = nullptr;
};

class CSequencePanelDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        QVPrefs::sShared.SetGuiShowWaveformHD(false);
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
    CLayerSlates* Layer() const { return mBridge->GetRenderer().GetDocMainPanel()->GetLayerOfSlates(); }
    CPanelSeqMain* Panel() const
    {
        for (CSlateSequence* slate : Layer()->GetSequenceSlates())
            if (slate->GetSequence() == mDoc.sequence)
                return dynamic_cast<CPanelSeqMain*>(slate->GetChildren()[0]);
        return nullptr;
    }

    SinesDoc mDoc;
    std::unique_ptr<juce::DocumentWindow> mWindow;
    std::unique_ptr<GrabbingBridge> mBridge;
};

}  // namespace

TEST_F(CSequencePanelDrawingTest, BothWaveformsAndTheRulebarAreDrawn)
{
    ASSERT_TRUE(PumpUntil([&] { return Layer()->GetLayerViewedSize().width == kWidth; }));
    AKTreeActionParam refresh(mDoc.document.GetTree());
    refresh.SetActionName(-1, AKString(""));
    mBridge->GetRenderer().NotifyGandlerListeners(refresh);
    CPanelSeqMain* const panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetTrackCombos().size(), 2u);
    // The slate in the middle of the view at half its size on screen.
    Layer()->SetLayerCenter(panel->GetSlate()->GetSlatePlace().origin);
    Layer()->SetLayerZoomCoeff(1.0 / 3.0);
    Frame();
    Frame();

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
    AKTreeActionParam refresh(mDoc.document.GetTree());
    refresh.SetActionName(-1, AKString(""));
    mBridge->GetRenderer().NotifyGandlerListeners(refresh);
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
