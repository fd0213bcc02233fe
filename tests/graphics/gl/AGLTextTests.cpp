// Bitmap glyph text and the start of the OpenGL back end. The glyph fonts
// need an X display (the test command runs under a virtual one); without
// one the tests that look at glyphs are skipped, and text draws nothing.

#include "tests/support/EnvironmentSkip.h"
#include "graphics/gl/AGLBitmap.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLGraphicsLow.h"
#include "graphics/gl/AGLGraphicsMgr.h"
#include "graphics/gl/internal/AGLGlut.h"
#include "graphics/images/AGGraphicsMgr.h"
#include "graphics/text/AGFont.h"

#include "tests/graphics/support/AGLMesaContext.h"

#include <GL/freeglut_std.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// PaintedBounds is told to take this colour as background. DrawnText relies on ClearPixels()
// without an argument leaving the same colour behind.
AGColor const kGround = kAGNullColor;

// An unset and an empty DISPLAY both count as no display. The variable is just read and no
// connection is tried, so a name without a running server still counts as a display.
bool HasDisplay()
{
    char const* display = std::getenv("DISPLAY");
    return display != nullptr && *display != 0;
}

// Puts a global scale in place for one scope and restores the value it found, so nested instances
// unwind in reverse order.
class DisplayScale
{
public:
    explicit DisplayScale(double scale) : fSaved(gAGDisplayScale) { gAGDisplayScale = scale; }
    ~DisplayScale() { gAGDisplayScale = fSaved; }

private:
    double fSaved;
};

TEST(AGLTextTests, TheGlyphFontFollowsTheSizeInDisplayPixels)
{
    struct Case {
        double points;
        double scale;
        int pixels;
    };
    // The size looked up is points times scale: 8 at scale 2 is 16 and gives 18, 5.6 at scale 2 is
    // 11.2 and gives 12. The pairs 10.4/10.6, 15.4/15.6 and 21.4/22 sit on either side of a switch
    // to the next font. 1 and 40 show that sizes beyond the range take the smallest and the
    // largest font.
    Case const cases[] = {
        {10.4, 1, 10}, {10.6, 1, 12}, {15.4, 1, 12}, {15.6, 1, 18}, {21.4, 1, 18},
        {22, 1, 24},   {40, 1, 24},   {1, 1, 10},    {8, 2, 18},    {5.6, 2, 12},
    };
    for (Case const& c : cases) {
        // Lives for one pass of the loop, so a case's scale does not leak into the next case or
        // into later tests.
        DisplayScale scale(c.scale);
        EXPECT_EQ(AGLGraphicsLow::AGLBitmapFontPixelSize(c.points), c.pixels) << c.points << " at " << c.scale;
    }
}

TEST(AGLTextTests, StartingTwiceOrStoppingTwiceChangesNothing)
{
    {
        // The inner block ends this object's life before the checks that follow it, which expect
        // both managers to be stopped by then.
        AGLStartedLayer layer;
        EXPECT_TRUE(AGLGraphicsMgr::IsInitialized());
        EXPECT_TRUE(AGGraphicsMgr::IsInitialized());
        EXPECT_EQ(AGLGlutIsReady(), HasDisplay());
        // Starts are not counted: after this second one, the end of the layer alone must still
        // leave the manager uninitialized.
        AGLGraphicsMgr::Initialize(0x107);
    }
    EXPECT_FALSE(AGLGraphicsMgr::IsInitialized());
    EXPECT_FALSE(AGGraphicsMgr::IsInitialized());
    AGLGraphicsMgr::Terminate();
    // A restart does not start the glyph library again (it would end the
    // process); the fonts it started stay usable.
    AGLGraphicsMgr::Initialize(0x107);
    EXPECT_TRUE(AGLGraphicsMgr::IsInitialized());
    EXPECT_EQ(AGLGlutIsReady(), HasDisplay());
    AGLGraphicsMgr::Terminate();
}

TEST(AGLTextTests, WithoutGlyphFontsTextDrawsNothing)
{
    // Glyph fonts stay ready for the rest of the process once started, so this test depends on
    // what ran before it. It makes no AGLStartedLayer itself, since that would start the fonts
    // wherever there is a display.
    if (AGLGlutIsReady())
        GTEST_SKIP() << "the glyph fonts were started earlier in this process";
    AGLMesaContext mesa(64, 32);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext const context = mesa.SharpContext(kAGColorWhite);
    // The low-level call is used directly because its result tells whether text was drawn; the
    // pixels are then checked as well.
    EXPECT_FALSE(AGLGraphicsLow::AGLContextDrawText(context, AKString("Text"), AGFont(AKString("Helvetica"), 12),
                                                    AGPoint{4, 10}, kAGTextAlignLeft));
    EXPECT_EQ(mesa.Read().PaintedBounds(kGround), kAGNullRect);
}

// The lit pixels of a text drawn by the context.
AGRect DrawnText(AGLMesaContext const& mesa, AGLContext const& context, char const* text, double points, AGPoint at,
                 AGAffineTransform const& t, AGTextAlignment alignment)
{
    // Without this, text from an earlier call on the same target would widen the bounds. The drawn
    // pixels stay in place afterwards, so callers can read or dump them again.
    context.ClearPixels();
    context.DrawText(AKString(text), AGFont(AKString("Helvetica"), points), at, t, alignment);
    return mesa.Read().PaintedBounds(kGround);
}

TEST(AGLTextTests, GlyphsStartAtTheAlignedPointAndSpanTheFontsLength)
{
    if (!HasDisplay())
        ORVEL_SKIP_FOR_ENVIRONMENT() << "the glyph fonts need an X display";
    // Has to come before the glutBitmapLength calls below, as freeglut's font functions need the
    // library to be initialized.
    AGLStartedLayer layer;
    AGLMesaContext mesa(200, 60);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext const context = mesa.SharpContext(kAGColorWhite);
    char const* text = "Hello Mesa";
    unsigned char const* bytes = reinterpret_cast<unsigned char const*>(text);
    struct Case {
        double points;
        // The GLUT font that the size is expected to select, used to measure the text
        // independently of the drawing code.
        void* font;
        AGTextAlignment alignment;
    };
    // GLUT has Helvetica in 10, 12 and 18 pixels only, so 22 points is expected to come out in
    // Times Roman 24. The last case passes alignment 0, which must behave like left.
    Case const cases[] = {
        {10.4, GLUT_BITMAP_HELVETICA_10, kAGTextAlignLeft},
        {10.6, GLUT_BITMAP_HELVETICA_12, kAGTextAlignLeft},
        {18, GLUT_BITMAP_HELVETICA_18, kAGTextAlignCenter},
        {22, GLUT_BITMAP_TIMES_ROMAN_24, kAGTextAlignRight},
        {12, GLUT_BITMAP_HELVETICA_12, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " aligned " << c.alignment);
        double const length = glutBitmapLength(c.font, bytes);
        double const x = c.alignment == kAGTextAlignRight ? 190 : 100;
        // The expected left edge: x itself for left and for 0, 100 less half the length for
        // centre, 190 less the whole length for right.
        double const start = c.alignment == kAGTextAlignCenter  ? x - length / 2
                             : c.alignment == kAGTextAlignRight ? x - length
                                                                : x;
        AGRect const lit = DrawnText(mesa, context, text, c.points, {x, 20}, kAGAffineTransformIdentity, c.alignment);
        if (c.points == 22)
            AGLMesaContext::Dump(mesa.Read(), "gl-text-times-24");
        // The tolerances are needed because the length adds up the glyphs' advances, which include
        // blank columns beside the ink, while the bounds cover lit pixels alone.
        EXPECT_NEAR(lit.x1, start, 2.0);
        EXPECT_NEAR(lit.x2 - lit.x1, length, 3.0);
        // The baseline is at y = 20: only descenders reach below it.
        EXPECT_NEAR(lit.y1, 20, 1.0);
    }
}

TEST(AGLTextTests, GlyphsFollowTheContextsTransformButNotTheCallsOwn)
{
    if (!HasDisplay())
        ORVEL_SKIP_FOR_ENVIRONMENT() << "the glyph fonts need an X display";
    AGLStartedLayer layer;
    AGLMesaContext mesa(200, 60);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext context = mesa.SharpContext(kAGColorWhite);
    AGRect const plain = DrawnText(mesa, context, "Text", 12, {10, 20}, kAGAffineTransformIdentity, 1);
    // If nothing were drawn at all, the next comparison would hold between two null rectangles and
    // prove nothing.
    ASSERT_NE(plain, kAGNullRect);
    // Applied, this transform would take the point (10, 20) to (70, 50) and double the size. Equal
    // bounds show that bitmap glyphs ignore it.
    EXPECT_EQ(DrawnText(mesa, context, "Text", 12, {10, 20}, AGAffineTransform{2, 0, 0, 2, 50, 10}, 1), plain);

    context.transform = AGAffineTransform{1, 0, 0, 1, 30, 5};
    AGRect const moved = DrawnText(mesa, context, "Text", 12, {10, 20}, kAGAffineTransformIdentity, 1);
    // The shift is by whole pixels, so the same pixels are lit 30 further right and 5 further up
    // and the comparison can be exact.
    EXPECT_EQ(moved, (AGRect{plain.x1 + 30, plain.y1 + 5, plain.x2 + 30, plain.y2 + 5}));

    // In a rectangle: centred on both axes.
    context.transform = kAGAffineTransformIdentity;
    // DrawnText covers the overload that takes a point, so the clearing is done by hand for the
    // one that takes a rectangle.
    context.ClearPixels();
    AGFont const font(AKString("Helvetica"), 12);
    context.DrawText(AKString("Text"), font, AGRect{0, 0, 200, 60}, 0, 0);
    AGRect const centred = mesa.Read().PaintedBounds(kGround);
    EXPECT_NEAR((centred.x1 + centred.x2) / 2, 100, 2.0);
    EXPECT_NEAR((centred.y1 + centred.y2) / 2, 30, 4.0);
}

TEST(AGLTextTests, TextStartingOutsideTheTargetKeepsItsVisibleGlyphs)
{
    if (!HasDisplay())
        ORVEL_SKIP_FOR_ENVIRONMENT() << "the glyph fonts need an X display";
    AGLStartedLayer layer;
    AGLMesaContext mesa(120, 40);
    ASSERT_TRUE(mesa.IsReady());
    char const* text = "Hello Mesa";
    double const length = glutBitmapLength(GLUT_BITMAP_HELVETICA_18, reinterpret_cast<unsigned char const*>(text));
    AGLContext const context = mesa.SharpContext(kAGColorWhite);
    // OpenGL drops bitmaps drawn from a raster position that was set outside the view volume. A
    // start at x = -20 would then lose the whole text, not just its first 20 pixels, so the bounds
    // must run from 0 to about length - 20.
    AGRect const window = DrawnText(mesa, context, text, 18, {-20, 10}, kAGAffineTransformIdentity, 1);
    EXPECT_EQ(window.x1, 0);
    EXPECT_NEAR(window.x2, length - 20, 3.0);

    // The same in a framebuffer, right-aligned past its left edge.
    AGLBitmap bitmap(60, 40);
    AGLContext frame = bitmap.GetContextOfBitmap();
    frame.brush.SetStyleSolid(kAGColorWhite);
    frame.DrawText(AKString(text), AGFont(AKString("Helvetica"), 18), AGPoint{30, 10}, kAGAffineTransformIdentity,
                   kAGTextAlignRight);
    // Reads the bitmap's own framebuffer instead of the window. The text ends at x = 30 and begins
    // left of 0, so the lit part spans 0 to about 30.
    AGRect const lit = mesa.Read(bitmap.GetFrameID(), 60, 40).PaintedBounds(kGround);
    EXPECT_EQ(lit.x1, 0);
    EXPECT_NEAR(lit.x2, 30, 3.0);
}

// Sets the font option that draws GL text as glyph outlines while it lives.
class OutlineText
{
public:
    OutlineText() { AGFont::SetOption(kAGFontOptionGLOutlines, true); }
    // Switches the option off instead of back to an earlier value, so two of these must not
    // overlap: the first to end would turn it off for both.
    ~OutlineText() { AGFont::SetOption(kAGFontOptionGLOutlines, false); }
    // A copy's destructor would switch the option off while the first object still lives.
    OutlineText(OutlineText const&) = delete;
    OutlineText& operator=(OutlineText const&) = delete;
};

TEST(AGLTextTests, WithTheOutlineOptionTextIsAPathUnderTheCallsTransform)
{
    // Outlines need no glyph fonts: this holds with or without a display.
    AGLStartedLayer layer;
    OutlineText const outlines;
    AGLMesaContext mesa(120, 60);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext context = mesa.SharpContext(kAGColorBlack);
    AGRect const plain = DrawnText(mesa, context, "HI", 24, {10, 10}, kAGAffineTransformIdentity, 1);
    ASSERT_NE(plain, kAGNullRect);
    AGLMesaContext::Dump(mesa.Read(), "gl-text-outline");
    // Glyphs of the size asked for, not of a bitmap font: an H of 40 points
    // is taller than the largest glyph font's.
    AGRect const tall = DrawnText(mesa, context, "H", 40, {10, 10}, kAGAffineTransformIdentity, 1);
    EXPECT_GT(tall.y2 - tall.y1, 26);
    AGRect const moved = DrawnText(mesa, context, "HI", 24, {10, 10}, AGAffineTransform{1, 0, 0, 1, 50, 20}, 1);
    // Unlike bitmap glyphs, outlines do follow the transform passed with the call. A shift by
    // whole pixels keeps the comparison exact.
    EXPECT_EQ(moved, (AGRect{plain.x1 + 50, plain.y1 + 20, plain.x2 + 50, plain.y2 + 20}));
    context.ClearPixels();
    AKUniChars text;
    // 0x48 and 0x49 are H and I, so the Unicode call must light the same box as "HI" did.
    text.Push(0x48);
    text.Push(0x49);
    context.DrawUText(text, AGFont(AKString("Helvetica"), 24), AGPoint{10, 10}, kAGAffineTransformIdentity, 1);
    EXPECT_EQ(mesa.Read().PaintedBounds(kGround), plain);

    // Stroked with the pen alone: the outline, in the pen's colour.
    AGLContext stroked = context;
    stroked.brush.SetStyleNone();
    stroked.pen.SetStyleSolid(kAGColorWhite, 1.0, kAGPenSizeModeAbsolute);
    AGRect const outline = DrawnText(mesa, stroked, "HI", 24, {10, 10}, kAGAffineTransformIdentity, 1);
    // A pen one pixel wide lies half on each side of the outline, so the box may differ slightly
    // from the filled one.
    EXPECT_NEAR(outline.x1, plain.x1, 1.0);
    EXPECT_NEAR(outline.x2, plain.x2, 1.0);
    AGLPixels const pixels = mesa.Read();
    EXPECT_GT(pixels.Count(kAGColorWhite), 20u);
    // The context's brush was black, so a black pixel here would mean that the glyphs were still
    // being filled.
    EXPECT_EQ(pixels.Count(kAGColorBlack), 0u);
    // Neither brush nor pen: nothing.
    stroked.pen.SetStyleNone();
    EXPECT_EQ(DrawnText(mesa, stroked, "HI", 24, {10, 10}, kAGAffineTransformIdentity, 1), kAGNullRect);
}

TEST(AGLTextTests, TranslucentTextIsBlendedAndInvisibleTextNotDrawn)
{
    if (!HasDisplay())
        ORVEL_SKIP_FOR_ENVIRONMENT() << "the glyph fonts need an X display";
    AGLStartedLayer layer;
    AGLMesaContext mesa(100, 40);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext context = mesa.SharpContext(kAGColorWhite);
    AGFont const font(AKString("Helvetica"), 18);
    context.ClearPixels(kAGColorBlack);
    context.opacity = 0.5;
    context.DrawText(AKString("Mmm"), font, AGPoint{10, 10}, kAGAffineTransformIdentity, 1);
    AGLPixels const pixels = mesa.Read();
    // White at opacity 0.5 over opaque black gives 255 * 0.5 = 127.5, stored as 128. A white pixel
    // would mean that the opacity was ignored.
    EXPECT_GT(pixels.Count(AGColor::FromRGBA(128, 128, 128, 255)), 20u);
    EXPECT_EQ(pixels.Count(kAGColorWhite), 0u);

    AGLMesaContext other(100, 40);
    ASSERT_TRUE(other.IsReady());
    AGLContext invisible = other.SharpContext(AGColor::FromRGBA(255, 255, 255, 0));
    EXPECT_FALSE(AGLGraphicsLow::AGLContextDrawText(invisible, AKString("Mmm"), font, AGPoint{10, 10}, 1));
    // With a visible brush again, the size of 0 is the one reason left for the next call to return
    // false.
    invisible.brush.SetStyleSolid(kAGColorWhite);
    EXPECT_FALSE(AGLGraphicsLow::AGLContextDrawText(invisible, AKString("Mmm"), AGFont(AKString("Helvetica"), 0),
                                                    AGPoint{10, 10}, 1));
    EXPECT_EQ(other.Read().PaintedBounds(kGround), kAGNullRect);
}

}  // namespace
