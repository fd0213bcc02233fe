/*
 * Maps knob positions to value fractions with sine and tangent pieces, and back with their
 * inverses. Each case in one function must undo the same case in the other, or the knob would
 * settle away from the pointer.
 */
#include "widgets/controls/LSliderCurves.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// std::clamp would let NaN through. The bounds also keep the asin arguments within -1 to 1.
double Unit(double x) { return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0); }

}  // namespace

double LSliderCurve(LSliderPrecision precision, double p)
{
    p = Unit(p);
    switch (precision) {
    case kLSliderPrecisionStart:
        return Unit(std::sin((p - 1.0) * kPi / 2.0) + 1.0);
    case kLSliderPrecisionEnd:
        return Unit(std::sin(p * kPi / 2.0));
    case kLSliderPrecisionEnds:
        return Unit((std::sin((p - 0.5) * kPi) + 1.0) * 0.5);
    case kLSliderPrecisionMiddle:
        return Unit(std::tan((2.0 * p - 1.0) * 1.27) * 0.1551 + 0.5);
    default:
        return p;
    }
}

double LSliderInverseCurve(LSliderPrecision precision, double f)
{
    f = Unit(f);
    switch (precision) {
    case kLSliderPrecisionStart:
        return Unit(std::asin(f - 1.0) * 2.0 / kPi + 1.0);
    case kLSliderPrecisionEnd:
        return Unit(std::asin(f) * 2.0 / kPi);
    case kLSliderPrecisionEnds:
        return Unit(std::asin(2.0 * f - 1.0) / kPi + 0.5);
    // 6.4475 and 0.3937 are the rounded reciprocals of 0.1551 and 2 * 1.27 in the forward curve;
    // change them together.
    case kLSliderPrecisionMiddle:
        return Unit(std::atan((f - 0.5) * 6.4475) * 0.3937 + 0.5);
    default:
        return f;
    }
}
