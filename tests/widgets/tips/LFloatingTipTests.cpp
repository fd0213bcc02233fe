// The floating tip: its size rules, its five shapes drawn off screen, and
// its drawing through OpenGL, rendered once per change.

#include "tests/support/EnvironmentSkip.h"
#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/gl/AGLImage.h"
#include "widgets/tips/LFloatingTip.h"

#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr AGColor kRed = AGColor(0xff0000ffu);

bool Painted(AGBitmap const& bitmap, unsigned int x, unsigned int y)
{
    // Tests the top byte, 0xff in kRed, against 0x80. A pixel at exactly 0x80 counts as unpainted,
    // so faint edge pixels don't blur the shape checks.
    return bitmap.GetPixelColor(x, y).value >> 24 > 0x80;
}

// The content of a tip drawn into an off-screen bitmap of the given size.
std::unique_ptr<AGBitmap> DrawContent(LFloatingTip const& tip, unsigned int width, unsigned int height)
{
    auto bitmap = std::make_unique<AGBitmap>(width, height, kAGBitmapOptionClear);
    // The rectangle passed here sets the size of the drawing, not the tip's measured size, so a
    // tip without a label can still show its shape.
    tip.LowDrawContent(bitmap->GetContextOfBitmap(), AGRect{0, 0, double(width), double(height)});
    return bitmap;
}

// The leftmost column holding a painted pixel.
int LeftmostPainted(std::unique_ptr<AGBitmap> const& bitmap, unsigned int width, unsigned int height)
{
    for (unsigned int x = 0; x < width; ++x) {
        for (unsigned int y = 0; y < height; ++y) {
            if (Painted(*bitmap, x, y))
                return int(x);
        }
    }
    // A blank bitmap gives -1, which must be ruled out before two results are subtracted.
    return -1;
}

}  // namespace

TEST(LFloatingTipTest, SizeRules)
{
    EXPECT_EQ(LFloatingTip::_LowSizeForTextWidth(50.0, 18.0), (AGSize{80.0, 27.0})) << "50 + 27 rounded up to 80";
    EXPECT_EQ(LFloatingTip::_LowSizeForTextWidth(53.0, 18.0), (AGSize{80.0, 27.0}));
    EXPECT_EQ(LFloatingTip::_LowSizeForTextWidth(53.5, 18.0), (AGSize{84.0, 27.0}));
    EXPECT_EQ(LFloatingTip::_LowSizeForTextWidth(10.0, 11.0), (AGSize{28.0, 17.0})) << "16.5 rounds to 17";

    AGFont const font("Lucida Grande", 18.0, 0);
    ASSERT_TRUE(font.IsValid());
    // Measured with the very font given to the tip, so the expected width holds whatever the
    // font's real metrics are.
    double const w = font.GetTextExtent(AKString("Track 1")).width;
    // The cast picks the constructor: tips can be built from a renderer or a panel, and a bare
    // nullptr would fit both.
    LFloatingTip tip(static_cast<LRenderer*>(nullptr), kLFloatingTipBorderRounded);
    EXPECT_EQ(tip.GetFont().GetSize(), 10.0);
    tip.SetFont(font);
    tip.SetLabel(AKString("Track 1"));
    EXPECT_EQ(tip.GetWidth(), 4.0 * std::ceil((w + 27.0) / 4.0)) << "the measured text";
    EXPECT_EQ(tip.GetHeight(), 27.0);
    // An empty label gives zero for both sizes, not the bare padding.
    tip.SetLabel(AKString());
    EXPECT_EQ(tip.GetWidth(), 0.0);
    EXPECT_EQ(tip.GetHeight(), 0.0);
}

// A 10 point font gives a height of 15, so half of it is 7.5 and the edges fall at 42.5 and 57.5.
// Rounding the rectangle to whole pixels would move the centre off the requested point.
TEST(LFloatingTipTest, OddSizesAreCentredExactly)
{
    LFloatingTip tip(static_cast<LPanel*>(nullptr), kLFloatingTipBorderRounded);
    EXPECT_EQ(tip.GetRenderer(), nullptr);
    tip.SetFont(AKString("Lucida Grande"), 10.0);
    tip.SetLabel(AKString("Odd"));
    ASSERT_EQ(tip.GetHeight(), 15.0);
    AGRect const r = tip.GetRectAt(AGPoint{100.0, 50.0});
    EXPECT_EQ(r.y1, 42.5);
    EXPECT_EQ(r.y2, 57.5);
    EXPECT_EQ(r.x2 - r.x1, tip.GetWidth());
    EXPECT_EQ((r.x1 + r.x2) / 2.0, 100.0);
}

TEST(LFloatingTipTest, ATagPointedLeftOnASquareIsAPentagonWithItsTextMovedRight)
{
    LFloatingTip tip(static_cast<LRenderer*>(nullptr), kLFloatingTipBorderTagLeft);
    tip.SetBackgroundColor(kRed);
    // On a 40 x 40 square, columns and rows run from 0 to 39. The probes sit a pixel or two inside
    // the edges, and rows 2 and 37 mirror each other, so both cut corners are checked.
    std::unique_ptr<AGBitmap> const tag = DrawContent(tip, 40, 40);
    EXPECT_TRUE(Painted(*tag, 1, 20)) << "the point at the left, mid-height";
    EXPECT_FALSE(Painted(*tag, 2, 2));
    EXPECT_FALSE(Painted(*tag, 2, 37));
    EXPECT_TRUE(Painted(*tag, 38, 2));
    EXPECT_TRUE(Painted(*tag, 38, 37));
    EXPECT_TRUE(Painted(*tag, 21, 37)) << "the top edge from half the width on";

    tip.SetBorderShape(kLFloatingTipBorderTagRight);
    std::unique_ptr<AGBitmap> const right = DrawContent(tip, 40, 40);
    EXPECT_TRUE(Painted(*right, 38, 20));
    EXPECT_FALSE(Painted(*right, 37, 2));
    EXPECT_TRUE(Painted(*right, 1, 1));

    tip.SetBorderShape(kLFloatingTipBorderHexagon);
    // Twice as wide as high, leaving a flat middle between the two points; column 40 is probed
    // there, close to the edge.
    std::unique_ptr<AGBitmap> const hexagon = DrawContent(tip, 80, 40);
    EXPECT_TRUE(Painted(*hexagon, 1, 20));
    EXPECT_TRUE(Painted(*hexagon, 78, 20));
    EXPECT_FALSE(Painted(*hexagon, 2, 2));
    EXPECT_FALSE(Painted(*hexagon, 77, 37));
    EXPECT_TRUE(Painted(*hexagon, 40, 38));

    // The text alone (transparent shape): shifted right by round(0.33 × 20) = 7.
    tip.SetBackgroundColor(kAGNullColor);
    tip.SetFont(AKString("Lucida Grande"), 20.0);
    tip.SetLabel(AKString("H"));
    tip.SetBorderShape(kLFloatingTipBorderRounded);
    // The rounded shape serves as the baseline. Comparing the same letter in each shape cancels
    // the blank space beside the glyph, so only the shift remains.
    int const centred = LeftmostPainted(DrawContent(tip, 40, 40), 40, 40);
    tip.SetBorderShape(kLFloatingTipBorderTagLeft);
    int const shifted = LeftmostPainted(DrawContent(tip, 40, 40), 40, 40);
    ASSERT_GE(centred, 0);
    EXPECT_EQ(shifted - centred, 7);
    tip.SetBorderShape(kLFloatingTipBorderTagRight);
    EXPECT_EQ(LeftmostPainted(DrawContent(tip, 40, 40), 40, 40) - centred, -7);
}

// Follows the render count through each cause of a new image: 0 while the label is empty, 1 after
// the label, 2 after the text colour, 3 after the image is detached. Draws with nothing changed
// between them must leave it alone.
TEST(LFloatingTipTest, DrawsThroughOpenGLAndRendersOncePerChange)
{
    // Declared first so that it is destroyed last, after the tip and the detached image.
    AGLMesaContext mesa(200, 100);
    if (!mesa.IsReady())
        ORVEL_SKIP_FOR_ENVIRONMENT() << "no OSMesa context";
    AGLStartedLayer layer;
    AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{200, 100});
    context.options = 0;

    LFloatingTip tip(static_cast<LRenderer*>(nullptr), kLFloatingTipBorderRounded);
    tip.SetFont(AKString("Lucida Grande"), 20.0);  // 30 high
    tip.SetBackgroundColor(kRed);
    tip.Draw(context, AGPoint{100, 50}, 0);
    EXPECT_EQ(tip.GetRenderCount(), 0u) << "an empty tip draws nothing";

    tip.SetLabel(AKString("Tip"));
    tip.SetLabel(AKString("Tip"));
    // A known white background lets the probes outside the capsule be compared exactly.
    context.ClearPixels(kAGColorWhite);
    tip.Draw(context, AGPoint{100, 50}, 0);
    tip.Draw(context, AGPoint{100, 50}, 0);
    EXPECT_EQ(tip.GetRenderCount(), 1u) << "the same label twice renders once";
    // The tip is centred on (100, 50) and 30 high, so it spans rows 35 to 65. Row 67 lies just
    // beyond it, while row 36 at the left end is within the rectangle but cut away by the
    // rounding.
    double const half = tip.GetWidth() / 2.0;
    EXPECT_EQ(mesa.Pixel(int(100 - half + 15), 50), kRed) << "left of the text, inside the capsule";
    EXPECT_EQ(mesa.Pixel(int(100 - half) - 2, 50), kAGColorWhite);
    EXPECT_EQ(mesa.Pixel(100, 67), kAGColorWhite);
    EXPECT_EQ(mesa.Pixel(int(100 - half) + 1, 36), kAGColorWhite) << "a rounded corner";

    tip.SetTextColor(kAGColorBlue);
    tip.SetTextColor(kAGColorBlue);
    tip.Draw(context, AGPoint{100, 50}, 0);
    EXPECT_EQ(tip.GetRenderCount(), 2u);

    // The caller takes ownership of the detached image, hence the unique_ptr.
    std::unique_ptr<AGLImage> detached(tip.DetachCurrentImage());
    EXPECT_NE(detached, nullptr);
    tip.Draw(context, AGPoint{100, 50}, 0);
    EXPECT_EQ(tip.GetRenderCount(), 3u) << "detaching leaves nothing cached";
}
