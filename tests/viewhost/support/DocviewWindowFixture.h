#pragma once

// A document window on an X server of the test program's own, whose
// bridge reads back what the renderer drew after each frame: the document
// view's drawing tests check what a panel put where. Include it once per
// program: it installs the X server, toolkit and engine environments.

#include "viewhost/bridge/CRendererBridge.h"
#include "docview/drawers/CLayerControls.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/panels/CMainPanel.h"
#include "graphics/gl/AGLContext.h"
#include "tree/selection/AKTreeActionParam.h"

#include "graphics/cairo/AGBitmap.h"
#include "graphics/images/AGImage.h"

#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/graphics/support/AGPixelProbe.h"
#include "tests/app/support/XvfbServer.h"
#include "tests/control/handler/GandlerFixtures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace docview_window {

inline ::testing::Environment* const kServer = ::testing::AddGlobalTestEnvironment(new XServerEnvironment());
inline ::testing::Environment* const kToolkit = ::testing::AddGlobalTestEnvironment(new JCWindowTestEnvironment());
inline ::testing::Environment* const kEngine = ::testing::AddGlobalTestEnvironment(new GandlerEnvironment());

// Runs the message loop until the condition holds, for 20 s at most: the
// bound only limits a failure, and a loaded machine is slow.
inline bool PumpUntil(std::function<bool()> const& condition)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    return true;
}

// 0xRRGGBB of the back buffer's pixel at (x, y), y up.
inline uint32_t ReadBackPixel(int x, int y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return (uint32_t(rgba[0]) << 16) | (uint32_t(rgba[1]) << 8) | uint32_t(rgba[2]);
}

// A bridge that reads the pixels at the test's points after each frame.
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
        if (dumpName != nullptr)
            Dump(context);
        ++paints;
    }
    std::vector<AGPoint> points;
    std::vector<uint32_t> probes;
    int paints = 0;
    // When set, the next frame is saved under this name in the folder
    // ORVEL_GRAPHICS_DUMP_DIR names (for a person to look at).
    char const* dumpName = nullptr;

private:
    void Dump(AGLContext const& context)
    {
        unsigned int const w = unsigned(context.width), h = unsigned(context.height);
        AGBitmap bitmap(w, h, kAGBitmapOptionClear);
        for (unsigned int y = 0; y < h; ++y) {
            for (unsigned int x = 0; x < w; ++x) {
                uint32_t const rgb = ReadBackPixel(int(x), int(y));
                bitmap.SetPixelColor(x, y, AGColor::FromRGBA(rgb >> 16, (rgb >> 8) & 0xff, rgb & 0xff, 255));
            }
        }
        DumpForViewing(bitmap, dumpName);
        dumpName = nullptr;
    }
};

// A bridge that reads the whole frame back after each frame: for the tests
// that look over a region (a waveform's rows, a rule bar's ticks) rather
// than at a few points.
class FrameGrabBridge : public CRendererBridge
{
public:
    FrameGrabBridge(QVDocument* document, juce::TopLevelWindow* window) : CRendererBridge(document, window) {}
    void nativeViewPaint(AGLContext const& context) override
    {
        CRendererBridge::nativeViewPaint(context);
        mWidth = getWidth();
        mHeight = getHeight();
        pixels.assign(size_t(mWidth) * size_t(mHeight) * 4, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        ++paints;
    }
    // 0xRRGGBB at (x, y), y up from the bottom; 0 outside the frame.
    uint32_t Pixel(double x, double y) const
    {
        int const ix = int(x), iy = int(y);
        if (ix < 0 || iy < 0 || ix >= mWidth || iy >= mHeight || pixels.empty())
            return 0;
        unsigned char const* p = &pixels[(size_t(iy) * size_t(mWidth) + size_t(ix)) * 4];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
    }
    // The frame as a PNG file (to look at).
    void Save(std::string const& path) const
    {
        AGBitmap bitmap(unsigned(mWidth), unsigned(mHeight), 0);
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x) {
                uint32_t const c = Pixel(x, y);
                bitmap.SetPixelColor(x, y, AGColor::FromRGBA(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
            }
        AGImage(bitmap).SaveToFile(AKFilePath(path.c_str()), kAGImageFileFormatPNG, 1.0, false);
    }
    std::vector<unsigned char> pixels;
    int paints = 0;

private:
    int mWidth = 0;
    int mHeight = 0;
};

}  // namespace docview_window

// A document view of the test's size in a window, on a document the fixture
// makes (its `document` is the engine's); the bridge says how the frames
// are read back.
template <class Bridge, class Document = GandlerDoc>
class DocumentWindowTest : public ::testing::Test
{
protected:
    // A window a test drives before it is shown is not shown at the start.
    DocumentWindowTest(int width, int height, bool shown = true) : mWidth(width), mHeight(height), mShown(shown) {}

    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        mWindow = std::make_unique<juce::DocumentWindow>("Document", juce::Colours::grey, 0, true);
        mBridge = std::make_unique<Bridge>(&mDoc.document, mWindow.get());
        mBridge->setSize(mWidth, mHeight);
        mWindow->setContentNonOwned(mBridge.get(), true);
        mWindow->setTopLeftPosition(20, 20);
        if (mShown)
            mWindow->setVisible(true);
    }
    void TearDown() override
    {
        if (mWindow != nullptr)
            mWindow->clearContentComponent();
        mBridge.reset();
        mWindow.reset();
    }
    // One new frame, read back.
    void Frame()
    {
        int const before = mBridge->paints;
        mBridge->GetRenderer().SetShouldRefresh();
        mBridge->repaint();
        ASSERT_TRUE(docview_window::PumpUntil([&] { return mBridge->paints > before; }));
        if constexpr (std::is_base_of_v<docview_window::ProbedBridge, Bridge>) {
            ASSERT_EQ(mBridge->probes.size(), mBridge->points.size());
        }
    }
    // A whole-document refresh, as after a command.
    void Refresh()
    {
        AKTreeActionParam refresh(mDoc.document.GetTree());
        refresh.SetActionName(-1, AKString(""));
        mBridge->GetRenderer().NotifyGandlerListeners(refresh);
    }
    CLayerSlates* Layer() const { return mBridge->GetRenderer().GetDocMainPanel()->GetLayerOfSlates(); }

    Document mDoc;
    std::unique_ptr<juce::DocumentWindow> mWindow;
    std::unique_ptr<Bridge> mBridge;

private:
    int const mWidth;
    int const mHeight;
    bool const mShown;
};

// A 300 x 200 document view in a window, probed at points.
class DocviewWindowTest : public DocumentWindowTest<docview_window::ProbedBridge>
{
protected:
    DocviewWindowTest() : DocumentWindowTest(300, 200) {}
    LPanel* Controls() const { return mBridge->GetRenderer().GetDocMainPanel()->GetControlLayer(); }
};
