#pragma once

// Rectangles turned about their centre by an angle (radians, normalised into
// [0, 2 pi) first; an angle that normalises to 0 leaves the rectangle
// unturned and takes the plain path).

#include "foundation/geometry/AGRect.h"

// The axis-aligned bounding box of the turned rectangle.
AGRect AGRectRotatedGetBoundsBox(AGRect const& rect, double angle);

// The turned corners in the order (x1, y1), (x2, y1), (x2, y2), (x1, y2).
void AGRectRotatedGetTrapezoid(AGRect const& rect, double angle, AGPoint corners[4]);

// The rectangle moved so that turning it about its own centre puts it where
// turning the unmoved rectangle about `pivot` would.
AGRect AGRectRotatedRecenter(AGRect const& rect, AGPoint pivot, double angle);

// Whether two turned rectangles overlap. Unturned rectangles that only touch
// do not; turned ones that touch do.
bool AGRectRotatedIsSect(AGRect const& rect1, double angle1, AGRect const& rect2, double angle2);

// Where a ray from the centre of the rectangle (normalised first) in the
// direction `angle` leaves it.
AGPoint AGRectRotatedGetPointOnRectAtAngle(AGRect const& rect, double angle);
