// Image caches: the scales that set a cached image's pixels, rendering only
// when the pixel size, scale or quality changes, and the scrolled cache's
// three tiles: completed, shifted or dropped as the content scrolls (counted
// by the procedure's calls), and composed so that every pixel shows the
// content it stands for.

#include "graphics/images/AGImageCache.h"
#include "graphics/images/AGImageCacheScrolled.h"

#include "graphics/cairo/AGContext.h"
#include "graphics/images/AGGraphicsMgr.h"
#include "graphics/images/AGImage.h"

#include "tests/graphics/support/AGPixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Sets the display scale for the caches made in a test.
class DisplayScale
{
public:
    explicit DisplayScale(double scale) : fSaved(gAGDisplayScale) { gAGDisplayScale = scale; }
    ~DisplayScale() { gAGDisplayScale = fSaved; }

private:
    double fSaved;
};

struct Calls {
    int count = 0;
    std::vector<AGRect> contents;
    std::vector<double> pixelsPerPoint;
};

// Fills the bounds in red and counts the call.
void FillRed(AGContext const& context, double pixelsPerPoint, AGRect const& bounds, void const* data)
{
    Calls* calls = const_cast<Calls*>(static_cast<Calls const*>(data));
    calls->count += 1;
    calls->pixelsPerPoint.push_back(pixelsPerPoint);
    AGContext fill = context;
    fill.brush.SetStyleSolid(kAGColorRed);
    fill.DrawRect(bounds);
}

TEST(AGImageCacheTests, ScalesSetThePixels)
{
    struct Case {
        char const* what;
        AGImageQuality quality;
        double display;
        double imageScale;
        double render;
        unsigned int pixels;  // of 10 x 10 points
    };
    Case const cases[] = {
        {"quality 4 at display scale 2", kAGImageQualityBest, 2.0, 1.0, 2.0, 40},
        {"quality 3 at display scale 2", kAGImageQualityHigh, 2.0, 1.0, 1.0, 20},
        {"quality 4, image scale 0.5", kAGImageQualityBest, 1.0, 0.5, 1.0, 10},
        {"image scale clamped to 8", kAGImageQualityDefault, 1.0, 20.0, 8.0, 80},
        {"image scale clamped to 0.125", kAGImageQualityDefault, 1.0, 0.01, 0.125, 1},
    };
    for (Case const& c : cases) {
        DisplayScale const display(c.display);
        Calls calls;
        AGImageCache cache(FillRed, c.quality, "cache");
        cache.SetImageScale(c.imageScale);
        EXPECT_EQ(cache.GetRenderScale(), c.render) << c.what;
        EXPECT_EQ(cache.GetDisplayScale(), c.display) << c.what;

        AGBitmap target(30u, 30u, kAGBitmapOptionClear);
        ASSERT_TRUE(cache.Draw(target.GetContextOfBitmap(), AGRect{5, 7, 15, 17}, &calls)) << c.what;
        ASSERT_NE(cache.GetCachedImage(), nullptr);
        EXPECT_EQ(cache.GetCachedImage()->GetWidth(), c.pixels) << c.what;
        EXPECT_EQ(cache.GetCachedImage()->GetHeight(), c.pixels) << c.what;
        EXPECT_EQ(calls.pixelsPerPoint, (std::vector<double>{c.render * c.display})) << c.what;
        // Drawn back at its size in points (10 up to rounding of the pixels),
        // at the rectangle's corner.
        double const side = c.pixels / (c.render * c.display);
        EXPECT_EQ(PaintedBounds(target), (AGRect{5, 7, 5 + side, 7 + side})) << c.what;
    }
}

TEST(AGImageCacheTests, RendersOnlyWhatChanged)
{
    Calls calls;
    AGImageCache cache(FillRed, kAGImageQualityHigh, "cache");
    AGBitmap target(40u, 40u, kAGBitmapOptionClear);
    AGContext const context = target.GetContextOfBitmap();

    struct Step {
        char const* what;
        void (*act)(AGImageCache&, AGContext const&, Calls*);
        int calls;
        bool cached;
    };
    Step const steps[] = {
        {"first draw renders",
         [](AGImageCache& c, AGContext const& ctx, Calls* k) {
             c.Draw(ctx, {0, 0, 10, 10}, k);
         },
         1, true},
        {"same size elsewhere reuses",
         [](AGImageCache& c, AGContext const& ctx, Calls* k) {
             c.Draw(ctx, {20, 20, 30, 30}, k);
         },
         1, true},
        {"reversed corners are the same size",
         [](AGImageCache& c, AGContext const& ctx, Calls* k) {
             c.Draw(ctx, {30, 30, 20, 20}, k);
         },
         1, true},
        {"another size renders",
         [](AGImageCache& c, AGContext const& ctx, Calls* k) {
             c.Draw(ctx, {0, 0, 12, 10}, k);
         },
         2, true},
        {"the same image scale keeps it",
         [](AGImageCache& c, AGContext const&, Calls*) { EXPECT_FALSE(c.SetImageScale(1.0)); }, 2, true},
        {"a new image scale drops it",
         [](AGImageCache& c, AGContext const&, Calls*) { EXPECT_TRUE(c.SetImageScale(20)); }, 2, false},
        {"... which was clamped to 8",
         [](AGImageCache& c, AGContext const&, Calls*) {
             EXPECT_EQ(c.GetImageScale(), 8.0);
             EXPECT_FALSE(c.SetImageScale(8));
         },
         2, false},
        {"drawn again at the new scale",
         [](AGImageCache& c, AGContext const& ctx, Calls* k) {
             c.Draw(ctx, {0, 0, 2, 2}, k);
         },
         3, true},
        {"the same quality keeps it",
         [](AGImageCache& c, AGContext const&, Calls*) { EXPECT_FALSE(c.SetImageQuality(kAGImageQualityHigh)); }, 3,
         true},
        {"quality 4 drops it and doubles the scale",
         [](AGImageCache& c, AGContext const&, Calls*) {
             EXPECT_TRUE(c.SetImageQuality(kAGImageQualityBest));
             EXPECT_EQ(c.GetRenderScale(), 16.0);
         },
         3, false},
        {"drawn again",
         [](AGImageCache& c, AGContext const& ctx, Calls* k) {
             c.Draw(ctx, {0, 0, 1, 1}, k);
         },
         4, true},
        {"invalidated by its owner", [](AGImageCache& c, AGContext const&, Calls*) { c.Invalidate(); }, 4, false},
        {"nothing to render in an empty rectangle",
         [](AGImageCache& c, AGContext const& ctx, Calls* k) {
             EXPECT_FALSE(c.Draw(ctx, {5, 5, 5, 9}, k));
         },
         4, false},
    };
    for (Step const& step : steps) {
        step.act(cache, context, &calls);
        EXPECT_EQ(calls.count, step.calls) << step.what;
        EXPECT_EQ(cache.GetCachedImage() != nullptr, step.cached) << step.what;
    }

    // Detach hands the image over; CreateImage leaves the cache alone.
    cache.Draw(context, {0, 0, 1, 1}, &calls);
    std::unique_ptr<AGImage> const detached(cache.Detach());
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(cache.GetCachedImage(), nullptr);
    std::unique_ptr<AGImage> const created(cache.CreateImage({0, 0, 3, 4}, 2.0, &calls));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetWidth(), 6u);
    EXPECT_EQ(created->GetHeight(), 8u);
    EXPECT_EQ(cache.GetCachedImage(), nullptr);
}

// --- Scrolled content ---

// Content in bands 10 units wide along the scrolling axis, coloured by band
// number; the procedure draws the content rectangle into the bounds.
AGColor BandColor(long band)
{
    static AGColor const colors[4] = {kAGColorRed, kAGColorGreen, kAGColorBlue, kAGColorBlack};
    return colors[((band % 4) + 4) % 4];
}

struct Strip {
    AGOrientation orientation = kAGOrientationHorizontal;
    Calls calls;
    // Bands past this content coordinate stay transparent.
    double paintedUpTo = 1e9;
};

void DrawBands(AGContext const& context, double, AGRect const& bounds, AGRect const& content, void const* data)
{
    Strip* strip = const_cast<Strip*>(static_cast<Strip const*>(data));
    strip->calls.count += 1;
    strip->calls.contents.push_back(content);
    bool const vertical = strip->orientation != kAGOrientationHorizontal;
    double const c1 = vertical ? content.y1 : content.x1;
    double const c2 = vertical ? content.y2 : content.x2;
    double const b2 = vertical ? bounds.y2 : bounds.x2;
    double const unit = b2 / (c2 - c1);  // bounds per content unit
    for (long band = long(std::floor(c1 / 10)); band * 10.0 < c2; ++band) {
        if (band * 10.0 >= strip->paintedUpTo)
            break;
        double const from = (band * 10.0 - c1) * unit, to = (band * 10.0 + 10.0 - c1) * unit;
        AGContext fill = context;
        fill.options = 0;
        fill.brush.SetStyleSolid(BandColor(band));
        fill.DrawRect(vertical ? AGRect{bounds.x1, from, bounds.x2, to} : AGRect{from, bounds.y1, to, bounds.y2});
    }
}

AGRect Page(AGOrientation orientation, double start)
{
    return orientation == kAGOrientationHorizontal ? AGRect{start, 0, start + 40, 40}
                                                   : AGRect{0, start, 40, start + 40};
}

// Every pixel along the axis shows the band of the content it stands for.
void ExpectShowsContent(AGBitmap const& target, AGOrientation orientation, double contentStart, char const* what)
{
    for (unsigned int i = 0; i < 40; ++i) {
        double const at = contentStart + i + 0.5;
        AGColor const expected = BandColor(long(std::floor(at / 10)));
        unsigned int const x = orientation == kAGOrientationHorizontal ? i : 20;
        unsigned int const y = orientation == kAGOrientationHorizontal ? 20 : i;
        EXPECT_TRUE(ColorNear(target.GetPixelColor(x, y), expected, 0)) << what << ": pixel " << i;
    }
}

TEST(AGImageCacheTests, ScrolledTilesFollowTheContent)
{
    for (AGOrientation orientation : {kAGOrientationHorizontal, kAGOrientationVertical}) {
        Strip strip;
        strip.orientation = orientation;
        AGImageCacheScrolled cache(DrawBands, kAGImageQualityHigh, orientation);
        AGBitmap target(40u, 40u, kAGBitmapOptionClear);
        AGContext const context = target.GetContextOfBitmap();
        AGRect const bounds = {100, 100, 140, 140};  // drawn at the context's origin all the same

        struct Step {
            char const* what;
            bool scrolled;  // Invalidate(true) before drawing
            double start;   // of the content rectangle along the axis
            double longer;  // added to the content rectangle's length
            int renders;    // calls of the procedure so far
            double page;    // start of the current tile's page
        };
        Step const steps[] = {
            {"first draw: the current tile", false, 0, 0, 1, 0},
            {"not marked scrolled: the page stays", false, 25, 0, 1, 0},
            {"half a page on: the next tile, once", true, 20, 0, 2, 0},
            {"the same again: nothing new", false, 20, 0, 2, 0},
            {"one and a half pages: shifted, one new next tile", false, 60, 0, 3, 40},
            {"back by a little: the previous tile is there", false, 25, 0, 3, 40},
            {"a page and a quarter back: shifted the other way", false, -10, 0, 4, 0},
            {"three pages on: everything dropped, the mark too", false, 110, 0, 5, 110},
            {"marked again, a quarter page back: the previous tile", true, 100, 0, 6, 110},
            {"a width change under 1e-5 of the page keeps the tiles", false, 110, 40 * 0.9e-5, 6, 110},
        };
        for (Step const& step : steps) {
            if (step.scrolled)
                cache.Invalidate(true);
            target.ClearPixels();
            AGRect content = Page(orientation, step.start);
            (orientation == kAGOrientationHorizontal ? content.x2 : content.y2) += step.longer;
            ASSERT_TRUE(cache.Draw(context, bounds, content, &strip)) << step.what;
            EXPECT_EQ(strip.calls.count, step.renders) << step.what;
            EXPECT_EQ(cache.GetPageRect(), Page(orientation, step.page)) << step.what;
            // Until the cache is told that the content scrolled, the page is
            // shown as it is.
            ExpectShowsContent(target, orientation, cache.IsScrolled() ? step.start : step.page, step.what);
        }
        // Each tile was rendered for its own page: current, next, the next
        // after the shift, the previous after the shift back, the new
        // current page after the jump and its previous page.
        std::vector<double> starts;
        for (AGRect const& r : strip.calls.contents)
            starts.push_back(orientation == kAGOrientationHorizontal ? r.x1 : r.y1);
        EXPECT_EQ(starts, (std::vector<double>{0, 40, 80, -40, 110, 70}));
        EXPECT_TRUE(cache.IsScrolled());

        // A width change of 1e-5 of the page or more starts again, as does
        // a new size.
        AGRect wider = Page(orientation, 110);
        (orientation == kAGOrientationHorizontal ? wider.x2 : wider.y2) += 40 * 1.1e-5;
        cache.Draw(context, bounds, wider, &strip);
        EXPECT_EQ(strip.calls.count, 7);
        EXPECT_EQ(cache.GetPageRect(), wider);
        cache.Draw(context, AGRect{0, 0, 20, 40}, wider, &strip);
        EXPECT_EQ(strip.calls.count, 8);
        EXPECT_EQ(cache.GetTile(AGImageCacheScrolled::kTilePrevious), nullptr);
        EXPECT_EQ(cache.GetTileSize(), (AGSize{20, 40}));

        cache.Invalidate(false);
        EXPECT_FALSE(cache.HasTiles());
        EXPECT_FALSE(cache.IsScrolled());
        EXPECT_EQ(cache.GetPageRect(), kAGNullRect);
        EXPECT_FALSE(cache.Draw(context, AGRect{0, 0, 0, 40}, wider, &strip));
        EXPECT_EQ(strip.calls.count, 8);
    }
}

TEST(AGImageCacheTests, ScrolledCompositionStartsTransparent)
{
    // The next page's content is transparent: composed part of a page on,
    // its part of the picture must leave the target as it was (blue, which
    // shows whatever the composing bitmap held before).
    Strip strip;
    strip.paintedUpTo = 40;
    AGImageCacheScrolled cache(DrawBands, kAGImageQualityHigh, kAGOrientationHorizontal);
    AGBitmap target(40u, 40u, kAGBitmapOptionClear);
    AGContext const context = target.GetContextOfBitmap();
    cache.Draw(context, {0, 0, 40, 40}, Page(kAGOrientationHorizontal, 0), &strip);
    cache.Invalidate(true);
    for (double start : {20.0, 10.0, 30.0}) {
        target.ClearPixels(kAGColorBlue);
        cache.Draw(context, {0, 0, 40, 40}, Page(kAGOrientationHorizontal, start), &strip);
        DumpForViewing(target, "cache-scrolled-transparent-next");
        unsigned int const shown = 40 - unsigned(start);
        for (unsigned int x = 0; x < 40; ++x) {
            for (unsigned int y : {0u, 17u, 39u}) {
                if (x < shown)
                    EXPECT_EQ(target.GetPixelColor(x, y), BandColor(long(std::floor((start + x) / 10)))) << x;
                else
                    EXPECT_EQ(target.GetPixelColor(x, y), kAGColorBlue) << start << ": " << x << ", " << y;
            }
        }
    }
}

TEST(AGImageCacheTests, ScrolledCacheAtTwicePixels)
{
    // Quality 4 renders tiles at twice the points; the composition is drawn
    // back at its size in points.
    Strip strip;
    AGImageCacheScrolled cache(DrawBands, kAGImageQualityBest, kAGOrientationHorizontal);
    AGBitmap target(40u, 40u, kAGBitmapOptionClear);
    AGContext const context = target.GetContextOfBitmap();
    cache.Draw(context, {0, 0, 40, 40}, Page(kAGOrientationHorizontal, 0), &strip);
    EXPECT_EQ(cache.GetTileSize(), (AGSize{80, 80}));
    ASSERT_NE(cache.GetTile(AGImageCacheScrolled::kTileCurrent), nullptr);
    EXPECT_EQ(cache.GetTile(AGImageCacheScrolled::kTileCurrent)->GetWidth(), 80u);
    EXPECT_EQ(cache.GetTile(AGImageCacheScrolled::kTileNext), nullptr);
    cache.Invalidate(true);
    target.ClearPixels();
    cache.Draw(context, {0, 0, 40, 40}, Page(kAGOrientationHorizontal, 15), &strip);
    DumpForViewing(target, "cache-scrolled-quality-4");
    EXPECT_EQ(PaintedBounds(target), (AGRect{0, 0, 40, 40}));
    // Away from the bands' edges, where the scaled image blends.
    for (unsigned int x : {2u, 8u, 12u, 18u, 22u, 28u, 32u, 38u})
        EXPECT_TRUE(ColorNear(target.GetPixelColor(x, 20), BandColor(long(std::floor((15 + x + 0.5) / 10))), 0)) << x;
}

}  // namespace
