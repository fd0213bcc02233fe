#pragma once

// AGNativePath: the mutable path the off-screen back end draws, a list of
// move, line, quadratic, cubic and close elements with their points. Cairo
// keeps paths inside a drawing context only, so the back end holds its own
// and replays it into the context when it draws (quadratic curves become
// cubic ones there).
//
// Like a Cairo path, a line or curve without a current point starts the
// sub-path at its first point, a move right after a move replaces it, and a
// close moves the current point back to the sub-path's start.
//
// Besides the plain elements it builds circular and elliptic arcs and arcs
// tangent to two lines (as cubic curves), copies itself through a matrix,
// walks its elements and tests containment under both fill rules.

#include "foundation/geometry/AGRect.h"

#include <cstddef>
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

    // The arc of the ellipse with radii (rx, ry) around the centre, from the
    // start angle over the sweep (radians, counter-clockwise; clockwise for a
    // negative sweep; one full turn at most), as one cubic curve per quarter
    // turn or less. A negative radius mirrors the ellipse on its axis. The
    // current point is joined to the arc's start by a line; without one the
    // arc starts a sub-path. A radius of 0 gives the straight line from the
    // start point to the end point; a value that is not finite adds nothing.
    void AddArc(AGPoint centre, AGSize radii, double start, double sweep);
    // The ellipse inscribed in the rectangle, a closed sub-path of its own
    // from the middle of the side at x + width, counter-clockwise for a
    // positive width and height.
    void AddEllipseInRect(AGCoord x, AGCoord y, AGCoord width, AGCoord height);
    // The arc of that radius tangent to the line from the current point to
    // p1 and to the line from p1 to p2, reached by a line along the first
    // one. Without a current point a move to p1; with a radius that is not
    // positive, or when the lines do not turn, a line to p1.
    void AddArcToPoint(AGPoint p1, AGPoint p2, double radius);

    // The other path's elements, each point mapped through t.
    void AppendTransformed(AGNativePath const& other, AGAffineTransform const& t);
    AGNativePath CopyTransformed(AGAffineTransform const& t) const;

    void Clear();
    bool IsEmpty() const { return fElements.empty(); }

    // The box of every point, control points included; all zero when empty.
    AGRect GetBoundingBox() const;

    // Whether the filled path covers p, each sub-path closed by a straight
    // line; even-odd or non-zero winding. Curves are followed to within a
    // thirtieth of a unit. A point on a left or bottom edge is inside, one on
    // a right or top edge outside.
    bool ContainsPoint(AGPoint p, bool evenOdd) const;

    // The walker: hands every element in order to the function, with its
    // points (PointCount of them; none for a close).
    typedef void (*Applier)(void* info, Element element, AGPoint const* points);
    void Apply(void* info, Applier applier) const;
    template <class F>
    void ForEach(F&& f) const
    {
        std::size_t at = 0;
        for (Element element : fElements) {
            f(element, fPoints.data() + at);
            at += PointCount(element);
        }
    }

    std::vector<Element> const& Elements() const { return fElements; }
    // Move, line: 1 point; quadratic: 2; cubic: 3; close: none.
    std::vector<AGPoint> const& Points() const { return fPoints; }
    static unsigned int PointCount(Element element);

private:
    void EnsureStarted(AGPoint p);
    // A line to p, or a move without a current point; nothing when p is the
    // current point already.
    void JoinTo(AGPoint p);
    // The arc's cubic pieces from the current point, which is its start.
    void AppendArcPieces(AGPoint centre, AGSize radii, double start, double sweep);

    std::vector<Element> fElements;
    std::vector<AGPoint> fPoints;
    AGPoint fCurrent = kAGNullPoint;
    AGPoint fStart = kAGNullPoint;
    bool fHasCurrent = false;
};
