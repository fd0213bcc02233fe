/*
 * Checks how dictionaries are saved to and loaded from property-list XML, and the Base64 text that
 * carries binary values. Small helpers wrap plain C++ values, and the tests compare printed texts,
 * status codes, lines and captured log messages. The writer is held against texts written by hand
 * and against TinyXML's print of the same element tree, the reader against tables of faulty,
 * lenient and deeply nested texts. Round trips then join the two, and the last tests use files in
 * a temporary folder, memory streams and a device that refuses writes. A LogCapture has to exist
 * before the call whose messages it is asked for.
 */
#include "tests/support/EnvironmentSkip.h"
#include "foundation/text/AKBase64.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/values/AKMemoryBlock.h"
#include "foundation/system/AKStatus.h"
#include "foundation/text/AKString.h"
#include "foundation/values/AKValue.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/text/AKStringEncoding.h"
#include "foundation/text/AKTextForms.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// --- Helpers ---

AKValue Bool(bool b)
{
    AKValue v;
    v.SetasBool(b);
    return v;
}

// Takes a long long so that the whole 64-bit range can be written in a test, down to the lowest
// value used in EveryKind.
AKValue Int(long long i)
{
    AKValue v;
    v.SetasInteger(i);
    return v;
}

AKValue Real(double x)
{
    AKValue v;
    v.SetasFloat(x);
    return v;
}

// The bytes are Mac Roman, as strings are held in memory: \x8E is the e with an acute accent,
// which the XML text has as the UTF-8 bytes C3 A9.
AKValue Str(std::string const& s)
{
    AKValue v;
    v.SetasAKString(AKString(s));
    return v;
}

// The length goes along with the pointer, so NUL bytes inside the block are kept.
AKValue Bin(std::string const& bytes)
{
    AKValue v;
    v.SetasBinary(AKMemoryBlock(bytes.data(), static_cast<unsigned int>(bytes.size())));
    return v;
}

// Taking an AKValueArray lets callers pass a braced list, as in Arr({Int(1), Str("two")}).
AKValue Arr(AKValueArray const& a)
{
    AKValue v;
    v.SetasAKValueArray(a);
    return v;
}

AKValue Dict(AKDictionary const& d)
{
    AKValue v;
    v.SetasAKDictionary(d);
    return v;
}

// The whole logged line, with the full stop and the line break that end it; the message is
// therefore passed without its full stop.
std::string ErrorLine(int code, char const* name, std::string const& message)
{
    return "# Quorvex Error " + std::to_string(code) + " (" + name + "): " + message + ".\n";
}

// Comparing the captured lines with this list also checks that nothing else was logged.
std::vector<std::string> Only(std::string const& line) { return {line}; }

// Expects the save to succeed but goes on when it doesn't, since a function that returns a value
// can't use the ASSERT macros. The test then fails here and usually again at its comparison.
std::string SaveText(AKDictionary const& d, bool plist = true)
{
    AKString text;
    EXPECT_EQ(d.SaveToXmlString(&text, plist), 0);
    return text.StdString();
}

// Built from the block's size and not from a terminator, so decoded NUL bytes stay in the result.
std::string Decoded(std::string const& text)
{
    AKMemoryBlock block;
    LowDecodeBinaryFromBase64(text.data(), text.size(), &block);
    return std::string(reinterpret_cast<char const*>(block.Data()), block.Size());
}

std::string Encoded(std::string const& bytes)
{
    std::string text;
    LowEncodeBinaryToBase64(reinterpret_cast<unsigned char const*>(bytes.data()),
                            static_cast<unsigned int>(bytes.size()), &text);
    return text;
}

std::string const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";

// A plist document around the given lines of the top "dict" (one per line,
// starting on line 4).
std::string PlistAround(std::string const& body)
{
    return kDeclaration + "<plist version=\"1.0\">\n<dict>\n" + body + "</dict>\n</plist>\n";
}

// Every value kind, nested two levels below the top.
AKDictionary EveryKind()
{
    // Holds one value of each kind together with the edge values of that kind: empty strings and
    // blocks, empty containers and text that needs escaping.
    AKDictionary inner;
    inner.SetValue("Flag", Bool(false));
    // The lowest 64-bit integer. It is written as a difference because 9223372036854775808 alone
    // doesn't fit a long long, even with a minus sign before it.
    inner.SetValue("Count", Int(-9223372036854775807LL - 1));
    inner.SetValue("Gain", Real(-0.5));
    inner.SetValue("Name", Str("Caf\x8E \"quoted\" & <tagged> it's"));
    // Line breaks and tabs come back only because the writer prints them as references; as plain
    // white space in the text they would be condensed to single spaces.
    inner.SetValue("Lines", Str("one\ntwo\tthree"));
    inner.SetValue("Empty", Str(""));
    // The first byte is a NUL, so the length has to be given or the string would be empty.
    inner.SetValue("Bytes", Bin(std::string("\x00\x01\xFE\xFF", 4)));
    inner.SetValue("NoBytes", Bin(""));
    inner.SetValue("List", Arr({Int(1), Str("two"), Arr({}), Dict(AKDictionary())}));

    AKDictionary middle;
    middle.SetValue("Inner", Dict(inner));
    middle.SetValue("Values", Arr({Real(1.25), Bool(true), Dict(inner)}));

    AKDictionary top;
    top.SetValue("Middle", Dict(middle));
    top.SetValue("Version", Int(3));
    // The dot in the key makes a nested dictionary "Gui" with one pair. The real prints as 60,
    // without a fraction, so the element's name alone tells it from an integer.
    top.SetValue("Gui.FramesPerSecond", Real(60));
    return top;
}

// A folder of its own for each test, removed with what the test left in it.
class XmlFileTest : public ::testing::Test
{
protected:
    // Makes the folder before each test. If that fails, mDir stays empty and the test's body isn't
    // run.
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X, so this has to be an array of its own and
        // not a pointer to a literal.
        char pattern[] = "/tmp/xmlplist-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mDir = pattern;
    }

    void TearDown() override
    {
        // The entries go first, because rmdir refuses a folder that still holds something. Just
        // one level is cleared: a test that fills a folder inside this one has to empty it itself.
        for (std::string const& name : Entries())
            std::remove((mDir + "/" + name).c_str());
        rmdir(mDir.c_str());
    }

    std::string Path(char const* name) const { return mDir + "/" + name; }

    // Names in the order the system gives them, unsorted. Names with a leading dot are kept, so
    // that a hidden temporary file left by a save would show up in the comparisons.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(mDir.c_str())) {
            while (dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            closedir(dir);
        }
        return names;
    }

    // A file that can't be opened reads as empty text, so a missing file shows as a difference in
    // the comparison.
    static std::string Content(std::string const& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void Write(std::string const& path, std::string const& content)
    {
        // Opening cuts any previous content. The stream is a temporary that closes at the end of
        // the statement, so the bytes are in the file when the function returns.
        std::ofstream(path, std::ios::binary) << content;
    }

    // Without a slash at its end; Path adds it.
    std::string mDir;
};

// --- Printed text ---

TEST(AKXmlPlistWriter, GoldenTextOfOneIntegerAndOfTheEmptyDictionary)
{
    AKDictionary d;
    d.SetValue("Count", Int(3));
    EXPECT_EQ(SaveText(d), kDeclaration + "<plist version=\"1.0\">\n"
                                          "    <dict>\n"
                                          "        <key>Count</key>\n"
                                          "        <integer>3</integer>\n"
                                          "    </dict>\n"
                                          "</plist>\n");
    // Without the wrapper the declaration is gone too, and "dict" starts at the left margin, so
    // every line is indented by one step less.
    EXPECT_EQ(SaveText(d, false), "<dict>\n"
                                  "    <key>Count</key>\n"
                                  "    <integer>3</integer>\n"
                                  "</dict>\n");

    // An empty container becomes a single tag with a space before the slash, at the top as well as
    // further down.
    EXPECT_EQ(SaveText(AKDictionary()), kDeclaration + "<plist version=\"1.0\">\n"
                                                       "    <dict />\n"
                                                       "</plist>\n");
    EXPECT_EQ(SaveText(AKDictionary(), false), "<dict />\n");
}

TEST(AKXmlPlistWriter, GoldenTextOfEveryElement)
{
    AKDictionary inner;
    inner.SetValue("No", Bool(false));
    inner.SetValue("Tiny", Real(1e-7));
    AKDictionary d;
    d.SetValue("A", Arr({Bool(true), Arr({}), Dict(AKDictionary()), Int(-42)}));
    d.SetValue("B", Bin("ABCD"));
    // An empty block keeps its start and end tag, and so does the empty string under "F", unlike
    // the empty array and dictionary under "A".
    d.SetValue("C", Bin(""));
    d.SetValue("D", Dict(inner));
    // Reals print with the fewest digits that read back as the same double, hence 0.1234567 in
    // full, 1e-07 for the tiny one and -2.5e+10 for the large one.
    d.SetValue("E", Real(0.1234567));
    d.SetValue("F", Str(""));
    // Tab and line break become &#x09; and &#x0A;, and the five markup characters become named
    // entities. The & of "&#x41;" is escaped as well, so these six characters come back as
    // themselves and not as the letter A.
    d.SetValue("G", Str("\x8E\t<a & b>\n\"q\" 'p' &#x41;"));
    d.SetValue("H", Real(-2.5e10));

    EXPECT_EQ(SaveText(d), kDeclaration +
                               "<plist version=\"1.0\">\n"
                               "    <dict>\n"
                               "        <key>A</key>\n"
                               "        <array>\n"
                               "            <true />\n"
                               "            <array />\n"
                               "            <dict />\n"
                               "            <integer>-42</integer>\n"
                               "        </array>\n"
                               "        <key>B</key>\n"
                               "        <data>QUJDRA==</data>\n"
                               "        <key>C</key>\n"
                               "        <data></data>\n"
                               "        <key>D</key>\n"
                               "        <dict>\n"
                               "            <key>No</key>\n"
                               "            <false />\n"
                               "            <key>Tiny</key>\n"
                               "            <real>1e-07</real>\n"
                               "        </dict>\n"
                               "        <key>E</key>\n"
                               "        <real>0.1234567</real>\n"
                               "        <key>F</key>\n"
                               "        <string></string>\n"
                               "        <key>G</key>\n"
                               "        <string>\xC3\xA9&#x09;&lt;a &amp; b&gt;&#x0A;&quot;q&quot; &apos;p&apos; "
                               "&amp;#x41;</string>\n"
                               "        <key>H</key>\n"
                               "        <real>-2.5e+10</real>\n"
                               "    </dict>\n"
                               "</plist>\n");
}

// The element tree of a dictionary, as the XML library would hold it, for
// the library itself to print.
void AppendValueElement(TiXmlNode* parent, AKValue const& value);

// The parent takes ownership of the linked element and deletes it with the tree, so the returned
// pointer is valid only as long as the document.
TiXmlElement* AppendElement(TiXmlNode* parent, char const* name)
{
    TiXmlElement* element = new TiXmlElement(name);
    parent->LinkEndChild(element);
    return element;
}

void AppendTextElement(TiXmlNode* parent, char const* name, std::string const& text)
{
    // The text is handed over unescaped; the library escapes it when it prints.
    AppendElement(parent, name)->LinkEndChild(new TiXmlText(text));
}

// Each pair becomes two siblings, the key and then its value, in the order of the dictionary's own
// entries. Calls AppendValueElement, which comes back here for nested dictionaries.
void AppendPairs(TiXmlNode* dict, AKDictionary const& dictionary)
{
    for (auto const& entry : dictionary.Entries()) {
        AppendTextElement(dict, "key", entry.first.StdString());
        AppendValueElement(dict, entry.second);
    }
}

// Adds one element for each value and calls itself for what containers hold. A value that was
// never set would match no branch and add nothing, so this is for dictionaries without such
// values, as RandomDictionaries makes them.
void AppendValueElement(TiXmlNode* parent, AKValue const& value)
{
    char text[512];
    if (value.IsBool()) {
        bool flag = false;
        value.GetasBool(&flag, false);
        AppendElement(parent, flag ? "true" : "false");
    } else if (value.IsInteger()) {
        long long number = 0;
        value.GetasInteger(&number, false);
        std::snprintf(text, sizeof(text), "%lld", number);
        AppendTextElement(parent, "integer", text);
    } else if (value.IsFloat()) {
        double number = 0.0;
        value.GetasFloat(&number, false);
        // to_chars gives the shortest text that reads back as the same double and takes no notice
        // of the locale. It writes no terminator, so the string ends at the pointer it returns.
        AppendTextElement(parent, "real", std::string(text, std::to_chars(text, text + sizeof(text), number).ptr));
    } else if (value.IsAKString()) {
        // Strings are Mac Roman in memory and UTF-8 in the file, and the library doesn't convert,
        // so it is done before the text goes into the tree.
        AppendTextElement(
            parent, "string",
            AKStringCopyWithEncoding(*value.GetasAKString(), kAKStringEncodingMacRoman, kAKStringEncodingUTF8)
                .StdString());
    } else if (value.IsAKValueArray()) {
        TiXmlElement* array = AppendElement(parent, "array");
        for (AKValue const& element : *value.GetasAKValueArray())
            AppendValueElement(array, element);
    } else if (value.IsAKDictionary()) {
        AppendPairs(AppendElement(parent, "dict"), *value.GetasAKDictionary());
    } else if (value.IsBinary()) {
        std::string base64;
        LowEncodeBinaryToBase64(value.GetasBinary()->Data(), value.GetasBinary()->Size(), &base64);
        AppendTextElement(parent, "data", base64);
    }
}

// The library's printing of the document (its file save) into memory. False
// when the library reports a failed save. The property-list writer prints
// its text itself, without an element tree; this print is what it must
// match byte for byte.
bool PrintLibraryDocument(TiXmlDocument const& document, std::string* text)
{
    // Cleared first, so that a failed print can't leave text of an earlier one behind.
    text->clear();
    char* buffer = nullptr;
    size_t size = 0;
    // The stream grows its buffer as needed; pointer and size can be relied on only after a flush
    // or the close.
    FILE* stream = open_memstream(&buffer, &size);
    if (stream == nullptr)
        return false;
    // The result is kept until after the close below, which has to happen whether or not the save
    // went well.
    bool saved = document.SaveFile(stream);
    // Closing flushes the last bytes into the buffer.
    saved = std::fclose(stream) == 0 && saved;
    if (saved && buffer != nullptr)
        text->assign(buffer, size);
    // The buffer belongs to the caller once the stream is closed, after a failed save too.
    std::free(buffer);
    return saved;
}

std::string LibraryText(AKDictionary const& dictionary, bool plist)
{
    TiXmlDocument document;
    // The top "dict" hangs directly under the document, or under the wrapper when there is one.
    TiXmlNode* parent = &document;
    if (plist) {
        // The empty third argument leaves the standalone attribute out of the printed declaration.
        document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
        TiXmlElement* wrapper = AppendElement(&document, "plist");
        wrapper->SetAttribute("version", "1.0");
        parent = wrapper;
    }
    AppendPairs(AppendElement(parent, "dict"), dictionary);
    std::string text;
    EXPECT_TRUE(PrintLibraryDocument(document, &text));
    return text;
}

// Random texts of every byte, numbers of every size and sign, empty and
// nested containers.
class RandomDictionaries
{
public:
    // The same seed gives the same dictionary again within one build. Between compilers it may
    // not, since the language leaves open which of two arguments draws from the generator first.
    explicit RandomDictionaries(unsigned int seed) : mRandom(seed) {}

    AKDictionary Dictionary(unsigned int depth)
    {
        AKDictionary dictionary;
        // The top dictionary gets 0 to 11 pairs, a nested one 0 to 4.
        unsigned int const count = Pick(depth == 0 ? 12 : 5);
        // The status of SetValue isn't looked at: a key the dictionary doesn't take just makes it
        // smaller, and both prints are made from what it does hold.
        for (unsigned int i = 0; i < count; ++i)
            dictionary.SetValue(AKString(Text(1 + Pick(6)).c_str()), Value(depth + 1));
        return dictionary;
    }

private:
    // A number from 0 to n - 1; n must not be 0.
    unsigned int Pick(unsigned int n) { return static_cast<unsigned int>(mRandom() % n); }

    std::string Text(unsigned int length)
    {
        std::string text;
        // One byte in four can have any value; the others are letters, white space and markup
        // characters. The literal has 13 characters, so the highest index, 13, picks its closing
        // NUL.
        for (unsigned int i = 0; i < length; ++i)
            text.push_back(static_cast<char>(Pick(4) == 0 ? Pick(256) : "aZ &<>\"'\t\n#x;"[Pick(14)]));
        return text;
    }

    AKValue Value(unsigned int depth)
    {
        AKValue value;
        // Containers are cases 5 and 6, which come up only at depths 1 to 3. From depth 4 on just
        // the five simple kinds are left, and that ends the recursion.
        switch (Pick(depth < 4 ? 7 : 5)) {
        case 0:
            value.SetasBool(Pick(2) == 0);
            break;
        case 1:
            // Shifting right by 1 to 63 bits clears at least the top bit, so the number fits a
            // long long and can be negated. The varying shift gives numbers of very different
            // lengths.
            value.SetasInteger(static_cast<long long>(mRandom() >> (1 + Pick(63))) * (Pick(2) == 0 ? 1 : -1));
            break;
        case 2:
            // The power of two runs from -60 to 59, so the reals range from ones printed digit by
            // digit to ones printed with an exponent.
            value.SetasFloat(std::ldexp(static_cast<double>(mRandom()) - 1e9, static_cast<int>(Pick(120)) - 60));
            break;
        case 3: {
            std::string const text = Text(Pick(20));
            // Passed through c_str(), so a NUL in the random text ends the string there. The
            // binary case below passes the length and keeps such bytes.
            value.SetasAKString(AKString(text.c_str()));
            break;
        }
        case 4: {
            std::string const bytes = Text(Pick(10));
            value.SetasBinary(AKMemoryBlock(bytes.data(), static_cast<unsigned int>(bytes.size())));
            break;
        }
        case 5: {
            AKValueArray array;
            for (unsigned int i = Pick(4); i > 0; --i)
                array.Push(Value(depth + 1));
            value.SetasAKValueArray(array);
            break;
        }
        default:
            value.SetasAKDictionary(Dictionary(depth));
            break;
        }
        return value;
    }

    std::mt19937_64 mRandom;
};

// The writer prints the text itself: it must be, byte for byte, the XML
// library's print of the same element tree, with the wrapper and without.
TEST(AKXmlPlistWriter, TextIsTheLibrarysPrintOfTheElementTree)
{
    // Stops at the first difference and names the seed and the form, which is enough to build that
    // dictionary again.
    for (unsigned int seed = 1; seed <= 200; ++seed) {
        AKDictionary const dictionary = RandomDictionaries(seed).Dictionary(0);
        for (bool plist : {true, false}) {
            AKString text;
            ASSERT_EQ(dictionary.SaveToXmlString(&text, plist), 0);
            ASSERT_EQ(text.StdString(), LibraryText(dictionary, plist)) << "seed " << seed << ", plist " << plist;
        }
    }
}

TEST(AKXmlPlistWriter, RealsUseADotWhateverTheLocale)
{
    // With a null argument setlocale just tells the current locale. The text it points to may
    // change with the next call, so it is copied before the locale is set.
    char const* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous != nullptr ? previous : "C";
    // German numbers have a comma for the decimal point, so a print or read that followed the
    // locale would turn 1.5 into 1,5 or stop at the dot. If the locale isn't installed, the call
    // changes nothing and nothing needs to be put back.
    if (std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr)
        ORVEL_SKIP_FOR_ENVIRONMENT() << "no German locale installed";

    AKDictionary d;
    d.SetValue("Gain", Real(1.5));
    std::string text = SaveText(d, false);
    AKDictionary back;
    int status = back.LoadFromXmlString(AKString(text), false);
    // Put back before the checks, because the ASSERT below can leave the test early and the locale
    // holds for the whole process.
    std::setlocale(LC_NUMERIC, saved.c_str());

    EXPECT_NE(text.find("<real>1.5</real>"), std::string::npos) << text;
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(back.IsEqual(d));
}

TEST(AKXmlPlistWriter, EmptyValueFailsTheWholeSaveWithoutText)
{
    AKDictionary d;
    d.SetValue("Good", Int(1));
    // The value without a type sits in an array inside a nested dictionary, next to good values,
    // so the error has to come up through several levels of the writer.
    d.SetValue("Nested.List", Arr({Int(1), AKValue()}));

    LogCapture log;
    // Starts with some text to show that the failed save empties it and leaves no half-printed
    // document.
    AKString text("previous");
    EXPECT_EQ(d.SaveToXmlString(&text, true), kAKErrorDictionaryXmlUnknownType);
    EXPECT_TRUE(text.IsEmpty());
    // The message is shared with the reader. While writing there is no element name and no line,
    // so it shows the number of the type and -1.
    EXPECT_EQ(log.Lines(), Only(ErrorLine(kAKErrorDictionaryXmlUnknownType, "kAKErrorDictionaryXmlUnknownType",
                                          "Unknown type <enum 0> in Xml-file at line -1")));
}

// --- Reading ---

struct ReadErrorCase {
    // A text, the setting it is read with and everything the reader must say about it.
    char const* what;
    std::string text;
    bool plist;
    int status;
    // Counted from 1. It is 0 where there is no element to point to, as for an empty text or a key
    // with nothing after it.
    int line;
    std::string message;  // empty: no line logged
};

TEST(AKXmlPlistReader, EveryReadingErrorGivesItsCodeMessageAndLine)
{
    std::string const badStructure = "Bad structure in Xml-file at line ";
    std::vector<ReadErrorCase> const cases = {
        {"empty text", "", true, kAKErrorDictionaryXmlCantRead, 0, "Can't read the Xml-file \"\" (error at line 0)"},
        {"white space only", " \n\t\n", false, kAKErrorDictionaryXmlCantRead, 0,
         "Can't read the Xml-file \"\" (error at line 0)"},
        {"text after a NUL byte", std::string("\0<dict/>", 8), false, kAKErrorDictionaryXmlCantRead, 0,
         "Can't read the Xml-file \"\" (error at line 0)"},
        {"unclosed element", "<dict>\n<key>a</key>\n<integer>1</integer>\n<string>x</dict>\n", false,
         kAKErrorDictionaryXmlCantRead, 4, "Can't read the Xml-file \"\" (error at line 4)"},
        {"no element at all", "<!-- nothing -->\n", false, kAKErrorDictionaryXmlBadStructure, 0, badStructure + "0"},
        {"root dict with the wrapper expected", kDeclaration + "\n<dict/>\n", true, kAKErrorDictionaryXmlBadStructure,
         3, badStructure + "3"},
        {"root plist without the wrapper expected", "<plist version=\"1.0\">\n<dict/>\n</plist>\n", false,
         kAKErrorDictionaryXmlBadStructure, 1, badStructure + "1"},
        {"newer version", kDeclaration + "<plist version=\"1.1\">\n<dict/>\n</plist>\n", true,
         kAKErrorDictionaryXmlBadVersion, 2, "Bad version (1.1) in Xml-file at line 2"},
        {"longer version", "<plist version=\"1.0.1\"><dict/></plist>", true, kAKErrorDictionaryXmlBadVersion, 1,
         "Bad version (1.0.1) in Xml-file at line 1"},
        {"empty wrapper", kDeclaration + "<plist version=\"1.0\">\n</plist>\n", true, kAKErrorDictionaryXmlBadStructure,
         0, badStructure + "0"},
        {"wrapper holding an array", "<plist>\n<array/>\n</plist>\n", true, kAKErrorDictionaryXmlBadStructure, 2,
         badStructure + "2"},
        {"key without value", PlistAround("<key>a</key>\n"), true, kAKErrorDictionaryXmlBadStructure, 0,
         badStructure + "0"},
        {"value without key", PlistAround("<key>a</key>\n<true/>\n<integer>1</integer>\n"), true,
         kAKErrorDictionaryXmlBadStructure, 6, badStructure + "6"},
        {"two keys in a row", PlistAround("<key>a</key>\n<key>b</key>\n<true/>\n"), true,
         kAKErrorDictionaryXmlBadStructure, 5, badStructure + "5"},
        {"empty key", PlistAround("<key></key>\n<true/>\n"), true, kAKErrorDictionaryXmlBadStructure, 4,
         badStructure + "4"},
        {"key inside an array", PlistAround("<key>a</key>\n<array>\n<key>b</key>\n</array>\n"), true,
         kAKErrorDictionaryXmlBadStructure, 6, badStructure + "6"},
        {"integer that does not parse", PlistAround("<key>a</key>\n<integer>abc</integer>\n"), true,
         kAKErrorDictionaryXmlBadStructure, 5, badStructure + "5"},
        {"empty integer", PlistAround("<key>a</key>\n<integer/>\n"), true, kAKErrorDictionaryXmlBadStructure, 5,
         badStructure + "5"},
        {"real that does not parse", PlistAround("<key>a</key>\n<real>x1</real>\n"), true,
         kAKErrorDictionaryXmlBadStructure, 5, badStructure + "5"},
        {"unknown element", PlistAround("<key>when</key>\n<date>2024-01-01</date>\n"), true,
         kAKErrorDictionaryXmlUnknownType, 5, "Unknown type <date> in Xml-file at line 5"},
        {"unknown element deep inside",
         PlistAround("<key>a</key>\n<array>\n<dict>\n<key>b</key>\n<Real>1</Real>\n"
                     "</dict>\n</array>\n"),
         true, kAKErrorDictionaryXmlUnknownType, 8, "Unknown type <Real> in Xml-file at line 8"},
        {"invalid key", PlistAround("<key>ok</key>\n<true/>\n<key>My Key</key>\n<true/>\n"), true,
         kAKErrorDictionaryInvalidKey, 6, ""},
        {"key path through a value", PlistAround("<key>a</key>\n<true/>\n<key>a.b</key>\n<true/>\n"), true,
         kAKErrorDictionaryInvalidKey, 6, ""},
    };

    for (ReadErrorCase const& c : cases) {
        SCOPED_TRACE(c.what);
        AKDictionary d;
        // A value from before the load, which has to be gone afterwards: a failed load leaves an
        // empty dictionary, not the old content.
        d.SetValue("Stale", Int(1));
        // No row expects -5, so the check shows that the line was really set, also where it is set
        // to 0.
        int line = -5;
        LogCapture log;
        EXPECT_EQ(d.LoadFromXmlString(AKString(c.text), c.plist, &line), c.status);
        EXPECT_EQ(line, c.line);
        EXPECT_TRUE(d.IsEmpty());
        // A key the dictionary refuses gives its status and line but no message.
        if (c.message.empty()) {
            EXPECT_TRUE(log.Lines().empty());
        } else {
            // The name is taken from the status, and whatever isn't one of the three named here
            // counts as an unknown type. A row with a message and yet another status needs its own
            // branch.
            char const* name = c.status == kAKErrorDictionaryXmlCantRead       ? "kAKErrorDictionaryXmlCantRead"
                               : c.status == kAKErrorDictionaryXmlBadVersion   ? "kAKErrorDictionaryXmlBadVersion"
                               : c.status == kAKErrorDictionaryXmlBadStructure ? "kAKErrorDictionaryXmlBadStructure"
                                                                               : "kAKErrorDictionaryXmlUnknownType";
            EXPECT_EQ(log.Lines(), Only(ErrorLine(c.status, name, c.message)));
        }
    }
}

TEST(AKXmlPlistReader, AcceptedVersionsAndLenientValues)
{
    // Versions up to 1.0 are taken, in the short form "1" as well, and so is a wrapper that gives
    // none.
    for (char const* version : {" version=\"1.0\"", " version=\"0.9\"", " version=\"1\"", ""}) {
        SCOPED_TRACE(version);
        AKDictionary d;
        int line = -5;
        EXPECT_EQ(d.LoadFromXmlString(AKString(std::string("<plist") + version + "><dict/></plist>"), true, &line), 0);
        EXPECT_EQ(line, 0);
    }

    // Content of booleans is ignored, numbers are read from their start,
    // and elements without text give empty strings and blocks.
    AKDictionary d;
    // Reading stops at the first character that doesn't belong to the number: " 12abc " gives 12
    // and "-1.5e3x" gives -1500. The "no" inside "true" changes nothing, since the element's name
    // alone decides.
    ASSERT_EQ(d.LoadFromXmlString(AKString(PlistAround("<key>t</key><true>no</true>\n"
                                                       "<key>i</key><integer> 12abc </integer>\n"
                                                       "<key>r</key><real>-1.5e3x</real>\n"
                                                       "<key>s</key><string/>\n"
                                                       "<key>b</key><data/>\n")),
                                  true),
              0);
    AKDictionary expected;
    expected.SetValue("t", Bool(true));
    expected.SetValue("i", Int(12));
    expected.SetValue("r", Real(-1500));
    expected.SetValue("s", Str(""));
    expected.SetValue("b", Bin(""));
    EXPECT_TRUE(d.IsEqual(expected));
}

TEST(AKXmlPlistReader, NonFiniteRealsOfOlderFilesStillLoad)
{
    AKDictionary d;
    ASSERT_EQ(d.LoadFromXmlString(AKString(PlistAround("<key>n</key><real>nan</real>\n"
                                                       "<key>p</key><real>inf</real>\n"
                                                       "<key>m</key><real>-inf</real>\n")),
                                  true),
              0);
    double n = 0.0, p = 0.0, m = 0.0;
    ASSERT_TRUE(d.GetValue("n").GetasFloat(&n, false));
    ASSERT_TRUE(d.GetValue("p").GetasFloat(&p, false));
    ASSERT_TRUE(d.GetValue("m").GetasFloat(&m, false));
    // A NaN isn't equal to anything, itself included, so it needs its own check, while the
    // infinities can be compared directly.
    EXPECT_TRUE(std::isnan(n));
    EXPECT_EQ(p, HUGE_VAL);
    EXPECT_EQ(m, -HUGE_VAL);
}

TEST(AKXmlPlistReader, CommentsAndTextAroundElementsAreSkipped)
{
    // Comments and loose text stand in each place where the reader steps from one element to the
    // next: before the first one, between key and value, inside an array and around the root.
    std::string const text = "<!-- before -->\n<dict>\n"
                             "  <!-- first -->stray text\n"
                             "  <key>a</key> <!-- between --> <integer>1</integer>\n"
                             "  <key>list</key><array><!-- lead -->text<string>x</string><!-- mid --><false/></array>\n"
                             "  <key>d</key><dict><!-- only a comment --></dict>\n"
                             "</dict>\n<!-- after -->\n";
    AKDictionary d;
    ASSERT_EQ(d.LoadFromXmlString(AKString(text), false), 0);

    AKDictionary expected;
    expected.SetValue("a", Int(1));
    expected.SetValue("list", Arr({Str("x"), Bool(false)}));
    expected.SetValue("d", Dict(AKDictionary()));
    EXPECT_TRUE(d.IsEqual(expected));
}

TEST(AKXmlPlistReader, KeyPathsBuildNestedDictionariesAndLaterPairsWin)
{
    AKDictionary d;
    ASSERT_EQ(d.LoadFromXmlString(AKString("<dict><key>Gui.Fps</key><integer>30</integer>"
                                           "<key>Gui.Size</key><integer>2</integer>"
                                           "<key>x</key><string>first</string>"
                                           "<key>x</key><string>second</string></dict>"),
                                  false),
              0);
    // Two entries and not three: both "Gui" paths end up in one nested dictionary, and the second
    // "x" replaces the first.
    EXPECT_EQ(d.Count(), 2u);
    EXPECT_TRUE(d.GetValue("Gui.Fps").IsEqual(Int(30)));
    EXPECT_TRUE(d.GetValue("Gui.Size").IsEqual(Int(2)));
    EXPECT_TRUE(d.GetValue("x").IsEqual(Str("second")));
}

TEST(AKXmlPlistReader, LinesOfCrLfFilesAndByteOrderMark)
{
    // CR LF and lone CR count as one line break each.
    AKDictionary d;
    int line = 0;
    std::string const crlf = "<dict>\r\n<key>a</key>\r<true/>\r\n\r\n<key>b</key>\r\n<date/>\r\n</dict>\r\n";
    EXPECT_EQ(d.LoadFromXmlString(AKString(crlf), false, &line), kAKErrorDictionaryXmlUnknownType);
    EXPECT_EQ(line, 6);

    std::string const bom = "\xEF\xBB\xBF" + PlistAround("<key>s</key><string>Caf\xC3\xA9</string>\n");
    // A successful load sets the line to 0, here over the 6 left by the failed one.
    ASSERT_EQ(d.LoadFromXmlString(AKString(bom), true, &line), 0);
    EXPECT_EQ(line, 0);
    EXPECT_TRUE(d.GetValue("s").IsEqual(Str("Caf\x8E")));
}

TEST(AKXmlPlistReader, StreamsThatCannotBeReadLeaveTheLineUntouched)
{
    AKDictionary d;
    d.SetValue("Stale", Int(1));
    int line = 42;
    LogCapture log;
    // The stream is never opened, so the load fails before it has any text and there is no line to
    // report. The caller's 42 has to stay, yet the dictionary is emptied.
    AKFile closed(static_cast<void const*>("<dict/>"), 7);
    EXPECT_EQ(d.LoadFromOpenedXmlFile(closed, false, &line), kAKErrorFileNotOpened);
    EXPECT_EQ(line, 42);
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(log.Lines().size(), 1u);

    // Set again because the load before has emptied the dictionary.
    d.SetValue("Stale", Int(1));
    EXPECT_EQ(d.LoadFromXmlFile(AKFilePath("/nonexistent-folder/prefs.xml"), true, &line), kAKErrorFileCantOpen);
    EXPECT_EQ(line, 42);
    EXPECT_TRUE(d.IsEmpty());
}

TEST(AKXmlPlistReader, OpenedStreamIsReadFromItsStart)
{
    AKDictionary source;
    source.SetValue("a", Int(1));
    AKString text;
    ASSERT_EQ(source.SaveToXmlString(&text, true), 0);

    AKFile stream(text.c_str(), text.Length());
    ASSERT_EQ(stream.OpenForRead(), 0);
    // Position 10 is in the middle of the declaration; a load that started there would find no
    // well-formed document.
    ASSERT_EQ(stream.SetPos(10), 0);
    AKDictionary d;
    ASSERT_EQ(d.LoadFromOpenedXmlFile(stream, true), 0);
    EXPECT_TRUE(d.IsEqual(source));
}

TEST(AKXmlPlistReader, DeepNestingFailsCleanly)
{
    // Values nest at most as deep as the binary form allows.
    std::string text = "<dict><key>a</key>";
    // Every array opens on a new line, so array n stands on line n + 1, and the reported line
    // shows how deep the reader got.
    for (int i = 0; i < 300; ++i)
        text += "\n<array>";
    for (int i = 0; i < 300; ++i)
        text += "</array>";
    text += "</dict>";
    AKDictionary d;
    int line = 0;
    {
        LogCapture log;
        EXPECT_EQ(d.LoadFromXmlString(AKString(text), false, &line), kAKErrorDictionaryXmlBadStructure);
        EXPECT_EQ(line, 257);  // the 256th array, below the top dict, is one level too deep
        EXPECT_EQ(log.Lines().size(), 1u);
    }

    // Well-formed but nested past what the parser can take on a stack:
    // parsed on a thread of its own, then refused by the reader.
    std::string deep = "<dict><key>a</key>";
    for (int i = 0; i < 4000; ++i)
        deep += "<array>";
    for (int i = 0; i < 4000; ++i)
        deep += "</array>";
    deep += "</dict>";
    EXPECT_EQ(d.LoadFromXmlString(AKString(deep), false, &line), kAKErrorDictionaryXmlBadStructure);
    EXPECT_EQ(line, 1);

    // Far deeper: refused before parsing, at the line of the first element too deep.
    std::string deeper = "<dict>\n";
    // These elements are never closed, and parsing them would give the status for unreadable text.
    // That the structure status comes back shows the depth is checked first.
    for (int i = 0; i < 200000; ++i)
        deeper += "<a>";
    EXPECT_EQ(d.LoadFromXmlString(AKString(deeper), false, &line), kAKErrorDictionaryXmlBadStructure);
    EXPECT_EQ(line, 2);
    EXPECT_TRUE(d.IsEmpty());
}

// The dictionaries a key path builds nest the value as deep as the form
// written back: they count towards the limit, so what reads also reads again.
TEST(AKXmlPlistReader, KeyPathLevelsCountTowardsTheNestingLimit)
{
    // A key of dots + 1 names, for example "k.k.k" for 2. Each dot adds one dictionary around the
    // value.
    auto path = [](int dots) {
        std::string key = "k";
        for (int i = 0; i < dots; ++i)
            key += ".k";
        return key;
    };
    auto arrays = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "<array>";
        for (int i = 0; i < count; ++i)
            text += "</array>";
        return text;
    };
    // The level reached is 1 + dots + arrays: 1 + 200 + 55 is 256 and reads, 1 + 200 + 56 is 257
    // and doesn't.
    struct Case {
        int dots;
        int arrays;
        bool reads;
    };
    // The top dictionary is level 1; 256 levels at most.
    Case const cases[] = {{255, 0, true}, {256, 0, false}, {200, 55, true}, {200, 56, false}};
    for (Case const& c : cases) {
        std::string const text = "<dict>\n<key>" + path(c.dots) + "</key>" +
                                 (c.arrays > 0 ? arrays(c.arrays) : std::string("<true/>")) + "</dict>";
        AKDictionary d;
        int line = 0;
        LogCapture log;
        int const status = d.LoadFromXmlString(AKString(text), false, &line);
        if (!c.reads) {
            EXPECT_EQ(status, kAKErrorDictionaryXmlBadStructure) << c.dots << " " << c.arrays;
            EXPECT_EQ(line, 2) << c.dots << " " << c.arrays;
            EXPECT_TRUE(d.IsEmpty());
            continue;
        }
        ASSERT_EQ(status, 0) << c.dots << " " << c.arrays;
        AKString written;
        // What was accepted has to print and load once more, with the key path now written out as
        // nested "dict" elements. A reader that didn't count path levels would accept here what it
        // then refuses.
        ASSERT_EQ(d.SaveToXmlString(&written, false), 0);
        AKDictionary back;
        EXPECT_EQ(back.LoadFromXmlString(written, false), 0) << c.dots << " " << c.arrays;
        EXPECT_TRUE(back.IsEqual(d));
    }
}

TEST(AKXmlPlistReader, LargeFlatDocumentReads)
{
    AKDictionary d;
    for (int i = 0; i < 5000; ++i) {
        char key[16];
        // Five digits with leading zeros give all keys the same length; with the "k" and the
        // terminator they need 7 of the 16 bytes.
        std::snprintf(key, sizeof(key), "k%05d", i);
        d.SetValue(key, Arr({Int(i), Str("v")}));
    }
    AKString text;
    ASSERT_EQ(d.SaveToXmlString(&text, true), 0);
    AKDictionary back;
    ASSERT_EQ(back.LoadFromXmlString(text, true), 0);
    EXPECT_TRUE(back.IsEqual(d));
}

// A large text is parsed on a thread of its own, first without the
// library's line count: a fault near its end is still told once, with the
// line where it stands.
TEST(AKXmlPlistReader, FaultsFarIntoALargeDocumentAreToldOnceWithTheirLine)
{
    AKDictionary d;
    // Each entry prints as five lines: key, start of the array, integer, string and end of the
    // array. A thousand of them make about 5000 lines, and the faults go into the last entry.
    for (int i = 0; i < 1000; ++i) {
        char key[16];
        std::snprintf(key, sizeof(key), "k%05d", i);
        d.SetValue(key, Arr({Int(i), Str("v")}));
    }
    AKString saved;
    ASSERT_EQ(d.SaveToXmlString(&saved, true), 0);
    // The last place where "from" occurs in the saved text is replaced by "to".
    struct Fault {
        char const* what;
        char const* from;
        char const* to;
        int status;
    } const faults[] = {
        {"unknown element", "<string>v</string>", "<date />", kAKErrorDictionaryXmlUnknownType},
        {"real that does not parse", "<integer>999</integer>", "<real>x</real>", kAKErrorDictionaryXmlBadStructure},
        {"end tag of another element", "</array>", "</arrax>", kAKErrorDictionaryXmlCantRead},
    };
    for (Fault const& fault : faults) {
        SCOPED_TRACE(fault.what);
        std::string text = saved.StdString();
        std::string::size_type const at = text.rfind(fault.from);
        ASSERT_NE(at, std::string::npos);
        // Neither text holds a line break, so the lines after the fault keep their numbers, and
        // the offset still marks its start.
        text.replace(at, std::strlen(fault.from), fault.to);
        // The library's own row for its errors, else the line of the element.
        TiXmlDocument reference;
        reference.Parse(text.c_str());
        // The line is 1 plus the line breaks before the fault. For the wrong end tag TinyXML's own
        // row is taken, since the parser decides where it notices the error.
        int const expected = fault.status == kAKErrorDictionaryXmlCantRead
                                 ? reference.ErrorRow()
                                 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
        // Makes sure that the fault really lies far into the text; otherwise the test would say
        // nothing about large documents.
        ASSERT_GT(expected, 4000);

        AKDictionary back;
        int line = -1;
        LogCapture log;
        EXPECT_EQ(back.LoadFromXmlString(AKString(text), true, &line), fault.status);
        EXPECT_EQ(line, expected);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("line " + std::to_string(expected)), std::string::npos) << log.Lines()[0];
        EXPECT_TRUE(back.IsEmpty());
    }
}

TEST(AKXmlPlistReader, ErrorLineBelongsToTheReadingThread)
{
    // Loads the same faulty text up to 200 times and stops at the first wrong status or line. A
    // line kept in one place for all threads would sooner or later show up in the wrong one.
    auto readLoop = [](std::string const& text, int expectedLine, bool* ok) {
        for (int i = 0; i < 200 && *ok; ++i) {
            AKDictionary d;
            int line = -1;
            *ok = d.LoadFromXmlString(AKString(text), false, &line) == kAKErrorDictionaryXmlUnknownType &&
                  line == expectedLine;
        }
    };
    // Each thread writes just its own flag, and both are read after the joins.
    bool firstOk = true;
    bool secondOk = true;
    std::thread first(readLoop, std::string("<dict>\n<key>a</key>\n<date/>\n</dict>"), 3, &firstOk);
    std::thread second(readLoop, std::string("<dict>\n\n\n\n\n<key>a</key>\n<date/>\n</dict>"), 7, &secondOk);
    first.join();
    second.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
}

// --- Round trips ---

TEST(AKXmlPlistRoundTrip, EveryKindNestedTwoLevelsReadsBackEqual)
{
    AKDictionary const original = EveryKind();
    for (bool plist : {true, false}) {
        SCOPED_TRACE(plist);
        std::string text = SaveText(original, plist);
        AKDictionary back;
        int line = -1;
        ASSERT_EQ(back.LoadFromXmlString(AKString(text), plist, &line), 0);
        EXPECT_EQ(line, 0);
        EXPECT_TRUE(back.IsEqual(original));
        // Printing again must give the same bytes, which also catches a difference that IsEqual
        // would let through.
        EXPECT_EQ(SaveText(back, plist), text);
    }
}

TEST(AKXmlPlistRoundTrip, EqualDictionariesGiveIdenticalBytes)
{
    // The same pairs go in from opposite ends. Equal text shows that the order of the print comes
    // from the keys and not from the order of insertion.
    AKDictionary a;
    a.SetValue("z", Int(1));
    a.SetValue("A.b", Str("x"));
    a.SetValue("_", Bool(true));
    AKDictionary b;
    b.SetValue("_", Bool(true));
    b.SetValue("A.b", Str("x"));
    b.SetValue("z", Int(1));
    ASSERT_TRUE(a.IsEqual(b));
    EXPECT_EQ(SaveText(a), SaveText(b));
    EXPECT_EQ(SaveText(a, false), SaveText(b, false));
}

TEST(AKXmlPlistRoundTrip, StringsSurviveEscapingButNotOuterOrDoubledSpaces)
{
    struct Case {
        std::string written;
        std::string read;
    };
    // Plain spaces are written as they are and condensed on reading: outer ones go and a run
    // inside becomes one. Tabs and line breaks are written as references and so keep their place
    // between other characters.
    std::vector<Case> const cases = {
        {"line\nfeed\tand tab", "line\nfeed\tand tab"},
        {"  a  b ", "a b"},
        {"<&>\"'", "<&>\"'"},
        {"a\r\nb", "a\r\nb"},
        {"\r\n", ""},                                  // white space alone, even written as references, is no text
        {"&#x41; &#xZZ &amp;", "&#x41; &#xZZ &amp;"},  // references in the text stay text
        {"\x80\xA5\xFF", "\x80\xA5\xFF"},              // Mac Roman through UTF-8
        {"", ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.written);
        AKDictionary d;
        d.SetValue("s", Str(c.written));
        AKDictionary back;
        ASSERT_EQ(back.LoadFromXmlString(AKString(SaveText(d)), true), 0);
        EXPECT_TRUE(back.GetValue("s").IsEqual(Str(c.read)));
    }
}

// A real reads back as the very double written: a zone edge one sample
// off a second, a source offset, a loop window or a speed moved by a
// rounding would play other samples after the document is opened again.
// Files written with six decimals still read as they were written.
TEST(AKXmlPlistRoundTrip, RealsReadBackAsTheSameDouble)
{
    // Among them are negative zero, the largest double and the smallest normal and denormal ones,
    // where a loss of sign, range or digits would show first.
    double const reals[] = {0.1234567,
                            1e-7,
                            -0.0,
                            2.0 + 1.0 / 48000.0,
                            1.0 / 3.0,
                            19.999979166666667,
                            -2.5e10,
                            1e300,
                            -std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min()};
    for (double const real : reals) {
        SCOPED_TRACE(real);
        AKDictionary d;
        d.SetValue("r", Real(real));
        AKDictionary back;
        ASSERT_EQ(back.LoadFromXmlString(AKString(SaveText(d)), true), 0);
        // Starts as NaN, which is not in the list, so a value that was never filled in can't pass.
        double read = NAN;
        ASSERT_TRUE(back.GetValue("r").GetasFloat(&read, false));
        // Compares the bytes because == takes -0.0 and 0.0 for equal.
        EXPECT_EQ(std::memcmp(&read, &real, sizeof(real)), 0) << "read back as " << read;
    }

    AKDictionary old;
    ASSERT_EQ(old.LoadFromXmlString(AKString("<dict><key>a</key><real>0.123457</real>"
                                             "<key>b</key><real>-25000000000.000000</real></dict>"),
                                    false),
              0);
    EXPECT_TRUE(old.GetValue("a").IsEqual(Real(0.123457)));
    EXPECT_TRUE(old.GetValue("b").IsEqual(Real(-2.5e10)));
}

// A real's text reads as the C library's reader reads it, bit for bit:
// plain decimal texts take a shorter way, every other text the library's.
TEST(AKXmlPlistReader, RealTextsReadAsTheCLibraryReadsThem)
{
    std::string const longText = "0." + std::string(70, '1');  // past the library reader's 63 characters
    // Covers numbers too large or too small for a double, exponents without digits, hexadecimal
    // numbers, signs, a missing leading zero and trailing characters. The expected values come
    // from the C library at run time, so none are written here.
    char const* const texts[] = {"0",
                                 "-0",
                                 "1",
                                 "0.1",
                                 "1e-07",
                                 "-2.5e+10",
                                 "2.0000208333333334",
                                 "19.999979166666667",
                                 "123456789012345678901234567890",
                                 "2.2250738585072011e-308",
                                 "4.9406564584124654e-324",
                                 "1e-400",
                                 "1e400",
                                 "-1e400",
                                 "1.7976931348623159e308",
                                 longText.c_str(),
                                 "1.5e3x",
                                 "1e",
                                 "1e+",
                                 "0x1p3",
                                 "+2",
                                 ".5",
                                 "-.5",
                                 "nan",
                                 "-inf"};
    for (char const* text : texts) {
        SCOPED_TRACE(text);
        double expected = 0.0;
        // Every text has to give a number by this way too; one that doesn't would leave nothing to
        // compare with.
        ASSERT_EQ(strScanfAsDot(text, "%lf", &expected), 1);
        AKDictionary d;
        ASSERT_EQ(
            d.LoadFromXmlString(AKString(PlistAround(std::string("<key>r</key><real>") + text + "</real>\n")), true),
            0);
        double read = 0.0;
        ASSERT_TRUE(d.GetValue("r").GetasFloat(&read, false));
        // The bits of a NaN aren't compared, just that both are one. All other values must match
        // bit for bit, the sign of zero included.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(read));
        else
            EXPECT_EQ(std::memcmp(&read, &expected, sizeof(read)), 0) << "read " << read << ", expected " << expected;
    }
}

// --- Base64 ---

TEST(AKBase64, EncodingAndDecodingTables)
{
    // One byte gives two characters and two '=', two bytes give three and one '=', three bytes
    // fill a group. For "A", 0x41, the six-bit groups are 010000 and 010000 after filling up with
    // zeros, which is "QQ==".
    std::vector<std::pair<std::string, std::string>> const encodings = {
        {"", ""},
        {"A", "QQ=="},
        {"AB", "QUI="},
        {"ABC", "QUJD"},
        {"ABCD", "QUJDRA=="},
        {std::string("\x00\xFF\xFE", 3), "AP/+"},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto const& e : encodings) {
        SCOPED_TRACE(e.second);
        EXPECT_EQ(Encoded(e.first), e.second);
        EXPECT_EQ(Decoded(e.second), e.first);
    }

    // Characters outside the alphabet are skipped, '=' among them, wherever they stand. A lone "Q"
    // carries six bits and gives no byte. In "QQ==QQ==" the four Q join into 24 bits, which are 41
    // 04 10, so padding doesn't end the text.
    std::vector<std::pair<std::string, std::string>> const decodings = {
        {"QU JD", "ABC"},    {"QUJD=", "ABC"}, {"=", ""},        {"Q", ""},
        {"QUJ\nD\n", "ABC"}, {"Q=Q==", "A"},   {"!@#QUI", "AB"}, {"QQ==QQ==", std::string("A\x04\x10", 3)},
    };
    for (auto const& d : decodings) {
        SCOPED_TRACE(d.first);
        EXPECT_EQ(Decoded(d.first), d.second);
    }
}

TEST(AKBase64, EveryLengthAndByteRoundTrips)
{
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(Decoded(Encoded(bytes)), bytes) << "length " << i;
        // Every begun group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 =
        // 8.
        EXPECT_EQ(Encoded(bytes).size(), (bytes.size() + 2) / 3 * 4);
        // The factor 151 is odd, so 256 rounds in a row add 256 different bytes, and 300 rounds
        // bring in every value.
        bytes += static_cast<char>((i * 151 + 7) & 0xFF);
    }
    AKMemoryBlock empty;
    LowDecodeBinaryFromBase64("", 0, &empty);
    EXPECT_TRUE(empty.IsEmpty());
    // Decoding nothing gives a block without memory, not one of size 0 that points somewhere.
    EXPECT_EQ(empty.Data(), nullptr);
}

// --- Files and streams ---

TEST_F(XmlFileTest, SaveAndLoadFile)
{
    AKDictionary const original = EveryKind();
    std::string const path = Path("prefs.xml");
    Write(path, "an older and much longer content that must disappear entirely");
    // Mode 0640 is unlike what a new file usually gets, so it shows whether the save keeps the
    // mode of the file it replaces.
    chmod(path.c_str(), 0640);

    ASSERT_EQ(original.SaveToXmlFile(AKFilePath(path), true), 0);
    EXPECT_EQ(Content(path), SaveText(original));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask leaves the permission bits and drops the bits for the kind of file.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // One entry alone: the save left no temporary file next to its target.
    EXPECT_EQ(Entries(), std::vector<std::string>{"prefs.xml"});

    AKDictionary back;
    int line = -1;
    ASSERT_EQ(back.LoadFromXmlFile(AKFilePath(path), true, &line), 0);
    EXPECT_EQ(line, 0);
    EXPECT_TRUE(back.IsEqual(original));

    // A file read with the message naming its path.
    Write(path, "<dict>\n<key>a</key>\n<oops/>\n");
    LogCapture log;
    // The "dict" is never closed, so the parser's error comes first and the unknown element isn't
    // reported.
    EXPECT_EQ(back.LoadFromXmlFile(AKFilePath(path), false, &line), kAKErrorDictionaryXmlCantRead);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("Can't read the Xml-file \"" + path + "\" (error at line "), std::string::npos);
}

TEST_F(XmlFileTest, FailedSaveLeavesThePreviousFileIntact)
{
    std::string const path = Path("doc.xml");
    std::string const previous = SaveText(EveryKind());
    Write(path, previous);

    // A value without an element: nothing is written.
    AKDictionary bad = EveryKind();
    // The key path puts the value without a type inside the existing "Middle" dictionary, among
    // values that can be written.
    bad.SetValue("Middle.Broken", AKValue());
    {
        LogCapture log;
        EXPECT_EQ(bad.SaveToXmlFile(AKFilePath(path), true), kAKErrorDictionaryXmlUnknownType);
        EXPECT_EQ(log.Lines(), Only(ErrorLine(kAKErrorDictionaryXmlUnknownType, "kAKErrorDictionaryXmlUnknownType",
                                              "Unknown type <enum 0> in Xml-file at line -1")));
    }
    EXPECT_EQ(Content(path), previous);

    // Targets that cannot be written: a missing folder, a folder that is a
    // file, a target that is a folder.
    mkdir(Path("folder").c_str(), 0755);
    AKDictionary good = EveryKind();
    for (std::string target : {Path("missing/doc.xml"), path + "/doc.xml", Path("folder")}) {
        SCOPED_TRACE(target);
        LogCapture log;
        EXPECT_EQ(good.SaveToXmlFile(AKFilePath(target), true), kAKErrorDictionaryXmlCantWrite);
        // An ASSERT, because back() must not be called on an empty list.
        ASSERT_FALSE(log.Lines().empty());
        // Just the last line is compared, as other messages may come before the one of the save
        // itself.
        EXPECT_EQ(log.Lines().back(), ErrorLine(kAKErrorDictionaryXmlCantWrite, "kAKErrorDictionaryXmlCantWrite",
                                                "Can't write the Xml-file \"" + target + "\""));
    }
    EXPECT_EQ(Content(path), previous);
    struct stat info;
    // A save that first removed its target would have taken the empty folder away.
    EXPECT_EQ(stat(Path("folder").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The folder is removed before the entries are compared, so that the list shows whether a
    // failed save left anything else behind.
    rmdir(Path("folder").c_str());
    EXPECT_EQ(Entries(), std::vector<std::string>{"doc.xml"});
}

TEST_F(XmlFileTest, OpenedStreamsAreWrittenFromTheirStartAndCutToTheText)
{
    AKDictionary d;
    d.SetValue("a", Int(1));
    std::string const text = SaveText(d);
    // As long as the text and 64 bytes more: a save that wrote over the start without cutting
    // would leave the 64 '#' at the end.
    std::string const longer = std::string(text.size(), '-') + std::string(64, '#');

    // Nothing of a longer previous content is left after the text.
    AKFile stream(kAKFileModeMemoryStream);
    ASSERT_EQ(stream.CreateForReadWrite(), 0);
    // Leaves the position at the end of the content, so the save has to go back to the start by
    // itself.
    ASSERT_EQ(stream.Write(longer.data(), longer.size()), 0);
    ASSERT_EQ(d.SaveToOpenedXmlFile(stream, true), 0);
    AKMemoryBlock bytes;
    ASSERT_EQ(stream.GetMemoryStreamDataBlock(&bytes), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(bytes.Data()), bytes.Size()), text);

    std::string const path = Path("opened.xml");
    Write(path, longer);
    {
        // With round brackets this line would declare a function named "file"; the braces make it
        // an object. The block ends its life before the content is read back.
        AKFile file{AKFilePath(path)};
        ASSERT_EQ(file.OpenForReadWrite(), 0);
        // Moved to the end for the same reason as with the memory stream: text added there would
        // leave the old content in front.
        ASSERT_EQ(file.Seek(0, kAKFileWhenceEnd), 0);
        ASSERT_EQ(d.SaveToOpenedXmlFile(file, true), 0);
    }
    EXPECT_EQ(Content(path), text);

    // Not open for writing: the file layer's code.
    AKFile closed(kAKFileModeMemoryStream);
    {
        LogCapture log;
        EXPECT_EQ(d.SaveToOpenedXmlFile(closed, true), kAKErrorFileNotOpened);
        EXPECT_EQ(log.Lines().size(), 1u);
    }

    // A write that fails is reported, never taken for success.
    AKFile full(AKFilePath("/dev/full"));
    // On Linux this device can be opened like a file, but every write to it fails for want of
    // space.
    if (full.OpenForReadWrite() != 0)
        ORVEL_SKIP_FOR_ENVIRONMENT() << "no /dev/full";
    LogCapture log;
    EXPECT_EQ(d.SaveToOpenedXmlFile(full, true), kAKErrorDictionaryXmlCantWrite);
    // Two lines, unlike the single one for the stream that wasn't open: the one of the save
    // itself, with the path, comes second.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[1], ErrorLine(kAKErrorDictionaryXmlCantWrite, "kAKErrorDictionaryXmlCantWrite",
                                        "Can't write the Xml-file \"/dev/full\""));
}

}  // namespace
