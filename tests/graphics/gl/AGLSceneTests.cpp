// A whole frame drawn through the GL context as widgets draw: rounded and
// elliptic shapes through temporary paths, outlines, polylines, a pattern,
// an image and text. Probed at telling pixels; saved for a person to look at
// when ORVEL_GRAPHICS_DUMP_DIR is set.

#include "graphics/gl/AGLBitmapRaw.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLImage.h"
#include "graphics/gl/AGLPath.h"
#include "graphics/gl/internal/AGLGlut.h"
#include "graphics/text/AGFont.h"

#include "tests/graphics/support/AGLMesaContext.h"

#include <gtest/gtest.h>

namespace {

AGColor const kInk = AGColor::FromRGBA(20, 30, 90);
AGColor const kPaper = AGColor::FromRGBA(235, 235, 225);
AGColor const kAccent = AGColor::FromRGBA(200, 60, 30);

TEST(AGLSceneTests, AFrameOfShapesImageAndText)
{
    AGLStartedLayer layer;
    AGLMesaContext mesa(240, 160);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext base(static_cast<AGLNativePort*>(nullptr), AGSize{240, 160});
    base.ClearPixels(kPaper);

    AGLContext fill = base;
    fill.brush.SetStyleSolid(kAccent);
    fill.DrawRoundedRect({10, 90, 110, 150}, 0.5);
    fill.DrawEllipseInRect({130, 90, 230, 150});

    AGLContext outline = base;
    outline.pen.SetStyleSolid(kInk, 2.0, kAGPenSizeModeAbsolute);
    outline.DrawRect({10.5, 10.5, 70.5, 70.5});
    AGPointArray zigzag;
    for (int k = 0; k < 6; ++k)
        zigzag.Push(AGPoint{80.0 + 10 * k, k % 2 ? 70.0 : 20.0});
    outline.DrawLines(zigzag, false);

    AGLContext pattern = base;
    pattern.options = 0;
    pattern.brush.SetStylePattern(kInk, kAGNullColor, 5);
    pattern.DrawRect({150, 10, 230, 40});

    AGLBitmapRaw raw(32, 32, true);
    for (int y = 0; y < 32; ++y)
        raw.DrawHorLine(y, 0, y, AGColor::FromRGBA(0, 120, 0));
    AGLImage const image(raw);
    base.DrawImage(image, AGRect{150, 45, 198, 85}, true, kAGImageQualityDefault);

    AGLContext text = base;
    text.brush.SetStyleSolid(kInk);
    text.DrawText(AKString("Orvel 12"), AGFont(AKString("Helvetica"), 12), AGPoint{14, 50}, kAGAffineTransformIdentity,
                  kAGTextAlignLeft);

    AGLPixels const pixels = mesa.Read();
    AGLMesaContext::Dump(pixels, "gl-scene");

    // Filled shapes: their centres are filled, the corners of their boxes not.
    EXPECT_EQ(pixels.At(60, 120), kAccent);
    EXPECT_EQ(pixels.At(180, 120), kAccent);
    EXPECT_EQ(pixels.At(11, 149), kPaper);
    EXPECT_EQ(pixels.At(131, 149), kPaper);
    EXPECT_EQ(pixels.At(229, 91), kPaper);
    // A mid-edge pixel of the rounded rectangle and of the ellipse.
    EXPECT_EQ(pixels.At(12, 120), kAccent);
    EXPECT_EQ(pixels.At(180, 148), kAccent);
    // The outline only: the square's inside keeps the paper.
    EXPECT_EQ(pixels.At(40, 40), kPaper);
    EXPECT_EQ(pixels.At(10, 40), kInk);
    // The image fitted with its aspect, 40 x 40 from (154, 45): its first
    // row, at the bottom, holds one pixel, its last row all 32.
    EXPECT_EQ(pixels.At(160, 80), AGColor::FromRGBA(0, 120, 0));
    EXPECT_EQ(pixels.At(190, 50), kPaper);
    EXPECT_EQ(pixels.At(152, 60), kPaper);
    EXPECT_EQ(pixels.At(196, 60), kPaper);
    if (AGLGlutIsReady()) {
        EXPECT_GT(mesa.Read().PaintedInRow(52, kPaper), 0u);
    }
}

}  // namespace
