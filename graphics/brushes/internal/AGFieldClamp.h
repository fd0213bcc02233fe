#pragma once

// The clamping that the brush and pen setters (and readers) share. Fields
// are stored as 32-bit floats, so the range checks are made on the stored
// value: a double just below the top of a range can round up onto it.

#include "graphics/geometry/AGAngle.h"

#include <cmath>

// Within [low, high]; a value that is not a number gives the fallback.
inline float AGClampField(double value, double low, double high, float fallback)
{
    if (std::isnan(value))
        return fallback;
    if (value < low)
        return static_cast<float>(low);
    if (value > high)
        return static_cast<float>(high);
    float const stored = static_cast<float>(value);
    return stored > static_cast<float>(high) ? static_cast<float>(high) : stored;
}

// Normalised into [0, period) as stored: a value rounding up onto the
// period is 0.
inline float AGNormalizeAngleField(double angle, double period)
{
    float const stored = static_cast<float>(AGAngleNormalize(angle, period));
    return stored >= static_cast<float>(period) ? 0.0f : stored;
}
