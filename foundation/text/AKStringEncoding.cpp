#include "foundation/text/AKStringEncoding.h"

#include "foundation/text/AKMacOS.h"

#include <algorithm>
#include <string>

void AKStringConvertWithEncoding(AKString* string, AKStringEncoding from, AKStringEncoding to)
{
    if (!string || string->IsEmpty())
        return;
    unsigned int cfFrom = AKMacOS::CFStringEncodingConvert(from);
    unsigned int cfTo = AKMacOS::CFStringEncodingConvert(to);
    if (cfFrom == cfTo)
        return;
    // Every supported encoding keeps the first 128 codes as they are: a
    // text of those alone (most keys and names) converts to itself.
    bool const supported = cfFrom != kCFStringEncodingInvalidId && cfTo != kCFStringEncodingInvalidId;
    std::string const& bytes = string->StdString();
    if (supported &&
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return;
    // Invalid source bytes give no system string, hence the empty text.
    __CFString const* system = AKMacOS::CFStringConvert(*string, cfFrom);
    *string = AKMacOS::AKStringConvert(system, cfTo);
    AKMacOS::CFStringRelease(system);
}

AKString AKStringCopyWithEncoding(AKString const& string, AKStringEncoding from, AKStringEncoding to)
{
    AKString copy(string);
    AKStringConvertWithEncoding(&copy, from, to);
    return copy;
}
