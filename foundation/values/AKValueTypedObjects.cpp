// Typed access to values: strings, paths, held objects, UTF-16 units and
// colours.

#include "foundation/values/AKValueTyped.h"

#include "foundation/text/AKTextForms.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// One token of the UTF-16 text form, read as "%X" reads it (blanks, a sign
// and a "0x" prefix allowed, text after the digits ignored); it must give a
// number from 1 to 0x7FFFFFFF, whose low 16 bits are the unit.
bool ReadUniCharToken(AKString const& token, unsigned short* unit)
{
    char const* text = token.c_str();
    char* stop = nullptr;
    // Cleared first because strtoull sets errno on overflow but does not reset it on success; an
    // old ERANGE would otherwise refuse a good token.
    errno = 0;
    // A minus sign is accepted by strtoull and negates in unsigned arithmetic, so "-1" becomes a
    // huge number that the upper bound below refuses.
    unsigned long long const number = std::strtoull(text, &stop, 16);
    // stop still at text means that no digit was found. The bound applies to the whole number, not
    // to the unit: "12345" passes and gives 0x2345.
    if (stop == text || errno == ERANGE || number < 1 || number > 0x7FFFFFFFull)
        return false;
    *unit = static_cast<unsigned short>(number & 0xFFFFu);
    return true;
}

}  // namespace

// --- AKString ---

AKValue* AKValueSetasAKString(AKValue* value, AKString const& string)
{
    if (value != nullptr)
        value->SetasAKString(string);
    return value;
}

AKValue AKValueSetasAKString(AKString const& string)
{
    AKValue value;
    value.SetasAKString(string);
    return value;
}

// The convert flag is ignored: only a held string reads, and a number is not turned into text.
bool AKValueGetasAKString(AKValue const& value, AKString* string, bool /*convert*/)
{
    AKString const* held = value.GetasAKString();
    if (held == nullptr)
        return false;
    if (string != nullptr)
        *string = *held;
    return true;
}

AKString const& AKValueGetasAKString(AKValue const& value)
{
    AKString const* held = value.GetasAKString();
    // Returns a reference, not a copy: to the string held by the value or to the shared null
    // string. It must not be kept after the value changes or goes away.
    return held != nullptr ? *held : kAKNullString;
}

// --- AKFilePath ---

AKValue* AKValueSetasAKFilePath(AKValue* value, AKFilePath const& path)
{
    // The path decides on its own stored form. The getters below must go through ReadFromValue to
    // match it.
    path.WriteToValue(value);
    return value;
}

AKValue AKValueSetasAKFilePath(AKFilePath const& path)
{
    AKValue value;
    path.WriteToValue(&value);
    return value;
}

bool AKValueGetasAKFilePath(AKValue const& value, AKFilePath* path, bool convert)
{
    // Unlike the string getter, this one writes to *path even when the read fails, so a default
    // put there by the caller does not survive.
    AKFilePath read;
    bool const ok = read.ReadFromValue(value, convert);
    if (path != nullptr)
        *path = read;  // empty on failure
    return ok;
}

AKFilePath AKValueGetasAKFilePath(AKValue const& value)
{
    AKFilePath path;
    // Reads without conversion and drops the result, so a caller who needs to know of a failure
    // uses the bool form.
    path.ReadFromValue(value, false);
    return path;
}

// --- AKValueArray ---

AKValue AKValueSetasAKValueArray(AKValueArray const& array)
{
    AKValue value;
    value.SetasAKValueArray(array);
    return value;
}

AKValue AKValueSetasAKValueArray(AKValueArray&& array)
{
    AKValue value;
    // The rvalue form passes the array on as movable, so a caller done with a large array can
    // avoid a copy of its items.
    value.SetasAKValueArray(std::move(array));
    return value;
}

bool AKValueGetasAKValueArray(AKValue const& value, AKValueArray* array)
{
    // An empty value leaves the caller's array alone, whereas a value of another kind clears it
    // below. Both return false.
    if (value.IsEmpty())
        return false;
    AKValueArray const* held = value.GetasAKValueArray();
    if (array != nullptr) {
        if (held == nullptr)
            array->Clear();
        else if (held != array)
            *array = *held;
    }
    return held != nullptr;
}

AKValueArray const& AKValueGetasAKValueArray(AKValue const& value)
{
    AKValueArray const* held = value.GetasAKValueArray();
    // As with strings, the reference is into the value or to a shared null array, and lasts no
    // longer than what the value holds.
    return held != nullptr ? *held : kAKNullValueArray;
}

// --- AKDictionary ---

AKValue* AKValueSetasAKDictionary(AKValue* value, AKDictionary const& dictionary)
{
    if (value != nullptr)
        value->SetasAKDictionary(dictionary);
    return value;
}

AKValue AKValueSetasAKDictionary(AKDictionary const& dictionary)
{
    AKValue value;
    value.SetasAKDictionary(dictionary);
    return value;
}

AKValue AKValueSetasAKDictionary(AKDictionary&& dictionary)
{
    AKValue value;
    value.SetasAKDictionary(std::move(dictionary));
    return value;
}

bool AKValueGetasAKDictionary(AKValue const& value, AKDictionary* dictionary)
{
    AKDictionary const* held = value.GetasAKDictionary();
    if (held == nullptr)
        return false;
    // On failure the caller's dictionary is left as it was, where the array getter may clear its
    // array.
    if (dictionary != nullptr)
        dictionary->Assign(*held);
    return true;
}

AKDictionary const& AKValueGetasAKDictionary(AKValue const& value)
{
    AKDictionary const* held = value.GetasAKDictionary();
    return held != nullptr ? *held : kAKNullDictionary;
}

// --- Binary ---

AKValue AKValueSetasBinary(AKMemoryBlock const& block)
{
    AKValue value;
    value.SetasBinary(block);
    return value;
}

bool AKValueGetasBinary(AKValue const& value, AKMemoryBlock* block)
{
    AKMemoryBlock const* held = value.GetasBinary();
    if (held == nullptr)
        return false;
    // A null block only asks whether the value holds binary data; otherwise the held bytes go in
    // through Assign.
    if (block != nullptr)
        block->Assign(*held);
    return true;
}

AKMemoryBlock const& AKValueGetasBinary(AKValue const& value)
{
    AKMemoryBlock const* held = value.GetasBinary();
    return held != nullptr ? *held : kAKNullMemoryBlock;
}

// --- AKUniChars ---

AKValue* AKValueSetasAKUniChars(AKValue* value, AKUniChars const& chars)
{
    if (value == nullptr)
        return value;
    std::string text;
    // Room for four digits and a separator for each unit: three units reserve 15 characters and
    // use 14.
    text.reserve(static_cast<size_t>(chars.Count()) * 5);
    for (unsigned short unit : chars) {
        // A 16-bit unit prints as at most four digits, so with the NUL five of the eight bytes are
        // used.
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned int>(unit));
        // A separator goes before each unit except the first: 0x41 and 0x20AC give "0041;20AC".
        if (!text.empty())
            text += ';';
        text += hex;
    }
    value->SetasAKString(AKString(text));
    return value;
}

AKValue AKValueSetasAKUniChars(AKUniChars const& chars)
{
    AKValue value;
    AKValueSetasAKUniChars(&value, chars);
    return value;
}

bool AKValueGetasAKUniChars(AKValue const& value, AKUniChars* chars)
{
    AKString const* held = value.GetasAKString();
    if (held == nullptr)
        return false;
    AKUniChars read;
    // An empty text is what the setter writes for no units, so it succeeds with an empty result
    // instead of going to the token reader.
    if (!held->IsEmpty()) {
        AKStringArray const tokens = held->SplitToArray();
        read.Reserve(tokens.Count());
        for (AKString const& token : tokens) {
            unsigned short unit = 0;
            // One bad token refuses the whole text. The units read so far are in a local, so the
            // caller's chars stay untouched.
            if (!ReadUniCharToken(token, &unit))
                return false;
            read.Push(unit);
        }
    }
    if (chars != nullptr)
        *chars = std::move(read);
    return true;
}

AKUniChars AKValueGetasAKUniChars(AKValue const& value)
{
    AKUniChars chars;
    AKValueGetasAKUniChars(value, &chars);
    return chars;
}

// --- AGColor ---

AKValue* AKValueSetasAGColor(AKValue* value, AGColor color)
{
    if (value != nullptr) {
        char text[kAKStrSetasMaxLen];
        // The string is built from the buffer while that is still in scope; the value is given an
        // AKString, not the local buffer.
        value->SetasAKString(AKString(strSetasAGColor(text, color, true)));
    }
    return value;
}

AKValue AKValueSetasAGColor(AGColor color)
{
    AKValue value;
    AKValueSetasAGColor(&value, color);
    return value;
}

bool AKValueGetasAGColor(AKValue const& value, AGColor* color, bool /*convert*/)
{
    AKString const* held = value.GetasAKString();
    AGColor read;
    // The null test must come first, as it guards held->c_str(). The colour is parsed into a
    // local, so *color changes only on success.
    if (held == nullptr || !strGetasAGColor(held->c_str(), &read, read))
        return false;
    if (color != nullptr)
        *color = read;
    return true;
}

AGColor AKValueGetasAGColor(AKValue const& value, bool convert)
{
    // The null colour is the answer for text that does not parse and for a value that holds no
    // string.
    AGColor color = kAGNullColor;
    AKValueGetasAGColor(value, &color, convert);
    return color;
}
