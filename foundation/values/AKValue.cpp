// AKValue: lifetime, setters, object getters and equality. The number
// conversions are in AKValueConvert.cpp, the chunk form in AKValueChunk.cpp,
// the arrays' own members in AKValueArray.cpp.

#include "foundation/values/AKValue.h"

#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKMemoryBlock.h"
#include "foundation/text/AKString.h"
#include "foundation/values/AKValueArray.h"

#include <type_traits>
#include <utility>

// Holds one kind of content at a time behind a tag: bools, integers and reals sit in the payload
// itself, while the other kinds are heap objects owned by the value. The tag alone tells which
// payload member is live, so copying, clearing, getting and comparing look at it before they touch
// the payload. Clear deletes the owned object, and the setters for objects build the new one
// before calling it. Both assignments go through a temporary and Swap, so the old payload is
// released when that temporary ends.
static_assert(sizeof(double) == 8 && sizeof(long long) == 8, "inline payloads are 8 bytes");
static_assert(std::is_nothrow_move_constructible<AKValue>::value, "values move without copying");
static_assert(std::is_nothrow_move_constructible<AKDictionary>::value, "dictionaries move without copying");
static_assert(std::is_nothrow_move_constructible<AKMemoryBlock>::value, "blocks move without copying");

AKValue const& AKNullValueShared()
{
    static AKValue const sNull;
    return sNull;
}

AKValue::AKValue(AKValue const& other)
{
    switch (other.fTag) {
    case kAKValueTagBool:
        fPayload.fBool = other.fPayload.fBool;
        break;
    case kAKValueTagInteger:
        fPayload.fInteger = other.fPayload.fInteger;
        break;
    case kAKValueTagReal:
        fPayload.fReal = other.fPayload.fReal;
        break;
    case kAKValueTagString:
        fPayload.fString = new AKString(*other.fPayload.fString);
        break;
    case kAKValueTagArray:
        fPayload.fArray = new AKValueArray(*other.fPayload.fArray);
        break;
    case kAKValueTagDictionary:
        fPayload.fDictionary = new AKDictionary(*other.fPayload.fDictionary);
        break;
    case kAKValueTagBinary:
        fPayload.fBinary = new AKMemoryBlock(*other.fPayload.fBinary);
        break;
    default:
        // The empty value, and any tag this system does not know.
        return;
    }
    // Set last, once the payload exists. The default branch returns before this, which leaves the
    // tag at its empty initial value.
    fTag = other.fTag;
}

AKValue::AKValue(AKValue&& other) noexcept : fTag(other.fTag), fPayload(other.fPayload)
{
    // Both values hold the same pointer at this point; emptying the source keeps its destructor
    // from deleting the object this value now owns.
    other.fTag = kAKValueTagEmpty;
    other.fPayload.fInteger = 0;
}

AKValue::~AKValue() { Clear(); }

AKValue& AKValue::operator=(AKValue&& other) noexcept
{
    if (&other != this) {
        // Taking the content out first matters when the source lies inside this value's payload,
        // such as an element of its own array. The element is already emptied when `taken`,
        // holding the old array after the swap, deletes it.
        AKValue taken(std::move(other));
        Swap(&taken);
    }
    return *this;
}

AKValue& AKValue::Assign(AKValue const& other)
{
    if (&other == this)
        return *this;
    // Copy before releasing: the source may live inside this value's payload.
    AKValue copy(other);
    // The old payload is now in `copy` and is released with it. If making the copy throws, this
    // line is not reached and the value keeps its content.
    Swap(&copy);
    return *this;
}

void AKValue::Clear()
{
    switch (fTag) {
    case kAKValueTagString:
        delete fPayload.fString;
        break;
    case kAKValueTagArray:
        delete fPayload.fArray;
        break;
    case kAKValueTagDictionary:
        delete fPayload.fDictionary;
        break;
    case kAKValueTagBinary:
        delete fPayload.fBinary;
        break;
    // Inline kinds own nothing, so resetting the tag and payload is enough.
    default:
        break;
    }
    // Without this reset a second Clear, such as the one in the destructor, would delete the same
    // object again.
    fTag = kAKValueTagEmpty;
    fPayload.fInteger = 0;
}

void AKValue::Swap(AKValue* other) noexcept
{
    std::swap(fTag, other->fTag);
    std::swap(fPayload, other->fPayload);
}

// --- Setters ---

void AKValue::SetasBool(bool value)
{
    // The argument is passed by value, so it outlasts the old payload even if the caller read it
    // from there.
    Clear();
    fTag = kAKValueTagBool;
    fPayload.fBool = value;
}

void AKValue::SetasInteger(long long value)
{
    Clear();
    fTag = kAKValueTagInteger;
    fPayload.fInteger = value;
}

void AKValue::SetasFloat(double value)
{
    Clear();
    fTag = kAKValueTagReal;
    fPayload.fReal = value;
}

// The copy is made before the old payload goes, since the argument may live
// inside it (a string held by a dictionary this value holds, for example).
void AKValue::SetasAKString(AKString const& value)
{
    // Keeping the held object, rather than replacing it with an equal copy, also keeps pointers
    // from the getters valid.
    if (fTag == kAKValueTagString && fPayload.fString == &value)
        return;
    AKString* copy = new AKString(value);
    Clear();
    fTag = kAKValueTagString;
    fPayload.fString = copy;
}

void AKValue::SetasAKValueArray(AKValueArray const& value)
{
    if (fTag == kAKValueTagArray && fPayload.fArray == &value)
        return;
    AKValueArray* copy = new AKValueArray(value);
    Clear();
    fTag = kAKValueTagArray;
    fPayload.fArray = copy;
}

void AKValue::SetasAKDictionary(AKDictionary const& value)
{
    if (fTag == kAKValueTagDictionary && fPayload.fDictionary == &value)
        return;
    AKDictionary* copy = new AKDictionary(value);
    Clear();
    fTag = kAKValueTagDictionary;
    fPayload.fDictionary = copy;
}

void AKValue::SetasAKString(AKString&& value)
{
    if (fTag == kAKValueTagString && fPayload.fString == &value)
        return;
    // The content is moved out before Clear, because the argument may be a string stored deeper in
    // this value, which Clear destroys along with its container.
    AKString* taken = new AKString(std::move(value));
    Clear();
    fTag = kAKValueTagString;
    fPayload.fString = taken;
}

void AKValue::SetasAKValueArray(AKValueArray&& value)
{
    if (fTag == kAKValueTagArray && fPayload.fArray == &value)
        return;
    // A value can be replaced by an array nested in its own array: the inner content moves to the
    // new object, then Clear deletes the outer array with what is left of the inner one.
    AKValueArray* taken = new AKValueArray(std::move(value));
    Clear();
    fTag = kAKValueTagArray;
    fPayload.fArray = taken;
}

void AKValue::SetasAKDictionary(AKDictionary&& value)
{
    if (fTag == kAKValueTagDictionary && fPayload.fDictionary == &value)
        return;
    AKDictionary* taken = new AKDictionary(std::move(value));
    Clear();
    fTag = kAKValueTagDictionary;
    fPayload.fDictionary = taken;
}

void AKValue::SetasBinary(AKMemoryBlock const& value)
{
    if (fTag == kAKValueTagBinary && fPayload.fBinary == &value)
        return;
    // Blocks have no setter that takes an rvalue, so even a temporary is copied here.
    AKMemoryBlock* copy = new AKMemoryBlock(value);
    Clear();
    fTag = kAKValueTagBinary;
    fPayload.fBinary = copy;
}

// --- Object getters ---

bool AKValue::GetasAKString(AKString* value) const
{
    if (fTag != kAKValueTagString)
        return false;
    // The non-const getter hands out the held string, so the caller may pass that very object;
    // there is then nothing to copy.
    if (value != fPayload.fString)
        *value = *fPayload.fString;
    return true;
}

bool AKValue::GetasAKValueArray(AKValueArray* value) const
{
    if (fTag != kAKValueTagArray)
        return false;
    if (value != fPayload.fArray)
        *value = *fPayload.fArray;
    return true;
}

bool AKValue::GetasAKDictionary(AKDictionary* value) const
{
    if (fTag != kAKValueTagDictionary)
        return false;
    if (value != fPayload.fDictionary)
        value->Assign(*fPayload.fDictionary);
    return true;
}

bool AKValue::GetasBinary(AKMemoryBlock* value) const
{
    if (fTag != kAKValueTagBinary)
        return false;
    // No pointer test is needed as in the other getters, since AKMemoryBlock::Assign ignores a
    // block given itself.
    value->Assign(*fPayload.fBinary);
    return true;
}

// The tag test guards the union: for a value holding the integer 5, the same 8 bytes read as a
// pointer would be a meaningless address.
AKString const* AKValue::GetasAKString() const { return fTag == kAKValueTagString ? fPayload.fString : nullptr; }

AKValueArray const* AKValue::GetasAKValueArray() const { return fTag == kAKValueTagArray ? fPayload.fArray : nullptr; }

AKDictionary const* AKValue::GetasAKDictionary() const
{
    return fTag == kAKValueTagDictionary ? fPayload.fDictionary : nullptr;
}

AKMemoryBlock const* AKValue::GetasBinary() const { return fTag == kAKValueTagBinary ? fPayload.fBinary : nullptr; }

// The value still owns the object, so callers edit it but must not delete it. After a Swap the
// object stays at the same address but belongs to the other value.
AKString* AKValue::GetasAKString() { return fTag == kAKValueTagString ? fPayload.fString : nullptr; }

AKValueArray* AKValue::GetasAKValueArray() { return fTag == kAKValueTagArray ? fPayload.fArray : nullptr; }

AKDictionary* AKValue::GetasAKDictionary() { return fTag == kAKValueTagDictionary ? fPayload.fDictionary : nullptr; }

AKMemoryBlock* AKValue::GetasBinary() { return fTag == kAKValueTagBinary ? fPayload.fBinary : nullptr; }

// --- Equality ---

bool AKValue::IsEqual(AKValue const& other) const
{
    if (&other == this)
        return true;
    // Past this test both payloads have the same live member, which lets the switch look at one
    // tag only.
    if (fTag != other.fTag)
        return false;
    switch (fTag) {
    case kAKValueTagEmpty:
        return true;
    case kAKValueTagBool:
        return fPayload.fBool == other.fPayload.fBool;
    case kAKValueTagInteger:
        return fPayload.fInteger == other.fPayload.fInteger;
    // A NaN differs from its own copy here, so an array holding a NaN is also unequal to a copy of
    // that array.
    case kAKValueTagReal:
        return fPayload.fReal == other.fPayload.fReal;
    case kAKValueTagString:
        return *fPayload.fString == *other.fPayload.fString;
    case kAKValueTagArray:
        return fPayload.fArray->IsEqual(*other.fPayload.fArray);
    case kAKValueTagDictionary:
        return fPayload.fDictionary->IsEqual(*other.fPayload.fDictionary);
    case kAKValueTagBinary:
        return fPayload.fBinary->IsEqual(*other.fPayload.fBinary);
    // An unknown tag does not tell how to read the payload, so two such values differ unless they
    // are the same object.
    default:
        return false;
    }
}

void AKValue::DebugPrint(unsigned int) const {}
