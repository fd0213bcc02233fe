/*
 * Converts text between bytes in three encodings and a heap object of UTF-16 units. Creation
 * decodes: UTF-8 goes through the strict DecodeUTF8, the two 8-bit encodings through a forward
 * table. Reading back goes through Encode, which joins surrogate pairs into code points and writes
 * UTF-8 or looks up a reverse table. The AKString conversions are thin layers over these two
 * paths. The functions share no mutable state, and each string created here is owned by the
 * caller.
 */
#include "foundation/text/AKMacOS.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/text/AKUTF8.h"
#include "foundation/text/internal/AKCharsetReverseEntry.h"

// The units are not guaranteed to be well-formed UTF-16: CFStringCreateWithCharacters stores what
// it is given, so Encode has to cope with lone surrogates.
struct __CFString {
    std::vector<unsigned short> units;
};

namespace {

// Lies above U+10FFFF, so it cannot collide with a real character.
constexpr unsigned int kNoCodePoint = 0xFFFFFFFF;

// Null for UTF-8 as well as for unknown encodings; Encode tells the two apart by checking for
// UTF-8 itself.
AKCharsetReverseEntry const* ReverseTableOf(unsigned int cfEncoding)
{
    if (cfEncoding == kCFStringEncodingMacRoman)
        return kAKMacRomanUnicodeToHigh;
    if (cfEncoding == kCFStringEncodingWindowsLatin1)
        return kAKWindowsLatin1UnicodeToHigh;
    return nullptr;
}

unsigned short const* ForwardTableOf(unsigned int cfEncoding)
{
    if (cfEncoding == kCFStringEncodingMacRoman)
        return kAKMacRomanHighToUnicode;
    if (cfEncoding == kCFStringEncodingWindowsLatin1)
        return kAKWindowsLatin1HighToUnicode;
    return nullptr;
}

// Continuation bytes have 10 as their top two bits: 0xA9 & 0xC0 is 0x80, while a lead such as 0xC3
// gives 0xC0.
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void PushCodePoint(unsigned int codePoint, std::vector<unsigned short>* units)
{
    if (codePoint < 0x10000) {
        units->push_back(static_cast<unsigned short>(codePoint));
    } else {
        // U+1F600 leaves 0xF600; its upper part 0x3D gives 0xD83D and its low ten bits 0x200 give
        // 0xDE00.
        codePoint -= 0x10000;
        units->push_back(static_cast<unsigned short>(0xD800 + (codePoint >> 10)));
        units->push_back(static_cast<unsigned short>(0xDC00 + (codePoint & 0x3FF)));
    }
}

// Strict UTF-8: overlong forms, surrogates, values above U+10FFFF, stray
// continuation bytes and truncated sequences all make the text invalid.
bool DecodeUTF8(unsigned char const* bytes, size_t count, std::vector<unsigned short>* units)
{
    size_t i = 0;
    // Checked only at the start, so the same three bytes later on decode as an ordinary U+FEFF. A
    // text of just the mark gives an empty string.
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        i = 3;  // byte order mark, not text
    while (i < count) {
        unsigned char lead = bytes[i];
        if (lead < 0x80) {
            units->push_back(lead);
            ++i;
            continue;
        }
        size_t tail;
        unsigned int codePoint;
        // The usual continuation range; some leads narrow it for the second byte, which is enough
        // to reject overlong forms, surrogates and values that are too large.
        unsigned char secondMin = 0x80, secondMax = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            tail = 1;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            tail = 2;
            codePoint = lead & 0x0F;
            if (lead == 0xE0)
                secondMin = 0xA0;  // below: overlong
            else if (lead == 0xED)
                secondMax = 0x9F;  // above: surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            tail = 3;
            codePoint = lead & 0x07;
            if (lead == 0xF0)
                secondMin = 0x90;  // below: overlong
            else if (lead == 0xF4)
                secondMax = 0x8F;  // above: beyond U+10FFFF
        } else {
            return false;  // continuation byte, overlong lead 0xC0/0xC1, or 0xF5-0xFF
        }
        // The lead and its tail need tail + 1 bytes. This must come before the reads of bytes[i +
        // 1] and beyond.
        if (count - i <= tail)
            return false;
        if (bytes[i + 1] < secondMin || bytes[i + 1] > secondMax)
            return false;
        for (size_t k = 1; k <= tail; ++k) {
            if (!IsContinuation(bytes[i + k]))
                return false;
            // Each continuation byte adds six bits: 0xE2 0x82 0xAC goes from 0x02 to 0x82 to
            // 0x20AC.
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
        }
        PushCodePoint(codePoint, units);
        i += tail + 1;
    }
    return true;
}

// Encodes the units character by character (a surrogate pair is one
// character, an unpaired surrogate one lost character). False for an
// unsupported encoding.
bool Encode(std::vector<unsigned short> const& units, unsigned int cfEncoding, unsigned char lossByte, std::string* out)
{
    AKCharsetReverseEntry const* reverse = ReverseTableOf(cfEncoding);
    if (!reverse && cfEncoding != kCFStringEncodingUTF8)
        return false;
    // A starting estimate only; UTF-8 output can grow to three bytes per unit.
    out->reserve(units.size());
    size_t count = units.size();
    for (size_t i = 0; i < count; ++i) {
        unsigned int codePoint = units[i];
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            // A high surrogate counts as paired only if a low one follows directly; a low
            // surrogate met here has no partner.
            bool paired = codePoint <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
            if (paired) {
                // Reverses PushCodePoint: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600. The extra step of i then consumes the low half.
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            } else {
                codePoint = kNoCodePoint;
            }
        }
        if (codePoint == kNoCodePoint) {
            // Applies to UTF-8 too, so a lone surrogate is not written as an invalid sequence.
            out->push_back(static_cast<char>(lossByte));
        } else if (!reverse) {
            AKAppendUTF8(codePoint, out);
        } else {
            int byte = AKCharsetByteFromUnicode(reverse, codePoint);
            // A negative result means the table has no byte for the character, so the sign is
            // tested before narrowing to char.
            out->push_back(static_cast<char>(byte < 0 ? lossByte : byte));
        }
    }
    return true;
}

}  // namespace

namespace AKMacOS {

unsigned int CFStringEncodingConvert(AKStringEncoding encoding)
{
    switch (encoding) {
    case kAKStringEncodingMacRoman:
        return kCFStringEncodingMacRoman;
    case kAKStringEncodingWindowsLatin1:
        return kCFStringEncodingWindowsLatin1;
    case kAKStringEncodingUTF8:
        return kCFStringEncodingUTF8;
    default:
        // This number has no table and is not UTF-8, so the conversions below fail when it is
        // passed on to them.
        return kCFStringEncodingInvalidId;
    }
}

AKStringEncoding AKStringEncodingConvert(unsigned int cfEncoding)
{
    switch (cfEncoding) {
    case kCFStringEncodingMacRoman:
        return kAKStringEncodingMacRoman;
    case kCFStringEncodingWindowsLatin1:
        return kAKStringEncodingWindowsLatin1;
    case kCFStringEncodingUTF8:
        return kAKStringEncodingUTF8;
    default:
        // Zero means no encoding only on the engine side; as a system number it is Mac Roman.
        return 0;
    }
}

AKString AKStringConvert(__CFString const* string, unsigned int cfEncoding)
{
    if (!string || string->units.empty())
        return kAKNullString;
    std::string bytes;
    // An unsupported encoding gives the same empty result as an empty string, so callers cannot
    // tell the two apart.
    if (!Encode(string->units, cfEncoding, '?', &bytes))
        return kAKNullString;
    return AKString(bytes);
}

__CFString const* CFStringConvert(AKString const& string, unsigned int cfEncoding)
{
    // Differs from CFStringCreateWithBytes, which makes an empty string object from zero bytes in
    // a supported encoding.
    if (string.IsEmpty())
        return nullptr;
    return CFStringCreateWithBytes(string.c_str(), string.Length(), cfEncoding);
}

__CFString const* CFStringCreateWithBytes(void const* bytes, unsigned int count, unsigned int cfEncoding)
{
    if (!bytes && count > 0)
        return nullptr;
    unsigned char const* source = static_cast<unsigned char const*>(bytes);
    __CFString* string = new __CFString;
    if (cfEncoding == kCFStringEncodingUTF8) {
        // Enough for any input: sequences of one to three bytes give one unit, and four bytes give
        // two.
        string->units.reserve(count);
        if (!DecodeUTF8(source, count, &string->units)) {
            // Units decoded before the error are discarded with the string, so no partial text is
            // returned.
            delete string;
            return nullptr;
        }
        return string;
    }
    unsigned short const* forward = ForwardTableOf(cfEncoding);
    if (!forward) {
        delete string;
        return nullptr;
    }
    // Both 8-bit encodings map one byte to one unit, so the final size is known in advance.
    string->units.resize(count);
    for (unsigned int i = 0; i < count; ++i)
        string->units[i] = AKCharsetUnicodeFromByte(forward, source[i]);
    return string;
}

__CFString const* CFStringCreateWithCharacters(unsigned short const* units, unsigned int count)
{
    // Null units or a zero count still give a string object, which has to be released like any
    // other.
    __CFString* string = new __CFString;
    if (units && count > 0)
        string->units.assign(units, units + count);
    return string;
}

unsigned int CFStringGetLength(__CFString const* string)
{
    return string ? static_cast<unsigned int>(string->units.size()) : 0;
}

// The buffer needs room for CFStringGetLength units; no terminator is added.
void CFStringGetCharacters(__CFString const* string, unsigned short* buffer)
{
    if (string && buffer && !string->units.empty())
        std::copy(string->units.begin(), string->units.end(), buffer);
}

unsigned int CFStringGetBytes(__CFString const* string, unsigned int cfEncoding, unsigned char lossByte,
                              unsigned char* buffer, unsigned int capacity)
{
    std::string bytes;
    if (!string || !Encode(string->units, cfEncoding, lossByte, &bytes))
        return 0;
    size_t count = bytes.size();
    if (!buffer)
        return static_cast<unsigned int>(count);
    // With bytes 0x61 0xC3 0xA9 and capacity 2, the first byte left out is 0xA9, a continuation,
    // so count drops to 1 and only 0x61 is written. Reading bytes[count] stays in range because
    // count is below the full size here.
    if (count > capacity) {
        count = capacity;
        // Never cut a UTF-8 sequence: back up to the start of the cut
        // character. The 8-bit encodings have one byte a character.
        while (cfEncoding == kCFStringEncodingUTF8 && count > 0 &&
               IsContinuation(static_cast<unsigned char>(bytes[count])))
            --count;
    }
    bytes.copy(reinterpret_cast<char*>(buffer), count);
    return static_cast<unsigned int>(count);
}

void CFStringRelease(__CFString const* string) { delete string; }

}  // namespace AKMacOS
