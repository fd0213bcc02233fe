// Text, file and value forms of node IDs.

#include "tree/nodes/AKNodeID.h"

#include "foundation/files/ATNumbersLow.h"
#include "foundation/text/AKString.h"
#include "foundation/text/AKTextForms.h"
#include "foundation/values/AKValue.h"

// Converts node IDs between int and their text, file and value forms, passing each to the signed
// 32-bit or integer routine of that form. No range check is made here, so negative link IDs pass
// through as well as positive node IDs.
AKNodeID AKNodeIDFromAKString(AKString const& text)
{
    int32_t nodeID = 0;
    strGetasSInt32(text.c_str(), &nodeID, 0);
    return nodeID;
}

AKString AKStringFromAKNodeID(AKNodeID nodeID)
{
    char buffer[kAKStrSetasMaxLen];
    return AKString(strSetasSInt32(buffer, nodeID));
}

int AKFileReadAKNodeID(AKFile const& file, AKNodeID* nodeID, unsigned int order)
{
    return AKFileReadSInt32(file, nodeID, order);
}

int AKFileWriteAKNodeID(AKFile& file, AKNodeID const& nodeID, unsigned int order)
{
    return AKFileWriteSInt32(file, nodeID, order);
}

bool AKValueGetasAKNodeID(AKValue const& value, AKNodeID* nodeID)
{
    long long number = 0;
    if (!value.GetasInteger(&number, false))
        return false;
    // Going through unsigned drops the high bits in a defined way: 4294967297 (2^32 + 1) is stored
    // as 1. A null pointer only asks whether the value is an integer.
    if (nodeID)
        *nodeID = static_cast<AKNodeID>(static_cast<unsigned int>(number));
    return true;
}

AKNodeID AKValueGetasAKNodeID(AKValue const& value)
{
    // Stays 0 if the read fails, so a caller cannot tell a failure from a stored 0.
    AKNodeID nodeID = kAKNullNodeID;
    AKValueGetasAKNodeID(value, &nodeID);
    return nodeID;
}

AKValue* AKValueSetasAKNodeID(AKValue* value, AKNodeID nodeID)
{
    if (value)
        value->SetasInteger(nodeID);
    return value;
}

AKValue AKValueSetasAKNodeID(AKNodeID nodeID)
{
    AKValue value;
    value.SetasInteger(nodeID);
    return value;
}
