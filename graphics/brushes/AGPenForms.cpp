// The value and file forms of a pen.

#include "graphics/brushes/AGPen.h"

#include "graphics/geometry/AGAngle.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueEnums.h"
#include "foundation/values/AKValueTyped.h"

// WriteToValue stores these words and ReadFromValue looks them up, so renaming one changes how
// saved pens are read.
AKValueEnums const kEnums_AGPen_SizeMode[] = {
    {kAGPenSizeModeAbsolute, "Absolute"}, {kAGPenSizeModeRelative, "Relative"}, {0, ""}};

namespace {

// Degrees per radian as the value form has always written them (single precision).
constexpr float kDegreesPerRadian = 57.295776f;

// Bytes between the pen's numbers and its brush, written as zeros: the pen's
// own part is 36 bytes like the brush's.
constexpr unsigned int kReservedBytes = kAGPenFileSize - kAGBrushFileSize - 4 * 2 - 3 * 4;

}  // namespace

void AGPen::WriteToValue(AKValue* value) const
{
    AKDictionary dict;
    AKValue brush;
    fBrush.WriteToValue(&brush);
    dict.SetValue("Brush", brush);
    // The numbers are left out for a None brush, and ReadFromValue stops at the same test. Cap,
    // join and arrow are not part of this form.
    if (fBrush.GetStyle() != kAGBrushStyleNone) {
        dict.SetValue("SizeMode", AKValueSetasEnum(fSizeMode, kEnums_AGPen_SizeMode));
        dict.SetValue("Size", AKValueSetasFloat64(fSize));
        dict.SetValue("Ratio", AKValueSetasFloat64(fRatio));
        dict.SetValue("Angle", AKValueSetasFloat64(fAngle * kDegreesPerRadian));
    }
    AKValueSetasAKDictionary(value, dict);
}

void AGPen::ReadFromValue(AKValue const& value, bool lenient)
{
    AKDictionary const& dict = AKValueGetasAKDictionary(value);
    // An empty dictionary leaves the pen as it was.
    if (dict.IsEmpty())
        return;
    // The brush comes first because its style decides whether the other entries are read.
    fBrush.ReadFromValue(dict.GetValue("Brush"), lenient);
    if (fBrush.GetStyle() == kAGBrushStyleNone)
        return;
    unsigned int mode = 0;
    if (AKValueGetasEnum(dict.GetValue("SizeMode"), &mode, kEnums_AGPen_SizeMode))
        SetSizeMode(mode);
    // Shared by the three reads below; each setter runs only after its own read succeeded, so a
    // missing entry keeps the pen's current number.
    double number = 0.0;
    if (AKValueGetasFloat64(dict.GetValue("Size"), &number, lenient))
        SetSize(number);
    if (AKValueGetasFloat64(dict.GetValue("Ratio"), &number, lenient))
        SetRatio(number);
    // Degrees back to radians: 270 becomes 3*pi/2, which SetAngle wraps to pi/2.
    if (AKValueGetasFloat64(dict.GetValue("Angle"), &number, lenient))
        SetAngle(number * kAGPi / 180.0);
}

int AGPen::WriteToFile(AKFile& file) const
{
    // Layout: three 16-bit fields and 2 zero bytes (0 to 7), three floats (8 to 19), 16 reserved
    // bytes (20 to 35), then the brush (36 to 71). ReadFromFile must follow the same order. The
    // first failing step skips the rest and its status is returned.
    int status = AKFileWriteUInt16(file, fSizeMode);
    if (status == 0)
        status = AKFileWriteUInt16(file, fLineCap);
    if (status == 0)
        status = AKFileWriteUInt16(file, fLineJoin);
    if (status == 0)
        status = AKFileWriteZeros(file, 2);
    if (status == 0)
        status = AKFileWriteFloat32(file, fSize);
    if (status == 0)
        status = AKFileWriteFloat32(file, fRatio);
    if (status == 0)
        status = AKFileWriteFloat32(file, fAngle);
    if (status == 0)
        status = AKFileWriteZeros(file, kReservedBytes);
    if (status == 0)
        status = fBrush.WriteToFile(file);
    return status;
}

int AGPen::ReadFromFile(AKFile const& file)
{
    // Read into locals first, so unchecked numbers never reach the fields.
    unsigned short sizeMode = 0, lineCap = 0, lineJoin = 0;
    float size = 0.0f, ratio = 0.0f, angle = 0.0f;
    // The whole record must be there, reserved bytes included.
    int status = AKFileCheckBytesLeft(file, kAGPenFileSize);
    if (status == 0)
        status = AKFileReadUInt16(file, &sizeMode);
    if (status == 0)
        status = AKFileReadUInt16(file, &lineCap);
    if (status == 0)
        status = AKFileReadUInt16(file, &lineJoin);
    if (status == 0)
        status = AKFileSkip(file, 2);
    if (status == 0)
        status = AKFileReadFloat32(file, &size);
    if (status == 0)
        status = AKFileReadFloat32(file, &ratio);
    if (status == 0)
        status = AKFileReadFloat32(file, &angle);
    if (status == 0)
        status = AKFileSkip(file, kReservedBytes);
    if (status == 0)
        status = fBrush.ReadFromFile(file);
    // The brush is read straight into its member and may already have changed, so the whole pen is
    // replaced, its arrow included.
    if (status != 0) {
        *this = kAGNullPen;
        return status;
    }
    // Through the setters: a damaged document cannot carry a mode or a
    // number outside their ranges.
    SetSizeMode(sizeMode);
    // A stored cap of 9 becomes 2, and a size of 500 becomes 96.
    SetLineCap(lineCap);
    SetLineJoin(lineJoin);
    SetSize(size);
    SetRatio(ratio);
    SetAngle(angle);
    return 0;
}
