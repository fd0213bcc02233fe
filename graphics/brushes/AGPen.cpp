/*
 * Forces the settings of a stroke into range before storing them: widths and ratios stop at the
 * nearest bound, angles wrap around, and line choices above the last known one become that one.
 * The constructor, the solid-style shortcuts and Randomize go through the same setters instead of
 * assigning fields, so the limits stay in one place. Equality compares the stored values exactly.
 */
#include "graphics/brushes/AGPen.h"

#include "graphics/brushes/internal/AGFieldClamp.h"
#include "foundation/system/AKRandom.h"

#include <algorithm>

void AGPenCustomArrow::SetBegArrow(double size, double ratio)
{
    hasBegArrow = true;
    // A size of 25 is stored as 20; not-a-number gives 0.
    begSize = AGClampField(size, 0.0, 20.0, 0.0f);
    begRatio = AGClampField(ratio, 0.0, 1.0, 0.0f);
}

void AGPenCustomArrow::SetEndArrow(double size, double ratio)
{
    hasEndArrow = true;
    endSize = AGClampField(size, 0.0, 20.0, 0.0f);
    endRatio = AGClampField(ratio, 0.0, 1.0, 0.0f);
}

void AGPenCustomArrow::SetNotBegArrow()
{
    hasBegArrow = false;
    // operator== compares these numbers even when the flag is off, so they are zeroed to keep two
    // pens without this arrow equal.
    begSize = 0.0f;
    begRatio = 0.0f;
}

void AGPenCustomArrow::SetNotEndArrow()
{
    hasEndArrow = false;
    endSize = 0.0f;
    endRatio = 0.0f;
}

bool AGPenCustomArrow::operator==(AGPenCustomArrow const& other) const
{
    return hasBegArrow == other.hasBegArrow && hasEndArrow == other.hasEndArrow && begSize == other.begSize &&
           begRatio == other.begRatio && endSize == other.endSize && endRatio == other.endRatio;
}

AGPen::AGPen(AGBrushStyle brushStyle, AGColor color, AGColor color2, double size, AGPenSizeMode sizeMode)
    : fBrush(brushStyle, color, color2)
{
    SetSizeMode(sizeMode);
    SetSize(size);
}

bool AGPen::operator==(AGPen const& other) const
{
    return fSizeMode == other.fSizeMode && fLineCap == other.fLineCap && fLineJoin == other.fLineJoin &&
           fSize == other.fSize && fRatio == other.fRatio && fAngle == other.fAngle && fBrush == other.fBrush &&
           fCustomArrow == other.fCustomArrow;
}

void AGPen::SetStyleSolid(AGColor color, double size)
{
    fBrush.SetStyleSolid(color);
    SetSize(size);
}

void AGPen::SetStyleSolid(AGColor color, double size, AGPenSizeMode sizeMode)
{
    SetStyleSolid(color, size);
    SetSizeMode(sizeMode);
}

// The limit is applied before narrowing to 16 bits: 65536 becomes 2, where a plain cast would wrap
// it to 0.
void AGPen::SetLineCap(AGPenLineCap cap) { fLineCap = static_cast<uint16_t>(std::min(cap, kAGPenLineCapRound)); }

void AGPen::SetLineJoin(AGPenLineJoin join) { fLineJoin = static_cast<uint16_t>(std::min(join, kAGPenLineJoinRound)); }

void AGPen::SetSize(double size) { fSize = AGClampField(size, 0.0, kAGPenMaxSize, 1.0f); }

void AGPen::SetRatio(double ratio) { fRatio = AGClampField(ratio, 0.0, 1.0, 1.0f); }

void AGPen::SetAngle(double angle) { fAngle = AGNormalizeAngleField(angle, kAGPi); }

void AGPen::SetCustomArrow(AGPenCustomArrow const& arrow) { fCustomArrow.Set(arrow); }

bool AGPen::Appears() const { return fSize > 0.0f && fBrush.Appears(); }

void AGPen::Randomize(double amount)
{
    // The bounds passed here, 1 to 32, are narrower than the 0 to 96 that SetSize accepts.
    SetSize(akrand::_lowRandom(fSize, 1.0, 32.0, amount));
    SetRatio(akrand::_lowRandom(fRatio, 0.0, 1.0, amount));
    SetAngle(akrand::_lowRandom(fAngle, 0.0, kAGPi, amount));
    fBrush.Randomize(amount);
}

AGPen const& AGNullPenShared()
{
    // Built on the first call and kept until the program ends, so the reference can be held.
    static AGPen const sNullPen;
    return sNullPen;
}
