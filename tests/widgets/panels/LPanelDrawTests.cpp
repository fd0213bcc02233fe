// Drawing the panel tree under OSMesa, checked with probe pixels.

#include "tests/support/EnvironmentSkip.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLImage.h"
#include "widgets/panels/LPanel.h"

#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Draws small panel trees into an OSMesa buffer and checks them by the pixels read back and by the
// draw counts and tints the test panels record. Each test hangs its panels under the renderer's
// main panel, draws either the whole renderer or the main panel with a dirty rectangle, and then
// probes points whose colour shows which panel painted there.
constexpr AGColor kRed = AGColor(0xff0000ffu);
constexpr AGColor kGreen = AGColor(0xff00ff00u);

class LPanelDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!mesa.IsReady())
            ORVEL_SKIP_FOR_ENVIRONMENT() << "no OSMesa context";
    }
    AGLContext Context() const
    {
        AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{double(mesa.Width()), double(mesa.Height())});
        context.options = 0;
        return context;
    }

    // Members are built in this order and destroyed in reverse, so the GL context exists before
    // the layer and the renderer are made and outlasts them both.
    AGLMesaContext mesa{200, 100};
    AGLStartedLayer layer;
    LFakeServices services;
    LTestRenderer renderer{200.0, 100.0};
};

}  // namespace

TEST_F(LPanelDrawTest, ZeroSizedPanelsDrawNothingButKeepTheirTransforms)
{
    LTestPanel flat(renderer.Main(), AGRect{10, 10, 10, 50}, kRed);
    LTestPanel child(&flat, AGRect{0, 0, 20, 20}, kGreen);
    LTestPanel reversed(renderer.Main(), AGRect{60, 60, 50, 70}, kRed);
    renderer.DrawRenderer(Context());
    EXPECT_EQ(flat.draws, 0);
    // The child has a size of its own but goes undrawn with its flat parent; the pixel at (15, 15)
    // lies where it would have painted.
    EXPECT_EQ(child.draws, 0);
    EXPECT_EQ(reversed.draws, 0);
    EXPECT_EQ(mesa.Pixel(15, 15), kLAppearDefaultMainBackgroundColor);

    flat.SetBoundsOrigin(AGPoint{30, 20});
    EXPECT_EQ(child.GetWindowBounds(), (AGRect{30, 20, 50, 40})) << "the transform update still runs";
}

TEST_F(LPanelDrawTest, ATwoHundredPanelTreeDrawsWithItsDimmedPanel)
{
    // 10 columns of 20 rows of small panels over a backdrop.
    LTestPanel backdrop(renderer.Main(), AGRect{0, 0, 200, 100}, AGColor(0xff202020u));
    std::vector<std::unique_ptr<LTestPanel>> panels;
    // A column is one holder and 19 rows, so ten columns make the 200 panels, the backdrop not
    // counted.
    for (int column = 0; column < 10; ++column) {
        auto holder = std::make_unique<LTestPanel>(&backdrop, AGRect{column * 20.0, 0, column * 20.0 + 20, 100});
        for (int row = 0; row < 19; ++row)
            new LTestPanel(holder.get(), AGRect{2, row * 5.0, 18, row * 5.0 + 4}, kGreen);
        panels.push_back(std::move(holder));
    }
    // The last column disabled: its children are tinted once, not per level.
    panels[9]->SetEnabled(false);
    LTestPanel* dimmed = static_cast<LTestPanel*>(panels[9]->GetChildren()[0]);
    // Disabled together with its holder: a tint applied at each level would come to 0.6 x 0.6 =
    // 0.36.
    dimmed->SetEnabled(false);

    renderer.DrawRenderer(Context());
    AGLPixels const pixels = mesa.Read();
    EXPECT_EQ(pixels.At(25, 2), kGreen);
    EXPECT_EQ(pixels.At(25, 4), AGColor(0xff202020u)) << "the gap between rows";
    EXPECT_EQ(dimmed->lastTint, 0.6);
    EXPECT_EQ(static_cast<LTestPanel*>(panels[9]->GetChildren()[1])->lastTint, 0.6);
    AGColor const dim = pixels.At(185, 2);
    // The mask keeps the alpha and green bytes. 255 x 0.6 = 153, which is 0x99; tinted twice,
    // green would drop to about 92.
    EXPECT_EQ(dim.value & 0xff00ff00u, 0xff009900u) << std::hex << dim.value << ": green × 0.6";
    EXPECT_FALSE(renderer.IsShouldRefresh()) << "drawing clears the flag";
}

TEST_F(LPanelDrawTest, ClearsTheBackgroundAndHonoursOpacityAndTheDirtyRectangle)
{
    LTestPanel panel(renderer.Main(), AGRect{10, 10, 60, 60}, kRed);
    LTestPanel hidden(renderer.Main(), AGRect{100, 10, 150, 60}, kRed);
    hidden.SetVisible(false);
    renderer.DrawRenderer(Context());
    EXPECT_EQ(mesa.Pixel(5, 5), kLAppearDefaultMainBackgroundColor);
    EXPECT_EQ(mesa.Pixel(30, 30), kRed);
    EXPECT_EQ(mesa.Pixel(120, 30), kLAppearDefaultMainBackgroundColor);

    // Outside the dirty rectangle (touching does not count) a panel is skipped.
    int const before = panel.draws;
    AGLContext context = Context();
    // The dirty rectangle begins at x = 60, exactly the panel's right edge. Starting at 59 it
    // overlaps by one point, which is enough to draw.
    renderer.Main()->rDrawPanel(context, AGRect{60, 0, 100, 100}, true);
    EXPECT_EQ(panel.draws, before);
    renderer.Main()->rDrawPanel(context, AGRect{59, 0, 100, 100}, true);
    EXPECT_EQ(panel.draws, before + 1);
}

TEST_F(LPanelDrawTest, ASnapshotHoldsThePanelsLocalBounds)
{
    LTestPanel panel(renderer.Main(), AGRect{50, 20, 90, 40}, kRed);
    new LTestPanel(&panel, AGRect{0, 0, 20, 20}, kGreen);
    // The caller owns the image. At scale 1.0 a point is a pixel, so the size is 90 - 50 by 40 -
    // 20.
    std::unique_ptr<AGLImage> image(panel.CreateImageOfPanel(1.0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 40u);
    EXPECT_EQ(image->GetHeight(), 20u);

    AGLContext context = Context();
    context.ClearPixels(kAGColorWhite);
    context.DrawImage(*image, AGRect{0, 0, 40, 20}, false, kAGImageQualityHigh);
    // The child covers local x from 0 to 20. Green at 5 and red at 35 show that the image starts
    // at the panel's corner, not the window's.
    EXPECT_EQ(mesa.Pixel(5, 10), kGreen);
    EXPECT_EQ(mesa.Pixel(35, 10), kRed);

    LTestPanel empty(renderer.Main(), AGRect{0, 0, 0, 10});
    // A panel without area yields null, so the result has to be tested before it is used.
    EXPECT_EQ(empty.CreateImageOfPanel(1.0), nullptr);
}
