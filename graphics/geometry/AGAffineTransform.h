#pragma once

// Operations on affine transforms (the type lives with the other plain
// geometry types). Applying T1 and then T2 is Concat(T1, T2).

#include "foundation/geometry/AGRect.h"

AGAffineTransform AGAffineTransformMakeTranslation(double tx, double ty);
AGAffineTransform AGAffineTransformMakeScale(double sx, double sy);
AGAffineTransform AGAffineTransformMakeRotation(double angle);

// The transform that maps a point through `first`, then through `second`.
AGAffineTransform AGAffineTransformConcat(AGAffineTransform const& first, AGAffineTransform const& second);

// The inverse of a transform; false, and all six fields 0, when its
// determinant is 0 or not finite.
bool AGAffineTransformInvert(AGAffineTransform const& t, AGAffineTransform* inverse);

inline AGPoint AGAffineTransformApply(AGAffineTransform const& t, AGPoint p)
{
    return AGPoint{t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// The linear part only: for offsets between points.
inline AGPoint AGAffineTransformApplyToVector(AGAffineTransform const& t, AGPoint v)
{
    return AGPoint{t.a * v.x + t.c * v.y, t.b * v.x + t.d * v.y};
}

// Splits a transform into scale (sx, sy), shear (x only), rotation in
// [0, 2 pi) and translation; each out-parameter may be null. sy is negative
// for a mirroring transform. A transform without x extent (a = b = 0) has
// shear 0 and rotation 0.
void AGAffineTransformFactorize(AGAffineTransform const& t, AGPoint* shear, AGSize* scale, double* rotation,
                                AGPoint* translation);
