// The sequence overview drawn in a document window on an X server of the
// test's own and read back from the frame: the knob's outline frames the
// page, and an attached player shows as its line at its time.

#include "docview/host/CRendererBridge.h"
#include "docview/sequence/CSequenceOverview.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "graphics/cairo/AGBitmap.h"
#include "graphics/images/AGImage.h"
#include "graphics/rulebars/AGRulebarStyle.h"
#include "widgets/scales/LSharedScale.h"

#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/XvfbServer.h"
#include "tests/control/handler/GandlerFixtures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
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

constexpr int kWidth = 400;
constexpr int kHeight = 200;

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
    uint32_t Pixel(double x, double y) const
    {
        int const ix = int(x), iy = int(y);
        if (ix < 0 || iy < 0 || ix >= kWidth || iy >= kHeight || pixels.empty())
            return 0;
        unsigned char const* p = &pixels[(size_t(iy) * kWidth + ix) * 4];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
    }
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

int Level(uint32_t c) { return std::max({int(c >> 16) & 0xFF, int(c >> 8) & 0xFF, int(c) & 0xFF}); }

class CSequenceOverviewDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        mWindow = std::make_unique<juce::DocumentWindow>("Document", juce::Colours::grey, 0, true);
        mBridge = std::make_unique<GrabbingBridge>(&mDoc.document, mWindow.get());
        mBridge->setSize(kWidth, kHeight);
        mWindow->setContentNonOwned(mBridge.get(), true);
        mWindow->setTopLeftPosition(20, 20);
        mWindow->setVisible(true);
    }
    void TearDown() override
    {
        delete mOverview;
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

    GandlerDoc mDoc;
    std::unique_ptr<juce::DocumentWindow> mWindow;
    std::unique_ptr<GrabbingBridge> mBridge;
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
