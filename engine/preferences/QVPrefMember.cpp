/*
 * Moves one typed field between its owner and dictionaries, text and the log, choosing the
 * conversion by the stored type number. The field is found by adding the stored offset to the base
 * address given to each call, so that base must be the registry the offset was measured from.
 * Nothing here checks that the type number matches the real field; the registering overloads
 * guarantee it by pairing each pointer type with its constant. A new value type needs a case in
 * each of the switches, since their default branches quietly skip, refuse or print nothing useful.
 */
#include "engine/preferences/QVPrefMember.h"

#include "foundation/geometry/AGRect.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/system/AKLog.h"
#include "foundation/text/AKScopedPrintfFloatSepAsDot.h"
#include "foundation/text/AKTextForms.h"
#include "foundation/values/AKValueTyped.h"

QVPrefMember::QVPrefMember(AKString const& parameterName, AKString const& key, uint32_t saveTag, uint32_t valueType,
                           int32_t valueOffset)
    : mParameterName(parameterName), mKey(key), mSaveTag(saveTag), mValueType(valueType), mValueOffset(valueOffset)
{}

// The not-saved bit is tested first, so it wins over any filter, even one without group bits.
bool QVPrefMember::IsSaveTag(uint32_t filter) const
{
    if ((mSaveTag & kQVPrefTagNotSaved) != 0)
        return false;
    uint32_t const filterGroups = filter & kQVPrefTagGroupMask;
    if (filterGroups == 0)
        return true;
    // With filter 0x10, a tag of 0x30 shares a bit and is taken, 0x20 is not, and 0x04 has no
    // group bits and is taken.
    uint32_t const groups = mSaveTag & kQVPrefTagGroupMask;
    return groups == 0 || (groups & filterGroups) != 0;
}

bool QVPrefMember::IsEqualMemberValue(void const* base, void const* otherBase, QVPrefMember const& other) const
{
    // This comes before the type test and looks at this side's tag alone; the other member's tag
    // is not consulted.
    if ((mSaveTag & kQVPrefTagNotCompared) != 0)
        return true;
    // The other field is read below as this member's type, so differing types must stop here.
    if (other.mValueType != mValueType)
        return false;
    switch (mValueType) {
    case kQVPrefTypeBool:
        return *Field<bool>(base) == *other.Field<bool>(otherBase);
    case kQVPrefTypeUInt:
    case kQVPrefTypeSInt:
    // Signed numbers and colours are compared as 32-bit patterns, which is enough for equality and
    // lets three types share one branch.
    case kQVPrefTypeAGColor:
        return *Field<uint32_t>(base) == *other.Field<uint32_t>(otherBase);
    // Exact comparison without tolerance: 0.0 equals -0.0, but the smallest rounding difference
    // makes two owners unequal.
    case kQVPrefTypeFloat32:
        return *Field<float>(base) == *other.Field<float>(otherBase);
    case kQVPrefTypeFloat64:
        return *Field<double>(base) == *other.Field<double>(otherBase);
    case kQVPrefTypeAKString:
        return *Field<AKString>(base) == *other.Field<AKString>(otherBase);
    case kQVPrefTypeAKFilePath:
        return *Field<AKFilePath>(base) == *other.Field<AKFilePath>(otherBase);
    case kQVPrefTypeAGInterval:
        return *Field<AGInterval>(base) == *other.Field<AGInterval>(otherBase);
    default:
        return false;
    }
}

// Reports nothing about a refused value: the result is 0 whether or not the field changed. Range
// checks are left to the owner, which has to run them after the whole registry has been read.
int QVPrefMember::ReadFromDictionary(void* base, AKDictionary const& dictionary, uint32_t filter)
{
    if (!IsSaveTag(filter))
        return 0;
    AKValue const& value = dictionary.GetValue(mKey);
    // Each getter leaves the field alone unless the value has the right kind.
    switch (mValueType) {
    case kQVPrefTypeBool:
        AKValueGetasBool(value, Field<bool>(base), false);
        break;
    case kQVPrefTypeUInt:
        AKValueGetasUInt(value, Field<unsigned int>(base), false);
        break;
    case kQVPrefTypeSInt:
        AKValueGetasSInt(value, Field<int>(base), false);
        break;
    case kQVPrefTypeFloat32:
        AKValueGetasFloat32(value, Field<float>(base), false);
        break;
    case kQVPrefTypeFloat64:
        AKValueGetasFloat64(value, Field<double>(base), false);
        break;
    case kQVPrefTypeAKString:
        AKValueGetasAKString(value, Field<AKString>(base));
        break;
    case kQVPrefTypeAKFilePath: {
        // The path getter empties its output on failure: read aside.
        AKFilePath path;
        // The field is assigned after the getter succeeds, so a refused value cannot wipe the path
        // already stored.
        if (AKValueGetasAKFilePath(value, &path))
            *Field<AKFilePath>(base) = path;
        break;
    }
    case kQVPrefTypeAGColor: {
        // A colour is stored as an integer, so it is read into a plain unsigned first and turned
        // into an AGColor once the getter accepts it.
        unsigned int pattern = 0;
        if (AKValueGetasUInt(value, &pattern, false))
            *Field<AGColor>(base) = AGColor(pattern);
        break;
    }
    case kQVPrefTypeAGInterval:
        AKValueGetasAGInterval(value, Field<AGInterval>(base), false);
        break;
    default:
        break;
    }
    return 0;
}

// Converts the field to a dictionary value in the kind that ReadFromDictionary accepts for the
// same type; the two switches have to change together or saved settings no longer load.
int QVPrefMember::WriteToDictionary(void const* base, AKDictionary* dictionary, uint32_t filter) const
{
    if (!IsSaveTag(filter))
        return 0;
    AKValue value;
    switch (mValueType) {
    case kQVPrefTypeBool:
        AKValueSetasBool(&value, *Field<bool>(base));
        break;
    case kQVPrefTypeUInt:
        AKValueSetasUInt(&value, *Field<unsigned int>(base));
        break;
    case kQVPrefTypeSInt:
        AKValueSetasSInt(&value, *Field<int>(base));
        break;
    case kQVPrefTypeFloat32:
        AKValueSetasFloat32(&value, *Field<float>(base));
        break;
    case kQVPrefTypeFloat64:
        AKValueSetasFloat64(&value, *Field<double>(base));
        break;
    case kQVPrefTypeAKString:
        AKValueSetasAKString(&value, *Field<AKString>(base));
        break;
    case kQVPrefTypeAKFilePath:
        AKValueSetasAKFilePath(&value, *Field<AKFilePath>(base));
        break;
    case kQVPrefTypeAGColor:
        // Written as the bare 32-bit pattern, the form from which reading rebuilds the colour.
        AKValueSetasUInt(&value, Field<AGColor>(base)->value);
        break;
    case kQVPrefTypeAGInterval:
        AKValueSetasAGInterval(&value, *Field<AGInterval>(base));
        break;
    default:
        // Returning here rather than breaking keeps an empty value from being stored under the
        // key.
        return 0;
    }
    dictionary->SetValue(mKey, value);
    return 0;
}

// Returns false without touching the field when the reader refuses the text, which lets the
// registry warn and go on to the next element. Accepted numbers are stored as read, without a
// range check, so the owner has to clamp them afterwards.
bool QVPrefMember::SetupFromStringValue(void* base, char const* text)
{
    // The readers store their fallback on failure: read aside, store on success.
    switch (mValueType) {
    case kQVPrefTypeBool: {
        bool b = false;
        if (!strGetasBool(text, &b, false))
            return false;
        *Field<bool>(base) = b;
        return true;
    }
    case kQVPrefTypeUInt: {
        unsigned int u = 0;
        if (!strGetasUInt(text, &u, 0))
            return false;
        *Field<unsigned int>(base) = u;
        return true;
    }
    case kQVPrefTypeSInt: {
        int s = 0;
        if (!strGetasSInt(text, &s, 0))
            return false;
        *Field<int>(base) = s;
        return true;
    }
    case kQVPrefTypeFloat32: {
        float f = 0.0f;
        if (!strGetasFloat32(text, &f, 0.0f))
            return false;
        *Field<float>(base) = f;
        return true;
    }
    case kQVPrefTypeFloat64: {
        double d = 0.0;
        if (!strGetasFloat64(text, &d, 0.0))
            return false;
        *Field<double>(base) = d;
        return true;
    }
    // Strings and paths have no wrong form, so this type and the next accept whatever text comes,
    // including the empty text of an element like "Comment_Title=".
    case kQVPrefTypeAKString:
        *Field<AKString>(base) = AKString(text);
        return true;
    case kQVPrefTypeAKFilePath:
        *Field<AKFilePath>(base) = AKFilePath(AKString(text));
        return true;
    case kQVPrefTypeAGColor: {
        AGColor color;
        if (!strGetasAGColor(text, &color, AGColor()))
            return false;
        *Field<AGColor>(base) = color;
        return true;
    }
    case kQVPrefTypeAGInterval: {
        // The null interval is just a starting value and the reader's fallback; it does not reach
        // the field when the reader fails.
        AGInterval interval = kAGNullInterval;
        if (!strGetasAGInterval(text, &interval, kAGNullInterval))
            return false;
        *Field<AGInterval>(base) = interval;
        return true;
    }
    default:
        return false;
    }
}

char const* QVPrefMember::GetTypeWord(uint32_t valueType)
{
    switch (valueType) {
    case kQVPrefTypeBool:
        return "bool";
    case kQVPrefTypeUInt:
        return "UInt";
    case kQVPrefTypeSInt:
        return "SInt";
    case kQVPrefTypeFloat32:
        return "Float32";
    case kQVPrefTypeFloat64:
        return "Float64";
    case kQVPrefTypeAKString:
        return "AKString";
    case kQVPrefTypeAKFilePath:
        return "AKFilePath";
    case kQVPrefTypeAGColor:
        return "AGColor";
    case kQVPrefTypeAGInterval:
        return "AGInterval";
    default:
        return "?";
    }
}

// Builds text for people, not for reading back: strings gain quotes and reals are cut to six
// decimals. Two reals differing by 0.0000001 can look the same in the log and still compare
// unequal.
AKString QVPrefMember::GetValueDescription(void const* base) const
{
    // Has to live until the return, because printf-style formatting takes its decimal separator
    // from the C locale.
    AKScopedPrintfFloatSepAsDot const dot;
    char buffer[kAKStrSetasMaxLen];
    AKString text;
    switch (mValueType) {
    case kQVPrefTypeBool:
        text = *Field<bool>(base) ? "true" : "false";
        break;
    // An unsigned 4294967295 therefore appears as -1.
    case kQVPrefTypeUInt:
    case kQVPrefTypeSInt:
        // Both print as signed: the log has always shown them so.
        text.Assignf("%d", *Field<int>(base));
        break;
    case kQVPrefTypeFloat32:
        text.Assignf("%f", static_cast<double>(*Field<float>(base)));
        break;
    case kQVPrefTypeFloat64:
        text.Assignf("%lf", *Field<double>(base));
        break;
    case kQVPrefTypeAKString:
        text.Assignf("\"%s\"", Field<AKString>(base)->c_str());
        break;
    case kQVPrefTypeAKFilePath:
        text.Assignf("\"%s\"", Field<AKFilePath>(base)->c_str());
        break;
    case kQVPrefTypeAGColor:
        text = strSetasAGColor(buffer, *Field<AGColor>(base), true);
        break;
    case kQVPrefTypeAGInterval:
        text = strSetasAGInterval(buffer, *Field<AGInterval>(base), -1);
        break;
    default:
        break;
    }
    return text;
}

// The widths are minimums: a name longer than 36 characters is printed whole and pushes the other
// columns right. The temporary description lives until the call ends, so its c_str() stays valid
// while the line is formatted.
void QVPrefMember::LogDescription(void const* base) const
{
    AKLog("%-36s %-12s %s\n", mParameterName.c_str(), GetTypeWord(mValueType), GetValueDescription(base).c_str());
}
