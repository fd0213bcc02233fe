// QVProviderID: typed file and value forms.

#include "audio/providers/QVProviderID.h"

#include "foundation/files/ATNumbersLow.h"
#include "foundation/values/AKValueTyped.h"

// The pointer goes to the 32-bit reader uncast, which compiles only while QVProviderID stays a
// typedef of unsigned int.
int AKFileReadQVProviderID(AKFile const& file, QVProviderID* id, unsigned int flags)
{
    return AKFileReadUInt32(file, id, flags);
}

int AKFileWriteQVProviderID(AKFile& file, QVProviderID const& id, unsigned int flags)
{
    return AKFileWriteUInt32(file, id, flags);
}

bool AKValueGetasQVProviderID(AKValue const& value, QVProviderID* id) { return AKValueGetasUInt(value, id, false); }

QVProviderID AKValueGetasQVProviderID(AKValue const& value)
{
    QVProviderID id = kQVNullProviderID;
    // A failed read gives the null ID whatever was left in `id`. A stored 0 gives the same answer,
    // so a caller that must tell the two apart needs the pointer form's bool.
    return AKValueGetasQVProviderID(value, &id) ? id : kQVNullProviderID;
}

AKValue* AKValueSetasQVProviderID(AKValue* value, QVProviderID id) { return AKValueSetasUInt(value, id); }

AKValue AKValueSetasQVProviderID(QVProviderID id) { return AKValueSetasUInt(id); }
