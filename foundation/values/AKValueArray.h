#pragma once

// AKValueArray: an ordered list of values in insertion order, with the array
// template's operations (push, clear, count, access by index). Copying an
// array copies every value deeply.
//
// Binary chunk form 'arry': the chunk header, an unsigned 32-bit count, then
// each element's own value chunk in index order.

#include "foundation/values/AKValue.h"
#include "foundation/containers/ATArray.h"

#include <initializer_list>

class AKValueArray : public ATArray<AKValue>
{
public:
    AKValueArray() = default;
    AKValueArray(std::initializer_list<AKValue> items) : ATArray<AKValue>(items) {}

    // Same count and, index by index, AKValue::IsEqual; an array equals itself.
    bool IsEqual(AKValueArray const& other) const;
    bool operator==(AKValueArray const& other) const { return IsEqual(other); }
    bool operator!=(AKValueArray const& other) const { return !IsEqual(other); }

    // Reads an 'arry' chunk: a different signature fails with
    // kAKErrorChunkUnknownSignature; on any failure the array is left empty.
    int ReadFromFile(AKFile const& file);
    int WriteToFile(AKFile& file) const;

    // Prints nothing; kept for the callers that trace values.
    void DebugPrint(unsigned int indent) const;

private:
    friend class AKValue;

    // Reads the array from its XML property-list element.
    int XmlReadFromElement(TiXmlElement const* element);
};

// The shared empty array, built on first use. Never modified.
AKValueArray const& AKNullValueArrayShared();
#define kAKNullValueArray (AKNullValueArrayShared())
