/*
 * Moves single values between a style dictionary and the fields of a record. Each read checks the
 * kind and range of the entry and reports false without touching the field when it does not fit,
 * so defaults and earlier values survive a bad entry. Writes go through WriteValue, and the clamps
 * at the end bring values into the ranges that drawing uses.
 */
#include "widgets/appearance/internal/LAppearenceValues.h"

#include "foundation/text/AKTextForms.h"
#include "foundation/values/AKDictionary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// A new value under the key, made by the setter given.
template <class Set>
void WriteValue(AKDictionary* dictionary, char const* key, Set const& set)
{
    // A fresh value each time, so nothing of the entry it replaces can remain.
    AKValue v;
    set(v);
    dictionary->SetValue(key, std::move(v));
}

}  // namespace

namespace LAppearenceValues {

bool ReadString(AKDictionary const& dictionary, char const* key, AKString* out)
{
    return dictionary.GetValue(key).GetasAKString(out);
}

bool ReadReal(AKDictionary const& dictionary, char const* key, double* out)
{
    // Read into a local first, so that a refused NaN or infinity never reaches the field.
    double value = 0.0;
    if (!dictionary.GetValue(key).GetasFloat(&value, false) || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

bool ReadUnsigned(AKDictionary const& dictionary, char const* key, uint32_t* out)
{
    long long value = 0;
    if (!dictionary.GetValue(key).GetasInteger(&value, false))
        return false;
    // Checked before the cast, which would wrap: -1 would become 4294967295, and 4294967296 would
    // become 0.
    if (value < 0 || value > static_cast<long long>(std::numeric_limits<uint32_t>::max()))
        return false;
    *out = static_cast<uint32_t>(value);
    return true;
}

// Out-of-range integers are accepted and moved to the nearer bound, unlike in ReadUnsigned: with
// bounds -10 and 10, 25 is stored as 10. Low must not be above high.
bool ReadSignedClamped(AKDictionary const& dictionary, char const* key, int32_t low, int32_t high, int32_t* out)
{
    long long value = 0;
    if (!dictionary.GetValue(key).GetasInteger(&value, false))
        return false;
    *out = static_cast<int32_t>(std::clamp<long long>(value, low, high));
    return true;
}

bool ReadBool(AKDictionary const& dictionary, char const* key, bool* out)
{
    return dictionary.GetValue(key).GetasBool(out, false);
}

bool ReadColor(AKDictionary const& dictionary, char const* key, AGColor* out)
{
    AKString const* text = dictionary.GetValue(key).GetasAKString();
    if (text == nullptr)
        return false;
    AGColor color;
    // The parser also gets the field's present colour, but writes to a local, so a text it rejects
    // leaves the field unchanged.
    if (!strGetasAGColor(text->c_str(), &color, *out))
        return false;
    *out = color;
    return true;
}

void WriteString(AKDictionary* dictionary, char const* key, AKString const& value)
{
    WriteValue(dictionary, key, [&](AKValue& v) { v.SetasAKString(value); });
}

void WriteReal(AKDictionary* dictionary, char const* key, double value)
{
    WriteValue(dictionary, key, [&](AKValue& v) { v.SetasFloat(value); });
}

void WriteInteger(AKDictionary* dictionary, char const* key, long long value)
{
    WriteValue(dictionary, key, [&](AKValue& v) { v.SetasInteger(value); });
}

void WriteBool(AKDictionary* dictionary, char const* key, bool value)
{
    WriteValue(dictionary, key, [&](AKValue& v) { v.SetasBool(value); });
}

// A colour is stored as a string entry, the kind ReadColor looks for.
void WriteColor(AKDictionary* dictionary, char const* key, AGColor value)
{
    char buffer[kAKStrSetasMaxLen];
    WriteString(dictionary, key, AKString(strSetasAGColor(buffer, value, true)));
}

// 5.0 gives 3.0 and -1.0 gives 0. NaN fails the comparison and gives 0 too.
double ClampLineWidth(double width) { return width > 0.0 ? std::min(width, 3.0) : 0.0; }

// Low must not be above high, or std::clamp is undefined. A NaN value passes through unchanged.
double ClampRange(double value, double low, double high) { return std::clamp(value, low, high); }

double ShapeRounding(uint32_t shape)
{
    switch (shape) {
    case 1:
        return 0.2;
    case 2:
        return 1.0;
    // Shape 0 and unknown numbers from a styles file both end here, as square corners.
    default:
        return 0.0;
    }
}

}  // namespace LAppearenceValues
