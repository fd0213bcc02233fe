// The plain read of XML property lists. Each step mirrors what the XML
// library does with the same bytes and gives up at the first thing it does
// not mirror exactly, leaving the text to the library.

#include "foundation/xml/internal/AKXmlPlistPlainRead.h"

#include "foundation/system/AKWorkProgressListener.h"
#include "foundation/text/AKHexDigitValue.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValue.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueChunkNesting.h"
#include "foundation/xml/internal/AKXmlPlist.h"
#include "foundation/xml/internal/AKXmlPlistValues.h"

#include <tinyxml.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

std::atomic<bool> sUsePlainRead{true};

// The declarations the program writes and has written.
constexpr std::string_view kDeclarations[] = {"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>",
                                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"};
constexpr std::string_view kDocumentType = "<!DOCTYPE";

// The library's white space below 128 (the C library's, the same in every
// locale); a byte above 127 is the locale's, asked where it matters.
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsLocaleSpace(unsigned char c) { return IsSpace(c) || (c >= 0x80 && std::isspace(c) != 0); }

bool IsNameStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

bool IsNameByte(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

// A text byte copied as it is: not white space, markup, a reference, the
// end of the text or a byte above 127.
bool IsPlainTextByte(unsigned char c) { return c > ' ' && c < 0x80 && c != '<' && c != '&'; }

class PlainReader
{
public:
    PlainReader(char const* text, size_t size) : mAt(text), mStart(text), mSize(size) {}

    bool ReadFile(bool plist, AKDictionary* dictionary)
    {
        // The library's default, which the text form relies on.
        if (!TiXmlBase::IsWhiteSpaceCondensed())
            return false;
        if (Skip("\xEF\xBB\xBF"))
            mUTF8 = true;
        SkipSpace();
        for (std::string_view const declaration : kDeclarations) {
            if (Skip(declaration)) {
                mUTF8 = true;
                SkipSpace();
                break;
            }
        }
        if (Skip(kDocumentType)) {
            // The library takes it up to the first ">".
            char const* const end = std::strchr(mAt, '>');
            if (end == nullptr)
                return false;
            mAt = end + 1;
            SkipSpace();
        }

        std::string_view name;
        if (!ReadStartName(&name))
            return false;
        if (plist) {
            if (name != kAKXmlPlistElementPlist || !ReadPlistAttributes())
                return false;
            SkipSpace();
            if (!ReadStartName(&name))
                return false;
        }
        bool empty = false;
        if (name != kAKXmlPlistElementDict || !ReadStartEnd(&empty))
            return false;
        if (!empty && !ReadDictContent(1, dictionary))
            return false;
        if (plist) {
            SkipSpace();
            if (!ReadEndTag(kAKXmlPlistElementPlist))
                return false;
        }
        // The library stops at a NUL byte, the end of the text included.
        SkipSpace();
        return *mAt == '\0';
    }

private:
    unsigned char Byte(size_t offset = 0) const { return static_cast<unsigned char>(mAt[offset]); }

    void SkipSpace()
    {
        while (IsSpace(Byte()))
            ++mAt;
    }

    // Moves past the literal when the text goes on with it.
    bool Skip(std::string_view literal)
    {
        if (std::strncmp(mAt, literal.data(), literal.size()) != 0)
            return false;
        mAt += literal.size();
        return true;
    }

    // At a start tag: moves past "<" and its name, which must end where a
    // name does for the library.
    bool ReadStartName(std::string_view* name)
    {
        if (Byte() != '<' || !IsNameStart(Byte(1)))
            return false;
        char const* const start = ++mAt;
        while (IsNameByte(Byte()))
            ++mAt;
        *name = std::string_view(start, static_cast<size_t>(mAt - start));
        return IsSpace(Byte()) || Byte() == '>' || Byte() == '/';
    }

    // The end of a start tag without attributes: ">", or "/>" for an empty
    // element.
    bool ReadStartEnd(bool* empty)
    {
        SkipSpace();
        *empty = Byte() == '/';
        if (*empty)
            ++mAt;
        if (Byte() != '>')
            return false;
        ++mAt;
        return true;
    }

    bool ReadEndTag(std::string_view name)
    {
        if (Byte() != '<' || Byte(1) != '/' || std::strncmp(mAt + 2, name.data(), name.size()) != 0 ||
            mAt[2 + name.size()] != '>')
            return false;
        mAt += name.size() + 3;
        return true;
    }

    // The wrapper's attributes, none or its version alone in plain
    // characters, through the end of its start tag. A version that sorts
    // after the known one is the library's error to tell.
    bool ReadPlistAttributes()
    {
        SkipSpace();
        if (Skip(kAKXmlPlistVersionAttribute)) {
            if (IsNameByte(Byte()))
                return false;
            SkipSpace();
            if (Byte() != '=')
                return false;
            ++mAt;
            SkipSpace();
            char const quote = *mAt;
            if (quote != '"' && quote != '\'')
                return false;
            char const* const start = ++mAt;
            while (Byte() >= ' ' && Byte() < 0x7F && *mAt != quote && *mAt != '&')
                ++mAt;
            if (*mAt != quote)
                return false;
            std::string const version(start, static_cast<size_t>(mAt - start));
            ++mAt;
            if (version.compare(kAKXmlPlistVersion) > 0)
                return false;
            SkipSpace();
        }
        if (Byte() != '>')
            return false;
        ++mAt;
        return true;
    }

    // A reference at "&": the five named entities and "&#x" with up to six
    // hexadecimal digits naming a character below 128.
    bool ReadReference(char* character)
    {
        static constexpr struct {
            std::string_view name;
            char character;
        } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        if (Byte(1) == '#') {
            if (Byte(2) != 'x')
                return false;
            unsigned int code = 0;
            size_t digits = 0;
            for (int digit = AKHexDigitValue(mAt[3]); digit >= 0 && digits < 6;
                 digit = AKHexDigitValue(mAt[3 + digits])) {
                code = code * 16 + static_cast<unsigned int>(digit);
                ++digits;
            }
            if (digits == 0 || Byte(3 + digits) != ';' || code >= 0x80)
                return false;
            *character = static_cast<char>(code);
            mAt += 4 + digits;
            return true;
        }
        for (auto const& entity : kEntities) {
            if (Skip(entity.name)) {
                *character = entity.character;
                return true;
            }
        }
        return false;
    }

    // The text of an element after its start tag, up to the "<" that ends
    // it, with the library's condensing: leading and trailing white space
    // dropped, each inner run one space. A text of white space alone
    // (references included) is no text for the library.
    bool ReadText()
    {
        mText.clear();
        SkipSpace();
        bool space = false;
        for (;;) {
            char const* const run = mAt;
            while (IsPlainTextByte(Byte()))
                ++mAt;
            if (mAt != run) {
                if (space)
                    mText.push_back(' ');
                space = false;
                mText.append(run, static_cast<size_t>(mAt - run));
            }
            unsigned char const c = Byte();
            if (c == '<')
                break;
            if (c == '\0')
                return false;
            if (IsSpace(c)) {
                space = true;
                ++mAt;
                continue;
            }
            char decoded[4];
            size_t length = 1;
            if (c == '&') {
                if (!ReadReference(decoded))
                    return false;
            } else if (c < ' ') {
                decoded[0] = static_cast<char>(c);
                ++mAt;
            } else {
                // Above 127. The library skips byte-order marks at the
                // start of a text, and copies a UTF-8 sequence by the
                // length its first byte announces.
                if (c == 0xEF || IsLocaleSpace(c))
                    return false;
                length = mUTF8 ? static_cast<size_t>(TiXmlBase::utf8ByteTable[c]) : 1;
                if (length == 0 || length > sizeof decoded)
                    return false;
                for (size_t k = 0; k < length; ++k) {
                    if (k > 0 && Byte(k) < 0x80)
                        return false;
                    decoded[k] = mAt[k];
                }
                mAt += length;
            }
            if (space)
                mText.push_back(' ');
            space = false;
            mText.append(decoded, length);
        }
        if (std::all_of(mText.begin(), mText.end(),
                        [](char c) { return IsLocaleSpace(static_cast<unsigned char>(c)); }))
            mText.clear();
        return true;
    }

    // A value element after its name; `depth` is the nesting level an array
    // or dictionary takes, an empty one too.
    bool ReadValue(std::string_view name, unsigned int depth, AKValue* value)
    {
        // A cancelled open gives up here; the library's read that follows
        // then stops at once with the cancel.
        if ((++mValues % kValuesPerProgress) == 0 && !AKWorkProgressTell(double(mAt - mStart) / double(mSize)))
            return false;
        bool empty = false;
        if (!ReadStartEnd(&empty))
            return false;
        AKXmlPlistElement const element = AKXmlPlistElementNamed(name);
        switch (element) {
        case AKXmlPlistElement::Array:
            if (depth > kAKValueChunkMaxNesting)
                return false;
            value->SetasAKValueArray(AKValueArray());
            return empty || ReadArrayContent(depth, value->GetasAKValueArray());
        case AKXmlPlistElement::Dict:
            if (depth > kAKValueChunkMaxNesting)
                return false;
            value->SetasAKDictionary(AKDictionary());
            return empty || ReadDictContent(depth, value->GetasAKDictionary());
        case AKXmlPlistElement::Key:
        case AKXmlPlistElement::Unknown:
            return false;
        default:
            if (empty)
                mText.clear();
            else if (!ReadText() || !ReadEndTag(name))
                return false;
            return AKXmlPlistReadTextValue(element, mText, value);
        }
    }

    // The items of an array through its end tag.
    bool ReadArrayContent(unsigned int depth, AKValueArray* array)
    {
        for (;;) {
            SkipSpace();
            if (ReadEndTag(kAKXmlPlistElementArray))
                return true;
            std::string_view name;
            AKValue value;
            if (!ReadStartName(&name) || !ReadValue(name, depth + 1, &value))
                return false;
            array->Push(std::move(value));
        }
    }

    // The key and value pairs of a dictionary through its end tag. The
    // dictionaries along a key path count in the nesting of its value.
    bool ReadDictContent(unsigned int depth, AKDictionary* dictionary)
    {
        for (;;) {
            SkipSpace();
            if (ReadEndTag(kAKXmlPlistElementDict))
                return true;
            std::string_view name;
            bool empty = false;
            if (!ReadStartName(&name) || name != kAKXmlPlistElementKey || !ReadStartEnd(&empty) || empty ||
                !ReadText() || !ReadEndTag(name) || mText.empty())
                return false;
            AKString const key(mText);
            unsigned int const keyDepth = depth + AKXmlPlistKeyPathLevels(mText);
            if (keyDepth > kAKValueChunkMaxNesting)
                return false;
            SkipSpace();
            AKValue value;
            if (!ReadStartName(&name) || !ReadValue(name, keyDepth + 1, &value) ||
                dictionary->SetValue(key, std::move(value)) != 0)
                return false;
        }
    }

    char const* mAt;
    char const* const mStart;
    size_t const mSize;
    // Values read, for the progress told every kValuesPerProgress.
    static constexpr unsigned int kValuesPerProgress = 4096;
    unsigned long long mValues = 0;
    bool mUTF8 = false;
    // The last text read, its room kept from one text to the next.
    std::string mText;
};

}  // namespace

bool AKXmlPlistReadPlain(std::string_view bytes, bool plist, AKDictionary* dictionary)
{
    dictionary->Free();
    if (!sUsePlainRead.load(std::memory_order_relaxed))
        return false;
    PlainReader reader(bytes.data(), bytes.size());
    if (reader.ReadFile(plist, dictionary))
        return true;
    dictionary->Free();
    return false;
}

void AKXmlPlistUsePlainRead(bool use) { sUsePlainRead.store(use, std::memory_order_relaxed); }
