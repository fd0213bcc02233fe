/*
 * Builds, combines, splits and inverts affine transforms held as six numbers, where a point maps
 * to (a x + c y + tx, b x + d y + ty). The pair (a, b) is therefore the image of the x axis and
 * (c, d) that of the y axis, which the factorisation relies on. The functions share no state.
 */
#include "graphics/geometry/AGAffineTransform.h"

#include "graphics/geometry/AGAngle.h"

#include <cmath>

AGAffineTransform AGAffineTransformMakeTranslation(double tx, double ty)
{
    return AGAffineTransform{1.0, 0.0, 0.0, 1.0, tx, ty};
}

AGAffineTransform AGAffineTransformMakeScale(double sx, double sy)
{
    return AGAffineTransform{sx, 0.0, 0.0, sy, 0.0, 0.0};
}

AGAffineTransform AGAffineTransformMakeRotation(double angle)
{
    double const c = std::cos(angle);
    double const s = std::sin(angle);
    return AGAffineTransform{c, s, -s, c, 0.0, 0.0};
}

AGAffineTransform AGAffineTransformConcat(AGAffineTransform const& t1, AGAffineTransform const& t2)
{
    // The first translation passes through the second linear part: moving by 10 and then scaling
    // by 2 gives tx = 20, while the opposite order gives 10.
    return AGAffineTransform{t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
                             t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
                             t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

void AGAffineTransformFactorize(AGAffineTransform const& t, AGPoint* shear, AGSize* scale, double* rotation,
                                AGPoint* translation)
{
    double const sx = std::sqrt(t.a * t.a + t.b * t.b);
    AGPoint u = {0.0, 0.0};
    if (sx != 0.0)
        u = AGPoint{t.a / sx, t.b / sx};
    // Removes from (c, d) its part along the unit x axis u. The remainder v is perpendicular to u,
    // and its length is the y scale.
    double const dot = t.c * u.x + t.d * u.y;
    AGPoint const v = {t.c - dot * u.x, t.d - dot * u.y};
    double sy = std::sqrt(v.x * v.x + v.y * v.y);
    if (t.a * t.d - t.b * t.c < 0.0)
        sy = -sy;

    if (scale != nullptr)
        *scale = AGSize{sx, sy};
    if (shear != nullptr) {
        AGPoint w = {0.0, 0.0};
        if (sy != 0.0)
            w = AGPoint{v.x / sy, v.y / sy};
        // Without x extent the shear has no meaning: 0 rather than 0 / 0.
        double const s = sx != 0.0 ? (t.c * w.y - t.d * w.x) / sx : 0.0;
        *shear = AGPoint{s, 0.0};
    }
    if (rotation != nullptr) {
        // Rounding can put |u.x| a hair above 1, where acos has no value.
        double const ux = std::fmin(1.0, std::fmax(-1.0, u.x));
        // acos covers just the upper half turn, so a direction with negative y is negated and pi
        // added: (0, -1) gives pi / 2 + pi.
        double const r = u.y >= 0.0 ? std::acos(ux) : std::acos(-ux) + kAGPi;
        *rotation = AGAngleNormalize2Pi(r);
    }
    if (translation != nullptr)
        *translation = AGPoint{t.tx, t.ty};
}

bool AGAffineTransformInvert(AGAffineTransform const& t, AGAffineTransform* inverse)
{
    double const det = t.a * t.d - t.b * t.c;
    if (det == 0.0 || !std::isfinite(det)) {
        *inverse = kAGNullAffineTransform;
        return false;
    }
    // Filled as a local so that inverse may point at t itself.
    AGAffineTransform i;
    i.a = t.d / det;
    i.b = -t.b / det;
    i.c = -t.c / det;
    i.d = t.a / det;
    // Uses the inverted linear fields, so those must be set first.
    i.tx = -(i.a * t.tx + i.c * t.ty);
    i.ty = -(i.b * t.tx + i.d * t.ty);
    *inverse = i;
    return true;
}
