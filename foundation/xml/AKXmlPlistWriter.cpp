// Writing dictionaries as XML property lists.

#include "foundation/text/AKBase64.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/files/AKFileReplacement.h"
#include "foundation/system/AKLog.h"
#include "foundation/values/AKMemoryBlock.h"
#include "foundation/text/AKScopedPrintfFloatSepAsDot.h"
#include "foundation/system/AKStatus.h"
#include "foundation/text/AKStringEncoding.h"
#include "foundation/values/AKValue.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/xml/internal/AKXmlPlist.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The text of a property list, printed as the XML library prints its
// element tree (its file save), without building the tree:
//  - every top-level node ends with a line feed;
//  - an element at depth d starts on a new line after d times four spaces;
//  - an element without children prints as <name />, one whose only child
//    is a text as <name>text</name> (the empty text too), one with element
//    children as its start tag, each child on its own line one level
//    deeper, then a line break, its indentation and its end tag;
//  - texts are escaped as the library escapes them (EscapeText).
class PlistPrinter
{
public:
    explicit PlistPrinter(std::string* text) : mText(text) {}

    // The whole file: the declaration and wrapper when asked for, the top
    // "dict" holding the pairs. Nothing is printed when a value has no element.
    int PrintFile(AKDictionary const& dictionary, bool plist)
    {
        mText->clear();
        unsigned int depth = 0;
        if (plist) {
            mText->append("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<");
            mText->append(kAKXmlPlistElementPlist);
            mText->append(" ");
            mText->append(kAKXmlPlistVersionAttribute);
            mText->append("=\"");
            mText->append(kAKXmlPlistVersion);
            mText->append("\">");
            depth = 1;
        }
        int status = PrintDictionary(dictionary, depth);
        if (status != 0) {
            mText->clear();
            return status;
        }
        if (plist) {
            mText->append("\n</");
            mText->append(kAKXmlPlistElementPlist);
            mText->append(">");
        }
        mText->append("\n");
        return 0;
    }

private:
    // A line break and the indentation of an element at that depth; the
    // top element starts the text.
    void StartLine(unsigned int depth)
    {
        if (!mText->empty())
            mText->push_back('\n');
        mText->append(4 * static_cast<size_t>(depth), ' ');
    }

    void PrintEmptyElement(char const* name, unsigned int depth)
    {
        StartLine(depth);
        mText->push_back('<');
        mText->append(name);
        mText->append(" />");
    }

    void PrintTextElement(char const* name, std::string_view text, unsigned int depth)
    {
        StartLine(depth);
        mText->push_back('<');
        mText->append(name);
        mText->push_back('>');
        EscapeText(text);
        mText->append("</");
        mText->append(name);
        mText->push_back('>');
    }

    void OpenElement(char const* name, unsigned int depth)
    {
        StartLine(depth);
        mText->push_back('<');
        mText->append(name);
        mText->push_back('>');
    }

    void CloseElement(char const* name, unsigned int depth)
    {
        StartLine(depth);
        mText->append("</");
        mText->append(name);
        mText->push_back('>');
    }

    // The library's escaping: "&", "<", ">", the double quote and the
    // apostrophe as entities, every byte below 32 as "&#xNN;" (upper-case
    // digits), every other byte as it is. The library as built here escapes
    // the "&" of a reference already in the text as well.
    void EscapeText(std::string_view text)
    {
        for (char const byte : text) {
            unsigned char const c = static_cast<unsigned char>(byte);
            switch (c) {
            case '&':
                mText->append("&amp;");
                break;
            case '<':
                mText->append("&lt;");
                break;
            case '>':
                mText->append("&gt;");
                break;
            case '"':
                mText->append("&quot;");
                break;
            case '\'':
                mText->append("&apos;");
                break;
            default:
                if (c < 32) {
                    static char const kDigits[] = "0123456789ABCDEF";
                    char const reference[6] = {'&', '#', 'x', kDigits[c >> 4], kDigits[c & 0xF], ';'};
                    mText->append(reference, sizeof(reference));
                } else {
                    mText->push_back(byte);
                }
                break;
            }
        }
    }

    int PrintDictionary(AKDictionary const& dictionary, unsigned int depth)
    {
        if (dictionary.IsEmpty()) {
            PrintEmptyElement(kAKXmlPlistElementDict, depth);
            return 0;
        }
        OpenElement(kAKXmlPlistElementDict, depth);
        for (auto const& entry : dictionary.Entries()) {
            PrintTextElement(kAKXmlPlistElementKey, entry.first.StdString(), depth + 1);
            int const status = PrintValue(entry.second, depth + 1);
            if (status != 0)
                return status;
        }
        CloseElement(kAKXmlPlistElementDict, depth);
        return 0;
    }

    int PrintArray(AKValueArray const& array, unsigned int depth)
    {
        if (array.IsEmpty()) {
            PrintEmptyElement(kAKXmlPlistElementArray, depth);
            return 0;
        }
        OpenElement(kAKXmlPlistElementArray, depth);
        for (AKValue const& value : array) {
            int const status = PrintValue(value, depth + 1);
            if (status != 0)
                return status;
        }
        CloseElement(kAKXmlPlistElementArray, depth);
        return 0;
    }

    int PrintValue(AKValue const& value, unsigned int depth)
    {
        switch (value.GetTag()) {
        case kAKValueTagBool: {
            bool flag = false;
            value.GetasBool(&flag, false);
            PrintEmptyElement(flag ? kAKXmlPlistElementTrue : kAKXmlPlistElementFalse, depth);
            return 0;
        }
        case kAKValueTagInteger: {
            long long number = 0;
            value.GetasInteger(&number, false);
            char text[32];
            int const length = std::snprintf(text, sizeof(text), "%lld", number);
            PrintTextElement(kAKXmlPlistElementInteger, std::string_view(text, static_cast<size_t>(length)), depth);
            return 0;
        }
        case kAKValueTagReal: {
            double number = 0.0;
            value.GetasFloat(&number, false);
            // The shortest text that reads back as the same double: a
            // position or time written with fewer digits moves on the next
            // open. At most 24 characters ("-2.2250738585072014e-308"), in
            // the "C" form whatever the locale.
            char text[64];
            std::to_chars_result const written = std::to_chars(text, text + sizeof(text), number);
            PrintTextElement(kAKXmlPlistElementReal, std::string_view(text, static_cast<size_t>(written.ptr - text)),
                             depth);
            return 0;
        }
        case kAKValueTagString:
            PrintTextElement(
                kAKXmlPlistElementString,
                AKStringCopyWithEncoding(*value.GetasAKString(), kAKStringEncodingMacRoman, kAKStringEncodingUTF8)
                    .StdString(),
                depth);
            return 0;
        case kAKValueTagArray:
            return PrintArray(*value.GetasAKValueArray(), depth);
        case kAKValueTagDictionary:
            return PrintDictionary(*value.GetasAKDictionary(), depth);
        case kAKValueTagBinary: {
            AKMemoryBlock const* block = value.GetasBinary();
            std::string text;
            LowEncodeBinaryToBase64(block->Data(), block->Size(), &text);
            PrintTextElement(kAKXmlPlistElementData, text, depth);
            return 0;
        }
        default: {
            // The empty value has no element.
            char type[32];
            std::snprintf(type, sizeof(type), "enum %d", static_cast<int>(value.GetTag()));
            return AKLogError(kAKErrorDictionaryXmlUnknownType, "Unknown type <%s> in Xml-file at line %d", type, -1);
        }
        }
    }

    std::string* mText;
};

// The text of the whole file; nothing when a value cannot be written.
int BuildXmlText(AKDictionary const& dictionary, bool plist, std::string* text)
{
    // Reals print with "." whatever the locale.
    AKScopedPrintfFloatSepAsDot dot;
    return PlistPrinter(text).PrintFile(dictionary, plist);
}

}  // namespace

// --- Files, streams and strings ---

int AKDictionary::SaveToXmlString(AKString* text, bool plist) const
{
    text->Clear();
    std::string bytes;
    int status = BuildXmlText(*this, plist, &bytes);
    if (status == 0)
        *text = AKString(bytes);
    return status;
}

int AKDictionary::SaveToOpenedXmlFile(AKFile& file, bool plist) const
{
    int status = file.CheckIsOpenedForWrite();
    if (status == 0)
        status = file.SetPos(0);
    if (status != 0)
        return status;

    std::string bytes;
    char const* path = file.GetPath().c_str();
    status = BuildXmlText(*this, plist, &bytes);
    // A failed write, logged by the file layer, fails the save.
    if (status == 0 && file.Write(bytes.data(), bytes.size()) != 0)
        status = AKLogError(kAKErrorDictionaryXmlCantWrite, "Can't write the Xml-file \"%s\"", path);
    // Nothing of a longer previous content may follow the text. Files that
    // end at the text (devices included) are not cut.
    if (status == 0 && !file.IsEndOfFile(0))
        status = file.SetFileSize(bytes.size());
    return status;
}

// The whole text is built first and replaces the file in one step: a value
// that cannot be written, or a file that cannot be written, leaves the
// previous file as it was.
int AKDictionary::SaveToXmlFile(AKFilePath const& path, bool plist) const
{
    std::string bytes;
    int status = BuildXmlText(*this, plist, &bytes);
    if (status == 0 && AKFileReplaceContent(path, bytes.data(), bytes.size()) != 0)
        status = AKLogError(kAKErrorDictionaryXmlCantWrite, "Can't write the Xml-file \"%s\"", path.c_str());
    return status;
}
