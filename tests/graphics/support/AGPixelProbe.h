#pragma once

// Probing the pixels of off-screen drawings in tests: colours compared per
// channel with a tolerance, and, when ORVEL_GRAPHICS_DUMP_DIR names a folder,
// the drawings saved there as PNG files laid over white for a person to
// look at.

#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/images/AGImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// Premultiplied channels as stored, red, green, blue and alpha.
inline std::string ColorText(AGColor c)
{
    char text[40];
    std::snprintf(text, sizeof text, "(%u, %u, %u, %u)", c.GetRed(), c.GetGreen(), c.GetBlue(), c.GetAlpha());
    return text;
}

inline ::testing::AssertionResult ColorNear(AGColor actual, AGColor expected, int tolerance)
{
    int const a[4] = {int(actual.GetRed()), int(actual.GetGreen()), int(actual.GetBlue()), int(actual.GetAlpha())};
    int const e[4] = {int(expected.GetRed()), int(expected.GetGreen()), int(expected.GetBlue()),
                      int(expected.GetAlpha())};
    for (int k = 0; k < 4; ++k) {
        if (std::abs(a[k] - e[k]) > tolerance)
            return ::testing::AssertionFailure()
                   << ColorText(actual) << " differs from " << ColorText(expected) << " by more than " << tolerance;
    }
    return ::testing::AssertionSuccess();
}

// Exact comparison, for drawings without anti-aliasing.
#define EXPECT_PIXEL(bitmap, x, y, expected) EXPECT_TRUE(ColorNear((bitmap).GetPixelColor(x, y), expected, 0))
// Within 2 per channel, for anti-aliased drawings.
#define EXPECT_PIXEL_NEAR(bitmap, x, y, expected) EXPECT_TRUE(ColorNear((bitmap).GetPixelColor(x, y), expected, 2))

constexpr AGColor kProbeClear = kAGNullColor;
constexpr AGColor kProbeRed = kAGColorRed;
constexpr AGColor kProbeBlue = kAGColorBlue;
constexpr AGColor kProbeGreen = kAGColorGreen;
constexpr AGColor kProbeBlack = kAGColorBlack;
constexpr AGColor kProbeWhite = kAGColorWhite;

// A context over the bitmap with anti-aliasing off, a solid brush and no pen.
inline AGContext SharpContext(AGBitmap const& bitmap, AGColor fill)
{
    AGContext context = bitmap.GetContextOfBitmap();
    context.options = 0;
    context.brush.SetStyleSolid(fill);
    return context;
}

// Counts the pixels of the bitmap equal to the colour.
inline unsigned int CountPixels(AGBitmapBase const& bitmap, AGColor color)
{
    unsigned int n = 0;
    for (unsigned int y = 0; y < bitmap.GetHeight(); ++y) {
        for (unsigned int x = 0; x < bitmap.GetWidth(); ++x)
            n += bitmap.GetPixelColor(x, y) == color ? 1 : 0;
    }
    return n;
}

// The bounds {x1, y1, x2, y2} (y up, x2 and y2 past the last) of the pixels
// whose alpha is at least minAlpha; all zero when there are none.
inline AGRect PaintedBounds(AGBitmapBase const& bitmap, unsigned int minAlpha = 128)
{
    bool any = false;
    AGRect r = kAGNullRect;
    for (unsigned int y = 0; y < bitmap.GetHeight(); ++y) {
        for (unsigned int x = 0; x < bitmap.GetWidth(); ++x) {
            if (bitmap.GetPixelColor(x, y).GetAlpha() < minAlpha)
                continue;
            if (!any)
                r = AGRect{double(x), double(y), double(x + 1), double(y + 1)};
            r.x1 = std::min(r.x1, double(x));
            r.y1 = std::min(r.y1, double(y));
            r.x2 = std::max(r.x2, double(x + 1));
            r.y2 = std::max(r.y2, double(y + 1));
            any = true;
        }
    }
    return r;
}

// The drawing laid over an opaque white ground.
inline std::unique_ptr<AGBitmap> OverWhite(AGBitmapBase const& bitmap)
{
    auto white = std::make_unique<AGBitmap>(bitmap.GetWidth(), bitmap.GetHeight(), kAGBitmapOptionClear);
    white->ClearPixels(kAGColorWhite);
    AGImage const drawing(bitmap);
    white->GetContextOfBitmap().DrawImage(drawing, kAGNullPoint, kAGAffineTransformIdentity, 0);
    return white;
}

// Saves the drawing, laid over white, as <dump folder>/<name>.png.
inline void DumpForViewing(AGBitmapBase const& bitmap, char const* name)
{
    char const* folder = std::getenv("ORVEL_GRAPHICS_DUMP_DIR");
    if (folder == nullptr || *folder == 0 || !bitmap.HasPixels())
        return;
    std::string const path = std::string(folder) + "/" + name + ".png";
    AGImage(*OverWhite(bitmap)).SaveToFile(AKFilePath(AKString(path.c_str())), kAGImageFileFormatPNG, 1.0, false);
}
