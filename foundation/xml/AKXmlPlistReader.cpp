// Reading XML property lists into dictionaries.

#include "foundation/text/AKBase64.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/system/AKLog.h"
#include "foundation/values/AKMemoryBlock.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKWorkProgressListener.h"
#include "foundation/text/AKStringEncoding.h"
#include "foundation/text/AKTextForms.h"
#include "foundation/values/AKValue.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueChunkNesting.h"
#include "foundation/xml/internal/AKXmlParsedDocument.h"
#include "foundation/xml/internal/AKXmlPlist.h"

#include <tinyxml.h>

#include <algorithm>
#include <charconv>
#include <system_error>
#include <string>
#include <utility>

namespace {

// The line of the error that ended the current read on this thread, 0 when
// none: each read sets it before it hands it out, so reads on other threads
// never see it.
thread_local int tErrorLine = 0;

// Set while a text is read without lines: its errors are not told, as the
// text is read again with lines, and that read tells them.
thread_local bool tQuiet = false;

// Arrays and dictionaries open in the current read on this thread.
thread_local unsigned int tNesting = 0;

// Values read so far in the current read on this thread, and about how many
// it holds (one per element, an element being about two tags), for its
// progress.
thread_local unsigned long long tValuesRead = 0;
thread_local unsigned long long tValuesExpected = 0;
constexpr unsigned int kValuesPerProgress = 4096;

// Streams larger than this cannot be parsed: the library takes 32-bit sizes.
constexpr unsigned long long kMaxStreamSize = 0x7FFFFFFFull;

int BadStructure(int line)
{
    tErrorLine = line;
    return tQuiet ? kAKErrorDictionaryXmlBadStructure
                  : AKLogError(kAKErrorDictionaryXmlBadStructure, "Bad structure in Xml-file at line %d", line);
}

// One array or dictionary level; values nested as deep as the binary form
// allows at most, so that what is read can be copied, written and freed.
class NestingLevel
{
public:
    explicit NestingLevel(unsigned int levels = 1) : mLevels(levels) { tNesting += mLevels; }
    ~NestingLevel() { tNesting -= mLevels; }
    NestingLevel(NestingLevel const&) = delete;
    NestingLevel& operator=(NestingLevel const&) = delete;

    bool IsTooDeep() const { return tNesting > kAKValueChunkMaxNesting; }

private:
    unsigned int mLevels;
};

// The dictionaries a key path places its value under, one per dot before
// the key's first NUL (where the path ends): "a.b.c" adds two levels.
unsigned int KeyPathLevels(std::string const& key)
{
    std::string::size_type const end = key.find('\0');
    return static_cast<unsigned int>(
        std::count(key.begin(), end == std::string::npos ? key.end() : key.begin() + end, '.'));
}

// The element's text as the library gives it (its first child when that is
// text), or the empty text.
std::string const& ElementText(TiXmlElement const* element)
{
    static std::string const sNoText;
    TiXmlNode const* child = element->FirstChild();
    TiXmlText const* text = child != nullptr ? child->ToText() : nullptr;
    return text != nullptr ? text->ValueStr() : sNoText;
}

bool IsNamed(TiXmlElement const* element, char const* name) { return element->ValueStr() == name; }

// The elements a value is read from; a value's element is told by one
// comparison of its name at most (a document has hundreds of thousands).
enum class ValueElement { True, False, Integer, Real, String, Data, Array, Dict, Key, Unknown };

ValueElement KindOf(std::string const& name)
{
    auto const is = [&name](char const* known, ValueElement kind) {
        return name == known ? kind : ValueElement::Unknown;
    };
    switch (name.empty() ? '\0' : name[0]) {
    case 't':
        return is(kAKXmlPlistElementTrue, ValueElement::True);
    case 'f':
        return is(kAKXmlPlistElementFalse, ValueElement::False);
    case 'i':
        return is(kAKXmlPlistElementInteger, ValueElement::Integer);
    case 'r':
        return is(kAKXmlPlistElementReal, ValueElement::Real);
    case 's':
        return is(kAKXmlPlistElementString, ValueElement::String);
    case 'a':
        return is(kAKXmlPlistElementArray, ValueElement::Array);
    case 'k':
        return is(kAKXmlPlistElementKey, ValueElement::Key);
    case 'd':
        return name == kAKXmlPlistElementDict ? ValueElement::Dict : is(kAKXmlPlistElementData, ValueElement::Data);
    default:
        return ValueElement::Unknown;
    }
}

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

// The whole stream from position 0, as the library's file load takes it.
int ReadStreamBytes(AKFile const& file, std::string* bytes)
{
    unsigned long long size = 0;
    int status = file.Seek(0, kAKFileWhenceEnd);
    if (status == 0)
        status = file.GetPos(&size);
    if (status == 0)
        status = file.SetPos(0);
    if (status == 0 && size > kMaxStreamSize)
        status = AKLogError(kAKErrorFileDataTooBig, "Data size or position too big in file \"%s\"", file.GetLogName());
    if (status == 0 && size > 0) {
        bytes->resize(static_cast<size_t>(size));
        status = file.Read(&(*bytes)[0], size);
    }
    return status;
}

// The top "dict" element: the document's first element, or with the wrapper
// the first element inside "plist".
int FindTopElement(TiXmlDocument const& document, bool plist, TiXmlElement const** top)
{
    TiXmlElement const* element = document.FirstChildElement();
    if (element == nullptr)
        return BadStructure(0);
    if (plist) {
        if (!IsNamed(element, kAKXmlPlistElementPlist))
            return BadStructure(element->Row());
        // Byte-wise: "1.0", "0.9", "1" and no version at all pass.
        std::string const* version = element->Attribute(std::string(kAKXmlPlistVersionAttribute));
        std::string const text = version != nullptr ? *version : std::string();
        if (text.compare(kAKXmlPlistVersion) > 0) {
            tErrorLine = element->Row();
            if (tQuiet)
                return kAKErrorDictionaryXmlBadVersion;
            return AKLogError(kAKErrorDictionaryXmlBadVersion, "Bad version (%s) in Xml-file at line %d", text.c_str(),
                              element->Row());
        }
        element = element->FirstChildElement();
        if (element == nullptr)
            return BadStructure(0);
    }
    if (!IsNamed(element, kAKXmlPlistElementDict))
        return BadStructure(element->Row());
    *top = element;
    return 0;
}

}  // namespace

// --- Files, streams and strings ---

int AKDictionary::LoadFromXmlFile(AKFilePath const& path, bool plist, int* errorLine)
{
    Free();
    AKFile file(path);
    int status = file.OpenForRead();
    if (status != 0)
        return status;
    status = LoadFromOpenedXmlFile(file, plist, errorLine);
    file.Close();
    return status;
}

int AKDictionary::LoadFromXmlString(AKString const& text, bool plist, int* errorLine)
{
    Free();
    AKFile stream(text.c_str(), text.Length());
    int status = stream.OpenForRead();
    if (status != 0)
        return status;
    return LoadFromOpenedXmlFile(stream, plist, errorLine);
}

int AKDictionary::LoadFromOpenedXmlFile(AKFile const& file, bool plist, int* errorLine)
{
    Free();
    tErrorLine = 0;
    int status = file.CheckIsOpenedForRead();
    if (status == 0)
        status = file.SetPos(0);
    if (status != 0)
        return status;

    // One read of the bytes; `lines` as for the parse. Only a text the
    // library could not be given is not worth a second read.
    std::string bytes;
    bool again = true;
    auto const read = [&](bool lines) {
        AKXmlParsedDocument parsed;
        int line = 0;
        int result = 0;
        {
            // The library's parse is about half the read, the values the rest.
            AKWorkProgressPart const parse(0.0, 0.5);
            result = parsed.Parse(bytes.data(), bytes.size(), &line, lines);
        }
        if (result == kAKErrorCancelled) {
            again = false;
            return result;
        }
        if (result == kAKErrorDictionaryXmlBadStructure)
            return BadStructure(line);
        if (result != 0 || parsed.Document().Error()) {
            // The library's row is already 1-based, and 0 when it has no position.
            tErrorLine = result == 0 ? parsed.Document().ErrorRow() : 0;
            again = result == 0;
            if (tQuiet && again)
                return kAKErrorDictionaryXmlCantRead;
            return AKLogError(kAKErrorDictionaryXmlCantRead, "Can't read the Xml-file \"%s\" (error at line %d)",
                              file.GetPath().c_str(), tErrorLine);
        }
        TiXmlElement const* top = nullptr;
        result = FindTopElement(parsed.Document(), plist, &top);
        AKWorkProgressPart const values(0.5, 1.0);
        tValuesRead = 0;
        if (result == 0)
            result = XmlReadFromElement(top);
        if (result == kAKErrorCancelled)
            again = false;
        return result;
    };

    // Lines serve only to tell where an error is: the text is read without
    // them first, and read again with them when that read fails.
    status = ReadStreamBytes(file, &bytes);
    if (status == 0 && AKWorkProgressIsListened())
        tValuesExpected = static_cast<unsigned long long>(std::count(bytes.begin(), bytes.end(), '<')) / 2;
    if (status == 0) {
        tQuiet = true;
        status = read(false);
        tQuiet = false;
        if (status != 0 && again) {
            Free();
            tErrorLine = 0;
            status = read(true);
        }
    }

    if (status != 0)
        Free();
    if (errorLine != nullptr)
        *errorLine = tErrorLine;
    return status;
}

// --- Elements ---

int AKDictionary::XmlReadFromElement(TiXmlElement const* element)
{
    Free();
    NestingLevel level;
    if (level.IsTooDeep())
        return BadStructure(element->Row());

    // Pairs of a "key" element and a value element; comments and text between them are skipped.
    TiXmlElement const* keyElement = element->FirstChildElement();
    while (keyElement != nullptr) {
        if (!IsNamed(keyElement, kAKXmlPlistElementKey))
            return BadStructure(keyElement->Row());
        std::string const& keyText = ElementText(keyElement);
        if (keyText.empty())
            return BadStructure(keyElement->Row());
        TiXmlElement const* valueElement = keyElement->NextSiblingElement();
        if (valueElement == nullptr)
            return BadStructure(0);

        // The value and the dictionaries along its key path are as deep as
        // the form written back, which must read again.
        NestingLevel const path(KeyPathLevels(keyText));
        if (path.IsTooDeep())
            return BadStructure(keyElement->Row());
        AKValue value;
        int status = value.XmlReadFromElement(valueElement);
        if (status != 0)
            return status;

        // The key is checked and the read value moved to its place in one
        // walk (dictionaries along a key path created, an earlier value
        // replaced). An invalid key is the caller's to report: no message.
        status = SetValue(AKString(keyText), std::move(value));
        if (status != 0) {
            tErrorLine = keyElement->Row();
            return status;
        }

        keyElement = valueElement->NextSiblingElement();
    }
    return 0;
}

int AKValueArray::XmlReadFromElement(TiXmlElement const* element)
{
    Clear();
    NestingLevel level;
    if (level.IsTooDeep())
        return BadStructure(element->Row());

    for (TiXmlElement const* item = element->FirstChildElement(); item != nullptr; item = item->NextSiblingElement()) {
        AKValue value;
        int status = value.XmlReadFromElement(item);
        if (status != 0)
            return status;
        Push(std::move(value));
    }
    return 0;
}

int AKValue::XmlReadFromElement(TiXmlElement const* element)
{
    Clear();
    if (!AKWorkProgressTellStep(++tValuesRead, tValuesExpected, kValuesPerProgress))
        return kAKErrorCancelled;
    int const line = element->Row();

    ValueElement const kind = KindOf(element->ValueStr());
    switch (kind) {
    case ValueElement::True:
    case ValueElement::False:
        SetasBool(kind == ValueElement::True);
        return 0;
    case ValueElement::Integer: {
        long long number = 0;
        if (!strGetasSInt64(ElementText(element).c_str(), &number, 0))
            return BadStructure(line);
        SetasInteger(number);
        return 0;
    }
    case ValueElement::Real: {
        // Files keep loading when they hold a "nan" or "inf" real written
        // before such values were refused: the value reads as it was stored.
        double number = 0.0;
        if (!ReadReal(ElementText(element), &number))
            return BadStructure(line);
        SetasFloat(number);
        return 0;
    }
    case ValueElement::String: {
        AKString text(ElementText(element));
        AKStringConvertWithEncoding(&text, kAKStringEncodingUTF8, kAKStringEncodingMacRoman);
        SetasAKString(text);
        return 0;
    }
    case ValueElement::Data: {
        std::string const& text = ElementText(element);
        SetasBinary(kAKNullMemoryBlock);
        LowDecodeBinaryFromBase64(text.data(), text.size(), GetasBinary());
        return 0;
    }
    // Arrays and dictionaries are filled in place; the value is kept only
    // when the whole element was read.
    case ValueElement::Array: {
        SetasAKValueArray(kAKNullValueArray);
        int status = GetasAKValueArray()->XmlReadFromElement(element);
        if (status != 0)
            Clear();
        return status;
    }
    case ValueElement::Dict: {
        SetasAKDictionary(kAKNullDictionary);
        int status = GetasAKDictionary()->XmlReadFromElement(element);
        if (status != 0)
            Clear();
        return status;
    }
    case ValueElement::Key:
        return BadStructure(line);
    case ValueElement::Unknown:
        break;
    }

    tErrorLine = line;
    if (tQuiet)
        return kAKErrorDictionaryXmlUnknownType;
    return AKLogError(kAKErrorDictionaryXmlUnknownType, "Unknown type <%s> in Xml-file at line %d", element->Value(),
                      line);
}
