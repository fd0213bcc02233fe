// The value and file forms of a brush.

#include "graphics/brushes/AGBrush.h"

#include "graphics/geometry/AGAngle.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueEnums.h"
#include "foundation/values/AKValueTyped.h"

// Used for both writing and reading, so if a word changes here, ReadFromValue no longer recognises
// values written with the old one and stops before taking their other keys.
AKValueEnums const kEnums_AGBrush_Style[] = {{kAGBrushStyleNone, "None"},
                                             {kAGBrushStyleSolid, "Solid"},
                                             {kAGBrushStylePattern, "Pattern"},
                                             {kAGBrushStyleLinearGradient, "LinearGradient"},
                                             {kAGBrushStyleRadialGradient, "RadialGradient"},
                                             {0, ""}};

namespace {

// Degrees per radian as the value form has always written them (single precision).
constexpr float kDegreesPerRadian = 57.295776f;

// Relies on the numeric order of the styles: 2, 3 and 4 have a second colour, 0 and 1 don't. A new
// style numbered above these would count as two-coloured too.
bool HasColor2(unsigned int style) { return style >= kAGBrushStylePattern; }

}  // namespace

// Writes just the keys that the current style uses, building them in a local dictionary that is
// handed to the caller's value at the end. The fill mode and the custom stops get no key, so they
// don't travel through this form.
void AGBrush::WriteToValue(AKValue* value) const
{
    AKDictionary dict;
    dict.SetValue("Style", AKValueSetasEnum(fStyle, kEnums_AGBrush_Style));
    if (fStyle != kAGBrushStyleNone)
        dict.SetValue("Color", AKValueSetasAGColor(fColor));
    if (HasColor2(fStyle))
        dict.SetValue("Color2", AKValueSetasAGColor(fColor2));
    if (fStyle == kAGBrushStylePattern)
        dict.SetValue("Pattern", AKValueSetasUInt(fPatternIndex));
    if (fStyle == kAGBrushStyleLinearGradient || fStyle == kAGBrushStyleRadialGradient)
        dict.SetValue("Blend", AKValueSetasFloat64(fBlend));
    // The value form holds degrees, the field radians: an fAngle of about 1.5708 is written as
    // about 90. The product is computed in single precision and then widened, so reading it back
    // can differ in the last digits.
    if (fStyle == kAGBrushStyleLinearGradient)
        dict.SetValue("Angle", AKValueSetasFloat64(fAngle * kDegreesPerRadian));
    // The dot makes each a key path, which places both numbers in a dictionary under "Center".
    if (fStyle == kAGBrushStyleRadialGradient) {
        dict.SetValue("Center.x", AKValueSetasFloat64(fCenterX));
        dict.SetValue("Center.y", AKValueSetasFloat64(fCenterY));
    }
    AKValueSetasAKDictionary(value, dict);
}

// The style is read first because it decides which keys are looked at. A key that is missing or
// can't be read leaves its field as it was, so reading "Solid" into a gradient brush keeps the old
// blend and second colour. Custom stops are dropped before either early return.
void AGBrush::ReadFromValue(AKValue const& value, bool lenient)
{
    fCustomGradient.Reset();
    AKDictionary const& dict = AKValueGetasAKDictionary(value);
    if (dict.IsEmpty())
        return;
    unsigned int style = 0;
    if (!AKValueGetasEnum(dict.GetValue("Style"), &style, kEnums_AGBrush_Style))
        return;
    SetStyle(style);

    // Shared by both colour reads, but copied to a field only after its own read succeeded, so a
    // missing "Color2" doesn't pick up the first colour.
    AGColor color;
    if (fStyle != kAGBrushStyleNone && AKValueGetasAGColor(dict.GetValue("Color"), &color, lenient))
        fColor = color;
    if (HasColor2(fStyle) && AKValueGetasAGColor(dict.GetValue("Color2"), &color, lenient))
        fColor2 = color;
    unsigned int pattern = 0;
    if (fStyle == kAGBrushStylePattern && AKValueGetasUInt(dict.GetValue("Pattern"), &pattern, lenient))
        SetPatternIndex(pattern);
    double number = 0.0;
    bool const gradient = fStyle == kAGBrushStyleLinearGradient || fStyle == kAGBrushStyleRadialGradient;
    if (gradient && AKValueGetasFloat64(dict.GetValue("Blend"), &number, lenient))
        SetGradientBlend(number);
    // Converts degrees to radians before the setter normalises: 450 becomes 2.5 pi, which is
    // stored as pi / 2.
    if (fStyle == kAGBrushStyleLinearGradient && AKValueGetasFloat64(dict.GetValue("Angle"), &number, lenient))
        SetGradientAngle(number * kAGPi / 180.0);
    if (fStyle == kAGBrushStyleRadialGradient) {
        if (AKValueGetasFloat64(dict.GetValue("Center.x"), &number, lenient))
            SetGradientCenterX(number);
        if (AKValueGetasFloat64(dict.GetValue("Center.y"), &number, lenient))
            SetGradientCenterY(number);
    }
}

// Writes all the plain fields whatever the style, so the record has a fixed size: 8 bytes up to
// the first padding, 8 for the two colours, 16 for the four floats and 4 at the end, 36 in total.
// The first failure skips the remaining writes and is returned. The order must match ReadFromFile,
// and the custom stops are not part of the record.
int AGBrush::WriteToFile(AKFile& file) const
{
    int status = AKFileWriteUInt16(file, fStyle);
    if (status == 0)
        status = AKFileWriteUInt16(file, fFillMode);
    if (status == 0)
        status = AKFileWriteUInt16(file, fPatternIndex);
    if (status == 0)
        status = AKFileWriteZeros(file, 2);
    if (status == 0)
        status = AKFileWriteAGColor(file, fColor);
    if (status == 0)
        status = AKFileWriteAGColor(file, fColor2);
    if (status == 0)
        status = AKFileWriteFloat32(file, fBlend);
    if (status == 0)
        status = AKFileWriteFloat32(file, fAngle);
    if (status == 0)
        status = AKFileWriteFloat32(file, fCenterX);
    if (status == 0)
        status = AKFileWriteFloat32(file, fCenterY);
    // Brings the 32 bytes so far to kAGBrushFileSize, which the reader demands in full before it
    // reads a field.
    if (status == 0)
        status = AKFileWriteZeros(file, 4);
    return status;
}

// Reads into locals and assigns the fields only once the whole record has arrived, so a failure
// halfway never leaves a mix of old and new fields.
int AGBrush::ReadFromFile(AKFile const& file)
{
    fCustomGradient.Reset();
    unsigned short style = 0, fillMode = 0, pattern = 0;
    AGColor color, color2;
    float blend = 0.0f, angle = 0.0f, centerX = 0.0f, centerY = 0.0f;
    // The whole record must be there, reserved bytes included.
    int status = AKFileCheckBytesLeft(file, kAGBrushFileSize);
    if (status == 0)
        status = AKFileReadUInt16(file, &style);
    if (status == 0)
        status = AKFileReadUInt16(file, &fillMode);
    if (status == 0)
        status = AKFileReadUInt16(file, &pattern);
    // Steps over the two zero bytes written after the pattern index; without this the colours
    // would be read from the wrong offset.
    if (status == 0)
        status = AKFileSkip(file, 2);
    if (status == 0)
        status = AKFileReadAGColor(file, &color);
    if (status == 0)
        status = AKFileReadAGColor(file, &color2);
    if (status == 0)
        status = AKFileReadFloat32(file, &blend);
    if (status == 0)
        status = AKFileReadFloat32(file, &angle);
    if (status == 0)
        status = AKFileReadFloat32(file, &centerX);
    if (status == 0)
        status = AKFileReadFloat32(file, &centerY);
    if (status == 0)
        status = AKFileSkip(file, 4);
    // Replaces the whole brush, fill mode included, so a caller that ignores the status is left
    // with one that paints nothing.
    if (status != 0) {
        *this = kAGNullBrush;
        return status;
    }
    // Through the setters: a damaged document cannot carry a style, pattern
    // or number outside their ranges.
    SetStyle(style);
    // Any nonzero number becomes 1, so a stored 7 reads as non-zero winding. Likewise a stored
    // pattern 0 becomes 1 below.
    SetFillMode(fillMode);
    SetPatternIndex(pattern);
    fColor = color;
    fColor2 = color2;
    SetGradientBlend(blend);
    SetGradientAngle(angle);
    SetGradientCenterX(centerX);
    SetGradientCenterY(centerY);
    return 0;
}
