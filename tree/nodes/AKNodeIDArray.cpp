// Lists of node IDs: sorting, searching, raw copies, renumbering and the
// value form.

#include "tree/nodes/AKNodeIDArray.h"

#include "foundation/system/AKStatus.h"
#include "tree/nodes/AKTreeRenum.h"
#include "foundation/values/AKValue.h"
#include "foundation/values/AKValueArray.h"

#include <algorithm>
#include <utility>

// Keeps lists of node IDs in order, searches them, hands out the next free ID and converts them to
// raw integers and to values. Searching and asking for the next ID rely on ascending order without
// checking it, so SortByID has to run first on a list filled in another order. Sorting keeps
// duplicates, which only IsStrictlySortedByID reveals.
bool AKNodeIDArray::IsStrictlySortedByID() const
{
    for (unsigned int i = 1, n = Count(); i < n; ++i) {
        if (!((*this)[i - 1] < (*this)[i]))
            return false;
    }
    return true;
}

void AKNodeIDArray::SortByID() { std::sort(begin(), end()); }

bool AKNodeIDArray::BSearchID(AKNodeID nodeID, unsigned int* index) const
{
    if (nodeID == kAKNullNodeID) {
        if (index)
            *index = kNotFound;
        return false;
    }
    return BinarySearch(nodeID, index);
}

// An empty list gives 2 because 1 is the root's ID. A list ending in 7 gives 8, and one ending in
// kAKNodeIDMax gives 0x7FFFFFFF, which still fits.
AKNodeID AKNodeIDArray::GetNextAvailableNodeID() const
{
    // Unsigned, so that a corrupt last ID cannot overflow.
    return IsEmpty() ? 2 : static_cast<AKNodeID>(static_cast<unsigned int>(Last()) + 1u);
}

void AKNodeIDArray::GrabRawNodeIDs(AKRawNodeIDArray* raw) const
{
    if (raw)
        *raw = *this;
}

void AKNodeIDArray::FillWithRawNodeIDs(AKRawNodeIDArray const& raw)
{
    // The count is capped at the largest int: a bigger one could turn negative in the cast, and
    // the overload would then empty the array.
    FillWithRawNodeIDs(raw.Data(), static_cast<int>(std::min<unsigned int>(raw.Count(), 0x7FFFFFFF)));
}

void AKNodeIDArray::FillWithRawNodeIDs(int const* raw, int count)
{
    if (raw == nullptr || count <= 0) {
        Clear();
        return;
    }
    AssignWithCast(raw, static_cast<unsigned int>(count));
}

int AKNodeIDArray::RenumberIDs(AKTreeRenum const& renum, bool keepNegative)
{
    for (AKNodeID& nodeID : *this) {
        // MatchID gets the entry's address and rewrites it in place.
        if (!renum.MatchID(&nodeID, keepNegative))
            return kAKErrorTreeNodeBadID;
    }
    return 0;
}

// --- Value form ---

bool AKValueGetasAKNodeIDArray(AKValue const& value, AKNodeIDArray* array)
{
    if (value.IsEmpty())
        return false;
    // Elements are collected apart from the caller's array, so a bad one halfway leaves no partial
    // list: the integer 4 followed by a text gives an empty array and false.
    AKNodeIDArray read;
    AKValueArray const* values = value.GetasAKValueArray();
    bool ok = values != nullptr;
    if (ok) {
        read.Reserve(values->Count());
        for (AKValue const& element : *values) {
            AKNodeID nodeID = kAKNullNodeID;
            if (!AKValueGetasAKNodeID(element, &nodeID)) {
                ok = false;
                break;
            }
            read.Push(nodeID);
        }
    }
    if (array) {
        array->Clear();
        if (ok)
            *array = std::move(read);
    }
    return ok;
}

AKNodeIDArray AKValueGetasAKNodeIDArray(AKValue const& value)
{
    AKNodeIDArray array;
    AKValueGetasAKNodeIDArray(value, &array);
    return array;
}

AKValue* AKValueSetasAKNodeIDArray(AKValue* value, AKNodeIDArray const& array)
{
    if (value == nullptr)
        return value;
    AKValueArray values;
    values.Reserve(array.Count());
    for (AKNodeID nodeID : array)
        values.Push(AKValueSetasAKNodeID(nodeID));
    value->SetasAKValueArray(std::move(values));
    return value;
}

AKValue AKValueSetasAKNodeIDArray(AKNodeIDArray const& array)
{
    AKValue value;
    AKValueSetasAKNodeIDArray(&value, array);
    return value;
}
