// What the value elements of XML property lists read as.

#include "foundation/xml/internal/AKXmlPlistValues.h"

#include "foundation/text/AKBase64.h"
#include "foundation/text/AKStringEncoding.h"
#include "foundation/text/AKTextForms.h"
#include "foundation/values/AKMemoryBlock.h"
#include "foundation/values/AKValue.h"
#include "foundation/xml/internal/AKXmlPlist.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>

namespace {

// A real element's number. A plain decimal text (what the program writes)
// is converted directly, to the same double as the C library's reader gives
// (both round correctly); any other text (white space, a "+", hexadecimal,
// "nan", a number out of range, text after the number) goes to that reader
// as before.
bool ReadReal(std::string const& text, double* number)
{
    char const* const first = text.data();
    char const* const last = first + text.size();
    char const* const digit = first != last && *first == '-' ? first + 1 : first;
    if (text.size() < kAKStrPrepareFloatScanfLen && digit != last && *digit >= '0' && *digit <= '9') {
        double value = 0.0;
        std::from_chars_result const read = std::from_chars(first, last, value);
        if (read.ec == std::errc() && read.ptr == last) {
            *number = value;
            return true;
        }
    }
    return strScanfAsDot(text.c_str(), "%lf", number) == 1;
}

}  // namespace

AKXmlPlistElement AKXmlPlistElementNamed(std::string_view name)
{
    auto const is = [&name](char const* known, AKXmlPlistElement element) {
        return name == known ? element : AKXmlPlistElement::Unknown;
    };
    switch (name.empty() ? '\0' : name[0]) {
    case 't':
        return is(kAKXmlPlistElementTrue, AKXmlPlistElement::True);
    case 'f':
        return is(kAKXmlPlistElementFalse, AKXmlPlistElement::False);
    case 'i':
        return is(kAKXmlPlistElementInteger, AKXmlPlistElement::Integer);
    case 'r':
        return is(kAKXmlPlistElementReal, AKXmlPlistElement::Real);
    case 's':
        return is(kAKXmlPlistElementString, AKXmlPlistElement::String);
    case 'a':
        return is(kAKXmlPlistElementArray, AKXmlPlistElement::Array);
    case 'k':
        return is(kAKXmlPlistElementKey, AKXmlPlistElement::Key);
    case 'd':
        return name == kAKXmlPlistElementDict ? AKXmlPlistElement::Dict
                                              : is(kAKXmlPlistElementData, AKXmlPlistElement::Data);
    default:
        return AKXmlPlistElement::Unknown;
    }
}

bool AKXmlPlistReadTextValue(AKXmlPlistElement element, std::string const& text, AKValue* value)
{
    switch (element) {
    case AKXmlPlistElement::True:
    case AKXmlPlistElement::False:
        value->SetasBool(element == AKXmlPlistElement::True);
        return true;
    case AKXmlPlistElement::Integer: {
        long long number = 0;
        if (!strGetasSInt64(text.c_str(), &number, 0))
            return false;
        value->SetasInteger(number);
        return true;
    }
    case AKXmlPlistElement::Real: {
        // Files keep loading when they hold a "nan" or "inf" real written
        // before such values were refused: the value reads as it was stored.
        double number = 0.0;
        if (!ReadReal(text, &number))
            return false;
        value->SetasFloat(number);
        return true;
    }
    case AKXmlPlistElement::String: {
        AKString string(text);
        AKStringConvertWithEncoding(&string, kAKStringEncodingUTF8, kAKStringEncodingMacRoman);
        value->SetasAKString(std::move(string));
        return true;
    }
    case AKXmlPlistElement::Data:
        value->SetasBinary(kAKNullMemoryBlock);
        LowDecodeBinaryFromBase64(text.data(), text.size(), value->GetasBinary());
        return true;
    default:
        return false;
    }
}

unsigned int AKXmlPlistKeyPathLevels(std::string const& key)
{
    std::string::size_type const end = key.find('\0');
    return static_cast<unsigned int>(
        std::count(key.begin(), end == std::string::npos ? key.end() : key.begin() + end, '.'));
}
