// Layout helpers: anchoring and scaling children, splitting a width by a
// table of reference widths, and the selection and arrow marks (drawn
// through OSMesa).

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLPath.h"
#include "widgets/controls/LSeparator.h"
#include "widgets/layout/LAutoResizer.h"
#include "widgets/layout/LConstrainedMultiResizer.h"
#include "widgets/layout/LDrawHelpers.h"

#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

// --- Auto resizer ---

TEST(LAutoResizerTest, AnchorsAndScalesFollowTheContainer)
{
    // In the reference container the child has margins of 10 on the left and at the top, 70 on the
    // right and at the bottom. An anchored side keeps its margin, and two opposite anchors stretch
    // the child between them.
    AGRect const ref{0, 0, 100, 100};
    AGRect const child{10, 70, 30, 90};
    struct Case {
        AGRect current;
        unsigned int flags;
        AGRect expected;
    };
    // By the rows, 0x1, 0x4, 0x2 and 0x8 anchor left, right, top and bottom; 0x10 and 0x20 shift
    // by half the growth, and 0x4 wins over 0x10. 0x100 and 0x200 scale x and y. 0x400 makes both
    // scale alike but names no axis itself, so alone it changes nothing. In the narrow container
    // the right margin would put x2 at 70 - 70 = 0, left of x1, and it stops at 10.
    Case const cases[] = {
        // The container grows upwards by 50: the top-left anchored child rises.
        {{0, 0, 100, 150}, 0x1 | 0x2, {10, 120, 30, 140}},
        {{0, 0, 100, 150}, 0x1 | 0x8, {10, 70, 30, 90}},
        {{0, 0, 100, 150}, 0x2 | 0x8, {10, 70, 30, 140}},
        {{0, 0, 100, 150}, 0x20, {10, 95, 30, 115}},
        // Wider by 50.
        {{0, 0, 150, 100}, 0x5, {10, 70, 80, 90}},
        {{0, 0, 150, 100}, 0x4, {60, 70, 80, 90}},
        {{0, 0, 150, 100}, 0x10, {35, 70, 55, 90}},
        {{0, 0, 150, 100}, 0x4 | 0x10, {60, 70, 80, 90}},
        // Narrower than the child: width 0, never negative.
        {{0, 0, 70, 100}, 0x5, {10, 70, 10, 90}},
        // A moved container carries its children.
        {{5, 7, 105, 107}, 0x1, {15, 77, 35, 97}},
        // Scaling: the anchors are ignored.
        {{0, 0, 200, 50}, 0x100 | 0x4, {20, 70, 60, 90}},
        {{0, 0, 200, 50}, 0x200, {10, 35, 30, 45}},
        {{0, 0, 200, 50}, 0x400 | 0x4, {10, 70, 30, 90}},
        // Uniform: an unchanged container keeps the child as it is.
        {{0, 0, 100, 100}, 0x700, {10, 70, 30, 90}},
    };
    for (Case const& c : cases) {
        LAutoResizer const resizer(ref, c.current, 0);
        EXPECT_EQ(resizer.Bind(child, c.flags), c.expected)
            << std::hex << c.flags << std::dec << " " << c.current.x2 << " x " << c.current.y2;
    }
    // This form takes a position and a size, so 20, 20 means x2 = 30 and y2 = 90. The right margin
    // of 70 then gives 150 - 70 = 80.
    EXPECT_EQ(LAutoResizer(ref, {0, 0, 150, 100}, 0).Bind(10, 70, 20, 20, 0x5), (AGRect{10, 70, 80, 90}));

    // Uniform with factors 2 and 1: both axes by their root mean square.
    double const s = std::sqrt((4.0 + 1.0) / 2.0);
    // The common factor is about 1.581 and applies to y although the height has not changed, so
    // the child's top lands near 142.3, above the container's 100.
    AGRect const uniform = LAutoResizer(ref, {0, 0, 200, 100}, 0).Bind(child, 0x700);
    EXPECT_DOUBLE_EQ(uniform.x1, 10 * s);
    EXPECT_DOUBLE_EQ(uniform.y2, 90 * s);
    EXPECT_DOUBLE_EQ(uniform.x2 - uniform.x1, 20 * s);
}

TEST(LAutoResizerTest, ChildrenPushedOutOfTheContainerAreHidden)
{
    LFakeServices services;
    LTestRenderer renderer;
    auto* panel = new LTestPanel(renderer.Main(), AGRect{0, 0, 1, 1});
    AGRect const ref{0, 0, 100, 100};
    LAutoResizer const resizer(ref, {0, 0, 100, 100}, kLAutoResizerHideOutside);
    resizer.SetBounds(panel, AGRect{80, 10, 102, 30}, 0x1);
    EXPECT_EQ(panel->GetBounds(), (AGRect{80, 10, 102, 30}));
    EXPECT_TRUE(panel->IsVisible()) << "2 points out";
    resizer.SetBounds(panel, AGRect{80, -3, 90, 30}, 0x1);
    EXPECT_FALSE(panel->IsVisible()) << "3 points out";
    resizer.SetBounds(panel, 80, 10, 10, 10, 0x1);
    // With the option set, visibility is written both ways: a panel hidden by an earlier call is
    // shown again as soon as its bounds fit.
    EXPECT_TRUE(panel->IsVisible());
    // Anchored right in a container that shrinks: pushed out on the left.
    LAutoResizer(ref, {0, 0, 60, 100}, kLAutoResizerHideOutside).SetBounds(panel, AGRect{37, 10, 57, 30}, 0x4);
    // The right margin of 100 - 57 = 43 is kept in a container 60 wide, so x2 = 17 and x1 = -3,
    // which is 3 points out.
    EXPECT_EQ(panel->GetBounds(), (AGRect{-3, 10, 17, 30}));
    EXPECT_FALSE(panel->IsVisible());

    AGRect const child{77, 10, 97, 30};
    // Without the option visibility is left alone.
    panel->SetVisible(false);
    // These bounds lie inside the container, so with the option the panel would have been shown.
    LAutoResizer(ref, {0, 0, 100, 100}, 0).SetBounds(panel, child, 0x4);
    EXPECT_FALSE(panel->IsVisible());
    // A null panel has to be accepted even with the option on, where visibility would be set as
    // well as bounds.
    LAutoResizer(ref, {0, 0, 100, 100}, kLAutoResizerHideOutside).SetBounds(nullptr, child, 0x4);
}

TEST(LAutoResizerTest, ASeparatorTakesAnEdgeOfTheContainer)
{
    LFakeServices services;
    LTestRenderer renderer;
    auto* separator = new LSeparator(renderer.Main(), AKString("BaseSeparator"));
    AGRect const container{0, 0, 120, 80};
    LAutoResizer const resizer({0, 0, 100, 100}, container, 0);
    resizer.SetBounds(separator, kLSeparatorEdgeX2);
    // A second separator placed directly supplies the expected bounds, so the test does not depend
    // on how thick the strip is.
    LSeparator expected(renderer.Main(), AKString("BaseSeparator"));
    expected.SetPlaceInBounds(container, kLSeparatorEdgeX2);
    EXPECT_EQ(separator->GetBounds(), expected.GetBounds()) << "the strip along the container's right edge";
    resizer.SetBounds(static_cast<LSeparator*>(nullptr), kLSeparatorEdgeX1);
}

// --- Multi resizer ---

namespace {

// Five blocks: the first two share the width, the other three stay empty.
int const kTable[] = {140, 70, 70, 0, 0, 0, 200, 100, 100, 0, 0, 0, 0};

std::vector<double> Widths(LSubBlocksBounds const& blocks)
{
    std::vector<double> widths;
    for (AGRect const& b : blocks)
        widths.push_back(b.x2 - b.x1);
    return widths;
}

}  // namespace

TEST(LConstrainedMultiResizerTest, WidthsAreInterpolatedBetweenTheTableRows)
{
    LConstrainedMultiResizer resizer;
    ASSERT_TRUE(resizer.Setup(kTable, 5));
    // A table row is a total followed by one width for each block, here 140 = 70 + 70 and 200 =
    // 100 + 100, and the closing 0 ends the table. Setup puts a zero row in front, which gives
    // widths below 140 something to interpolate from.
    EXPECT_EQ(resizer.GetKeys(), (ATArray<int>{0, 140, 200}));
    struct Case {
        double width;
        std::vector<double> widths;
    };
    // Past the last row the slope of the last two rows goes on: at 500 each of the first two
    // blocks gets 100 + 300 x 0.5 = 250. At 171 both come to 85.5 and round up to 86, and the last
    // block takes the remainder 171 - 172 = -1, so a block's width can be negative.
    Case const cases[] = {
        {170, {85, 85, 0, 0, 0}},   {140, {70, 70, 0, 0, 0}},   {200, {100, 100, 0, 0, 0}},
        {500, {250, 250, 0, 0, 0}}, {70, {35, 35, 0, 0, 0}},     // from the zero row
        {171, {86, 86, 0, 0, -1}},  {169.6, {85, 85, 0, 0, 0}},  // rounding goes to the last block
    };
    for (Case const& c : cases) {
        LSubBlocksBounds blocks;
        ASSERT_TRUE(resizer.ComputeSubBlocksBounds(AGRect{0, 0, c.width, 20.4}, &blocks)) << c.width;
        EXPECT_EQ(Widths(blocks), c.widths) << c.width;
        EXPECT_EQ(blocks[0].x1, 0.0);
        // The last block ends on the rounded width, 170 for 169.6, so rounding the single blocks
        // never shifts the right end of the row.
        EXPECT_EQ(blocks[4].x2, std::floor(c.width + 0.5));
        EXPECT_EQ(blocks[2].y2, 20.0);
    }

    // Cached per width; x from r's left edge, y r's own.
    AGRect const r{10, 20, 180, 60};
    EXPECT_EQ(resizer.GetSubBlockBounds(r, 1), (AGRect{85, 20, 170, 60}));
    // This rectangle is also 170 wide and so shares the cached x positions, but y must come from
    // the rectangle passed, not from the one used before.
    EXPECT_EQ(resizer.GetSubBlockBounds(AGRect{30, 5, 200, 9}, 0), (AGRect{0, 5, 85, 9}));
    EXPECT_EQ(resizer.GetSubBlockBounds(r, 7), kAGNullRect);
    EXPECT_EQ(resizer.GetSubBlockBounds(r, 0, 1), (AGRect{0, 20, 170, 60}));
    // The span is the union of its end blocks. An index out of range contributes the null rect at
    // (0, 0), which pulls x1 from 85 and y1 from 20 down to 0.
    EXPECT_EQ(resizer.GetSubBlockBounds(r, 1, 9), (AGRect{0, 0, 170, 60})) << "beyond: the null rect";
    EXPECT_EQ(resizer.GetSubBlocksBounds(r).Count(), 5u);
}

TEST(LConstrainedMultiResizerTest, BadTablesAndWidthsGiveZeroBlocks)
{
    int const zeroFirst[] = {0, 1, 2};
    int const decreasing[] = {200, 100, 100, 140, 70, 70, 0};
    int const negative[] = {100, 120, -20, 0};
    struct Bad {
        int const* table;
        unsigned int n;
    };
    // Each entry breaks one rule: there must be a table, at least one block, a first total other
    // than 0, totals that do not go down, and no negative width, even where 120 - 20 adds up to
    // the total of 100.
    Bad const bad[] = {{nullptr, 2}, {kTable, 0}, {zeroFirst, 2}, {decreasing, 2}, {negative, 2}};
    for (Bad const& b : bad) {
        LConstrainedMultiResizer resizer;
        EXPECT_FALSE(resizer.Setup(b.table, b.n));
        EXPECT_EQ(resizer.GetCount(), 0u);
        EXPECT_TRUE(resizer.GetKeys().IsEmpty());
        EXPECT_EQ(resizer.GetSubBlockBounds(AGRect{0, 0, 100, 10}, 0), kAGNullRect);
    }

    LConstrainedMultiResizer resizer;
    ASSERT_TRUE(resizer.Setup(kTable, 5));
    LSubBlocksBounds blocks;
    // A width of 0.4 rounds to 0 and is refused, yet the output still receives one null rect for
    // each block, so it can be indexed after a failure.
    EXPECT_FALSE(resizer.ComputeSubBlocksBounds(AGRect{0, 0, 0.4, 10}, &blocks));
    EXPECT_EQ(blocks.Count(), 5u);
    EXPECT_EQ(blocks[3], kAGNullRect);

    // Only the zero row, or two equal last totals: nothing to go by past them.
    int const none[] = {-1};
    // Setup may be called again and replaces the table. A first total of -1 is accepted and leaves
    // just the zero row, whereas a first total of 0 was refused above. One row gives no slope to
    // reach a width of 50.
    ASSERT_TRUE(resizer.Setup(none, 2));
    EXPECT_FALSE(resizer.ComputeSubBlocksBounds(AGRect{0, 0, 50, 10}, &blocks));
    int const equal[] = {100, 50, 50, 100, 60, 40, 0};
    ASSERT_TRUE(resizer.Setup(equal, 2));
    // Going past 100 would take the slope from two rows with the same total, a division by 100 -
    // 100 = 0. A width of exactly 100 needs no slope and is answered from the first of the two
    // rows, 50 and 50.
    EXPECT_FALSE(resizer.ComputeSubBlocksBounds(AGRect{0, 0, 150, 10}, &blocks));
    ASSERT_TRUE(resizer.ComputeSubBlocksBounds(AGRect{0, 0, 100, 10}, &blocks));
    EXPECT_EQ(Widths(blocks), (std::vector<double>{50, 50}));
}

// --- Drawing ---

TEST(LDrawHelpersTest, ASelectedPanelShownSmallGetsAStrongerFill)
{
    AGLMesaContext mesa(64, 64);
    ASSERT_TRUE(mesa.IsReady());
    LFakeServices services;
    LTestRenderer renderer(64, 64);
    auto* panel = new LTestPanel(renderer.Main(), AGRect{0, 0, 40, 40});
    AGLContext const context = mesa.SharpContext(kAGNullColor);

    // On a black ground the blue of the fill is its alpha.
    struct Case {
        double scale;
        unsigned int alpha;
    };
    // The fill strengthens gradually as the panel shrinks: 0.8 gives 100, halfway between 80 and
    // 120. Enlarging does not weaken it below 80.
    Case const cases[] = {{0.5, 120}, {1.0, 80}, {2.0, 80}, {0.8, 100}};
    for (Case const& c : cases) {
        AGLHelpers::ClearPixels(kAGNullColor);
        panel->SetUserTransform(AGAffineTransformMakeScale(c.scale, c.scale));
        LDrawHelpers::DrawPanelSelectedFilled(context, panel, kAGNullRect);
        AGLPixels const pixels = mesa.Read();
        EXPECT_NEAR(pixels.At(20, 20).GetBlue(), c.alpha, 1.0) << c.scale;
        // The painted box is the same for each scale: the panel's transform decides the alpha
        // here, while the rectangle is drawn in the context's own coordinates.
        EXPECT_EQ(pixels.PaintedBounds(AGColor(0)), (AGRect{1, 1, 39, 39})) << "local bounds inset by 1";
    }

    // Without a panel: the plain colour in the given rectangle; nothing for
    // a rectangle that the inset empties.
    AGLHelpers::ClearPixels(kAGNullColor);
    // An inset of 1 on each side would leave x from 11 to 10.5, so nothing may be painted.
    LDrawHelpers::DrawPanelSelectedFilled(context, nullptr, AGRect{10, 10, 11.5, 30});
    LDrawHelpers::DrawPanelSelectedFilled(context, nullptr, kAGNullRect);
    EXPECT_EQ(mesa.Read().Count(AGColor(0)), 64u * 64u);
    LDrawHelpers::DrawPanelSelectedFilled(context, nullptr, AGRect{10, 10, 30, 30});
    EXPECT_NEAR(mesa.Read().At(20, 20).GetBlue(), 80.0, 1.0);

    // The stroke outlines the same rectangle and leaves the inside alone.
    AGLHelpers::ClearPixels(kAGNullColor);
    LDrawHelpers::DrawPanelSelectedStroked(context, nullptr, AGRect{10, 10, 30, 30});
    AGLPixels const outline = mesa.Read();
    // The middle has to stay fully transparent, which tells the stroke from the fill drawn just
    // before the clear.
    EXPECT_EQ(outline.At(20, 20), AGColor(0));
    EXPECT_EQ(outline.At(11, 20).GetBlue(), 255u);
    EXPECT_NEAR(outline.PaintedBounds(AGColor(0)).x1, 10.0, 1.0);
}

TEST(LDrawHelpersTest, SideArrowsPointAwayFromTheRectangle)
{
    AGLMesaContext mesa(100, 100);
    ASSERT_TRUE(mesa.IsReady());
    AGLContext const context = mesa.SharpContext(kAGNullColor);
    AGRect const r{40, 40, 60, 60};
    AGLPath arrow;
    AGColor const white(0xffffffffu);

    LDrawHelpers::DrawSideArrows(context, r, white, false, false, &arrow);
    // The path belongs to the caller and is passed to the later calls too, so the 10 x 10 shape
    // filled in here serves them all.
    EXPECT_EQ(arrow.GetBoundingBox(), (AGRect{0, 0, 10, 10})) << "the shape is made on first use";
    AGLPixels outside = mesa.Read();
    EXPECT_NEAR(outside.PaintedBounds(AGColor(0)).x1, 28.0, 1.0);
    EXPECT_NEAR(outside.PaintedBounds(AGColor(0)).x2, 72.0, 1.0);
    for (int x = 40; x < 60; ++x)
        EXPECT_EQ(outside.PaintedInColumn(x, AGColor(0)), 0u) << x;
    // Each arrow is wide at its base, by the rectangle, and points away.
    EXPECT_GT(outside.PaintedInColumn(63, AGColor(0)), outside.PaintedInColumn(70, AGColor(0)));
    // On the left the base is at the higher x, so the wide column is 37 and the narrow one 30, the
    // mirror of the right side.
    EXPECT_GT(outside.PaintedInColumn(37, AGColor(0)), outside.PaintedInColumn(30, AGColor(0)));
    // Full alpha of 255 x 0.85 is 216.75.
    EXPECT_NEAR(outside.At(63, 50).GetAlpha(), 217.0, 1.0) << "alpha x 0.85";

    AGLHelpers::ClearPixels(kAGNullColor);
    LDrawHelpers::DrawSideArrows(context, r, white, false, true, &arrow);
    AGRect const inner = mesa.Read().PaintedBounds(AGColor(0));
    // The second flag brings the horizontal pair inside the rectangle, from 28 and 72 to 42 and
    // 58.
    EXPECT_NEAR(inner.x1, 42.0, 1.0);
    EXPECT_NEAR(inner.x2, 58.0, 1.0);

    AGLHelpers::ClearPixels(kAGNullColor);
    LDrawHelpers::DrawSideArrows(context, r, white, true, true, &arrow);
    AGLPixels const vertical = mesa.Read();
    // The second flag is still true, yet the vertical pair stays outside, from 29 to 71, with the
    // rows of the rectangle clear.
    EXPECT_NEAR(vertical.PaintedBounds(AGColor(0)).y1, 29.0, 1.5);
    EXPECT_NEAR(vertical.PaintedBounds(AGColor(0)).y2, 71.0, 1.5);
    for (int y = 40; y < 60; ++y)
        EXPECT_EQ(vertical.PaintedInRow(y, AGColor(0)), 0u) << y;
    EXPECT_GT(vertical.PaintedInRow(64, AGColor(0)), vertical.PaintedInRow(70, AGColor(0))) << "the upper points up";

    // A box of width 0 has no scale that would fit it to anything. The answer is a transform of
    // zeros, which collapses what it is applied to instead of dividing by 0.
    EXPECT_EQ(LDrawHelpers::GetArrowTransform(AGRect{0, 0, 0, 10}, r, 0.0), (AGAffineTransform{0, 0, 0, 0, 0, 0}));
}
