// Setting one field of a place: values brought into range, values that are
// not finite refused, and the answer telling whether the place changed.

#include "graphics/geometry/AGAngle.h"
#include "widgets/geometry/LGeoPlaceFields.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks the setters that change one field of a place and the test for finite places. The setter
// tests work on a copy of kStart and compare the returned flag as well as the fields left behind,
// since a refused value must answer false and leave the old one standing. The last test spoils one
// field at a time.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr LGeoPlace kStart = {{10.0, 20.0}, 1.0, 0.5, {30.0, 40.0}};

}  // namespace

TEST(LGeoPlaceFieldsTest, PointsAreClampedIntoTheLayerAndRefusedWhenNotFinite)
{
    LGeoPlace p = kStart;
    EXPECT_TRUE(LGeoPlaceSetOrigin(p, AGPoint{-5.0, 2e5}));
    EXPECT_EQ(p.origin, (AGPoint{0.0, kLGeoLayerSize}));
    // The origin already holds (0, kLGeoLayerSize), and -1 and 3e5 clamp onto that same point: the
    // answer compares clamped values, not the ones passed in.
    EXPECT_FALSE(LGeoPlaceSetOrigin(p, AGPoint{-1.0, 3e5})) << "clamps to the same point";
    EXPECT_TRUE(LGeoPlaceSetAnchor(p, AGPoint{7.0, 8.0}));
    EXPECT_EQ(p.anchor, (AGPoint{7.0, 8.0}));
    EXPECT_FALSE(LGeoPlaceSetAnchor(p, AGPoint{kNaN, 1.0}));
    EXPECT_FALSE(LGeoPlaceSetOrigin(p, AGPoint{1.0, kInf}));
    EXPECT_EQ(p.origin, (AGPoint{0.0, kLGeoLayerSize}));
    EXPECT_EQ(p.anchor, (AGPoint{7.0, 8.0}));
    EXPECT_EQ(p.zoom, kStart.zoom);
    EXPECT_EQ(p.rotation, kStart.rotation);
}

TEST(LGeoPlaceFieldsTest, ZoomAndRotationAreBroughtIntoRange)
{
    struct Case {
        double zoom, rotation;
        bool changed;
        double wantZoom, wantRotation;
    };
    Case const cases[] = {
        {10.0, -kAGPi / 2.0, true, kLGeoZoomMax, 1.5 * kAGPi},
        {0.01, 0.5, true, kLGeoZoomMin, 0.5},
        {1.0, 0.5, false, 1.0, 0.5},
        {kNaN, kInf, false, 1.0, 0.5},
    };
    for (Case const& c : cases) {
        LGeoPlace p = kStart;
        // Both setters run before their flags are joined. Inside the || the rotation would be
        // skipped once the zoom had changed, and the first row would never reach 1.5 pi.
        bool const zoomed = LGeoPlaceSetZoom(p, c.zoom);
        bool const turned = LGeoPlaceSetRotation(p, c.rotation);
        EXPECT_EQ(zoomed || turned, c.changed) << c.zoom;
        EXPECT_EQ(p.zoom, c.wantZoom) << c.zoom;
        EXPECT_NEAR(p.rotation, c.wantRotation, 1e-12) << c.zoom;
    }
}

TEST(LGeoPlaceFieldsTest, FinitenessLooksAtEveryField)
{
    EXPECT_TRUE(LGeoPlaceIsFinite(kStart));
    for (int field = 0; field < 6; ++field) {
        LGeoPlace p = kStart;
        // Even indices receive NaN and odd ones minus infinity, so origin.x, zoom and anchor.x
        // meet the first, the other three the second.
        double* const fields[] = {&p.origin.x, &p.origin.y, &p.zoom, &p.rotation, &p.anchor.x, &p.anchor.y};
        *fields[field] = field % 2 == 0 ? kNaN : -kInf;
        EXPECT_FALSE(LGeoPlaceIsFinite(p)) << field;
    }
}
