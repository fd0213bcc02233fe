// What the layer of slates and the title handle draw, read back from a
// document window on an X server of the test's own: grid lines at the
// multiples of the step on a turned layer and none for a step of 0, and an
// inactive handle hatched over nothing or over its colour.

#include "docview/controls/CSmartTitleHandle.h"
#include "docview/host/CRendererBridge.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/panels/CMainPanel.h"
#include "engine/preferences/QVPrefs.h"
#include "graphics/gl/AGLContext.h"

#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/XvfbServer.h"
#include "tests/control/handler/GandlerFixtures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

// The hatched handle's stipple, drawn by Mesa's software rasteriser
// through GLX, leaves this program in a state where LeakSanitizer's own
// tracer crashes now and then when it stops the threads to look for leaks
// ("Tracer caught signal 11"), after every test has passed. The leak check
// is off for this program alone; the other document view and widget
// programs stay leak-checked.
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

bool PumpUntil(std::function<bool()> const& condition)
{
    for (int k = 0; k < 250; ++k) {
        if (condition())
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    return condition();
}

// 0xRRGGBB of the back buffer's pixel at (x, y), y up.
uint32_t ReadBackPixel(int x, int y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return (uint32_t(rgba[0]) << 16) | (uint32_t(rgba[1]) << 8) | uint32_t(rgba[2]);
}

// A bridge that reads some pixels back after the renderer drew a frame.
class ProbedBridge : public CRendererBridge
{
public:
    ProbedBridge(QVDocument* document, juce::TopLevelWindow* window) : CRendererBridge(document, window) {}
    void nativeViewPaint(AGLContext const& context) override
    {
        CRendererBridge::nativeViewPaint(context);
        probes.clear();
        for (AGPoint const p : points)
            probes.push_back(ReadBackPixel(int(p.x), int(p.y)));
        ++paints;
    }
    std::vector<AGPoint> points;
    std::vector<uint32_t> probes;
    int paints = 0;
};

class CLayerDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        mWindow = std::make_unique<juce::DocumentWindow>("Document", juce::Colours::grey, 0, true);
        mBridge = std::make_unique<ProbedBridge>(&mDoc.document, mWindow.get());
        mBridge->setSize(300, 200);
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
    // One new frame, with the probes read.
    void Frame()
    {
        int const before = mBridge->paints;
        mBridge->GetRenderer().SetShouldRefresh();
        mBridge->repaint();
        ASSERT_TRUE(PumpUntil([&] { return mBridge->paints > before; }));
        ASSERT_EQ(mBridge->probes.size(), mBridge->points.size());
    }

    GandlerDoc mDoc;
    std::unique_ptr<juce::DocumentWindow> mWindow;
    std::unique_ptr<ProbedBridge> mBridge;
};

}  // namespace

TEST_F(CLayerDrawingTest, GridLinesLieOnMultiplesOfTheStepAndAStepOfZeroDrawsNone)
{
    bool const keptShow = QVPrefs::sShared.GetGuiShowBackgroundGrid();
    unsigned int const keptStep = QVPrefs::sShared.GetGuiBackgroundGridStep();
    QVPrefs::sShared.SetGuiShowBackgroundGrid(true);
    CLayerSlates* const layer = mBridge->GetRenderer().GetDocMainPanel()->GetLayerOfSlates();
    ASSERT_TRUE(PumpUntil([&] { return layer->GetLayerViewedSize().width == 300.0; }));
    // A quarter turn about the layer's centre, which lies on the grid and in
    // the middle of the view (150, 100): the lines stay on the same pixels.
    layer->SetLayerCenter(AGPoint{50000.0, 50000.0});
    layer->SetLayerRotation(M_PI / 2);
    // On the vertical line through the centre, on the horizontal one, and
    // between lines.
    mBridge->points = {AGPoint{150, 30}, AGPoint{60, 100}, AGPoint{175, 125}};

    for (unsigned int step : {50u, 0u}) {
        QVPrefs::sShared.SetGuiBackgroundGridStep(step);
        if (QVPrefs::sShared.GetGuiBackgroundGridStep() != step)
            continue;  // not a step the preferences take
        CLayerSlates::ForgetGridStep();
        Frame();
        SCOPED_TRACE(::testing::Message() << "step " << step);
        uint32_t const ground = mBridge->probes[2];
        EXPECT_EQ(mBridge->probes[0] != ground, step != 0);
        EXPECT_EQ(mBridge->probes[1] != ground, step != 0);
    }
    QVPrefs::sShared.SetGuiShowBackgroundGrid(keptShow);
    QVPrefs::sShared.SetGuiBackgroundGridStep(keptStep);
    CLayerSlates::ForgetGridStep();
}

TEST_F(CLayerDrawingTest, AnInactiveHandleIsHatchedOverNothingOrOverItsColour)
{
    LPanel* const controls = mBridge->GetRenderer().GetDocMainPanel()->GetLayerControls();
    auto* handle = new CSmartTitleHandle(controls, AKString("SmartTitleTest"));
    handle->SetBounds(AGRect{20, 20, 220, 60});
    handle->SetHandleColor(AGColor::FromRGBA(255, 0, 0));
    handle->SetHandleActive(false);
    // A row of pixels inside the drawn square (40 x 40) and one outside.
    for (int x = 24; x < 56; ++x)
        mBridge->points.push_back(AGPoint{double(x), 40});
    mBridge->points.push_back(AGPoint{250, 40});

    for (bool filled : {false, true}) {
        handle->SetOptions(filled ? kCSmartTitleOptionFilled : 0);
        Frame();
        SCOPED_TRACE(::testing::Message() << "filled " << filled);
        uint32_t const ground = mBridge->probes.back();
        std::set<uint32_t> colours(mBridge->probes.begin(), mBridge->probes.end() - 1);
        EXPECT_GE(colours.size(), 2u) << "hatched";
        EXPECT_EQ(colours.count(0xFF0000u) == 1, filled) << "the handle colour shows only with the fill option";
        EXPECT_EQ(colours.count(ground) == 1, !filled) << "the ground shows through only without it";
    }
}
