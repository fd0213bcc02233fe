// The drawing context: copies with their own clip, clearing, the shape
// operations' guards, fitting paths and images into rectangles, and the
// order of the path origin, the call's transform and the context's.

#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/images/AGImage.h"

#include "tests/graphics/support/AGPixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A blue pen of 2 pixels, absolute.
AGPen BluePen()
{
    // The pen's blue differs from the red brush used in these tests, so outlines and fills can be
    // counted apart.
    AGPen pen;
    pen.SetStyleSolid(kProbeBlue, 2.0, kAGPenSizeModeAbsolute);
    return pen;
}

// The pixels that differ between two drawings of one size.
unsigned int DifferentPixels(AGBitmap const& a, AGBitmap const& b)
{
    // The loops take their limits from the first bitmap, so both must have the same size.
    unsigned int n = 0;
    for (unsigned int y = 0; y < a.GetHeight(); ++y) {
        for (unsigned int x = 0; x < a.GetWidth(); ++x)
            n += a.GetPixelColor(x, y) != b.GetPixelColor(x, y) ? 1 : 0;
    }
    return n;
}

TEST(AGContextTests, ConstructionRoundsTheSizeAndResetRestoresEverythingButPortAndSize)
{
    AGBitmap bitmap(16u, 16u, kAGBitmapOptionClear);
    // 15.6 rounds to 16 and 3.4 to 3. The size is the caller's and is not taken from the bitmap,
    // which is 16 high.
    AGContext context(bitmap.GetNativePort(), {15.6, 3.4});
    EXPECT_EQ(context.size, (AGSize{16, 3}));
    EXPECT_EQ(context.options, 1u);
    EXPECT_EQ(context.brush, kAGNullBrush);
    EXPECT_EQ(context.pen, kAGNullPen);
    // Every state field is moved away from its default first, so that one forgotten by the reset
    // shows up below.
    context.options = 0;
    context.opacity = 0.3;
    context.tint = 2.0;
    context.transform = AGAffineTransformMakeScale(2, 2);
    context.brush.SetStyleSolid(kProbeRed);
    context.pen = BluePen();
    context.patternPhase = {3, 4};
    context.SetClipRect({0, 0, 4, 4});
    EXPECT_EQ(context.ResetAll(), 0);
    EXPECT_EQ(context.options, 1u);
    EXPECT_EQ(context.opacity, 1.0);
    EXPECT_EQ(context.tint, 1.0);
    EXPECT_EQ(context.transform, kAGAffineTransformIdentity);
    EXPECT_EQ(context.brush, kAGNullBrush);
    EXPECT_EQ(context.pen, kAGNullPen);
    EXPECT_EQ(context.patternPhase, kAGNullPoint);
    EXPECT_FALSE(context.HasClip());
    EXPECT_EQ(context.port, bitmap.GetNativePort());
    EXPECT_EQ(context.size, (AGSize{16, 3}));
}

TEST(AGContextTests, ACopyOwnsItsClip)
{
    AGBitmap bitmap(16u, 16u, kAGBitmapOptionClear);
    AGContext first = SharpContext(bitmap, kProbeRed);
    first.SetClipRect({4, 4, 8, 8});
    AGContext copy(first);
    AGContext assigned = bitmap.GetContextOfBitmap();
    assigned = first;
    // Removing the clip from one copy must not touch the others, which would happen if they shared
    // a single clip path.
    copy.ResetClip();
    EXPECT_TRUE(first.HasClip());
    EXPECT_TRUE(assigned.HasClip());
    EXPECT_NE(assigned.GetClipPath(), first.GetClipPath());
    AGContext& same = assigned;
    // Self-assignment through a reference: the clip must not be released before it has been copied
    // from the same object.
    assigned = same;
    EXPECT_TRUE(assigned.HasClip());

    first.DrawRect({0, 0, 16, 16});
    EXPECT_EQ(PaintedBounds(bitmap), (AGRect{4, 4, 8, 8}));
    // The copy has lost its clip, so it paints all 16 x 16 = 256 pixels of the bitmap it shares
    // with the first context.
    copy.DrawRect({0, 0, 16, 16});
    EXPECT_EQ(CountPixels(bitmap, kProbeRed), 256u);
}

TEST(AGContextTests, ClipRectanglesWithoutAreaLeaveTheContextUnclipped)
{
    struct Case {
        AGRect clip;
        bool clipped;
        AGRect painted;
    };
    // A rectangle without area means no clip at all, so everything is painted, not nothing.
    // Reversed corners are put in order first: (9, 12) to (2, 3) clips to (2, 3) to (9, 12).
    Case const cases[] = {
        {{2, 3, 9, 3}, false, {0, 0, 16, 16}},   // zero height
        {{2, 3, 2, 10}, false, {0, 0, 16, 16}},  // zero width
        {{9, 12, 2, 3}, true, {2, 3, 9, 12}},    // reversed corners
        {{-4, -4, 4, 4}, true, {0, 0, 4, 4}},
    };
    for (Case const& c : cases) {
        AGBitmap bitmap(16u, 16u, kAGBitmapOptionClear);
        AGContext context = SharpContext(bitmap, kProbeRed);
        context.SetClipRect(c.clip);
        EXPECT_EQ(context.HasClip(), c.clipped);
        context.DrawRect({0, 0, 16, 16});
        EXPECT_EQ(PaintedBounds(bitmap), c.painted);
    }
}

TEST(AGContextTests, TheClipPathFollowsTheContextTransformOnly)
{
    AGBitmap bitmap(32u, 32u, kAGBitmapOptionClear);
    AGContext context = SharpContext(bitmap, kProbeRed);
    AGPath clip;
    clip.AddRect({2, 2, 6, 6}, true);
    context.SetClipPath(clip);
    // The transform is set after the clip and still scales it, so the clip is mapped when
    // something is drawn, not when it is set.
    context.transform = AGAffineTransformMakeScale(2, 2);
    // The call's transform moves the drawing, not the clip.
    AGPath path;
    path.AddRect({0, 0, 16, 16}, true);
    context.DrawPath(path, AGAffineTransformMakeTranslation(3, 0));
    // The clip becomes (4, 4) to (12, 12), and the path, moved by 3 and then doubled, starts at x
    // = 6. Had the call's translation moved the clip too, it would start at (2 + 3) x 2 = 10.
    EXPECT_EQ(PaintedBounds(bitmap), (AGRect{6, 4, 12, 12}));

    context.SetClipPath(AGPath());
    EXPECT_FALSE(context.HasClip());
}

TEST(AGContextTests, ClearingIgnoresTheStateAndPaintsOpaque)
{
    AGBitmap bitmap(10u, 10u, kAGBitmapOptionClear);
    AGContext context = bitmap.GetContextOfBitmap();
    // Opacity 0, a scale and a clip of one unit would each spoil an ordinary fill, so a full count
    // shows that clearing bypasses them all.
    context.opacity = 0.0;
    context.transform = AGAffineTransformMakeScale(3, 3);
    context.SetClipRect({0, 0, 1, 1});
    EXPECT_TRUE(context.ClearPixels());
    EXPECT_EQ(CountPixels(bitmap, kProbeBlack), 100u);
    // The colour's alpha of 10 is ignored and the pixels come out as full blue.
    EXPECT_TRUE(context.ClearPixels(AGColor::FromRGBA(0, 0, 255, 10)));
    EXPECT_EQ(CountPixels(bitmap, kProbeBlue), 100u);
    EXPECT_TRUE(context.ClearPixelsRect(kProbeRed, {-5, -5, 3, 3}));
    EXPECT_EQ(PaintedBounds(bitmap), (AGRect{0, 0, 10, 10}));
    // Clipping (-5, -5) to (3, 3) at the bitmap's edges leaves 3 x 3 = 9 pixels, with neither the
    // scale nor the context's clip applied.
    EXPECT_EQ(CountPixels(bitmap, kProbeRed), 9u);
    EXPECT_EQ(bitmap.GetPixelColor(2, 2), kProbeRed);
    EXPECT_EQ(bitmap.GetPixelColor(3, 3), kProbeBlue);
    EXPECT_FALSE(context.ClearPixelsRect(kProbeRed, {10, 0, 20, 10}));
    // 4.2 and 4.4 both round to 4, so the rectangle is empty and the call reports that nothing was
    // cleared.
    EXPECT_FALSE(context.ClearPixelsRect(kProbeRed, {4.2, 4, 4.4, 8}));
    EXPECT_FALSE(AGContext(nullptr, {10, 10}).ClearPixels());
}

TEST(AGContextTests, ReversedCornersDrawTheSameShapes)
{
    using Draw = void (*)(AGContext const&, AGRect const&);
    // Lambdas without captures convert to plain function pointers, which lets one loop run the
    // three shapes.
    Draw const shapes[] = {
        [](AGContext const& c, AGRect const& r) { c.DrawRect(r); },
        [](AGContext const& c, AGRect const& r) { c.DrawRoundedRect(r, 0.5); },
        [](AGContext const& c, AGRect const& r) { c.DrawEllipseInRect(r); },
    };
    for (Draw draw : shapes) {
        for (unsigned int options : {0u, 1u}) {
            AGBitmap straight(32u, 32u, kAGBitmapOptionClear), reversed(32u, 32u, kAGBitmapOptionClear);
            AGContext a = SharpContext(straight, kProbeRed), b = SharpContext(reversed, kProbeRed);
            a.options = b.options = options;
            a.pen = b.pen = BluePen();
            draw(a, {3, 5, 27, 20});
            draw(b, {27, 20, 3, 5});
            // Without this check two blank bitmaps would count as equal and the comparison below
            // would prove nothing.
            EXPECT_GT(CountPixels(straight, kProbeRed), 100u);
            EXPECT_EQ(DifferentPixels(straight, reversed), 0u);
        }
    }
}

TEST(AGContextTests, ShapesWithoutAreaInkOrOpacityDrawNothing)
{
    struct Case {
        char const* what;
        void (*draw)(AGContext&);
        bool draws;
    };
    Case const cases[] = {
        {"zero-width rectangle with a pen",
         [](AGContext& c) {
             // The pen is set, yet no outline appears: a shape without area is skipped as a whole,
             // not reduced to a line.
             c.DrawRect({4, 2, 4, 12});
         },
         false},
        {"zero-height ellipse",
         [](AGContext& c) {
             c.DrawEllipseInRect({2, 4, 12, 4});
         },
         false},
        {"zero-width rounded rectangle",
         [](AGContext& c) {
             c.DrawRoundedRect({4, 2, 4, 12}, 1.0);
         },
         false},
        {"segment without a pen",
         [](AGContext& c) {
             // The brush is still red here, but a segment has no inside to fill, so without a pen
             // nothing is left to draw.
             c.pen = kAGNullPen;
             c.DrawSegment({1, 1}, {14, 14});
         },
         false},
        {"segment with a pen",
         [](AGContext& c) {
             c.DrawSegment({1, 8}, {14, 8});
         },
         true},
        {"rectangle at opacity 0.003",
         [](AGContext& c) {
             // 0.003 x 255 is about 0.77, less than one step of an 8-bit channel, so the drawing
             // is dropped as invisible.
             c.opacity = 0.003;
             c.DrawRect({2, 2, 12, 12});
         },
         false},
        {"rectangle without brush or pen",
         [](AGContext& c) {
             c.brush.SetStyleNone();
             c.pen.SetStyleNone();
             c.DrawRect({2, 2, 12, 12});
         },
         false},
        {"empty path", [](AGContext& c) { c.DrawPath(AGPath()); }, false},
        {"one point of lines",
         [](AGContext& c) {
             c.DrawLines(AGPointArray{{1, 1}}, true);
         },
         false},
        {"rectangles",
         [](AGContext& c) {
             c.DrawRects(AGRectArray{{1, 1, 3, 3}, {5, 5, 6, 7}});
         },
         true},
    };
    for (Case const& c : cases) {
        AGBitmap bitmap(16u, 16u, kAGBitmapOptionClear);
        AGContext context = SharpContext(bitmap, kProbeRed);
        context.pen = BluePen();
        c.draw(context);
        // Fewer than 256 clear pixels means that something was painted, whatever its colour, so
        // pen and brush are both caught.
        EXPECT_EQ(CountPixels(bitmap, kProbeClear) < 256u, c.draws) << c.what;
    }
    AGContext portless(nullptr, {16, 16});
    portless.brush.SetStyleSolid(kProbeRed);
    portless.DrawRect({0, 0, 4, 4});  // nothing to draw on, and no fault
}

TEST(AGContextTests, PathsFitIntoRectanglesWithOrWithoutTheirAspect)
{
    AGPath path;
    path.AddRect({100, 200, 200, 250}, true);  // 100 x 50
    struct Case {
        AGRect target;
        bool keepAspect;
        AGRect painted;
    };
    // Keeping the aspect takes the smaller scale and centres the result. In the last case min(20 /
    // 100, 60 / 50) = 0.2 gives 20 x 10, centred on y = 34, so it runs from 29 to 39.
    Case const cases[] = {
        {{4, 4, 54, 54}, false, {4, 4, 54, 54}},
        {{4, 4, 54, 54}, true, {4, 16, 54, 42}},  // 50 x 25 centred vertically: 16.5 to 41.5
        {{4, 4, 24, 64}, true, {4, 29, 24, 39}},
    };
    for (Case const& c : cases) {
        AGBitmap bitmap(64u, 64u, kAGBitmapOptionClear);
        AGContext context = SharpContext(bitmap, kProbeRed);
        context.options = 1;
        context.DrawPath(path, c.target, c.keepAspect);
        EXPECT_EQ(PaintedBounds(bitmap, 1), c.painted);
        // This selects the second case, the one whose edges fall in the middle of a pixel row.
        if (c.keepAspect && c.target.x2 == 54) {
            // Half-covered rows at both ends: the box is 25 pixels high,
            // centred on 29.
            EXPECT_PIXEL_NEAR(bitmap, 20, 16, AGColor::FromRGBA(128, 0, 0, 128));
            EXPECT_PIXEL_NEAR(bitmap, 20, 17, kProbeRed);
            EXPECT_PIXEL_NEAR(bitmap, 20, 40, kProbeRed);
            EXPECT_PIXEL_NEAR(bitmap, 20, 41, AGColor::FromRGBA(128, 0, 0, 128));
        }
    }
    // A box without height draws nothing visible.
    AGPath flat;
    flat.AddSegment({0, 5}, {10, 5});
    AGBitmap bitmap(16u, 16u, kAGBitmapOptionClear);
    AGContext context = SharpContext(bitmap, kProbeRed);
    context.pen.SetStyleSolid(kProbeBlue, 2.0, kAGPenSizeModeAbsolute);
    // Round caps give even a very short stroke some ink, so an empty bitmap shows that the path
    // without height was not stroked at all.
    context.pen.SetLineCap(kAGPenLineCapRound);
    context.DrawPath(flat, {0, 0, 16, 16}, false);
    EXPECT_EQ(CountPixels(bitmap, kProbeClear), 256u);
}

TEST(AGContextTests, ImagesFitIntoRectanglesPixelByPixel)
{
    // A 10 x 20 image, each pixel its own colour.
    AGBitmap picture(10u, 20u, kAGBitmapOptionClear);
    // The largest values are 9 x 20 = 180 and 19 x 10 = 190, so every pixel gets its own colour
    // without exceeding a channel.
    for (unsigned int y = 0; y < 20; ++y) {
        for (unsigned int x = 0; x < 10; ++x)
            picture.SetPixelColor(x, y, AGColor::FromRGBA(x * 20, y * 10, 90, 255));
    }
    AGImage const image(picture);
    struct Case {
        AGRect target;
        bool keepAspect;
        double sx, sy, x0, y0;  // target pixel = x0 + sx * image x
    };
    // In the second case the smaller scale, 40 / 20 = 2, makes the image 20 wide, so it starts at
    // x = (40 - 20) / 2 = 10. In the third, x runs down from 40, hence the scale of -4.
    Case const cases[] = {
        {{0, 0, 40, 40}, false, 4, 2, 0, 0},
        {{0, 0, 40, 40}, true, 2, 2, 10, 0},
        {{40, 0, 0, 40}, false, -4, 2, 40, 0},  // a reversed rectangle mirrors
    };
    for (Case const& c : cases) {
        AGBitmap bitmap(40u, 40u, kAGBitmapOptionClear);
        AGContext context = bitmap.GetContextOfBitmap();
        context.options = 0;
        EXPECT_TRUE(context.DrawImage(image, c.target, c.keepAspect, kAGImageQualityLow));
        for (unsigned int y = 0; y < 20; ++y) {
            for (unsigned int x = 0; x < 10; ++x) {
                // The centre of the image pixel's block in the target.
                double const tx = c.x0 + c.sx * (x + 0.5), ty = c.y0 + c.sy * (y + 0.5);
                // Reading at a block's centre keeps clear of its borders. In the mirrored case
                // image column 0 is read at 40 - 4 x 0.5 = 38.
                ASSERT_EQ(bitmap.GetPixelColor(unsigned(tx), unsigned(ty)), picture.GetPixelColor(x, y))
                    << x << ", " << y;
            }
        }
        // With a negative scale x0 is the right edge, so the smaller and larger ends are picked to
        // get ordered bounds.
        AGRect const expected = {std::min(c.x0, c.x0 + 10 * c.sx), c.y0, std::max(c.x0, c.x0 + 10 * c.sx),
                                 c.y0 + 20 * c.sy};
        EXPECT_EQ(PaintedBounds(bitmap), expected);
    }
    AGBitmap bitmap(8u, 8u, kAGBitmapOptionClear);
    EXPECT_FALSE(bitmap.GetContextOfBitmap().DrawImage(AGImage(), {0, 0, 8, 8}, false, 0));
    bitmap.GetContextOfBitmap().DrawImage(image, {0, 0, 0, 8}, false, 0);
    EXPECT_EQ(CountPixels(bitmap, kProbeClear), 64u);
}

// A transform that flattens everything draws nothing, and the bitmap's
// context keeps working afterwards.
TEST(AGContextTests, FlatteningTransformsDrawNothingAndBreakNothing)
{
    AGBitmap picture(2u, 2u, kAGBitmapOptionClear);
    picture.ClearPixels(kProbeGreen);
    AGImage const image(picture);
    AGBitmap bitmap(16u, 16u, kAGBitmapOptionClear);
    AGContext context = SharpContext(bitmap, kProbeRed);
    context.pen = BluePen();
    AGContext flat = context;
    // The determinant is 1 x 0 - 0 x 0 = 0, so the matrix has no inverse. The second image call
    // below passes such a matrix as its own transform instead of the context's.
    flat.transform = AGAffineTransform{1, 0, 0, 0, 0, 0};
    AGPath path;
    path.AddRect({2, 2, 10, 10}, true);
    flat.DrawPath(path);
    flat.DrawImage(image, {0, 0}, kAGAffineTransformIdentity, 0);
    context.DrawImage(image, {0, 0}, AGAffineTransformMakeScale(0, 3), 0);
    AGContext broken = context;
    // NaN makes the determinant NaN, and comparing that with zero is false, so a plain test for a
    // zero determinant would let this matrix through.
    broken.transform = AGAffineTransform{std::nan(""), 0, 0, 1, 0, 0};
    broken.DrawRect({2, 2, 10, 10});
    broken.pen.SetSizeMode(kAGPenSizeModeRelative);
    broken.DrawSegment({1, 1}, {9, 9});
    // Traces of the pen are tolerated, but red from the fills or green from the image would make
    // the sum fall short of 256.
    EXPECT_EQ(CountPixels(bitmap, kProbeClear) + CountPixels(bitmap, kProbeBlue), 256u);

    bitmap.ClearPixels();
    // All the contexts above share one port, and a cairo context that is given a matrix without an
    // inverse keeps its error for good. Drawing again through the same port shows that none was
    // left behind. The pen goes so that the red count is exact.
    context.pen = kAGNullPen;
    context.DrawRect({0, 0, 4, 4});
    EXPECT_EQ(CountPixels(bitmap, kProbeRed), 16u);
    EXPECT_TRUE(context.DrawImage(image, {8, 8}, kAGAffineTransformIdentity, 0));
    EXPECT_EQ(CountPixels(bitmap, kProbeGreen), 4u);
}

TEST(AGContextTests, PathsGoThroughTheirOriginThenTheCallThenTheContext)
{
    AGBitmap bitmap(64u, 64u, kAGBitmapOptionClear);
    AGContext context = SharpContext(bitmap, kProbeRed);
    context.transform = AGAffineTransformMakeScale(2, 2);
    AGPath path;
    path.AddRect({10, 10, 12, 12}, true);
    // The path takes the rectangle's corner as its origin, so the drawing below has an offset of
    // its own to apply before the two transforms.
    ASSERT_EQ(path.Origin(), (AGPoint{10, 10}));
    context.DrawPath(path, AGAffineTransformMakeTranslation(5, 0));
    // ((10, 10) + (5, 0)) x 2; the other order would start at x = 25.
    EXPECT_EQ(PaintedBounds(bitmap), (AGRect{30, 20, 34, 24}));

    bitmap.ClearPixels();
    AGPointArray const points = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    context.DrawLines(points, true, AGAffineTransformMakeTranslation(1, 0));
    // Lines take the same order: x runs from (1 + 1) x 2 = 4 to (5 + 1) x 2 = 12 and y from 2 to
    // 8, an area of 8 x 6 = 48 pixels.
    EXPECT_EQ(PaintedBounds(bitmap), (AGRect{4, 2, 12, 8}));
    EXPECT_EQ(CountPixels(bitmap, kProbeRed), 48u);
}

}  // namespace
