// The plain read of property lists against the read through the XML library:
// whatever the plain read takes, the library reads as the same values, and
// whatever it leaves, the library reads (or refuses) exactly as before.

#include "foundation/files/AKFile.h"
#include "foundation/system/AKLog.h"
#include "foundation/text/AKString.h"
#include "foundation/values/AKMemoryBlock.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValue.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/xml/internal/AKXmlPlistPlainRead.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedResources.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// One read of the text from a memory stream: its status, its line, what it
// logged and the values read, as their printed text and as their binary
// chunk (which tells -0 from 0 and keeps a NaN's bits).
struct Read {
    // The status the load returned, compared as a number, so two reads that fail in different ways
    // don't pass for equal.
    int status = 0;
    int line = 0;
    std::string log;
    std::string text;
    std::string chunk;
};

// Sets the switch for the way of reading, loads the bytes from an opened memory stream, then turns
// what was loaded into text and chunk. The switch outlives this call, which is why it is set again
// before returning.
Read ReadWith(std::string const& bytes, bool plist, bool plain)
{
    AKXmlPlistUsePlainRead(plain);
    Read read;
    AKDictionary dictionary;
    {
        // The block ends the capture right after the load, so that messages of the two saves below
        // don't get into the compared log.
        LogCapture capture;
        AKFile file(bytes.data(), static_cast<unsigned int>(bytes.size()));
        EXPECT_EQ(file.OpenForRead(), 0);
        read.status = dictionary.LoadFromOpenedXmlFile(file, plist, &read.line);
        for (std::string const& line : capture.Lines())
            read.log += line;
    }
    // Later calls, and other tests, expect the plain read to be on.
    AKXmlPlistUsePlainRead(true);
    AKString printed;
    // Printed without the wrapper whatever the text had, since only the values matter here. A
    // failed print leaves the text empty.
    if (dictionary.SaveToXmlString(&printed, false) == 0)
        read.text = printed.StdString();
    AKFile memory(kAKFileModeMemoryStream);
    AKMemoryBlock block;
    // The steps depend on each other from left to right: the stream has to exist before the
    // dictionary is written, and its block is taken only after a full write. If one fails, the
    // chunk stays empty.
    if (memory.CreateForReadWrite() == 0 && dictionary.WriteToFile(memory) == 0 &&
        memory.GetMemoryStreamDataBlock(&block) == 0)
        read.chunk.assign(reinterpret_cast<char const*>(block.Data()), block.Size());
    return read;
}

// The plain read takes the text (or leaves it), and both reads agree.
void ExpectSameReads(std::string const& bytes, bool plist, char const* what)
{
    SCOPED_TRACE(what);
    // The library's read is the reference. The second read falls back to the library for a text
    // the plain read leaves, so the two must agree for refused texts too, down to the logged
    // lines.
    Read const library = ReadWith(bytes, plist, false);
    Read const plain = ReadWith(bytes, plist, true);
    EXPECT_EQ(plain.status, library.status);
    EXPECT_EQ(plain.line, library.line);
    EXPECT_EQ(plain.log, library.log);
    EXPECT_EQ(plain.text, library.text);
    EXPECT_EQ(plain.chunk, library.chunk);
}

// Asks the plain read directly. ReadWith can't tell this, because after a fallback to the library
// its results look the same.
bool PlainReadTakes(std::string const& bytes, bool plist)
{
    AKDictionary dictionary;
    return AKXmlPlistReadPlain(bytes, plist, &dictionary);
}

std::string Plist(std::string const& pairs)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<plist version=\"1.0\">\n<dict>\n" + pairs +
           "</dict>\n</plist>\n";
}

// One text and the decision expected for it.
struct FormCase {
    char const* what;
    std::string text;
    // Whether the reader is told to expect the wrapper, which the text itself may or may not have.
    bool plist;
    bool plain;  // the plain read takes it
};

TEST(AKXmlPlistPlainRead, TakesThePlainFormAndLeavesTheRestToTheLibrary)
{
    // The data AAEC stands for the bytes 00 01 02. The nested values include an empty array, an
    // empty dictionary and an empty string, each as a single tag.
    std::string const every = "<key>b</key><true />\n<key>c</key><false/>\n<key>i</key><integer>-12</integer>\n"
                              "<key>r</key><real>0.1</real>\n<key>e</key><real>1e-07</real>\n"
                              "<key>s</key><string>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;</string>\n"
                              "<key>d</key><data>AAEC</data>\n<key>a</key><array><integer>1</integer><array/>"
                              "<dict/></array>\n<key>n</key><dict><key>x</key><string/></dict>\n";
    // Texts with a NUL byte are built with their length, 16 and 33 bytes, because a plain literal
    // would end at the NUL. The literal after \x1F is split so that the letter b isn't taken as a
    // further hex digit.
    std::vector<FormCase> const cases = {
        {"every kind as the program writes it", Plist(every), true, true},
        {"without the wrapper", "<dict>" + every + "</dict>", false, true},
        {"the wrapper without its version", "<plist><dict/></plist>", true, true},
        {"an older version in single quotes", "<plist version = '0.9' ><dict/></plist>", true, true},
        {"a byte-order mark and a document type",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist SYSTEM \"x.dtd\">"
         "<plist version=\"1.0\"><dict/></plist>",
         true, true},
        {"CR LF line breaks", "<dict>\r\n<key>s</key>\r\n<string>a\r\nb</string>\r\n</dict>\r\n", false, true},
        {"white space condensed, inner runs one space",
         Plist("<key> k </key><string> \t a \n\n b  c \r </string><key>w</key><string> \n </string>"), true, true},
        {"references to characters below 128, white space kept",
         Plist("<key>s</key><string>&#x0A;a&#x09;&#x41;&#x7F;&#x1;</string>"), true, true},
        {"a text of referenced white space alone is no text", Plist("<key>s</key><string> &#x20;&#x0A; </string>"),
         true, true},
        {"a NUL reference", Plist("<key>s</key><string>a&#x0;b</string>"), true, true},
        {"control characters copied",
         Plist("<key>s</key><string>a\x01\x1F"
               "b</string>"),
         true, true},
        {"UTF-8 converted to Mac Roman",
         Plist("<key>s</key><string>Caf\xC3\xA9 \xE2\x80\xA6 \xF0\x9F\x8E\xB5</string>"), true, true},
        {"invalid UTF-8 sequences copied as the library copies them",
         Plist("<key>s</key><string>\x80\xC3(\xC1\xBF</string>"), true, false},
        {"Latin-1 bytes without the declaration", "<dict><key>s</key><string>Caf\xE9 \xC3</string></dict>", false,
         true},
        {"key paths and a later pair winning",
         Plist("<key>G.F</key><integer>3</integer><key>x</key><true/><key>x</key><false/>"), true, true},
        {"lenient reals of older files", Plist("<key>r</key><real> 2.500000 </real><key>n</key><real>nan</real>"), true,
         true},
        {"a NUL byte after the root element", std::string("<dict/>\n\0garbage", 16), false, true},
        {"a comment", Plist("<!-- c --><key>a</key><true/>"), true, false},
        {"a CDATA section", Plist("<key>s</key><string><![CDATA[ a ]]></string>"), true, false},
        {"an attribute", Plist("<key>s</key><string id=\"1\">a</string>"), true, false},
        {"an unknown entity", Plist("<key>s</key><string>a &nbsp; b</string>"), true, false},
        {"a decimal reference", Plist("<key>s</key><string>&#65;</string>"), true, false},
        {"a reference above 127", Plist("<key>s</key><string>&#xE9;</string>"), true, false},
        {"a byte-order mark inside a text", Plist("<key>s</key><string>\xEF\xBB\xBFx</string>"), true, false},
        {"text between elements", Plist("<key>a</key>stray<true/>"), true, false},
        {"another declaration", "<?xml version=\"1.0\"?><dict/>", false, false},
        {"a wrapper of a later version", "<plist version=\"1.1\"><dict/></plist>", true, false},
        {"another attribute on the wrapper", "<plist version=\"1.0\" x=\"1\"><dict/></plist>", true, false},
        {"a second element after the top one", Plist("") + "<dict/>", true, false},
        {"text after the root element", "<dict/>trailing", false, false},
        {"an end tag with white space", "<dict><key>a</key><true/></dict >", false, false},
        {"an unknown element", Plist("<key>a</key><date/>"), true, false},
        {"a key without a value", Plist("<key>a</key>"), true, false},
        {"an empty key", Plist("<key></key><true/>"), true, false},
        {"an invalid key", Plist("<key>a..b</key><true/>"), true, false},
        {"a number that does not parse", Plist("<key>i</key><integer>x12</integer>"), true, false},
        {"a key in a value's place", Plist("<key>a</key><key>b</key>"), true, false},
        {"an element not closed", "<dict><key>a</key><true/>", false, false},
        {"a NUL byte inside", std::string("<dict><key>a</key>\0<true/></dict>", 33), false, false},
        {"the wrapper where none is expected", "<plist><dict/></plist>", false, false},
        {"no wrapper where one is expected", "<dict/>", true, false},
        {"the empty text", "", true, false},
    };
    for (FormCase const& c : cases) {
        // Pins the decision itself: a plain read that left everything to the library would still
        // pass the comparison below.
        EXPECT_EQ(PlainReadTakes(c.text, c.plist), c.plain) << c.what;
        ExpectSameReads(c.text, c.plist, c.what);
    }
}

// Values nested up to the binary form's limit are read; one level more is
// the library's error, with its line.
TEST(AKXmlPlistPlainRead, NestingLimitIsTheLibrarys)
{
    // Without the dotted key, the text holds the top "dict", levels - 1 more below it and the
    // empty array under "z". So 255 gives 256 nested containers, which is the limit, and 256 gives
    // 257.
    for (unsigned int const levels : {255u, 256u}) {
        for (bool const dottedKey : {false, true}) {
            std::string text = "<dict>";
            std::string close = "</dict>";
            for (unsigned int level = 1; level < levels; ++level) {
                text += dottedKey && level == 1 ? "<key>a.b</key><array>" : "<key>a</key><dict>";
                // End tags are put in front of those gathered so far, so that the innermost
                // element is closed first.
                close = (dottedKey && level == 1 ? "</array>" : "</dict>") + close;
            }
            text += "<key>z</key><array/>" + close;
            SCOPED_TRACE(std::to_string(levels) + (dottedKey ? " with a dotted key" : ""));
            EXPECT_EQ(PlainReadTakes(text, false), levels == 255 && !dottedKey);
            ExpectSameReads(text, false, "nested");
        }
    }
}

// Full paths of the entries, folders included, in the order the system gives them. Names with a
// leading dot are left out, which also drops "." and "..".
std::vector<std::string> FilesIn(std::string const& folder)
{
    std::vector<std::string> paths;
    // A path that isn't a folder can't be opened here and gives an empty list, so a single file
    // lying beside the folders of the corpus is passed over.
    if (DIR* const dir = opendir(folder.c_str())) {
        while (dirent const* entry = readdir(dir)) {
            if (entry->d_name[0] != '.')
                paths.push_back(folder + "/" + entry->d_name);
        }
        closedir(dir);
    }
    return paths;
}

// Binary mode keeps the CR LF breaks and other bytes as they are on disk. A file that can't be
// opened gives an empty text.
std::string FileBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every seed of the readers of property lists (documents, preferences,
// players, appearances, brushes) reads the same both ways.
TEST(AKXmlPlistPlainRead, SeedFilesReadTheSameBothWays)
{
    // The corpus has one folder for each reader with its seeds inside, hence the two nested loops.
    std::string const corpus = TestDataFolder() + "/../fuzz/corpus";
    unsigned int files = 0;
    unsigned int taken = 0;
    for (std::string const& reader : FilesIn(corpus)) {
        for (std::string const& path : FilesIn(reader)) {
            std::string const bytes = FileBytes(path);
            // Files over 1 MiB (1048576 bytes) are left out, since each file that stays is loaded
            // six times: three times for each setting of the wrapper.
            if (bytes.size() > (1u << 20))
                continue;
            ++files;
            // A seed fits at most one of the two settings; with the other it checks that both ways
            // refuse it alike.
            for (bool const plist : {true, false}) {
                taken += PlainReadTakes(bytes, plist) ? 1 : 0;
                ExpectSameReads(bytes, plist, path.c_str());
            }
        }
    }
    // If the corpus isn't found, the loops run over nothing and compare nothing; these lower
    // bounds make that a failure.
    EXPECT_GT(files, 100u);
    EXPECT_GT(taken, 5u);
}

// Bytes changed, dropped or added at random places of a text in the plain
// form: whatever the plain read takes still reads as the library reads it.
TEST(AKXmlPlistPlainRead, DamagedTextsReadTheSameBothWays)
{
    std::string const original =
        Plist("<key>Name</key>\n<string>Caf\xC3\xA9 &amp; &#x0A;co</string>\n<key>Objects</key>\n<array>\n"
              "<dict>\n<key>Class.Sub</key>\n<string>seq</string>\n<key>Gain</key>\n<real>-1.5</real>\n"
              "<key>On</key>\n<true />\n<key>Ids</key>\n<array><integer>1</integer><integer>2</integer></array>\n"
              "<key>Blob</key>\n<data>AAEC/w==</data>\n</dict>\n</array>\n");
    // Mostly bytes that mean something in markup, in references or as white space, with parts of
    // UTF-8 sequences. The NUL is added apart because the literal would end at it.
    std::string const alphabet = std::string("<>/&;#x \n\r\t\"'=!?-[]0aAkeyrl.\xC3\xA9\xEF\x80") + '\0';
    // A fixed seed gives the same damaged texts on every run, so a failing round can be repeated.
    std::mt19937 random(20261216);
    unsigned int taken = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = original;
        int const changes = random() % 4 == 0 ? 2 : 1;
        for (int change = 0; change < changes; ++change) {
            // Most changes fall in the texts of elements, where the plain
            // read keeps going and must condense and decode as the library.
            std::vector<size_t> inText;
            // Collects the places between a '>' and the next '<', white space between tags
            // included. The list is made anew for each change, as the change before may have moved
            // or added brackets.
            for (size_t at = 0, open = 0; at < text.size(); ++at) {
                if (text[at] == '<' || text[at] == '>')
                    open = text[at] == '>';
                else if (open != 0)
                    inText.push_back(at);
            }
            // Three of four changes go to these places, the fourth anywhere. With no such place
            // left the whole text is used, which can't be empty after one earlier change of at
            // most four bytes.
            size_t const at =
                random() % 4 != 0 && !inText.empty() ? inText[random() % inText.size()] : random() % text.size();
            char const byte = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0:
                text[at] = byte;
                break;
            case 1:
                // Drops one to four bytes; near the end of the text erase takes just what is left.
                text.erase(at, 1 + random() % 4);
                break;
            default:
                text.insert(at, 1, byte);
                break;
            }
        }
        taken += PlainReadTakes(text, true) ? 1 : 0;
        ExpectSameReads(text, true, text.c_str());
        // Stops at the first round that fails, whose text the trace has printed, instead of
        // repeating the report for thousands of others.
        if (::testing::Test::HasFailure())
            return;
    }
    // The damage left many texts in the plain form, and took many out of it.
    EXPECT_GT(taken, 300u) << taken;
    // The two bounds are a tenth and nine tenths of the 3000 rounds. Outside them the damage would
    // be testing nearly one outcome alone.
    EXPECT_LT(taken, 2700u) << taken;
}

}  // namespace
