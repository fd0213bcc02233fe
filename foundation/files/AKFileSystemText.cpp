// The reversible path text: system names are UTF-8 (or any bytes), engine
// text is Mac Roman. Whatever Mac Roman holds keeps its own byte, so a Latin
// path reads as before; everything else is written as an escape that names
// the character or byte, so every name keeps its bytes through the engine,
// its documents and its preferences.

#include "foundation/files/AKFileSystemText.h"
#include "foundation/text/AKHexDigitValue.h"
#include "foundation/text/AKUTF8.h"

#include "foundation/text/internal/AKCharsetReverseEntry.h"

#include <algorithm>
#include <string>

namespace {

// Code points that never pass as themselves inside path text: controls (the
// path file form uses 0x01 as its separator and XML holds no controls), the
// backslash (paths turn it into "/"), and the introducer's own character.
bool MustEscape(unsigned int codePoint)
{
    return codePoint < 0x20 || codePoint == 0x7F || codePoint == '\\' || codePoint == kAKPathEscapeCharacter;
}

char HexDigit(unsigned int value) { return "0123456789ABCDEF"[value & 0xF]; }

void AppendCodePointEscape(std::string* out, unsigned int codePoint)
{
    out->push_back(static_cast<char>(kAKPathEscapeIntroducer));
    int shift = 20;
    while (shift > 0 && ((codePoint >> shift) & 0xF) == 0)
        shift -= 4;
    for (; shift >= 0; shift -= 4)
        out->push_back(HexDigit(codePoint >> shift));
    out->push_back(';');
}

void AppendByteEscape(std::string* out, unsigned char byte)
{
    out->push_back(static_cast<char>(kAKPathEscapeIntroducer));
    out->push_back('%');
    out->push_back(HexDigit(byte >> 4));
    out->push_back(HexDigit(byte));
}

// Reads one well-formed UTF-8 sequence at text[*at]; false (and *at
// unchanged) for a byte that does not start one: overlong forms, surrogates
// and code points past U+10FFFF are not UTF-8.
bool ReadUTF8(std::string const& text, size_t* at, unsigned int* codePoint)
{
    size_t const i = *at;
    unsigned char const lead = static_cast<unsigned char>(text[i]);
    unsigned int length, value, minimum;
    if (lead < 0x80) {
        *codePoint = lead;
        *at = i + 1;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return false;
    }
    if (text.size() - i < length)
        return false;
    for (unsigned int k = 1; k < length; ++k) {
        unsigned char const next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return false;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    *codePoint = value;
    *at = i + length;
    return true;
}

// Reads the escape whose introducer is at text[at]. A code point escape
// gives *codePoint; a byte escape gives *byte with *codePoint left at
// 0xFFFFFFFF. Answers the escape's length, or 0 when the introducer starts
// none (it then stands for its own character).
size_t ReadEscape(char const* text, size_t size, size_t at, unsigned int* codePoint, unsigned char* byte)
{
    size_t i = at + 1;
    if (i < size && text[i] == '%') {
        if (size - i < 3)
            return 0;
        int const high = AKHexDigitValue(text[i + 1]), low = AKHexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return 0;
        *codePoint = 0xFFFFFFFFu;
        *byte = static_cast<unsigned char>(high * 16 + low);
        return 4;
    }
    unsigned int value = 0;
    size_t digits = 0;
    for (; i < size && digits < 6; ++i, ++digits) {
        int const digit = AKHexDigitValue(text[i]);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<unsigned int>(digit);
    }
    if (digits == 0 || i >= size || text[i] != ';')
        return 0;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return i + 1 - at;
}

template <class Sink>
void DecodeEnginePathText(char const* text, size_t size, Sink&& codePointSink, void (*byteSink)(void*, unsigned char),
                          void* byteData)
{
    for (size_t i = 0; i < size;) {
        unsigned char const c = static_cast<unsigned char>(text[i]);
        if (c == kAKPathEscapeIntroducer) {
            unsigned int codePoint = 0;
            unsigned char byte = 0;
            size_t const length = ReadEscape(text, size, i, &codePoint, &byte);
            if (length != 0) {
                if (codePoint == 0xFFFFFFFFu)
                    byteSink(byteData, byte);
                else
                    codePointSink(codePoint);
                i += length;
                continue;
            }
        }
        codePointSink(static_cast<unsigned int>(AKCharsetUnicodeFromByte(kAKMacRomanHighToUnicode, c)));
        ++i;
    }
}

}  // namespace

AKString AKEnginePathTextFromSystemText(std::string const& systemText)
{
    std::string out;
    out.reserve(systemText.size());
    for (size_t i = 0; i < systemText.size();) {
        unsigned int codePoint;
        if (!ReadUTF8(systemText, &i, &codePoint)) {
            AppendByteEscape(&out, static_cast<unsigned char>(systemText[i++]));
            continue;
        }
        if (codePoint == 0) {
            AppendByteEscape(&out, 0);
            continue;
        }
        int const byte = MustEscape(codePoint) ? -1 : AKCharsetByteFromUnicode(kAKMacRomanUnicodeToHigh, codePoint);
        if (byte < 0)
            AppendCodePointEscape(&out, codePoint);
        else
            out.push_back(static_cast<char>(byte));
    }
    return AKString(out);
}

std::string AKSystemTextFromEnginePathText(AKString const& engineText)
{
    std::string out;
    out.reserve(engineText.Length());
    DecodeEnginePathText(
        engineText.c_str(), engineText.Length(), [&out](unsigned int codePoint) { AKAppendUTF8(codePoint, &out); },
        [](void* data, unsigned char byte) { static_cast<std::string*>(data)->push_back(static_cast<char>(byte)); },
        &out);
    return out;
}

void AKUnicodeFromEnginePathText(AKString const& engineText, std::u32string* codePoints)
{
    codePoints->clear();
    DecodeEnginePathText(
        engineText.c_str(), engineText.Length(),
        [codePoints](unsigned int codePoint) { codePoints->push_back(codePoint); },
        [](void* data, unsigned char) { static_cast<std::u32string*>(data)->push_back(0xFFFD); }, codePoints);
}

AKUniChars AKDisplayUniCharsOfEngineText(AKString const& engineText)
{
    if (engineText.StdString().find(static_cast<char>(kAKPathEscapeIntroducer)) == std::string::npos)
        return AKUniStringFromAsciiString(engineText);
    std::u32string codePoints;
    AKUnicodeFromEnginePathText(engineText, &codePoints);
    AKUniChars units;
    for (char32_t const codePoint : codePoints) {
        if (codePoint < 0x10000) {
            units.Push(static_cast<unsigned short>(codePoint));
        } else {
            units.Push(static_cast<unsigned short>(0xD800 + ((codePoint - 0x10000) >> 10)));
            units.Push(static_cast<unsigned short>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
        }
    }
    return units;
}

AKString AKEnginePathTextCutToCharacters(AKString const& engineText, unsigned int maxCharacters)
{
    std::string const& text = engineText.StdString();
    size_t at = 0;
    for (unsigned int characters = 0; at < text.size() && characters < maxCharacters; ++characters) {
        size_t length = 1;
        if (static_cast<unsigned char>(text[at]) == kAKPathEscapeIntroducer) {
            unsigned int codePoint = 0;
            unsigned char byte = 0;
            length = std::max<size_t>(1, ReadEscape(text.data(), text.size(), at, &codePoint, &byte));
        }
        at += length;
    }
    return at >= text.size() ? engineText : AKString(text.substr(0, at));
}

bool AKEngineTextFromSystemText(std::string const& systemText, AKString* engineText)
{
    // A NUL byte cannot be part of a system name.
    if (systemText.find('\0') != std::string::npos)
        return false;
    *engineText = AKEnginePathTextFromSystemText(systemText);
    return true;
}
