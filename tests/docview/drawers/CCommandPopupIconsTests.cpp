// The command popup's eight icons, drawn here with the graphics layer once:
// the committed "ButPopup*.png" files of the resources folder must be what
// this drawing makes (ORVEL_DRAW_DOCVIEW_IMAGES=<folder> writes them there
// instead). Each is a white pictogram on a transparent ground, for the
// popup's blue box, and no two are alike.

#include "foundation/files/AKFilePath.h"
#include "graphics/brushes/AGBrush.h"
#include "graphics/brushes/AGPen.h"
#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/images/AGImage.h"

#include "tests/graphics/support/AGImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Drawn at the hovered size, so that the enlarged icon stays sharp.
constexpr unsigned int kSide = 48;

constexpr AGColor kInk = AGColor::FromRGBA(255, 255, 255);
constexpr AGColor kShade = AGColor::FromRGBA(255, 255, 255, 110);
constexpr AGColor kAccent = AGColor::FromRGBA(255, 196, 64);

AGContext Paint(AGContext const& context, bool filled, AGColor fill, double width, AGColor line = kInk)
{
    AGContext copy(context);
    copy.brush = filled ? AGBrush(kAGBrushStyleSolid, fill, fill) : AGBrush();
    copy.pen = width > 0.0 ? AGPen(kAGBrushStyleSolid, line, line, width, kAGPenSizeModeAbsolute) : AGPen();
    return copy;
}

void Polygon(AGContext const& context, AGColor colour, std::initializer_list<AGPoint> points)
{
    AGPointArray array;
    for (AGPoint const& p : points)
        array.Push(p);
    Paint(context, true, colour, 0.0).DrawLines(array, true);
}

void Stroke(AGContext const& context, double width, std::initializer_list<AGPoint> points, AGColor colour = kInk)
{
    AGPointArray array;
    for (AGPoint const& p : points)
        array.Push(p);
    Paint(context, false, colour, width, colour).DrawLines(array, false);
}

// A sheet of paper with a folded corner, its lower left at (x, y).
void Sheet(AGContext const& context, double x, double y, double w, double h, bool filled)
{
    double const fold = 7.0;
    AGPointArray outline;
    for (AGPoint const& p : {AGPoint{x, y}, AGPoint{x + w, y}, AGPoint{x + w, y + h - fold},
                             AGPoint{x + w - fold, y + h}, AGPoint{x, y + h}})
        outline.Push(p);
    Paint(context, true, filled ? kInk : AGColor::FromRGBA(60, 60, 140, 255), 2.5).DrawLines(outline, true);
}

// Delete: a bin with its lid, three ribs.
void DrawDelete(AGContext const& c)
{
    Paint(c, true, kInk, 0.0).DrawRect(AGRect{10, 36, 38, 39});
    Paint(c, true, kInk, 0.0).DrawRect(AGRect{19, 39, 29, 42});
    Polygon(c, kInk, {AGPoint{12, 33}, AGPoint{36, 33}, AGPoint{33, 6}, AGPoint{15, 6}});
    AGColor const groove = AGColor::FromRGBA(60, 60, 140, 255);
    for (double x : {19.0, 24.0, 29.0})
        Stroke(c, 2.0, {AGPoint{x, 28}, AGPoint{x, 11}}, groove);
}

// Cut: scissors, two rings and crossed blades.
void DrawCut(AGContext const& c)
{
    Stroke(c, 3.0, {AGPoint{15, 17}, AGPoint{34, 43}});
    Stroke(c, 3.0, {AGPoint{33, 17}, AGPoint{14, 43}});
    Paint(c, false, kInk, 3.0).DrawEllipseInRect(AGRect{6, 4, 20, 18});
    Paint(c, false, kInk, 3.0).DrawEllipseInRect(AGRect{28, 4, 42, 18});
    Paint(c, true, kInk, 0.0).DrawEllipseInRect(AGRect{22, 28, 26, 32});
}

// Copy: two outlined sheets, one over the other.
void DrawCopy(AGContext const& c)
{
    Sheet(c, 8, 14, 22, 28, false);
    Sheet(c, 18, 5, 22, 28, false);
}

// Paste in: a clipboard with a sheet on it and an arrow going in.
void DrawPaste(AGContext const& c)
{
    Paint(c, false, kInk, 3.0).DrawRoundedRect(AGRect{8, 4, 34, 40}, 0.15);
    Paint(c, true, kInk, 0.0).DrawRoundedRect(AGRect{15, 37, 27, 44}, 0.3);
    Sheet(c, 22, 4, 20, 24, true);
    Stroke(c, 3.0, {AGPoint{32, 44}, AGPoint{32, 32}}, kAccent);
    Polygon(c, kAccent, {AGPoint{26, 33}, AGPoint{38, 33}, AGPoint{32, 26}});
}

// Duplicate: one sheet and its filled twin beside it, with a plus.
void DrawDuplicate(AGContext const& c)
{
    Sheet(c, 4, 12, 18, 26, true);
    Sheet(c, 26, 12, 18, 26, true);
    Paint(c, true, kAccent, 0.0).DrawRect(AGRect{21, 2, 27, 14});
    Paint(c, true, kAccent, 0.0).DrawRect(AGRect{18, 5, 30, 11});
}

// Add in: a ring with a plus, a head joining its host.
void DrawAddSub(AGContext const& c)
{
    Paint(c, false, kInk, 3.0).DrawEllipseInRect(AGRect{5, 5, 43, 43});
    Paint(c, true, kInk, 0.0).DrawRect(AGRect{21.5, 12, 26.5, 36});
    Paint(c, true, kInk, 0.0).DrawRect(AGRect{12, 21.5, 36, 26.5});
}

// Bounce: a waveform pouring down into a sound file (an arrow onto a tray).
void DrawBounce(AGContext const& c)
{
    AGPointArray wave;
    for (int i = 0; i <= 32; ++i) {
        double const x = 8.0 + i;
        wave.Push(AGPoint{x, 38.0 + 6.0 * std::sin(i * 0.8) * std::sin(M_PI * i / 32.0)});
    }
    Paint(c, false, kInk, 2.0).DrawLines(wave, false);
    Paint(c, true, kAccent, 0.0).DrawRect(AGRect{21.5, 16, 26.5, 30});
    Polygon(c, kAccent, {AGPoint{15, 18}, AGPoint{33, 18}, AGPoint{24, 8}});
    Stroke(c, 3.0, {AGPoint{7, 14}, AGPoint{7, 4}, AGPoint{41, 4}, AGPoint{41, 14}});
}

// To fit: four corners pointing out of a frame, the sequence filling the view.
void DrawSeqToFit(AGContext const& c)
{
    Paint(c, true, kShade, 0.0).DrawRect(AGRect{15, 17, 33, 31});
    Paint(c, false, kInk, 2.0).DrawRect(AGRect{15, 17, 33, 31});
    for (int sx : {-1, 1}) {
        for (int sy : {-1, 1}) {
            double const x = 24 + sx * 19.0, y = 24 + sy * 19.0;
            Polygon(c, kInk, {AGPoint{x, y}, AGPoint{x - sx * 11.0, y}, AGPoint{x, y - sy * 11.0}});
            Stroke(c, 3.0, {AGPoint{x - sx * 4.0, y - sy * 4.0}, AGPoint{24 + sx * 11.0, 24 + sy * 9.0}});
        }
    }
}

struct PopupIcon {
    char const* name;
    std::function<void(AGContext const&)> draw;
};

std::vector<PopupIcon> const& PopupIcons()
{
    static std::vector<PopupIcon> const icons = {
        {"ButPopupDelete.png", DrawDelete},       {"ButPopupCut.png", DrawCut},
        {"ButPopupCopy.png", DrawCopy},           {"ButPopupPaste.png", DrawPaste},
        {"ButPopupDuplicate.png", DrawDuplicate}, {"ButPopupAddSub.png", DrawAddSub},
        {"ButPopupBounce.png", DrawBounce},       {"ButPopupSeqToFit.png", DrawSeqToFit},
    };
    return icons;
}

std::string Resources() { return std::string(std::getenv("ORVEL_TEST_DATA")) + "/../../resources"; }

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

TEST(CCommandPopupIcons, TheCommittedIconsAreTheDrawingOfTheGraphicsLayerAndAllDiffer)
{
    ASSERT_NE(std::getenv("ORVEL_TEST_DATA"), nullptr) << "run through ctest, which says where the sources are";
    char const* drawInto = std::getenv("ORVEL_DRAW_DOCVIEW_IMAGES");
    std::vector<std::vector<unsigned int>> alphas;
    for (PopupIcon const& icon : PopupIcons()) {
        AGBitmap drawn(kSide, kSide, kAGBitmapOptionClear);
        ASSERT_TRUE(drawn.HasPixels());
        icon.draw(drawn.GetContextOfBitmap());
        if (drawInto != nullptr && drawInto[0] != '\0') {
            EXPECT_TRUE(WriteFixturePNG(std::string(drawInto) + "/" + icon.name, ToFileImage(drawn))) << icon.name;
            continue;
        }
        AGImage committed;
        ASSERT_TRUE(committed.SetupFromFile(AKFilePath((Resources() + "/" + icon.name).c_str()))) << icon.name;
        AGBitmap const read(committed, kAGBitmapOptionClear);
        ASSERT_EQ(read.GetWidth(), kSide) << icon.name;
        ASSERT_EQ(read.GetHeight(), kSide) << icon.name;
        unsigned int inked = 0;
        std::vector<unsigned int> alpha;
        for (unsigned int y = 0; y < kSide; ++y) {
            for (unsigned int x = 0; x < kSide; ++x) {
                AGColor const a = drawn.GetPixelColor(x, y);
                AGColor const b = read.GetPixelColor(x, y);
                inked += a.GetAlpha() != 0 ? 1 : 0;
                alpha.push_back(a.GetAlpha());
                ASSERT_LE(std::abs(int(a.GetAlpha()) - int(b.GetAlpha())), 1) << icon.name << " at " << x << "," << y;
                ASSERT_LE(std::abs(int(a.GetRed()) - int(b.GetRed())), 3) << icon.name << " at " << x << "," << y;
                ASSERT_LE(std::abs(int(a.GetBlue()) - int(b.GetBlue())), 3) << icon.name << " at " << x << "," << y;
            }
        }
        EXPECT_GT(inked, 250u) << icon.name << " shows something";
        EXPECT_LT(inked, kSide * kSide * 3 / 4) << icon.name << " keeps a transparent ground";
        alphas.push_back(alpha);
    }
    // Said at a glance: any two icons differ in a good part of their shape.
    for (std::size_t i = 0; i < alphas.size(); ++i) {
        for (std::size_t j = i + 1; j < alphas.size(); ++j) {
            unsigned int differing = 0;
            for (std::size_t k = 0; k < alphas[i].size(); ++k)
                differing += std::abs(int(alphas[i][k]) - int(alphas[j][k])) > 128 ? 1 : 0;
            EXPECT_GT(differing, 150u) << PopupIcons()[i].name << " looks like " << PopupIcons()[j].name;
        }
    }
}
