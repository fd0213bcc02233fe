// The inverse of an affine transform: a point mapped there and back returns
// to itself; a transform without an inverse gives the null transform.

#include "graphics/geometry/AGAffineTransform.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Maps points through a transform and then through its computed inverse, and expects them back
// within 1e-9, since rounding rules out exact equality. The second test feeds transforms that
// cannot be inverted and checks both the false result and the value left in the output.
TEST(AGAffineTransformInvert, MapsPointsBack)
{
    AGAffineTransform const transforms[] = {
        kAGAffineTransformIdentity,
        AGAffineTransformMakeTranslation(-30.0, 12.5),
        AGAffineTransformConcat(AGAffineTransformMakeScale(0.01, -2.0), AGAffineTransformMakeTranslation(4.0, 800.0)),
        AGAffineTransformConcat(AGAffineTransformMakeRotation(0.7), AGAffineTransformMakeTranslation(-5.0, 9.0)),
    };
    for (AGAffineTransform const& t : transforms) {
        AGAffineTransform inverse;
        ASSERT_TRUE(AGAffineTransformInvert(t, &inverse));
        for (AGPoint const p : {AGPoint{0.0, 0.0}, AGPoint{123.0, -45.5}}) {
            AGPoint const back = AGAffineTransformApply(inverse, AGAffineTransformApply(t, p));
            EXPECT_NEAR(back.x, p.x, 1e-9);
            EXPECT_NEAR(back.y, p.y, 1e-9);
        }
    }
}

TEST(AGAffineTransformInvert, NoInverseGivesTheNullTransform)
{
    double const inf = std::numeric_limits<double>::infinity();
    // A zero scale flattens one axis, the second has determinant 1 * 4 - 2 * 2 = 0, and the third
    // has an infinite entry, so its determinant is not finite.
    AGAffineTransform const singular[] = {
        AGAffineTransformMakeScale(0.0, 3.0),
        AGAffineTransform{1.0, 2.0, 2.0, 4.0, 7.0, 7.0},
        AGAffineTransform{inf, 0.0, 0.0, 1.0, 0.0, 0.0},
    };
    for (AGAffineTransform const& t : singular) {
        // Starting from the identity shows that a failed call overwrites the output.
        AGAffineTransform inverse = kAGAffineTransformIdentity;
        EXPECT_FALSE(AGAffineTransformInvert(t, &inverse));
        EXPECT_EQ(inverse, kAGNullAffineTransform);
    }
}

}  // namespace
