#pragma once

// AGNativePath: the mutable path the off-screen back end draws, a list of
// move, line, quadratic, cubic and close elements with their points. Cairo
// keeps paths inside a drawing context only, so the back end holds its own
// and replays it into the context when it draws (quadratic curves become
// cubic ones there).
//
// Like a Cairo path, a line or curve without a current point starts the
// sub-path at its first point, and a close moves the current point back to
// the sub-path's start.

#include "foundation/geometry/AGTypes.h"

#include <cstdint>
#include <vector>

class AGNativePath
{
public:
    enum Element : uint8_t { kMove, kLine, kQuad, kCubic, kClose };

    void MoveTo(AGPoint p);
    void LineTo(AGPoint p);
    void QuadTo(AGPoint control, AGPoint end);
    void CubicTo(AGPoint control1, AGPoint control2, AGPoint end);
    // Nothing without a current point.
    void Close();
    // A closed rectangle: a move to its corner (x, y), lines through the
    // three other corners in the order (x + w, y), (x + w, y + h), (x, y + h).
    void AddRect(AGCoord x, AGCoord y, AGCoord width, AGCoord height);

    // The other path's elements, each point mapped through t.
    void AppendTransformed(AGNativePath const& other, AGAffineTransform const& t);
    AGNativePath CopyTransformed(AGAffineTransform const& t) const;

    void Clear();
    bool IsEmpty() const { return fElements.empty(); }
    bool HasCurrentPoint() const { return fHasCurrent; }
    AGPoint CurrentPoint() const { return fCurrent; }

    // The box of every point, control points included; all zero when empty.
    AGRect GetBoundingBox() const;

    std::vector<Element> const& Elements() const { return fElements; }
    // Move, line: 1 point; quadratic: 2; cubic: 3; close: none.
    std::vector<AGPoint> const& Points() const { return fPoints; }
    static unsigned int PointCount(Element element);

private:
    void EnsureStarted(AGPoint p);

    std::vector<Element> fElements;
    std::vector<AGPoint> fPoints;
    AGPoint fCurrent = kAGNullPoint;
    AGPoint fStart = kAGNullPoint;
    bool fHasCurrent = false;
};
