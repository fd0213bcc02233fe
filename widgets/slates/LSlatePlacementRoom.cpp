#include "widgets/slates/LSlatePlacementRoom.h"

#include <algorithm>
#include <cmath>

namespace {

// Frames that only touch at the gap do not cover each other, whatever the
// rounding of the sums that put them there.
constexpr double kTolerance = 1e-6;

bool IsEmptyRect(AGRect const& r) { return !(r.x2 > r.x1) || !(r.y2 > r.y1); }

// The centre coordinates worth trying along one axis, for a frame of half
// extent h: the wish, beside each other frame (the gap between) and aligned
// with its sides, and against the view's edges.
std::vector<double> AxisCandidates(double wish, double h, double gap, bool alongX, LSlatePlacementRoom const& room)
{
    std::vector<double> values;
    values.reserve(4 * room.others.size() + 3);
    values.push_back(wish);
    for (AGRect const& o : room.others) {
        double const lo = alongX ? o.x1 : o.y1;
        double const hi = alongX ? o.x2 : o.y2;
        values.push_back(lo - gap - h);
        values.push_back(hi + gap + h);
        values.push_back(lo + h);
        values.push_back(hi - h);
    }
    if (!IsEmptyRect(room.view)) {
        values.push_back((alongX ? room.view.x1 : room.view.y1) + gap + h);
        values.push_back((alongX ? room.view.x2 : room.view.y2) - gap - h);
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// Whether [c - h, c + h] lies within [lo + gap, hi - gap].
bool AxisInside(double c, double h, double lo, double hi, double gap)
{
    return c - h >= lo + gap - kTolerance && c + h <= hi - gap + kTolerance;
}

// The centre moved the least so that the frame lies within the view along
// that axis; unchanged when the frame is wider than the view.
double AxisClamped(double c, double h, double lo, double hi, double gap)
{
    double const low = lo + gap + h;
    double const high = hi - gap - h;
    if (low > high)
        return c;
    return std::clamp(c, low, high);
}

struct Choice {
    bool found = false;
    bool inView = false;
    double distance = 0.0;
    AGPoint centre = {0.0, 0.0};
};

// Places in view first, then the nearest to the wish; of two as near, the
// lower one, then the one more to the right (a column grows downwards).
bool Better(Choice const& a, Choice const& b)
{
    if (!b.found)
        return true;
    if (a.inView != b.inView)
        return a.inView;
    if (a.distance != b.distance)
        return a.distance < b.distance;
    if (a.centre.y != b.centre.y)
        return a.centre.y < b.centre.y;
    return a.centre.x > b.centre.x;
}

}  // namespace

bool LSlatePlacementCoversOther(AGPoint const& centre, AGSize const& half, LSlatePlacementRoom const& room)
{
    double const gap = std::max(0.0, room.gap) - kTolerance;
    for (AGRect const& o : room.others) {
        if (IsEmptyRect(o))
            continue;
        if (centre.x - half.width < o.x2 + gap && o.x1 - gap < centre.x + half.width &&
            centre.y - half.height < o.y2 + gap && o.y1 - gap < centre.y + half.height)
            return true;
    }
    return false;
}

AGPoint LSlatePlacementFindCentre(AGPoint const& wish, AGSize const& half, LSlatePlacementRoom const& room)
{
    if (!std::isfinite(wish.x) || !std::isfinite(wish.y) || !std::isfinite(half.width) || !std::isfinite(half.height))
        return wish;
    double const gap = std::max(0.0, room.gap);
    bool const hasView = !IsEmptyRect(room.view);
    AGRect const& v = room.view;
    std::vector<double> const xs = AxisCandidates(wish.x, half.width, gap, true, room);
    std::vector<double> const ys = AxisCandidates(wish.y, half.height, gap, false, room);
    Choice best;
    auto consider = [&](AGPoint const& centre) {
        if (LSlatePlacementCoversOther(centre, half, room))
            return;
        Choice c;
        c.found = true;
        c.centre = centre;
        c.inView = hasView && AxisInside(centre.x, half.width, v.x1, v.x2, gap) &&
                   AxisInside(centre.y, half.height, v.y1, v.y2, gap);
        double const dx = centre.x - wish.x;
        double const dy = centre.y - wish.y;
        c.distance = dx * dx + dy * dy;
        if (Better(c, best))
            best = c;
    };
    for (double x : xs) {
        for (double y : ys) {
            consider(AGPoint{x, y});
            if (hasView)
                consider(
                    AGPoint{AxisClamped(x, half.width, v.x1, v.x2, gap), AxisClamped(y, half.height, v.y1, v.y2, gap)});
        }
    }
    return best.found ? best.centre : wish;
}

AGSize LSlatePlacementFrameHalf(AGSize const& halfSize, double scale, double rotation)
{
    double const c = std::fabs(std::cos(rotation));
    double const s = std::fabs(std::sin(rotation));
    double const w = halfSize.width * scale;
    double const h = halfSize.height * scale;
    return AGSize{w * c + h * s, w * s + h * c};
}
