// The stand-in document view on an X server of the test's own: its frame
// period from the preferences, the main background on screen, mouse presses
// reaching the renderer in the view's coordinates, and the renderer's GL
// pictures made and released with the view's context current.

#include "app/documents/CRendererBridgeStandIn.h"
#include "app/glview/JCNativeView.h"
#include "engine/preferences/QVPrefs.h"
#include "widgets/renderer/LRenderer.h"

#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/XvfbServer.h"

#include <GL/glx.h>
#include <X11/extensions/XTest.h>

#include "tests/app/support/XWindowGrab.h"
#include "tests/app/support/XServerEnvironmentRegistered.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Runs the message loop until the condition holds, for 20 s at most: the
// bound only limits a failure, and a loaded machine is slow.
bool PumpUntil(std::function<bool()> const& condition)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    return true;
}

void Pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

constexpr uint32_t kMainBackground = (60u << 16) | (60u << 8) | 110u;

TEST(CRendererBridgeStandInFrames, ThePeriodIsTheRoundedFrameTimeAndAtLeastFiveMilliseconds)
{
    struct Case {
        unsigned int framesPerSecond;
        int milliseconds;
    };
    for (Case const c : {Case{60, 17}, Case{30, 33}, Case{1, 1000}, Case{7, 143}, Case{200, 5}, Case{250, 5},
                         Case{1000, 5}, Case{0, 5}}) {
        EXPECT_EQ(CRendererBridgeStandIn::FrameIntervalMs(c.framesPerSecond), c.milliseconds)
            << c.framesPerSecond << " frames per second";
    }
}

// A window whose content holds the view at (10, 20), 300 x 200.
class CRendererBridgeStandInTest : public testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        mX = std::make_unique<XDisplayConnection>(std::getenv("DISPLAY"));
        ASSERT_TRUE(mX->IsOpen());
        mWindow = std::make_unique<juce::DocumentWindow>("Stand-in", juce::Colours::grey, 0, true);
        mView = std::make_unique<CRendererBridgeStandIn>(nullptr, nullptr);
        mContent.setSize(320, 240);
        mContent.addAndMakeVisible(*mView);
        mView->setBounds(10, 20, 300, 200);
        mWindow->setContentNonOwned(&mContent, true);
        mWindow->setTopLeftPosition(30, 30);
    }
    void TearDown() override
    {
        if (mWindow != nullptr)
            mWindow->clearContentComponent();
        mView.reset();
        mWindow.reset();
    }

    Window ViewWindow() const { return static_cast<Window>(JCNativeViewGetWindowID(mView->getNativeView())); }

    void PressAt(juce::Point<int> local, bool press)
    {
        juce::Point<int> const screen = mView->localPointToGlobal(local);
        XTestFakeMotionEvent(mX->Get(), 0, screen.x, screen.y, 0);
        XTestFakeButtonEvent(mX->Get(), 1, press ? True : False, 0);
        XSync(mX->Get(), False);
    }

    std::unique_ptr<XDisplayConnection> mX;
    juce::Component mContent;
    std::unique_ptr<CRendererBridgeStandIn> mView;
    std::unique_ptr<juce::DocumentWindow> mWindow;
};

TEST_F(CRendererBridgeStandInTest, TheViewShowsTheMainBackgroundAndItsRendererTakesTheViewsSize)
{
    EXPECT_EQ(mView->GetFrameIntervalMs(),
              CRendererBridgeStandIn::FrameIntervalMs(QVPrefs::sShared.GetGuiFramesPerSecond()));
    EXPECT_FALSE(mView->IsMasterModeLocked());
    mWindow->setVisible(true);
    ASSERT_TRUE(PumpUntil([this] { return mView->GetRenderer()->GetRendererBounds().x2 > 0.0; }))
        << "the view was never displayed";
    AGRect const bounds = mView->GetRenderer()->GetRendererBounds();
    EXPECT_EQ(bounds.x2, 300.0);
    EXPECT_EQ(bounds.y2, 200.0);
    // The screen shows the frame once the server has drawn it.
    XWindowPixels shot;
    auto const drawn = [&] {
        shot = mX->Grab(ViewWindow());
        return shot.width == 300 && shot.height == 200 && shot.At(150, 100) == kMainBackground &&
               shot.At(1, 1) == kMainBackground && shot.At(298, 198) == kMainBackground;
    };
    EXPECT_TRUE(PumpUntil(drawn));
    ASSERT_EQ(shot.width, 300);
    ASSERT_EQ(shot.height, 200);
    EXPECT_EQ(shot.At(150, 100), kMainBackground);
    EXPECT_EQ(shot.At(1, 1), kMainBackground);
    EXPECT_EQ(shot.At(298, 198), kMainBackground);
}

TEST_F(CRendererBridgeStandInTest, APressReachesTheRendererWithYUpwards)
{
    mWindow->setVisible(true);
    ASSERT_TRUE(PumpUntil([this] { return mView->isShowing() && mView->GetRenderer()->GetRendererBounds().x2 > 0.0; }));
    Pump(200);
    PressAt({40, 50}, true);
    ASSERT_TRUE(PumpUntil([this] { return !(mView->GetRenderer()->GetLastDownPoint() == kAGNullPoint); }))
        << "the press did not reach the renderer";
    EXPECT_EQ(mView->GetRenderer()->GetLastDownPoint(), (AGPoint{40.0, 150.0}));
    PressAt({40, 50}, false);
    EXPECT_TRUE(PumpUntil([this] { return mView->GetRenderer()->GetLastDownPoint() == kAGNullPoint; }))
        << "the release did not reach the renderer";
}

TEST_F(CRendererBridgeStandInTest, TheRendererIsMadeWithTheViewsContextCurrent)
{
    // Another view's context current: making a view makes its own current
    // for the renderer's GL pictures.
    ASSERT_TRUE(mView->activateGPort());
    GLXContext const own = glXGetCurrentContext();
    ASSERT_NE(own, nullptr);
    CRendererBridgeStandIn other(nullptr, nullptr);
    GLXContext const made = glXGetCurrentContext();
    EXPECT_NE(made, nullptr);
    EXPECT_NE(made, own);
}

}  // namespace
