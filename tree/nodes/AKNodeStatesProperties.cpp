// Node-state property records.

#include "tree/nodes/AKNodeStatesProperties.h"

#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"

#include <utility>

namespace {

char const kStatesKeyID[] = "ID";
char const kKeyNS[] = "NS";
char const kKeyCH[] = "CH";

}  // namespace

// Always appends and never looks for an earlier record of the same node. Since the reader stops at
// the first match, a second record for one node would never be read.
void SetNStateToProperties(AKValueArray& records, AKNodeID nodeID, bool flag0, bool flag1, unsigned char chanum)
{
    AKDictionary record;
    record.SetValue(kStatesKeyID, AKValueSetasAKNodeID(nodeID));
    // Both flags share one number: flag1 alone gives 2, both together give 1 | 2 = 3.
    record.SetValue(kKeyNS, AKValueSetasUInt((flag0 ? 1u : 0u) | (flag1 ? 2u : 0u)));
    if (chanum != 0)
        record.SetValue(kKeyCH, AKValueSetasUInt(chanum));
    records.Push(AKValueSetasAKDictionary(std::move(record)));
}

bool GetNStateFromProperties(AKValueArray const& records, AKNodeID nodeID, bool* flag0, bool* flag1,
                             unsigned char* chanum)
{
    for (AKValue const& value : records) {
        AKDictionary const* record = value.GetasAKDictionary();
        AKNodeID recordID = kAKNullNodeID;
        // Elements that are not dictionaries, or whose ID cannot be read, are passed over, so one
        // bad element does not hide the records after it.
        if (record == nullptr || !AKValueGetasAKNodeID(record->GetValue(kStatesKeyID), &recordID) || recordID != nodeID)
            continue;
        unsigned int bits = AKValueGetasUInt(record->GetValue(kKeyNS), false);
        if (flag0 != nullptr)
            *flag0 = (bits & 1u) != 0;
        if (flag1 != nullptr)
            *flag1 = (bits & 2u) != 0;
        // The cast keeps the low 8 bits, enough for what SetNStateToProperties writes.
        if (chanum != nullptr)
            *chanum = static_cast<unsigned char>(AKValueGetasUInt(record->GetValue(kKeyCH), false));
        return true;
    }
    return false;
}
