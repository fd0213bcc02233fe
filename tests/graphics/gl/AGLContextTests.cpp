// The GL drawing context: its state, copies and clip, the normalising and
// visibility rules of its drawing operations, and the fitting of paths and
// images into rectangles, checked on pixels drawn headless.

#include "graphics/gl/AGLBitmapRaw.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLImage.h"
#include "graphics/gl/AGLPath.h"
#include "graphics/gl/AGLPicture.h"

#include "tests/graphics/support/AGLMesaContext.h"

#include <gtest/gtest.h>

namespace {

AGColor const kRed = kAGColorRed;
AGColor const kBlue = kAGColorBlue;
// The colour of pixels that nothing has drawn on. The checks take any other colour as painted, and
// the null rectangle as the bounds when there is none.
AGColor const kGround = kAGNullColor;

std::string RectText(AGRect const& r)
{
    // Each %g takes at most 13 characters, so four of them with braces and separators need about
    // 60 and fit the buffer.
    char text[96];
    std::snprintf(text, sizeof text, "{%g, %g, %g, %g}", r.x1, r.y1, r.x2, r.y2);
    return text;
}

AGLPath RectPath(AGRect const& r)
{
    AGLPath path;
    path.AddRect(r, true);
    return path;
}

// A 64 x 32 image, red on its left half and blue on its right half.
AGLImage HalvesImage()
{
    AGLBitmapRaw raw(64, 32, true);
    // Line ends are inclusive, so 0 to 31 and 32 to 63 fill the 64 columns without gap or overlap.
    // The raw bitmap is gone when the function returns; the image has to live on its uploaded
    // texture.
    for (int y = 0; y < 32; ++y) {
        raw.DrawHorLine(y, 0, 31, kRed);
        raw.DrawHorLine(y, 32, 63, kBlue);
    }
    return AGLImage(raw);
}

TEST(AGLContextTests, ConstructionRoundsTheSizeAndResetKeepsTheTarget)
{
    AGLMesaContext mesa(8, 8);
    ASSERT_TRUE(mesa.IsReady());
    // The size is rounded to whole pixels, halves upwards: 10.4 becomes 10 and 20.5 becomes 21.
    // Nothing is drawn through this context; frame 7 is only a number to recognise after the
    // reset.
    AGLContext context(AGLFrameID(7), AGSize{10.4, 20.5});
    EXPECT_EQ(context.frame, 7u);
    EXPECT_EQ(context.port, nullptr);
    EXPECT_EQ(context.width, 10.0);
    EXPECT_EQ(context.height, 21.0);
    EXPECT_EQ(context.options, kAGLContextOptionAntiAlias);

    // Each setting is moved away from its default first, since a reset that left one out would
    // otherwise go unnoticed.
    context.opacity = 0.5;
    context.tint = 2.0;
    context.options = 0;
    context.transform = AGAffineTransform{2, 0, 0, 2, 1, 1};
    context.brush.SetStyleSolid(kRed);
    context.pen.SetStyleSolid(kBlue, 2.0);
    context.patternPhase = AGPoint{3, 4};
    context.SetClipRect({0, 0, 5, 5});
    // A reset returns the drawing state to its defaults but keeps the frame and the size, so the
    // context can go on drawing to the same target.
    EXPECT_EQ(context.ResetAll(), 0);
    EXPECT_EQ(context.frame, 7u);
    EXPECT_EQ(context.width, 10.0);
    EXPECT_EQ(context.height, 21.0);
    EXPECT_EQ(context.options, kAGLContextOptionAntiAlias);
    EXPECT_EQ(context.opacity, 1.0);
    EXPECT_EQ(context.tint, 1.0);
    EXPECT_EQ(context.transform, kAGAffineTransformIdentity);
    EXPECT_FALSE(context.brush.Appears());
    EXPECT_FALSE(context.pen.Appears());
    EXPECT_EQ(context.patternPhase, kAGNullPoint);
    EXPECT_FALSE(context.HasClip());
}

TEST(AGLContextTests, ClipRectsAreNormalisedAndEmptyOnesClearTheClip)
{
    AGLMesaContext mesa(8, 8);
    ASSERT_TRUE(mesa.IsReady());
    struct Case {
        AGRect rect;
        bool clips;
        AGRect bounds;
    };
    // The second rectangle has both axes reversed and must give the same bounds as the first. The
    // last two lack extent on one axis only, which is enough to make them empty.
    Case const cases[] = {
        {{1, 2, 5, 6}, true, {1, 2, 5, 6}},
        {{5, 6, 1, 2}, true, {1, 2, 5, 6}},
        {{1, 2, 1, 6}, false, {}},
        {{1, 2, 5, 2}, false, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(RectText(c.rect));
        AGLContext context = mesa.SharpContext(kRed);
        // An earlier clip is in place, so the empty rectangles must remove it and not merely leave
        // it unchanged.
        context.SetClipRect({0, 0, 50, 50});
        context.SetClipRect(c.rect);
        EXPECT_EQ(context.HasClip(), c.clips);
        // This must be an assertion that stops the test, because the path is dereferenced below
        // whenever a clip is expected.
        ASSERT_EQ(context.GetClipPath() != nullptr, c.clips);
        if (c.clips) {
            EXPECT_EQ(context.GetClipPath()->GetBoundingBox(), c.bounds);
        }
    }

    AGLContext context = mesa.SharpContext(kRed);
    // A path without any elements removes the clip just as an empty rectangle does, instead of
    // clipping everything away.
    context.SetClipPath(AGLPath());
    EXPECT_FALSE(context.HasClip());
}

TEST(AGLContextTests, CopiesOwnTheirClipPathAndShareItsLists)
{
    AGLMesaContext mesa(8, 8);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext original = mesa.SharpContext(kRed);
    original.SetClipRect({1, 1, 4, 4});
    {
        AGLContext copy(original);
        ASSERT_TRUE(copy.HasClip());
        // The copy has a path object of its own, yet the reference count of 2 shows that both
        // paths hold the same GL lists. The lists may be released only when the last holder goes.
        EXPECT_NE(copy.GetClipPath(), original.GetClipPath());
        EXPECT_EQ(original.GetClipPath()->GetGLRefCount(), 2);

        AGLContext assigned = mesa.SharpContext(kBlue);
        assigned = original;
        AGLContext& self = assigned;
        // Assigning a context to itself must neither release the lists nor count them twice. The
        // count of 3 stands for the original, the copy and the assigned context.
        assigned = self;
        EXPECT_EQ(original.GetClipPath()->GetGLRefCount(), 3);
        EXPECT_EQ(assigned.brush.GetColor(), kRed);
    }
    // The two other contexts were destroyed at the end of the block and gave up their references.
    // The original must still have its path and be the only holder.
    EXPECT_EQ(original.GetClipPath()->GetGLRefCount(), 1);
    EXPECT_EQ(original.GetClipPath()->GetBoundingBox(), (AGRect{1, 1, 4, 4}));
}

TEST(AGLContextTests, RectanglesAreDrawnNormalisedAndEmptyOnesNotAtAll)
{
    struct Case {
        AGRect rect;
        AGRect painted;
    };
    // Reversing one or both axes gives the same pixels. A rectangle without width or height paints
    // nothing, not even a thin line.
    Case const cases[] = {
        {{10, 5, 30, 25}, {10, 5, 30, 25}}, {{30, 25, 10, 5}, {10, 5, 30, 25}}, {{30, 5, 10, 25}, {10, 5, 30, 25}},
        {{10, 10, 30, 10}, kAGNullRect},    {{10, 10, 10, 30}, kAGNullRect},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(RectText(c.rect));
        // A fresh target for each case keeps pixels of the case before out of the measured bounds.
        AGLMesaContext mesa(40, 40);
        ASSERT_TRUE(mesa.IsReady());
        mesa.SharpContext(kRed).DrawRect(c.rect);
        AGLPixels const pixels = mesa.Read();
        EXPECT_EQ(pixels.PaintedBounds(kGround), c.painted) << RectText(pixels.PaintedBounds(kGround));
        if (c.painted != kAGNullRect) {
            // 20 x 20 pixels in the exact colour: the edges lie on pixel borders, so no edge pixel
            // may be blended or missing.
            EXPECT_EQ(pixels.Count(kRed), 400u);
        }
    }
}

TEST(AGLContextTests, PathsAreFittedIntoRectangles)
{
    struct Case {
        AGRect target;
        bool keepAspect;
        AGRect painted;
    };
    // A path twice as wide as tall.
    Case const cases[] = {
        {{0, 0, 40, 40}, true, {0, 10, 40, 30}},
        {{0, 0, 40, 40}, false, {0, 0, 40, 40}},
        {{10, 0, 30, 40}, true, {10, 15, 30, 25}},
        // A reversed target mirrors the path into the same pixels.
        {{40, 40, 0, 0}, false, {0, 0, 40, 40}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(RectText(c.target));
        AGLMesaContext mesa(48, 48);
        ASSERT_TRUE(mesa.IsReady());
        // The path lies beyond the 48 x 48 target, so anything visible proves that its own origin
        // was taken off by the fitting.
        AGLPath const path = RectPath({100, 100, 120, 110});
        mesa.SharpContext(kRed).DrawPath(path, c.target, c.keepAspect);
        EXPECT_EQ(mesa.Read().PaintedBounds(kGround), c.painted) << RectText(mesa.Read().PaintedBounds(kGround));
    }

    // A path without height collapses onto the origin: nothing shows.
    AGLMesaContext mesa(48, 48);
    ASSERT_TRUE(mesa.IsReady());
    AGLPath line;
    // The segment has width but no height, so there is no ratio to fit it by. The pen is set up so
    // that the line could show if it were drawn as it stands.
    line.AddSegment({5, 20}, {40, 20});
    AGLContext context = mesa.SharpContext(kRed);
    context.pen.SetStyleSolid(kBlue, 1.0, kAGPenSizeModeAbsolute);
    context.DrawPath(line, AGRect{0, 0, 40, 40}, false);
    EXPECT_EQ(mesa.Read().PaintedBounds(kGround), kAGNullRect);
}

TEST(AGLContextTests, ImagesAreFittedByTheirPixelSize)
{
    AGLMesaContext mesa(160, 100);
    ASSERT_TRUE(mesa.IsReady());
    AGLImage const image = HalvesImage();
    ASSERT_FALSE(image.IsEmpty());

    // {2, 0, 0, 1, 10, 10}: image pixel (x, y) covers (10 + 2x .. 12 + 2x, 10 + y).
    mesa.SharpContext(kRed).DrawImage(image, AGRect{10, 10, 138, 42}, false, kAGImageQualityDefault);
    AGLPixels const pixels = mesa.Read();
    AGLMesaContext::Dump(pixels, "gl-image-fitted");
    EXPECT_EQ(pixels.PaintedBounds(kGround), (AGRect{10, 10, 138, 42})) << RectText(pixels.PaintedBounds(kGround));
    // These pixels lie well inside one half, so they must match exactly: x = 71 falls into image
    // column (71 - 10) / 2 = 30 and x = 76 into column 33.
    EXPECT_TRUE(ColorNear(pixels.At(11, 10), kRed, 0));
    EXPECT_TRUE(ColorNear(pixels.At(71, 41), kRed, 0));
    EXPECT_TRUE(ColorNear(pixels.At(76, 10), kBlue, 0));
    EXPECT_TRUE(ColorNear(pixels.At(136, 41), kBlue, 0));
    // The halves meet between x = 73 and 74 (image column 32 starts at 74).
    EXPECT_GT(pixels.At(73, 20).GetRed(), pixels.At(73, 20).GetBlue());
    EXPECT_LT(pixels.At(74, 20).GetRed(), pixels.At(74, 20).GetBlue());

    AGLMesaContext square(100, 100);
    ASSERT_TRUE(square.IsReady());
    // A texture belongs to the GL context it was made in, so the second target gets an image of
    // its own.
    AGLImage const again = HalvesImage();
    square.SharpContext(kRed).DrawImage(again, AGRect{0, 0, 100, 100}, true, kAGImageQualityDefault);
    // Keeping the aspect, the scale is min(100 / 64, 100 / 32) = 1.5625. The image becomes 100 x
    // 50 and is centred at y 25 to 75.
    EXPECT_EQ(square.Read().PaintedBounds(kGround), (AGRect{0, 25, 100, 75}));
}

TEST(AGLContextTests, NothingIsDrawnBelowTheLeastOpacity)
{
    struct Case {
        double opacity;
        bool draws;
    };
    // The limit lies between 0.003 and 0.004, on either side of 1 / 255, about 0.0039, the
    // smallest step of an 8-bit channel.
    Case const cases[] = {{0.0, false}, {0.003, false}, {0.004, true}, {1.0, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.opacity);
        AGLMesaContext mesa(40, 40);
        ASSERT_TRUE(mesa.IsReady());
        AGLImage const image = HalvesImage();
        AGLPath const path = RectPath({0, 0, 10, 10});
        // White gives the faintest case its best chance to show: 255 * 0.004 is just over 1, while
        // a darker colour could round to the ground although it was drawn.
        AGLContext context = mesa.SharpContext(kAGColorWhite);
        context.pen.SetStyleSolid(kAGColorWhite, 1.0, kAGPenSizeModeAbsolute);
        context.opacity = c.opacity;
        AGPointArray points;
        points.Push({12, 1});
        points.Push({20, 1});
        points.Push({20, 9});

        // Each drawing operation has a place of its own on the target, and one pixel inside each
        // is read below. An operation that skipped the opacity check would thus be singled out.
        context.DrawRect({0, 0, 10, 10});
        context.DrawPath(path, AGAffineTransform{1, 0, 0, 1, 0, 12});
        context.DrawLines(points, true);
        context.DrawSegment({25.5, 0}, {25.5, 10});
        context.DrawImage(image, AGPoint{0, 24}, kAGAffineTransformIdentity, kAGImageQualityDefault);
        AGLPixels const pixels = mesa.Read();
        EXPECT_EQ(pixels.At(5, 5) != kGround, c.draws);
        EXPECT_EQ(pixels.At(5, 17) != kGround, c.draws);
        // (18, 4) lies inside the closed triangle and away from its outline, so it tests the
        // filling and not the pen.
        EXPECT_EQ(pixels.At(18, 4) != kGround, c.draws);
        EXPECT_EQ(pixels.At(25, 5) != kGround, c.draws);
        EXPECT_EQ(pixels.At(5, 30) != kGround, c.draws);
    }
}

TEST(AGLContextTests, AShapeNeedsABrushOrAPenAndASegmentAPen)
{
    AGLMesaContext mesa(20, 20);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext context = mesa.SharpContext(kRed);
    // The rectangle is drawn with neither brush nor pen, the segment with a brush only. A segment
    // has no area to fill, so the brush does not help it, and one reading at the end covers both.
    context.brush.SetStyleNone();
    context.DrawRect({0, 0, 10, 10});
    context.brush.SetStyleSolid(kRed);
    context.DrawSegment({15, 0}, {15, 10});
    EXPECT_EQ(mesa.Read().PaintedBounds(kGround), kAGNullRect);

    context.brush.SetStyleNone();
    context.pen.SetStyleSolid(kBlue, 1.0, kAGPenSizeModeAbsolute);
    context.DrawSegment({15.5, 0}, {15.5, 10});
    // The segment runs from y = 0 to 10 in the middle of column 15 and paints those 10 pixels,
    // with nothing added at its ends.
    EXPECT_EQ(mesa.Read().PaintedInColumn(15, kGround), 10u);
}

TEST(AGLContextTests, ClearingCoversTheWholeTargetAndClearingARectNothing)
{
    AGLMesaContext mesa(16, 16);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext const context = mesa.SharpContext(kRed);
    context.ClearPixels(kBlue);
    // This call is expected to change nothing: all 16 * 16 = 256 pixels stay blue. Code that wants
    // to clear only a part of the target has to do so by other means.
    context.ClearPixelsRect(kRed, {0, 0, 8, 8});
    EXPECT_EQ(mesa.Read().Count(kBlue), 256u);
    // Without a colour the target goes back to the ground, the state that the painted-bounds
    // checks start from.
    context.ClearPixels();
    EXPECT_EQ(mesa.Read().Count(kGround), 256u);
}

TEST(AGLContextTests, PicturesDrawTheirPathOrTheirImage)
{
    AGLMesaContext mesa(80, 40);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext const context = mesa.SharpContext(kRed);
    AGLPicture const none;
    AGLPicture const path(RectPath({0, 0, 10, 5}));
    AGLPicture const image(HalvesImage());

    // A picture that holds neither path nor image is accepted by both forms of the call and draws
    // nothing.
    context.DrawPicture(none, kAGAffineTransformIdentity, kAGImageQualityDefault);
    context.DrawPicture(none, AGRect{0, 0, 80, 40}, false, kAGImageQualityDefault);
    EXPECT_EQ(mesa.Read().PaintedBounds(kGround), kAGNullRect);

    // With a transform the path keeps its size: 10 x 5 moved by (2, 3) covers 2 to 12 and 3 to 8.
    context.DrawPicture(path, AGAffineTransform{1, 0, 0, 1, 2, 3}, kAGImageQualityDefault);
    EXPECT_EQ(mesa.Read().PaintedBounds(kGround), (AGRect{2, 3, 12, 8}));
    context.DrawPicture(path, AGRect{0, 20, 20, 30}, false, kAGImageQualityDefault);
    // The first path is still on the target, so bounds would enclose both. The last pixel of the
    // 20 x 10 area is read instead, which is painted only if the path was enlarged to fill it.
    EXPECT_EQ(mesa.Read().At(19, 29), kRed);

    // The paths have to go before the bounds of the image can be measured.
    context.ClearPixels();
    context.DrawPicture(image, AGAffineTransform{1, 0, 0, 1, 8, 4}, kAGImageQualityDefault);
    EXPECT_EQ(mesa.Read().PaintedBounds(kGround), (AGRect{8, 4, 72, 36}));
    context.ClearPixels();
    context.DrawPicture(image, AGRect{0, 0, 32, 16}, false, kAGImageQualityDefault);
    // The 64 x 32 image is fitted at half its size, so a picture passes the rectangle on to its
    // image as it does to its path.
    EXPECT_EQ(mesa.Read().PaintedBounds(kGround), (AGRect{0, 0, 32, 16}));
}

}  // namespace
