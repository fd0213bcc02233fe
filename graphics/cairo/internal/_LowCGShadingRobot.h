#pragma once

// The helpers of one fill or stroke: tinted colours, the two-colour pattern
// cell and the gradient's blend table.

#include "foundation/geometry/AGRect.h"

#include <cairo/cairo.h>
#include <cstdint>

// The colour with red, green and blue scaled by the tint (alpha kept), or
// unchanged when the tint is within 0.004 of 1.
AGColor AGTintedColor(AGColor color, double tint);

// The 64 bits of pattern `index` as a brush names it: index 0 and 1 give the
// first pattern, larger ones min(index, 53).
uint64_t AGPatternBits(unsigned int index);

// One 8 x 8 cell: byte k of the bits is row k counted upwards from the
// cell's bottom, and within a byte the most significant bit is the left
// column. Set bits are painted in colour 1, clear ones in colour 2.
struct _LowCGPatternRobot {
    AGColor color1;
    AGColor color2;
    uint64_t bits;

    // A repeating, unfiltered source for a context whose user space is the
    // target's y-up pixel space, with a cell corner at phase (rounded to
    // whole pixels). Null when it cannot be made; the caller destroys it.
    cairo_pattern_t* CreatePattern(AGPoint phase) const;
};

constexpr int kAGShadingSteps = 512;

// The blend factor of each of 512 steps along a gradient between two colours.
class _LowCGShadingRobot
{
public:
    _LowCGShadingRobot(AGColor color1, AGColor color2);

    // Zeroes the table, then lays the factors over their positions (0..1)
    // segment by segment; a null array or fewer than 2 entries leave it zero.
    void SetBlend(double const* factors, double const* positions, int count);
    void SetBlend(float const* factors, float const* positions, int count);

    double BlendAt(int index) const { return fBlend[index]; }
    // The colour at position t of the gradient (straight alpha, 0..1).
    void ColorAt(double t, double rgba[4]) const;
    // Colour stops sampling ColorAt over 0..1 wherever the table bends.
    void AddStops(cairo_pattern_t* gradient) const;

private:
    template <class T>
    void LowSetBlend(T const* factors, T const* positions, int count);

    AGColor fColor1;
    AGColor fColor2;
    double fBlend[kAGShadingSteps];
};

// Where the ray from the rectangle's centre in the direction angle (radians,
// counter-clockwise, y up) meets its border, measured in the rectangle
// normalised to a square.
AGPoint _LowCGShadingPointOnRectAtAngle(AGRect const& rect, double angle);
