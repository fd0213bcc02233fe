// Raw bitmaps: pixels in main memory stored with red and blue swapped,
// lines clipped to the bitmap, resizing that keeps the buffer when its byte
// count stays, horizontal scrolling, and the upload as a texture.

#include "graphics/gl/AGLBitmapRaw.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLImage.h"

#include "tests/graphics/support/AGLMesaContext.h"

#include <gtest/gtest.h>

namespace {

AGColor const kRed = kAGColorRed;
AGColor const kGreen = kAGColorGreen;

// The columns of row y set to the colour, as a string of '#' and '.'.
std::string Row(AGLBitmapRaw const& bitmap, int y, AGColor color)
{
    std::string text;
    for (int x = 0; x < int(bitmap.GetWidth()); ++x)
        text += bitmap.GetPixel(x, y) == color ? '#' : '.';
    return text;
}

// Characters run from y = 0 upwards, so on a square bitmap one expected string serves for a row
// and a column alike.
std::string Column(AGLBitmapRaw const& bitmap, int x, AGColor color)
{
    std::string text;
    for (int y = 0; y < int(bitmap.GetHeight()); ++y)
        text += bitmap.GetPixel(x, y) == color ? '#' : '.';
    return text;
}

TEST(AGLBitmapRawTests, PixelsAreStoredBlueFirstAndReadBackAsColours)
{
    AGLBitmapRaw bitmap(4, 3, true);
    EXPECT_EQ(bitmap.GetByteCount(), 48u);
    EXPECT_EQ(bitmap.GetBytesPerPixel(), 4u);
    EXPECT_TRUE(bitmap.IsBGRA());
    // The four channels differ, so any exchange between them shows. The bytes are read singly,
    // which checks their order in memory and not just that writing and reading undo each other.
    AGColor const color = AGColor::FromRGBA(0x11, 0x22, 0x33, 0x44);
    bitmap.DrawPixel(1, 2, color);
    EXPECT_EQ(bitmap.GetPixel(1, 2), color);
    // Pixels lie row by row without gaps: (1, 2) in a bitmap 4 wide is pixel 2 * 4 + 1 = 9.
    unsigned char const* bytes = reinterpret_cast<unsigned char const*>(bitmap.GetPixels() + 2 * 4 + 1);
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x11);
    EXPECT_EQ(bytes[3], 0x44);

    // Outside the bitmap nothing is written and 0 is read.
    for (AGPoint p : {AGPoint{-1, 0}, AGPoint{4, 0}, AGPoint{0, -1}, AGPoint{0, 3}}) {
        bitmap.DrawPixel(int(p.x), int(p.y), color);
        EXPECT_EQ(bitmap.GetPixel(int(p.x), int(p.y)), AGColor(0));
    }
    // A bitmap made without a size has no pixels, so even (0, 0) is outside it.
    EXPECT_EQ(AGLBitmapRaw().GetPixel(0, 0), AGColor(0));
}

TEST(AGLBitmapRawTests, LinesRunEitherWayAndAreClippedUnlessBothEndsAreOutside)
{
    struct Case {
        int a;
        int b;
        char const* row;
    };
    // Both ends are included: 3 to 5 sets three pixels and 4 to 4 sets one. With one end outside,
    // the line is cut at the border, so -5 to 4 sets columns 0 to 4. From -5 to 20 nothing is
    // drawn, although the line would pass through the whole bitmap.
    Case const cases[] = {
        {0, 9, "##########"},  {9, 0, "##########"},   {3, 5, "...###...."}, {-5, 4, "#####....."},
        {7, 20, ".......###"}, {-5, 20, ".........."}, {4, 4, "....#....."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " to " << c.b);
        AGLBitmapRaw bitmap(10, 10, true);
        bitmap.DrawHorLine(2, c.a, c.b, kRed);
        EXPECT_EQ(Row(bitmap, 2, kRed), c.row);
        // The column is read after this line is drawn. Where it meets the red row at (6, 2) it
        // overwrites the pixel, so the red line does not disturb the expected string.
        bitmap.DrawVerLine(6, c.a, c.b, kGreen);
        EXPECT_EQ(Column(bitmap, 6, kGreen), c.row);
    }
    AGLBitmapRaw bitmap(10, 10, true);
    // These four lines lie one row or column outside the bitmap on each side; unlike an end that
    // sticks out, such a position is not moved to the border.
    bitmap.DrawHorLine(10, 0, 9, kRed);
    bitmap.DrawHorLine(-1, 0, 9, kRed);
    bitmap.DrawVerLine(10, 0, 9, kRed);
    bitmap.DrawVerLine(-1, 0, 9, kRed);
    bitmap.FillRect(0, 0, 9, 9, kRed);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(Row(bitmap, y, AGColor(0)), "##########");
}

// Every pixel coded by its memory index.
void FillWithIndices(AGLBitmapRaw* bitmap)
{
    // Codes start at 1 so that 0 is left for cleared pixels: in a 4 x 4 bitmap row 0 holds 1 to 4
    // and row 1 holds 5 to 8.
    for (int y = 0; y < int(bitmap->GetHeight()); ++y) {
        for (int x = 0; x < int(bitmap->GetWidth()); ++x)
            bitmap->DrawPixel(x, y, AGColor(0xFF000000u | uint32_t(y * bitmap->GetWidth() + x + 1)));
    }
}

TEST(AGLBitmapRawTests, ResizingKeepsTheBufferWhenItsByteCountStays)
{
    // Fractional sizes are rounded to whole pixels: 2.4 becomes 2 and 7.6 becomes 8.
    AGLBitmapRaw bitmap(AGSize{2.4, 7.6}, false);
    ASSERT_EQ(bitmap.GetWidth(), 2u);
    ASSERT_EQ(bitmap.GetHeight(), 8u);
    FillWithIndices(&bitmap);
    uint32_t const* before = bitmap.GetPixels();

    // The result tells whether the size changed, so asking for the present size returns false.
    EXPECT_FALSE(bitmap.Resize(2, 8, true));
    // 2 * 8 and 4 * 4 pixels both take 64 bytes, so the buffer stays and its contents with it, in
    // spite of the clear flag. The pixels keep their place in memory but not their coordinates:
    // index 2 was (0, 1) and is now (2, 0).
    EXPECT_TRUE(bitmap.Resize(4, 4, true));
    EXPECT_EQ(bitmap.GetPixels(), before);
    EXPECT_EQ(bitmap.GetByteCount(), 64u);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(bitmap.GetPixel(k % 4, k / 4), AGColor(0xFF000000u | uint32_t(k + 1))) << k;

    // A negative height counts as 0. The width is still taken over, but without area there is no
    // buffer.
    EXPECT_TRUE(bitmap.Resize(AGSize{3, -2}, true));
    EXPECT_EQ(bitmap.GetWidth(), 3u);
    EXPECT_EQ(bitmap.GetHeight(), 0u);
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
    EXPECT_TRUE(bitmap.Resize(5, 5, true));
    EXPECT_EQ(Row(bitmap, 4, AGColor(0)), "#####");
    bitmap.Clear();
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
    EXPECT_EQ(bitmap.GetByteCount(), 0u);
}

TEST(AGLBitmapRawTests, ASizeWhoseBytesOverflowTheCountIsRefused)
{
    // 70000 * 70000 * 4 is 19.6 billion bytes, far beyond a 32-bit count. A wrapped count would
    // give a buffer much too small for the stated size, so the bitmap becomes 0 x 0 instead.
    // Resize still returns true, because the size changed from 4 x 4.
    AGLBitmapRaw bitmap(4, 4, true);
    EXPECT_TRUE(bitmap.Resize(70000, 70000, true));
    EXPECT_EQ(bitmap.GetWidth(), 0u);
    EXPECT_EQ(bitmap.GetHeight(), 0u);
    EXPECT_EQ(bitmap.GetByteCount(), 0u);
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
    // Drawing goes by the actual size of 0 x 0, so these calls find every position outside and do
    // not touch the null buffer.
    bitmap.DrawPixel(69999, 69999, kRed);
    bitmap.DrawHorLine(1, 0, 69999, kRed);
}

TEST(AGLBitmapRawTests, ScrollingMovesRowsSidewaysOnly)
{
    struct Case {
        int dx;
        int dy;
        bool clear;
        char const* row;  // the row after the scroll: digits are the indices before it, 0 cleared
    };
    // A positive dx moves pixels to the right. Columns left uncovered become 0 with clear set and
    // otherwise keep their old pixels: "1234" moved by 1 gives "0123" or "1123". A dy smaller than
    // the height is ignored, but one of the full height scrolls everything out and clears all.
    Case const cases[] = {
        {1, 0, true, "0123"},  {1, 0, false, "1123"}, {-2, 0, true, "3400"}, {-2, 0, false, "3434"},
        {0, 3, true, "1234"},  {2, 3, true, "0012"},  {0, 4, true, "0000"},  {4, 0, false, "1234"},
        {-4, 0, true, "0000"}, {0, 0, true, "1234"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << (c.clear ? " clear" : ""));
        AGLBitmapRaw bitmap(4, 4, false);
        FillWithIndices(&bitmap);
        bitmap.ScrollPixels(c.dx, c.dy, c.clear);
        for (int y = 0; y < 4; ++y) {
            std::string row;
            for (int x = 0; x < 4; ++x) {
                // The mask drops the opaque alpha byte, and taking off y * 4 brings each row back
                // to the digits 1 to 4. A pixel that came from another row would give a different
                // digit.
                uint32_t const v = bitmap.GetPixel(x, y).value & 0xFFFFu;
                row += char('0' + (v == 0 ? 0 : int(v) - y * 4));
            }
            EXPECT_EQ(row, c.row) << "row " << y;
        }
    }
}

TEST(AGLBitmapRawTests, UploadedPixelsDrawInTheirColoursFirstRowAtTheBottom)
{
    // Making an image uploads a texture, which needs a current GL context, so this one comes
    // before the images.
    AGLMesaContext mesa(8, 8);
    ASSERT_TRUE(mesa.IsReady());
    AGLBitmapRaw bitmap(4, 2, true);
    bitmap.DrawHorLine(0, 0, 3, kRed);
    bitmap.DrawHorLine(1, 0, 3, kAGColorBlue);
    AGLImage const image(bitmap);
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(image.GetWidth(), 4u);
    EXPECT_EQ(image.GetHeight(), 2u);
    // 4 * 2 pixels at 4 bytes each.
    EXPECT_EQ(AGLImage::GetImageGlobalBytes(), 32);

    mesa.SharpContext(kRed).DrawImage(image, AGPoint{2, 3}, kAGAffineTransformIdentity, kAGImageQualityDefault);
    AGLPixels const pixels = mesa.Read();
    // The 4 x 2 image placed at (2, 3) covers x 2 to 6 and y 3 to 5. Row 0 is red and must appear
    // at y = 3, so an upside-down upload fails here, and so does one with red and blue exchanged.
    EXPECT_EQ(pixels.PaintedBounds(kAGNullColor), (AGRect{2, 3, 6, 5}));
    EXPECT_EQ(pixels.At(3, 3), kRed);
    EXPECT_EQ(pixels.At(3, 4), kAGColorBlue);

    AGLBitmapRaw empty;
    // A bitmap without pixels gives an image without a texture, not a texture of zero size.
    AGLImage none(empty);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetGLTexID(), kAGLNullTexID);
}

}  // namespace
