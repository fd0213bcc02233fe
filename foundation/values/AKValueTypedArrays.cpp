// Typed access to values: arrays of numbers, strings, paths, colours and
// points, each held as a value array of its elements' forms.

#include "foundation/values/AKValueTyped.h"

#include <type_traits>
#include <utility>

namespace {

// Builds the value array of the elements' forms.
template <class Array, class WriteOne>
AKValue* SetArray(AKValue* value, Array const& array, WriteOne writeOne)
{
    if (value == nullptr)
        return value;
    AKValueArray items;
    items.Reserve(array.Count());
    for (auto const& element : array) {
        AKValue item;
        writeOne(&item, element);
        items.Push(std::move(item));
    }
    value->SetasAKValueArray(items);
    return value;
}

// The array getters' rule: the empty value fails and changes nothing; any
// other value empties the out-array first, which then receives the elements
// only when the value is an array whose every element reads.
template <class Array, class ReadOne>
bool GetArray(AKValue const& value, Array* array, ReadOne readOne)
{
    using Item = std::remove_reference_t<decltype(std::declval<Array&>()[0])>;
    if (value.IsEmpty())
        return false;
    // Elements gather here and not in the caller's array, so a failure halfway leaves no partial
    // list behind.
    Array read;
    bool ok = false;
    // A null pointer skips the block and ok stays false. An array of no elements skips only the
    // loop: the answer is true and the out-array ends up empty.
    if (AKValueArray const* items = value.GetasAKValueArray()) {
        ok = true;
        read.Reserve(items->Count());
        for (AKValue const& item : *items) {
            // Item is what the array's own operator[] yields, so one template serves all five
            // array types. Starting from a value-initialised element keeps the previous item's
            // data out of this one.
            Item element{};
            // One unreadable item spoils the whole list: from 1, -2, 3 read as unsigned numbers,
            // the 1 is read, the -2 is refused, the 3 is not reached and the out-array ends empty.
            if (!readOne(item, &element)) {
                ok = false;
                break;
            }
            read.Push(element);
        }
    }
    // With a null out-array the items have still been read, so the answer is the same as with an
    // array to fill.
    if (array != nullptr) {
        if (ok)
            *array = std::move(read);
        else
            array->Clear();
    }
    return ok;
}

}  // namespace

// --- AKUIntArray ---

AKValue* AKValueSetasAKUIntArray(AKValue* value, AKUIntArray const& array)
{
    // The number is widened as unsigned, so 4294967295 is handed on as that value and not as -1.
    return SetArray(value, array, [](AKValue* item, unsigned int number) { AKValueSetasUInt(item, number); });
}

AKValue AKValueSetasAKUIntArray(AKUIntArray const& array)
{
    AKValue value;
    AKValueSetasAKUIntArray(&value, array);
    return value;
}

bool AKValueGetasAKUIntArray(AKValue const& value, AKUIntArray* array, bool convert)
{
    return GetArray(value, array, [convert](AKValue const& item, unsigned int* number) {
        return AKValueGetasUInt(item, number, convert);
    });
}

// A failure leaves the new array empty, which looks the same as a stored empty list; the pointer
// form tells them apart. The other by-value getters here work likewise.
AKUIntArray AKValueGetasAKUIntArray(AKValue const& value, bool convert)
{
    AKUIntArray array;
    AKValueGetasAKUIntArray(value, &array, convert);
    return array;
}

// --- AKStringArray ---

AKValue* AKValueSetasAKStringArray(AKValue* value, AKStringArray const& array)
{
    return SetArray(value, array, [](AKValue* item, AKString const& string) { item->SetasAKString(string); });
}

AKValue AKValueSetasAKStringArray(AKStringArray const& array)
{
    AKValue value;
    AKValueSetasAKStringArray(&value, array);
    return value;
}

bool AKValueGetasAKStringArray(AKValue const& value, AKStringArray* array)
{
    // The lambda is needed because AKValueGetasAKString is overloaded, so its bare name cannot be
    // deduced as a template argument.
    return GetArray(value, array,
                    [](AKValue const& item, AKString* string) { return AKValueGetasAKString(item, string); });
}

AKStringArray AKValueGetasAKStringArray(AKValue const& value)
{
    AKStringArray array;
    AKValueGetasAKStringArray(value, &array);
    return array;
}

// --- AKFilePathArray ---

AKValue* AKValueSetasAKFilePathArray(AKValue* value, AKFilePathArray const& array)
{
    // Paths write and read themselves, through WriteToValue here and ReadFromValue in the getter,
    // so a change to one must be matched in the other.
    return SetArray(value, array, [](AKValue* item, AKFilePath const& path) { path.WriteToValue(item); });
}

AKValue AKValueSetasAKFilePathArray(AKFilePathArray const& array)
{
    AKValue value;
    AKValueSetasAKFilePathArray(&value, array);
    return value;
}

bool AKValueGetasAKFilePathArray(AKValue const& value, AKFilePathArray* array)
{
    return GetArray(value, array,
                    [](AKValue const& item, AKFilePath* path) { return path->ReadFromValue(item, false); });
}

AKFilePathArray AKValueGetasAKFilePathArray(AKValue const& value)
{
    AKFilePathArray array;
    AKValueGetasAKFilePathArray(value, &array);
    return array;
}

// --- AGColorArray ---

AKValue* AKValueSetasAGColorArray(AKValue* value, AGColorArray const& array)
{
    return SetArray(value, array, [](AKValue* item, AGColor color) { AKValueSetasAGColor(item, color); });
}

AKValue AKValueSetasAGColorArray(AGColorArray const& array)
{
    AKValue value;
    AKValueSetasAGColorArray(&value, array);
    return value;
}

bool AKValueGetasAGColorArray(AKValue const& value, AGColorArray* array)
{
    // The flag is fixed at false because it has no effect on colours, which are read from text.
    return GetArray(value, array,
                    [](AKValue const& item, AGColor* color) { return AKValueGetasAGColor(item, color, false); });
}

AGColorArray AKValueGetasAGColorArray(AKValue const& value)
{
    AGColorArray array;
    AKValueGetasAGColorArray(value, &array);
    return array;
}

// --- AGPointArray ---

AKValue* AKValueSetasAGPointArray(AKValue* value, AGPointArray const& array)
{
    return SetArray(value, array, [](AKValue* item, AGPoint const& point) { AKValueSetasAGPoint(item, point); });
}

AKValue AKValueSetasAGPointArray(AGPointArray const& array)
{
    AKValue value;
    AKValueSetasAGPointArray(&value, array);
    return value;
}

bool AKValueGetasAGPointArray(AKValue const& value, AGPointArray* array, bool convert)
{
    // The flag reaches through to the coordinates of the points; a single point that fails to read
    // empties the whole list.
    return GetArray(value, array, [convert](AKValue const& item, AGPoint* point) {
        return AKValueGetasAGPoint(item, point, convert);
    });
}

AGPointArray AKValueGetasAGPointArray(AKValue const& value, bool convert)
{
    AGPointArray array;
    AKValueGetasAGPointArray(value, &array, convert);
    return array;
}
