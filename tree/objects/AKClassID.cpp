// AKClassID: names, file form and value form.

#include "tree/objects/AKClassID.h"

#include "foundation/files/ATNumbersLow.h"
#include "foundation/values/AKValue.h"
#include "foundation/values/AKValueTyped.h"

#include <cstring>

AKClassID AKClassID::FromBytes(void const* bytes)
{
    // Starts as eight NUL bytes, so null `bytes` answers the null ID.
    AKClassID id;
    if (bytes != nullptr)
        std::memcpy(id.fBytes, bytes, sizeof(id.fBytes));
    return id;
}

AKString AKClassID::GetName() const
{
    unsigned int length = 0;
    // The size test comes first: an ID with no NUL stops at 8 instead of reading past the array.
    while (length < sizeof(fBytes) && fBytes[length] != '\0')
        ++length;
    return AKString(fBytes, length);
}

int AKFileReadAKClassID(AKFile const& file, AKClassID* id)
{
    // Read into a local buffer, so a failed read leaves `*id` as it was.
    char bytes[sizeof(id->fBytes)];
    int status = AKFileRead(file, bytes, sizeof(bytes));
    if (status == 0)
        *id = AKClassID::FromBytes(bytes);
    return status;
}

int AKFileWriteAKClassID(AKFile& file, AKClassID const& id) { return AKFileWrite(file, id.fBytes, sizeof(id.fBytes)); }

AKValue* AKValueSetasAKClassID(AKValue* value, AKClassID const& id)
{
    // Only the name travels: bytes after the first NUL are lost here, while the file form keeps
    // all 8.
    return AKValueSetasAKString(value, id.GetName());
}

AKValue AKValueSetasAKClassID(AKClassID const& id) { return AKValueSetasAKString(id.GetName()); }

bool AKValueGetasAKClassID(AKValue const& value, AKClassID* id)
{
    AKString name;
    if (!AKValueGetasAKString(value, &name, false))
        return false;
    // With a null `id` the call only tells whether the value gives a string.
    if (id != nullptr)
        *id = AKClassID(name.c_str());
    return true;
}

AKClassID AKValueGetasAKClassID(AKValue const& value)
{
    AKClassID id;
    AKValueGetasAKClassID(value, &id);
    return id;
}
