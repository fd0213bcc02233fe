#pragma once

// Custom stops of a gradient brush: positions along the gradient (0 to 1)
// and at each the mix factor (0 is the brush's colour, 1 its colour 2). With
// all-zero bounds the gradient spans the filled shape's bounds, otherwise
// these bounds.

#include "foundation/geometry/AGRect.h"
#include "foundation/containers/ATArray.h"

template <class T>
class ATBrushCustomGradient
{
public:
    void SetBounds(AGRect const& bounds) { fBounds = bounds; }
    AGRect const& Bounds() const { return fBounds; }

    // Stores `count` factors and positions as T; a null array or a count of
    // 0 empties both.
    template <class U>
    void SetFactors(U const* factors, U const* positions, unsigned int count)
    {
        if (factors == nullptr || positions == nullptr || count == 0) {
            fFactors.Clear();
            fPositions.Clear();
            return;
        }
        fFactors.AssignWithCast(factors, count);
        fPositions.AssignWithCast(positions, count);
    }

    // The first element, or null when there are no stops.
    T const* Positions() const { return fPositions.IsEmpty() ? nullptr : fPositions.Data(); }
    T const* Factors() const { return fFactors.IsEmpty() ? nullptr : fFactors.Data(); }
    unsigned int FactorCount() const { return fFactors.Count(); }

    bool operator==(ATBrushCustomGradient const& other) const
    {
        return fBounds == other.fBounds && fPositions == other.fPositions && fFactors == other.fFactors;
    }
    bool operator!=(ATBrushCustomGradient const& other) const { return !(*this == other); }

private:
    AGRect fBounds = kAGNullRect;
    ATArray<T> fPositions;
    ATArray<T> fFactors;
};

typedef ATBrushCustomGradient<double> AGBrushCustomGradient;
