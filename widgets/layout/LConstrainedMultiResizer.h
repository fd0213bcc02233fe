#pragma once

// LConstrainedMultiResizer: splits a width into a fixed number of
// side-by-side sub-blocks whose widths are given for a few reference widths
// and interpolated in between (extrapolated past the last one).
//
// The setup table holds records of n + 1 ints, a total width followed by
// the n sub-block widths at that total, in increasing order of total, ended
// by a value below 1 where the next total would be. With n = 5, the records
// {140, 70, 70, 0, 0, 0} and {200, 100, 100, 0, 0, 0} give the first two
// blocks 70 points each at 140 and 100 each at 200. Below the first total
// the widths fall linearly to 0 at width 0.

#include "foundation/containers/ATArray.h"
#include "foundation/containers/ATNumberArray.h"
#include "foundation/geometry/AGRect.h"

typedef ATNumberArray<AGRect, double, 0> LSubBlocksBounds;

class LConstrainedMultiResizer
{
public:
    LConstrainedMultiResizer() = default;

    // Not set up: no blocks.
    void Reset();
    // False for a null table, n = 0, an empty table, a decreasing total or a
    // negative width (the resizer is then reset). The sums are not checked.
    bool Setup(int const* table, unsigned int n);

    // The n rectangles for a rectangle r, side by side from x = 0 to its
    // rounded width (the rounding goes to the last block), from y = 0 to its
    // rounded height. False, with n zero rectangles, when there is nothing
    // to split or no widths to split by.
    bool ComputeSubBlocksBounds(AGRect const& r, LSubBlocksBounds* out) const;

    // The bounds for r, cached: computed again only when the width changes.
    // The x coordinates count from r's left edge, the y ones are r's own.
    LSubBlocksBounds const& GetSubBlocksBounds(AGRect const& r) const;
    // Block i; kAGNullRect beyond the count.
    AGRect GetSubBlockBounds(AGRect const& r, unsigned int i) const;
    // The smallest rectangle holding blocks i and j (one beyond the count
    // stands for kAGNullRect).
    AGRect GetSubBlockBounds(AGRect const& r, unsigned int i, unsigned int j) const;

    unsigned int GetCount() const { return fCount; }
    ATArray<int> const& GetKeys() const { return fKeys; }

private:
    void ZeroBounds(LSubBlocksBounds* out) const;

    unsigned int fCount = 0;
    ATArray<int> fKeys;
    ATArray<ATNumberArray<int, int, 32>> fRows;
    mutable double fCachedWidth = 0.0;
    mutable LSubBlocksBounds fCachedBounds;
};
