/*
 * Holds a fill description in which one style number decides which of the other fields count. The
 * whole-style setters go through SetStyle, which drops any custom stops, then store the colours
 * and pass the numbers through the single-field setters, which bring them into range. A custom
 * gradient therefore has to be installed after the style is set. Fields that the current style
 * doesn't use keep their old contents, and still count when brushes are compared.
 */
#include "graphics/brushes/AGBrush.h"

#include "graphics/brushes/internal/AGFieldClamp.h"
#include "foundation/system/AKRandom.h"

#include <algorithm>
#include <cmath>

namespace {

// A field's value drawn near its current one (the whole range when the
// amount is outside [0, 1)).
double Draw(double value, double low, double high, double amount)
{
    return akrand::_lowRandom(value, low, high, amount);
}

// Halves round up, so 2.5 gives 3. The value must not be negative, since it is converted to
// unsigned; the ranges drawn from here start at 0 or above.
unsigned int Round(double value) { return static_cast<unsigned int>(std::floor(value + 0.5)); }

// The channels are drawn independently. Alpha is drawn from 16 upwards rather than from 0, to keep
// a random colour from vanishing entirely.
AGColor RandomColor(AGColor color, double amount)
{
    AGColor result;
    result.SetRed(Round(Draw(color.GetRed(), 0.0, 255.0, amount)));
    result.SetGreen(Round(Draw(color.GetGreen(), 0.0, 255.0, amount)));
    result.SetBlue(Round(Draw(color.GetBlue(), 0.0, 255.0, amount)));
    result.SetAlpha(Round(Draw(color.GetAlpha(), 16.0, 255.0, amount)));
    return result;
}

}  // namespace

// The style is limited before it is narrowed to 16 bits: 65537 becomes 4, where narrowing first
// would wrap it to 1. Fields not given here keep the defaults of the class.
AGBrush::AGBrush(AGBrushStyle style, AGColor color, AGColor color2)
    : fStyle(static_cast<uint16_t>(std::min<AGBrushStyle>(style, kAGBrushStyleRadialGradient))), fColor(color),
      fColor2(color2)
{}

bool AGBrush::operator==(AGBrush const& other) const
{
    return fStyle == other.fStyle && fFillMode == other.fFillMode && fPatternIndex == other.fPatternIndex &&
           fColor == other.fColor && fColor2 == other.fColor2 && fBlend == other.fBlend && fAngle == other.fAngle &&
           fCenterX == other.fCenterX && fCenterY == other.fCenterY && fCustomGradient == other.fCustomGradient;
}

void AGBrush::SetStyle(AGBrushStyle style)
{
    fCustomGradient.Reset();
    fStyle = static_cast<uint16_t>(std::min<AGBrushStyle>(style, kAGBrushStyleRadialGradient));
}

void AGBrush::SetStyleNone() { SetStyle(kAGBrushStyleNone); }

void AGBrush::SetStyleSolid(AGColor color)
{
    SetStyle(kAGBrushStyleSolid);
    fColor = color;
}

void AGBrush::SetStylePattern(AGColor color, AGColor color2, unsigned int patternIndex)
{
    SetStyle(kAGBrushStylePattern);
    fColor = color;
    fColor2 = color2;
    SetPatternIndex(patternIndex);
}

void AGBrush::SetStyleLinearGradient(AGColor color, AGColor color2, double blend, double angle)
{
    SetStyle(kAGBrushStyleLinearGradient);
    fColor = color;
    fColor2 = color2;
    SetGradientBlend(blend);
    SetGradientAngle(angle);
}

// Takes no blend, so fBlend keeps its earlier value. The stops are installed last because SetStyle
// would delete them.
void AGBrush::SetStyleLinearGradient(AGColor color, AGColor color2, AGBrushCustomGradient const& custom, double angle)
{
    SetStyle(kAGBrushStyleLinearGradient);
    fColor = color;
    fColor2 = color2;
    SetGradientAngle(angle);
    InstallCustomGradient(custom);
}

void AGBrush::SetStyleRadialGradient(AGColor color, AGColor color2, double blend, double centerX, double centerY)
{
    SetStyle(kAGBrushStyleRadialGradient);
    fColor = color;
    fColor2 = color2;
    SetGradientBlend(blend);
    SetGradientCenterX(centerX);
    SetGradientCenterY(centerY);
}

void AGBrush::SetStyleRadialGradient(AGColor color, AGColor color2, AGBrushCustomGradient const& custom, double centerX,
                                     double centerY)
{
    SetStyle(kAGBrushStyleRadialGradient);
    fColor = color;
    fColor2 = color2;
    SetGradientCenterX(centerX);
    SetGradientCenterY(centerY);
    InstallCustomGradient(custom);
}

void AGBrush::InstallCustomGradient(AGBrushCustomGradient const& custom) { fCustomGradient.Set(custom); }

// Clamps before narrowing, so 0 gives 1 and 65537 gives 53 instead of wrapping to 1.
void AGBrush::SetPatternIndex(unsigned int index)
{
    fPatternIndex = static_cast<uint16_t>(std::clamp(index, 1u, kAGBrushPatternCount));
}

void AGBrush::SetGradientBlend(double blend) { fBlend = AGClampField(blend, 0.0, 1.0, 0.5f); }

void AGBrush::SetGradientAngle(double angle) { fAngle = AGNormalizeAngleField(angle, kAG2Pi); }

void AGBrush::SetGradientCenterX(double x) { fCenterX = AGClampField(x, 0.0, 1.0, 0.5f); }

void AGBrush::SetGradientCenterY(double y) { fCenterY = AGClampField(y, 0.0, 1.0, 0.5f); }

// Judges by alpha alone. Two-colour styles count as visible when either colour has some alpha; the
// default case is reached by style None, as styles are capped at 4.
bool AGBrush::Appears() const
{
    switch (fStyle) {
    case kAGBrushStyleSolid:
        return fColor.GetAlpha() != 0;
    case kAGBrushStylePattern:
    case kAGBrushStyleLinearGradient:
    case kAGBrushStyleRadialGradient:
        return fColor.GetAlpha() != 0 || fColor2.GetAlpha() != 0;
    default:
        return false;
    }
}

void AGBrush::Randomize(double amount)
{
    fCustomGradient.Reset();
    // The amount 1.0 makes this a draw over the whole style range, whatever the current style.
    // Below 0.4 the style stays.
    if (amount >= 0.4)
        SetStyle(Round(akrand::_lowRandom(fStyle, 0.0, 4.0, 1.0)));
    // Works on the style just drawn, so the fields varied are those the new style uses. None
    // returns before the colours are touched, while Solid falls to the default and varies only its
    // first colour.
    switch (fStyle) {
    case kAGBrushStyleNone:
        return;
    case kAGBrushStylePattern:
        SetPatternIndex(Round(Draw(fPatternIndex, 1.0, kAGBrushPatternCount, amount)));
        break;
    case kAGBrushStyleLinearGradient:
        SetGradientBlend(Draw(fBlend, 0.0, 1.0, amount));
        SetGradientAngle(Draw(fAngle, 0.0, kAG2Pi, amount));
        break;
    case kAGBrushStyleRadialGradient:
        SetGradientBlend(Draw(fBlend, 0.0, 1.0, amount));
        SetGradientCenterX(Draw(fCenterX, 0.0, 1.0, amount));
        SetGradientCenterY(Draw(fCenterY, 0.0, 1.0, amount));
        break;
    default:
        break;
    }
    fColor = RandomColor(fColor, amount);
    if (fStyle != kAGBrushStyleSolid)
        fColor2 = RandomColor(fColor2, amount);
}

// Built on the first call, so other static objects can use it during their own construction, and
// shared by reference afterwards.
AGBrush const& AGNullBrushShared()
{
    static AGBrush const sNullBrush;
    return sNullBrush;
}
