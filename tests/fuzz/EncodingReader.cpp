// Fuzz target: text encodings. The first byte chooses a reader, the rest is
// its input: engine strings converted between Mac Roman, Windows Latin-1 and
// UTF-8 (and unknown codes), UTF-16 units to and from Mac Roman, the system
// strings made from bytes or from units, and Base64 text.
//
// Conversions that can hold every character come back unchanged; text that
// decodes encodes back to the same bytes; buffers are exactly the capacity
// given (heap blocks, so an overrun is seen) and end with their terminator.

#include "foundation/text/AKBase64.h"
#include "foundation/system/AKLog.h"
#include "foundation/text/AKMacOS.h"
#include "foundation/values/AKMemoryBlock.h"
#include "foundation/text/AKString.h"
#include "foundation/text/AKStringEncoding.h"
#include "foundation/text/AKUniString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Traps rather than asserts, so a broken rule stops the process even in a build where assertions
// are compiled out.
void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The single-byte sets must accept any input. The last code may be refused when a string is made
// from bytes, and CheckSystemStringFromBytes allows for that; strings made from units are still
// written in it.
unsigned int const kSystemEncodings[] = {kCFStringEncodingMacRoman, kCFStringEncodingWindowsLatin1,
                                         kCFStringEncodingUTF8, 0x0201};

// Pairs bytes low byte first whatever the host's byte order, so an input means the same
// everywhere. An odd last byte is dropped: 41 00 42 gives the single unit 0x0041.
std::vector<unsigned short> UnitsOf(uint8_t const* data, size_t size)
{
    std::vector<unsigned short> units(size / 2);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<unsigned short>(data[2 * i] | (data[2 * i + 1] << 8));
    return units;
}

// compare clamps its length to the string, so texts shorter than three bytes, the empty one
// included, simply compare unequal.
bool StartsWithByteOrderMark(std::string const& bytes) { return bytes.compare(0, 3, "\xEF\xBB\xBF") == 0; }

void CheckEngineConversions(std::string const& bytes)
{
    AKString text(bytes);
    // Only a pair of equal codes has a result known in advance. The other pairs are run just to
    // show that they return.
    for (AKStringEncoding from = 0; from <= 4; ++from) {
        for (AKStringEncoding to = 0; to <= 4; ++to) {
            AKString converted = AKStringCopyWithEncoding(text, from, to);
            if (from == to)
                Require(converted == text);
        }
    }
    // Every byte of the single-byte sets has a character that UTF-8 holds.
    for (AKStringEncoding single : {kAKStringEncodingMacRoman, kAKStringEncodingWindowsLatin1}) {
        AKString utf8 = AKStringCopyWithEncoding(text, single, kAKStringEncodingUTF8);
        // Each single-byte character takes at least one byte in UTF-8, so the text can grow but
        // never shrink.
        Require(utf8.Length() >= text.Length());
        Require(AKStringCopyWithEncoding(utf8, kAKStringEncodingUTF8, single) == text);
    }
    // Valid UTF-8 comes back whole when Mac Roman held all its characters.
    AKString macRoman = AKStringCopyWithEncoding(text, kAKStringEncodingUTF8, kAKStringEncodingMacRoman);
    // A '?' may stand for a character Mac Roman lacks or may come from the input itself. The two
    // can't be told apart, so such texts are skipped, as are empty results.
    if (!macRoman.IsEmpty() && std::memchr(macRoman.c_str(), '?', macRoman.Length()) == nullptr) {
        // Decoding UTF-8 drops a leading byte order mark, so the way back can't restore it.
        std::string expected = StartsWithByteOrderMark(bytes) ? bytes.substr(3) : bytes;
        Require(AKStringCopyWithEncoding(macRoman, kAKStringEncodingMacRoman, kAKStringEncodingUTF8).StdString() ==
                expected);
    }
}

// The first byte is the capacity of the fixed buffer, 0 to 255, and the rest are the units. The
// array, fixed-buffer and allocating forms of the conversion must agree with one another.
void CheckUnitsToMacRoman(uint8_t const* data, size_t size)
{
    if (size == 0)
        return;
    unsigned int capacity = data[0];
    std::vector<unsigned short> units = UnitsOf(data + 1, size - 1);
    unsigned int count = static_cast<unsigned int>(units.size());
    AKUniChars chars;
    for (unsigned short unit : units)
        chars.Push(unit);
    // The same units followed by a terminator, never a null pointer.
    std::vector<unsigned short> terminated(units);
    terminated.push_back(0);

    AKString text = AKAsciiStringFromUniString(chars);
    // One byte comes out per unit, not per character, so both halves of a surrogate pair count.
    Require(text.Length() == count);
    AKUniChars back = AKUniStringFromAsciiString(text);
    Require(back.Count() == count);
    // A unit either survives the round trip or was replaced by '?' on the way out.
    for (unsigned int i = 0; i < count; ++i)
        Require(back[i] == units[i] || text[i] == '?');

    std::unique_ptr<char[]> buffer(new char[capacity == 0 ? 1 : capacity]);
    unsigned int written = AKAsciiStringFromUniString(buffer.get(), capacity, terminated.data(), count);
    if (capacity == 0) {
        Require(written == 0);
    } else {
        // The strict bound on capacity leaves room for the terminator: with capacity 4 and 10
        // units, at most 3 bytes are written and the 0 lands at index 3 or before.
        Require(written < capacity && written <= count && buffer[written] == '\0');
        Require(std::memcmp(buffer.get(), text.c_str(), written) == 0);
    }

    // The caller owns the returned block and releases it with free, not delete. A count of 0 must
    // still give a block holding the terminator.
    char* whole = AKNewAsciiStringFromUniString(terminated.data(), count);
    Require(whole != nullptr && std::memcmp(whole, text.c_str(), count) == 0 && whole[count] == '\0');
    std::free(whole);

    // Up to the terminator: the units before the first 0, each one byte.
    unsigned int length = AKUniStringLength(terminated.data());
    Require(length <= count && terminated[length] == 0);
    char* upToZero = AKNewAsciiStringFromUniString(terminated.data(), kAKUniStringToTerminator);
    // For units 0x41, 0, 0x42 the length is 1 though count is 3. strlen matching it also shows
    // that no unit before the first 0 was turned into a zero byte.
    Require(upToZero != nullptr && std::strlen(upToZero) == length);
    std::free(upToZero);
}

void CheckMacRomanToUnits(uint8_t const* data, size_t size)
{
    if (size == 0)
        return;
    unsigned int capacity = data[0];
    AKString text(reinterpret_cast<char const*>(data + 1), static_cast<unsigned int>(size - 1));
    AKUniChars units = AKUniStringFromAsciiString(text);
    Require(units.Count() == text.Length());
    // No '?' is excused here, unlike in CheckUnitsToMacRoman: every Mac Roman byte has a Unicode
    // character, so the text must return exactly.
    Require(AKAsciiStringFromUniString(units) == text);

    std::unique_ptr<unsigned short[]> buffer(new unsigned short[capacity == 0 ? 1 : capacity]);
    unsigned int written = AKUniStringFromAsciiString(buffer.get(), capacity, text.c_str(), text.Length());
    if (capacity == 0) {
        Require(written == 0);
    } else {
        // Capacity counts units here, not bytes, and again includes the terminator.
        Require(written < capacity && written <= text.Length() && buffer[written] == 0);
        for (unsigned int i = 0; i < written; ++i)
            Require(buffer[i] == units[i]);
    }
    unsigned short* whole = AKNewUniStringFromAsciiString(text.c_str(), text.Length());
    Require(whole != nullptr && whole[text.Length()] == 0);
    std::free(whole);
}

// The string's bytes in the encoding, into an exact heap buffer of the capacity.
std::string BytesOf(__CFString const* string, unsigned int encoding, unsigned int capacity)
{
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[capacity == 0 ? 1 : capacity]);
    unsigned int written = AKMacOS::CFStringGetBytes(string, encoding, '?', buffer.get(), capacity);
    // Fewer bytes than the capacity is allowed, since the next character may not fit whole.
    Require(written <= capacity);
    return std::string(reinterpret_cast<char const*>(buffer.get()), written);
}

void CheckSystemStringFromBytes(uint8_t const* data, size_t size)
{
    if (size == 0)
        return;
    unsigned int cut = data[0];
    std::string bytes(reinterpret_cast<char const*>(data + 1), size - 1);
    for (unsigned int encoding : kSystemEncodings) {
        __CFString const* string =
            AKMacOS::CFStringCreateWithBytes(bytes.data(), static_cast<unsigned int>(bytes.size()), encoding);
        if (string == nullptr) {
            // Invalid UTF-8 may be refused; a single-byte set has no invalid input, so a null
            // string there is an error.
            Require(encoding == kCFStringEncodingUTF8 || encoding == 0x0201);
            continue;
        }
        // A null buffer with capacity 0 asks only for the size needed.
        unsigned int needed = AKMacOS::CFStringGetBytes(string, encoding, '?', nullptr, 0);
        std::string expected =
            encoding == kCFStringEncodingUTF8 && StartsWithByteOrderMark(bytes) ? bytes.substr(3) : bytes;
        Require(needed == expected.size() && BytesOf(string, encoding, needed) == expected);
        // A cut text is a prefix made of whole characters.
        std::string part = BytesOf(string, encoding, cut);
        Require(expected.compare(0, part.size(), part) == 0);
        // Decoding the cut text again exposes a split character: E2 82 AC cut at 2 must give no
        // bytes, because E2 82 alone is not valid UTF-8.
        __CFString const* partString =
            AKMacOS::CFStringCreateWithBytes(part.data(), static_cast<unsigned int>(part.size()), encoding);
        // The part can still begin with a mark when the input began with two, as only the first
        // was dropped.
        Require(partString != nullptr || StartsWithByteOrderMark(part));
        AKMacOS::CFStringRelease(partString);
        AKMacOS::CFStringRelease(string);
    }
}

// A high surrogate directly followed by a low one is a pair; any other unit from 0xD800 to 0xDFFF
// is unpaired. D83D DE00 gives false, DE00 D83D gives true.
bool HasUnpairedSurrogate(std::vector<unsigned short> const& units)
{
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Steps over the low half, which would otherwise be taken for a lone surrogate on the
            // next turn.
            ++i;
        } else if (units[i] >= 0xD800 && units[i] <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

void CheckSystemStringFromUnits(uint8_t const* data, size_t size)
{
    if (size == 0)
        return;
    unsigned int cut = data[0];
    std::vector<unsigned short> units = UnitsOf(data + 1, size - 1);
    __CFString const* string =
        AKMacOS::CFStringCreateWithCharacters(units.data(), static_cast<unsigned int>(units.size()));
    Require(AKMacOS::CFStringGetLength(string) == units.size());
    // The extra last element is a guard: it must keep 0xFFFF, which shows that exactly the
    // string's length is copied, with no terminator.
    std::vector<unsigned short> copy(units.size() + 1, 0xFFFF);
    AKMacOS::CFStringGetCharacters(string, copy.data());
    Require(std::equal(units.begin(), units.end(), copy.begin()) && copy.back() == 0xFFFF);

    for (unsigned int encoding : kSystemEncodings) {
        unsigned int needed = AKMacOS::CFStringGetBytes(string, encoding, '?', nullptr, 0);
        std::string bytes = BytesOf(string, encoding, needed);
        Require(bytes.size() == needed);
        // The result is dropped on purpose; the bound checked inside BytesOf is the test for a cut
        // buffer.
        BytesOf(string, encoding, cut);
        Require(AKMacOS::AKStringConvert(string, encoding).StdString() == bytes);
        if (encoding != kCFStringEncodingUTF8)
            continue;
        // The UTF-8 written is valid and, without lost characters, gives the units back.
        __CFString const* again =
            AKMacOS::CFStringCreateWithBytes(bytes.data(), static_cast<unsigned int>(bytes.size()), encoding);
        Require(again != nullptr || StartsWithByteOrderMark(bytes));
        // An unpaired surrogate has no valid UTF-8 form and is lost in writing, and a leading
        // 0xFEFF is written as EF BB BF, which decoding drops. In both cases the units can't be
        // expected back.
        if (again != nullptr && !HasUnpairedSurrogate(units) && !StartsWithByteOrderMark(bytes)) {
            std::vector<unsigned short> back(AKMacOS::CFStringGetLength(again));
            AKMacOS::CFStringGetCharacters(again, back.data());
            Require(back == units);
        }
        AKMacOS::CFStringRelease(again);
    }
    AKMacOS::CFStringRelease(string);
}

// Arbitrary text need not be well-formed Base64, so it isn't compared with its re-encoding.
// Instead, whatever was decoded must survive being encoded and decoded again.
void CheckBase64(std::string const& bytes)
{
    AKMemoryBlock decoded;
    LowDecodeBinaryFromBase64(bytes.data(), bytes.size(), &decoded);
    std::string text;
    LowEncodeBinaryToBase64(decoded.Data(), decoded.Size(), &text);
    // Every started group of three bytes takes four characters, padding included: 4 bytes give (4
    // + 2) / 3 * 4 = 8.
    Require(text.size() == (decoded.Size() + 2) / 3 * 4);
    AKMemoryBlock again;
    LowDecodeBinaryFromBase64(text.data(), text.size(), &again);
    Require(again.IsEqual(decoded));

    // The input as binary data.
    LowEncodeBinaryToBase64(reinterpret_cast<unsigned char const*>(bytes.data()),
                            static_cast<unsigned int>(bytes.size()), &text);
    LowDecodeBinaryFromBase64(text.data(), text.size(), &again);
    // The test for empty input keeps memcmp from being handed the data pointer of an empty block.
    Require(again.Size() == bytes.size() &&
            (bytes.empty() || std::memcmp(again.Data(), bytes.data(), bytes.size()) == 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // The static initialiser mutes the log on the first call only, as the fuzzer calls this
    // function many times in one process.
    static bool sMuted = (AKLogErrorMute(), true);
    (void)sMuted;
    // One byte is needed to choose the reader, and the upper limit keeps the later casts of sizes
    // to unsigned int exact.
    if (size == 0 || size > 0xFFFFFFu)
        return 0;
    uint8_t const* rest = data + 1;
    size_t restSize = size - 1;
    // The remainder maps every byte value to a reader, so 7 picks the same one as 1, and default
    // takes remainder 5.
    switch (data[0] % 6) {
    case 0:
        CheckEngineConversions(std::string(reinterpret_cast<char const*>(rest), restSize));
        break;
    case 1:
        CheckUnitsToMacRoman(rest, restSize);
        break;
    case 2:
        CheckMacRomanToUnits(rest, restSize);
        break;
    case 3:
        CheckSystemStringFromBytes(rest, restSize);
        break;
    case 4:
        CheckSystemStringFromUnits(rest, restSize);
        break;
    default:
        CheckBase64(std::string(reinterpret_cast<char const*>(rest), restSize));
        break;
    }
    return 0;
}
