// The five frames of the drop-abort icon in the resources folder. They are
// drawn here with the graphics layer, once: the committed files must be
// what this drawing makes (ORVEL_DRAW_WIDGET_IMAGES=<folder> writes them
// there instead). A forbidden sign that breaks apart and fades, frame by
// frame; the animator loads all five through the appearance centre.

#include "foundation/files/AKFilePath.h"
#include "graphics/brushes/AGBrush.h"
#include "graphics/brushes/AGPen.h"
#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/images/AGImage.h"
#include "widgets/animations/LAnimatorTimed.h"

#include "tests/graphics/support/AGImageFixtures.h"
#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedResources.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr unsigned int kSide = 32;
constexpr AGColor kSignColor = AGColor::FromRGBA(215, 50, 40);

std::string Resources() { return ShippedResourcesFolder(); }

std::string FrameName(unsigned int j)
{
    char name[32];
    std::snprintf(name, sizeof name, "IconDropAbort%02u.png", j);
    return name;
}

// Frame j of 5: the ring in eight arcs whose gaps widen, and the bar split
// in two halves that drift apart, fading a little more at each frame.
void DrawFrame(AGContext const& context, unsigned int j)
{
    double const broken = j / 4.0;  // 0 whole, 1 most broken
    unsigned int const alpha = static_cast<unsigned int>(std::lround(255.0 * (1.0 - 0.15 * j)));
    AGColor color = kSignColor;
    color.SetAlpha(alpha);
    AGContext copy(context);
    copy.brush = AGBrush();
    copy.pen = AGPen(kAGBrushStyleSolid, color, color, 3.5, kAGPenSizeModeAbsolute);
    AGPoint const centre{kSide / 2.0, kSide / 2.0};
    double const radius = 11.0 + 1.5 * broken;
    double const arc = M_PI / 4.0 * (1.0 - 0.6 * broken);
    AGPath ring;
    for (int k = 0; k < 8; ++k) {
        double const start = k * M_PI / 4.0 + (M_PI / 4.0 - arc) * 0.5;
        ring.StartSubPath(AGPoint{centre.x + radius * std::cos(start), centre.y + radius * std::sin(start)});
        ring.AddArc(centre, radius, start, arc);
    }
    copy.DrawPath(ring);
    // The bar from top left to bottom right, its halves pushed apart.
    double const d = 7.5 * std::sqrt(0.5);
    double const shift = 2.5 * broken;
    double const gap = 1.5 * broken;
    AGPoint const along{std::sqrt(0.5), -std::sqrt(0.5)};
    auto at = [&](double t, double push) {
        return AGPoint{centre.x + along.x * t + along.x * push, centre.y + along.y * t + along.y * push};
    };
    copy.DrawSegment(at(-d * std::sqrt(2.0), -shift), at(-gap, -shift));
    copy.DrawSegment(at(gap, shift), at(d * std::sqrt(2.0), shift));
}

// Straight alpha, rows from the top, as the file stores them.
AGFixtureImage ToFileImage(AGBitmap const& bitmap)
{
    AGFixtureImage image{bitmap.GetWidth(), bitmap.GetHeight(), {}};
    for (unsigned int y = 0; y < image.height; ++y) {
        for (unsigned int x = 0; x < image.width; ++x) {
            AGColor const c = bitmap.GetPixelColor(x, image.height - 1 - y);
            unsigned int const a = c.GetAlpha();
            auto straight = [a](unsigned int v) { return a == 0 ? 0u : std::min(255u, (v * 255 + a / 2) / a); };
            image.pixels.push_back(
                AGColor::FromRGBA(straight(c.GetRed()), straight(c.GetGreen()), straight(c.GetBlue()), a));
        }
    }
    return image;
}

}  // namespace

TEST(LDropAbortImagesTest, TheCommittedFramesAreTheDrawingOfTheGraphicsLayer)
{
    char const* drawInto = std::getenv("ORVEL_DRAW_WIDGET_IMAGES");
    for (unsigned int j = 0; j < kLAnimatorDropAbortFrames; ++j) {
        AGBitmap drawn(kSide, kSide, kAGBitmapOptionClear);
        ASSERT_TRUE(drawn.HasPixels());
        DrawFrame(drawn.GetContextOfBitmap(), j);
        if (drawInto != nullptr && drawInto[0] != '\0') {
            EXPECT_TRUE(WriteFixturePNG(std::string(drawInto) + "/" + FrameName(j), ToFileImage(drawn)));
            continue;
        }
        AGImage committed;
        ASSERT_TRUE(committed.SetupFromFile(AKFilePath((Resources() + "/" + FrameName(j)).c_str()))) << FrameName(j);
        AGBitmap const read(committed, kAGBitmapOptionClear);
        ASSERT_EQ(read.GetWidth(), kSide);
        ASSERT_EQ(read.GetHeight(), kSide);
        unsigned int inked = 0;
        for (unsigned int y = 0; y < kSide; ++y) {
            for (unsigned int x = 0; x < kSide; ++x) {
                AGColor const a = drawn.GetPixelColor(x, y);
                AGColor const b = read.GetPixelColor(x, y);
                inked += a.GetAlpha() != 0 ? 1 : 0;
                ASSERT_LE(std::abs(int(a.GetAlpha()) - int(b.GetAlpha())), 1) << FrameName(j) << " " << x << "," << y;
                ASSERT_LE(std::abs(int(a.GetRed()) - int(b.GetRed())), 3) << FrameName(j) << " " << x << "," << y;
            }
        }
        EXPECT_GT(inked, 40u) << FrameName(j);
        EXPECT_LT(inked, kSide * kSide) << FrameName(j) << " keeps a transparent ground";
    }
}

TEST(LDropAbortImagesTest, TheAnimatorLoadsTheShippedFramesWithoutAWord)
{
    setenv("ORVEL_RESOURCES_DIR", Resources().c_str(), 1);
    AGLMesaContext mesa(8, 8);
    ASSERT_TRUE(mesa.IsReady());
    LFakeServices services;
    LTestRenderer renderer;
    LogCapture log;
    LAnimatorLayerDropAbort drop(nullptr);
    drop.ReloadImages(renderer.GetAppearCenter());
    for (unsigned int j = 0; j < kLAnimatorDropAbortFrames; ++j) {
        EXPECT_EQ(drop.GetImage(j).GetWidth(), kSide) << j;
        EXPECT_EQ(drop.GetImage(j).GetResourceName(), AKString(FrameName(j).c_str()));
    }
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}
