#include "docview/tracks/CTrackPixelColumns.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Far beyond any bitmap, and well inside an int.
constexpr double kPixelLimit = 1 << 28;

// Rows (or columns) first..last; none when last < first.
struct Run {
    int first;
    int last;
    bool operator==(Run const& other) const { return first == other.first && last == other.last; }
};

// Cairo places edges on a grid of 1/256 pixel.
double OnGrid(double v) { return std::nearbyint(std::clamp(v, -kPixelLimit, kPixelLimit) * 256.0) / 256.0; }

// The columns whose centres lie between a and b: a centre on the left edge
// is in, on the right edge out.
Run ColumnsIn(double a, double b)
{
    if (b < a)
        std::swap(a, b);
    return Run{int(std::ceil(OnGrid(a) - 0.5)), int(std::ceil(OnGrid(b) - 0.5)) - 1};
}

// The rows whose centres lie between a and b, counted upwards as the
// target's pixels are: Cairo's rows run downwards, so a centre on the
// bottom edge is out, on the top edge in.
Run RowsIn(double a, double b)
{
    if (b < a)
        std::swap(a, b);
    return Run{int(std::floor(OnGrid(a) + 0.5)), int(std::floor(OnGrid(b) - 0.5))};
}

struct Span {
    int column;
    Run rows;
};

bool IsAxisAligned(AGAffineTransform const& t)
{
    return t.b == 0.0 && t.c == 0.0 && std::isfinite(t.a) && std::isfinite(t.d) && std::isfinite(t.tx) &&
           std::isfinite(t.ty) && t.a != 0.0 && t.d != 0.0;
}

}  // namespace

bool CTrackBarsInPixelColumns(AGRectArray const& bars, AGAffineTransform const& toPixels, double left, double right,
                              AGRectArray* out)
{
    AGAffineTransform const& t = toPixels;
    if (!IsAxisAligned(t))
        return false;
    auto toX = [&](double x) { return t.a * x + t.tx; };
    auto toY = [&](double y) { return t.d * y + t.ty; };
    Run const columns = ColumnsIn(toX(left), toX(right));

    // Every column a bar lights, with the rows it lights there.
    std::vector<Span> spans;
    spans.reserve(size_t(bars.Count()) * 2);
    for (AGRect const& bar : bars) {
        if (!(std::isfinite(bar.x1) && std::isfinite(bar.x2) && std::isfinite(bar.y1) && std::isfinite(bar.y2)))
            continue;
        Run const rows = RowsIn(toY(bar.y1), toY(bar.y2));
        Run const lit = ColumnsIn(toX(bar.x1), toX(bar.x2));
        int const first = std::max(lit.first, columns.first);
        int const last = std::min(lit.last, columns.last);
        if (rows.last < rows.first)
            continue;
        for (int c = first; c <= last; ++c)
            spans.push_back(Span{c, rows});
    }
    std::sort(spans.begin(), spans.end(), [](Span const& a, Span const& b) {
        return a.column != b.column ? a.column < b.column : a.rows.first < b.rows.first;
    });

    auto toUnits = [&](int column, int columnEnd, Run const& rows) {
        double const x1 = (column - t.tx) / t.a, x2 = (columnEnd - t.tx) / t.a;
        double const y1 = (rows.first - t.ty) / t.d, y2 = (rows.last + 1 - t.ty) / t.d;
        return AGRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    };

    out->Clear();
    // The runs of the column before, and the rectangles they extend: a
    // column showing the same runs widens them rather than adding its own.
    std::vector<Run> previous, current;
    std::vector<int> previousStart;
    int previousColumn = 0;
    auto flush = [&]() {
        for (size_t i = 0; i < previous.size(); ++i)
            out->Push(toUnits(previousStart[i], previousColumn + 1, previous[i]));
    };
    size_t i = 0;
    while (i < spans.size()) {
        int const column = spans[i].column;
        current.clear();
        for (; i < spans.size() && spans[i].column == column; ++i) {
            Run const& rows = spans[i].rows;
            // Runs that overlap or touch light one run of rows.
            if (!current.empty() && rows.first <= current.back().last + 1)
                current.back().last = std::max(current.back().last, rows.last);
            else
                current.push_back(rows);
        }
        if (!previous.empty() && column == previousColumn + 1 && current == previous) {
            previousColumn = column;
            continue;
        }
        flush();
        previous.swap(current);
        previousStart.assign(previous.size(), column);
        previousColumn = column;
    }
    flush();
    return true;
}

namespace {

// The smallest and largest x at which the line from points first..last
// meets height y.
void CrossingsAt(AGPointArray const& points, unsigned int first, unsigned int last, double y, double* xMin,
                 double* xMax)
{
    *xMin = HUGE_VAL;
    *xMax = -HUGE_VAL;
    for (unsigned int i = first; i < last; ++i) {
        AGPoint const& p = points[i];
        AGPoint const& q = points[i + 1];
        if ((p.y - y) * (q.y - y) > 0.0)
            continue;
        double const x = p.y == q.y ? p.x : p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y);
        *xMin = std::min({*xMin, x, p.y == q.y ? q.x : x});
        *xMax = std::max({*xMax, x, p.y == q.y ? q.x : x});
    }
}

// Whether the line from points first..last crosses the heights between its
// lowest and highest point near both ends of the run, as many
// minimum/maximum pairs to a pixel do: strokes at the run's two ends then
// cover what its many strokes cover.
bool FillsItsWidth(AGPointArray const& points, unsigned int first, unsigned int last, double low, double high)
{
    double const margin = (points[last].x - points[first].x) * 0.4;
    double const left = points[first].x + margin, right = points[last].x - margin;
    for (double const f : {0.3, 0.5, 0.7}) {
        double xMin = 0.0, xMax = 0.0;
        CrossingsAt(points, first, last, low + (high - low) * f, &xMin, &xMax);
        if (!(xMin <= left && xMax >= right))
            return false;
    }
    return true;
}

}  // namespace

bool CTrackPolylineInPixelColumns(AGPointArray const& points, AGAffineTransform const& toPixels, AGPointArray* out)
{
    AGAffineTransform const& t = toPixels;
    if (!IsAxisAligned(t))
        return false;
    auto toX = [&](double x) { return std::clamp(t.a * x + t.tx, -kPixelLimit, kPixelLimit); };
    out->Clear();
    unsigned int const count = points.Count();
    bool lastWasBox = false;
    // Into or out of a box from less than a pixel away, a square corner
    // rather than a slant: a line of boxes keeps to vertical and horizontal
    // strokes, which Cairo lays as boxes.
    auto enter = [&](AGPoint const& a, bool box) {
        if (out->Count() > 0 && (box || lastWasBox)) {
            AGPoint const previous = (*out)[out->Count() - 1];
            if (previous.x != a.x && previous.y != a.y && std::fabs(toX(a.x) - toX(previous.x)) <= 1.0)
                out->Push(AGPoint{a.x, previous.y});
        }
        out->Push(a);
        lastWasBox = box;
    };
    unsigned int first = 0;
    while (first < count) {
        double const column = std::floor(toX(points[first].x));
        unsigned int last = first;
        unsigned int lowest = first, highest = first;
        while (last + 1 < count && std::floor(toX(points[last + 1].x)) == column) {
            ++last;
            lowest = points[last].y < points[lowest].y ? last : lowest;
            highest = points[last].y > points[highest].y ? last : highest;
        }
        AGPoint const& a = points[first];
        AGPoint const& b = points[last];
        double const low = points[lowest].y, high = points[highest].y;
        if (last - first < 3) {
            enter(a, false);
            for (unsigned int i = first + 1; i <= last; ++i)
                out->Push(points[i]);
        } else if (FillsItsWidth(points, first, last, low, high)) {
            enter(a, true);
            out->Push(AGPoint{a.x, high});
            out->Push(AGPoint{a.x, low});
            out->Push(AGPoint{b.x, low});
            out->Push(AGPoint{b.x, high});
            out->Push(b);
        } else {
            // The run's ends and extremes in their order.
            unsigned int const keep[4] = {first, std::min(lowest, highest), std::max(lowest, highest), last};
            enter(a, false);
            for (unsigned int k = 1; k < 4; ++k)
                if (keep[k] != keep[k - 1])
                    out->Push(points[keep[k]]);
        }
        first = last + 1;
    }
    return true;
}
