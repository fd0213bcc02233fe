// Reading XML property lists into dictionaries.

#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKWorkProgressListener.h"
#include "foundation/values/AKValue.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueChunkNesting.h"
#include "foundation/xml/internal/AKXmlParsedDocument.h"
#include "foundation/xml/internal/AKXmlPlist.h"
#include "foundation/xml/internal/AKXmlPlistPlainRead.h"
#include "foundation/xml/internal/AKXmlPlistValues.h"

#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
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

// The whole stream from position 0, as the library's file load takes it,
// a NUL byte after it. The room is not cleared first: a document of
// thousands of objects is tens of MB, and a string's room cleared byte by
// byte cost a good part of the read itself.
class StreamBytes
{
public:
    int Read(AKFile const& file)
    {
        unsigned long long size = 0;
        int status = file.RewindGettingSize(&size);
        if (status == 0 && size > kMaxStreamSize)
            status =
                AKLogError(kAKErrorFileDataTooBig, "Data size or position too big in file \"%s\"", file.GetLogName());
        if (status != 0 || size == 0)
            return status;
        mData.reset(new char[static_cast<size_t>(size) + 1]);
        mData[size] = '\0';
        mSize = static_cast<size_t>(size);
        return file.Read(mData.get(), size);
    }

    std::string_view Text() const
    {
        return mData != nullptr ? std::string_view(mData.get(), mSize) : std::string_view("");
    }

private:
    std::unique_ptr<char[]> mData;
    size_t mSize = 0;
};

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
    StreamBytes stream;
    std::string_view bytes;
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

    // A text in the plain form is read without the library's element tree.
    // Any other text, and every fault, goes through the library, which
    // tells each error once. Lines serve only to tell where an error is:
    // the text is read without them first, and read again with them when
    // that read fails.
    status = stream.Read(file);
    bytes = stream.Text();
    if (status == 0 && AKWorkProgressIsListened())
        tValuesExpected = static_cast<unsigned long long>(std::count(bytes.begin(), bytes.end(), '<')) / 2;
    if (status == 0 && !AKXmlPlistReadPlain(bytes, plist, this)) {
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
        NestingLevel const path(AKXmlPlistKeyPathLevels(keyText));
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

    AKXmlPlistElement const kind = AKXmlPlistElementNamed(element->ValueStr());
    switch (kind) {
    case AKXmlPlistElement::True:
    case AKXmlPlistElement::False:
    case AKXmlPlistElement::Integer:
    case AKXmlPlistElement::Real:
    case AKXmlPlistElement::String:
    case AKXmlPlistElement::Data:
        return AKXmlPlistReadTextValue(kind, ElementText(element), this) ? 0 : BadStructure(line);
    // Arrays and dictionaries are filled in place; the value is kept only
    // when the whole element was read.
    case AKXmlPlistElement::Array: {
        SetasAKValueArray(kAKNullValueArray);
        int status = GetasAKValueArray()->XmlReadFromElement(element);
        if (status != 0)
            Clear();
        return status;
    }
    case AKXmlPlistElement::Dict: {
        SetasAKDictionary(kAKNullDictionary);
        int status = GetasAKDictionary()->XmlReadFromElement(element);
        if (status != 0)
            Clear();
        return status;
    }
    case AKXmlPlistElement::Key:
        return BadStructure(line);
    case AKXmlPlistElement::Unknown:
        break;
    }

    tErrorLine = line;
    if (tQuiet)
        return kAKErrorDictionaryXmlUnknownType;
    return AKLogError(kAKErrorDictionaryXmlUnknownType, "Unknown type <%s> in Xml-file at line %d", element->Value(),
                      line);
}
