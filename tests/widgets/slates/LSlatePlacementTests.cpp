// Where a new slate lands: as near the wish as can be, whole in the view
// and clear of the other slates (a gap apart) when the view has room, clear
// of them out of view when it has none; without a view, only apart.

#include "widgets/slates/LSlatePlacementRoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A view of 1000 x 800 layer units around (5000, 5000), a gap of 10.
LSlatePlacementRoom Room(std::vector<AGRect> others = {})
{
    return LSlatePlacementRoom{AGRect{4500.0, 4600.0, 5500.0, 5400.0}, std::move(others), 10.0};
}

AGRect Frame(AGPoint const& centre, AGSize const& half)
{
    return AGRect{centre.x - half.width, centre.y - half.height, centre.x + half.width, centre.y + half.height};
}

bool Inside(AGRect const& inner, AGRect const& outer)
{
    return inner.x1 >= outer.x1 - 1e-9 && inner.y1 >= outer.y1 - 1e-9 && inner.x2 <= outer.x2 + 1e-9 &&
           inner.y2 <= outer.y2 + 1e-9;
}

bool Apart(AGRect const& a, AGRect const& b, double gap)
{
    return a.x2 + gap <= b.x1 + 1e-9 || b.x2 + gap <= a.x1 + 1e-9 || a.y2 + gap <= b.y1 + 1e-9 ||
           b.y2 + gap <= a.y1 + 1e-9;
}

// A sequence slate of the default size (560 x 120) at the default scale.
constexpr AGSize kHalf = {420.0, 90.0};

}  // namespace

TEST(LSlatePlacement, AFreeWishInViewIsKeptAndOneAtTheEdgeIsPulledIn)
{
    struct Case {
        AGPoint wish;
        AGPoint expected;
    };
    Case const cases[] = {
        {{5000.0, 5000.0}, {5000.0, 5000.0}},
        // Beyond the right edge and the top: whole in view, the gap kept.
        {{5400.0, 5380.0}, {5500.0 - 10.0 - 420.0, 5400.0 - 10.0 - 90.0}},
        // Far out on the left and below.
        {{100.0, 100.0}, {4500.0 + 10.0 + 420.0, 4600.0 + 10.0 + 90.0}},
    };
    for (Case const& c : cases) {
        AGPoint const centre = LSlatePlacementFindCentre(c.wish, kHalf, Room());
        EXPECT_DOUBLE_EQ(centre.x, c.expected.x) << c.wish.x;
        EXPECT_DOUBLE_EQ(centre.y, c.expected.y) << c.wish.y;
    }
}

TEST(LSlatePlacement, ATakenWishGoesToTheNearestFreePlaceInView)
{
    // A slate of the same size stands on the wish: the new one goes just
    // below it (as near as above; a column grows downwards).
    AGPoint const wish{5000.0, 5000.0};
    LSlatePlacementRoom const room = Room({Frame(wish, kHalf)});
    AGPoint const centre = LSlatePlacementFindCentre(wish, kHalf, room);
    EXPECT_DOUBLE_EQ(centre.x, 5000.0);
    EXPECT_DOUBLE_EQ(centre.y, 5000.0 - 2 * 90.0 - 10.0);
    EXPECT_FALSE(LSlatePlacementCoversOther(centre, kHalf, room));
    // Just over the gap is covering.
    EXPECT_TRUE(LSlatePlacementCoversOther(AGPoint{centre.x, centre.y + 1.0}, kHalf, room));
}

TEST(LSlatePlacement, SlatesPlacedOneAfterTheOtherFillTheViewThenGoApartOutOfIt)
{
    // A column from the top of the view, each wished just below the one
    // before: four of 180 units with their gaps fit in the 800-unit
    // height; the fifth has no room in view and lies clear of the others
    // outside.
    LSlatePlacementRoom room = Room();
    AGPoint wish{5000.0, 5400.0};
    for (int k = 0; k < 5; ++k) {
        AGPoint const centre = LSlatePlacementFindCentre(wish, kHalf, room);
        AGRect const frame = Frame(centre, kHalf);
        for (AGRect const& other : room.others)
            EXPECT_TRUE(Apart(frame, other, room.gap)) << "slate " << k;
        EXPECT_EQ(Inside(frame, room.view), k < 4) << "slate " << k;
        room.others.push_back(frame);
        wish = AGPoint{centre.x, frame.y1 - room.gap - kHalf.height};
    }
    // With every slate wished at the centre, the view's room is taken
    // around it: still none covers another.
    LSlatePlacementRoom centred = Room();
    for (int k = 0; k < 5; ++k) {
        AGPoint const centre = LSlatePlacementFindCentre(AGPoint{5000.0, 5000.0}, kHalf, centred);
        EXPECT_FALSE(LSlatePlacementCoversOther(centre, kHalf, centred)) << "slate " << k;
        centred.others.push_back(Frame(centre, kHalf));
    }
}

TEST(LSlatePlacement, WithoutAViewOnlyTheOthersCount)
{
    LSlatePlacementRoom room{kAGNullRect, {}, 10.0};
    AGPoint const far{100.0, 100.0};
    AGPoint centre = LSlatePlacementFindCentre(far, kHalf, room);
    EXPECT_EQ(centre.x, far.x);
    EXPECT_EQ(centre.y, far.y);
    room.others.push_back(Frame(far, kHalf));
    centre = LSlatePlacementFindCentre(far, kHalf, room);
    EXPECT_FALSE(LSlatePlacementCoversOther(centre, kHalf, room));
    EXPECT_DOUBLE_EQ(std::fabs(centre.y - far.y), 2 * 90.0 + 10.0);
}

TEST(LSlatePlacement, TheFrameOfAScaledAndTurnedSlate)
{
    AGSize const half = LSlatePlacementFrameHalf(AGSize{280.0, 60.0}, 1.5, 0.0);
    EXPECT_DOUBLE_EQ(half.width, 420.0);
    EXPECT_DOUBLE_EQ(half.height, 90.0);
    AGSize const turned = LSlatePlacementFrameHalf(AGSize{280.0, 60.0}, 1.0, M_PI / 2.0);
    EXPECT_NEAR(turned.width, 60.0, 1e-9);
    EXPECT_NEAR(turned.height, 280.0, 1e-9);
}

TEST(LSlatePlacement, ACopyGoesBesideItsOriginalEvenOutOfViewAndNeverOutOfTheArea)
{
    // The original at the bottom edge of the view, room in view only far
    // above it: a slate made from the menu takes the room in view, a copy
    // the place just below its original.
    AGPoint const original{5000.0, 4600.0 + 10.0 + 90.0};
    std::vector<AGRect> others = {Frame(original, kHalf)};
    for (double y = 4900.0; y < 5250.0; y += 190.0)
        others.push_back(Frame(AGPoint{5000.0, y}, kHalf));
    LSlatePlacementRoom room = Room(others);
    AGPoint const made = LSlatePlacementFindCentre(original, kHalf, room);
    EXPECT_TRUE(Inside(Frame(made, kHalf), room.view));
    EXPECT_FALSE(LSlatePlacementCoversOther(made, kHalf, room));
    room.preferView = false;
    AGPoint const copy = LSlatePlacementFindCentre(original, kHalf, room);
    EXPECT_DOUBLE_EQ(copy.x, original.x);
    EXPECT_DOUBLE_EQ(copy.y, original.y - 2 * 90.0 - 10.0);

    // On the layer's bottom edge a copy goes above its original rather than
    // below the layer's square.
    LSlatePlacementRoom corner{AGRect{0.0, 0.0, 600.0, 400.0}, {}, 10.0};
    corner.area = AGRect{0.0, 0.0, 100000.0, 100000.0};
    corner.others.push_back(Frame(AGPoint{420.0, 90.0}, kHalf));
    corner.preferView = false;
    AGPoint const inside = LSlatePlacementFindCentre(AGPoint{420.0, 90.0}, kHalf, corner);
    EXPECT_TRUE(Inside(Frame(inside, kHalf), corner.area));
    EXPECT_DOUBLE_EQ(inside.y, 90.0 + 2 * 90.0 + 10.0);
    EXPECT_FALSE(LSlatePlacementCoversOther(inside, kHalf, corner));
}

TEST(LSlatePlacement, TheViewMovesTheLeastThatShowsTheNewSlatesWholeClearOfTheControls)
{
    // The view of 1000 x 800 around (5000, 5000); a control stands in its
    // upper right corner.
    LSlatePlacementRoom room = Room({AGRect{5400.0, 5300.0, 5500.0, 5400.0}});
    // Beyond the left edge: the view moves left until the box's left edge
    // lies the gap inside its own.
    AGRect const left = Frame(AGPoint{4000.0, 4900.0}, kHalf);
    AGPoint centre = LSlatePlacementRevealCentre(left, room);
    EXPECT_DOUBLE_EQ(centre.x - 500.0 + 10.0, left.x1);
    EXPECT_DOUBLE_EQ(centre.y, 5000.0);
    // Seen already: nothing moves.
    centre = LSlatePlacementRevealCentre(Frame(AGPoint{4950.0, 4900.0}, kHalf), room);
    EXPECT_EQ(centre, (AGPoint{5000.0, 5000.0}));
    // Above the top edge, under where the control would stand: the view
    // moves up and far enough that the box lies clear of the control below.
    AGRect const top = Frame(AGPoint{5000.0, 5600.0}, kHalf);
    centre = LSlatePlacementRevealCentre(top, room);
    AGRect const control{5400.0 + centre.x - 5000.0, 5300.0 + centre.y - 5000.0, 5500.0 + centre.x - 5000.0,
                         5400.0 + centre.y - 5000.0};
    AGRect const view{centre.x - 500.0, centre.y - 400.0, centre.x + 500.0, centre.y + 400.0};
    EXPECT_TRUE(Inside(top, view));
    EXPECT_TRUE(Apart(top, control, 10.0));
    // Larger than the view: its upper left part shows.
    AGRect const wide{3000.0, 4000.0, 6000.0, 7000.0};
    centre = LSlatePlacementRevealCentre(wide, room);
    EXPECT_DOUBLE_EQ(centre.x - 500.0 + 10.0, wide.x1);
    EXPECT_DOUBLE_EQ(centre.y + 400.0 - 10.0, wide.y2);
    // No view: nothing to move.
    EXPECT_EQ(LSlatePlacementRevealCentre(left, LSlatePlacementRoom{kAGNullRect, {}, 10.0}), (AGPoint{0.0, 0.0}));
}

// A group larger than the view: the part shown holds the lead slate whole
// at its upper left corner, as the group's box allows, so that the view
// never shows only an empty corner of the box.
TEST(LSlatePlacement, AGroupLargerThanTheViewShowsItsLeadSlate)
{
    // A view of 1000 x 800, a gap of 10: a part of at most 980 x 780.
    AGRect const view{4500.0, 4600.0, 5500.0, 5400.0};
    AGRect const box{0.0, 0.0, 50000.0, 9000.0};
    struct Case {
        char const* name;
        AGRect box;
        AGRect lead;
        AGRect part;
    };
    Case const cases[] = {
        {"lead inside the box", box, Frame(AGPoint{30000.0, 4000.0}, kHalf), AGRect{29580.0, 3310.0, 30560.0, 4090.0}},
        {"lead at the box's upper left", box, AGRect{0.0, 8820.0, 840.0, 9000.0}, AGRect{0.0, 8220.0, 980.0, 9000.0}},
        {"lead at the box's lower right", box, AGRect{49160.0, 0.0, 50000.0, 180.0},
         AGRect{49020.0, 0.0, 50000.0, 780.0}},
        {"only wider than the view", AGRect{0.0, 0.0, 50000.0, 500.0}, AGRect{20000.0, 320.0, 20840.0, 500.0},
         AGRect{20000.0, 0.0, 20980.0, 500.0}},
        {"a box that fits", AGRect{4600.0, 4700.0, 5400.0, 5300.0}, AGRect{4600.0, 5120.0, 5440.0, 5300.0},
         AGRect{4600.0, 4700.0, 5400.0, 5300.0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        AGRect const part = LSlatePlacementRevealPart(c.box, c.lead, view, 10.0);
        EXPECT_DOUBLE_EQ(part.x1, c.part.x1);
        EXPECT_DOUBLE_EQ(part.y1, c.part.y1);
        EXPECT_DOUBLE_EQ(part.x2, c.part.x2);
        EXPECT_DOUBLE_EQ(part.y2, c.part.y2);
        // Shown there, the part brings the lead slate (or as much of it as
        // the box holds) into the view.
        LSlatePlacementRoom const room{view, {}, 10.0};
        AGPoint const centre = LSlatePlacementRevealCentre(part, room);
        AGRect const moved{view.x1 + centre.x - 5000.0, view.y1 + centre.y - 5000.0, view.x2 + centre.x - 5000.0,
                           view.y2 + centre.y - 5000.0};
        EXPECT_TRUE(Inside(part, moved));
    }
}

TEST(LSlatePlacement, OnAFullLayerOfHundredsOfSlatesEachNewOneFindsTheNearestFreePlace)
{
    // 20 x 20 slates 20 units apart around the view, which they fill: a
    // wish at each edge and corner of the view finds a place clear of them
    // all, as near as the nearest free place a slow search over every
    // candidate finds.
    LSlatePlacementRoom room = Room();
    room.area = AGRect{0.0, 0.0, 100000.0, 100000.0};
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 20; ++column)
            room.others.push_back(Frame(AGPoint{5000.0 + (column - 10) * 860.0, 5000.0 + (row - 10) * 200.0}, kHalf));
    // The nearest free centre among the places 10 units apart (every edge
    // here lies on them) no farther than the free place right above the
    // slates.
    double const above = 5000.0 + 9 * 200.0 + 90.0 + 10.0 + 90.0;
    auto const slowNearest = [&](AGPoint const& wish) {
        double const reach = above - wish.y;
        double best = reach * reach;
        for (double x = wish.x - reach; x <= wish.x + reach; x += 10.0)
            for (double y = wish.y - reach; y <= wish.y + reach; y += 10.0) {
                double const d = (x - wish.x) * (x - wish.x) + (y - wish.y) * (y - wish.y);
                if (d < best && !LSlatePlacementCoversOther(AGPoint{x, y}, kHalf, room))
                    best = d;
            }
        return best;
    };
    AGRect const& v = room.view;
    AGPoint const wishes[] = {{v.x1, 5000.0}, {v.x2, 5000.0}, {5000.0, v.y1}, {5000.0, v.y2}, {v.x2, v.y2}};
    for (AGPoint const& wish : wishes) {
        AGPoint const centre = LSlatePlacementFindCentre(wish, kHalf, room);
        EXPECT_FALSE(LSlatePlacementCoversOther(centre, kHalf, room)) << wish.x << "," << wish.y;
        EXPECT_TRUE(Inside(Frame(centre, kHalf), room.area));
        double const d = (centre.x - wish.x) * (centre.x - wish.x) + (centre.y - wish.y) * (centre.y - wish.y);
        EXPECT_LE(d, slowNearest(wish) + 1e-6) << wish.x << "," << wish.y;
    }
}
