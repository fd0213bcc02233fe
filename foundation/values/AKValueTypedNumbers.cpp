// Typed access to values: booleans, integers and reals.

#include "foundation/values/AKValueTyped.h"

#include <cfloat>
#include <cmath>

namespace {

// Common ending of the getters: stores the result if the caller wants it and reports success, so a
// null pointer only asks whether the value reads. T is deduced from both arguments, hence the
// casts to exactly T in the callers.
template <class T>
bool Give(T* out, T value)
{
    if (out != nullptr)
        *out = value;
    return true;
}

// The number's low bits in the out-parameter's width; no range check.
template <class T>
bool GiveSigned(AKValue const& value, T* out, bool convert)
{
    // Read at full width first, so that one GetasInteger call serves every width and *out is not
    // touched by a failed read.
    long long number = 0;
    if (!value.GetasInteger(&number, convert))
        return false;
    // Going through unsigned long long keeps the low bits: for a signed char, 300 gives 44 (300 -
    // 256) and 200 gives -56.
    return Give(out, static_cast<T>(static_cast<unsigned long long>(number)));
}

// As above, refusing a negative number (an unsigned number of 2^63 or more
// is stored negative and refused too).
template <class T>
bool GiveUnsigned(AKValue const& value, T* out, bool convert)
{
    long long number = 0;
    // The sign is tested on the full number, before narrowing. Only the lower end is refused: -1
    // fails, while 300 read into an unsigned char succeeds with 44.
    if (!value.GetasInteger(&number, convert) || number < 0)
        return false;
    return Give(out, static_cast<T>(static_cast<unsigned long long>(number)));
}

// Narrowing an out-of-range double to float is undefined: give the infinity
// that IEEE narrowing would give.
float NarrowToFloat(double number)
{
    // For instance 1e39, beyond the largest float of about 3.4e38, becomes infinity.
    if (number > FLT_MAX)
        return HUGE_VALF;
    if (number < -FLT_MAX)
        return -HUGE_VALF;
    // A NaN fails both comparisons above and arrives here, where the cast keeps it a NaN.
    return static_cast<float>(number);
}

}  // namespace

// --- Bool ---

AKValue* AKValueSetasBool(AKValue* value, bool b)
{
    // Null is skipped and returned as it came, as in the other pointer setters of numbers.
    if (value != nullptr)
        value->SetasBool(b);
    return value;
}

AKValue AKValueSetasBool(bool b)
{
    AKValue value;
    value.SetasBool(b);
    return value;
}

bool AKValueGetasBool(AKValue const& value, bool* b, bool convert)
{
    // Read into a local, so the caller's variable keeps its value when the read fails.
    bool read = false;
    if (!value.GetasBool(&read, convert))
        return false;
    return Give(b, read);
}

bool AKValueGetasBool(AKValue const& value, bool convert)
{
    // False stands both for a stored false and for a value that does not read as a boolean.
    bool b = false;
    AKValueGetasBool(value, &b, convert);
    return b;
}

// --- SInt ---

AKValue* AKValueSetasSInt(AKValue* value, long long number)
{
    if (value != nullptr)
        value->SetasInteger(number);
    return value;
}

AKValue AKValueSetasSInt(long long number)
{
    AKValue value;
    value.SetasInteger(number);
    return value;
}

// The pointer type picks the width; each overload only names its T for GiveSigned. The long and
// long long forms are both needed, being distinct types even where they have the same size.
bool AKValueGetasSInt(AKValue const& value, signed char* number, bool convert)
{
    return GiveSigned(value, number, convert);
}

bool AKValueGetasSInt(AKValue const& value, short* number, bool convert) { return GiveSigned(value, number, convert); }

bool AKValueGetasSInt(AKValue const& value, int* number, bool convert) { return GiveSigned(value, number, convert); }

bool AKValueGetasSInt(AKValue const& value, long* number, bool convert) { return GiveSigned(value, number, convert); }

bool AKValueGetasSInt(AKValue const& value, long long* number, bool convert)
{
    return GiveSigned(value, number, convert);
}

int AKValueGetasSInt(AKValue const& value, bool convert)
{
    // Zero on failure. A number wider than int loses its high bits without failing: 4294967297
    // (2^32 + 1) gives 1.
    int number = 0;
    AKValueGetasSInt(value, &number, convert);
    return number;
}

// --- UInt ---

AKValue* AKValueSetasUInt(AKValue* value, unsigned long long number)
{
    // The value holds signed numbers only, so the bits are kept and the reading changes: 2^64 - 1
    // is stored as -1. The unsigned getters then refuse it, while the long long getter gives -1,
    // which cast back to unsigned is the number again.
    if (value != nullptr)
        value->SetasInteger(static_cast<long long>(number));
    return value;
}

AKValue AKValueSetasUInt(unsigned long long number)
{
    AKValue value;
    // Goes through the pointer form so that the cast to signed is made in one place.
    AKValueSetasUInt(&value, number);
    return value;
}

bool AKValueGetasUInt(AKValue const& value, unsigned char* number, bool convert)
{
    return GiveUnsigned(value, number, convert);
}

bool AKValueGetasUInt(AKValue const& value, unsigned short* number, bool convert)
{
    return GiveUnsigned(value, number, convert);
}

bool AKValueGetasUInt(AKValue const& value, unsigned int* number, bool convert)
{
    return GiveUnsigned(value, number, convert);
}

bool AKValueGetasUInt(AKValue const& value, unsigned long* number, bool convert)
{
    return GiveUnsigned(value, number, convert);
}

bool AKValueGetasUInt(AKValue const& value, unsigned long long* number, bool convert)
{
    return GiveUnsigned(value, number, convert);
}

unsigned int AKValueGetasUInt(AKValue const& value, bool convert)
{
    // Stays zero for a negative number too, since GiveUnsigned refuses it.
    unsigned int number = 0;
    AKValueGetasUInt(value, &number, convert);
    return number;
}

// --- Float32 ---

AKValue* AKValueSetasFloat32(AKValue* value, float number)
{
    // Every float is exact as a double, so a finite float written here reads back equal through
    // AKValueGetasFloat32.
    if (value != nullptr)
        value->SetasFloat(static_cast<double>(number));
    return value;
}

AKValue AKValueSetasFloat32(float number)
{
    AKValue value;
    value.SetasFloat(static_cast<double>(number));
    return value;
}

bool AKValueGetasFloat32(AKValue const& value, float* number, bool convert)
{
    double read = 0.0;
    if (!value.GetasFloat(&read, convert))
        return false;
    // A real too large for a float is still a successful read; the caller gets an infinity, not
    // false.
    return Give(number, NarrowToFloat(read));
}

float AKValueGetasFloat32(AKValue const& value, bool convert)
{
    float number = 0.0f;
    AKValueGetasFloat32(value, &number, convert);
    return number;
}

// --- Float64 ---

AKValue* AKValueSetasFloat64(AKValue* value, double number)
{
    if (value != nullptr)
        value->SetasFloat(number);
    return value;
}

AKValue AKValueSetasFloat64(double number)
{
    AKValue value;
    value.SetasFloat(number);
    return value;
}

bool AKValueGetasFloat64(AKValue const& value, double* number, bool convert)
{
    // No narrowing here: the double is handed over as it was read.
    double read = 0.0;
    if (!value.GetasFloat(&read, convert))
        return false;
    return Give(number, read);
}

double AKValueGetasFloat64(AKValue const& value, bool convert)
{
    double number = 0.0;
    AKValueGetasFloat64(value, &number, convert);
    return number;
}

// --- AGCoord: a coordinate is a real ---

AKValue* AKValueSetasAGCoord(AKValue* value, AGCoord coord) { return AKValueSetasFloat64(value, coord); }

AKValue AKValueSetasAGCoord(AGCoord coord) { return AKValueSetasFloat64(coord); }

bool AKValueGetasAGCoord(AKValue const& value, AGCoord* coord, bool convert)
{
    // The pointer is passed on as a double pointer, which compiles only while AGCoord is double.
    // Giving AGCoord another type means rewriting this getter.
    return AKValueGetasFloat64(value, coord, convert);
}

AGCoord AKValueGetasAGCoord(AKValue const& value, bool convert) { return AKValueGetasFloat64(value, convert); }
