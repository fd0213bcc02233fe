#pragma once

// The response curves of sliders: a knob position p along the ramp, in
// [0, 1], maps to a value fraction f of the range, and back. Both ways
// clamp their input and their result to [0, 1].
//
//   0 linear                          3 finest at both ends
//   1 finest near the start           4 finest in the middle
//   2 finest near the end

#include <cstdint>

typedef uint32_t LSliderPrecision;
constexpr LSliderPrecision kLSliderPrecisionLinear = 0;
constexpr LSliderPrecision kLSliderPrecisionStart = 1;
constexpr LSliderPrecision kLSliderPrecisionEnd = 2;
constexpr LSliderPrecision kLSliderPrecisionEnds = 3;
constexpr LSliderPrecision kLSliderPrecisionMiddle = 4;

// f from p; an unknown precision is linear.
double LSliderCurve(LSliderPrecision precision, double p);
// p from f.
double LSliderInverseCurve(LSliderPrecision precision, double f);
