/*
 * Splits a width into blocks from a table of reference widths. Setup copies the table into ordered
 * totals and matching rows; ComputeSubBlocksBounds looks up or interpolates the row for a width,
 * and GetSubBlocksBounds keeps the last result for the single-block queries. Setup must succeed
 * first, otherwise there are no blocks.
 */
#include "widgets/layout/LConstrainedMultiResizer.h"

#include <algorithm>
#include <cmath>

void LConstrainedMultiResizer::Reset()
{
    fCount = 0;
    fKeys.Clear();
    fRows.Clear();
    fCachedWidth = 0.0;
    fCachedBounds.Clear();
}

bool LConstrainedMultiResizer::Setup(int const* table, unsigned int n)
{
    // Also drops the cached bounds, which would otherwise still answer for the old table at the
    // same width.
    Reset();
    if (table == nullptr || n == 0 || table[0] == 0)
        return false;
    fCount = n;
    // The added row of zeros at total 0 gives widths below the first total something to
    // interpolate from.
    fKeys.Push(0);
    ATNumberArray<int, int, 32> zeros;
    zeros.SetCount(n);
    fRows.Push(zeros);
    for (int const* record = table; record[0] >= 1; record += n + 1) {
        ATNumberArray<int, int, 32> row;
        bool negative = false;
        for (unsigned int k = 0; k < n; ++k) {
            row.Push(record[1 + k]);
            negative = negative || record[1 + k] < 0;
        }
        // Equal totals pass; a lower one would break the ordering that lower_bound needs.
        if (negative || record[0] < fKeys.Last()) {
            Reset();
            return false;
        }
        fKeys.Push(record[0]);
        fRows.Push(row);
    }
    return true;
}

void LConstrainedMultiResizer::ZeroBounds(LSubBlocksBounds* out) const
{
    out->Clear();
    for (unsigned int k = 0; k < fCount; ++k)
        out->Push(kAGNullRect);
}

bool LConstrainedMultiResizer::ComputeSubBlocksBounds(AGRect const& r, LSubBlocksBounds* out) const
{
    int const W = static_cast<int>(std::floor(r.x2 - r.x1 + 0.5));
    if (fKeys.IsEmpty() || W <= 0 || fCount == 0) {
        ZeroBounds(out);
        return false;
    }
    unsigned int const keys = fKeys.Count();
    unsigned int i = static_cast<unsigned int>(std::lower_bound(fKeys.begin(), fKeys.end(), W) - fKeys.begin());
    ATNumberArray<int, int, 32> widths;
    if (i < keys && fKeys[i] == W) {
        widths = fRows[i];
    } else {
        // Between two keys, or past the last one from the last two.
        if (i == keys)
            i = keys - 1;
        if (i >= 1 && fKeys[i - 1] < fKeys[i]) {
            // For a block of 70 at total 140 and 100 at 200, W = 170 gives f = 0.5 and a width of
            // 85; W = 260 lies past the end, gives f = 2 and a width of 130.
            double const f = double(W - fKeys[i - 1]) / double(fKeys[i] - fKeys[i - 1]);
            for (unsigned int k = 0; k < fCount; ++k) {
                double const a = fRows[i - 1][k];
                double const b = fRows[i][k];
                widths.Push(static_cast<int>(std::floor(a + (b - a) * f + 0.5)));
            }
        }
    }
    // No widths were built if, for example, the last two totals are equal and W lies past them,
    // since the factor would divide by zero.
    if (widths.Count() != fCount) {
        ZeroBounds(out);
        return false;
    }
    double const H = std::floor(r.y2 - r.y1 + 0.5);
    out->Clear();
    double x = 0.0;
    for (unsigned int k = 0; k < fCount; ++k) {
        out->Push(AGRect{x, 0.0, x + widths[k], H});
        x += widths[k];
    }
    out->Last().x2 = W;
    return true;
}

LSubBlocksBounds const& LConstrainedMultiResizer::GetSubBlocksBounds(AGRect const& r) const
{
    double const width = r.x2 - r.x1;
    if (fCachedWidth != width) {
        fCachedWidth = width;
        ComputeSubBlocksBounds(r, &fCachedBounds);
    }
    // The cached width starts at 0, so a first request of width 0 skips the computation and
    // arrives here with no blocks.
    if (fCachedBounds.IsEmpty()) {
        ZeroBounds(&fCachedBounds);
    } else if (fCachedBounds[0].y1 != r.y1 || fCachedBounds[0].y2 != r.y2) {
        for (AGRect& block : fCachedBounds) {
            block.y1 = r.y1;
            block.y2 = r.y2;
        }
    }
    return fCachedBounds;
}

AGRect LConstrainedMultiResizer::GetSubBlockBounds(AGRect const& r, unsigned int i) const
{
    LSubBlocksBounds const& bounds = GetSubBlocksBounds(r);
    return i < bounds.Count() ? bounds[i] : kAGNullRect;
}

AGRect LConstrainedMultiResizer::GetSubBlockBounds(AGRect const& r, unsigned int i, unsigned int j) const
{
    AGRect const a = GetSubBlockBounds(r, i);
    AGRect const b = GetSubBlockBounds(r, j);
    return AGRect{std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}
