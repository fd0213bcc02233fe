/*
 * Fills a string array from lists of C strings and applies AKString operations to its elements, in
 * place for the case changes and into a new string for joining.
 */
#include "foundation/text/AKStringArray.h"

AKStringArray const& AKNullStringArrayShared()
{
    static AKStringArray const sNullStringArray;
    return sNullStringArray;
}

AKStringArray::AKStringArray(char const* const* strings) { AssignWithCStrings(strings); }

void AKStringArray::AssignWithCStrings(char const* const* strings)
{
    Clear();
    if (strings == nullptr)
        return;
    // The list's length is unknown until its null end is met, so this is only a starting size.
    Reserve(8);
    for (; *strings != nullptr; ++strings)
        Push(AKString(*strings));
}

void AKStringArray::AssignWithCStrings(char const* const* strings, unsigned int count)
{
    Clear();
    if (strings == nullptr || count == 0)
        return;
    Reserve(count);
    // Null entries are pushed too, so element i matches strings[i].
    for (unsigned int i = 0; i < count; ++i)
        Push(AKString(strings[i]));
}

AKString AKStringArray::ConcatToString(AKString const& separator) const
{
    AKString result;
    result.BuildFromArray(*this, separator);
    return result;
}

void AKStringArray::ToUpperCase()
{
    for (AKString& s : *this)
        s.ToUpperCase();
}

void AKStringArray::ToLowerCase()
{
    for (AKString& s : *this)
        s.ToLowerCase();
}

void AKStringArray::ToCapitalized()
{
    for (AKString& s : *this)
        s.ToCapitalized();
}
