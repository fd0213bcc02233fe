// Pictures (a path or an image) and the drawing of the back end's paths:
// what each kind holds, conversion between kinds, drawing through the
// context, and paths drawn by the rasteriser matching the paths' own
// containment test pixel for pixel.

#include "graphics/cairo/AGPicture.h"

#include "graphics/cairo/AGContext.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGAngle.h"

#include "tests/graphics/support/AGPixelProbe.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

AGImage RedSquareImage()
{
    AGBitmap bitmap(4u, 4u, kAGBitmapOptionClear);
    bitmap.ClearPixels(kAGColorRed);
    return AGImage(bitmap);
}

AGPath Triangle()
{
    AGPath path;
    path.AddLines(AGPointArray{{0, 0}, {10, 0}, {0, 10}}, true);
    return path;
}

TEST(AGPictureTests, KindsAndConversions)
{
    AGPicture none;
    AGPicture const path(Triangle());
    AGPicture const image(RedSquareImage());
    AGPicture const emptyPath{AGPath()};

    struct Case {
        char const* what;
        AGPicture const* picture;
        AGPictureKind kind;
        bool empty;
    };
    Case const cases[] = {
        {"none", &none, kAGPictureKindNone, true},
        {"path", &path, kAGPictureKindPath, false},
        {"image", &image, kAGPictureKindImage, false},
        {"empty path", &emptyPath, kAGPictureKindPath, true},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.picture->GetKind(), c.kind) << c.what;
        EXPECT_EQ(c.picture->IsEmpty(), c.empty) << c.what;
        EXPECT_EQ(c.picture->GetAsPath() != nullptr, c.kind == kAGPictureKindPath) << c.what;
        EXPECT_EQ(c.picture->GetAsImage() != nullptr, c.kind == kAGPictureKindImage) << c.what;
        EXPECT_TRUE(c.picture->RsrcName().IsEmpty()) << c.what;
    }

    // Without convert another kind answers null and nothing changes.
    AGPicture kept(image);
    EXPECT_EQ(kept.GetAsPath(false), nullptr);
    EXPECT_EQ(kept.GetKind(), kAGPictureKindImage);
    EXPECT_EQ(kept.GetAsImage(false)->GetWidth(), 4u);

    // With convert the picture changes kind and the member comes back empty.
    AGPicture converted(path);
    AGImage* target = converted.GetAsImage(true);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->IsEmpty());
    EXPECT_EQ(converted.GetKind(), kAGPictureKindImage);
    EXPECT_TRUE(converted.IsEmpty());
    AGPath* filled = converted.GetAsPath(true);
    ASSERT_NE(filled, nullptr);
    filled->AddRect({0, 0, 1, 1}, true);
    EXPECT_FALSE(converted.IsEmpty());
    EXPECT_EQ(converted.GetAsImage(false), nullptr);

    // Copies are independent; Clear leaves no kind.
    AGPicture copy;
    copy.Assign(converted);
    converted.Clear();
    EXPECT_EQ(converted.GetKind(), kAGPictureKindNone);
    EXPECT_EQ(copy.GetAsPath()->GetBoundingBox(), (AGRect{0, 0, 1, 1}));
}

TEST(AGPictureTests, DrawingPictures)
{
    AGBitmap bitmap(40u, 20u, kAGBitmapOptionClear);
    AGContext context = SharpContext(bitmap, kProbeBlue);
    context.DrawPicture(AGPicture(), kAGAffineTransformIdentity, 0);
    EXPECT_EQ(CountPixels(bitmap, kProbeClear), 800u);

    // The path with the transform; the image at (0, 0) through it.
    context.DrawPicture(AGPicture(Triangle()), AGAffineTransformMakeTranslation(2, 2), 0);
    EXPECT_PIXEL(bitmap, 3, 3, kProbeBlue);
    EXPECT_PIXEL(bitmap, 10, 10, kProbeClear);
    context.DrawPicture(AGPicture(RedSquareImage()), AGAffineTransformMakeTranslation(30, 0), 0);
    EXPECT_PIXEL(bitmap, 31, 1, kProbeRed);
    EXPECT_PIXEL(bitmap, 33, 3, kProbeRed);
    EXPECT_PIXEL(bitmap, 34, 1, kProbeClear);

    // Fitted into rectangles: a bar's box fills {20, 10, 30, 20}, the
    // square image keeps its aspect in a wide rectangle.
    AGPath bar;
    bar.AddRect({0, 0, 5, 2}, true);
    bitmap.ClearPixels();
    context.DrawPicture(AGPicture(bar), AGRect{20, 10, 30, 20}, false, 0);
    EXPECT_EQ(PaintedBounds(bitmap), (AGRect{20, 10, 30, 20}));
    bitmap.ClearPixels();
    context.DrawPicture(AGPicture(RedSquareImage()), AGRect{0, 0, 40, 8}, true, 0);
    EXPECT_EQ(PaintedBounds(bitmap), (AGRect{16, 0, 24, 8}));
}

// Drawn without anti-aliasing, a path covers the pixels whose centres it
// contains: each pixel must agree with IsPointInPath, except for centres
// within half a pixel of the outline, where the rasteriser's own
// flattening and rounding may decide either way.
void ExpectDrawnAsContained(AGPath const& path, AGBrushFillMode mode, char const* name)
{
    AGBitmap bitmap(64u, 64u, kAGBitmapOptionClear);
    AGContext context = SharpContext(bitmap, kProbeBlue);
    context.brush.SetFillMode(mode);
    context.DrawPath(path);
    DumpForViewing(bitmap, name);
    unsigned int inside = 0, disagreeing = 0;
    for (unsigned int y = 0; y < 64; ++y) {
        for (unsigned int x = 0; x < 64; ++x) {
            AGPoint const centre = {x + 0.5, y + 0.5};
            bool const contained = path.IsPointInPath(centre, mode);
            bool const painted = bitmap.GetPixelColor(x, y) == kProbeBlue;
            inside += contained ? 1 : 0;
            if (contained != painted && !path.IsPointOnPath(centre, 0.5, nullptr)) {
                ++disagreeing;
                ADD_FAILURE() << name << ": pixel " << x << ", " << y << (painted ? " painted" : " not painted");
            }
        }
    }
    EXPECT_GT(inside, 100u) << name;
    EXPECT_EQ(disagreeing, 0u) << name;
}

TEST(AGPictureTests, DrawnPathsCoverWhatTheyContain)
{
    struct Case {
        char const* name;
        AGBrushFillMode mode;
        std::function<void(AGPath&)> build;
    };
    Case const cases[] = {
        {"path-rounded-rect", kAGBrushFillModeEvenOdd,
         [](AGPath& p) {
             p.AddRoundedRect({4, 10, 60, 50}, 0.6, true);
         }},
        {"path-elliptic-arcs", kAGBrushFillModeEvenOdd,
         [](AGPath& p) {
             p.AddArc(AGRect{2, 2, 62, 40}, 0.0, kAGPi);
             p.AddArc(AGPoint{32, 21}, AGSize{20, 14}, kAGPi, kAGPi);
             p.CloseSubPath();
         }},
        {"path-spline-closed", kAGBrushFillModeNonZero,
         [](AGPath& p) {
             p.AddSplineCurves(AGPointArray{{6, 6}, {58, 12}, {50, 58}, {30, 34}, {8, 50}}, 0.8, true);
         }},
        {"path-tangent-arcs", kAGBrushFillModeNonZero,
         [](AGPath& p) {
             p.StartSubPath({4, 4});
             p.AddArc(AGPoint{60, 4}, AGPoint{60, 60}, 12);
             p.AddArc(AGPoint{60, 60}, AGPoint{4, 60}, 20);
             p.AddArc(AGPoint{4, 60}, AGPoint{4, 4}, 6);
             p.CloseSubPath();
         }},
        {"path-overlap-even-odd", kAGBrushFillModeEvenOdd,
         [](AGPath& p) {
             p.AddEllipseInRect({4, 4, 44, 44}, true);
             p.AddEllipseInRect({20, 20, 60, 60}, true);
         }},
        {"path-overlap-non-zero", kAGBrushFillModeNonZero,
         [](AGPath& p) {
             p.AddEllipseInRect({4, 4, 44, 44}, true);
             p.AddEllipseInRect({20, 20, 60, 60}, true);
         }},
        {"path-quadratic-chain", kAGBrushFillModeEvenOdd,
         [](AGPath& p) {
             p.AddQuadBeziers(AGPointArray{{4, 32}, {16, 70}, {32, 32}, {48, -6}, {60, 32}}, false);
             p.AddCubicBeziers(AGPointArray{{60, 32}, {60, 60}, {4, 60}, {4, 32}}, true);
         }},
    };
    for (Case const& c : cases) {
        AGPath path;
        c.build(path);
        ExpectDrawnAsContained(path, c.mode, c.name);
    }
}

}  // namespace
