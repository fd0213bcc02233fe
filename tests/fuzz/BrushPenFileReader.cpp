// Fuzz target: brushes and pens read from documents. The first byte chooses
// the form: 0 a brush's 36-byte file record, 1 a pen's 72-byte one, 2 and 3
// a brush's or pen's value form given as an XML property list, 4 and 5 the
// same given as a binary dictionary; its bit 0x80 asks the value readers to
// be lenient. The rest is the input.
//
// Whatever is read must lie within every field's range (a damaged document
// cannot carry a style, pattern, size or angle out of range). A failed file
// read leaves the null object; a good one writes exactly its record size
// and reads back equal. A value form read, written and read again gives the
// same object (angles within the precision of their degrees).

#include "foundation/files/AKFile.h"
#include "foundation/system/AKLog.h"
#include "foundation/text/AKString.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueTyped.h"
#include "graphics/brushes/AGBrush.h"
#include "graphics/brushes/AGPen.h"
#include "graphics/geometry/AGAngle.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool InUnit(float v) { return v >= 0.0f && v <= 1.0f; }

void CheckRanges(AGBrush const& brush)
{
    Require(brush.GetStyle() <= kAGBrushStyleRadialGradient);
    Require(brush.GetFillMode() <= 1);
    Require(brush.GetPatternIndex() >= 1 && brush.GetPatternIndex() <= kAGBrushPatternCount);
    Require(InUnit(brush.GetGradientBlend()) && InUnit(brush.GetGradientCenterX()) &&
            InUnit(brush.GetGradientCenterY()));
    Require(brush.GetGradientAngle() >= 0.0f && brush.GetGradientAngle() < static_cast<float>(kAG2Pi));
}

void CheckRanges(AGPen const& pen)
{
    Require(pen.GetSizeMode() <= 1 && pen.GetLineCap() <= 2 && pen.GetLineJoin() <= 2);
    Require(pen.GetSize() >= 0.0f && pen.GetSize() <= 96.0f);
    Require(InUnit(pen.GetRatio()));
    Require(pen.GetAngle() >= 0.0f && pen.GetAngle() < static_cast<float>(kAGPi));
    CheckRanges(pen.GetBrush());
}

bool SameAngle(float a, float b, double period)
{
    double const d = std::fabs(static_cast<double>(a) - b);
    return d < 1e-4 || std::fabs(d - period) < 1e-4;
}

// Equal but for the angle, which may move by the rounding of its degrees.
bool NearlyEqual(AGBrush a, AGBrush const& b)
{
    if (!SameAngle(a.GetGradientAngle(), b.GetGradientAngle(), kAG2Pi))
        return false;
    a.SetGradientAngle(b.GetGradientAngle());
    return a == b;
}

bool NearlyEqual(AGPen a, AGPen const& b)
{
    if (!SameAngle(a.GetAngle(), b.GetAngle(), kAGPi) || !NearlyEqual(a.GetBrush(), b.GetBrush()))
        return false;
    a.SetAngle(b.GetAngle());
    a.SetBrush(b.GetBrush());
    return a == b;
}

template <class T>
void ReadFile(uint8_t const* data, size_t size, unsigned int recordSize, T const& null)
{
    AKFile file(data, static_cast<unsigned int>(size));
    Require(file.OpenForRead() == 0);
    T object;
    if (object.ReadFromFile(file) != 0) {
        Require(size < recordSize);
        Require(object == null);
        return;
    }
    CheckRanges(object);

    AKFile out(kAKFileModeMemoryStream);
    Require(out.CreateForReadWrite() == 0);
    Require(object.WriteToFile(out) == 0);
    unsigned long long written = 0;
    out.GetPos(&written);
    Require(written == recordSize);
    Require(out.SetPos(0) == 0);
    T again;
    Require(again.ReadFromFile(out) == 0);
    Require(again == object);
}

template <class T>
void ReadValue(AKDictionary const& dict, bool lenient)
{
    AKValue const value = AKValueSetasAKDictionary(dict);
    T object;
    object.ReadFromValue(value, lenient);
    CheckRanges(object);

    AKValue written;
    object.WriteToValue(&written);
    T again;
    again.ReadFromValue(written, false);
    CheckRanges(again);
    Require(NearlyEqual(again, object));
}

bool ReadDictionary(uint8_t const* data, size_t size, bool xml, AKDictionary* dict)
{
    if (xml)
        return dict->LoadFromXmlString(AKString(reinterpret_cast<char const*>(data), static_cast<unsigned int>(size)),
                                       true) == 0;
    AKFile file(data, static_cast<unsigned int>(size));
    return file.OpenForRead() == 0 && dict->ReadFromFile(file) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static bool sMuted = (AKLogErrorMute(), true);
    (void)sMuted;
    if (size == 0 || size > 0x10000)
        return 0;
    unsigned int const choice = data[0] & 0x7F;
    bool const lenient = (data[0] & 0x80) != 0;
    ++data;
    --size;
    switch (choice) {
    case 0:
        ReadFile<AGBrush>(data, size, kAGBrushFileSize, kAGNullBrush);
        break;
    case 1:
        ReadFile<AGPen>(data, size, kAGPenFileSize, kAGNullPen);
        break;
    case 2:
    case 3:
    case 4:
    case 5: {
        AKDictionary dict;
        if (!ReadDictionary(data, size, choice <= 3, &dict))
            break;
        if (choice % 2 == 0)
            ReadValue<AGBrush>(dict, lenient);
        else
            ReadValue<AGPen>(dict, lenient);
        break;
    }
    default:
        break;
    }
    return 0;
}
