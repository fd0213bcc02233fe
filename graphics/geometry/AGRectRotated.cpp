/*
 * Treats a turned rectangle as four corner points. The bounds and overlap functions get them from
 * AGRectRotatedGetTrapezoid and pass them to the AGGeometry functions, while recentring and the
 * ray from the centre are computed directly. Wherever the turn angle is compared with 0 it is
 * normalised first, and the unturned case skips the trigonometry so that coordinates come back
 * exactly.
 */
#include "graphics/geometry/AGRectRotated.h"

#include "graphics/geometry/AGAngle.h"
#include "graphics/geometry/AGGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

AGPoint Centre(AGRect const& r) { return AGPoint{(r.x1 + r.x2) / 2.0, (r.y1 + r.y2) / 2.0}; }

// q turned about c by the angle of (cosine, sine).
AGPoint TurnAbout(AGPoint q, AGPoint c, double cosine, double sine)
{
    double const dx = q.x - c.x;
    double const dy = q.y - c.y;
    // A positive angle turns +x towards +y: with cosine 0 and sine 1, (1, 0) about the origin
    // becomes (0, 1).
    return AGPoint{c.x + cosine * dx - sine * dy, c.y + sine * dx + cosine * dy};
}

bool InsideUnturned(AGRect const& r, AGPoint p) { return r.x1 <= p.x && p.x <= r.x2 && r.y1 <= p.y && p.y <= r.y2; }

// Whether a corner of `corners` lies in the rectangle `r` with its corners
// `rCorners`: by the polygon rule when it is turned, inclusively when not.
bool AnyCornerInside(AGPoint const corners[4], AGRect const& r, AGPoint const rCorners[4], bool turned)
{
    for (int i = 0; i < 4; ++i) {
        bool const inside =
            turned ? AGGeometry::IsPointInsidePolygon(rCorners, 4, corners[i]) : InsideUnturned(r, corners[i]);
        if (inside)
            return true;
    }
    return false;
}

}  // namespace

void AGRectRotatedGetTrapezoid(AGRect const& rect, double angle, AGPoint corners[4])
{
    // Written before the angle is looked at, so the early return already leaves complete corners.
    AGGeometry::GetRectTrapezoid(rect, corners);
    double const a = AGAngleNormalize2Pi(angle);
    if (a == 0.0)
        return;
    double const cosine = std::cos(a);
    double const sine = std::sin(a);
    AGPoint const c = Centre(rect);
    for (int i = 0; i < 4; ++i)
        corners[i] = TurnAbout(corners[i], c, cosine, sine);
}

AGRect AGRectRotatedGetBoundsBox(AGRect const& rect, double angle)
{
    if (AGAngleNormalize2Pi(angle) == 0.0)
        return rect;
    AGPoint corners[4];
    AGRectRotatedGetTrapezoid(rect, angle, corners);
    // A 4 by 2 rectangle at (0, 0) given a quarter turn about (2, 1) has the box (1, -1) to (3,
    // 3).
    return AGGeometry::GetBoundingBox(corners, 4);
}

AGRect AGRectRotatedRecenter(AGRect const& rect, AGPoint pivot, double angle)
{
    double const a = AGAngleNormalize2Pi(angle);
    if (a == 0.0)
        return rect;
    // Turning about the pivot and turning about the centre differ only by a shift, found by seeing
    // where the centre turn sends the pivot. For (0, 0, 2, 2), pivot (0, 0) and a quarter turn it
    // goes to (2, 0), so the rectangle moves by -2 in x to (-2, 0, 0, 2).
    AGPoint const turned = TurnAbout(pivot, Centre(rect), std::cos(a), std::sin(a));
    double const dx = pivot.x - turned.x;
    double const dy = pivot.y - turned.y;
    return AGRect{rect.x1 + dx, rect.y1 + dy, rect.x2 + dx, rect.y2 + dy};
}

bool AGRectRotatedIsSect(AGRect const& rect1, double angle1, AGRect const& rect2, double angle2)
{
    bool const turned1 = AGAngleNormalize2Pi(angle1) != 0.0;
    bool const turned2 = AGAngleNormalize2Pi(angle2) != 0.0;
    if (!turned1 && !turned2) {
        // The larger low side must be strictly below the smaller high side: 0 to 2 and 2 to 4 give
        // 2 < 2 and do not overlap.
        return std::max(rect1.x1, rect2.x1) < std::min(rect1.x2, rect2.x2) &&
               std::max(rect1.y1, rect2.y1) < std::min(rect1.y2, rect2.y2);
    }
    AGPoint corners1[4];
    AGPoint corners2[4];
    AGRectRotatedGetTrapezoid(rect1, angle1, corners1);
    AGRectRotatedGetTrapezoid(rect2, angle2, corners2);
    if (AnyCornerInside(corners2, rect1, corners1, turned1) || AnyCornerInside(corners1, rect2, corners2, turned2))
        return true;
    // Catches bars that cross without a corner in each other. Segment ends count as meeting, which
    // is how turned rectangles that only touch are reported.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (AGGeometry::GetIntersectionOfSegments(corners1[i], corners1[(i + 1) % 4], corners2[j],
                                                      corners2[(j + 1) % 4]))
                return true;
        }
    }
    return false;
}

// Finds the exit point on a square with sides at -1 and 1, then scales it by the half sizes. For a
// 4 by 2 rectangle centred on the origin and 45 degrees, beta is about 63.4 degrees, t is 0.5, u
// is (0.5, 1) and the result is (1, 1).
AGPoint AGRectRotatedGetPointOnRectAtAngle(AGRect const& rect, double angle)
{
    AGRect const r = {std::min(rect.x1, rect.x2), std::min(rect.y1, rect.y2), std::max(rect.x1, rect.x2),
                      std::max(rect.y1, rect.y2)};
    AGPoint const c = Centre(r);
    double const w = (r.x2 - r.x1) / 2.0;
    double const h = (r.y2 - r.y1) / 2.0;
    // The direction as it is on the unit square the rectangle is scaled from.
    double const beta = AGAngleOfVector(h * std::cos(angle), w * std::sin(angle));
    double const quarter = kAGPi / 2.0;
    // The cap keeps a beta that rounds up to a full turn in the last quadrant.
    int const q = std::min(3, static_cast<int>(std::floor(beta / quarter)));
    double const rho = std::fmod(beta, quarter);
    bool const nearX = rho < kAGPi / 4.0;  // within the quadrant's first half
    // Measured from the nearer axis, the angle is at most 45 degrees, so t stays within 0 to 1 and
    // clear of the tangent's pole.
    double const t = nearX ? std::tan(rho) : std::tan(quarter - rho);
    AGPoint u;
    // One coordinate of u is fixed at 1 or -1, the side that is hit. In quadrants 1 and 3 the
    // first half lies next to the y axis, so there nearX fixes y.
    switch (q) {
    case 0:
        u = nearX ? AGPoint{1.0, t} : AGPoint{t, 1.0};
        break;
    case 1:
        u = nearX ? AGPoint{-t, 1.0} : AGPoint{-1.0, t};
        break;
    case 2:
        u = nearX ? AGPoint{-1.0, -t} : AGPoint{-t, -1.0};
        break;
    default:
        u = nearX ? AGPoint{t, -1.0} : AGPoint{1.0, -t};
        break;
    }
    return AGPoint{c.x + w * u.x, c.y + h * u.y};
}
