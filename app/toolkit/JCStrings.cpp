#include "app/toolkit/JCStrings.h"

#include "engine/environment/QVLocale.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/text/AKHexDigitValue.h"
#include "foundation/text/AKScopedPrintfFloatSepAsDot.h"
#include "foundation/text/AKStringEncoding.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

AKString JC2AKString(juce::String const& string)
{
    return AKStringCopyWithEncoding(AKString(string.toStdString()), kAKStringEncodingUTF8, kAKStringEncodingMacRoman);
}

juce::String AK2JCString(AKString const& string)
{
    // Without an introducer there is no escape to decode, so a plain Mac Roman conversion is
    // enough.
    if (string.StdString().find(static_cast<char>(kAKPathEscapeIntroducer)) == std::string::npos) {
        AKString const utf8 = AKStringCopyWithEncoding(string, kAKStringEncodingMacRoman, kAKStringEncodingUTF8);
        return juce::String::fromUTF8(utf8.c_str(), static_cast<int>(utf8.Length()));
    }
    // The same decoding as the document view's text: escapes as the
    // characters they keep, a lone introducer as its own character.
    std::u32string codePoints;
    AKUnicodeFromEnginePathText(string, &codePoints);
    juce::String shown;
    shown.preallocateBytes(codePoints.size() * 4 + 1);
    // UTF-8 takes at most four bytes for a code point, so the storage reserved above holds them
    // all and the terminator.
    for (char32_t const codePoint : codePoints)
        shown += juce::String::charToString(static_cast<juce::juce_wchar>(codePoint));
    return shown;
}

namespace {

// U+F8FF in UTF-8: it opens each stand-in of a byte in toolkit path text.
std::string const kStandInOpener = "\xEF\xA3\xBF";
// The engine's escape of U+F8FF in path text.
std::string const kOpenerEscape = "\xF0"
                                  "F8FF;";

// "%" and the byte's two hexadecimal digits.
void AppendEscapedByte(unsigned char byte, std::string* text)
{
    static char const kDigits[] = "0123456789ABCDEF";
    *text += '%';
    *text += kDigits[byte >> 4];
    *text += kDigits[byte & 0xF];
}

void AppendStandIn(unsigned char byte, std::string* text)
{
    *text += kStandInOpener;
    AppendEscapedByte(byte, text);
}

// The byte that `opener`, "%" and two hexadecimal digits at text[i] stand
// for, or -1 when they are not there or name an ASCII byte.
int EscapedByteAt(std::string const& text, std::size_t i, std::string const& opener)
{
    // Index of the first digit, just past the opener and "%". The length test below runs before
    // text[digits - 1] is read, so an escape cut off at the end of the text gives -1.
    std::size_t const digits = i + opener.size() + 1;
    if (text.compare(i, opener.size(), opener) != 0 || digits + 2 > text.size() || text[digits - 1] != '%')
        return -1;
    int const high = AKHexDigitValue(text[digits]), low = AKHexDigitValue(text[digits + 1]);
    // "%E9" gives 14 * 16 + 9 = 233; "%41" has a high digit of 4 and gives -1, so it stays
    // ordinary text.
    return high >= 0x8 && low >= 0 ? high * 16 + low : -1;
}

// A stand-in in toolkit text, an escape of a byte in engine path text.
int StandInAt(std::string const& text, std::size_t i) { return EscapedByteAt(text, i, kStandInOpener); }
int ByteEscapeAt(std::string const& text, std::size_t i)
{
    return EscapedByteAt(text, i, std::string(1, static_cast<char>(kAKPathEscapeIntroducer)));
}

}  // namespace

AKString JC2AKPathText(juce::String const& text)
{
    std::string const utf8 = text.toStdString();
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        int const byte = StandInAt(utf8, i);
        if (byte >= 0) {
            bytes += static_cast<char>(byte);
            // The three UTF-8 bytes of U+F8FF, then "%" and two digits: six bytes in all.
            i += kStandInOpener.size() + 3;
        } else {
            bytes += utf8[i++];
        }
    }
    return AKEnginePathTextFromSystemText(bytes);
}

juce::String AK2JCPathText(AKString const& text)
{
    // Runs between the escapes of bytes are UTF-8 once decoded; those
    // escapes become stand-ins.
    std::string const& engine = text.StdString();
    std::string utf8, run;
    auto const flush = [&] {
        utf8 += AKSystemTextFromEnginePathText(AKString(run));
        run.clear();
    };
    for (std::size_t i = 0; i < engine.size();) {
        int const byte = ByteEscapeAt(engine, i);
        if (byte >= 0) {
            flush();
            AppendStandIn(static_cast<unsigned char>(byte), &utf8);
            // The introducer, "%" and two digits.
            i += 4;
        } else if (EscapedByteAt(engine, i, kOpenerEscape) >= 0) {
            // A U+F8FF that would read as the start of a stand-in.
            flush();
            for (char const c : kStandInOpener)
                AppendStandIn(static_cast<unsigned char>(c), &utf8);
            // Skips the escape alone; the "%" and digits after it stay in the text and join the
            // next run.
            i += kOpenerEscape.size();
        } else {
            run += engine[i++];
        }
    }
    flush();
    return juce::String::fromUTF8(utf8.c_str(), static_cast<int>(utf8.size()));
}

juce::String JCPathTextOfSystemText(std::string const& systemText)
{
    return AK2JCPathText(AKEnginePathTextFromSystemText(systemText));
}

juce::String JCShownPathText(juce::String const& pathText) { return AK2JCString(JC2AKPathText(pathText)); }

juce::String JCHandedPathText(std::string const& systemText)
{
    juce::String const text = JCPathTextOfSystemText(systemText);
    if (text.toStdString() == systemText)
        return text;
    std::string uri = "file://";
    for (char const c : systemText) {
        auto const byte = static_cast<unsigned char>(c);
        // The zero byte is excluded first because strchr also finds the terminator of its string.
        bool const plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || (byte != 0 && std::strchr("/-_.~", c) != nullptr);
        if (plain)
            uri += c;
        else
            AppendEscapedByte(byte, &uri);
    }
    return juce::String(uri);
}

AKFilePath JC2AKFilePath(juce::File const& file, bool isDirectory)
{
    AKFilePath path(JC2AKPathText(file.getFullPathName()));
    if (isDirectory)
        path.ForceDirectorySyntax();
    return path;
}

juce::File AK2JCFilePath(AKFilePath const& path)
{
    juce::String const text = AK2JCPathText(path.String());
    // Checked first because the toolkit would resolve a relative path against the working
    // directory.
    if (!juce::File::isAbsolutePath(text))
        return juce::File();
    return juce::File(text);
}

void JC2AKStringArray(AKStringArray* out, juce::StringArray const& strings)
{
    if (out == nullptr)
        return;
    out->Clear();
    out->Reserve(static_cast<unsigned int>(strings.size()));
    for (juce::String const& string : strings)
        out->Push(JC2AKString(string));
}

void AK2JCStringArray(juce::StringArray* out, AKStringArray const& strings)
{
    if (out == nullptr)
        return;
    // clearQuick empties the array but keeps its storage for the refill.
    out->clearQuick();
    out->ensureStorageAllocated(static_cast<int>(strings.Count()));
    for (unsigned int i = 0; i < strings.Count(); ++i)
        out->add(AK2JCString(strings[i]));
}

void JC2AKFilePathArray(AKFilePathArray* out, juce::Array<juce::File> const& files, bool isDirectory)
{
    if (out == nullptr)
        return;
    out->Clear();
    out->Reserve(static_cast<unsigned int>(files.size()));
    for (juce::File const& file : files)
        out->Push(JC2AKFilePath(file, isDirectory));
}

void AK2JCFilePathArray(juce::Array<juce::File>* out, AKFilePathArray const& paths)
{
    if (out == nullptr)
        return;
    out->clearQuick();
    out->ensureStorageAllocated(static_cast<int>(paths.Count()));
    for (unsigned int i = 0; i < paths.Count(); ++i)
        out->add(AK2JCFilePath(paths[i]));
}

namespace {

constexpr unsigned int kRingSize = 8;

// The next slot of a ring: each overload keeps its own ring and index.
template <class T>
T& NextSlot(T (&ring)[kRingSize], unsigned int* next)
{
    // Index 7 wraps to 0, so the ninth call overwrites the slot that the first one returned.
    T& slot = ring[*next];
    *next = (*next + 1) % kRingSize;
    return slot;
}

}  // namespace

char const* jc_str(juce::String const& string)
{
    static AKString sRing[kRingSize];
    static unsigned int sNext = 0;
    AKString& slot = NextSlot(sRing, &sNext);
    // Assigning replaces the slot's old text, which ends the life of the pointer handed out for it
    // eight calls ago.
    slot = JC2AKPathText(string);
    return slot.c_str();
}

char const* jc_str(juce::File const& file)
{
    static AKFilePath sRing[kRingSize];
    static unsigned int sNext = 0;
    AKFilePath& slot = NextSlot(sRing, &sNext);
    slot = JC2AKFilePath(file, false);
    return slot.c_str();
}

juce::String JCLocalised(char const* text)
{
    // Set at each call, so the look-up does not depend on a domain chosen earlier by other code.
    QVLocaleSetDomain("Application");
    return AK2JCString(AKString(QVLocaleGetString(text)));
}

juce::String JCStringFormatted(char const* format, ...)
{
    if (format == nullptr || format[0] == '\0')
        return {};
    AKScopedPrintfFloatSepAsDot const dot;  // "." in numbers, whatever the locale
    va_list args;
    va_start(args, format);
    char* buffer = nullptr;
    // Allocates a buffer as long as the result needs, so long text is not cut; it belongs to this
    // function and is freed below.
    int const length = vasprintf(&buffer, format, args);
    va_end(args);
    juce::String result;
    // A length of 0 or the -1 of a failure leaves the result empty.
    if (length > 0 && buffer != nullptr)
        result = AK2JCString(AKString(buffer, static_cast<unsigned int>(length)));
    std::free(buffer);
    return result;
}
