// Drawing text through the context: fill with the brush and outline with the
// pen, upright glyphs on the baseline, alignment by ink for one line and by
// width for several, line breaks, labels, underline, transforms, clip and
// opacity; and glyph outlines in paths.

#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/paths/AGPathGeneric.h"
#include "graphics/paths/AGPathGenericLow.h"
#include "graphics/text/AGFont.h"
#include "graphics/text/AGGraphicsLowText.h"
#include "graphics/text/AGGlyphOutlineSink.h"
#include "graphics/text/AGNativeFont.h"

#include "tests/graphics/support/AGPixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Draws text into small bitmaps and judges the pixels, mostly by comparing them with a second
// picture made by a simpler route: a left-aligned twin, filled outlines, or each line drawn alone.
// Render clears a bitmap and passes a context with a red brush to a Drawing; the counting helpers
// reduce the result to numbers, and InkOf gets expected positions from the outline builder without
// drawing. The y axis grows upwards and anchors lie on the baseline. A Drawing gets a const
// context, so one that changes the brush, pen, clip or transform works on a copy.
typedef std::function<void(AGContext const&)> Drawing;

AKUniChars Units(std::initializer_list<unsigned short> units) { return AKUniChars(units); }

// The drawing on a cleared bitmap, through a context with a red brush.
std::unique_ptr<AGBitmap> Render(unsigned int width, unsigned int height, Drawing const& draw, bool antiAlias = true)
{
    // The bitmap is on the heap and the context is a local, so the context is gone before the
    // caller reads the pixels.
    auto bitmap = std::make_unique<AGBitmap>(width, height, kAGBitmapOptionClear);
    AGContext context = bitmap->GetContextOfBitmap();
    // The options are replaced as a whole. Without anti-aliasing edges are hard, which the tests
    // that count runs or compare exact bounds rely on.
    context.options = antiAlias ? kAGContextOptionAntiAlias : 0;
    context.brush.SetStyleSolid(kProbeRed);
    draw(context);
    return bitmap;
}

// The pixels whose alpha differs by more than the tolerance (0: any
// difference of colour).
unsigned int DifferentPixels(AGBitmapBase const& a, AGBitmapBase const& b, int alphaTolerance = 0)
{
    unsigned int n = 0;
    for (unsigned int y = 0; y < a.GetHeight(); ++y) {
        for (unsigned int x = 0; x < a.GetWidth(); ++x) {
            AGColor const ca = a.GetPixelColor(x, y), cb = b.GetPixelColor(x, y);
            // With tolerance 0 the whole colour counts; otherwise only alpha does, and a
            // difference equal to the tolerance still passes, so 96 accepts 96 and counts 97. Both
            // bitmaps must have the same size, since the loops follow the first one only.
            if (alphaTolerance == 0)
                n += ca != cb ? 1 : 0;
            else
                n += std::abs(int(ca.GetAlpha()) - int(cb.GetAlpha())) > alphaTolerance ? 1 : 0;
        }
    }
    return n;
}

unsigned int PaintedPixels(AGBitmapBase const& bitmap)
{
    // Whatever is not exactly the clear colour counts as painted, faint anti-aliased edges
    // included.
    return bitmap.GetWidth() * bitmap.GetHeight() - CountPixels(bitmap, kProbeClear);
}

class TextDrawTest : public ::testing::Test
{
protected:
    void SetUp() override { AGFont::LowInitialize(0x07); }
    void TearDown() override { AGFont::LowTerminate(); }

    // gtest builds the fixture object before it calls SetUp, so this font is made while the
    // machinery is stopped and gets its native font from the start.
    AGFont fFont{AKString("Lucida Grande"), 24};
};

// The ink box of a text laid out from a point, as the outline builder sees it.
AGRect InkOf(AKUniChars const& text, AGFont const& font, AGPoint point, AGTextAlignment alignment)
{
    AGRect ink;
    // The null path asks for the ink box alone. EXPECT is used because an ASSERT returns without a
    // value and does not compile in a function that returns one.
    EXPECT_TRUE(AGGraphicsLow::_LowAGNativePathAddUText(nullptr, &ink, point, text, font, alignment));
    return ink;
}

AKUniChars UnitsOf(char const* text) { return AKUniStringFromAsciiString(AKString(text)); }

AGPen SolidPen(AGColor color, double width)
{
    AGPen pen;
    pen.SetStyleSolid(color, width, kAGPenSizeModeAbsolute);
    return pen;
}

// The lengths of the runs of painted pixels along row y.
std::vector<unsigned int> RunsOfRow(AGBitmapBase const& bitmap, unsigned int y)
{
    std::vector<unsigned int> runs;
    unsigned int run = 0;
    // The loop goes one column past the right edge, where painted is false, so a run that touches
    // the edge is closed too: in a row 5 wide with columns 3 and 4 painted, the step at x = 5
    // stores the 2. The width test comes first in the condition and keeps that step from reading a
    // pixel outside.
    for (unsigned int x = 0; x <= bitmap.GetWidth(); ++x) {
        bool const painted = x < bitmap.GetWidth() && bitmap.GetPixelColor(x, y).GetAlpha() != 0;
        if (painted) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    return runs;
}

TEST_F(TextDrawTest, BrushFillsGlyphsPenOutlinesThemAtItsWidth)
{
    // A capital I of 150 points is one upright stem about 15 pixels wide.
    AGFont const tall(AKString("Lucida Grande"), 150);
    AGRect const ink = InkOf(UnitsOf("I"), tall, AGPoint{20, 10}, kAGTextAlignLeft);
    double const stem = ink.x2 - ink.x1;
    // The pen lies half inside and half outside the edge, so a pen of 5 takes 2.5 pixels from each
    // side of the stem. With more than 12 pixels there remain at least 7 clear ones in the middle,
    // enough for two separate runs and a clear centre.
    ASSERT_GT(stem, 12.0);
    unsigned int const middleRow = (unsigned int)((ink.y1 + ink.y2) / 2);
    unsigned int const centreColumn = (unsigned int)((ink.x1 + ink.x2) / 2);

    struct Case {
        char const* name;
        bool brush;
        double penWidth;  // 0: no pen
        bool drawn;
        AGColor centre;     // the middle of the stem
        unsigned int runs;  // painted runs across the stem's middle row
        double edgeRun;     // width of the first run, 0: the whole stem
    };
    Case const cases[] = {
        {"brush only", true, 0, true, kProbeRed, 1, 0},          {"pen of 2 only", false, 2, true, kProbeClear, 2, 2},
        {"pen of 5 only", false, 5, true, kProbeClear, 2, 5},    {"brush and pen", true, 2, true, kProbeRed, 1, 0},
        {"neither appears", false, 0, false, kProbeClear, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        bool drawn = false;
        // Drawn without anti-aliasing, because RunsOfRow counts any alpha above 0 and soft edges
        // would lengthen the runs.
        auto bitmap = Render(
            60, 150,
            [&](AGContext const& context) {
                AGContext copy(context);
                // Render sets a red brush, so the cases without one must replace it by a brush of
                // alpha 0. With no pen either, DrawText is expected to report false.
                if (!c.brush)
                    copy.brush.SetStyleSolid(AGColor::FromRGBA(255, 0, 0, 0));  // a brush that does not appear
                if (c.penWidth > 0)
                    copy.pen = SolidPen(kProbeBlue, c.penWidth);
                drawn =
                    copy.DrawText(AKString("I"), tall, AGPoint{20, 10}, kAGAffineTransformIdentity, kAGTextAlignLeft);
            },
            false);
        DumpForViewing(*bitmap, c.name);
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_PIXEL(*bitmap, centreColumn, middleRow, c.centre);
        std::vector<unsigned int> const runs = RunsOfRow(*bitmap, middleRow);
        // This has to be an ASSERT: the checks below index runs[0] and runs[1].
        ASSERT_EQ(runs.size(), c.runs);
        if (c.runs == 0)
            continue;
        if (c.edgeRun > 0) {
            EXPECT_NEAR(runs[0], c.edgeRun, 1.0);
            EXPECT_NEAR(runs[1], c.edgeRun, 1.0);
        } else {
            // Half the pen sticks out on each side, so a stem of 15 with a pen of 2 measures 17.
            // With no pen the width is 0 and the stem stands alone.
            EXPECT_NEAR(runs[0], stem + c.penWidth, 1.0);
        }
        if (c.brush && c.penWidth > 0) {
            EXPECT_PIXEL(*bitmap, (unsigned int)ink.x1, middleRow, kProbeBlue) << "the outline lies over the fill";
        }
    }
}

// The letters are picked for having a clear top and bottom: g and y hang below the baseline, and
// T, F and 7 are heavy at the top, so a flipped or shifted text changes both the box and the
// pixels.
TEST_F(TextDrawTest, GlyphsStandUprightOnTheBaseline)
{
    // The drawn text covers what its own outlines cover when filled: the
    // glyphs are neither upside down nor off the baseline.
    AGFont const big(AKString("Lucida Grande"), 60);
    struct Case {
        char const* text;
        AGTextAlignment alignment;
    };
    Case const cases[] = {{"Tg", kAGTextAlignLeft}, {"Fly", kAGTextAlignCenter}, {"J7", kAGTextAlignRight}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        AGPoint const anchor = {100, 30};
        auto text = Render(200, 110, [&](AGContext const& context) {
            context.DrawText(AKString(c.text), big, anchor, kAGAffineTransformIdentity, c.alignment);
        });
        auto outlines = Render(200, 110, [&](AGContext const& context) {
            AGPath path;
            // The outlines are built at the null point and left aligned, and only the transform of
            // DrawPath moves them. The alignment is worked out by hand here, so that it does not
            // come from the code under test.
            ASSERT_TRUE(path.AddText(AKString(c.text), big, kAGNullPoint, kAGTextAlignLeft));
            // Where the drawing put the line's origin.
            AGRect const ink = InkOf(UnitsOf(c.text), big, kAGNullPoint, kAGTextAlignLeft);
            double const width = ink.x2 - ink.x1;
            // A single line is aligned by its ink width: with an ink 80 wide, centre starts at 100
            // - 40 = 60 and right at 100 - 80 = 20.
            double const x = c.alignment == kAGTextAlignLeft     ? anchor.x
                             : c.alignment == kAGTextAlignCenter ? anchor.x - width / 2
                                                                 : anchor.x - width;
            context.DrawPath(path, AGAffineTransformMakeTranslation(x, anchor.y));
        });
        DumpForViewing(*text, (std::string("upright-") + c.text).c_str());
        AGRect const drawn = PaintedBounds(*text);
        AGRect const filled = PaintedBounds(*outlines);
        EXPECT_NEAR(drawn.x1, filled.x1, 1.0);
        EXPECT_NEAR(drawn.x2, filled.x2, 1.0);
        EXPECT_NEAR(drawn.y1, filled.y1, 1.0);
        EXPECT_NEAR(drawn.y2, filled.y2, 1.0);
        // Glyph rendering and path filling shade edges a little differently.
        EXPECT_LT(DifferentPixels(*text, *outlines, 96), PaintedPixels(*outlines) / 10);
    }

    // The bar of a T is at its top: the widest painted row is the highest.
    auto t = Render(
        100, 100,
        [&](AGContext const& context) {
            context.DrawText(AKString("T"), big, AGPoint{20, 20}, kAGAffineTransformIdentity, kAGTextAlignLeft);
        },
        false);
    AGRect const box = PaintedBounds(*t);
    EXPECT_NEAR(box.y1, 20.0, 1.0) << "the stem stands on the baseline";
    // Two rows in from the top lies the bar and two rows up from the bottom the stem; the step
    // inwards keeps both samples off the edge rows. Upside down, the two runs would change places.
    EXPECT_GT(RunsOfRow(*t, (unsigned int)box.y2 - 2).front(), 4 * RunsOfRow(*t, (unsigned int)box.y1 + 2).front());
}

// Drawing and outlines use the ink differently. Drawing moves the line's origin by the ink's
// width, so any gap between origin and ink remains; outlines put the ink itself on the anchor. For
// an ink from 2 to 82, right alignment at 100 draws from origin 20 and the ink ends at 102, while
// the outlines end at exactly 100.
TEST_F(TextDrawTest, OneLineIsAlignedByItsInk)
{
    // Right alignment at {100, 10} starts at 100 minus the ink's width,
    // centre at 100 minus half of it; outlines put the ink's right edge or
    // middle exactly on 100.
    AKString const text("Wall 7");
    AGRect const ink = InkOf(AKUniStringFromAsciiString(text), fFont, kAGNullPoint, kAGTextAlignLeft);
    double const width = ink.x2 - ink.x1;
    struct Case {
        AGTextAlignment alignment;
        double start;        // where the left-aligned twin is drawn
        double outlineEdge;  // which x of the outlines' ink lies on 100
    };
    // The last number picks a point across the outlines' ink: 1 is its right edge and 0.5 its
    // middle. A negative number means that the ink's left edge is checked instead.
    Case const cases[] = {
        {kAGTextAlignRight, 100 - width, 1.0},
        {kAGTextAlignCenter, 100 - width / 2, 0.5},
        {kAGTextAlignLeft, 100, -1},
        {0, 100, -1},  // any other value aligns left
        {7, 100, -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.alignment);
        auto aligned = Render(150, 40, [&](AGContext const& context) {
            context.DrawText(text, fFont, AGPoint{100, 10}, kAGAffineTransformIdentity, c.alignment);
        });
        auto twin = Render(150, 40, [&](AGContext const& context) {
            context.DrawText(text, fFont, AGPoint{c.start, 10}, kAGAffineTransformIdentity, kAGTextAlignLeft);
        });
        // Both pictures start the same glyphs from the same fractional position, so they must
        // agree in each pixel and not just nearly.
        EXPECT_EQ(DifferentPixels(*aligned, *twin), 0u);

        AGRect const outline = InkOf(AKUniStringFromAsciiString(text), fFont, AGPoint{100, 10}, c.alignment);
        if (c.outlineEdge > 0) {
            EXPECT_NEAR(outline.x1 + (outline.x2 - outline.x1) * c.outlineEdge, 100.0, 1e-9);
        } else {
            // Left alignment puts the origin on the anchor, not the ink, so the gap before the
            // first glyph stays in the result.
            EXPECT_NEAR(outline.x1, 100.0 + ink.x1, 1e-9);
        }
        EXPECT_NEAR(outline.y1, 10.0 + ink.y1, 1e-9);
    }
}

TEST_F(TextDrawTest, LineBreaksStepBaselinesDownByTheLineHeight)
{
    double const lineHeight = fFont.GetLineHeight();
    ASSERT_GT(lineHeight, 0.0);
    struct Line {
        char const* text;
        double x;      // the line's origin from the anchor
        int baseline;  // in line heights below the anchor
    };
    AGFont const& f = fFont;
    // These are advance widths, not ink widths, because with several lines that is what each line
    // is aligned by.
    double const a = f.GetTextExtent(AKString("A")).width;
    double const ab = f.GetTextExtent(AKString("AB")).width;
    struct Case {
        char const* text;
        AGTextAlignment alignment;
        std::vector<Line> lines;
    };
    // CR and LF each end a line, so CR LF makes two breaks and puts B two line heights down. A
    // leading break moves the first visible line to baseline 1, and a trailing one adds nothing to
    // see.
    Case const cases[] = {
        {"A\nB", kAGTextAlignLeft, {{"A", 0, 0}, {"B", 0, 1}}},
        {"A\rB", kAGTextAlignLeft, {{"A", 0, 0}, {"B", 0, 1}}},
        {"A\r\nB", kAGTextAlignLeft, {{"A", 0, 0}, {"B", 0, 2}}},  // an empty line between
        {"\nA\n", kAGTextAlignLeft, {{"A", 0, 1}}},
        // Several lines are aligned by their typographic width.
        {"AB\nA", kAGTextAlignRight, {{"AB", -ab, 0}, {"A", -a, 1}}},
        {"AB\nA", kAGTextAlignCenter, {{"AB", -ab / 2, 0}, {"A", -a / 2, 1}}},
    };
    // The anchor is near the top because lines run downwards: at 24 points a line height is 2384 x
    // 24 / 2048, about 27.94, so a line two steps down has its baseline near 44 and still fits in
    // the bitmap.
    AGPoint const anchor = {60, 100};
    for (Case const& c : cases) {
        // PrintToString writes the control characters as escapes, so a failing case can be told
        // from the others in the trace.
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        auto together = Render(120, 120, [&](AGContext const& context) {
            context.DrawText(AKString(c.text), f, anchor, kAGAffineTransformIdentity, c.alignment);
        });
        auto apart = Render(120, 120, [&](AGContext const& context) {
            for (Line const& line : c.lines) {
                // Each line is drawn by itself and left aligned, with its offset already in x. The
                // line height is subtracted because y grows upwards.
                context.DrawText(AKString(line.text), f,
                                 AGPoint{anchor.x + line.x, anchor.y - line.baseline * lineHeight},
                                 kAGAffineTransformIdentity, kAGTextAlignLeft);
            }
        });
        // Two empty pictures would also be equal, so the comparison below only means something
        // once this one has paint in it.
        EXPECT_GT(PaintedPixels(*apart), 0u);
        EXPECT_EQ(DifferentPixels(*together, *apart), 0u);
    }
}

TEST_F(TextDrawTest, LabelsAreOneLineEachForEveryStringWithAPoint)
{
    // Three strings meet two points, and the second string holds a line feed, so this data covers
    // both the surplus string and the break that a label must not make.
    AKStringArray const strings = {AKString("10"), AKString("2\n0"), AKString("30")};
    AGPointArray const points = {AGPoint{20, 10}, AGPoint{70, 30}};
    for (AGTextAlignment alignment : {kAGTextAlignLeft, kAGTextAlignCenter, kAGTextAlignRight}) {
        SCOPED_TRACE(alignment);
        auto labels = Render(100, 50, [&](AGContext const& context) {
            EXPECT_TRUE(context.DrawStrings(strings, fFont, points, kAGAffineTransformIdentity, alignment));
        });
        // The third string has no point; the line feed is left out.
        auto single = Render(100, 50, [&](AGContext const& context) {
            // The expected picture uses plain DrawText of single lines, so labels are held to the
            // same alignment by ink.
            context.DrawText(AKString("10"), fFont, points[0], kAGAffineTransformIdentity, alignment);
            context.DrawText(AKString("20"), fFont, points[1], kAGAffineTransformIdentity, alignment);
        });
        EXPECT_GT(PaintedPixels(*labels), 0u);
        EXPECT_EQ(DifferentPixels(*labels, *single), 0u);
    }
    auto none = Render(100, 50, [&](AGContext const& context) {
        // With no points there is nothing to place, and with an invalid font nothing to draw with;
        // either way the call reports false and the bitmap stays clear.
        EXPECT_FALSE(context.DrawStrings(strings, fFont, AGPointArray(), kAGAffineTransformIdentity, 1));
        EXPECT_FALSE(context.DrawStrings(strings, AGFont(), points, kAGAffineTransformIdentity, 1));
    });
    EXPECT_EQ(PaintedPixels(*none), 0u);
}

TEST_F(TextDrawTest, UnderlineIsDrawnButNotInOutlines)
{
    AGFont underlined(fFont);
    underlined.SetUnderline();
    AGNativeFont native = fFont.NativeFont();
    // A negative position lies below the baseline. Together with a thickness above 0 this makes
    // sure that the row chosen below really crosses an underline.
    double const position = AGNativeFontGetUnderlinePosition(native);
    double const thickness = AGNativeFontGetUnderlineThickness(native);
    ASSERT_LT(position, 0.0);
    ASSERT_GT(thickness, 0.0);

    AGPoint const anchor = {10, 20};
    double const width = fFont.GetTextExtent(AKString("mom")).width;
    for (bool labels : {false, true}) {
        SCOPED_TRACE(labels ? "labels" : "text");
        // The same lambda draws both the plain and the underlined picture, so the font is their
        // only difference.
        auto draw = [&](AGFont const& font) {
            return Render(
                100, 40,
                [&](AGContext const& context) {
                    if (labels)
                        context.DrawStrings({AKString("mom")}, font, {anchor}, kAGAffineTransformIdentity, 1);
                    else
                        context.DrawText(AKString("mom"), font, anchor, kAGAffineTransformIdentity, 1);
                },
                false);
        };
        auto plain = draw(fFont);
        auto under = draw(underlined);
        DumpForViewing(*under, labels ? "underlined-label" : "underlined-text");
        // The row through the middle of the underline is painted along the
        // whole advance width of the text, which no glyph of "mom" reaches.
        unsigned int const row = (unsigned int)std::floor(anchor.y + position);
        // The row has to be empty in the plain picture; otherwise the single run found below could
        // be partly glyph.
        EXPECT_EQ(RunsOfRow(*plain, row).size(), 0u);
        std::vector<unsigned int> const runs = RunsOfRow(*under, row);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_NEAR(runs[0], width, 1.0);
        EXPECT_PIXEL(*under, (unsigned int)(anchor.x + width / 2), row, kProbeRed);
    }

    // Outlines leave the underline out, so both fonts must give the same element types and the
    // very same points.
    AGPathGeneric plainPath, underPath;
    ASSERT_TRUE(AGGraphicsLow::AGPathAddGlyphOutlines(&plainPath, fFont, UnitsOf("mom"), anchor, 1));
    ASSERT_TRUE(AGGraphicsLow::AGPathAddGlyphOutlines(&underPath, underlined, UnitsOf("mom"), anchor, 1));
    EXPECT_EQ(underPath.GetTypes(), plainPath.GetTypes());
    EXPECT_EQ(underPath.GetPoints(), plainPath.GetPoints());
}

TEST_F(TextDrawTest, TransformsPlaceTextAfterTheAnchor)
{
    AKString const text("Hex");
    auto plain = Render(120, 80, [&](AGContext const& context) {
        context.DrawText(text, fFont, AGPoint{20, 20}, kAGAffineTransformIdentity, kAGTextAlignLeft);
    });
    AGRect const box = PaintedBounds(*plain);
    // The turned text is recognised by its box having swapped sides, which says little unless the
    // box is clearly wider than it is high.
    ASSERT_GT(box.x2 - box.x1, box.y2 - box.y1);

    // The context's transform moves whole pixels: the same picture, moved.
    auto moved = Render(120, 80, [&](AGContext const& context) {
        AGContext copy(context);
        // Whole-number offsets keep the glyphs at the same position within a pixel, so the moved
        // box can be compared exactly and not just within a tolerance.
        copy.transform = AGAffineTransformMakeTranslation(7, 5);
        copy.DrawText(text, fFont, AGPoint{20, 20}, kAGAffineTransformIdentity, kAGTextAlignLeft);
    });
    AGRect const movedBox = PaintedBounds(*moved);
    EXPECT_EQ(movedBox, (AGRect{box.x1 + 7, box.y1 + 5, box.x2 + 7, box.y2 + 5}));
    EXPECT_EQ(moved->GetPixelColor((unsigned int)box.x1 + 7 + 3, (unsigned int)box.y1 + 5 + 3),
              plain->GetPixelColor((unsigned int)box.x1 + 3, (unsigned int)box.y1 + 3));

    // The anchor goes through the call's transform with the glyphs: a
    // quarter turn takes the anchor {10, -60} to {60, 10}, and the text
    // runs upwards from there.
    auto turned = Render(120, 80, [&](AGContext const& context) {
        // A quarter turn takes x, y to -y, x, so {10, -60} lands on {60, 10}. Were the anchor left
        // out of the transform, the text would start at y = -60, below the bitmap.
        context.DrawText(text, fFont, AGPoint{10, -60}, AGAffineTransformMakeRotation(M_PI / 2), kAGTextAlignLeft);
    });
    AGRect const turnedBox = PaintedBounds(*turned);
    EXPECT_NEAR(turnedBox.y2 - turnedBox.y1, box.x2 - box.x1, 1.0);
    EXPECT_NEAR(turnedBox.x2 - turnedBox.x1, box.y2 - box.y1, 1.0);
    // The gap between the anchor's x = 20 and the first ink in the plain picture becomes a gap
    // above y = 10 after the turn.
    EXPECT_NEAR(turnedBox.y1, 10 + (box.x1 - 20), 1.0);
    EXPECT_LE(turnedBox.x2, 61.0) << "the glyphs' tops point to the left";

    // Scaling the context scales the glyphs like a font twice the size.
    AGFont twice(fFont);
    twice.SetSize(48);
    auto scaled = Render(240, 160, [&](AGContext const& context) {
        AGContext copy(context);
        copy.transform = AGAffineTransformMakeScale(2, 2);
        // The scale acts on the anchor too: {10, 10} doubled is {20, 20}, where the 48 point text
        // is drawn for comparison.
        copy.DrawText(text, fFont, AGPoint{10, 10}, kAGAffineTransformIdentity, kAGTextAlignLeft);
    });
    auto bigger = Render(240, 160, [&](AGContext const& context) {
        context.DrawText(text, twice, AGPoint{20, 20}, kAGAffineTransformIdentity, kAGTextAlignLeft);
    });
    AGRect const a = PaintedBounds(*scaled), b = PaintedBounds(*bigger);
    EXPECT_NEAR(a.x1, b.x1, 1.0);
    EXPECT_NEAR(a.x2, b.x2, 1.0);
    EXPECT_NEAR(a.y1, b.y1, 1.0);
    EXPECT_NEAR(a.y2, b.y2, 1.0);
}

TEST_F(TextDrawTest, EngineTextIsDrawnAsItsUnicodeCharacters)
{
    // Mac Roman 0x8E is e acute and 0xA5 the bullet.
    auto engine = Render(80, 40, [&](AGContext const& context) {
        context.DrawText(AKString("\x8E\xA5"), fFont, AGPoint{10, 10}, kAGAffineTransformIdentity, 1);
    });
    auto unicode = Render(80, 40, [&](AGContext const& context) {
        context.DrawUText(Units({0xE9, 0x2022}), fFont, AGPoint{10, 10}, kAGAffineTransformIdentity, 1);
    });
    EXPECT_GT(PaintedPixels(*engine), 0u);
    EXPECT_EQ(DifferentPixels(*engine, *unicode), 0u);
}

// "音", which the font (DejaVu Sans) lacks, is drawn, measured and outlined
// as the installed font that has it draws it at the same size, never as the
// font's missing-glyph box; the characters around it stay the font's own.
TEST_F(TextDrawTest, ACharacterTheFontLacksComesFromAnInstalledFontThatHasIt)
{
    unsigned short const ideograph = 0x97F3;
    // Gives back the font it was handed when that font has the character, and also when no font
    // has it. Only a different result means that another font stepped in, which is what the next
    // checks rely on.
    AGNativeFont const fallback = AGNativeFontForCharacter(fFont.NativeFont(), ideograph);
    ASSERT_NE(fallback, fFont.NativeFont()) << "no installed font has 音 (scripts/install-deps.sh installs one)";
    EXPECT_EQ(AGNativeFontForCharacter(fFont.NativeFont(), 0x141), fFont.NativeFont());
    EXPECT_EQ(AGNativeFontForCharacter(fFont.NativeFont(), 0x10FFFD), fFont.NativeFont()) << "no font has it";
    EXPECT_EQ(AGNativeFontForCharacter(fFont.NativeFont(), 9), fFont.NativeFont());
    // Made from the fallback's family at 24, the size of fFont, so that pictures, ink and advances
    // can be compared directly.
    AGFont const own(AGNativeFontFamilyName(fallback), 24);
    ASSERT_TRUE(own.IsValid());

    auto const draw = [](AGFont const& font, AKUniChars const& text) {
        return Render(220, 50, [&](AGContext const& context) {
            context.DrawUText(text, font, AGPoint{10, 15}, kAGAffineTransformIdentity, kAGTextAlignLeft);
        });
    };
    auto const drawn = draw(fFont, Units({ideograph}));
    auto const alone = draw(own, Units({ideograph}));
    // The two units are a surrogate pair: 0x10000 + 0x3FF x 0x400 + 0x3FD = 0x10FFFD. Since
    // nothing has this character, the picture shows what a missing glyph looks like.
    auto const box = draw(fFont, Units({0xDBFF, 0xDFFD}));  // U+10FFFD, which no font has
    EXPECT_GT(PaintedPixels(*drawn), 20u);
    EXPECT_EQ(DifferentPixels(*drawn, *alone), 0u);
    EXPECT_GT(DifferentPixels(*drawn, *box), 20u) << "音 is drawn as the missing-glyph box";
    EXPECT_EQ(InkOf(Units({ideograph}), fFont, AGPoint{0, 0}, kAGTextAlignLeft),
              InkOf(Units({ideograph}), own, AGPoint{0, 0}, kAGTextAlignLeft));

    // "Łódź 音 ♫": the advances of the font's runs and of 音 add up, and
    // "Łódź " is drawn as alone.
    AKUniChars const mixed = Units({0x141, 0xF3, 0x64, 0x17A, 0x20, ideograph, 0x20, 0x266B});
    double const head = fFont.GetUTextExtent(Units({0x141, 0xF3, 0x64, 0x17A, 0x20})).width;
    double const middle = own.GetUTextExtent(Units({ideograph})).width;
    double const tail = fFont.GetUTextExtent(Units({0x20, 0x266B})).width;
    EXPECT_DOUBLE_EQ(fFont.GetUTextExtent(mixed).width, head + middle + tail);
    auto const whole = draw(fFont, mixed);
    // The trailing space is left out here because it has no ink, while head does include it, so
    // the cut falls where the ideograph begins.
    auto const start = draw(fFont, Units({0x141, 0xF3, 0x64, 0x17A}));
    // The text starts at x = 10, so the ideograph's origin is at 10 + head. The cast drops the
    // fraction, and the column that the origin shares with the space is left out of the
    // comparison.
    unsigned int const cut = static_cast<unsigned int>(10 + head);
    auto const leftOf = [cut](AGBitmapBase const& bitmap) {
        std::vector<AGColor> pixels;
        for (unsigned int y = 0; y < bitmap.GetHeight(); ++y)
            for (unsigned int x = 0; x < cut; ++x)
                pixels.push_back(bitmap.GetPixelColor(x, y));
        return pixels;
    };
    // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print the elements of
    // both vectors.
    EXPECT_TRUE(leftOf(*whole) == leftOf(*start));
    EXPECT_GT(DifferentPixels(*whole, *start), 20u);
}

TEST_F(TextDrawTest, GuardsClipAndOpacity)
{
    AKString const text("Ok");
    struct Case {
        char const* name;
        std::function<bool(AGContext&)> draw;
        bool drawn;
    };
    // The first five cases must report false and the last one true: blanks are a text that was
    // drawn, though it leaves no paint. Each lambda gets its own copy of the context and may
    // change it freely.
    Case const cases[] = {
        {"opacity below 0.004",
         [&](AGContext& c) {
             c.opacity = 0.003;
             return c.DrawText(text, fFont, AGPoint{5, 5}, kAGAffineTransformIdentity, 1);
         },
         false},
        {"invalid font",
         [&](AGContext& c) {
             return c.DrawText(text, AGFont(), AGPoint{5, 5}, kAGAffineTransformIdentity, 1);
         },
         false},
        {"empty texts",
         [&](AGContext& c) {
             return c.DrawUText(kAKNullUniChars, fFont, AGPoint{5, 5}, kAGAffineTransformIdentity, 1);
         },
         false},
        {"no port",
         [&](AGContext& c) {
             c.port = nullptr;
             return c.DrawText(text, fFont, AGPoint{5, 5}, kAGAffineTransformIdentity, 1);
         },
         false},
        {"flattening transform",
         [&](AGContext& c) {
             // A scale of 0 in x squeezes the glyphs to no width and leaves a matrix that cannot
             // be inverted.
             return c.DrawText(text, fFont, AGPoint{5, 5}, AGAffineTransformMakeScale(0, 1), 1);
         },
         false},
        {"only blanks",
         [&](AGContext& c) {
             return c.DrawText(AKString(" \n "), fFont, AGPoint{5, 5}, kAGAffineTransformIdentity, 1);
         },
         true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from the opposite of the expected value makes a case fail if its lambda never
        // ran.
        bool drawn = !c.drawn;
        auto bitmap = Render(60, 40, [&](AGContext const& context) {
            AGContext copy(context);
            drawn = c.draw(copy);
        });
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(PaintedPixels(*bitmap), 0u);
    }

    auto whole = Render(
        60, 40,
        [&](AGContext const& context) {
            context.DrawText(text, fFont, AGPoint{5, 10}, kAGAffineTransformIdentity, 1);
        },
        false);
    AGRect const box = PaintedBounds(*whole);
    // Rounded down to a whole column, so the clip edge falls between two pixels and the clipped
    // box can be compared exactly.
    double const middle = std::floor((box.x1 + box.x2) / 2);
    auto clipped = Render(
        60, 40,
        [&](AGContext const& context) {
            AGContext copy(context);
            copy.SetClipRect(AGRect{0, 0, middle, 40});
            copy.DrawText(text, fFont, AGPoint{5, 10}, kAGAffineTransformIdentity, 1);
        },
        false);
    // Only the right side may change. A clip that moved or scaled the text would shift the other
    // three sides as well.
    EXPECT_EQ(PaintedBounds(*clipped), (AGRect{box.x1, box.y1, middle, box.y2}));

    auto faded = Render(
        60, 40,
        [&](AGContext const& context) {
            AGContext copy(context);
            copy.opacity = 0.5;
            copy.DrawText(text, fFont, AGPoint{5, 10}, kAGAffineTransformIdentity, 1);
        },
        false);
    EXPECT_EQ(PaintedBounds(*faded, 100), box);
    for (unsigned int y = 0; y < 40; ++y) {
        for (unsigned int x = 0; x < 60; ++x) {
            // Only pixels that are fully red in the whole picture are compared: 255 x 0.5 = 127.5,
            // so 128 give or take 1. The ASSERT stops at the first bad pixel instead of reporting
            // each one.
            if (whole->GetPixelColor(x, y) == kProbeRed) {
                ASSERT_NEAR(faded->GetPixelColor(x, y).GetAlpha(), 128, 1);
            }
        }
    }
}

TEST_F(TextDrawTest, TextInARectangleIsPlacedByTheFont)
{
    AGRect const rect = {10, 10, 110, 50};
    struct Case {
        int hAlign, vAlign;
        AGTextAlignment alignment;
    };
    // The horizontal choice also decides the text alignment: 1 anchors at the right edge and
    // aligns right, -1 does the same on the left, and 0 centres on the middle, x = 60 for this
    // rectangle.
    Case const cases[] = {{1, 0, kAGTextAlignRight}, {-1, -1, kAGTextAlignLeft}, {0, 1, kAGTextAlignCenter}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hAlign << ", " << c.vAlign);
        auto inRect = Render(120, 60, [&](AGContext const& context) {
            EXPECT_TRUE(context.DrawText(AKString("Box"), fFont, rect, c.hAlign, c.vAlign));
        });
        auto atPoint = Render(120, 60, [&](AGContext const& context) {
            context.DrawText(AKString("Box"), fFont, fFont.GetTextPosInBounds(rect, c.hAlign, c.vAlign),
                             kAGAffineTransformIdentity, c.alignment);
        });
        EXPECT_GT(PaintedPixels(*inRect), 0u);
        EXPECT_EQ(DifferentPixels(*inRect, *atPoint), 0u);
    }
    // Anchored at the right edge, the ink ends there.
    auto right = Render(
        120, 60, [&](AGContext const& context) { context.DrawUText(UnitsOf("Box"), fFont, rect, 1, 0); }, false);
    // The tolerance is wide because drawing aligns by the ink's width and not by its edge: the gap
    // between the origin and the first ink pushes the end of the ink past 110.
    EXPECT_NEAR(PaintedBounds(*right).x2, 110.0, 2.5);
}

TEST_F(TextDrawTest, OutlinesGoIntoEitherKindOfPath)
{
    // Two lines are enough to bring in the line height and the alignment by width, and the letters
    // give contours that can be counted below.
    AKUniChars const text = UnitsOf("o\nk");
    AGPoint const point = {300, 400};

    AGPath path;
    ASSERT_TRUE(path.AddUText(text, fFont, point, kAGTextAlignCenter));
    EXPECT_EQ(path.Origin(), point) << "the point becomes the origin of an empty path";
    AGPathGeneric generic;
    ASSERT_TRUE(AGGraphicsLow::AGPathAddGlyphOutlines(&generic, fFont, text, point, kAGTextAlignCenter));

    // Both kinds hold the same contours: closed sub-paths of lines and curves
    // whose control box is the ink the builder reports.
    AGRect const ink = InkOf(text, fFont, point, kAGTextAlignCenter);
    AGRect const box = path.GetBoundingBox();
    AGRect const genericBox = generic.GetBoundingBox();
    for (AGRect const& b : {box, genericBox}) {
        EXPECT_NEAR(b.x1, ink.x1, 1e-9);
        EXPECT_NEAR(b.y1, ink.y1, 1e-9);
        EXPECT_NEAR(b.x2, ink.x2, 1e-9);
        EXPECT_NEAR(b.y2, ink.y2, 1e-9);
    }
    // The back-end path converted to a generic one holds the same outlines.
    AGPathGeneric converted;
    ASSERT_TRUE(AGPathGenericLow::BuildPathFromStandardPath(&converted, path));
    // The counts must agree before the loop, which indexes both point lists up to the count of one
    // of them.
    ASSERT_EQ(converted.CountElements(), generic.CountElements());
    for (unsigned int i = 0; i < generic.CountElements(); ++i) {
        EXPECT_NEAR(converted.GetPoints()[i].x, generic.GetPoints()[i].x, 1e-9);
        EXPECT_NEAR(converted.GetPoints()[i].y, generic.GetPoints()[i].y, 1e-9);
    }
    // Engine text is the same as its UTF-16 units.
    AGPath engine;
    ASSERT_TRUE(engine.AddText(AKString("o\nk"), fFont, point, kAGTextAlignCenter));
    EXPECT_EQ(engine.GetBoundingBox(), box);
    EXPECT_GT(ink.y2, point.y) << "the first line sits on the point";
    // k stands on its baseline, which is about 400 - 27.94 = 372.06, so the ink's lower edge has
    // to lie under 373.06.
    EXPECT_LT(ink.y1, point.y - fFont.GetLineHeight() + 1) << "the second one a line lower";
    unsigned int closes = 0;
    for (AGPathElementType type : generic.GetTypes())
        closes += type == kAGPathCloseSubPath ? 1 : 0;
    EXPECT_EQ(closes, 3u) << "two contours of o, one of k";

    // Drawing turned and mirrored text on the way leaves the outlines as
    // they were: the rasteriser's glyph transforms do not reach them.
    Render(100, 100, [&](AGContext const& context) {
        context.DrawText(AKString("ok"), fFont, AGPoint{50, 50}, AGAffineTransformMakeRotation(0.5), 1);
        context.DrawText(AKString("ok"), fFont, AGPoint{50, 50}, AGAffineTransformMakeScale(-2, 1), 1);
    });
    AGPathGeneric again;
    ASSERT_TRUE(AGGraphicsLow::AGPathAddGlyphOutlines(&again, fFont, text, point, kAGTextAlignCenter));
    // Same font, text, point and alignment as the first time, so the points are compared exactly,
    // with no tolerance.
    EXPECT_EQ(again.GetPoints(), generic.GetPoints());

    // Nothing for an empty text or an invalid font; the path keeps its state.
    AGPath untouched;
    EXPECT_FALSE(untouched.AddUText(kAKNullUniChars, fFont, point, 1));
    EXPECT_FALSE(untouched.AddText(kAKNullString, fFont, point, 1));
    EXPECT_FALSE(untouched.AddUText(text, AGFont(), point, 1));
    EXPECT_TRUE(untouched.IsEmpty());
    // A successful add gives an empty path its origin, so a refused one must fail before it gets
    // that far.
    EXPECT_FALSE(untouched.HasOrigin());
    // Filled with other numbers first, so the check below shows that the refused call resets the
    // box and does not merely leave it alone.
    AGRect bounds = {1, 2, 3, 4};
    EXPECT_FALSE(AGGraphicsLow::_LowAGNativePathAddUText(nullptr, &bounds, point, text, AGFont(), 1));
    EXPECT_EQ(bounds, kAGNullRect);
}

TEST_F(TextDrawTest, Showcase)
{
    // A picture for a person to look at (saved when a dump folder is set).
    AGFont const big(AKString("Lucida Grande"), 40);
    AGFont const under(AKString("Lucida Grande"), 20, kAGFontStyleUnderline);
    auto bitmap = Render(400, 300, [&](AGContext const& c) {
        c.DrawText(AKString("Tgy left"), big, AGPoint{10, 240}, kAGAffineTransformIdentity, kAGTextAlignLeft);
        AGContext outline(c);
        // The null brush leaves only the pen, so this word appears as contours.
        outline.brush = kAGNullBrush;
        outline.pen = SolidPen(kProbeBlue, 1.5);
        outline.DrawText(AKString("Outline"), big, AGPoint{390, 190}, kAGAffineTransformIdentity, kAGTextAlignRight);
        // CR LF counts as two breaks, so the last line has its baseline three line heights below
        // the first, at about 140 - 83.8 = 56.2.
        c.DrawText(AKString("one\ntwo lines\r\nafter empty"), fFont, AGPoint{200, 140}, kAGAffineTransformIdentity,
                   kAGTextAlignCenter);
        c.DrawText(AKString("Underlined"), under, AGPoint{10, 20}, kAGAffineTransformIdentity, kAGTextAlignLeft);
        // The quarter turn takes {20, -380} to {380, 20}, and the word climbs the right side of
        // the picture.
        c.DrawText(AKString("turned"), fFont, AGPoint{20, -380}, AGAffineTransformMakeRotation(M_PI / 2), 1);
    });
    DumpForViewing(*bitmap, "text-showcase");
    EXPECT_GT(PaintedPixels(*bitmap), 0u);
}

}  // namespace
