#include "widgets/slates/LSlatePlacementRoom.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <queue>

namespace {

// Frames that only touch at the gap do not cover each other, whatever the
// rounding of the sums that put them there.
constexpr double kTolerance = 1e-6;

bool IsEmptyRect(AGRect const& r) { return !(r.x2 > r.x1) || !(r.y2 > r.y1); }

bool IsFiniteRect(AGRect const& r)
{
    return std::isfinite(r.x1) && std::isfinite(r.y1) && std::isfinite(r.x2) && std::isfinite(r.y2);
}

// Whether [c - h, c + h] lies within [lo + gap, hi - gap].
bool AxisInside(double c, double h, double lo, double hi, double gap)
{
    return c - h >= lo + gap - kTolerance && c + h <= hi - gap + kTolerance;
}

// The centre moved the least so that the frame lies within [lo, hi] (the
// gap kept) along that axis; unchanged when the frame is wider.
double AxisClamped(double c, double h, double lo, double hi, double gap)
{
    double const low = lo + gap + h;
    double const high = hi - gap - h;
    if (low > high)
        return c;
    return std::clamp(c, low, high);
}

// The centre coordinates worth trying along one axis, for a frame of half
// extent h: the wish, beside each other frame (the gap between) and aligned
// with its sides, and against the edges of the view and of the area. Only
// those that keep the frame inside the area (when it fits there).
std::vector<double> AxisCandidates(double wish, double h, double gap, bool alongX, LSlatePlacementRoom const& room)
{
    std::vector<double> values;
    values.reserve(4 * room.others.size() + 5);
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
    if (!IsEmptyRect(room.area)) {
        double const lo = alongX ? room.area.x1 : room.area.y1;
        double const hi = alongX ? room.area.x2 : room.area.y2;
        if (2.0 * h <= hi - lo) {
            values.push_back(lo + h);
            values.push_back(hi - h);
            values.erase(
                std::remove_if(values.begin(), values.end(), [&](double c) { return !AxisInside(c, h, lo, hi, 0.0); }),
                values.end());
        }
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// The other frames ordered by their left edge: a covering test looks only
// at those whose left edge lies close enough to reach the frame, so that a
// layer of hundreds of slates is searched quickly.
class Obstacles
{
public:
    Obstacles(std::vector<AGRect> const& others, double gap) : fGap(std::max(0.0, gap) - kTolerance)
    {
        for (AGRect const& o : others) {
            if (IsEmptyRect(o))
                continue;
            fSorted.push_back(o);
            fWidest = std::max(fWidest, o.x2 - o.x1);
        }
        std::sort(fSorted.begin(), fSorted.end(), [](AGRect const& a, AGRect const& b) { return a.x1 < b.x1; });
    }

    bool Covers(AGPoint const& centre, AGSize const& half) const
    {
        double const left = centre.x - half.width - fGap;
        double const right = centre.x + half.width + fGap;
        auto it = std::lower_bound(fSorted.begin(), fSorted.end(), left - fWidest,
                                   [](AGRect const& o, double x) { return o.x1 < x; });
        for (; it != fSorted.end() && it->x1 < right; ++it) {
            if (left < it->x2 && centre.y - half.height < it->y2 + fGap && it->y1 - fGap < centre.y + half.height)
                return true;
        }
        return false;
    }

private:
    std::vector<AGRect> fSorted;
    double fWidest = 0.0;
    double fGap;
};

// The free centre of xs x ys nearest to the wish; of two as near, the lower
// one, then the one more to the right (a column grows downwards). The
// centres are visited nearest first (each column of xs walks its ys outward
// from the wish), so the search stops at the first free one.
bool FindNearestFree(AGPoint const& wish, AGSize const& half, std::vector<double> xs, std::vector<double> ys,
                     Obstacles const& obstacles, AGPoint* found)
{
    if (xs.empty() || ys.empty())
        return false;
    std::sort(xs.begin(), xs.end(), [&](double a, double b) {
        double const da = std::fabs(a - wish.x);
        double const db = std::fabs(b - wish.x);
        return da != db ? da < db : a > b;
    });
    std::sort(ys.begin(), ys.end(), [&](double a, double b) {
        double const da = std::fabs(a - wish.y);
        double const db = std::fabs(b - wish.y);
        return da != db ? da < db : a < b;
    });
    struct Entry {
        double distance;
        double x;
        double y;
        std::size_t column;
        std::size_t row;
    };
    auto const later = [](Entry const& a, Entry const& b) {
        if (a.distance != b.distance)
            return a.distance > b.distance;
        if (a.y != b.y)
            return a.y > b.y;
        return a.x < b.x;
    };
    auto const entry = [&](std::size_t column, std::size_t row) {
        double const dx = xs[column] - wish.x;
        double const dy = ys[row] - wish.y;
        return Entry{dx * dx + dy * dy, xs[column], ys[row], column, row};
    };
    std::vector<Entry> heap;
    heap.reserve(xs.size());
    for (std::size_t column = 0; column < xs.size(); ++column)
        heap.push_back(entry(column, 0));
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> queue(later, std::move(heap));
    while (!queue.empty()) {
        Entry const next = queue.top();
        queue.pop();
        AGPoint const centre{next.x, next.y};
        if (!obstacles.Covers(centre, half)) {
            *found = centre;
            return true;
        }
        if (next.row + 1 < ys.size())
            queue.push(entry(next.column, next.row + 1));
    }
    return false;
}

}  // namespace

namespace {

// Whether the wish is a place the search would take at once: inside the
// area (when the frame fits there) and, when a place in view goes first, in
// view, and covering no other.
bool WishIsFree(AGPoint const& wish, AGSize const& half, double gap, LSlatePlacementRoom const& room)
{
    AGRect const& a = room.area;
    if (!IsEmptyRect(a)) {
        if (2.0 * half.width <= a.x2 - a.x1 && !AxisInside(wish.x, half.width, a.x1, a.x2, 0.0))
            return false;
        if (2.0 * half.height <= a.y2 - a.y1 && !AxisInside(wish.y, half.height, a.y1, a.y2, 0.0))
            return false;
    }
    AGRect const& v = room.view;
    if (room.preferView && !IsEmptyRect(v) &&
        !(AxisInside(wish.x, half.width, v.x1, v.x2, gap) && AxisInside(wish.y, half.height, v.y1, v.y2, gap)))
        return false;
    return !LSlatePlacementCoversOther(wish, half, room);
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
    // The wish itself, when free, is the nearest place: found by one pass
    // over the others, where the search sorts every candidate. A command's
    // slates mostly land on their wishes, one after the other among
    // thousands.
    if (WishIsFree(wish, half, gap, room))
        return wish;
    std::vector<double> const xs = AxisCandidates(wish.x, half.width, gap, true, room);
    std::vector<double> const ys = AxisCandidates(wish.y, half.height, gap, false, room);
    Obstacles const obstacles(room.others, gap);
    AGPoint found = wish;
    AGRect const& v = room.view;
    if (room.preferView && !IsEmptyRect(v)) {
        std::vector<double> inX, inY;
        std::copy_if(xs.begin(), xs.end(), std::back_inserter(inX),
                     [&](double x) { return AxisInside(x, half.width, v.x1, v.x2, gap); });
        std::copy_if(ys.begin(), ys.end(), std::back_inserter(inY),
                     [&](double y) { return AxisInside(y, half.height, v.y1, v.y2, gap); });
        if (FindNearestFree(wish, half, std::move(inX), std::move(inY), obstacles, &found))
            return found;
    }
    if (FindNearestFree(wish, half, xs, ys, obstacles, &found))
        return found;
    return wish;
}

AGPoint LSlatePlacementRevealCentre(AGRect const& box, LSlatePlacementRoom const& room)
{
    AGRect const& v = room.view;
    AGPoint const centre{(v.x1 + v.x2) * 0.5, (v.y1 + v.y2) * 0.5};
    if (IsEmptyRect(v) || IsEmptyRect(box) || !IsFiniteRect(v) || !IsFiniteRect(box))
        return centre;
    double const gap = std::max(0.0, room.gap);
    AGPoint const middle{(box.x1 + box.x2) * 0.5, (box.y1 + box.y2) * 0.5};
    AGSize const half{(box.x2 - box.x1) * 0.5, (box.y2 - box.y1) * 0.5};
    bool const fitsX = 2.0 * (half.width + gap) <= v.x2 - v.x1;
    bool const fitsY = 2.0 * (half.height + gap) <= v.y2 - v.y1;
    // Where the box would stand in the view as it is now; the view then
    // moves by the difference.
    AGPoint shown{0.0, 0.0};
    bool clear = false;
    if (fitsX && fitsY) {
        LSlatePlacementRoom inView{v, room.others, gap};
        shown = LSlatePlacementFindCentre(middle, half, inView);
        clear = AxisInside(shown.x, half.width, v.x1, v.x2, gap) && AxisInside(shown.y, half.height, v.y1, v.y2, gap);
    }
    if (!clear) {
        shown.x = fitsX ? AxisClamped(middle.x, half.width, v.x1, v.x2, gap) : v.x1 + gap + half.width;
        shown.y = fitsY ? AxisClamped(middle.y, half.height, v.y1, v.y2, gap) : v.y2 - gap - half.height;
    }
    return AGPoint{centre.x + middle.x - shown.x, centre.y + middle.y - shown.y};
}

AGRect LSlatePlacementRevealPart(AGRect const& box, AGRect const& lead, AGRect const& view, double gap)
{
    if (IsEmptyRect(view) || IsEmptyRect(box) || !IsFiniteRect(view) || !IsFiniteRect(box) || !IsFiniteRect(lead))
        return box;
    double const g = std::max(0.0, gap);
    double const width = std::max(0.0, view.x2 - view.x1 - 2.0 * g);
    double const height = std::max(0.0, view.y2 - view.y1 - 2.0 * g);
    AGRect part = box;
    if (box.x2 - box.x1 > width) {
        part.x1 = std::clamp(lead.x1, box.x1, box.x2 - width);
        part.x2 = part.x1 + width;
    }
    if (box.y2 - box.y1 > height) {
        part.y2 = std::clamp(lead.y2, box.y1 + height, box.y2);
        part.y1 = part.y2 - height;
    }
    return part;
}

AGSize LSlatePlacementFrameHalf(AGSize const& halfSize, double scale, double rotation)
{
    double const c = std::fabs(std::cos(rotation));
    double const s = std::fabs(std::sin(rotation));
    double const w = halfSize.width * scale;
    double const h = halfSize.height * scale;
    return AGSize{w * c + h * s, w * s + h * c};
}

AGRect LSlatePlacementTurnedView(AGRect const& viewed, double rotation)
{
    double const c = std::fabs(std::cos(rotation));
    double const s = std::fabs(std::sin(rotation));
    double const w = viewed.x2 - viewed.x1;
    double const h = viewed.y2 - viewed.y1;
    if (s < 1e-12 || !(w > 0.0) || !(h > 0.0))
        return viewed;
    // An upright box k w x k h fits the turned one when k (w c + h s) <= w
    // and k (w s + h c) <= h.
    double const k = std::min(w / (w * c + h * s), h / (w * s + h * c));
    AGPoint const centre{(viewed.x1 + viewed.x2) * 0.5, (viewed.y1 + viewed.y2) * 0.5};
    return AGRect{centre.x - w * k * 0.5, centre.y - h * k * 0.5, centre.x + w * k * 0.5, centre.y + h * k * 0.5};
}
