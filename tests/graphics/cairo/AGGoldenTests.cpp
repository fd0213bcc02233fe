// Whole drawings against reference pictures made on this platform: shapes,
// fills and images, anti-aliased, laid over white. Each channel may differ
// by 2 and at most 1% of the pixels beyond that, so that a rasteriser
// update moving edges by a hair passes while any real change fails.
//
// ORVEL_UPDATE_GOLDENS=1 writes the references anew (look at them first).

#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGAngle.h"
#include "graphics/images/AGImage.h"

#include "tests/graphics/support/AGPixelProbe.h"
#include "tests/support/ShippedResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The name carries neither folder nor extension: "shapes" becomes graphics/shapes.png under the
// test data folder. Update runs write to the same path that comparisons read.
std::string GoldenPath(char const* name) { return TestDataFolder() + "/graphics/" + name + ".png"; }

// The drawing is laid over white, written out if an update is asked for, and then compared with
// the file on disk. A failed ASSERT returns from this helper only, not from the test that called
// it, so it is called last.
void ExpectLikeGolden(AGBitmap const& drawing, char const* name)
{
    std::unique_ptr<AGBitmap> const picture = OverWhite(drawing);
    std::string const path = GoldenPath(name);
    char const* update = std::getenv("ORVEL_UPDATE_GOLDENS");
    // Only the first character counts, so "0" or an empty value leaves the references alone. An
    // update run does not stop here: it reads back the file just written and compares it too.
    if (update != nullptr && *update == '1') {
        ASSERT_TRUE(AGImage(*picture).SaveToFile(AKFilePath(path.c_str()), kAGImageFileFormatPNG, 1.0, false));
    }
    AGImage golden;
    ASSERT_TRUE(golden.SetupFromFile(AKFilePath(path.c_str()))) << path;
    AGBitmap expected(golden, 0);
    // The loop below uses the reference's width and height for both bitmaps, so unequal sizes have
    // to end the check here.
    ASSERT_EQ(expected.GetSize(), picture->GetSize());
    unsigned int differing = 0;
    for (unsigned int y = 0; y < expected.GetHeight(); ++y) {
        for (unsigned int x = 0; x < expected.GetWidth(); ++x)
            differing += ColorNear(picture->GetPixelColor(x, y), expected.GetPixelColor(x, y), 2) ? 0 : 1;
    }
    // The division is between whole numbers: 64 x 64 is 4096 pixels, so 40 may differ and 41 fail.
    // A picture under 100 pixels would allow none.
    EXPECT_LE(differing, expected.GetWidth() * expected.GetHeight() / 100) << name;
}

TEST(AGGoldenTests, Shapes)
{
    AGBitmap bitmap(64u, 64u, kAGBitmapOptionClear);
    AGContext context = bitmap.GetContextOfBitmap();
    AGPath ring;
    ring.AddEllipseInRect({2, 30, 32, 60}, true);
    // Both ellipses run the same way round, so the fill rule decides what becomes of the inner
    // one: even-odd leaves a hole, non-zero fills it.
    ring.AddEllipseInRect({10, 38, 24, 52}, true);
    context.brush.SetStyleSolid(AGColor::FromRGBA(220, 60, 40, 255));
    context.DrawPath(ring);
    context.brush.SetStyleSolid(AGColor::FromRGBA(40, 160, 150, 200));
    context.pen.SetStyleSolid(kAGColorBlue, 2.0, kAGPenSizeModeAbsolute);
    context.DrawRoundedRect({36, 34, 62, 60}, 0.5);
    context.pen.SetLineCap(kAGPenLineCapRound);
    context.pen.SetSize(4.0);
    context.DrawSegment({4, 4}, {28, 24});
    context.pen.SetStyleSolid(AGColor::FromRGBA(120, 0, 160, 255), 6.0, kAGPenSizeModeAbsolute);
    context.pen.SetRatio(0.3);
    context.pen.SetAngle(kAGPi / 4.0);
    // The brush keeps its style from one call to the next, so without this the ellipse would be
    // filled with the colour of the rounded rectangle.
    context.brush.SetStyleNone();
    context.DrawEllipseInRect({36, 4, 60, 28});
    DumpForViewing(bitmap, "golden-shapes");
    ExpectLikeGolden(bitmap, "shapes");
}

// Each fill has its own quarter of the bitmap with a margin of 2 pixels, so the shapes never
// overlap and a difference points to one kind of brush.
TEST(AGGoldenTests, Fills)
{
    AGBitmap bitmap(64u, 64u, kAGBitmapOptionClear);
    AGContext context = bitmap.GetContextOfBitmap();
    context.brush.SetStyleLinearGradient(kAGColorYellow, kAGColorBlue, 0.3, kAGPi / 3.0);
    context.DrawRect({2, 34, 30, 62});
    context.brush.SetStyleRadialGradient(kAGColorWhite, AGColor::FromRGBA(0, 90, 0, 255), 0.5, 0.3, 0.3);
    context.DrawEllipseInRect({34, 34, 62, 62});
    context.brush.SetStylePattern(kAGColorRed, AGColor::FromRGBA(255, 255, 255, 0), 23);
    context.patternPhase = {3, 0};
    context.DrawRect({2, 2, 30, 30});
    context.brush.SetStyleSolid(AGColor::FromRGBA(200, 120, 40, 255));
    // Tint and opacity belong to the context rather than the brush. They are set last so that the
    // three fills above are drawn without them.
    context.tint = 0.6;
    context.opacity = 0.7;
    context.DrawRect({34, 2, 62, 30});
    DumpForViewing(bitmap, "golden-fills");
    ExpectLikeGolden(bitmap, "fills");
}

TEST(AGGoldenTests, Images)
{
    // A letter F, 8 x 10 pixels.
    AGBitmap letter(8u, 10u, kAGBitmapOptionClear);
    // An F has no symmetry, so a flipped, mirrored or wrongly turned image shows. It stands
    // upright with y growing upwards: the long bar covers y from 8 to 10, the short one 4 to 6.
    AGContext pen = SharpContext(letter, kAGColorBlack);
    pen.DrawRect({1, 0, 3, 10});
    pen.DrawRect({1, 8, 8, 10});
    pen.DrawRect({1, 4, 6, 6});
    AGImage const image(letter);

    AGBitmap bitmap(64u, 64u, kAGBitmapOptionClear);
    bitmap.ClearPixels(AGColor::FromRGBA(160, 200, 230, 255));
    AGContext context = bitmap.GetContextOfBitmap();
    context.DrawImage(image, AGRect{34, 34, 62, 62}, true, kAGImageQualityLow);
    AGAffineTransform const turned = AGAffineTransformConcat(
        AGAffineTransformConcat(AGAffineTransformMakeScale(2, 2), AGAffineTransformMakeRotation(kAGPi / 6.0)),
        AGAffineTransformMakeTranslation(18, 34));
    context.DrawImage(image, kAGNullPoint, turned, kAGImageQualityHigh);
    // Opacity and tint are set on copies, so the faded setting does not carry over into the tinted
    // drawing.
    AGContext faded = context;
    faded.opacity = 0.5;
    faded.DrawImage(image, AGRect{2, 2, 30, 30}, false, kAGImageQualityDefault);
    AGContext lit = context;
    lit.tint = 0.5;
    lit.DrawImage(image, AGRect{34, 2, 62, 30}, true, kAGImageQualityLow);
    DumpForViewing(bitmap, "golden-images");
    ExpectLikeGolden(bitmap, "images");
}

}  // namespace
