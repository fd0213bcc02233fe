// What the layer of slates and the title handle draw, read back from a
// document window on an X server of the test's own: grid lines at the
// multiples of the step on a turned layer and none for a step of 0, and an
// inactive handle hatched over nothing or over its colour.

#include "docview/controls/CSmartTitleHandle.h"
#include "docview/drawers/CLayerControls.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/panels/CMainPanel.h"
#include "engine/preferences/QVPrefs.h"

#include "tests/viewhost/support/DocviewWindowFixture.h"

#include <gtest/gtest.h>

#include <cmath>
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

using docview_window::PumpUntil;

// A 300 x 200 view probed at points.
using CLayerDrawingTest = DocviewWindowTest;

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
    LPanel* const controls = mBridge->GetRenderer().GetDocMainPanel()->GetControlLayer();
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
