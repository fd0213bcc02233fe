#pragma once

// Typed reads and writes of style dictionary entries, shared by every
// appearance record. A read takes the value only when the key holds the
// kind it expects (no conversion between integers, reals, booleans and
// strings) and otherwise leaves the field as it was, which is what lets a
// style set some keys and inherit the rest.

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"

#include <cstdint>

class AKDictionary;

namespace LAppearenceValues {

// True, with the value stored, when the key holds a string.
bool ReadString(AKDictionary const& dictionary, char const* key, AKString* out);
// A real value; NaN and infinities are refused like any other bad value.
bool ReadReal(AKDictionary const& dictionary, char const* key, double* out);
// An integer that fits an unsigned 32-bit field (a negative one is refused).
bool ReadUnsigned(AKDictionary const& dictionary, char const* key, uint32_t* out);
// An integer, brought into [low, high].
bool ReadSignedClamped(AKDictionary const& dictionary, char const* key, int32_t low, int32_t high, int32_t* out);
bool ReadBool(AKDictionary const& dictionary, char const* key, bool* out);
// A colour text "(r;g;b;a)" or "(r;g;b)", each component capped at 255.
bool ReadColor(AKDictionary const& dictionary, char const* key, AGColor* out);

// Writes replace any entry under the key.
void WriteString(AKDictionary* dictionary, char const* key, AKString const& value);
void WriteReal(AKDictionary* dictionary, char const* key, double value);
void WriteInteger(AKDictionary* dictionary, char const* key, long long value);
void WriteBool(AKDictionary* dictionary, char const* key, bool value);
// "(rrr;ggg;bbb;aaa)": four components of three digits.
void WriteColor(AKDictionary* dictionary, char const* key, AGColor value);

// A record names each field once, with its key, in a function that walks
// them with either of these: read from a dictionary (by the read of the
// field's type) or written to one.
struct FieldReader {
    AKDictionary const& dictionary;
    void operator()(char const* key, AKString& field) const { ReadString(dictionary, key, &field); }
    void operator()(char const* key, double& field) const { ReadReal(dictionary, key, &field); }
    void operator()(char const* key, uint32_t& field) const { ReadUnsigned(dictionary, key, &field); }
    void operator()(char const* key, bool& field) const { ReadBool(dictionary, key, &field); }
    void operator()(char const* key, AGColor& field) const { ReadColor(dictionary, key, &field); }
};
struct FieldWriter {
    AKDictionary* dictionary;
    void operator()(char const* key, AKString const& field) const { WriteString(dictionary, key, field); }
    void operator()(char const* key, double field) const { WriteReal(dictionary, key, field); }
    void operator()(char const* key, uint32_t field) const { WriteInteger(dictionary, key, field); }
    void operator()(char const* key, bool field) const { WriteBool(dictionary, key, field); }
    void operator()(char const* key, AGColor field) const { WriteColor(dictionary, key, field); }
};

// Clamps of the record fields.
// A line width: 0 when not above 0, at most 3.
double ClampLineWidth(double width);
double ClampRange(double value, double low, double high);
// The rounding factor of a border or knob shape: 0, 0.2, 1.0; 0 for others.
double ShapeRounding(uint32_t shape);

}  // namespace LAppearenceValues
