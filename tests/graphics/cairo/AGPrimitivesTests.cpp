// The primitives: draw modes, fill rules, patterns kept in target pixels,
// linear and radial gradients over their 512-step blend table, pen widths
// and the elliptical nib, tints and opacity, image interpolation and blend
// modes. Drawings are probed on small bitmaps: exactly without
// anti-aliasing, within 2 per channel with it.

#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGGraphicsLow.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/cairo/internal/_LowCGShadingRobot.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGAngle.h"
#include "graphics/images/AGImage.h"

#include "tests/graphics/support/AGPixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares what the drawing calls leave in small bitmaps with values worked out separately. The
// drawing tests take a context on a clear bitmap, set its brush, pen, transform, tint or opacity,
// draw, and read pixels back; helpers supply the expected pattern bit, blended colour or painted
// extent. Other checks call the blend table, the pattern words and the rectangle geometry
// directly, without drawing. Coordinates run y up and rectangles are given by their edges, not by
// a size. A bitmap used for several measurements has to be cleared between them, because the
// counting helpers see whatever was painted before.
AGColor const kTeal = AGColor::FromRGBA(0, 128, 128, 255);

AGPath RectPath(AGRect const& r)
{
    AGPath path;
    path.AddRect(r, true);
    return path;
}

// A ring: two circles about one centre, both counter-clockwise.
AGPath Ring()
{
    AGPath path;
    // Both circles have to run the same way. The centre then has winding number 2 and two
    // crossings, so the non-zero rule fills it and even-odd leaves it open; with opposite
    // directions the winding would be 0 and the two rules could not be told apart.
    path.AddEllipseInRect({4, 4, 60, 60}, true);
    path.AddEllipseInRect({20, 20, 44, 44}, true);
    return path;
}

// The pattern bit at pixel (x, y), y up, of a cell laid at phase (px, py).
bool PatternBit(unsigned int index, int x, int y, int px, int py)
{
    unsigned char const* bytes = AGBrushGetPattern(index);
    // C++ keeps the sign of the dividend in %, so 8 is added and the remainder taken again. For x
    // = 0 and px = 3, -3 % 8 is -3, which becomes column 5.
    int const cx = ((x - px) % 8 + 8) % 8, cy = ((y - py) % 8 + 8) % 8;
    return ((bytes[cy] >> (7 - cx)) & 1) != 0;
}

// Painted rows (alpha > 0) of column x, bottom to top.
unsigned int PaintedHeight(AGBitmap const& bitmap, unsigned int x)
{
    // A row counts as soon as its alpha is above 0, so a faintly covered edge row weighs as much
    // as a full one. Thicknesses are therefore measured with options set to 0.
    unsigned int n = 0;
    for (unsigned int y = 0; y < bitmap.GetHeight(); ++y)
        n += bitmap.GetPixelColor(x, y).GetAlpha() > 0 ? 1 : 0;
    return n;
}

// Painted columns of row y, under the same alpha test as PaintedHeight. Gaps are not noticed: the
// result is a count, not the distance between the outermost pixels.
unsigned int PaintedWidth(AGBitmap const& bitmap, unsigned int y)
{
    unsigned int n = 0;
    for (unsigned int x = 0; x < bitmap.GetWidth(); ++x)
        n += bitmap.GetPixelColor(x, y).GetAlpha() > 0 ? 1 : 0;
    return n;
}

// The colour a fraction f of the way from a to b, alpha included, as the expected value for
// gradients.
AGColor Mix(AGColor a, AGColor b, double f)
{
    // The casts to double keep the difference signed; unsigned subtraction would wrap whenever y
    // is below x. From 255 to 0 at f = 0.5 this gives 127.5, which lround takes to 128.
    auto m = [f](unsigned int x, unsigned int y) { return unsigned(std::lround(x + (double(y) - double(x)) * f)); };
    return AGColor::FromRGBA(m(a.GetRed(), b.GetRed()), m(a.GetGreen(), b.GetGreen()), m(a.GetBlue(), b.GetBlue()),
                             m(a.GetAlpha(), b.GetAlpha()));
}

TEST(AGPrimitivesTests, DrawModesLeaveOutTheFillOrTheStroke)
{
    struct Case {
        AGDrawMode mode;
        bool fills;
        bool strokes;
    };
    // Mode 0 draws both parts, 1 only the fill, 2 only the stroke and 3 neither. The return value
    // tells whether anything was drawn, so mode 3 must answer false.
    Case const cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {3, false, false}};
    for (Case const& c : cases) {
        AGBitmap bitmap(16u, 16u, kAGBitmapOptionClear);
        AGContext context = SharpContext(bitmap, kProbeRed);
        context.pen.SetStyleSolid(kProbeBlue, 2.0, kAGPenSizeModeAbsolute);
        bool const drawn =
            AGGraphicsLow::AGContextDrawPath(context, RectPath({4, 4, 12, 12}), kAGAffineTransformIdentity, c.mode);
        EXPECT_EQ(drawn, c.fills || c.strokes) << c.mode;
        EXPECT_EQ(bitmap.GetPixelColor(8, 8) == kProbeRed, c.fills) << c.mode;
        // The 2-pixel stroke covers one pixel each side of the edge, over the fill.
        EXPECT_EQ(bitmap.GetPixelColor(3, 8) == kProbeBlue, c.strokes) << c.mode;
        EXPECT_EQ(bitmap.GetPixelColor(4, 8) == kProbeBlue, c.strokes) << c.mode;
        EXPECT_EQ(bitmap.GetPixelColor(2, 8), kProbeClear);
    }
    AGBitmap bitmap(4u, 4u, kAGBitmapOptionClear);
    // An empty path answers false even in mode 0, which asks for both fill and stroke.
    EXPECT_FALSE(
        AGGraphicsLow::AGContextDrawPath(SharpContext(bitmap, kProbeRed), AGPath(), kAGAffineTransformIdentity, 0));
}

TEST(AGPrimitivesTests, TheFillRuleDecidesTheRingsHoleExceptForGradients)
{
    struct Case {
        char const* name;
        AGBrushStyle style;
        AGBrushFillMode mode;
        bool holeFilled;
    };
    Case const cases[] = {
        {"ring-even-odd", kAGBrushStyleSolid, kAGBrushFillModeEvenOdd, false},
        {"ring-non-zero", kAGBrushStyleSolid, kAGBrushFillModeNonZero, true},
        {"ring-pattern-even-odd", kAGBrushStylePattern, kAGBrushFillModeEvenOdd, false},
        {"ring-gradient-even-odd", kAGBrushStyleLinearGradient, kAGBrushFillModeEvenOdd, true},
        {"ring-radial-even-odd", kAGBrushStyleRadialGradient, kAGBrushFillModeEvenOdd, true},
    };
    for (Case const& c : cases) {
        AGBitmap bitmap(64u, 64u, kAGBitmapOptionClear);
        AGContext context = SharpContext(bitmap, kProbeRed);
        context.options = 1;
        // Assigning a brush replaces all its settings, so the pattern index and the fill mode have
        // to be set after this line.
        context.brush = AGBrush(c.style, kProbeRed, kProbeBlue);
        context.brush.SetPatternIndex(13);
        context.brush.SetFillMode(c.mode);
        context.DrawPath(Ring());
        DumpForViewing(bitmap, c.name);
        // The probes lie at least 8 pixels from either circle, so edge smoothing cannot affect
        // them and alpha is exactly 0 or 255. Only alpha is compared, which lets one expectation
        // serve solid, pattern and gradient brushes.
        EXPECT_EQ(bitmap.GetPixelColor(32, 32).GetAlpha(), c.holeFilled ? 255u : 0u) << c.name;
        EXPECT_EQ(bitmap.GetPixelColor(32, 12).GetAlpha(), 255u) << c.name;  // in the ring itself
        EXPECT_EQ(bitmap.GetPixelColor(1, 1).GetAlpha(), 0u) << c.name;      // outside
    }
}

TEST(AGPrimitivesTests, PatternsAreLaidInTargetPixelsFromTheRoundedPhase)
{
    struct Case {
        unsigned int index;
        unsigned int painted;  // the pattern expected
        AGPoint phase;
        double scale;  // of the context's transform: patterns do not follow it
    };
    Case const cases[] = {
        {0, 1, {0, 0}, 1},   {1, 1, {0, 0}, 1},       {2, 2, {0, 0}, 1},    {60, 53, {0, 0}, 1},
        {36, 36, {0, 0}, 3}, {36, 36, {3.4, 5.6}, 1}, {36, 36, {-2, 9}, 2},
    };
    for (Case const& c : cases) {
        AGBitmap bitmap(24u, 24u, kAGBitmapOptionClear);
        AGContext context = bitmap.GetContextOfBitmap();
        context.options = 0;
        // Build the brush with index 1 first: the setter clamps what the
        // brush holds, and the fill maps indices 0 and 1 alike.
        context.brush.SetStylePattern(kProbeRed, kProbeBlue, c.index);
        context.patternPhase = c.phase;
        context.transform = AGAffineTransformMakeScale(c.scale, c.scale);
        // Dividing by the scale keeps the painted area at 24 x 24 pixels, three cells each way: at
        // scale 3 the rectangle is 8 units wide. Only the pattern itself could then show the
        // effect of the transform.
        context.DrawRect({0, 0, 24 / c.scale, 24 / c.scale});
        // Adding 0.5 and taking the floor also rounds negative phases consistently. {3.4, 5.6}
        // becomes (3, 6), and {-2, 9} stays as it is.
        int const px = int(std::floor(c.phase.x + 0.5)), py = int(std::floor(c.phase.y + 0.5));
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                // A set bit shows the brush's first colour and a clear bit its second. Both are
                // painted, so no pixel is left transparent.
                AGColor const expected = PatternBit(c.painted, x, y, px, py) ? kProbeRed : kProbeBlue;
                // An assertion, not an expectation: a wrong phase would otherwise report up to 576
                // mismatches for one case.
                ASSERT_EQ(bitmap.GetPixelColor(x, y), expected)
                    << "index " << c.index << " at " << x << ", " << y << " phase " << px << ", " << py;
            }
        }
    }
}

TEST(AGPrimitivesTests, PatternBitZeroIsTheBottomRightPixelOfEachCell)
{
    _LowCGPatternRobot const robot = {kProbeRed, kProbeClear, 1};
    cairo_pattern_t* pattern = robot.CreatePattern({0, 0});
    ASSERT_NE(pattern, nullptr);
    AGBitmap bitmap(16u, 16u, kAGBitmapOptionClear);
    cairo_t* cr = bitmap.GetNativePort();
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    // The context took its own reference in cairo_set_source, so this gives up only the one
    // returned by CreatePattern. It comes after the paint, when the test no longer needs the
    // pointer.
    cairo_pattern_destroy(pattern);
    for (unsigned int y = 0; y < 16; ++y) {
        for (unsigned int x = 0; x < 16; ++x)
            EXPECT_EQ(bitmap.GetPixelColor(x, y) == kProbeRed, x % 8 == 7 && y % 8 == 0) << x << ", " << y;
    }
    // The cell's bytes: byte k is row k, the most significant bit the left column.
    EXPECT_EQ(AGPatternBits(2), 0x8080808080808080ull);
    EXPECT_EQ(AGPatternBits(0), AGPatternBits(1));
    // An index past the end is held at 53, the same limit that index 60 meets when drawn through a
    // brush.
    EXPECT_EQ(AGPatternBits(99), AGPatternBits(53));
}

TEST(AGPrimitivesTests, PenWidthsAreAbsoluteOrFollowTheContextTransform)
{
    struct Case {
        AGPenSizeMode mode;
        AGAffineTransform contextTransform;
        AGAffineTransform callTransform;
        unsigned int thickness;
    };
    Case const cases[] = {
        {kAGPenSizeModeAbsolute, AGAffineTransformMakeScale(3, 3), kAGAffineTransformIdentity, 2},
        {kAGPenSizeModeRelative, AGAffineTransformMakeScale(3, 3), kAGAffineTransformIdentity, 6},
        // The call's transform never scales the width.
        {kAGPenSizeModeRelative, kAGAffineTransformIdentity, AGAffineTransformMakeScale(3, 3), 2},
        {kAGPenSizeModeAbsolute, kAGAffineTransformIdentity, AGAffineTransformMakeScale(3, 3), 2},
    };
    for (Case const& c : cases) {
        AGBitmap bitmap(48u, 48u, kAGBitmapOptionClear);
        AGContext context = bitmap.GetContextOfBitmap();
        // Smoothing has to be off: a partly covered row would count as a painted one and make the
        // stroke look thicker.
        context.options = 0;
        context.pen.SetStyleSolid(kProbeBlue, 2.0, c.mode);
        context.transform = c.contextTransform;
        AGPath path;
        // In each case one of the two transforms scales by 3, so the line always lands at y = 24
        // and spans x = 3 to 42. Column 20 crosses it whichever transform did the scaling, and
        // only the thickness differs: 2, or 2 * 3 = 6.
        path.AddSegment({1, 8}, {14, 8});  // a horizontal line at y = 24 in pixels
        AGGraphicsLow::AGContextDrawPath(context, path, c.callTransform, 0);
        EXPECT_EQ(PaintedHeight(bitmap, 20), c.thickness) << c.mode;
        EXPECT_EQ(bitmap.GetPixelColor(20, 24), kProbeBlue);
    }
}

TEST(AGPrimitivesTests, CapsJoinsAndTheEllipticalNib)
{
    AGBitmap bitmap(48u, 48u, kAGBitmapOptionClear);
    AGContext context = bitmap.GetContextOfBitmap();
    context.options = 0;
    context.pen.SetStyleSolid(kProbeBlue, 8.0, kAGPenSizeModeAbsolute);
    context.pen.SetLineCap(kAGPenLineCapSquare);
    context.DrawSegment({10, 10}, {30, 10});
    EXPECT_EQ(PaintedWidth(bitmap, 10), 28u);  // 20 plus half the width each end
    bitmap.ClearPixels();
    context.pen.SetLineCap(kAGPenLineCapButt);
    context.DrawSegment({10, 10}, {30, 10});
    EXPECT_EQ(PaintedWidth(bitmap, 10), 20u);

    // A nib a quarter as thick along x: vertical strokes are thin,
    // horizontal ones keep the full width.
    context.pen.SetRatio(0.25);
    context.pen.SetAngle(0.0);
    bitmap.ClearPixels();
    context.DrawSegment({10, 20}, {38, 20});
    EXPECT_EQ(PaintedHeight(bitmap, 24), 8u);
    bitmap.ClearPixels();
    context.DrawSegment({24, 6}, {24, 40});
    EXPECT_EQ(PaintedWidth(bitmap, 20), 2u);
    // Turned a quarter: the other way round.
    context.pen.SetAngle(kAGPi / 2.0);
    bitmap.ClearPixels();
    context.DrawSegment({24, 6}, {24, 40});
    EXPECT_EQ(PaintedWidth(bitmap, 20), 8u);
    // The call's rotation turns the nib back with the path.
    bitmap.ClearPixels();
    // Turned a quarter about the origin and then moved by (24, 23), this becomes the segment from
    // {24, 6} to {24, 40} drawn just before. The rotation must come first in the concatenation;
    // moving first would swing the path off the bitmap.
    AGPath path;
    path.AddSegment({-17, 0}, {17, 0});
    AGAffineTransform const turn =
        AGAffineTransformConcat(AGAffineTransformMakeRotation(kAGPi / 2.0), AGAffineTransformMakeTranslation(24, 23));
    AGGraphicsLow::AGContextDrawPath(context, path, turn, 0);
    DumpForViewing(bitmap, "nib-turned");
    // The pen still has its quarter turn, which gave the same stroke 8 pixels when drawn directly.
    // The result of 2 shows that the nib rotates with the call's transform, although the call's
    // scale leaves the pen width alone.
    EXPECT_EQ(PaintedWidth(bitmap, 20), 2u);
    // The thin side never falls under one pixel.
    context.pen.SetRatio(0.0);
    // The quarter turn is undone so that the thin side faces the vertical stroke again. Its
    // computed width is 8 * 0 = 0, and the minimum of one pixel takes over.
    context.pen.SetAngle(0.0);
    bitmap.ClearPixels();
    context.DrawSegment({24, 6}, {24, 40});
    EXPECT_EQ(PaintedWidth(bitmap, 20), 1u);
}

TEST(AGPrimitivesTests, LinearGradientsRunAcrossTheShapeAtTheirAngle)
{
    AGColor const c1 = kProbeRed, c2 = kProbeBlue;
    struct Case {
        double angle;
        double blend;
        AGPoint start;  // a pixel near colour 1
        AGPoint end;    // a pixel near colour 2
    };
    // Angles turn counter-clockwise with y up, and the gradient starts on the side the angle
    // points away from or, at a quarter turn, at the top row, y = 15. The blend position moves
    // only the middle colour, so the ends stay the same at 0.25.
    Case const cases[] = {
        {0.0, 0.5, {0, 8}, {63, 8}},            // left to right
        {kAGPi / 2.0, 0.5, {32, 15}, {32, 0}},  // top to bottom
        {kAGPi, 0.5, {63, 8}, {0, 8}},
        {0.0, 0.25, {0, 8}, {63, 8}},
    };
    for (Case const& c : cases) {
        AGBitmap bitmap(64u, 16u, kAGBitmapOptionClear);
        AGContext context = bitmap.GetContextOfBitmap();
        context.options = 0;
        context.brush.SetStyleLinearGradient(c1, c2, c.blend, c.angle);
        context.DrawRect({0, 0, 64, 16});
        EXPECT_TRUE(ColorNear(bitmap.GetPixelColor(unsigned(c.start.x), unsigned(c.start.y)), c1, 12)) << c.angle;
        EXPECT_TRUE(ColorNear(bitmap.GetPixelColor(unsigned(c.end.x), unsigned(c.end.y)), c2, 12)) << c.angle;
    }
    // The middle colour sits at the blend position.
    for (double blend : {0.5, 0.25, 0.75}) {
        AGBitmap bitmap(64u, 16u, kAGBitmapOptionClear);
        AGContext context = bitmap.GetContextOfBitmap();
        context.brush.SetStyleLinearGradient(c1, c2, blend, 0.0);
        context.DrawRect({0, 0, 64, 16});
        if (blend == 0.5)
            DumpForViewing(bitmap, "linear-gradient");
        // Within two pixels' worth of the slope, which is steepest at 0.75.
        unsigned int const x = unsigned(std::lround(blend * 64.0 - 0.5));
        EXPECT_TRUE(ColorNear(bitmap.GetPixelColor(x, 8), Mix(c1, c2, 0.5), 8)) << blend;
    }
}

TEST(AGPrimitivesTests, CustomStopsAndBoundsShapeTheGradient)
{
    AGBrushCustomGradient custom;
    // A factor is the share of colour 2 at its position. With 1 at the start and 0 at the end the
    // gradient runs backwards, from blue to red.
    double const factors[] = {1.0, 0.0};
    double const positions[] = {0.0, 1.0};
    custom.SetFactors(factors, positions, 2);
    AGBitmap bitmap(64u, 16u, kAGBitmapOptionClear);
    AGContext context = bitmap.GetContextOfBitmap();
    context.brush.SetStyleLinearGradient(kProbeRed, kProbeBlue, custom, 0.0);
    context.DrawRect({0, 0, 64, 16});
    EXPECT_TRUE(ColorNear(bitmap.GetPixelColor(0, 8), kProbeBlue, 12));
    EXPECT_TRUE(ColorNear(bitmap.GetPixelColor(63, 8), kProbeRed, 12));

    // Custom bounds: the gradient spans them, padded beyond.
    custom.SetFactors(positions, positions, 2);
    custom.SetBounds({16, 0, 48, 16});
    // The brush is given the gradient again after each change, so the test does not depend on
    // whether the brush keeps a copy.
    context.brush.SetStyleLinearGradient(kProbeRed, kProbeBlue, custom, 0.0);
    context.DrawRect({0, 0, 64, 16});
    // Pixels 8 and 56 lie outside the bounds of 16 to 48 and tell custom bounds from the shape's
    // own. Stretched over all 64 pixels, the gradient would already be about 13 percent blue at
    // pixel 8.
    EXPECT_PIXEL_NEAR(bitmap, 8, 8, kProbeRed);
    EXPECT_PIXEL_NEAR(bitmap, 56, 8, kProbeBlue);
    EXPECT_TRUE(ColorNear(bitmap.GetPixelColor(31, 8), Mix(kProbeRed, kProbeBlue, 0.5), 6));

    // One stop only: the whole gradient shows colour 1.
    custom.SetFactors(factors, positions, 1);
    custom.SetBounds(kAGNullRect);
    context.brush.SetStyleLinearGradient(kProbeRed, kProbeBlue, custom, 0.0);
    context.DrawRect({0, 0, 64, 16});
    EXPECT_EQ(CountPixels(bitmap, kProbeRed), 64u * 16u);
}

TEST(AGPrimitivesTests, RadialGradientsAreEllipsesThroughTheCorners)
{
    AGBitmap bitmap(64u, 32u, kAGBitmapOptionClear);
    AGContext context = bitmap.GetContextOfBitmap();
    context.brush.SetStyleRadialGradient(kProbeRed, kProbeBlue, 0.5, 0.5, 0.5);
    context.DrawRect({0, 0, 64, 32});
    DumpForViewing(bitmap, "radial-gradient");
    // Colour 1 at the centre, colour 2 at the corners.
    EXPECT_TRUE(ColorNear(bitmap.GetPixelColor(32, 16), kProbeRed, 6));
    for (AGPoint corner : {AGPoint{0, 0}, AGPoint{63, 0}, AGPoint{0, 31}, AGPoint{63, 31}})
        EXPECT_TRUE(ColorNear(bitmap.GetPixelColor(unsigned(corner.x), unsigned(corner.y)), kProbeBlue, 16));
    // The middles of the edges lie at 0.707 of the way on both axes: an
    // ellipse, not a circle.
    AGColor const expected = Mix(kProbeRed, kProbeBlue, 0.707);
    EXPECT_TRUE(ColorNear(bitmap.GetPixelColor(32, 31), expected, 10));
    EXPECT_TRUE(ColorNear(bitmap.GetPixelColor(0, 16), expected, 10));

    // The centre counts from the top edge down.
    bitmap.ClearPixels();
    context.brush.SetStyleRadialGradient(kProbeRed, kProbeBlue, 0.5, 0.25, 0.25);
    context.DrawRect({0, 0, 64, 32});
    // The centre is a quarter of the height below the top: 32 - 0.25 * 32 = 24. Counted from the
    // bottom it would have been at y = 8.
    EXPECT_TRUE(ColorNear(bitmap.GetPixelColor(16, 24), kProbeRed, 6));
}

TEST(AGPrimitivesTests, TintsScaleColoursAndOpacityFadesEverything)
{
    AGColor const colour = AGColor::FromRGBA(200, 100, 50, 255);
    struct Case {
        double tint;
        double opacity;
        AGColor expected;  // premultiplied, as stored
    };
    // Tinted channels are held to 0 to 255: at 2.0, red 200 would be 400 and stops at 255, while
    // -1.0 gives black. Opacity 0.5 halves the stored colour and takes alpha to 127.5, stored as
    // 128. An opacity of 0.003 leaves the bitmap clear.
    Case const cases[] = {
        {0.5, 1.0, AGColor::FromRGBA(100, 50, 25, 255)},
        {1.003, 1.0, colour},
        {0.996, 1.0, colour},
        {2.0, 1.0, AGColor::FromRGBA(255, 200, 100, 255)},
        {-1.0, 1.0, AGColor::FromRGBA(0, 0, 0, 255)},
        {1.0, 0.5, AGColor::FromRGBA(100, 50, 25, 128)},
        {1.0, 0.003, kProbeClear},
    };
    for (Case const& c : cases) {
        for (AGBrushStyle style : {kAGBrushStyleSolid, kAGBrushStylePattern}) {
            AGBitmap bitmap(16u, 16u, kAGBitmapOptionClear);
            AGContext context = bitmap.GetContextOfBitmap();
            context.options = 0;
            // With the same colour in both places a pattern looks like a solid fill, so one
            // expected value serves both styles.
            context.brush = AGBrush(style, colour, colour);
            context.tint = c.tint;
            context.opacity = c.opacity;
            context.DrawRect({0, 0, 16, 16});
            EXPECT_TRUE(ColorNear(bitmap.GetPixelColor(5, 5), c.expected, 1))
                << "tint " << c.tint << " opacity " << c.opacity << " style " << style;
        }
    }
    // Alpha is kept by the tint.
    EXPECT_EQ(AGTintedColor(AGColor::FromRGBA(200, 100, 50, 60), 0.5), AGColor::FromRGBA(100, 50, 25, 60));
}

TEST(AGPrimitivesTests, ClearingFillsTheRoundedClippedRectangleOpaque)
{
    AGBitmap bitmap(10u, 10u, kAGBitmapOptionClear);
    AGContext context = bitmap.GetContextOfBitmap();
    // The alpha of 7 is not kept: the pixels must equal kTeal, which has alpha 255. Clipping the
    // edges -5 to 3 to the bitmap leaves 0 to 3 on both axes, hence nine pixels.
    EXPECT_TRUE(AGGraphicsLow::AGContextClearPixels(context, AGColor::FromRGBA(0, 128, 128, 7), {-5, -5, 3, 3}));
    EXPECT_EQ(PaintedBounds(bitmap), (AGRect{0, 0, 3, 3}));
    EXPECT_EQ(CountPixels(bitmap, kTeal), 9u);
}

TEST(AGPrimitivesTests, ImagesInterpolateByQualityAndBlendByTint)
{
    // A 2 x 2 checker scaled up 8 times: low quality keeps hard edges.
    AGBitmap checker(2u, 2u, kAGBitmapOptionClear);
    checker.SetPixelColor(0, 0, kProbeBlack);
    checker.SetPixelColor(1, 1, kProbeBlack);
    checker.SetPixelColor(1, 0, kProbeWhite);
    checker.SetPixelColor(0, 1, kProbeWhite);
    AGImage const image(checker);
    auto draw = [&](AGImageQuality quality, AGBitmap* target) {
        AGContext context = target->GetContextOfBitmap();
        context.DrawImage(image, {0, 0}, AGAffineTransformMakeScale(8, 8), quality);
    };
    AGBitmap byDefault(16u, 16u, kAGBitmapOptionClear), low(16u, 16u, kAGBitmapOptionClear),
        odd(16u, 16u, kAGBitmapOptionClear), high(16u, 16u, kAGBitmapOptionClear);
    draw(kAGImageQualityDefault, &byDefault);
    draw(kAGImageQualityLow, &low);
    // 7 is not one of the named qualities used here; it must give the same pixels as the default.
    draw(7, &odd);
    draw(kAGImageQualityBest, &high);
    // Hard edges keep two of the four 8 x 8 blocks purely black, 128 pixels. Smoothing mixes some
    // of them with white, so the default has fewer exact blacks.
    EXPECT_EQ(CountPixels(low, kProbeBlack), 128u);
    EXPECT_LT(CountPixels(byDefault, kProbeBlack), 128u);
    for (unsigned int y = 0; y < 16; ++y) {
        for (unsigned int x = 0; x < 16; ++x)
            ASSERT_EQ(odd.GetPixelColor(x, y), byDefault.GetPixelColor(x, y)) << x << ", " << y;
    }

    // Tints below 1 blend in soft light, above 1 in hard light: white over
    // mid grey lightens it, by more in hard light; a tint near 1 paints.
    AGBitmap white(4u, 4u, kAGBitmapOptionClear);
    white.ClearPixels(kProbeWhite);
    AGImage const whiteImage(white);
    AGColor const grey = AGColor::FromRGBA(128, 128, 128, 255);
    auto blended = [&](double tint) {
        // Each call starts from a fresh grey target, so the results for different tints do not
        // build on one another.
        AGBitmap target(4u, 4u, kAGBitmapOptionClear);
        target.ClearPixels(grey);
        AGContext context = target.GetContextOfBitmap();
        context.tint = tint;
        context.DrawImage(whiteImage, {0, 0}, kAGAffineTransformIdentity, 0);
        return target.GetPixelColor(1, 1).GetRed();
    };
    unsigned int const soft = blended(0.5), hard = blended(1.5), plain = blended(1.003);
    EXPECT_EQ(plain, 255u);
    EXPECT_GT(soft, 128u);
    EXPECT_LT(soft, 255u);
    EXPECT_GT(hard, soft);

    // Opacity fades images too; below 0.004 nothing is drawn.
    AGBitmap faded(4u, 4u, kAGBitmapOptionClear);
    AGContext context = faded.GetContextOfBitmap();
    context.opacity = 0.5;
    EXPECT_TRUE(context.DrawImage(whiteImage, {0, 0}, kAGAffineTransformIdentity, 0));
    EXPECT_PIXEL_NEAR(faded, 1, 1, AGColor::FromRGBA(128, 128, 128, 128));
    context.opacity = 0.003;
    // At 0.003 the strongest channel would reach 255 * 0.003 = 0.77, less than one level. The call
    // reports false, as a draw mode without fill and stroke does.
    EXPECT_FALSE(context.DrawImage(whiteImage, {0, 0}, kAGAffineTransformIdentity, 0));
}

TEST(AGPrimitivesTests, TheBlendTableFollowsItsSegments)
{
    _LowCGShadingRobot robot(kProbeRed, kProbeBlue);
    double const factors[] = {0.0, 0.5, 1.0};
    double const positions[] = {0.0, 0.25, 1.0};
    robot.SetBlend(factors, positions, 3);
    // Stops land on the steps 0 to 511, so position 0.25 falls on round(127.75) = 128. Step 64 is
    // halfway through that first segment and gets half of its factor 0.5.
    EXPECT_EQ(robot.BlendAt(0), 0.0);
    EXPECT_EQ(robot.BlendAt(128), 0.5);  // round(0.25 * 511)
    EXPECT_NEAR(robot.BlendAt(64), 0.25, 1e-12);
    EXPECT_EQ(robot.BlendAt(511), 1.0);
    double rgba[4];
    robot.ColorAt(0.25, rgba);  // index round(0.25 * 512) = 128
    EXPECT_NEAR(rgba[0], 0.5, 1e-9);
    EXPECT_NEAR(rgba[2], 0.5, 1e-9);

    // Factors are clamped, reversed segments skipped, uncovered steps 0.
    double const wild[] = {-3.0, 7.0, 0.2};
    double const jumbled[] = {0.5, 1.0, 0.75};
    // The factors become 0, 1 and 0.2. The segment from 0.5 to 1.0 fills steps 256 to 511 and
    // rises from 0 to 1, while the one from 1.0 back to 0.75 is skipped. Nothing covers step 100.
    robot.SetBlend(wild, jumbled, 3);
    EXPECT_EQ(robot.BlendAt(100), 0.0);
    EXPECT_EQ(robot.BlendAt(256), 0.0);
    EXPECT_EQ(robot.BlendAt(511), 1.0);
    float const single[] = {1.0f};
    // One stop makes no segment, so the last step falls from the 1.0 of the previous call to 0.
    // This shows that SetBlend does not keep old entries.
    robot.SetBlend(single, single, 1);
    EXPECT_EQ(robot.BlendAt(511), 0.0);
    // The cast chooses between the float and double overloads, which a bare nullptr would leave
    // ambiguous.
    robot.SetBlend(static_cast<double const*>(nullptr), positions, 3);
    EXPECT_EQ(robot.BlendAt(511), 0.0);
}

TEST(AGPrimitivesTests, PointsOnTheRectangleAtAnAngle)
{
    AGRect const r = {0, 0, 100, 20};
    struct Case {
        double angle;
        AGPoint expected;
    };
    // The centre is (50, 10), and the ray leaves through a short side until its angle passes the
    // corner at atan2(10, 50), about 0.197. At 0.1 it meets the right side at y = 10 + 50 *
    // tan(0.1), about 15.02. At a quarter of pi it climbs 10 while moving 10 across, giving {60,
    // 20}.
    Case const cases[] = {
        {0.0, {100, 10}},
        {kAGPi, {0, 10}},
        {kAGPi / 2.0, {50, 20}},
        {-kAGPi / 2.0, {50, 0}},
        {std::atan2(10.0, 50.0), {100, 20}},  // the corner
        {kAGPi / 4.0, {60, 20}},              // the true ray meets the long side
        {3.0 * kAGPi / 4.0, {40, 20}},
        {-kAGPi / 4.0, {60, 0}},
        {kAGPi / 8.0, {50 + 10 / std::tan(kAGPi / 8.0), 20}},
        {0.1, {100, 10 + 50 * std::tan(0.1)}},
        {kAGPi + 0.1, {0, 10 - 50 * std::tan(0.1)}},
    };
    for (Case const& c : cases) {
        AGPoint const p = _LowCGShadingPointOnRectAtAngle(r, c.angle);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.angle;
        EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.angle;
    }
}

TEST(AGPrimitivesTests, AntiAliasedShapesCoverTheirEdgesPartly)
{
    AGBitmap bitmap(32u, 32u, kAGBitmapOptionClear);
    AGContext context = bitmap.GetContextOfBitmap();
    context.brush.SetStyleSolid(kProbeRed);
    context.DrawRect({4.5, 4, 20, 20});
    // The left edge at 4.5 cuts pixel 4 in half. Colours are stored premultiplied, so red drops to
    // 128 together with alpha.
    EXPECT_PIXEL_NEAR(bitmap, 4, 10, AGColor::FromRGBA(128, 0, 0, 128));
    EXPECT_PIXEL_NEAR(bitmap, 5, 10, kProbeRed);
    context.options = 0;
    bitmap.ClearPixels();
    context.DrawRect({4.5, 4, 20, 20});
    // The centre of pixel 4 lies exactly on the edge, so either decision is accepted, but not a
    // partly covered value.
    EXPECT_TRUE(bitmap.GetPixelColor(4, 10) == kProbeRed || bitmap.GetPixelColor(4, 10) == kProbeClear);

    // A rounded rectangle and a circle, for the eye.
    bitmap.ClearPixels();
    context.options = 1;
    context.pen.SetStyleSolid(kProbeBlue, 2.0, kAGPenSizeModeAbsolute);
    context.brush.SetStyleSolid(kTeal);
    context.DrawRoundedRect({2, 2, 30, 18}, 0.6);
    context.DrawEllipseInRect({8, 20, 24, 30});
    DumpForViewing(bitmap, "rounded-and-ellipse");
    EXPECT_PIXEL_NEAR(bitmap, 16, 10, kTeal);
    EXPECT_LT(bitmap.GetPixelColor(2, 2).GetAlpha(), 64u);  // the rounded corner is cut
    EXPECT_PIXEL_NEAR(bitmap, 16, 25, kTeal);
}

}  // namespace
