// Bitmaps and off-screen buffers: sizes and the refusal of huge ones, pixel
// packing and rows (y up), clearing, blits within and between bitmaps,
// quarter turns, blits onto contexts with the snapshot cache, and the
// buffers' resizing, scrolling and copying.

#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGBitmapTransform.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGOffScreen.h"
#include "graphics/geometry/AGAffineTransform.h"

#include "tests/graphics/support/AGPixelProbe.h"
#include "tests/support/LogCapture.h"

#include <cairo/cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Blue stays at 255 beside an alpha of 128. A setter that scaled the channels by alpha would store
// 0x80 for blue, and the byte check in the round-trip test would show it.
AGColor const kHalfBlue = AGColor::FromRGBA(0, 0, 255, 128);

// Bytes of the pixel at column x of memory row `row` (0 is the top).
std::vector<unsigned char> MemoryBytes(AGBitmapBase const& bitmap, unsigned int x, unsigned int row)
{
    // The offsets below count bytes, so the pixels are viewed as unsigned char. Nothing checks the
    // range: the bitmap must have pixels, and x and row must lie inside it.
    auto const* base = reinterpret_cast<unsigned char const*>(bitmap.GetPixels());
    unsigned char const* p = base + row * bitmap.GetBytesPerRow() + x * bitmap.GetBytesPerPixel();
    return std::vector<unsigned char>(p, p + bitmap.GetBytesPerPixel());
}

// Every pixel a distinct opaque colour: red = x, green = y (y up).
void FillWithCoordinates(AGBitmapBase& bitmap)
{
    // The coordinates go straight into 8-bit channels, so the colours stay distinct up to 256
    // pixels a side. Full alpha keeps even pixel (0, 0) different from a cleared one.
    for (unsigned int y = 0; y < bitmap.GetHeight(); ++y) {
        for (unsigned int x = 0; x < bitmap.GetWidth(); ++x)
            bitmap.SetPixelColor(x, y, AGColor::FromRGBA(x, y, 7, 255));
    }
}

// Gives the colour FillWithCoordinates stores at (x, y), so the two must change together. Here y
// counts from the bottom; callers that work in memory rows pass height - 1 - row, such as 4 - srow
// for a source 5 rows high.
AGColor Coordinates(unsigned int x, unsigned int y) { return AGColor::FromRGBA(x, y, 7, 255); }

// A view of a bitmap context of another pixel size, made directly.
struct ForeignContext {
    explicit ForeignContext(cairo_format_t format, int width, int height)
    {
        surface = cairo_image_surface_create(format, width, height);
        cr = cairo_create(surface);
    }
    // A cairo context holds a reference to its surface, so the pixel memory goes when both handles
    // are released. Views made from cr must be declared after this object, so that they are
    // destroyed first.
    ~ForeignContext()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Both handles belong to this one object and are released once, in its destructor, so it must
    // not be copied.
    cairo_surface_t* surface;
    cairo_t* cr;
};

// Sides are rounded to the nearest whole number, and if either comes out empty both are reported
// as 0.
TEST(AGBitmapTests, SizesAreRoundedAndEmptySidesGiveNoPixels)
{
    struct Case {
        AGSize size;
        unsigned int width;
        unsigned int height;
    };
    // For example 10.4 x 0.6 becomes 10 x 1, and 16.5 rounds up to 17 while 2.49 rounds down to 2.
    // In 0.4 x 9 the width rounds to 0, which takes the height with it.
    Case const cases[] = {
        {{10.4, 0.6}, 10, 1},  {{3, 0}, 0, 0},   {{0, 3}, 0, 0},     {{-4, 5}, 0, 0},
        {{16.5, 2.49}, 17, 2}, {{0.4, 9}, 0, 0}, {{64, 64}, 64, 64},
    };
    for (Case const& c : cases) {
        AGBitmap bitmap(c.size, kAGBitmapOptionClear);
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height);
        EXPECT_EQ(bitmap.GetWidth(), c.width);
        EXPECT_EQ(bitmap.GetHeight(), c.height);
        // Testing the width is enough, because in the table both expected sides are zero together.
        EXPECT_EQ(bitmap.HasPixels(), c.width != 0);
        // The cast comes first so that the whole product is computed as size_t. For 17 x 2 it
        // gives 136 bytes, which leaves no room for padding between rows.
        EXPECT_EQ(bitmap.GetByteCount(), size_t(c.width) * c.height * 4);
        if (bitmap.HasPixels()) {
            EXPECT_EQ(bitmap.GetRowLength(), c.width);
            EXPECT_EQ(CountPixels(bitmap, kProbeClear), c.width * c.height);
        } else {
            EXPECT_EQ(bitmap.GetPixels(), nullptr);
            EXPECT_EQ(bitmap.GetContextOfBitmap().port, nullptr);
        }
    }
}

// The byte count used to be a 32-bit product: 65536 x 16385 x 4 wraps to
// 262144 bytes, and drawing would have written gigabytes past them.
TEST(AGBitmapTests, HugeBitmapsAreRefusedWithALogLine)
{
    struct Case {
        unsigned int width;
        unsigned int height;
    };
    // Not every case overflows: 20000 x 20000 x 4 is 1.6 billion bytes and fits in 32 bits, and
    // 40000 x 1 needs just 160000. The refusal must therefore cover a large total and a single
    // long side as well as wrapped products.
    Case const cases[] = {{70000, 70000}, {65536, 16385}, {20000, 20000}, {40000, 1}, {1, 40000}};
    for (Case const& c : cases) {
        // The capture has to exist before the bitmap is constructed, since the constructor writes
        // the line. A new one for each case keeps the expected count at one.
        LogCapture log;
        AGBitmap bitmap(c.width, c.height, kAGBitmapOptionClear);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_FALSE(bitmap.HasPixels());
        EXPECT_EQ(bitmap.GetByteCount(), 0u);
        EXPECT_EQ(bitmap.GetWidth(), 0u);
        // This must stop the test on failure, because the next check indexes the first line.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("refused"), std::string::npos);
        // Every operation on it does nothing.
        bitmap.SetPixelColor(0, 0, kProbeRed);
        bitmap.ClearPixels(kProbeRed);
        EXPECT_EQ(bitmap.GetPixelColor(0, 0), kProbeClear);
    }
    // A side of 1e12 does not fit a 32-bit unsigned integer, so this reaches the floating-point
    // constructor with a size that the table above cannot express.
    AGBitmap huge(AGSize{1e12, 1e12}, 0);
    EXPECT_FALSE(huge.HasPixels());
}

TEST(AGBitmapTests, PixelsRoundTripAndLieInTheRowCountedFromTheBottom)
{
    // Both byte orders use the native memory: the word A, R, G, B from the
    // high byte down, stored B, G, R, A on this machine.
    for (unsigned int options : {0u, kAGBitmapOptionLittleEndian}) {
        // The unsigned literals select the constructor that takes whole sides. Clearing at
        // creation matters because the checks below expect zero bytes in pixels that were never
        // set.
        AGBitmap bitmap(4u, 3u, options | kAGBitmapOptionClear);
        EXPECT_EQ(bitmap.IsLittleEndian(), options != 0);
        bitmap.SetPixelColor(0, 0, kHalfBlue);
        EXPECT_EQ(bitmap.GetPixelColor(0, 0), kHalfBlue);
        // y = 0 is the last row in memory.
        EXPECT_EQ(MemoryBytes(bitmap, 0, 2), (std::vector<unsigned char>{0xFF, 0x00, 0x00, 0x80}));
        EXPECT_EQ(MemoryBytes(bitmap, 0, 0), (std::vector<unsigned char>{0, 0, 0, 0}));
        // Outside: nothing written, 0 read.
        bitmap.SetPixelColor(4, 0, kProbeRed);
        // With 3 rows, y = 3 would map to memory row 2 - 3 = -1, just before the buffer, as x = 4
        // would run just past the end of the last row.
        bitmap.SetPixelColor(0, 3, kProbeRed);
        EXPECT_EQ(bitmap.GetPixelColor(4, 0), kProbeClear);
        EXPECT_EQ(CountPixels(bitmap, kProbeRed), 0u);
    }
}

TEST(AGBitmapTests, SetPixelsAgreeWithDrawing)
{
    // What drawing writes at a spot reads back as the colour drawn, on both
    // byte orders, so packing matches the rasteriser's own layout.
    for (unsigned int options : {0u, kAGBitmapOptionLittleEndian}) {
        AGBitmap bitmap(8u, 8u, options | kAGBitmapOptionClear);
        // The rectangle is given by its corners, (2, 1) to (3, 2), so it covers exactly one pixel.
        SharpContext(bitmap, AGColor::FromRGBA(10, 200, 30, 255)).DrawRect({2, 1, 3, 2});
        EXPECT_PIXEL(bitmap, 2, 1, AGColor::FromRGBA(10, 200, 30, 255));
        // 64 pixels less the one drawn: no neighbour may pick up a partly covered edge.
        EXPECT_EQ(CountPixels(bitmap, kProbeClear), 63u);
    }
}

TEST(AGBitmapTests, ClearingFillsAllOrARectangleCountedFromTheBottom)
{
    AGBitmap bitmap(10u, 10u, kAGBitmapOptionClear);
    bitmap.ClearPixels(kProbeGreen);
    EXPECT_EQ(CountPixels(bitmap, kProbeGreen), 100u);
    // Filling with the null colour must overwrite the green with transparent pixels, not skip the
    // work as if there were nothing to paint.
    bitmap.ClearPixels(kAGNullColor);
    EXPECT_EQ(CountPixels(bitmap, kProbeClear), 100u);

    struct Case {
        AGRect rect;
        unsigned int row1;  // memory rows [row1, row2)
        unsigned int row2;
        unsigned int x1;
        unsigned int x2;
    };
    // A y range [a, b) becomes memory rows [10 - b, 10 - a) after rounding and clipping. In the
    // third case 2.6 and 3.4 both round to 3, giving rows 7 to 7, which is empty although x covers
    // 2 to 5. In the fourth, y is clipped to 0 to 3, which gives rows 7 to 10.
    Case const cases[] = {
        {{0, 0, 10, 1}, 9, 10, 0, 10},                                   // the bottom row is the last in memory
        {{0, 9, 10, 10}, 0, 1, 0, 10},                                   // the top row is the first
        {{2.4, 2.6, 4.5, 3.4}, 7, 7, 2, 5},                              // rounds to an empty height
        {{-5, -5, 3, 3}, 7, 10, 0, 3},                                   // clipped
        {{8, 8, 20, 20}, 0, 2, 8, 10},      {{5, 5, 2, 2}, 0, 0, 0, 0},  // reversed: nothing
    };
    for (Case const& c : cases) {
        // Red left by the previous case would be counted as part of this one, so each case starts
        // from a fresh fill.
        bitmap.ClearPixels();
        bitmap.ClearPixelsRect(kProbeRed, c.rect);
        SCOPED_TRACE(testing::Message() << c.rect.x1 << ", " << c.rect.y1 << ", " << c.rect.x2 << ", " << c.rect.y2);
        unsigned int expected = 0;
        for (unsigned int row = 0; row < 10; ++row) {
            for (unsigned int x = 0; x < 10; ++x) {
                // Both ranges are half open, so equal bounds select nothing; the reversed case
                // relies on this with all four at zero.
                bool const inside = row >= c.row1 && row < c.row2 && x >= c.x1 && x < c.x2;
                expected += inside ? 1 : 0;
                EXPECT_EQ(bitmap.GetPixelColor(x, 9 - row) == kProbeRed, inside) << "column " << x << " row " << row;
            }
        }
        EXPECT_EQ(CountPixels(bitmap, kProbeRed), expected);
    }
}

TEST(AGBitmapTests, BlitsCopyClippedAreasBetweenBitmaps)
{
    AGBitmap source(6u, 5u, kAGBitmapOptionClear);
    FillWithCoordinates(source);
    // Points in memory rows (0 is the top); y below is the bottom-up row.
    struct Case {
        AGPoint to;
        AGPoint from;
        AGSize size;
    };
    // In the third case x = 0 takes source column 2, so columns 0 to 3 are filled and 4 and 5,
    // which would need source columns 6 and 7, stay clear. In the fourth, row 0 takes source row 1
    // and columns 0 to 2 take source columns 3 to 5.
    Case const cases[] = {
        {{0, 0}, {0, 0}, {6, 5}},     // the whole bitmap
        {{1, 1}, {2, 0}, {3, 2}},     // inside
        {{-2, 0}, {0, 0}, {10, 5}},   // destination clipped at the left
        {{0, -1}, {3, 0}, {10, 10}},  // both clipped
        {{4, 3}, {0, 0}, {6, 5}},     // clipped at the right and bottom
        {{0, 0}, {5.6, 0}, {4, 4}},   // source point rounds to 6: nothing
    };
    for (Case const& c : cases) {
        AGBitmap destination(6u, 5u, kAGBitmapOptionClear);
        // The result is true for the last case too, where no pixel is copied: an area clipped to
        // nothing is not a failure.
        EXPECT_TRUE(AGBitmapTransform::FastBlitToBitmap(destination, source, c.to, c.from, c.size));
        SCOPED_TRACE(testing::Message() << "to " << c.to.x << ", " << c.to.y << " from " << c.from.x << ", "
                                        << c.from.y);
        // The source point is rounded half up to match the blit, so 5.6 becomes 6. The destination
        // points in the table are whole numbers, so a plain conversion keeps them exact, including
        // the negative ones.
        long const fx = long(std::floor(c.from.x + 0.5)), fy = long(std::floor(c.from.y + 0.5));
        long const tx = long(c.to.x), ty = long(c.to.y);
        for (long row = 0; row < 5; ++row) {
            for (long x = 0; x < 6; ++x) {
                // The source pixel that lands here, if any.
                long const sx = x - tx + fx, srow = row - ty + fy;
                // A pixel is copied if it lies inside the requested size and its source pixel
                // exists. Testing one condition alone would miss either a blit that ignores the
                // size or one that reads outside the source.
                bool const copied = x - tx >= 0 && x - tx < long(c.size.width) && row - ty >= 0 &&
                                    row - ty < long(c.size.height) && sx >= 0 && sx < 6 && srow >= 0 && srow < 5;
                AGColor const expected = copied ? Coordinates(unsigned(sx), unsigned(4 - srow)) : kProbeClear;
                EXPECT_EQ(destination.GetPixelColor(unsigned(x), unsigned(4 - row)), expected)
                    << "column " << x << " row " << row;
            }
        }
    }
}

// A destination clipped on one side used to take its extent from the
// destination alone and read past the end of the source's rows.
TEST(AGBitmapTests, ABlitNeverReadsPastTheSource)
{
    AGBitmap source(5u, 1u, kAGBitmapOptionClear);
    FillWithCoordinates(source);
    // The destination is far wider than the source, so clipping to it still leaves 8 of the 10
    // requested columns, while the source has just 3 left after its first two are skipped.
    AGBitmap destination(100u, 1u, kAGBitmapOptionClear);
    EXPECT_TRUE(AGBitmapTransform::FastBlitToBitmap(destination, source, {-2, 0}, {0, 0}, {10, 1}));
    for (unsigned int x = 0; x < 3; ++x)
        EXPECT_EQ(destination.GetPixelColor(x, 0), Coordinates(x + 2, 0));
    // Three columns were copied, so 97 of 100 stay clear. Columns 3 to 7 are inside the requested
    // area but have no source pixel.
    EXPECT_EQ(CountPixels(destination, kProbeClear), 97u);
}

TEST(AGBitmapTests, OverlappingBlitsWithinOneBitmapCopyAsThroughABuffer)
{
    struct Case {
        AGPoint to;
        AGPoint from;
    };
    // The cases shift right, left, down, up and diagonally in memory rows, because the safe
    // copying order depends on the direction. Shifting right by one from left to right would write
    // column 0 into column 1 and then read it back for column 2, spreading one colour along the
    // row.
    Case const cases[] = {{{1, 0}, {0, 0}}, {{0, 0}, {1, 0}}, {{0, 1}, {0, 0}}, {{0, 0}, {0, 1}}, {{1, 1}, {0, 0}}};
    for (Case const& c : cases) {
        AGBitmap bitmap(10u, 10u, kAGBitmapOptionClear);
        FillWithCoordinates(bitmap);
        EXPECT_TRUE(AGBitmapTransform::FastBlitToSelf(bitmap, c.to, c.from, {10, 10}));
        SCOPED_TRACE(testing::Message() << "to " << c.to.x << ", " << c.to.y);
        long const dx = long(c.to.x - c.from.x), drow = long(c.to.y - c.from.y);
        for (long row = 0; row < 10; ++row) {
            for (long x = 0; x < 10; ++x) {
                long const sx = x - dx, srow = row - drow;
                // For a shift left by one, column 9 would need source column 10, so it does not
                // count as moved and must keep its old colour.
                bool const moved =
                    x >= long(c.to.x) && row >= long(c.to.y) && sx >= 0 && sx < 10 && srow >= 0 && srow < 10;
                AGColor const expected =
                    moved ? Coordinates(unsigned(sx), unsigned(9 - srow)) : Coordinates(unsigned(x), unsigned(9 - row));
                // Stopping at the first wrong pixel avoids up to a hundred failures from one bad
                // shift.
                ASSERT_EQ(bitmap.GetPixelColor(unsigned(x), unsigned(9 - row)), expected)
                    << "column " << x << " row " << row;
            }
        }
    }
}

TEST(AGBitmapTests, BlitsAndTurnsNeedPixelsOfOneSize)
{
    AGBitmap four(4u, 4u, kAGBitmapOptionClear);
    ForeignContext sixteen(CAIRO_FORMAT_RGB16_565, 4, 4);
    AGBitmapOfContext two(sixteen.cr, 0);
    ASSERT_TRUE(two.HasPixels());
    EXPECT_EQ(two.GetBytesPerPixel(), 2u);
    // Sizes in pixels match here, so the refusal comes from 4 bytes per pixel against 2. Both
    // directions are tried because either side may be the odd one.
    EXPECT_FALSE(AGBitmapTransform::FastBlitToBitmap(four, two, {0, 0}, {0, 0}, {4, 4}));
    EXPECT_FALSE(AGBitmapTransform::FastBlitToBitmap(two, four, {0, 0}, {0, 0}, {4, 4}));
    EXPECT_FALSE(AGBitmapTransform::FastRotate90(four, two));
    AGBitmap none;
    EXPECT_FALSE(AGBitmapTransform::FastBlitToBitmap(four, none, {0, 0}, {0, 0}, {4, 4}));
    // A bitmap cannot be turned into itself, even when it is square: writing a pixel in place
    // would overwrite one that has not been read yet.
    EXPECT_FALSE(AGBitmapTransform::FastRotate90(four, four));

    // One-byte pixels move too.
    ForeignContext eight(CAIRO_FORMAT_A8, 3, 2);
    // A quarter turn swaps the sides, so the 3 x 2 source needs a destination of 2 x 3.
    ForeignContext eightTurned(CAIRO_FORMAT_A8, 2, 3);
    AGBitmapOfContext a(eight.cr, 0), b(eightTurned.cr, 0);
    ASSERT_EQ(a.GetBytesPerPixel(), 1u);
    auto* bytes = reinterpret_cast<unsigned char*>(a.GetPixels());
    bytes[2] = 42;  // top row, right end
    // The byte was stored through the raw pointer, bypassing the bitmap's own setters, so the
    // write is announced before the turn reads the pixels.
    a.LowDidWritePixels();
    EXPECT_TRUE(AGBitmapTransform::FastRotate90(b, a));
    // Source row 0, column 2 goes to destination row 2 - 2 = 0, column 0, which is the first byte
    // in memory.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(b.GetPixels())[0], 42);
}

TEST(AGBitmapTests, AQuarterTurnPutsTheTopRightAtTheTopLeft)
{
    AGBitmap source(3u, 2u, kAGBitmapOptionClear);
    FillWithCoordinates(source);
    AGBitmap destination(2u, 3u, kAGBitmapOptionClear);
    EXPECT_TRUE(AGBitmapTransform::FastRotate90(destination, source));
    // Memory rows, top first: source row r, column 2 - k -> destination row k, column r.
    for (unsigned int k = 0; k < 3; ++k) {
        for (unsigned int r = 0; r < 2; ++r) {
            // Row r from the top is y = 1 - r in the source, and destination row k is y = 2 - k.
            // With k = 0 and r = 0 this compares source (2, 1) with destination (0, 2).
            AGColor const from = source.GetPixelColor(2 - k, 1 - r);
            EXPECT_EQ(destination.GetPixelColor(r, 2 - k), from) << "row " << k << " column " << r;
        }
    }
    EXPECT_EQ(destination.GetPixelColor(0, 2), Coordinates(2, 1));  // top-right became top-left
}

TEST(AGBitmapTests, BitmapsOfContextsViewOthersPixels)
{
    AGBitmap owner(5u, 4u, kAGBitmapOptionClear);
    // The view shares the owner's pixels and makes none of its own, so a write through either is
    // seen through both, and the owner has to outlive the view.
    AGBitmapOfContext view(owner.GetContextOfBitmap(), 0);
    ASSERT_TRUE(view.HasPixels());
    EXPECT_EQ(view.GetPixels(), owner.GetPixels());
    EXPECT_EQ(view.GetWidth(), 5u);
    EXPECT_EQ(view.GetHeight(), 4u);
    EXPECT_EQ(view.GetByteCount(), 80u);
    view.SetPixelColor(1, 2, kProbeRed);
    EXPECT_EQ(owner.GetPixelColor(1, 2), kProbeRed);

    AGBitmapOfContext nothing(static_cast<AGNativePort*>(nullptr), 0);
    EXPECT_FALSE(nothing.HasPixels());
    // In this format a pixel is one bit, so there is no whole number of bytes per pixel to
    // address, and the view reports no pixels.
    ForeignContext bits(CAIRO_FORMAT_A1, 8, 8);
    AGBitmapOfContext oneBit(bits.cr, 0);
    EXPECT_FALSE(oneBit.HasPixels());
}

TEST(AGBitmapTests, BlittingOntoAContextDrawsTheWholeBitmapAndKeepsItsSnapshot)
{
    AGBitmap small(2u, 2u, kAGBitmapOptionClear);
    small.ClearPixels(kProbeRed);
    AGBitmap target(8u, 8u, kAGBitmapOptionClear);
    AGContext context = target.GetContextOfBitmap();
    // The context's own state does not apply; neither does the size.
    context.transform = AGAffineTransformMakeScale(3.0, 3.0);
    // At opacity 0 an ordinary drawing would leave nothing, so any red on the target shows that
    // the blit ignores the context's state.
    context.opacity = 0.0;

    // The cache must be switched on before the first blit, which is what creates the snapshot
    // checked below.
    small.SetBitmapCacheUsed(true);
    // The points are rounded, 5.4 to 5 and 0.6 to 1, and their difference places the bitmap's
    // corner at (4, 2). The size of 1 x 1 does not limit the 2 x 2 pixels drawn.
    EXPECT_TRUE(AGBitmapTransform::FastBlitToContext(context, small, {5.4, 3.0}, {1.0, 0.6}, {1, 1}));
    // Lower-left corner at (5 - 1, 3 - 1).
    EXPECT_EQ(PaintedBounds(target), (AGRect{4, 2, 6, 4}));
    EXPECT_EQ(CountPixels(target, kProbeRed), 4u);
    ASSERT_NE(small.GetCachedImage(), nullptr);

    // The snapshot is used until invalidated.
    small.ClearPixels(kProbeBlue);
    // The target is wiped so that red found afterwards must come from the new blit, proving that
    // the old snapshot was drawn although the bitmap is now blue.
    target.ClearPixels();
    AGBitmapTransform::FastBlitToContext(context, small, {0, 0}, {0, 0}, {2, 2});
    EXPECT_EQ(target.GetPixelColor(0, 0), kProbeRed);
    small.InvalidateBitmapCache();
    AGBitmapTransform::FastBlitToContext(context, small, {0, 0}, {0, 0}, {2, 2});
    EXPECT_EQ(target.GetPixelColor(0, 0), kProbeBlue);
    // Switching the cache off drops the snapshot at once, and the blit that follows must not
    // create another.
    small.SetBitmapCacheUsed(false);
    EXPECT_EQ(small.GetCachedImage(), nullptr);
    AGBitmapTransform::FastBlitToContext(context, small, {0, 0}, {0, 0}, {2, 2});
    EXPECT_EQ(small.GetCachedImage(), nullptr);

    AGBitmap none;
    EXPECT_FALSE(AGBitmapTransform::FastBlitToContext(context, none, {0, 0}, {0, 0}, {2, 2}));
    // A context without a port still gives true, whereas a bitmap without pixels gives false: the
    // result speaks of the source, not of whether anything was drawn.
    EXPECT_TRUE(AGBitmapTransform::FastBlitToContext(AGContext(nullptr, {8, 8}), small, {0, 0}, {0, 0}, {2, 2}));
}

TEST(AGBitmapTests, BitmapsOfImagesAreUprightOrBottomRowFirst)
{
    AGBitmap drawn(3u, 2u, kAGBitmapOptionClear);
    FillWithCoordinates(drawn);
    AGImage const image(drawn);
    for (unsigned int options : {0u, kAGBitmapOptionLittleEndian}) {
        AGBitmap copy(image, options);
        ASSERT_EQ(copy.GetWidth(), 3u);
        ASSERT_EQ(copy.GetHeight(), 2u);
        for (unsigned int y = 0; y < 2; ++y) {
            for (unsigned int x = 0; x < 3; ++x) {
                // With the little-endian option the image's rows arrive in reverse, so y = 0 of
                // the copy holds row 1 of the drawing.
                unsigned int const fromRow = options != 0 ? 1 - y : y;
                EXPECT_EQ(copy.GetPixelColor(x, y), Coordinates(x, fromRow)) << options << ": " << x << ", " << y;
            }
        }
    }
    AGBitmap fromNothing(AGImage(), kAGBitmapOptionLittleEndian);
    EXPECT_FALSE(fromNothing.HasPixels());
}

TEST(AGOffScreenTests, BuffersSitAtRoundedOrigins)
{
    AGOffScreen empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.BitmapBounds(), kAGNullRect);
    AGOffScreen none({5, 5, 5.2, 9}, true);
    EXPECT_TRUE(none.IsEmpty());

    // The corners round to (10, 21) and (26, 29), which gives the 16 x 8 size and the origin used
    // by the drawing below.
    AGOffScreen buffer({10.4, 20.6, 26.4, 28.6}, true);
    ASSERT_FALSE(buffer.IsEmpty());
    EXPECT_EQ(buffer.BitmapSize(), (AGSize{16, 8}));
    EXPECT_EQ(buffer.BitmapBounds(), (AGRect{10, 21, 26, 29}));

    // Drawing in the caller's coordinates lands in the buffer.
    AGContext context = buffer.GetContextOfBitmap();
    context.options = 0;
    context.brush.SetStyleSolid(kProbeRed);
    // Less the origin (10, 21) this is (0, 0) to (2, 1), the first two pixels of the bottom row.
    context.DrawRect({10, 21, 12, 22});
    EXPECT_EQ(buffer.Bitmap().GetPixelColor(0, 0), kProbeRed);
    EXPECT_EQ(buffer.Bitmap().GetPixelColor(1, 0), kProbeRed);
    EXPECT_EQ(CountPixels(buffer.Bitmap(), kProbeRed), 2u);

    // Less the origin the rectangle starts at (14, 6) and is clipped at (16, 8), leaving the 2 x 2
    // block in the top right corner.
    buffer.ClearPixelsRect(kProbeBlue, {24, 27, 40, 40});
    EXPECT_EQ(CountPixels(buffer.Bitmap(), kProbeBlue), 4u);
    EXPECT_EQ(buffer.Bitmap().GetPixelColor(15, 7), kProbeBlue);
}

TEST(AGOffScreenTests, ResizingMovesTheOriginAndRemakesOnlyForANewSize)
{
    AGOffScreen buffer({0, 0, 8, 8}, true);
    buffer.ClearPixels(kProbeRed);
    buffer.SetBitmapCacheUsed(true);
    EXPECT_FALSE(buffer.ResizeBitmap({0, 0, 8, 8}, true));
    // The size is still 8 x 8, so the origin alone changes and the result is false: it tells
    // whether the bitmap was made anew.
    EXPECT_FALSE(buffer.ResizeBitmap({5, 6, 13, 14}, true));
    EXPECT_EQ(buffer.Origin(), (AGPoint{5, 6}));
    EXPECT_EQ(CountPixels(buffer.Bitmap(), kProbeRed), 64u);  // the pixels stay
    EXPECT_TRUE(buffer.ResizeBitmap({5, 6, 9, 16}, true));
    EXPECT_EQ(buffer.BitmapSize(), (AGSize{4, 10}));
    EXPECT_EQ(CountPixels(buffer.Bitmap(), kProbeClear), 40u);
    // The cache setting has to be carried over to the new bitmap, or resizing would silently turn
    // it off.
    EXPECT_TRUE(buffer.IsBitmapCacheUsed());
    EXPECT_TRUE(buffer.ResizeBitmap({0, 0, 0, 0}, true));
    EXPECT_TRUE(buffer.IsEmpty());
}

TEST(AGOffScreenTests, ScrollingMovesTheContentAndKeepsTheUncoveredStrip)
{
    AGOffScreen buffer({0, 0, 6, 4}, true);
    // Bitmap() gives read access, and the cast lets the test fill the buffer directly. The same
    // reference is read after the scroll, so scrolling must move pixels within this bitmap and not
    // replace it.
    AGBitmap& pixels = const_cast<AGBitmap&>(buffer.Bitmap());
    FillWithCoordinates(pixels);
    buffer.SetBitmapCacheUsed(true);
    AGBitmap target(6u, 4u, kAGBitmapOptionClear);
    // Drawing creates the snapshot; without it the later check that scrolling dropped it would
    // pass for no reason.
    EXPECT_TRUE(buffer.DrawToContext(target.GetContextOfBitmap()));
    ASSERT_NE(buffer.Bitmap().GetCachedImage(), nullptr);

    EXPECT_FALSE(buffer.ScrollBitmapBy(0, 0));
    EXPECT_NE(buffer.Bitmap().GetCachedImage(), nullptr);  // nothing invalidated

    // Two columns to the left, one memory row up.
    EXPECT_TRUE(buffer.ScrollBitmapBy(2, 1));
    EXPECT_EQ(buffer.Bitmap().GetCachedImage(), nullptr);
    for (unsigned int row = 0; row < 4; ++row) {
        for (unsigned int x = 0; x < 6; ++x) {
            // Of 6 columns and 4 rows, 4 and 3 have a source after the shift. The last two columns
            // and the bottom row are not cleared and keep their old colours.
            bool const moved = x < 4 && row < 3;
            AGColor const expected = moved ? Coordinates(x + 2, 3 - (row + 1)) : Coordinates(x, 3 - row);
            EXPECT_EQ(pixels.GetPixelColor(x, 3 - row), expected) << x << ", " << row;
        }
    }
}

TEST(AGOffScreenTests, CopyingAndDrawingUseTheOrigins)
{
    AGOffScreen big({0, 0, 8, 8}, true);
    AGOffScreen small({3, 2, 5, 4}, true);
    small.ClearPixels(kProbeRed);
    // Origins differ by (3, 2), and the 2 counts memory rows from the top. The copy therefore
    // lands at y = 4 and 5 of the big buffer, not at y = 2 and 3.
    EXPECT_TRUE(big.CopyFromBitmap(&small));
    // The difference of origins is a column and memory-row offset.
    for (unsigned int row = 2; row < 4; ++row) {
        for (unsigned int x = 3; x < 5; ++x)
            EXPECT_EQ(big.Bitmap().GetPixelColor(x, 7 - row), kProbeRed);
    }
    EXPECT_EQ(CountPixels(big.Bitmap(), kProbeRed), 4u);

    big.ClearPixels();
    // The rectangle meets the small buffer's bounds, (3, 2) to (5, 4), in the single pixel from
    // (4, 3) to (5, 4).
    EXPECT_TRUE(big.CopyFromBitmap(&small, {4, 3, 10, 10}));
    EXPECT_EQ(CountPixels(big.Bitmap(), kProbeRed), 1u);
    EXPECT_FALSE(big.CopyFromBitmap(&small, {6, 6, 10, 10}));
    // This rectangle has no width, so nothing can be copied and the result is false, as for one
    // that misses the buffer.
    EXPECT_FALSE(big.CopyFromBitmap(&small, {4, 4, 4, 10}));
    AGOffScreen empty;
    EXPECT_FALSE(big.CopyFromBitmap(&empty));
    EXPECT_FALSE(empty.CopyFromBitmap(&big));

    AGBitmap target(8u, 8u, kAGBitmapOptionClear);
    AGContext context = target.GetContextOfBitmap();
    // The rectangle just decides whether to draw: this one misses the buffer's bounds, so the call
    // returns false and leaves the target untouched.
    EXPECT_FALSE(small.DrawToContext(context, {0, 0, 1, 1}));
    EXPECT_TRUE(small.DrawToContext(context, {4, 3, 9, 9}));
    // The whole bitmap is drawn at its origin, whatever the rectangle.
    EXPECT_EQ(PaintedBounds(target), (AGRect{3, 2, 5, 4}));
    EXPECT_FALSE(empty.DrawToContext(context));
}

}  // namespace
