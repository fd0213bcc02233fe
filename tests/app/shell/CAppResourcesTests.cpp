// The application's images and menu titles. The 16 images of the resources
// folder are drawn here with the graphics layer, once: the committed files
// must be what this drawing makes (ORVEL_DRAW_APP_IMAGES=<folder> writes
// them there instead). Loading reads all 16; a missing one stays the null
// image while the others load.

#include "app/shell/CAppResources.h"
#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/images/AGGraphicsMgr.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedResources.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The drawing test allows a channel to differ by 3 at most, so a larger change to a colour here
// needs the committed files written again. The red 230 and green 120 of the bypass-on orange are
// also written out as numbers in the loading test.
constexpr AGColor kInk = AGColor::FromRGBA(64, 64, 64);
constexpr AGColor kPaper = AGColor::FromRGBA(255, 255, 255);
constexpr AGColor kFrame = AGColor::FromRGBA(120, 120, 120);
constexpr AGColor kBypassOn = AGColor::FromRGBA(230, 120, 30);
constexpr AGColor kFolder = AGColor::FromRGBA(110, 160, 215);
constexpr AGColor kFolderFront = AGColor::FromRGBA(150, 195, 240);
constexpr AGColor kCheck = AGColor::FromRGBA(40, 150, 60);

// A copy of the context that fills with one colour and strokes with
// another (kAGBrushStyleNone: nothing).
AGContext Paint(AGContext const& context, AGColor fill, bool filled, AGColor line, double width)
{
    // The brush and pen are set on a copy, so the caller's context keeps its own and one shape's
    // colours never carry over to the next. The copy still draws into the same bitmap.
    AGContext copy(context);
    copy.brush = filled ? AGBrush(kAGBrushStyleSolid, fill, fill) : AGBrush();
    copy.pen = width > 0.0 ? AGPen(kAGBrushStyleSolid, line, line, width, kAGPenSizeModeAbsolute) : AGPen();
    return copy;
}

// Fills the closed polygon through the points. The pen width of 0 gives no outline, so the shape
// ends exactly at its points and does not grow by half a stroke.
void Fill(AGContext const& context, AGColor colour, std::initializer_list<AGPoint> points)
{
    AGPointArray array;
    for (AGPoint const& p : points)
        array.Push(p);
    Paint(context, colour, true, colour, 0.0).DrawLines(array, true);
}

void Line(AGContext const& context, AGColor colour, double width, AGPoint a, AGPoint b)
{
    Paint(context, colour, false, colour, width).DrawSegment(a, b);
}

// A power sign centred at (x, y).
void PowerSign(AGContext const& context, AGColor colour, double x, double y)
{
    Paint(context, colour, false, colour, 1.6).DrawEllipseInRect(AGRect{x - 5, y - 5, x + 5, y + 5});
    // The gap at the top of the circle, then the bar through it.
    Fill(context, AGColor(0), {{x - 2.5, y + 1}, {x + 2.5, y + 1}, {x + 2.5, y + 6}, {x - 2.5, y + 6}});
    // The bar runs from just below the centre to 1.5 above the circle's outline. With y = 9 it
    // spans 8.5 to 15.5, still under the button frame's upper edge at 16.5.
    Line(context, colour, 1.6, {x, y - 0.5}, {x, y + 6.5});
}

// The value of open goes from 0 (shut) to 1 (fully open) and moves only the front flap; the back
// keeps its shape. Coordinates grow upwards, as in all these drawings.
void Folder(AGContext const& context, double open, bool checked)
{
    Fill(context, kFolder, {{1, 2}, {1, 13}, {6, 13}, {7, 11.5}, {15, 11.5}, {15, 2}});
    // The front flap leans forward as the folder opens.
    double const top = 10.0 - 2.0 * open;
    // At open = 0.5 top is 9, and the flap's corners are (1, 2), (14, 2), (15, 9) and (2.25, 9).
    // At 0 it is an upright rectangle up to 10, so the back shows above it in every state.
    Fill(context, kFolderFront, {{1, 2}, {15 - 2.0 * open, 2}, {15, top}, {1 + 2.5 * open, top}});
    if (checked) {
        // The tick needs its own copy because the line cap is set on the pen, which the Line
        // helper does not offer.
        AGContext copy = Paint(context, kCheck, false, kCheck, 2.0);
        copy.pen.SetLineCap(kAGPenLineCapSquare);
        AGPointArray tick;
        tick.Push(AGPoint{5, 7});
        tick.Push(AGPoint{7.5, 4.5});
        tick.Push(AGPoint{12, 10});
        // The path is left open: closing it would join (12, 10) back to (5, 7) and turn the tick
        // into a triangle.
        copy.DrawLines(tick, false);
    }
}

// One picture: its file name in the resources folder, its size in pixels, and the function that
// draws it on a cleared bitmap of that size.
struct AppImage {
    char const* name;
    unsigned int width;
    unsigned int height;
    std::function<void(AGContext const&)> draw;
};

// Built at the first call and then shared by both tests: one draws each entry, the other uses only
// the names to copy the files. A new picture also needs the count of 16 in the drawing test
// raised.
std::vector<AppImage> const& AppImages()
{
    static std::vector<AppImage> const sImages = {
        {"GenericMinus.png", 20, 20,
         [](AGContext const& c) {
             Fill(c, kInk, {{4, 9}, {16, 9}, {16, 11}, {4, 11}});
         }},
        {"GenericPlus.png", 20, 20,
         [](AGContext const& c) {
             Fill(c, kInk, {{4, 9}, {16, 9}, {16, 11}, {4, 11}});
             Fill(c, kInk, {{9, 4}, {11, 4}, {11, 16}, {9, 16}});
         }},
        {"InspWindClose.png", 16, 16,
         [](AGContext const& c) {
             Paint(c, kFrame, true, kFrame, 0).DrawEllipseInRect(AGRect{1, 1, 15, 15});
             Line(c, kPaper, 1.8, {5, 5}, {11, 11});
             Line(c, kPaper, 1.8, {5, 11}, {11, 5});
         }},
        {"InspWindReveal.png", 16, 16,
         [](AGContext const& c) {
             Paint(c, kFrame, true, kFrame, 0).DrawEllipseInRect(AGRect{1, 1, 15, 15});
             // The shaft stops at (10.5, 10.5), already inside the arrowhead but short of its
             // corner at (11.5, 11.5), so its blunt end does not stick out past the point.
             Line(c, kPaper, 1.8, {5, 5}, {10.5, 10.5});
             Fill(c, kPaper, {{7, 11.5}, {11.5, 11.5}, {11.5, 7}});
         }},
        {"PlugWindPrev.png", 20, 20,
         [](AGContext const& c) {
             Fill(c, kInk, {{5, 10}, {14, 4}, {14, 16}});
         }},
        {"PlugWindNext.png", 20, 20,
         [](AGContext const& c) {
             // The Prev triangle mirrored about the middle of the 20 pixel width: x = 5 becomes 15
             // and 14 becomes 6.
             Fill(c, kInk, {{15, 10}, {6, 4}, {6, 16}});
         }},
        {"PlugWindHold.png", 20, 20,
         [](AGContext const& c) {
             // A drawing pin: head, collar and point.
             Paint(c, kInk, true, kInk, 0).DrawEllipseInRect(AGRect{6, 11, 14, 17});
             Fill(c, kInk, {{7.5, 9}, {12.5, 9}, {11.5, 12}, {8.5, 12}});
             Line(c, kInk, 1.4, {10, 9}, {10, 3});
         }},
        {"PlugWindReveal.png", 20, 20,
         [](AGContext const& c) {
             // A window with an arrow pointing out of it.
             Paint(c, kInk, false, kInk, 1.4).DrawRect(AGRect{3.5, 3.5, 13.5, 13.5});
             Line(c, kInk, 1.6, {9, 9}, {15, 15});
             Fill(c, kInk, {{11, 17}, {17, 17}, {17, 11}});
         }},
        {"PlugWindBypass0.png", 60, 18,
         [](AGContext const& c) {
             // A stroke 1 wide centred on 1.5 covers exactly the pixels from 1 to 2, which keeps
             // the frame sharp. The outermost row and column stay clear, as the test's check for a
             // transparent ground needs.
             Paint(c, kPaper, true, kFrame, 1.0).DrawRoundedRect(AGRect{1.5, 1.5, 58.5, 16.5}, 1.0);
             PowerSign(c, kInk, 30, 9);
         }},
        {"PlugWindBypass1.png", 60, 18,
         [](AGContext const& c) {
             Paint(c, kBypassOn, true, kFrame, 1.0).DrawRoundedRect(AGRect{1.5, 1.5, 58.5, 16.5}, 1.0);
             PowerSign(c, kPaper, 30, 9);
         }},
        {"PlugWindPresets.png", 60, 18,
         [](AGContext const& c) {
             Paint(c, kPaper, true, kFrame, 1.0).DrawRoundedRect(AGRect{1.5, 1.5, 58.5, 16.5}, 1.0);
             // Three list rows, each a dot from 22 to 24 and a bar from 26 to 38. Together they
             // span 22 to 38, centred on 30, the middle of the picture.
             for (double y : {5.0, 9.0, 13.0}) {
                 Fill(c, kInk, {{22, y - 0.8}, {24, y - 0.8}, {24, y + 0.8}, {22, y + 0.8}});
                 Fill(c, kInk, {{26, y - 0.8}, {38, y - 0.8}, {38, y + 0.8}, {26, y + 0.8}});
             }
         }},
        {"FolderClosed.png", 16, 16, [](AGContext const& c) { Folder(c, 0.0, false); }},
        {"FolderClosedCK.png", 16, 16, [](AGContext const& c) { Folder(c, 0.0, true); }},
        {"FolderOpened.png", 16, 16, [](AGContext const& c) { Folder(c, 1.0, false); }},
        {"FolderOpenedCK.png", 16, 16, [](AGContext const& c) { Folder(c, 1.0, true); }},
        {"FolderOpening.png", 16, 16, [](AGContext const& c) { Folder(c, 0.5, false); }},
    };
    return sImages;
}

// Normalising works on the text of the path alone and leaves an empty path empty, so the tests can
// still detect that no folder was given.
fs::path RepositoryResources() { return fs::path(ShippedResourcesFolder()).lexically_normal(); }

// googletest sets environments up in the order they were registered and tears them down in
// reverse. The graphics layer is therefore up before the toolkit environment registered after it,
// and goes down later.
class GraphicsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { AGGraphicsMgr::Initialize(0x107); }
    void TearDown() override { AGGraphicsMgr::Terminate(); }
};

::testing::Environment* const kGraphics = ::testing::AddGlobalTestEnvironment(new GraphicsEnvironment());
::testing::Environment* const kToolkit = ::testing::AddGlobalTestEnvironment(new JCWindowTestEnvironment());

// The bitmap as a toolkit image (straight alpha, rows from the top). The
// graphics layer writes its files without alpha; these pictures need it, so
// the toolkit writes them.
juce::Image ToToolkitImage(AGBitmap const& bitmap)
{
    int const width = int(bitmap.GetWidth()), height = int(bitmap.GetHeight());
    juce::Image image(juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The bitmap counts its rows from the bottom and the toolkit from the top: in a
            // picture 16 high, row 0 here reads row 15 there.
            uint32_t const v = bitmap.GetPixelColor(unsigned(x), unsigned(height - 1 - y)).value;
            unsigned int const a = v >> 24;
            // Undoes the premultiplied alpha, rounding to nearest: c = 60 at a = 128 gives (15300
            // + 64) / 128 = 120. Alpha 0 is taken first to avoid dividing by zero, and the cap
            // keeps a channel slightly above its alpha from wrapping round in 8 bits.
            auto straight = [a](unsigned int c) {
                return juce::uint8(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a));
            };
            // Red sits in the lowest byte of the pixel value, then green and blue, with alpha on
            // top.
            image.setPixelAt(x, y,
                             juce::Colour(straight(v & 0xFF), straight((v >> 8) & 0xFF), straight((v >> 16) & 0xFF),
                                          juce::uint8(a)));
        }
    }
    return image;
}

TEST(CAppResourcesImages, TheCommittedImagesAreTheDrawingOfTheGraphicsLayer)
{
    JC_SKIP_WITHOUT_DISPLAY();
    fs::path const resources = RepositoryResources();
    ASSERT_FALSE(resources.empty()) << "run through ctest, which says where the sources are";
    // Unset or empty means compare; any other value makes the loop write the files and skip the
    // comparison.
    char const* drawInto = std::getenv("ORVEL_DRAW_APP_IMAGES");
    ASSERT_EQ(AppImages().size(), 16u);
    for (AppImage const& image : AppImages()) {
        AGBitmap bitmap(image.width, image.height, kAGBitmapOptionClear);
        ASSERT_TRUE(bitmap.HasPixels()) << image.name;
        image.draw(bitmap.GetContextOfBitmap());
        juce::Image const drawn = ToToolkitImage(bitmap);
        if (drawInto != nullptr && drawInto[0] != '\0') {
            juce::File const target = juce::File(drawInto).getChildFile(image.name);
            // The toolkit's file stream appends to an existing file, so the old picture must go
            // first or the new one would land behind it.
            target.deleteFile();
            juce::FileOutputStream stream(target);
            EXPECT_TRUE(stream.openedOk() && juce::PNGImageFormat().writeImageToStream(drawn, stream)) << image.name;
            continue;
        }
        juce::Image const committed = juce::ImageFileFormat::loadFrom(juce::File((resources / image.name).string()));
        ASSERT_TRUE(committed.isValid()) << image.name;
        ASSERT_EQ(committed.getWidth(), int(image.width)) << image.name;
        ASSERT_EQ(committed.getHeight(), int(image.height)) << image.name;
        // Counted on the drawing, not on the file, so a blank drawing cannot pass by matching a
        // blank file.
        int inked = 0;
        for (int y = 0; y < committed.getHeight(); ++y) {
            for (int x = 0; x < committed.getWidth(); ++x) {
                juce::Colour const a = drawn.getPixelAt(x, y), b = committed.getPixelAt(x, y);
                inked += a.getAlpha() != 0 ? 1 : 0;
                ASSERT_LE(std::abs(int(a.getAlpha()) - int(b.getAlpha())), 1) << image.name << " at " << x << ", " << y;
                // Colour means little in nearly clear pixels: at alpha 10, one step of a
                // premultiplied channel moves the straight value by about 25. Only their alpha is
                // compared.
                if (a.getAlpha() < 16)
                    continue;
                for (auto channel : {&juce::Colour::getRed, &juce::Colour::getGreen, &juce::Colour::getBlue})
                    ASSERT_LE(std::abs(int((a.*channel)()) - int((b.*channel)())), 3)
                        << image.name << " at " << x << ", " << y;
            }
        }
        EXPECT_GT(inked, 16) << image.name << " shows something";
        EXPECT_LT(inked, int(image.width * image.height)) << image.name << " keeps a transparent ground";
    }
}

TEST(CAppResourcesImages, LoadingReadsEveryImageAndLeavesAMissingOneNull)
{
    JC_SKIP_WITHOUT_DISPLAY();
    fs::path const resources = RepositoryResources();
    ASSERT_FALSE(resources.empty()) << "run through ctest, which says where the sources are";
    // The resources folder is fixed at its first use in a process: a copy
    // without one image.
    SoundFixtures::TempFolder folder;
    for (AppImage const& image : AppImages()) {
        if (std::string(image.name) != "InspWindReveal.png")
            fs::copy_file(resources / image.name, fs::path(folder.Path()) / image.name);
    }
    // Must come before Initialize, which would otherwise settle on another folder.
    setenv("ORVEL_RESOURCES_DIR", folder.Path().c_str(), 1);
    {
        LogCapture log;
        CAppResources::Initialize();
        // Exactly one line: the missing picture is reported once and the 15 others load without a
        // word. Asserting the count also guards the index below.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("InspWindReveal.png"), std::string::npos) << log.Lines()[0];
    }
    // Pointers to the globals rather than copies, so the same list shows their state after loading
    // and again after Terminate. The picture left out is not in it and is checked by itself.
    juce::Image const* const images[] = {
        &kJCImage_GenericMinus,    &kJCImage_GenericPlus,     &kJCImage_InspWindClose,  &kJCImage_PlugWindPrev,
        &kJCImage_PlugWindNext,    &kJCImage_PlugWindHold,    &kJCImage_PlugWindReveal, &kJCImage_PlugWindBypass0,
        &kJCImage_PlugWindBypass1, &kJCImage_PlugWindPresets, &kJCImage_FolderClosed,   &kJCImage_FolderClosedCK,
        &kJCImage_FolderOpened,    &kJCImage_FolderOpenedCK,  &kJCImage_FolderOpening,
    };
    for (juce::Image const* image : images)
        EXPECT_TRUE(image->isValid());
    EXPECT_FALSE(kJCImage_InspWindReveal.isValid());
    EXPECT_EQ(kJCImage_PlugWindBypass1.getWidth(), 60);
    EXPECT_EQ(kJCImage_PlugWindBypass1.getHeight(), 18);
    // The drawn pixels arrive: the bypass-on picture is orange at its middle
    // left.
    juce::Colour const on = kJCImage_PlugWindBypass1.getPixelAt(10, 9);
    // Compared exactly: the point (10, 9) lies in the opaque fill, clear of the frame and of the
    // power sign, which starts near x = 24, so no edge blending touches it.
    EXPECT_EQ(on.getRed(), 230);
    EXPECT_EQ(on.getGreen(), 120);

    EXPECT_EQ(std::string(kStrMenu_File), "File");
    EXPECT_EQ(std::string(kStrMenu_Help), "Help");
    // Terminate has to put the globals back to null images, which the loop below reads through the
    // same pointers.
    CAppResources::Terminate();
    for (juce::Image const* image : images)
        EXPECT_FALSE(image->isValid());
}

}  // namespace
