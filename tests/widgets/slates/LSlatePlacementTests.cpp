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
