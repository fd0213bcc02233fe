// The renderer bridge in a window on an X server of the test's own: the
// frame timer's interval from the preferences, the view's size reaching the
// renderer, and the calls of the window's content view.

#include "viewhost/bridge/CRendererBridge.h"

#include "audio/providers/QVProviderMgr.h"
#include "foundation/system/AKIdlingCenter.h"
#include "docview/drawers/CLayerControls.h"
#include "docview/host/CRendererGauge.h"
#include "docview/host/CRendererPanelDump.h"
#include "docview/panels/CMainPanel.h"
#include "engine/preferences/QVPrefs.h"
#include "graphics/gl/AGLContext.h"

#include "tests/support/LogCapture.h"
#include "tests/support/SoundFixtures.h"
#include "tests/viewhost/support/DocviewWindowFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using docview_window::ProbedBridge;
using docview_window::PumpUntil;
using docview_window::ReadBackPixel;

// A bridge on the engine document of a fixture, in a plain window (the
// bridge's constructor for those is protected).
class TestBridge : public CRendererBridge
{
public:
    TestBridge(QVDocument* document, juce::TopLevelWindow* window) : CRendererBridge(document, window) {}
};

// A bridge that draws the audio-load gauge at a given load over a blue
// view and reads some pixels back before the frame is shown.
class GaugeBridge : public TestBridge
{
public:
    using TestBridge::TestBridge;
    void nativeViewPaint(AGLContext const& context) override
    {
        context.ClearPixels(AGColor::FromRGBA(0, 0, 255));
        CRendererDrawAudioLoadGauge(context, load);
        probes.clear();
        for (AGPoint const p : points)
            probes.push_back(ReadBackPixel(int(p.x), int(p.y)));
        ++paints;
    }
    double load = 1.0;
    std::vector<AGPoint> points;
    std::vector<uint32_t> probes;
    int paints = 0;
};

// A panel filled with red.
class RedPanel : public LPanel
{
public:
    RedPanel(LPanel* parent, AGRect const& bounds) : LPanel(parent, 0) { SetBounds(bounds); }
    void DrawPanelSelf(AGLContext const& context) const override
    {
        AGLContext copy(context);
        copy.brush.SetStyleSolid(AGColor::FromRGBA(255, 0, 0));
        copy.pen = kAGNullPen;
        copy.DrawRect(GetLocalBounds());
    }
};

// A 240 x 120 view of a plain bridge in a window the tests show themselves
// (some put another bridge in it first).
class CRendererBridgeTest : public DocumentWindowTest<TestBridge>
{
protected:
    CRendererBridgeTest() : DocumentWindowTest(240, 120, false) {}
};

}  // namespace

TEST_F(CRendererBridgeTest, TheFrameIntervalComesFromThePreferences)
{
    unsigned int const kept = QVPrefs::sShared.GetGuiFramesPerSecond();
    struct Case {
        unsigned int fps;
        int ms;
    };
    for (Case const c : {Case{0, 5}, Case{1, 1000}, Case{30, 33}, Case{60, 17}, Case{250, 5}, Case{1000, 5}}) {
        QVPrefs::sShared.SetGuiFramesPerSecond(c.fps);
        if (QVPrefs::sShared.GetGuiFramesPerSecond() != c.fps)
            continue;  // outside the preference's range: the file case is covered by the conversions
        TestBridge bridge(&mDoc.document, nullptr);
        EXPECT_EQ(bridge.GetFrameIntervalMs(), c.ms) << c.fps;
        EXPECT_EQ(bridge.getTimerInterval(), c.ms) << c.fps;
    }
    QVPrefs::sShared.SetGuiFramesPerSecond(kept);
}

TEST_F(CRendererBridgeTest, TheViewSizeReachesTheRendererAndFramesRun)
{
    mWindow->setVisible(true);
    ASSERT_TRUE(PumpUntil([this] {
        return mBridge->GetRenderer().GetRendererBounds().x2 == 240.0 &&
               mBridge->GetRenderer().GetRendererBounds().y2 == 120.0;
    })) << "the view's size never reached the renderer";

    // A change of the selection's stamp is seen by the next frame.
    mBridge->GetRendererTreeSelector().IncrementChangeStamp();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
}

TEST_F(CRendererBridgeTest, TheContentViewsCallsReachTheRenderer)
{
    EXPECT_TRUE(mBridge->GetRenderer().GetDragToSysTracker().HasCallback()) << "drags out go through the view";
    EXPECT_FALSE(mBridge->RevealPanelInRenderer(0));
    EXPECT_FALSE(mBridge->RevealPanelInRenderer(-4));
    EXPECT_TRUE(mBridge->DoKeyPressedOrReleased(true, juce::KeyPress::escapeKey, juce::ModifierKeys()))
        << "a plain Escape is the view's";
    EXPECT_FALSE(mBridge->DoKeyPressedOrReleased(true, juce::KeyPress::escapeKey,
                                                 juce::ModifierKeys(juce::ModifierKeys::shiftModifier)));

    bool active = false;
    bool ticked = true;
    ASSERT_TRUE(mBridge->GetMenuCommandInfo(kQVCmdID_TrackShowHideMarkers, &active, &ticked));
    EXPECT_FALSE(ticked);
    EXPECT_TRUE(mBridge->DoMenuCommand(kQVCmdID_TrackShowHideMarkers));
    ASSERT_TRUE(mBridge->GetMenuCommandInfo(kQVCmdID_TrackShowHideMarkers, &active, &ticked));
    EXPECT_TRUE(ticked);
    EXPECT_FALSE(mBridge->DoMenuCommand(kQVCmdID_EditCopy)) << "not the view's command";

    AKDictionary gui;
    mBridge->GrabUserSettingsFromRenderer(&gui);
    EXPECT_EQ(AKValueGetasUInt(AKValueGetasAKDictionary(gui.GetValue("Global")).GetValue("ViewModes"), true), 2u);
    EXPECT_FALSE(mBridge->IsMasterModeLocked());
    EXPECT_TRUE(mBridge->DoMenuCommand(kQVCmdID_ViewLockUnlockLayer));
    EXPECT_TRUE(mBridge->IsMasterModeLocked());

    // Every file drag is taken; its files are judged on the drop.
    EXPECT_TRUE(mBridge->isInterestedInFileDrag(juce::StringArray{"/tmp/notes.txt"}));
    mBridge->fileDragExit(juce::StringArray{});
    EXPECT_TRUE(mBridge->isInterestedInFileDrag(juce::StringArray{"/tmp/notes.txt", "/tmp/a.wav"}));
    mBridge->fileDragExit(juce::StringArray{});
    EXPECT_FALSE(mBridge->isInterestedInFileDrag(juce::StringArray{})) << "a drag of no file";
}

// The sounds of a document just opened wait for its window: its view's
// first frame ends the wait, and the next idle pass starts the loads.
TEST_F(CRendererBridgeTest, TheViewsFirstFrameStartsTheDeferredLoadsAtTheNextPass)
{
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 4410;
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(folder.File("Waiting.wav"), recipe));
    QVProviderMgr& manager = QVProviderMgr::sShared;
    QVProvider* const provider = manager.RegisterProvider(AKFilePath(folder.File("Waiting.wav").c_str()));
    ASSERT_NE(provider, nullptr);
    ASSERT_EQ(manager.LoadAllProvidersSoundFileAsync(kQVProviderLoadDeferred), 0);
    ASSERT_EQ(manager.GetDelay(), kQVProviderMgrDeferredStartPasses);

    mWindow->setVisible(true);
    EXPECT_TRUE(PumpUntil([&] { return manager.GetDelay() <= 1; })) << "the first frame left the wait as it was";
    EXPECT_EQ(provider->GetState(), kQVProviderStateIdle) << "a frame started a load";
    AKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_NE(provider->GetState(), kQVProviderStateIdle) << "the pass after the frame started no load";
    manager.RemoveAllProviders(nullptr);
}

// Files dropped on the window as the toolkit's window delivers them from
// another program: a drop holding no sound file makes nothing and says so;
// the sounds dropped next at the same place make their sequences. (The
// toolkit keeps a component that once refused a drag as "no target" until
// a drag passes over another component.)
TEST_F(CRendererBridgeTest, SoundsDroppedAfterADropOfOtherFilesMakeTheirSequences)
{
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 4410;
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(folder.File("Alpha.wav"), recipe));
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(folder.File("Beta.wav"), recipe));
    std::ofstream(folder.File("notes.txt")) << "notes\n";
    std::ofstream(folder.File("Other.qvd")) << "not a document\n";

    mWindow->setVisible(true);
    juce::ComponentPeer* const peer = mWindow->getPeer();
    ASSERT_NE(peer, nullptr);
    unsigned int const before = mDoc.handler()->GetFLSequences().Count();
    // The empty layer, away from the document's slate (at the layer's
    // centre).
    ASSERT_TRUE(Layer()->SetLayerCenter(AGPoint{20000.0, 20000.0}));
    juce::Point<int> const place = mWindow->getLocalPoint(mBridge.get(), juce::Point<int>(12, 60));
    auto drop = [&](juce::StringArray const& files) {
        juce::ComponentPeer::DragInfo info;
        info.files = files;
        info.position = place;
        peer->handleDragMove(info);
        return peer->handleDragDrop(info);
    };

    LogCapture log;
    EXPECT_TRUE(drop({folder.File("notes.txt"), folder.File("Other.qvd")}));
    EXPECT_TRUE(PumpUntil([&] { return !log.Lines().empty(); })) << "the refusal is not said";
    EXPECT_EQ(log.Lines(), std::vector<std::string>{
                               "# DROP: Not a sound file the player reads, not used: \"notes.txt\", \"Other.qvd\".\n"});
    EXPECT_EQ(mDoc.handler()->GetFLSequences().Count(), before);

    log.Clear();
    EXPECT_TRUE(drop({folder.File("Alpha.wav"), folder.File("Beta.wav")})) << "the view refuses the sounds";
    ASSERT_TRUE(PumpUntil([&] { return mDoc.handler()->GetFLSequences().Count() == before + 2; }))
        << mDoc.handler()->GetFLSequences().Count() - before << " sequence(s) made";
    QVObjectPoolableArray const& sequences = mDoc.handler()->GetFLSequences();
    EXPECT_EQ(sequences[before]->akmGetName().StdString(), "Alpha");
    EXPECT_EQ(sequences[before + 1]->akmGetName().StdString(), "Beta");
    for (std::string const& line : log.Lines())
        EXPECT_EQ(line.find("# DROP:"), std::string::npos) << "the sounds were used: " << line;
    unsigned int removed = 0;
    QVProviderMgr::sShared.RemoveAllProviders(&removed);
}

TEST_F(CRendererBridgeTest, TheAudioLoadGaugeDrawsItsFrameAndBar)
{
    EXPECT_EQ(CRendererAudioLoadLabel(0.045).StdString(), "cpu:4.5%");
    EXPECT_EQ(CRendererAudioLoadLabel(0.37).StdString(), "cpu:37%");
    EXPECT_EQ(CRendererAudioLoadLabel(1.7).StdString(), "cpu:100%");
    EXPECT_EQ(CRendererAudioLoadLabel(-1.0).StdString(), "cpu:0.0%");

    mWindow->clearContentComponent();
    auto gauge = std::make_unique<GaugeBridge>(&mDoc.document, mWindow.get());
    gauge->setSize(400, 120);
    mWindow->setContentNonOwned(gauge.get(), true);
    // The bar runs from x 235 to 315 between y 100 and 108 (the top is 120).
    gauge->points = {AGPoint{240, 104}, AGPoint{310, 104}, AGPoint{330, 104}, AGPoint{240, 60}};
    for (double load : {1.0, 0.5}) {
        gauge->load = load;
        int const before = gauge->paints;
        mWindow->setVisible(true);
        gauge->repaint();
        ASSERT_TRUE(PumpUntil([&] { return gauge->paints > before; }));
        ASSERT_EQ(gauge->probes.size(), 4u);
        SCOPED_TRACE(::testing::Message() << "load " << load);
        EXPECT_EQ(gauge->probes[0], load > 0.99 ? 0xFF0000u : 0xFFFFFFu) << "the bar's start";
        EXPECT_EQ(gauge->probes[1], load > 0.99 ? 0xFF0000u : 0x000000u) << "full bar, or the frame's black";
        EXPECT_EQ(gauge->probes[2], 0x0000FFu) << "outside the frame";
        EXPECT_EQ(gauge->probes[3], 0x0000FFu) << "below the gauge";
    }
    mWindow->clearContentComponent();
    gauge.reset();
}

TEST_F(CRendererBridgeTest, AMainScaleOfTwoDrawsThePanelsTwiceAsLarge)
{
    mWindow->clearContentComponent();
    auto probed = std::make_unique<ProbedBridge>(&mDoc.document, mWindow.get());
    probed->setSize(300, 200);
    mWindow->setContentNonOwned(probed.get(), true);
    new RedPanel(probed->GetRenderer().GetDocMainPanel()->GetControlLayer(), AGRect{10, 10, 30, 30});
    // Inside the panel at both scales, inside only at scale 2, outside both.
    probed->points = {AGPoint{25, 25}, AGPoint{50, 45}, AGPoint{70, 70}};
    mWindow->setVisible(true);
    for (double scale : {1.0, 2.0}) {
        probed->GetRenderer().SetMainScaleFactor(scale, true);
        int const before = probed->paints;
        probed->repaint();
        ASSERT_TRUE(PumpUntil([&] { return probed->paints > before; }));
        ASSERT_EQ(probed->probes.size(), 3u);
        SCOPED_TRACE(::testing::Message() << "scale " << scale);
        EXPECT_EQ(probed->probes[0], 0xFF0000u);
        EXPECT_EQ(probed->probes[1] == 0xFF0000u, scale == 2.0);
        EXPECT_NE(probed->probes[2], 0xFF0000u);
    }
    mWindow->clearContentComponent();
    probed.reset();
}

TEST_F(CRendererBridgeTest, TheTestPanelDumpFollowsTheShownView)
{
    std::string const path = ::testing::TempDir() + "bridge-panel-dump.txt";
    std::remove(path.c_str());
    setenv(kCRendererPanelDumpVariable, path.c_str(), 1);
    mWindow->clearContentComponent();
    auto dumped = std::make_unique<TestBridge>(&mDoc.document, mWindow.get());
    unsetenv(kCRendererPanelDumpVariable);
    dumped->setSize(200, 100);
    mWindow->setContentNonOwned(dumped.get(), true);
    mWindow->setVisible(true);
    std::string first;
    ASSERT_TRUE(PumpUntil([&] {
        std::ifstream in(path);
        return std::getline(in, first) && first.rfind("CMainPanel 0 0 ", 0) == 0 &&
               first.find(" 200 100") != std::string::npos;
    })) << first;
    // The same text goes to the file of the view's own window, named after
    // the window's native handle; the file goes with the view.
    juce::ComponentPeer const* const peer = mWindow->getPeer();
    ASSERT_NE(peer, nullptr);
    std::string const windowPath = CRendererPanelDumpWindowPath(
        path, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle())));
    auto const read = [](std::string const& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    ASSERT_TRUE(PumpUntil([&] { return read(windowPath) == read(path); })) << read(windowPath);
    mWindow->clearContentComponent();
    dumped.reset();
    EXPECT_FALSE(std::ifstream(windowPath).good()) << "the window's dump outlives its view";
    std::remove(path.c_str());
}
