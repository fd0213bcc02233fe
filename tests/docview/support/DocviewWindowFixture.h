#pragma once

// A document window on an X server of the test program's own, whose
// bridge reads some back-buffer pixels after each frame the renderer draws:
// the document view's drawing tests probe what a panel put where. Include
// it once per program: it installs the X server, toolkit and engine
// environments.

#include "docview/host/CRendererBridge.h"
#include "docview/panels/CMainPanel.h"
#include "graphics/gl/AGLContext.h"

#include "graphics/cairo/AGBitmap.h"

#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/graphics/support/AGPixelProbe.h"
#include "tests/app/support/XvfbServer.h"
#include "tests/control/handler/GandlerFixtures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace docview_window {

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

inline ::testing::Environment* const kServer = ::testing::AddGlobalTestEnvironment(new XServerEnvironment());
inline ::testing::Environment* const kToolkit = ::testing::AddGlobalTestEnvironment(new JCWindowTestEnvironment());
inline ::testing::Environment* const kEngine = ::testing::AddGlobalTestEnvironment(new GandlerEnvironment());

inline bool PumpUntil(std::function<bool()> const& condition)
{
    for (int k = 0; k < 250; ++k) {
        if (condition())
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    return condition();
}

// 0xRRGGBB of the back buffer's pixel at (x, y), y up.
inline uint32_t ReadBackPixel(int x, int y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return (uint32_t(rgba[0]) << 16) | (uint32_t(rgba[1]) << 8) | uint32_t(rgba[2]);
}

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

}  // namespace docview_window

// A 300 x 200 document view in a window.
class DocviewWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        mWindow = std::make_unique<juce::DocumentWindow>("Document", juce::Colours::grey, 0, true);
        mBridge = std::make_unique<docview_window::ProbedBridge>(&mDoc.document, mWindow.get());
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
        ASSERT_TRUE(docview_window::PumpUntil([&] { return mBridge->paints > before; }));
        ASSERT_EQ(mBridge->probes.size(), mBridge->points.size());
    }
    LPanel* Controls() const { return mBridge->GetRenderer().GetDocMainPanel()->GetLayerControls(); }

    GandlerDoc mDoc;
    std::unique_ptr<juce::DocumentWindow> mWindow;
    std::unique_ptr<docview_window::ProbedBridge> mBridge;
};
