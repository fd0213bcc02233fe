// The texture caches of the GL back end: one cached texture rendered again
// only when its pixel size changes, and scrolled content kept as three page
// tiles that are completed, shifted or dropped as the view moves, the view
// composed from two of them when a page does not start at its edge.

#include "graphics/cairo/AGContext.h"
#include "graphics/gl/AGLBitmap.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLImage.h"
#include "graphics/gl/AGLImageCache.h"
#include "graphics/gl/AGLImageCacheScrolled.h"
#include "graphics/images/AGGraphicsMgr.h"

#include "tests/graphics/support/AGLMesaContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

AGColor const kGround = kAGNullColor;

class DisplayScale
{
public:
    explicit DisplayScale(double scale) : fSaved(gAGDisplayScale) { gAGDisplayScale = scale; }
    ~DisplayScale() { gAGDisplayScale = fSaved; }
    DisplayScale(DisplayScale const&) = delete;
    DisplayScale& operator=(DisplayScale const&) = delete;

private:
    double fSaved;
};

// What the procedures were asked to draw: every call's bounds and (for
// scrolled content) content rectangle.
struct Renders {
    std::vector<AGRect> bounds;
    std::vector<AGRect> contents;
};

Renders* RendersOf(void const* data) { return static_cast<Renders*>(const_cast<void*>(data)); }

// Each page of scrolled content (100 units long from 0) in its own colour,
// so that a probe tells which page a pixel shows.
AGColor PageColor(double start)
{
    static AGColor const colors[] = {kAGColorRed, kAGColorGreen, kAGColorBlue, kAGColorWhite};
    long const page = std::lround(start / 100.0);
    return colors[((page % 4) + 4) % 4];
}

void GLFill(AGLContext const& context, double, AGRect const& bounds, void const* data)
{
    RendersOf(data)->bounds.push_back(bounds);
    AGLContext c = context;
    c.options = 0;
    c.brush.SetStyleSolid(kAGColorRed);
    c.DrawRect(bounds);
}

void CGFill(AGContext const& context, double, AGRect const& bounds, void const* data)
{
    RendersOf(data)->bounds.push_back(bounds);
    AGContext c = context;
    c.options = 0;
    c.brush.SetStyleSolid(kAGColorRed);
    c.DrawRect(bounds);
}

void GLPage(AGLContext const& context, double, AGRect const& bounds, AGRect const& content, void const* data)
{
    RendersOf(data)->contents.push_back(content);
    AGLContext c = context;
    c.options = 0;
    c.brush.SetStyleSolid(PageColor(content.x1 + content.y1));
    c.DrawRect(bounds);
}

void CGPage(AGContext const& context, double, AGRect const& bounds, AGRect const& content, void const* data)
{
    RendersOf(data)->contents.push_back(content);
    AGContext c = context;
    c.options = 0;
    c.brush.SetStyleSolid(PageColor(content.x1 + content.y1));
    c.DrawRect(bounds);
}

AGRect Page(double start) { return AGRect{start, 0, start + 100, 20}; }

TEST(AGLImageCacheTests, ATextureIsReusedUntilItsPixelSizeChanges)
{
    AGLMesaContext mesa(160, 60);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext const window = mesa.SharpContext(kAGColorRed);
    Renders renders;
    AGLImageCache const cache(GLFill, kAGImageQualityDefault, AKString("cache"));

    EXPECT_TRUE(cache.Draw(window, {10, 10, 40, 30}, &renders));
    EXPECT_EQ(renders.bounds.size(), 1u);
    EXPECT_EQ(renders.bounds.back(), (AGRect{0, 0, 30, 20}));
    // The same size elsewhere, also as a reversed rectangle: no new render.
    EXPECT_TRUE(cache.Draw(window, {130, 50, 100, 30}, &renders));
    window.ClearPixels();
    EXPECT_TRUE(cache.Draw(window, {100, 30, 130, 50}, &renders));
    EXPECT_EQ(renders.bounds.size(), 1u);
    AGLPixels const moved = mesa.Read();
    EXPECT_EQ(moved.PaintedBounds(kGround), (AGRect{100, 30, 130, 50}));

    // 30.4 rounds to the same 30 pixels; 30.6 to 31.
    cache.Draw(window, {10, 10, 40.4, 30}, &renders);
    EXPECT_EQ(renders.bounds.size(), 1u);
    cache.Draw(window, {10, 10, 40.6, 30}, &renders);
    ASSERT_EQ(renders.bounds.size(), 2u);
    EXPECT_EQ(cache.GetCachedImage()->GetWidth(), 31u);

    // Invalidation, a quality or image scale change render again.
    cache.Draw(window, {10, 10, 40.6, 30}, &renders);
    EXPECT_EQ(renders.bounds.size(), 2u);
    const_cast<AGLImageCache&>(cache).Invalidate();
    cache.Draw(window, {10, 10, 40.6, 30}, &renders);
    EXPECT_EQ(renders.bounds.size(), 3u);
    EXPECT_TRUE(cache.SetImageScale(2));
    cache.Draw(window, {10, 10, 40.6, 30}, &renders);
    EXPECT_EQ(renders.bounds.size(), 4u);
    EXPECT_EQ(cache.GetCachedImage()->GetWidth(), 61u);
}

TEST(AGLImageCacheTests, TexturesHoldDisplayAndQualityPixelsAndLandOnTheRectangle)
{
    AGLMesaContext mesa(160, 60);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext const window = mesa.SharpContext(kAGColorRed);
    DisplayScale const scale(2);
    struct Case {
        char const* name;
        AGImageQuality quality;
        bool gl;
        unsigned int width, height;
    };
    Case const cases[] = {
        {"GL", kAGImageQualityHigh, true, 200, 40},
        {"off-screen", kAGImageQualityHigh, false, 200, 40},
        {"GL best", kAGImageQualityBest, true, 400, 80},
        {"off-screen best", kAGImageQualityBest, false, 400, 80},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Renders renders;
        std::unique_ptr<AGLImageCache> const cache(c.gl ? new AGLImageCache(GLFill, c.quality, AKString())
                                                        : new AGLImageCache(CGFill, c.quality, AKString()));
        window.ClearPixels();
        EXPECT_TRUE(cache->Draw(window, {20, 10, 120, 30}, &renders));
        ASSERT_NE(cache->GetCachedImage(), nullptr);
        EXPECT_EQ(cache->GetCachedImage()->GetWidth(), c.width);
        EXPECT_EQ(cache->GetCachedImage()->GetHeight(), c.height);
        EXPECT_EQ(renders.bounds, std::vector<AGRect>{(AGRect{0, 0, 100, 20})});
        if (!c.gl) {
            // The off-screen procedure fills its bounds, so the texture
            // covers the rectangle exactly.
            EXPECT_EQ(mesa.Read().PaintedBounds(kGround), (AGRect{20, 10, 120, 30}));
        }
    }
}

// Fills its bounds in red with a blue far corner.
void GLCorner(AGLContext const& context, double, AGRect const& bounds, void const* data)
{
    RendersOf(data)->bounds.push_back(bounds);
    AGLContext c = context;
    c.options = 0;
    c.brush.SetStyleSolid(kAGColorRed);
    c.DrawRect(bounds);
    c.brush.SetStyleSolid(kAGColorBlue);
    c.DrawRect({bounds.x2 - 1, bounds.y2 - 1, bounds.x2, bounds.y2});
}

TEST(AGLImageCacheTests, ContentLargerThanTheWindowIsCachedWhole)
{
    AGLMesaContext mesa(16, 16);
    ASSERT_TRUE(mesa.IsReady());
    Renders renders;
    AGLImageCache const cache(GLCorner, kAGImageQualityDefault, AKString());
    cache.Draw(mesa.SharpContext(kAGColorRed), {0, 0, 64, 48}, &renders);
    ASSERT_NE(cache.GetCachedImage(), nullptr);
    // The texture read back through a framebuffer of its own size.
    AGLBitmap const held(*cache.GetCachedImage());
    ASSERT_NE(held.GetFrameID(), kAGLNullFrameID);
    AGLPixels const pixels = mesa.Read(held.GetFrameID(), 64, 48);
    EXPECT_EQ(pixels.At(63, 47), kAGColorBlue);
    EXPECT_EQ(pixels.At(62, 46), kAGColorRed);
    EXPECT_EQ(pixels.Count(kAGColorRed), 64u * 48u - 1u);
    // The window shows its corner of it.
    EXPECT_EQ(mesa.Read().Count(kAGColorRed), 256u);
}

TEST(AGLImageCacheTests, DetachedAndSeparateImagesBelongToTheCaller)
{
    AGLMesaContext mesa(64, 32);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext const window = mesa.SharpContext(kAGColorRed);
    Renders renders;
    AGLImageCache cache(CGFill, kAGImageQualityDefault, AKString());
    std::unique_ptr<AGLImage> const separate(cache.CreateImage({5, 5, 15, 10}, 3, &renders));
    ASSERT_NE(separate, nullptr);
    EXPECT_EQ(separate->GetWidth(), 30u);
    EXPECT_EQ(cache.GetCachedImage(), nullptr);

    cache.Draw(window, {0, 0, 10, 10}, &renders);
    std::unique_ptr<AGLImage> const detached(cache.Detach());
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(cache.GetCachedImage(), nullptr);
    EXPECT_EQ(detached->GetGLRefCount(), 1);
    cache.Draw(window, {0, 0, 10, 10}, &renders);
    EXPECT_EQ(renders.bounds.size(), 3u);
    EXPECT_NE(cache.GetCachedImage()->GetGLTexID(), detached->GetGLTexID());

    // Without a procedure nothing is drawn or made.
    AGLImageCache const none(static_cast<AGLImageDrawProc>(nullptr), kAGImageQualityDefault, AKString());
    EXPECT_FALSE(none.Draw(window, {0, 0, 10, 10}, nullptr));
    EXPECT_EQ(none.CreateImage({0, 0, 10, 10}, 1, nullptr), nullptr);
}

TEST(AGLImageCacheTests, AnAreaWithoutPixelsIsKeptEmptyAndDrawsNothing)
{
    AGLMesaContext mesa(64, 32);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext const window = mesa.SharpContext(kAGColorRed);
    Renders renders;
    AGLImageCache const cache(CGFill, kAGImageQualityDefault, AKString());
    EXPECT_FALSE(cache.Draw(window, {0, 0, 0, 10}, &renders));
    EXPECT_EQ(cache.GetCachedImage(), nullptr);
    EXPECT_TRUE(renders.bounds.empty());
    EXPECT_EQ(mesa.Read().PaintedBounds(kGround), kAGNullRect);

    AGLImageCacheScrolled const scrolled(CGPage, kAGImageQualityDefault, kAGOrientationHorizontal);
    EXPECT_FALSE(scrolled.Draw(window, {0, 0, 0.4, 20}, Page(0), &renders));
    EXPECT_FALSE(scrolled.HasTiles());
    EXPECT_TRUE(renders.contents.empty());
    EXPECT_EQ(mesa.Read().PaintedBounds(kGround), kAGNullRect);
}

// A view of 100 x 20 units over content whose pages are 100 units long.
class ScrolledView
{
public:
    explicit ScrolledView(bool gl, AGOrientation orientation = kAGOrientationHorizontal)
        : fMesa(100, 100), fCache(gl ? new AGLImageCacheScrolled(GLPage, kAGImageQualityDefault, orientation)
                                     : new AGLImageCacheScrolled(CGPage, kAGImageQualityDefault, orientation)),
          fRect(orientation == kAGOrientationHorizontal ? AGRect{0, 0, 100, 20} : AGRect{0, 0, 20, 100})
    {}

    bool IsReady() const { return fMesa.IsReady(); }
    AGLImageCacheScrolled& Cache() { return *fCache; }

    // Draws the view of the content from `start` on; returns the content
    // rectangles rendered meanwhile.
    std::vector<AGRect> Show(double start, double length = 100)
    {
        fRenders.contents.clear();
        AGLContext const window = fMesa.SharpContext(kAGColorRed);
        window.ClearPixels();
        AGRect const visible =
            IsVertical() ? AGRect{0, start, 20, start + length} : AGRect{start, 0, start + length, 20};
        fDrawn = fCache->Draw(window, fRect, visible, &fRenders);
        fPixels = fMesa.Read();
        return fRenders.contents;
    }
    bool Drawn() const { return fDrawn; }
    // The colour the view shows at a distance along the scrolling axis.
    AGColor At(int along) const { return IsVertical() ? fPixels.At(10, along) : fPixels.At(along, 10); }
    AGRect PaintedBounds() const { return fPixels.PaintedBounds(kGround); }

private:
    bool IsVertical() const { return fCache->GetOrientation() != kAGOrientationHorizontal; }

    AGLMesaContext fMesa;
    std::unique_ptr<AGLImageCacheScrolled> fCache;
    AGRect fRect;
    Renders fRenders;
    AGLPixels fPixels;
    bool fDrawn = false;
};

AGRect VerticalPage(double start) { return AGRect{0, start, 20, start + 100}; }

TEST(AGLImageCacheTests, AScrollWithinAPageRendersTheNeighbourOnceAndComposes)
{
    for (bool gl : {true, false}) {
        SCOPED_TRACE(gl ? "GL procedure" : "off-screen procedure");
        ScrolledView view(gl);
        ASSERT_TRUE(view.IsReady());
        EXPECT_EQ(view.Show(0), std::vector<AGRect>{Page(0)});
        EXPECT_EQ(view.Cache().GetPagePixelSize(), (AGSize{100, 20}));
        EXPECT_EQ(view.At(50), PageColor(0));

        // Not marked scrolled: the current tile is drawn as it is.
        EXPECT_TRUE(view.Show(30).empty());
        EXPECT_EQ(view.At(80), PageColor(0));

        view.Cache().Invalidate(true);
        EXPECT_EQ(view.Show(30), std::vector<AGRect>{Page(100)});
        EXPECT_EQ(view.At(0), PageColor(0));
        EXPECT_EQ(view.At(69), PageColor(0));
        EXPECT_EQ(view.At(70), PageColor(100));
        EXPECT_EQ(view.At(99), PageColor(100));
        EXPECT_EQ(view.PaintedBounds(), (AGRect{0, 0, 100, 20}));
        EXPECT_TRUE(view.Show(60).empty());
        EXPECT_EQ(view.At(39), PageColor(0));
        EXPECT_EQ(view.At(40), PageColor(100));

        // Back to the page start: the current tile alone, nothing rendered;
        // the mark stays.
        EXPECT_TRUE(view.Show(0).empty());
        EXPECT_EQ(view.At(0), PageColor(0));
        EXPECT_EQ(view.At(99), PageColor(0));
        EXPECT_TRUE(view.Cache().IsScrolled());

        // Backwards: the previous page, once.
        EXPECT_EQ(view.Show(-25), std::vector<AGRect>{Page(-100)});
        EXPECT_EQ(view.At(24), PageColor(-100));
        EXPECT_EQ(view.At(25), PageColor(0));
        EXPECT_TRUE(view.Show(-25).empty());
    }
}

TEST(AGLImageCacheTests, ScrollsPastAPageShiftTheTilesAndLongJumpsStartAgain)
{
    ScrolledView view(true);
    ASSERT_TRUE(view.IsReady());
    view.Show(0);
    view.Cache().Invalidate(true);
    view.Show(30);
    // 1.5 pages on: the old next page becomes the current one, the page
    // after it is rendered.
    EXPECT_EQ(view.Show(150), std::vector<AGRect>{Page(200)});
    EXPECT_EQ(view.Cache().GetPageRect(), Page(100));
    EXPECT_NE(view.Cache().GetTile(AGLImageCacheScrolled::kTilePrevious), nullptr);
    EXPECT_EQ(view.At(49), PageColor(100));
    EXPECT_EQ(view.At(50), PageColor(200));
    // 1.5 pages back from there.
    EXPECT_EQ(view.Show(-50), std::vector<AGRect>{Page(-100)});
    EXPECT_EQ(view.Cache().GetPageRect(), Page(0));
    EXPECT_EQ(view.At(49), PageColor(-100));
    EXPECT_EQ(view.At(50), PageColor(0));

    // Without the next page made first, the shift renders the new current
    // page too.
    ScrolledView fresh(true);
    ASSERT_TRUE(fresh.IsReady());
    fresh.Show(0);
    fresh.Cache().Invalidate(true);
    EXPECT_EQ(fresh.Show(150), (std::vector<AGRect>{Page(200), Page(100)}));
    EXPECT_EQ(fresh.At(49), PageColor(100));
    EXPECT_EQ(fresh.At(50), PageColor(200));

    // 2.5 pages: every tile goes and the view starts again where it is,
    // no longer marked scrolled.
    EXPECT_EQ(fresh.Show(400), std::vector<AGRect>{Page(400)});
    EXPECT_EQ(fresh.Cache().GetPageRect(), Page(400));
    EXPECT_FALSE(fresh.Cache().IsScrolled());
    EXPECT_EQ(fresh.Cache().GetTile(AGLImageCacheScrolled::kTilePrevious), nullptr);
    EXPECT_EQ(fresh.Cache().GetTile(AGLImageCacheScrolled::kTileNext), nullptr);
    EXPECT_EQ(fresh.At(0), PageColor(400));
}

TEST(AGLImageCacheTests, AZoomDropsTheTilesOnlyWhenMarkedScrolled)
{
    ScrolledView view(false);
    ASSERT_TRUE(view.IsReady());
    view.Show(0);
    // Not marked: the stale tile is drawn unchanged.
    EXPECT_TRUE(view.Show(0, 50).empty());
    EXPECT_EQ(view.At(99), PageColor(0));

    view.Cache().Invalidate(true);
    // A length within 1e-5 of the page keeps the tiles.
    EXPECT_TRUE(view.Show(0, 100.0005).empty());
    EXPECT_EQ(view.Show(0, 50), std::vector<AGRect>{(AGRect{0, 0, 50, 20})});
    EXPECT_EQ(view.Cache().GetPageRect(), (AGRect{0, 0, 50, 20}));
    EXPECT_FALSE(view.Cache().IsScrolled());

    // A new pixel size drops them whether marked or not; so does
    // Invalidate(false).
    view.Cache().Invalidate(false);
    EXPECT_FALSE(view.Cache().HasTiles());
    EXPECT_EQ(view.Cache().GetPageRect(), kAGNullRect);
    EXPECT_EQ(view.Show(0).size(), 1u);
    EXPECT_TRUE(view.Cache().SetImageScale(2));
    EXPECT_FALSE(view.Cache().HasTiles());
    EXPECT_EQ(view.Show(0).size(), 1u);
    EXPECT_EQ(view.Cache().GetPagePixelSize(), (AGSize{200, 40}));
    EXPECT_EQ(view.PaintedBounds(), (AGRect{0, 0, 100, 20}));
}

TEST(AGLImageCacheTests, VerticalContentScrollsAlongY)
{
    ScrolledView view(true, kAGOrientationVertical);
    ASSERT_TRUE(view.IsReady());
    EXPECT_EQ(view.Show(0), std::vector<AGRect>{VerticalPage(0)});
    view.Cache().Invalidate(true);
    EXPECT_EQ(view.Show(30), std::vector<AGRect>{VerticalPage(100)});
    EXPECT_EQ(view.At(69), PageColor(0));
    EXPECT_EQ(view.At(70), PageColor(100));
    EXPECT_EQ(view.PaintedBounds(), (AGRect{0, 0, 20, 100}));
    EXPECT_EQ(view.Show(150), std::vector<AGRect>{VerticalPage(200)});
    EXPECT_EQ(view.At(49), PageColor(100));
    EXPECT_EQ(view.At(50), PageColor(200));
}

TEST(AGLImageCacheTests, ScrolledTilesComposeAtTheDisplayScale)
{
    DisplayScale const scale(2);
    ScrolledView view(false);
    ASSERT_TRUE(view.IsReady());
    view.Show(0);
    EXPECT_EQ(view.Cache().GetPagePixelSize(), (AGSize{200, 40}));
    view.Cache().Invalidate(true);
    EXPECT_EQ(view.Show(30), std::vector<AGRect>{Page(100)});
    EXPECT_EQ(view.At(69), PageColor(0));
    EXPECT_EQ(view.At(70), PageColor(100));
    EXPECT_EQ(view.PaintedBounds(), (AGRect{0, 0, 100, 20}));
}

}  // namespace
