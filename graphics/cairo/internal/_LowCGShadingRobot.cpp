/*
 * Turns the colours, pattern bits and blend factors of a fill or stroke into cairo sources. For a
 * pattern, the 64 bits and two colours become an 8 x 8 image that cairo repeats. For a gradient,
 * SetBlend must run before AddStops or ColorAt, because both read the table it fills. AddStops
 * picks the steps that need a stop and asks ColorAt for their colours. The last function is
 * independent of both and finds a border point of a rectangle from an angle.
 */
#include "graphics/cairo/internal/_LowCGShadingRobot.h"

#include "graphics/brushes/AGBrush.h"
#include "graphics/cairo/internal/AGCairo.h"
#include "graphics/geometry/AGAngle.h"

#include <algorithm>
#include <cmath>

AGColor AGTintedColor(AGColor color, double tint)
{
    // The negated comparison also catches a NaN tint, which returns the colour unchanged and never
    // reaches the integer casts below.
    if (!(std::fabs(1.0 - tint) > 0.004))
        return color;
    auto scale = [tint](unsigned int c) -> unsigned int {
        // Adding 0.5 makes the cast round to nearest: 101 at tint 0.5 gives 51.0, so 51. The clamp
        // comes before the cast because converting an out-of-range double to an integer is
        // undefined.
        double const v = c * tint + 0.5;
        return v <= 0.0 ? 0u : static_cast<unsigned int>(std::min(255.0, v));
    };
    return AGColor::FromRGBA(scale(color.GetRed()), scale(color.GetGreen()), scale(color.GetBlue()), color.GetAlpha());
}

uint64_t AGPatternBits(unsigned int index)
{
    unsigned int const entry = index <= 1 ? 1 : std::min(index, kAGBrushPatternCount);
    unsigned char const* bytes = AGBrushGetPattern(entry);
    uint64_t bits = 0;
    // Byte 7 goes in first, so byte 0 ends in the lowest eight bits, where CreatePattern starts
    // reading.
    for (int k = 7; k >= 0; --k)
        bits = (bits << 8) | bytes[k];
    return bits;
}

cairo_pattern_t* _LowCGPatternRobot::CreatePattern(AGPoint phase) const
{
    cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    // Cairo reports a failed creation through an error surface rather than null, and that surface
    // is still released.
    if (!AGCairo::IsValid(cell)) {
        cairo_surface_destroy(cell);
        return nullptr;
    }
    // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards.
    cairo_surface_flush(cell);
    unsigned char* data = cairo_image_surface_get_data(cell);
    int const stride = cairo_image_surface_get_stride(cell);
    uint32_t const word1 = AGCairo::PremultipliedWord(color1);
    uint32_t const word2 = AGCairo::PremultipliedWord(color2);
    // A local copy is shifted away bit by bit. The lowest bit is the right column of the bottom
    // row, hence x runs from 7 down while y runs up.
    uint64_t bits = this->bits;
    for (int y = 0; y < 8; ++y) {
        // Memory rows run top-down: cell row y (counted upwards) is row 7 - y.
        uint32_t* row = reinterpret_cast<uint32_t*>(data + (7 - y) * stride);
        for (int x = 7; x >= 0; --x) {
            row[x] = (bits & 1) != 0 ? word1 : word2;
            bits >>= 1;
        }
    }
    cairo_surface_mark_dirty(cell);

    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cell);
    // The pattern holds its own reference to the surface, so this drops just the local one.
    cairo_surface_destroy(cell);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // From the y-up user space to the cell's y-down pixels, the cell's
    // bottom-left corner at the rounded phase.
    double const px = std::floor(phase.x + 0.5);
    double const py = std::floor(phase.y + 0.5);
    cairo_matrix_t m;
    // A pattern matrix maps user space to pattern space. With phase (3.4, 5.6), px is 3 and py is
    // 6: user point (3, 6) maps to (0, 8), the cell's bottom edge, and (3, 14) to (0, 0), its top.
    cairo_matrix_init(&m, 1.0, 0.0, 0.0, -1.0, -px, py + 8.0);
    cairo_pattern_set_matrix(pattern, &m);
    if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(pattern);
        return nullptr;
    }
    return pattern;
}

_LowCGShadingRobot::_LowCGShadingRobot(AGColor color1, AGColor color2) : fColor1(color1), fColor2(color2)
{
    // Until SetBlend is called, every factor is 0 and ColorAt gives colour 1 throughout.
    std::fill_n(fBlend, kAGShadingSteps, 0.0);
}

void _LowCGShadingRobot::SetBlend(double const* factors, double const* positions, int count)
{
    LowSetBlend(factors, positions, count);
}

void _LowCGShadingRobot::SetBlend(float const* factors, float const* positions, int count)
{
    LowSetBlend(factors, positions, count);
}

template <class T>
void _LowCGShadingRobot::LowSetBlend(T const* factors, T const* positions, int count)
{
    std::fill_n(fBlend, kAGShadingSteps, 0.0);
    if (factors == nullptr || positions == nullptr || count < 2)
        return;
    auto index = [](double position) {
        // Rounds to the nearest of steps 0 to 511: position 0.5 gives 255.5 + 0.5, so step 256.
        double const i = std::floor(position * (kAGShadingSteps - 1) + 0.5);
        // Not-a-number positions land on 0.
        return i > 0.0 ? int(std::min(i, double(kAGShadingSteps - 1))) : 0;
    };
    auto factor = [](double f) { return f > 0.0 ? std::min(f, 1.0) : 0.0; };
    for (int j = 1; j < count; ++j) {
        int const first = index(positions[j - 1]);
        int const last = index(positions[j]);
        // Positions that share a step or run backwards write nothing. With positions 0, 0.5, 0.5,
        // 1 the middle pair is skipped and the last segment overwrites step 256, which makes a
        // hard edge. The test also keeps the divisor below from being 0.
        if (first >= last)
            continue;
        double const fa = factor(factors[j - 1]);
        double const fb = factor(factors[j]);
        for (int k = 0; k <= last - first; ++k)
            fBlend[first + k] = fa + k * (fb - fa) / (last - first);
    }
}

void _LowCGShadingRobot::ColorAt(double t, double rgba[4]) const
{
    // t = 1 gives 512, which the cap brings back to the last step, 511.
    double const i = std::floor(t * kAGShadingSteps + 0.5);
    int const index = i > 0.0 ? int(std::min(i, double(kAGShadingSteps - 1))) : 0;
    double const f = fBlend[index];
    unsigned int const c1[4] = {fColor1.GetRed(), fColor1.GetGreen(), fColor1.GetBlue(), fColor1.GetAlpha()};
    unsigned int const c2[4] = {fColor2.GetRed(), fColor2.GetGreen(), fColor2.GetBlue(), fColor2.GetAlpha()};
    // The channels are unsigned, so they become doubles before the subtraction, which could
    // otherwise wrap. Red 200 to 100 at factor 0.25 gives 175 / 255.
    for (int k = 0; k < 4; ++k)
        rgba[k] = (c1[k] + (double(c2[k]) - double(c1[k])) * f) / 255.0;
}

void _LowCGShadingRobot::AddStops(cairo_pattern_t* gradient) const
{
    // The table is linear between its segments' ends: a stop where its slope
    // changes gives the same colours as one per step, at a fraction of the
    // rasteriser's cost per pixel.
    for (int i = 0; i < kAGShadingSteps; ++i) {
        // Both ends get a stop, and testing for them first keeps i - 1 and i + 1 inside the table.
        bool const end = i == 0 || i == kAGShadingSteps - 1;
        if (!end && std::fabs((fBlend[i + 1] - fBlend[i]) - (fBlend[i] - fBlend[i - 1])) < 1e-9)
            continue;
        double const t = double(i) / (kAGShadingSteps - 1);
        double rgba[4];
        ColorAt(t, rgba);
        cairo_pattern_add_color_stop_rgba(gradient, t, rgba[0], rgba[1], rgba[2], rgba[3]);
    }
}

AGPoint _LowCGShadingPointOnRectAtAngle(AGRect const& rect, double angle)
{
    double const hw = (rect.x2 - rect.x1) / 2.0;
    double const hh = (rect.y2 - rect.y1) / 2.0;
    AGPoint const centre = {rect.x1 + hw, rect.y1 + hh};
    double const quarter = kAGPi / 2.0;
    // Dividing the direction by the half sizes makes the rectangle a square; multiplying through
    // by hw * hh avoids the division. For a 200 x 100 rectangle at 45 degrees, beta is atan2(100,
    // 50), about 63.4 degrees, t is 0.5, and the point lies (50, 50) from the centre.
    double beta = std::atan2(std::sin(angle) * hw, std::cos(angle) * hh);
    if (beta < 0.0)
        beta += kAG2Pi;
    int q = static_cast<int>(beta / quarter);
    // A tiny negative beta plus 2 pi can round to 2 pi itself, which would give quadrant 4.
    if (q > 3)
        q = 3;
    double const r = beta - q * quarter;
    // Measuring from the nearer axis keeps t within 0 to 1, so one of u and v is exactly 1 or -1
    // and the other stays on that side.
    bool const low = r < kAGPi / 4.0;
    double const t = low ? std::tan(r) : std::tan(quarter - r);
    double u, v;
    switch (q) {
    case 0:
        u = low ? 1.0 : t;
        v = low ? t : 1.0;
        break;
    case 1:
        u = low ? -t : -1.0;
        v = low ? 1.0 : t;
        break;
    case 2:
        u = low ? -1.0 : -t;
        v = low ? -t : -1.0;
        break;
    default:
        u = low ? t : 1.0;
        v = low ? -1.0 : -t;
        break;
    }
    return AGPoint{centre.x + hw * u, centre.y + hh * v};
}
