#pragma once

// Angles of the graphics layer are radians, counter-clockwise with y up.

#include <cmath>

constexpr double kAGPi = 3.14159265358979323846;
constexpr double kAG2Pi = 2.0 * kAGPi;

// The angle brought into [0, period) by a floating-point remainder: a >= 0
// gives a mod period, a < 0 gives period - ((-a) mod period). A negative
// whole number of periods gives 0 (the remainder formula would give the
// period itself), and an angle that is not a number or infinite gives 0, so
// that no turned shape carries a NaN into its geometry.
inline double AGAngleNormalize(double angle, double period)
{
    if (!std::isfinite(angle))
        return 0.0;
    double const r = angle >= 0.0 ? std::fmod(angle, period) : period - std::fmod(-angle, period);
    return r >= period ? 0.0 : r;
}

// Into [0, 2 pi): directions of shapes and gradients.
inline double AGAngleNormalize2Pi(double angle) { return AGAngleNormalize(angle, kAG2Pi); }

// The direction of the vector (x, y) in [0, 2 pi); 0 for the zero vector.
inline double AGAngleOfVector(double x, double y)
{
    double const length = std::sqrt(x * x + y * y);
    if (!(length > 0.0))
        return 0.0;
    double const cx = std::fmin(1.0, std::fmax(-1.0, x / length));
    double const angle = y >= 0.0 ? std::acos(cx) : std::acos(-cx) + kAGPi;
    return angle >= kAG2Pi ? 0.0 : angle;
}
