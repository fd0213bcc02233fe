// Drawing text through the context: fill with the brush and outline with the
// pen, upright glyphs on the baseline, alignment by ink for one line and by
// width for several, line breaks, labels, underline, transforms, clip and
// opacity; and glyph outlines in paths.

#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/paths/AGPathGeneric.h"
#include "graphics/text/AGFont.h"
#include "graphics/text/AGGraphicsLowText.h"
#include "graphics/text/AGTextOutline.h"

#include "tests/graphics/support/AGPixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

typedef std::function<void(AGContext const&)> Drawing;

[[maybe_unused]] AKUniChars Units(std::initializer_list<unsigned short> units) { return AKUniChars(units); }

// The drawing on a cleared bitmap, through a context with a red brush.
std::unique_ptr<AGBitmap> Render(unsigned int width, unsigned int height, Drawing const& draw, bool antiAlias = true)
{
    auto bitmap = std::make_unique<AGBitmap>(width, height, kAGBitmapOptionClear);
    AGContext context = bitmap->GetContextOfBitmap();
    context.options = antiAlias ? kAGContextOptionAntiAlias : 0;
    context.brush.SetStyleSolid(kProbeRed);
    draw(context);
    return bitmap;
}

[[maybe_unused]] unsigned int DifferentPixels(AGBitmapBase const& a, AGBitmapBase const& b)
{
    unsigned int n = 0;
    for (unsigned int y = 0; y < a.GetHeight(); ++y) {
        for (unsigned int x = 0; x < a.GetWidth(); ++x)
            n += a.GetPixelColor(x, y) != b.GetPixelColor(x, y) ? 1 : 0;
    }
    return n;
}

[[maybe_unused]] unsigned int PaintedPixels(AGBitmapBase const& bitmap) { return bitmap.GetWidth() * bitmap.GetHeight() - CountPixels(bitmap, kProbeClear); }

class TextDrawTest : public ::testing::Test
{
protected:
    void SetUp() override { AGFont::LowInitialize(0x07); }
    void TearDown() override { AGFont::LowTerminate(); }

    AGFont fFont{AKString("Lucida Grande"), 24};
};

TEST_F(TextDrawTest, Showcase)
{
    AGFont big(AKString("Lucida Grande"), 40);
    AGFont under(AKString("Lucida Grande"), 20, kAGFontStyleUnderline);
    auto bitmap = Render(400, 300, [&](AGContext const& c) {
        c.DrawText(AKString("Tgy left"), big, AGPoint{10, 240}, kAGAffineTransformIdentity, kAGTextAlignLeft);
        AGContext outline(c);
        outline.brush = kAGNullBrush;
        outline.pen.SetStyleSolid(kProbeBlue, 1.5, kAGPenSizeModeAbsolute);
        outline.DrawText(AKString("Outline"), big, AGPoint{390, 190}, kAGAffineTransformIdentity, kAGTextAlignRight);
        c.DrawText(AKString("one\ntwo lines\r\nafter empty"), fFont, AGPoint{200, 140}, kAGAffineTransformIdentity,
                   kAGTextAlignCenter);
        c.DrawText(AKString("Underlined"), under, AGPoint{10, 20}, kAGAffineTransformIdentity, kAGTextAlignLeft);
        c.DrawSegment(AGPoint{0, 240}, AGPoint{400, 240});
    });
    DumpForViewing(*bitmap, "text-showcase");
}

}  // namespace
