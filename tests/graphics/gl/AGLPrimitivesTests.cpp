// The GL primitives: when fills and strokes are blended, the one-pixel
// edge of anti-aliased fills, line widths, pattern stipples kept to window
// pixels, gradients and tints, textures blended as premultiplied pixels,
// framebuffers drawn in their own size, and the refused framebuffer.

#include "graphics/gl/AGLBitmap.h"
#include "graphics/gl/AGLBitmapRaw.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLGraphicsLow.h"
#include "graphics/gl/AGLImage.h"
#include "graphics/gl/AGLPath.h"
#include "graphics/images/AGGraphicsMgr.h"

#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Draws single shapes, images and framebuffers through an AGLContext and compares the pixels read
// back with values worked out by hand. Most tests run a table of cases, with a new Mesa window for
// each so that no pixels or GL state carry over, then set brush, pen, opacity, tint or transform
// on the context before the one draw they measure. Display scale and render options are global, so
// the tests that change them put them back.
AGColor const kRed = kAGColorRed;
AGColor const kBlue = kAGColorBlue;
AGColor const kGround = kAGNullColor;

// Sets the display scale for one test.
class DisplayScale
{
public:
    // The old scale is saved in the initialiser list, before the body overwrites the global. The
    // destructor restores it even when a failed ASSERT leaves the test early.
    explicit DisplayScale(double scale) : fSaved(gAGDisplayScale) { gAGDisplayScale = scale; }
    ~DisplayScale() { gAGDisplayScale = fSaved; }

private:
    double fSaved;
};

// The pattern bit of window pixel (x, y).
bool PatternBit(unsigned int index, int x, int y)
{
    // One byte holds one row of the 8 x 8 pattern, with its highest bit leftmost. Pixel (10, 9)
    // reads row 9 % 8 = 1 and bit 7 - 10 % 8 = 5. Both coordinates must be non-negative, or the
    // remainder would index outside the row.
    unsigned char const* rows = AGBrushGetPattern(index);
    return ((rows[y % 8] >> (7 - x % 8)) & 1) != 0;
}

TEST(AGLPrimitivesTests, FillsAreBlendedWhenTranslucentOrAntiAliased)
{
    struct Case {
        double opacity;
        unsigned int colorAlpha;
        unsigned int options;
        AGColor expected;  // black drawn over opaque white
    };
    // Black over white leaves white in proportion to what the fill lets through: at opacity 0.996
    // about 255 x 0.004 = 1, at 0.5 about 128, with alpha still 255. At 0.998 the fill counts as
    // opaque and is written unblended, so its own alpha, 254, is what is expected in the window.
    Case const cases[] = {
        {0.998, 255, 0, AGColor::FromRGBA(0, 0, 0, 254)},     {0.996, 255, 0, AGColor::FromRGBA(1, 1, 1, 255)},
        {1.0, 254, 0, AGColor::FromRGBA(1, 1, 1, 255)},       {1.0, 255, 0, AGColor::FromRGBA(0, 0, 0, 255)},
        {0.5, 255, 0, AGColor::FromRGBA(128, 128, 128, 255)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.opacity << " alpha " << c.colorAlpha);
        AGLMesaContext mesa(16, 16);
        ASSERT_TRUE(mesa.IsReady());
        AGLContext context = mesa.SharpContext(AGColor::FromRGBA(0, 0, 0, c.colorAlpha));
        context.ClearPixels(kAGColorWhite);
        context.options = c.options;
        context.opacity = c.opacity;
        context.DrawRect({4, 4, 12, 12});
        EXPECT_TRUE(ColorNear(mesa.Pixel(8, 8), c.expected, 1));
        // GL keeps an error until it is asked for, so this covers the whole case and not just the
        // last call.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST(AGLPrimitivesTests, AnAntiAliasedFillWithoutPenGetsAOnePixelOutline)
{
    struct Case {
        unsigned int options;
        bool pen;
        bool softEdge;
    };
    Case const cases[] = {{0, false, false}, {kAGLContextOptionAntiAlias, false, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.options);
        AGLMesaContext mesa(40, 40);
        ASSERT_TRUE(mesa.IsReady());
        AGLContext context = mesa.SharpContext(kAGColorWhite);
        context.options = c.options;
        AGLPath path;
        // The sides lie on whole pixel boundaries, so a sharp fill covers columns and rows 10 to
        // 29 exactly and anything beyond comes from the outline.
        path.AddRect({10, 10, 30, 30}, true);
        context.DrawPath(path);
        AGLPixels const pixels = mesa.Read();
        AGLMesaContext::Dump(pixels, c.options != 0 ? "gl-fill-smooth" : "gl-fill-sharp");
        EXPECT_EQ(pixels.At(20, 20), kAGColorWhite);
        // The outline runs on the edge: half of it lies on the pixels outside.
        for (AGColor outside : {pixels.At(30, 20), pixels.At(9, 20), pixels.At(20, 30), pixels.At(20, 9)}) {
            // A soft edge covers these pixels in part, so their alpha lies strictly between
            // nothing and opaque.
            if (c.softEdge) {
                EXPECT_GT(outside.GetAlpha(), 0u);
                EXPECT_LT(outside.GetAlpha(), 255u);
            } else {
                EXPECT_EQ(outside, kGround);
            }
        }
        // The outline widens the painted area by one pixel on each side, from 10 to 30 out to 9 to
        // 31.
        EXPECT_EQ(pixels.PaintedBounds(kGround), c.softEdge ? (AGRect{9, 9, 31, 31}) : (AGRect{10, 10, 30, 30}));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // With a pen the stroke draws the edge, in the pen's colour.
    AGLMesaContext mesa(40, 40);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext context = mesa.SharpContext(kAGColorWhite);
    context.options = kAGLContextOptionAntiAlias;
    // Blue pen on a white fill, so the colour of an edge pixel tells which of the two drew it.
    context.pen.SetStyleSolid(kBlue, 1.0, kAGPenSizeModeAbsolute);
    context.DrawRect({10, 10, 30, 30});
    AGColor const edge = mesa.Pixel(30, 20);
    EXPECT_GT(edge.GetBlue(), 0u);
    // Any red here would come from a white outline drawn in addition to the pen's stroke.
    EXPECT_EQ(edge.GetRed(), 0u);
}

TEST(AGLPrimitivesTests, PenWidthsCountDisplayPixelsBetweenOneAndThree)
{
    struct Case {
        double size;
        AGPenSizeMode mode;
        double displayScale;
        double contextScale;
        unsigned int rows;
    };
    // The width is size times display scale, times the context's scale for relative pens only,
    // kept between 1 and 3. Absolute 2 at display scale 2 gives 4 and is cut to 3; relative 1
    // under a context scale of 2 gives 2, while absolute 1 stays 1; 0.2 is raised to 1.
    Case const cases[] = {
        {0.5, kAGPenSizeModeAbsolute, 2, 1, 1}, {2, kAGPenSizeModeAbsolute, 2, 1, 3},
        {1, kAGPenSizeModeRelative, 1, 2, 2},   {1, kAGPenSizeModeAbsolute, 1, 2, 1},
        {2, kAGPenSizeModeAbsolute, 1, 1, 2},   {0.2, kAGPenSizeModeAbsolute, 1, 1, 1},
        {5, kAGPenSizeModeAbsolute, 1, 1, 3},   {2, kAGPenSizeModeRelative, 1, 0.5, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << (c.mode ? " relative" : "") << " at " << c.displayScale
                                        << " under " << c.contextScale);
        // Lives for one pass of the loop, so the next case starts from the scale that was set
        // before the test.
        DisplayScale scale(c.displayScale);
        AGLMesaContext mesa(40, 40);
        ASSERT_TRUE(mesa.IsReady());
        AGLContext context = mesa.SharpContext(kRed);
        context.pen.SetStyleSolid(kBlue, c.size, c.mode);
        context.transform = AGAffineTransform{c.contextScale, 0, 0, c.contextScale, 0, 0};
        // At y = 20.5 in window pixels, whatever the scale.
        double const y = 20.5 / c.contextScale;
        // Dividing by the context's scale cancels the transform: the line runs from 2 to 38 in
        // window pixels in each case, and column 20 is far from its ends.
        context.DrawSegment({2 / c.contextScale, y}, {38 / c.contextScale, y});
        EXPECT_EQ(mesa.Read().PaintedInColumn(20, kGround), c.rows);
    }
}

TEST(AGLPrimitivesTests, PatternsAreStippledInWindowPixels)
{
    struct Case {
        unsigned int index;
        unsigned int drawn;
        AGAffineTransform transform;
    };
    // An index outside the patterns is brought into range: 0 draws pattern 1, and 60 draws number
    // kAGBrushPatternCount.
    Case const cases[] = {
        {0, 1, kAGAffineTransformIdentity},
        {60, kAGBrushPatternCount, kAGAffineTransformIdentity},
        {17, 17, kAGAffineTransformIdentity},
        // Moving the shape does not move the pattern.
        {17, 17, AGAffineTransform{1, 0, 0, 1, 3, 5}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.index);
        AGLMesaContext mesa(32, 32);
        ASSERT_TRUE(mesa.IsReady());
        AGLContext context = mesa.SharpContext(kRed);
        context.brush.SetStylePattern(kRed, kBlue, c.index);
        context.transform = c.transform;
        context.DrawRect({0, 0, 24, 24});
        AGLPixels const pixels = mesa.Read();
        // The loops follow the moved square, while PatternBit gets plain window coordinates. As 3
        // and 5 are not multiples of 8, a pattern that travelled with the shape would not match.
        int const x0 = int(c.transform.tx), y0 = int(c.transform.ty);
        // Mismatches are counted, so that a wrong pattern gives one failure and not up to 24 x 24
        // = 576.
        int wrong = 0;
        for (int y = y0; y < y0 + 24; ++y) {
            for (int x = x0; x < x0 + 24; ++x)
                wrong += pixels.At(x, y) != (PatternBit(c.drawn, x, y) ? kRed : kBlue) ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST(AGLPrimitivesTests, APatternWithATransparentColourDrawsOnlyTheOtherOne)
{
    AGLMesaContext mesa(16, 16);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext context = mesa.SharpContext(kRed);
    // A ground in neither pattern colour shows which pixels were left alone; the bits drawn with
    // the transparent colour must keep it.
    context.ClearPixels(kAGColorGreen);
    unsigned int const index = 9;
    context.brush.SetStylePattern(kRed, kAGNullColor, index);
    context.DrawRect({0, 0, 16, 16});
    AGLPixels const pixels = mesa.Read();
    AGLMesaContext::Dump(pixels, "gl-pattern-transparent");
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(pixels.At(x, y), PatternBit(index, x, y) ? kRed : kAGColorGreen) << x << ", " << y;
    }
}

TEST(AGLPrimitivesTests, GradientsFillWithTheirFirstColourAndTintsScaleColours)
{
    AGColor const color = AGColor::FromRGBA(100, 200, 50);
    struct Case {
        char const* name;
        AGBrushStyle style;
        double tint;
        AGColor expected;
    };
    // A tint multiplies each colour channel and the result is kept in 0 to 255: doubling (100,
    // 200, 50) gives 200, 400 cut to 255, and 100, and a negative tint gives black. At 1.003 the
    // colour must come through unchanged, though 200 x 1.003 is 200.6.
    Case const cases[] = {
        {"linear", kAGBrushStyleLinearGradient, 1, color},
        {"radial", kAGBrushStyleRadialGradient, 1, color},
        {"half tint", kAGBrushStyleSolid, 0.5, AGColor::FromRGBA(50, 100, 25)},
        {"double tint", kAGBrushStyleSolid, 2, AGColor::FromRGBA(200, 255, 100)},
        {"tint near 1", kAGBrushStyleSolid, 1.003, color},
        {"negative tint", kAGBrushStyleSolid, -1, AGColor::FromRGBA(0, 0, 0)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        AGLMesaContext mesa(16, 16);
        ASSERT_TRUE(mesa.IsReady());
        AGLContext context = mesa.SharpContext(color);
        // The solid cases need no branch, since they keep the brush the context came with.
        if (c.style == kAGBrushStyleLinearGradient)
            context.brush.SetStyleLinearGradient(color, kBlue, 0.5, 0.0);
        else if (c.style == kAGBrushStyleRadialGradient)
            context.brush.SetStyleRadialGradient(color, kBlue, 0.5, 0.5, 0.5);
        context.tint = c.tint;
        // The pen has the brush's colour, so a single expected value serves both the fill and the
        // stroke.
        context.pen.SetStyleSolid(color, 1.0, kAGPenSizeModeAbsolute);
        context.DrawRect({2, 2, 14, 14});
        AGLPixels const pixels = mesa.Read();
        EXPECT_EQ(pixels.At(8, 8), c.expected);
        // The stroke, on the rectangle's left edge, is tinted too.
        EXPECT_EQ(pixels.At(1, 8), c.expected);
        // Whatever is not ground must have the expected colour, which rules out stray shades along
        // the edge or a second gradient colour.
        EXPECT_EQ(pixels.Count(c.expected), pixels.width * pixels.height - pixels.Count(kGround));
    }
}

// A 2 x 1 texture: opaque white, then white at half alpha (premultiplied).
AGLImage WhiteEdgeImage()
{
    AGLBitmapRaw raw(2, 1, true);
    raw.DrawPixel(0, 0, AGColor::FromRGBA(255, 255, 255, 255));
    // Premultiplied means the colour channels are already scaled by alpha: white at alpha 128 is
    // stored as 128 in all four.
    raw.DrawPixel(1, 0, AGColor::FromRGBA(128, 128, 128, 128));
    return AGLImage(raw);
}

TEST(AGLPrimitivesTests, TexturesAreBlendedAsPremultipliedPixels)
{
    struct Case {
        double opacity;
        double tint;
        AGColor inside;
        AGColor edge;
    };
    // Over transparent black, as when panels are composed in a framebuffer.
    Case const cases[] = {
        {1.0, 1.0, AGColor::FromRGBA(255, 255, 255, 255), AGColor::FromRGBA(128, 128, 128, 128)},
        {0.5, 1.0, AGColor::FromRGBA(128, 128, 128, 128), AGColor::FromRGBA(64, 64, 64, 64)},
        {0.25, 1.0, AGColor::FromRGBA(64, 64, 64, 64), AGColor::FromRGBA(32, 32, 32, 32)},
        {1.0, 0.5, AGColor::FromRGBA(128, 128, 128, 255), AGColor::FromRGBA(64, 64, 64, 128)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.opacity << " tint " << c.tint);
        AGLMesaContext mesa(4, 4);
        ASSERT_TRUE(mesa.IsReady());
        AGLImage const image = WhiteEdgeImage();
        AGLContext context = mesa.SharpContext(kRed);
        context.opacity = c.opacity;
        context.tint = c.tint;
        // The image's corner is at (1, 1), so its opaque pixel lands there and the half
        // transparent one on (2, 1).
        context.DrawImage(image, AGPoint{1, 1}, kAGAffineTransformIdentity, kAGImageQualityDefault);
        // Had the colours been multiplied by alpha a second time, the edge at full opacity would
        // come out as 128 x 128 / 255 = 64, a dark rim, and not 128.
        EXPECT_TRUE(ColorNear(mesa.Pixel(1, 1), c.inside, 2));
        EXPECT_TRUE(ColorNear(mesa.Pixel(2, 1), c.edge, 2));
    }

    // Without blending the pixels are copied as they are.
    AGLMesaContext mesa(4, 4);
    ASSERT_TRUE(mesa.IsReady());
    AGLImage const image = WhiteEdgeImage();
    AGLContext context = mesa.SharpContext(kRed);
    // An opaque blue ground makes blending visible in the result: at opacity 0.5 the edge pixel
    // would become (64, 64, 255, 255).
    context.ClearPixels(kBlue);
    context.opacity = 0.5;
    // The last argument switches blending off, and the opacity then has no effect either: the
    // stored 128s replace the blue.
    AGLGraphicsLow::AGLContextDrawImage(context, image, AGPoint{1, 1}, kAGAffineTransformIdentity,
                                        kAGImageQualityDefault, false);
    EXPECT_TRUE(ColorNear(mesa.Pixel(2, 1), AGColor::FromRGBA(128, 128, 128, 128), 1));
}

TEST(AGLPrimitivesTests, TranslucentFillsLeavePremultipliedPixelsInAFramebuffer)
{
    AGLMesaContext mesa(8, 8);
    ASSERT_TRUE(mesa.IsReady());
    AGLBitmap bitmap(8, 8);
    ASSERT_NE(bitmap.GetFrameID(), kAGLNullFrameID);
    AGLContext context = bitmap.GetContextOfBitmap();
    context.options = 0;
    context.brush.SetStyleSolid(kAGColorWhite);
    context.opacity = 0.5;
    context.DrawRect({0, 0, 8, 8});
    // Colour and alpha must both be 128. If alpha were weighted by itself like a colour, it would
    // end up near 64 and the framebuffer would look too transparent when drawn on.
    EXPECT_TRUE(ColorNear(mesa.Read(bitmap.GetFrameID(), 8, 8).At(4, 4), AGColor::FromRGBA(128, 128, 128, 128), 1));
}

// The bitmap exceeds the window in both directions, so a viewport or projection left at the
// window's 32 x 24 would cut or stretch what is drawn into it.
TEST(AGLPrimitivesTests, AFramebufferLargerThanTheWindowIsDrawnWhole)
{
    AGLMesaContext mesa(32, 24);
    ASSERT_TRUE(mesa.IsReady());
    AGLBitmap bitmap(100, 80);
    ASSERT_NE(bitmap.GetFrameID(), kAGLNullFrameID);
    AGLContext context = bitmap.GetContextOfBitmap();
    context.options = 0;
    context.brush.SetStyleSolid(kRed);
    context.DrawRect({0, 0, 100, 80});
    context.brush.SetStyleSolid(kBlue);
    // A blue square in the far corner proves that the last row and column are reached and that the
    // scale is right.
    context.DrawRect({90, 70, 100, 80});
    AGLPixels const frame = mesa.Read(bitmap.GetFrameID(), 100, 80);
    AGLMesaContext::Dump(frame, "gl-framebuffer-larger");
    EXPECT_EQ(frame.At(99, 79), kBlue);
    // The pixel diagonally next to the blue square is still red, so the square begins exactly at
    // (90, 70).
    EXPECT_EQ(frame.At(89, 69), kRed);
    EXPECT_EQ(frame.At(50, 40), kRed);
    // 100 x 80 = 8000: no pixel was missed and none has a mixed colour.
    EXPECT_EQ(frame.Count(kRed) + frame.Count(kBlue), 8000u);

    // The window's viewport and projection are back.
    EXPECT_EQ(AGLHelpers::GetViewPortSize(), (AGSize{32, 24}));
    mesa.SharpContext(kRed).DrawRect({0, 0, 16, 12});
    // 16 x 12 = 192 pixels. With the framebuffer's projection still in place the rectangle would
    // cover a different area of the window.
    EXPECT_EQ(mesa.Read().Count(kRed), 192u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(AGLPrimitivesTests, AFramebufferWithoutPixelsIsRefusedAndLogged)
{
    AGLMesaContext mesa(8, 8);
    ASSERT_TRUE(mesa.IsReady());
    for (AGSize size : {AGSize{0, 10}, AGSize{10, 0}}) {
        // Made anew in each pass, so one refusal must account for exactly one line.
        LogCapture log;
        // Both start at a value that is not null, so the checks below show that a refusal
        // overwrites them.
        AGLFrameID frame = 99;
        AGLRenderID render = 99;
        EXPECT_FALSE(
            AGLGraphicsLow::AGLBitmapBuildGLFrame(&frame, &render, unsigned(size.width), unsigned(size.height)));
        EXPECT_EQ(frame, kAGLNullFrameID);
        EXPECT_EQ(render, kAGLNullRenderID);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("-1989"), std::string::npos) << log.Lines()[0];
    }
    LogCapture log;
    // A width of 0.4 leaves no whole pixel and becomes 0. The bitmap object is still made, without
    // a framebuffer, and the refusal is logged once.
    AGLBitmap const empty(AGSize{0.4, 20});
    EXPECT_EQ(empty.GetFrameID(), kAGLNullFrameID);
    EXPECT_EQ(empty.GetWidth(), 0u);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(AGLPrimitivesTests, RenderOptionsAreOneWordOfBits)
{
    unsigned int const saved = AGLGraphicsLow::GetRenderOptions();
    EXPECT_EQ(saved, kAGLRenderOptionsDefault);
    // Several bits may be asked for at once, and the answer is yes only if all of them are on. The
    // next line fails for the mipmap bit, although line smoothing is on.
    EXPECT_TRUE(AGLGraphicsLow::IsRenderOption(kAGLRenderOptionMultisample | kAGLRenderOptionLineSmooth));
    EXPECT_FALSE(AGLGraphicsLow::IsRenderOption(kAGLRenderOptionMipmapFrame | kAGLRenderOptionLineSmooth));
    bool wasOn = false;
    // The return value and wasOn both report the state before the call: on for this one, off for
    // the next, which turns the bit on again. The two calls cancel out, as the comparison with
    // saved confirms.
    EXPECT_TRUE(AGLGraphicsLow::SetRenderOption(kAGLRenderOptionLineSmooth, false, &wasOn));
    EXPECT_TRUE(wasOn);
    EXPECT_FALSE(AGLGraphicsLow::SetRenderOption(kAGLRenderOptionLineSmooth, true, &wasOn));
    EXPECT_FALSE(wasOn);
    EXPECT_EQ(AGLGraphicsLow::GetRenderOptions(), saved);
    AGLGraphicsLow::SetRenderOptions(0);
    EXPECT_FALSE(AGLGraphicsLow::IsRenderOption(kAGLRenderOptionMipmapBitmap));
    // The options are global, so the saved word goes back for later tests. The checks above are
    // EXPECTs, which do not leave the test, so this line is reached even after a failure.
    AGLGraphicsLow::SetRenderOptions(saved);
}

}  // namespace
