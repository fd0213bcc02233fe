// The presets block drawn in a document window on an X server of the
// test's own and read back from the frame: each disc's texture lands under
// its button, in the empty or the stored shade, and a recall half done
// shows its ring on the right half of the disc only.

#include "docview/host/CRendererBridge.h"
#include "docview/sequence/CPresetDisc.h"
#include "docview/sequence/CPresetsBlock.h"
#include "engine/objects/QVObjectSequence.h"
#include "graphics/cairo/AGBitmap.h"
#include "graphics/images/AGImage.h"
#include "widgets/controls/LButton.h"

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

bool IsGrey(uint32_t c, int level)
{
    int const r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
    return std::abs(r - level) <= 3 && std::abs(g - level) <= 3 && std::abs(b - level) <= 3;
}

bool IsLight(uint32_t c) { return ((c >> 16) & 0xFF) > 0xA0 && ((c >> 8) & 0xFF) > 0xA0 && (c & 0xFF) > 0xA0; }

class CPresetsBlockDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        // The styles of the program's resources.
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
        delete mBlock;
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
    // The centre of a unit in the window.
    AGPoint Centre(unsigned int i) const
    {
        AGRect const& w = mBlock->GetUnit(i)->GetWindowBounds();
        return AGPoint{(w.x1 + w.x2) / 2, (w.y1 + w.y2) / 2};
    }
    QVObjectSequence* Sequence() const { return mDoc.sequences[0]; }

    GandlerDoc mDoc;
    std::unique_ptr<juce::DocumentWindow> mWindow;
    std::unique_ptr<GrabbingBridge> mBridge;
    CPanelSeqPresetsBlock* mBlock = nullptr;
};

}  // namespace

TEST_F(CPresetsBlockDrawingTest, DiscsShowTheirStateUnderTheirButtons)
{
    ASSERT_TRUE(PumpUntil([&] { return mBridge->paints > 0; }));
    // The block on top of the layers, wide enough for its ten discs.
    mBlock = new CPanelSeqPresetsBlock(mBridge->GetRenderer().GetMainPanel(), Sequence());
    mBlock->SetBounds(AGRect{40, 60, 250, 110});
    Sequence()->SetUserVolume(-6.0);
    ASSERT_TRUE(Sequence()->DoUserPresetSave(2));
    Sequence()->SetUserVolume(0.0);
    Sequence()->SetUserPresetDur(4.0);
    ASSERT_TRUE(Sequence()->DoUserPresetRecall(2, nullptr));
    // No audio runs in this test: the recall is advanced by hand, half way.
    for (int i = 0; i < 200; ++i)
        Sequence()->GetPresetsBlock().DoSchedul(0.01);
    ASSERT_NEAR(Sequence()->GetPresetsBlock().GetRecallProgress(), 0.5, 1e-9);
    Frame();
    Frame();
    if (char const* dump = std::getenv("ORVEL_PRESETS_FRAME_DUMP"))
        mBridge->Save(std::string(dump) + "/presets-frame.png");

    // Under every button a disc: the empty shade left of the letter, the
    // stored one for C.
    for (unsigned int i = 0; i < kCPresetsBlockCount; ++i) {
        SCOPED_TRACE(i);
        AGPoint const c = Centre(i);
        AGRect const& b = mBlock->GetButton(i)->GetWindowBounds();
        EXPECT_EQ(b.x1, mBlock->GetUnit(i)->GetWindowBounds().x1);
        uint32_t const disc = mBridge->Pixel(c.x - 4.5, c.y);
        EXPECT_TRUE(IsGrey(disc, i == 2 ? 0x3C : 0x32)) << std::hex << disc;
    }
    // The running recall's ring: from the top clockwise to the bottom, on
    // the right half only.
    AGPoint const c = Centre(2);
    EXPECT_TRUE(IsLight(mBridge->Pixel(c.x + 6.5, c.y))) << std::hex << mBridge->Pixel(c.x + 6.5, c.y);
    EXPECT_FALSE(IsLight(mBridge->Pixel(c.x - 6.5, c.y))) << std::hex << mBridge->Pixel(c.x - 6.5, c.y);
    EXPECT_FALSE(IsLight(mBridge->Pixel(Centre(4).x + 6.5, Centre(4).y))) << "no ring on another disc";
}
