/*
 * Turns loosely typed option values into transform parameters: a record is looked up by key, its
 * fields are read one by one, and magnitudes are bounded.
 */
#include "engine/tracks/QVTrackZxperValues.h"

#include "foundation/values/AKValueTyped.h"

#include <cmath>

AKDictionary const& QVZxperGetRecordDictionary(AKDictionary const& options, char const* key)
{
    return AKValueGetasAKDictionary(options.GetValue(AKString(key)));
}

void QVZxperReadReal(AKDictionary const& record, char const* key, double* field)
{
    AKValueGetasFloat64(record.GetValue(AKString(key)), field, false);
}

void QVZxperReadBool(AKDictionary const& record, char const* key, bool* field)
{
    AKValueGetasBool(record.GetValue(AKString(key)), field, false);
}

void QVZxperReadUInt32(AKDictionary const& record, char const* key, uint32_t* field)
{
    unsigned long long number = 0;
    // A failed read leaves the field's earlier value; 4294967296 is stored as 4294967295 instead
    // of wrapping to 0.
    if (AKValueGetasUInt(record.GetValue(AKString(key)), &number, false))
        *field = number > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(number);
}

double QVZxperClampAbs(double value, double low, double high, double fallback)
{
    // NaN fails both comparisons below and would otherwise be returned.
    if (std::isnan(value))
        return fallback;
    // The sign is dropped: within [0.5, 2], -3 gives 2 and -1 gives 1.
    double const magnitude = std::fabs(value);
    if (magnitude < low)
        return low;
    if (magnitude > high)
        return high;
    return magnitude;
}
