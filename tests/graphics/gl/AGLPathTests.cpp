// GL paths and pictures: display lists reserved with the path, compiled by
// the first draw that needs them, shared by copies and renewed by edits,
// deleted with the last sharer; paths from element lists; pictures that
// hold a path or an image.

#include "graphics/cairo/AGPath.h"
#include "graphics/gl/AGLBitmapRaw.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLImage.h"
#include "graphics/gl/AGLPath.h"
#include "graphics/gl/AGLPathConverter.h"
#include "graphics/gl/AGLPicture.h"
#include "graphics/text/AGFont.h"

#include "tests/graphics/support/AGLMesaContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Follows the GL display lists behind paths and pictures through their life: reserved, compiled,
// shared, replaced and deleted. A test opens an AGLMesaContext first, since list names mean
// nothing without a current GL context, then edits, copies or draws and looks at three kinds of
// evidence: the sharer count and readiness a path reports, whether GL still knows a list name, and
// the pixels read back from the window. Path and picture tests share one idea, that a copy adds a
// sharer and an edit or a change of content gives the share up.
AGColor const kRed = kAGColorRed;
AGColor const kGround = kAGNullColor;

// GL answers for the context that is current, so the Mesa context must still be alive. A name
// counts as a list from the moment glGenLists reserves it, even with nothing compiled into it.
bool IsList(AGLListID list) { return glIsList(list) == GL_TRUE; }

TEST(AGLPathTests, ACopyKeepsDrawingItsGeometryAfterTheOriginalIsEdited)
{
    AGLMesaContext mesa(40, 40);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext const context = mesa.SharpContext(kRed);
    AGLPath original;
    original.AddRect({0, 0, 10, 10}, true);
    AGLPath const copy(original);
    EXPECT_EQ(original.GetGLRefCount(), 2);

    // Only the copy is drawn, yet both paths become ready, because the compiled lists belong to
    // the shared pair and not to either path.
    context.DrawPath(copy);
    EXPECT_TRUE(copy.IsGLReadyForFill());
    EXPECT_TRUE(original.IsGLReadyForFill());
    // The list name is kept so that the check after the edit can tell the same list from one that
    // was compiled again.
    AGLListID const lists = copy.GenerateGLList(kAGLPathListFill);

    // The edit must make the original leave the pair, not recompile it in place: the two sharers
    // become one each, and the copy stays ready with its old list.
    original.AddRect({20, 20, 30, 30}, true);
    EXPECT_EQ(original.GetGLRefCount(), 1);
    EXPECT_EQ(copy.GetGLRefCount(), 1);
    EXPECT_FALSE(original.IsGLReadyForFill());
    EXPECT_TRUE(copy.IsGLReadyForFill());
    EXPECT_EQ(copy.GenerateGLList(kAGLPathListFill), lists);

    context.ClearPixels();
    context.DrawPath(copy);
    EXPECT_EQ(mesa.Read().PaintedBounds(kGround), (AGRect{0, 0, 10, 10}));
    context.ClearPixels();
    context.DrawPath(original);
    // The original now holds two separate 10 x 10 squares, 100 + 100 = 200 pixels. The copy, drawn
    // just before, painted only the first.
    EXPECT_EQ(mesa.Read().Count(kRed), 200u);
}

TEST(AGLPathTests, DrawsCompileOnlyTheListsTheyNeed)
{
    // The brush and pen flags say what the context can draw with; fill and stroke say which lists
    // must be ready after a single draw.
    struct Case {
        char const* name;
        unsigned int options;
        bool brush;
        bool pen;
        bool fill;
        bool stroke;
    };
    // The smooth fill needs the stroke list although it has no pen, because its soft edge is drawn
    // as an outline. Without that option a fill leaves the stroke list uncompiled, and with
    // neither brush nor pen nothing is compiled, even when anti-aliasing is on.
    Case const cases[] = {
        {"sharp fill", 0, true, false, true, false},
        {"smooth fill and its edge", kAGLContextOptionAntiAlias, true, false, true, true},
        {"stroke", 0, false, true, false, true},
        {"both", 0, true, true, true, true},
        {"nothing visible", kAGLContextOptionAntiAlias, false, false, false, false},
    };
    // Context and path are made anew for each case, as a list once compiled stays ready and would
    // hide what the next draw asks for.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        AGLMesaContext mesa(20, 20);
        ASSERT_TRUE(mesa.IsReady());
        AGLContext context = mesa.SharpContext(kRed);
        context.options = c.options;
        if (!c.brush)
            context.brush.SetStyleNone();
        if (c.pen)
            context.pen.SetStyleSolid(kAGColorBlue, 1.0, kAGPenSizeModeAbsolute);
        AGLPath path;
        path.AddEllipseInRect({2, 2, 18, 18}, true);
        context.DrawPath(path);
        EXPECT_EQ(path.IsGLReadyForFill(), c.fill);
        EXPECT_EQ(path.IsGLReadyForStroke(), c.stroke);
    }

    AGLMesaContext mesa(20, 20);
    ASSERT_TRUE(mesa.IsReady());
    AGLPath path;
    path.AddRect({1, 1, 5, 5}, true);
    // Precompute builds both lists without a draw, which gives the transform below something to
    // invalidate.
    path.Precompute();
    EXPECT_TRUE(path.IsGLReadyForFill());
    EXPECT_TRUE(path.IsGLReadyForStroke());
    // A transform is an edit too, since the compiled lists hold the old coordinates. Doubling
    // turns the corners 1 and 5 into 2 and 10.
    path.ApplyTransform(AGAffineTransform{2, 0, 0, 2, 0, 0});
    EXPECT_FALSE(path.IsGLReadyForFill());
    EXPECT_EQ(path.GetBoundingBox(), (AGRect{2, 2, 10, 10}));
}

TEST(AGLPathTests, TheLastSharerDeletesTheLists)
{
    AGLMesaContext mesa(8, 8);
    ASSERT_TRUE(mesa.IsReady());
    // The count covers the pairs of all paths in the process, so it is compared with its value at
    // the start of the test and not with zero.
    int const pairs = AGLPath::GetPathGlobalCount();
    auto first = std::make_unique<AGLPath>();
    first->AddRect({1, 1, 5, 5}, true);
    first->Precompute();
    AGLListID const lists = first->GenerateGLList(kAGLPathListFill);
    ASSERT_NE(lists, kAGLNullListID);
    EXPECT_TRUE(IsList(lists));
    // A pair takes two consecutive names, so the one after the fill list belongs to it as well.
    EXPECT_TRUE(IsList(lists + 1));
    EXPECT_EQ(AGLPath::GetPathGlobalCount(), pairs + 1);

    AGLPath second;
    second = *first;
    // Going through a reference makes this a self-assignment. It must neither drop the share,
    // which could delete lists still in use, nor add one: the count stays at 2.
    AGLPath& self = second;
    second = self;
    EXPECT_EQ(second.GetGLRefCount(), 2);
    // The pair second was made with is gone.
    EXPECT_EQ(AGLPath::GetPathGlobalCount(), pairs + 1);
    // One of two sharers goes, so the lists have to survive for the other.
    first.reset();
    EXPECT_TRUE(IsList(lists));
    // Now second is the only sharer, and clearing it deletes both compiled lists. The global count
    // does not fall, because a fresh pair takes their place.
    second.Clear();
    EXPECT_FALSE(IsList(lists));
    EXPECT_FALSE(IsList(lists + 1));
    EXPECT_TRUE(second.IsEmpty());
    EXPECT_EQ(AGLPath::GetPathGlobalCount(), pairs + 1);
}

// Widgets hold many paths they never draw (off screen, or pictures left
// empty): a path takes lists at its first edit or draw, and keeps that pair
// through the edits that build it until something is compiled into it.
TEST(AGLPathTests, APathReservesListsOnceWhileItIsBuilt)
{
    AGLMesaContext mesa(20, 20);
    ASSERT_TRUE(mesa.IsReady());
    int const pairs = AGLPath::GetPathGlobalCount();
    AGLPath path;
    // Clearing a path that was never edited reserves nothing, and a copy of it has nothing to
    // share, hence a sharer count of 0 and not 1.
    path.Clear();
    AGLPath const copyOfNothing(path);
    EXPECT_EQ(path.GetGLRefCount(), 0);
    EXPECT_EQ(AGLPath::GetPathGlobalCount(), pairs);

    // Four edits in a row, but the global count rises by one only: the pair is still uncompiled
    // and unshared, so later edits can keep it.
    path.StartSubPath({2, 2});
    path.AddLine({18, 2});
    path.AddLine({10, 16});
    path.CloseSubPath();
    EXPECT_EQ(path.GetGLRefCount(), 1);
    EXPECT_EQ(AGLPath::GetPathGlobalCount(), pairs + 1);
    mesa.SharpContext(kRed).DrawPath(path);
    // At y = 8 the triangle's slanted sides are at about x = 5.4 and x = 14.6, so column 10 is
    // well inside.
    EXPECT_EQ(mesa.Read().At(10, 8), kRed);

    // Built, then edited: a fresh pair, the compiled one deleted.
    AGLListID const built = path.GenerateGLList(kAGLPathListFill);
    path.AddLine({2, 2});
    EXPECT_FALSE(path.IsGLReadyForFill());
    // This holds only while the fresh pair has other names than the deleted one, as GL may hand
    // out freed names again.
    EXPECT_FALSE(IsList(built));
    EXPECT_EQ(AGLPath::GetPathGlobalCount(), pairs + 1);

    // An unbuilt pair that a copy shares is left to the copy by an edit.
    AGLPath edited;
    // Takes over the geometry alone, giving a path whose own pair has nothing compiled into it
    // yet.
    edited.SetGenericPath(path.GetGenericPath());
    AGLPath const copy(edited);
    // Being uncompiled is not enough to keep the pair here: if both went on using it, the copy
    // could end up drawing the edited outline.
    edited.AddLine({4, 4});
    EXPECT_FALSE(edited.SharesGLListWith(copy));
    EXPECT_EQ(edited.GetGLRefCount(), 1);
    EXPECT_EQ(copy.GetGLRefCount(), 1);
}

TEST(AGLPathTests, ElementListsBecomePathsWithTheirListsBuilt)
{
    AGLMesaContext mesa(20, 20);
    ASSERT_TRUE(mesa.IsReady());
    // The stop element ends the list, and kAGPathCountToStop tells the builder to look for it in
    // place of a given count.
    AGPathElementInt const triangle[] = {
        {kAGPathMove, 2, 2},         {kAGPathLine, 18, 2}, {kAGPathLine, 10, 16},
        {kAGPathCloseSubPath, 0, 0}, {kAGPathStop, 0, 0},
    };
    AGLPath path;
    ASSERT_TRUE(AGLPathConverter::BuildFromExternalDescription(&path, triangle, kAGPathCountToStop));
    EXPECT_TRUE(path.IsGLReadyForFill());
    EXPECT_TRUE(path.IsGLReadyForStroke());
    // The box spans the three corners only; the zero coordinates of the closing and stop elements
    // must not pull it to the origin.
    EXPECT_EQ(path.GetBoundingBox(), (AGRect{2, 2, 18, 16}));
    mesa.SharpContext(kRed).DrawPath(path);
    AGLPixels const pixels = mesa.Read();
    EXPECT_EQ(pixels.At(10, 8), kRed);
    // Inside the bounding box but outside the triangle, whose left side is at about x = 8.9 when y
    // = 14.
    EXPECT_EQ(pixels.At(3, 14), kGround);

    // A list with nothing before its stop is refused, and the path still loses the triangle it
    // held.
    AGPathElement const none[] = {{kAGPathStop, 0, 0}};
    EXPECT_FALSE(AGLPathConverter::BuildFromExternalDescription(&path, none, kAGPathCountToStop));
    EXPECT_TRUE(path.IsEmpty());

    AGPathGeneric generic;
    generic.AddRect({0, 0, 3, 4}, true);
    ASSERT_TRUE(AGLPathConverter::ConvertFromGeneric(&path, generic));
    AGPathGeneric back;
    ASSERT_TRUE(AGLPathConverter::ConvertToGeneric(&back, path));
    EXPECT_EQ(back.GetBoundingBox(), (AGRect{0, 0, 3, 4}));
}

TEST(AGLPathTests, TextAddsGlyphOutlinesAndRefusedTextKeepsTheLists)
{
    // Declared before the Mesa context, so it is destroyed after it.
    AGLStartedLayer layer;
    AGLMesaContext mesa(80, 40);
    ASSERT_TRUE(mesa.IsReady());
    AGFont const font(AKString("Lucida Grande"), 24);
    ASSERT_TRUE(font.IsValid());
    AGLPath path;
    path.AddRect({0, 0, 2, 2}, true);
    // Compiled in advance, so that a refused call which touched the path would show as lost
    // readiness or another list name.
    path.Precompute();
    AGLListID const lists = path.GenerateGLList(kAGLPathListFill);
    // Empty text in either string type and an invalid font each return false and leave geometry
    // and lists as they were.
    EXPECT_FALSE(path.AddText(AKString(), font, {4, 8}, kAGTextAlignLeft));
    EXPECT_FALSE(path.AddUText(AKUniChars(), font, {4, 8}, kAGTextAlignLeft));
    EXPECT_FALSE(path.AddText(AKString("H"), AGFont(), {4, 8}, kAGTextAlignLeft));
    EXPECT_TRUE(path.IsGLReadyForFill());
    EXPECT_EQ(path.GenerateGLList(kAGLPathListFill), lists);
    EXPECT_EQ(path.GetBoundingBox(), (AGRect{0, 0, 2, 2}));

    // Appended to what the path held, with fresh lists.
    EXPECT_TRUE(path.AddText(AKString("HI"), font, {10, 8}, kAGTextAlignLeft));
    EXPECT_FALSE(path.IsGLReadyForFill());
    // The left edge is still the rectangle's, as the text starts near x = 10.
    EXPECT_EQ(path.GetBoundingBox().x1, 0);

    // The outlines are those of the off-screen back end's path.
    AGPath outlines;
    ASSERT_TRUE(outlines.AddText(AKString("HI"), font, {10, 8}, kAGTextAlignRight));
    AGLPath text;
    ASSERT_TRUE(text.AddText(AKString("HI"), font, {10, 8}, kAGTextAlignRight));
    AGRect const expected = outlines.GetBoundingBox();
    AGRect const box = text.GetBoundingBox();
    // Right-aligned text ends at its anchor, x = 10. Had the alignment been ignored, the text
    // would start there and reach well past 10.5.
    EXPECT_LT(expected.x2, 10.5);
    EXPECT_NEAR(box.x1, expected.x1, 0.5);
    EXPECT_NEAR(box.y1, expected.y1, 0.5);
    EXPECT_NEAR(box.x2, expected.x2, 0.5);
    EXPECT_NEAR(box.y2, expected.y2, 0.5);

    // Its sub-paths are the glyphs' contours: stroked, the middle column of
    // an H meets only the edges of its bar. (Fills are convex polygons per
    // sub-path, so a glyph's fill is only as exact as the driver makes it.)
    AGLPath letter;
    ASSERT_TRUE(letter.AddText(AKString("H"), font, {20, 8}, kAGTextAlignLeft));
    AGLContext stroke = mesa.SharpContext(kRed);
    // Without a brush only the contours are painted, so the column counts below measure outlines
    // and no filled area.
    stroke.brush.SetStyleNone();
    stroke.pen.SetStyleSolid(kRed, 1, kAGPenSizeModeAbsolute);
    stroke.DrawPath(letter);
    AGLPixels const pixels = mesa.Read();
    AGRect const lit = pixels.PaintedBounds(kGround);
    EXPECT_NEAR(lit.x1, letter.GetBoundingBox().x1, 1.0);
    EXPECT_NEAR(lit.y2, letter.GetBoundingBox().y2, 1.0);
    // The letter must be tall enough for the counts to tell the bar's few pixels from a stem's
    // full height.
    ASSERT_GT(lit.y2 - lit.y1, 12);
    // The middle column crosses the upper and the lower edge of the bar, a line of about one pixel
    // each. Two to four pixels leave room for lines that fall across two rows.
    unsigned int const bar = pixels.PaintedInColumn(int((lit.x1 + lit.x2) / 2), kGround);
    EXPECT_GE(bar, 2u);
    EXPECT_LE(bar, 4u);
    // The leftmost column follows the outer side of the left stem and is painted over the whole
    // height, give or take one pixel.
    EXPECT_GE(pixels.PaintedInColumn(int(lit.x1), kGround), unsigned(lit.y2 - lit.y1 - 1));
}

TEST(AGLPathTests, FillRulesDifferOnASelfOverlappingPath)
{
    AGLMesaContext mesa(8, 8);
    ASSERT_TRUE(mesa.IsReady());
    AGLPath path;
    path.AddRect({0, 0, 10, 10}, true);
    path.AddRect({5, 5, 15, 15}, true);
    // The point (7, 7) lies in both squares, so its winding number is 2: not zero, hence inside,
    // but even, hence outside by the other rule. The point (2, 2) lies in one square and is inside
    // by either.
    EXPECT_TRUE(path.IsPointInPath({7, 7}, kAGBrushFillModeNonZero));
    EXPECT_FALSE(path.IsPointInPath({7, 7}, kAGBrushFillModeEvenOdd));
    EXPECT_TRUE(path.IsPointInPath({2, 2}, kAGBrushFillModeEvenOdd));
    // The point lies on the right side of the first square, x = 10, and so on the outline itself.
    EXPECT_TRUE(path.IsPointOnPath({10, 2}, 0.5, nullptr));
}

TEST(AGLPathTests, PicturesHoldAPathOrAnImage)
{
    AGLMesaContext mesa(8, 8);
    ASSERT_TRUE(mesa.IsReady());
    AGLPath path;
    path.AddRect({0, 0, 4, 4}, true);
    // The name belongs to the generic path: it is set on a copy and handed back, and the picture
    // later reports it as its resource name.
    AGPathGeneric named = path.GetGenericPath();
    named.SetName(AKString("Arrow.path"));
    path.SetGenericPath(named);
    AGLBitmapRaw raw(2, 2, true);
    AGLImage const image(raw);

    AGLPicture none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(none.RsrcName().IsEmpty());
    // With false the getters only look and return null when the picture holds something else; with
    // true they convert it, as below.
    EXPECT_EQ(none.GetAsPath(false), nullptr);
    EXPECT_EQ(none.GetAsImage(false), nullptr);

    AGLPicture shape(path);
    EXPECT_FALSE(shape.IsEmpty());
    EXPECT_EQ(shape.RsrcName(), AKString("Arrow.path"));
    EXPECT_EQ(path.GetGLRefCount(), 2);
    EXPECT_EQ(shape.GetAsImage(false), nullptr);
    EXPECT_EQ(shape.GetKind(), kAGLPictureKindPath);
    // Asking for an image with true discards the path: the picture gives up its share, 2 to 1, and
    // holds an empty image. Its kind is then image, though it still counts as empty.
    AGLImage* turned = shape.GetAsImage(true);
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->IsEmpty());
    EXPECT_EQ(shape.GetKind(), kAGLPictureKindImage);
    EXPECT_TRUE(shape.IsEmpty());
    EXPECT_EQ(path.GetGLRefCount(), 1);

    AGLPicture picture(image);
    EXPECT_EQ(image.GetGLRefCount(), 2);
    AGLPicture copy(picture);
    EXPECT_EQ(image.GetGLRefCount(), 3);
    // Self-assignment must keep the image. The next line replaces it with the empty image in
    // shape, which takes the count from 3 to 2.
    copy.Assign(copy);
    copy.Assign(shape);
    EXPECT_EQ(image.GetGLRefCount(), 2);
    // The same conversion the other way round: the image share is released and an empty path takes
    // its place.
    AGLPath* filled = picture.GetAsPath(true);
    ASSERT_NE(filled, nullptr);
    EXPECT_TRUE(filled->IsEmpty());
    EXPECT_EQ(image.GetGLRefCount(), 1);
    picture.Clear();
    EXPECT_EQ(picture.GetKind(), kAGLPictureNone);
    EXPECT_TRUE(picture.IsEmpty());
}

}  // namespace
