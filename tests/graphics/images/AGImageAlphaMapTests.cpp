// The alpha map of an image: the byte grid read top row first, the bounds of
// the pixels that count and their median centre, y growing upwards.

#include "graphics/images/AGImageAlphaMap.h"

#include "graphics/cairo/AGBitmap.h"
#include "graphics/images/AGImage.h"

#include "tests/graphics/support/AGImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// An image of width x height pixels, transparent but for the listed
// (column, row from the top) pixels, drawn red at the alpha given.
AGImage ImageWith(unsigned int width, unsigned int height, std::vector<std::pair<unsigned int, unsigned int>> const& at,
                  unsigned int alpha = 255)
{
    AGBitmap bitmap(width, height, kAGBitmapOptionClear);
    // Rows are listed from the top but SetPixelColor counts y from the bottom: row 0 of a 5 pixel
    // high image is set at y = 4.
    for (auto const& [column, row] : at)
        bitmap.SetPixelColor(column, height - 1 - row, AGColor::FromRGBA(alpha, 0, 0, alpha));
    return AGImage(bitmap);
}

AGImage Opaque(unsigned int width, unsigned int height)
{
    AGBitmap bitmap(width, height, kAGBitmapOptionClear);
    bitmap.ClearPixels(kAGColorGreen);
    return AGImage(bitmap);
}

TEST(AGImageAlphaMapTests, BoundsAndCentreOfWhatIsDrawn)
{
    struct Case {
        char const* what;
        AGImage image;
        unsigned int width, height;
        AGRect bounds;
        AGPoint centre;
    };
    // A pixel stands for the point (column, height - row), and the bounds hold the outermost such
    // points, so one pixel gives a rectangle without extent. In the opaque 4 x 3 image, rows 0 to
    // 2 become y 3 to 1, and the median row 1 gives a centre at y = 2. The faint case shows that
    // an alpha of 1 already counts.
    Case const cases[] = {
        {"opaque 4 x 3", Opaque(4, 3), 4, 3, {0, 1, 3, 3}, {1.5, 2}},
        {"one pixel at column 2, row 0 of 5 x 5", ImageWith(5, 5, {{2, 0}}), 5, 5, {2, 5, 2, 5}, {2, 5}},
        // Columns 0, 0, 0, 3 and rows 0, 1, 2, 2: medians 0 and 1.5.
        {"an L of four", ImageWith(4, 4, {{0, 0}, {0, 1}, {0, 2}, {3, 2}}), 4, 4, {0, 2, 3, 4}, {0, 2.5}},
        // Columns 1, 4, 4 and rows 1, 3, 4: medians 4 and 3.
        {"three scattered, faint", ImageWith(6, 5, {{4, 3}, {1, 1}, {4, 4}}, 1), 6, 5, {1, 1, 4, 4}, {4, 2}},
        {"nothing drawn", ImageWith(3, 2, {}), 3, 2, kAGNullRect, kAGNullPoint},
        {"no image", AGImage(), 0, 0, kAGNullRect, kAGNullPoint},
    };
    for (Case const& c : cases) {
        AGImageAlphaMap const map(c.image);
        EXPECT_EQ(map.GetWidth(), c.width) << c.what;
        EXPECT_EQ(map.GetHeight(), c.height) << c.what;
        // The grid keeps its full size when nothing is drawn: the empty 3 x 2 image still has 6
        // entries. It is empty for a null image.
        EXPECT_EQ(map.GetData().size(), size_t(c.width) * c.height) << c.what;
        EXPECT_EQ(map.GetRealBounds(), c.bounds) << c.what;
        EXPECT_EQ(map.GetRealCenter(), c.centre) << c.what;
    }
}

TEST(AGImageAlphaMapTests, PixelsStandForPointsWithYUp)
{
    AGImageAlphaMap map(ImageWith(5, 5, {{2, 0}, {4, 4}}, 128));
    EXPECT_EQ(map.GetData()[2], 128);  // top row first
    struct Case {
        unsigned int x, y;
        uint8_t alpha;
    };
    // The two drawn pixels are rows 0 and 4, so y is 5 and 1. Points at y = 0, y = 6 and x = 5 lie
    // just outside the grid and must read as 0; (2, 4) and (0, 3) lie inside but are transparent.
    Case const cases[] = {
        {2, 5, 128}, {4, 1, 128}, {2, 0, 0}, {2, 4, 0}, {5, 1, 0}, {4, 6, 0}, {0, 3, 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(map.GetPixel(c.x, c.y), c.alpha) << c.x << ", " << c.y;

    AGImageAlphaMap copy = map;
    map.Clear();
    EXPECT_EQ(map.GetPixel(2, 5), 0);
    EXPECT_EQ(map.GetWidth(), 0u);
    EXPECT_EQ(map.GetRealBounds(), kAGNullRect);
    // The copy holds its own grid, so clearing the source must not reach it.
    EXPECT_EQ(copy.GetPixel(2, 5), 128);
    EXPECT_EQ(kAGNullImageAlphaMap.GetData().size(), 0u);
}

TEST(AGImageAlphaMapTests, ImagesWithoutAlphaAreOpaque)
{
    // An array and not a pointer to the literal, because mkdtemp writes the folder's final name
    // over the X characters.
    char folder[] = "/tmp/orvel-alpha-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string const path = std::string(folder) + "/plain.jpg";
    ASSERT_TRUE(WriteFixtureJPEG(path, MakeFixtureImage(6, 4)));
    AGImage image;
    ASSERT_TRUE(image.SetupFromFile(AKFilePath(path.c_str())));
    // The folder goes before the map is built, so the loaded image must no longer need its file.
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());

    AGImageAlphaMap const map(image);
    // Stops the test on a wrong size, since the loop below would pass over an empty grid without
    // checking anything.
    ASSERT_EQ(map.GetData().size(), 24u);
    for (uint8_t alpha : map.GetData())
        EXPECT_EQ(alpha, 255);
    // Columns 0 to 5 give x directly; rows 0 to 3 of a height of 4 give y from 4 down to 1.
    EXPECT_EQ(map.GetRealBounds(), (AGRect{0, 1, 5, 4}));
}

}  // namespace
