// Paths keep every name the file system holds: the engine's path text, the
// system calls made with it, the walk that finds names, and the binary and
// XML stores that keep paths.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/files/AKFile.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValue.h"

namespace fs = std::filesystem;

namespace {

struct NameCase {
    char const* label;
    std::string system;  // the file system's bytes
    std::string engine;  // the engine path text they give
};

// Every kind of character a name holds, and the bytes that are no UTF-8.
std::vector<NameCase> const& NameCases()
{
    static std::vector<NameCase> const cases = {
        {"ascii", "/a/b c.wav", "/a/b c.wav"},
        {"latin kept in Mac Roman", "/caf\xC3\xA9/na\xC3\xAFve.wav", "/caf\x8E/na\x95ve.wav"},
        {"polish",
         "/\xC5\x81\xC3\xB3"
         "d\xC5\xBA.wav",
         "/\xF0"
         "141;\x97"
         "d\xF0"
         "17A;.wav"},
        {"cjk", "/\xE4\xB8\x80.wav",
         "/\xF0"
         "4E00;.wav"},
        {"emoji past U+FFFF", "/\xF0\x9F\x8E\xB5.wav",
         "/\xF0"
         "1F3B5;.wav"},
        {"music sign", "/\xE2\x99\xAB.wav",
         "/\xF0"
         "266B;.wav"},
        {"the introducer's own character",
         "/\xEF\xA3\xBF"
         "41;.wav",
         "/\xF0"
         "F8FF;41;.wav"},
        {"invalid bytes", "/bad\xFF\xC3.wav", "/bad\xF0%FF\xF0%C3.wav"},
        {"overlong slash",
         "/a\xC0\xAF"
         "b",
         "/a\xF0%C0\xF0%AF"
         "b"},
        {"surrogate bytes", "/\xED\xA0\x80", "/\xF0%ED\xF0%A0\xF0%80"},
        {"backslash and controls", "/a\\b\x01\x7F",
         "/a\xF0"
         "5C;b\xF0"
         "1;\xF0"
         "7F;"},
        {"slash boundaries", "/\xE2\x99\xAB/\xE2\x99\xAB/",
         "/\xF0"
         "266B;/\xF0"
         "266B;/"},
    };
    return cases;
}

std::string ShownBytes(std::string const& text)
{
    std::string out;
    for (unsigned char c : text) {
        char hex[4];
        snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7F ? "%c" : "\\%02X", c);
        out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : hex;
    }
    return out;
}

TEST(AKFileSystemText, EveryNameCrossesIntoPathTextAndBack)
{
    for (NameCase const& row : NameCases()) {
        SCOPED_TRACE(row.label);
        AKString const engine = AKEnginePathTextFromSystemText(row.system);
        EXPECT_EQ(ShownBytes(engine.StdString()), ShownBytes(row.engine));
        EXPECT_EQ(ShownBytes(AKSystemTextFromEnginePathText(engine)), ShownBytes(row.system));
        // Paths built from the text keep it: no backslash or control is left
        // for the path rules to rewrite.
        AKFilePath const path(engine);
        EXPECT_EQ(ShownBytes(path.String().StdString()), ShownBytes(row.engine));
    }
}

TEST(AKFileSystemText, TextWithoutEscapesReadsAsMacRoman)
{
    // A lone introducer, or one that starts no escape, is the character
    // Mac Roman gives that byte; so is every other byte.
    struct {
        std::string engine, system;
    } const rows[] = {
        {"\xF0", "\xEF\xA3\xBF"},
        {"a\xF0;", "a\xEF\xA3\xBF;"},
        {"\xF0"
         "110000;",
         "\xEF\xA3\xBF"
         "110000;"},  // past Unicode
        {"\xF0"
         "D800;",
         "\xEF\xA3\xBF"
         "D800;"},  // a surrogate
        {"\xF0"
         "0;",
         "\xEF\xA3\xBF"
         "0;"},  // NUL is no character of a name
        {"\xF0"
         "1234567;",
         "\xEF\xA3\xBF"
         "1234567;"},  // seven digits
        {"\xF0%G0", "\xEF\xA3\xBF%G0"},
        {"\xF0%F", "\xEF\xA3\xBF%F"},
        {"\xF0"
         "266b;",
         "\xE2\x99\xAB"},  // lower-case digits still name it
        {"caf\x8E", "caf\xC3\xA9"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(ShownBytes(row.engine));
        EXPECT_EQ(ShownBytes(AKSystemTextFromEnginePathText(AKString(row.engine))), ShownBytes(row.system));
    }
}

TEST(AKFileSystemText, DisplayUnitsShowTheNamesCharacters)
{
    AKUniChars const units = AKDisplayUniCharsOfEngineText(AKString("\xF0"
                                                                    "141;\x97"
                                                                    "d \xF0"
                                                                    "1F3B5;\xF0%FF\xF0"));
    std::vector<unsigned short> const expected = {0x141, 0xF3, 'd', ' ', 0xD83C, 0xDFB5, 0xFFFD, 0xF8FF};
    EXPECT_EQ(std::vector<unsigned short>(units.Data(), units.Data() + units.Count()), expected);
}

// A scratch folder holding one file per name, each with its own content.
class AKFileSystemTextOnDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/akpathtext_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mRoot = pattern;
        for (NameCase const& row : NameCases()) {
            std::string name = row.system.substr(row.system.rfind('/', row.system.size() - 2) + 1);
            if (name.back() == '/' || name.find('\\') != std::string::npos)
                continue;
            mNames.push_back(name);
        }
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }

    static bool Collect(AKFilePath const& path, void* data)
    {
        static_cast<std::vector<AKFilePath>*>(data)->push_back(path);
        return true;
    }

    std::string mRoot;
    std::vector<std::string> mNames;
};

TEST_F(AKFileSystemTextOnDisk, WalkedNamesOpenTheirOwnFiles)
{
    for (std::string const& name : mNames)
        std::ofstream(mRoot + "/" + name, std::ios::binary) << "content of " << ShownBytes(name);

    std::vector<AKFilePath> found;
    ASSERT_EQ(AKFileUtils::ParseDirectory(AKEnginePathTextFromSystemText(mRoot + "/"), false, &Collect, &found), 0);
    ASSERT_EQ(found.size(), mNames.size());
    for (AKFilePath const& path : found) {
        std::string const system = AKSystemTextFromEnginePathText(path.String());
        std::string const name = system.substr(system.rfind('/') + 1);
        SCOPED_TRACE(ShownBytes(name));
        EXPECT_NE(std::find(mNames.begin(), mNames.end(), name), mNames.end());
        EXPECT_TRUE(AKFileUtils::FileExists(path));
        AKString content;
        ASSERT_EQ(AKFileLoadContentToString(path, &content), 0);
        EXPECT_EQ(content.StdString(), "content of " + ShownBytes(name));
    }
}

TEST_F(AKFileSystemTextOnDisk, FilesMadeThroughPathsCarryTheRealName)
{
    for (std::string const& name : mNames) {
        SCOPED_TRACE(ShownBytes(name));
        AKFilePath const path(AKEnginePathTextFromSystemText(mRoot + "/" + name));
        ASSERT_EQ(AKFileSaveContentOfString(path, AKString("x")), 0);
        EXPECT_TRUE(fs::exists(mRoot + "/" + name));
        EXPECT_TRUE(AKFileUtils::RemoveFile(path));
        EXPECT_FALSE(fs::exists(mRoot + "/" + name));
    }
}

TEST_F(AKFileSystemTextOnDisk, StoredPathsKeepEveryName)
{
    // The binary and XML dictionary files keep paths the way documents and
    // the preferences' recent list do.
    AKDictionary stored;
    for (size_t i = 0; i < mNames.size(); ++i) {
        AKValue value;
        AKFilePath(AKEnginePathTextFromSystemText(mRoot + "/" + mNames[i])).WriteToValue(&value);
        ASSERT_EQ(stored.SetValue(AKString("p" + std::to_string(i)), value), 0);
    }
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "binary");
        AKFilePath const file(AKEnginePathTextFromSystemText(mRoot + (xml ? "/store.plist" : "/store.bin")));
        ASSERT_EQ(xml ? stored.SaveToXmlFile(file, true) : stored.SaveToBinFile(file), 0);
        AKDictionary loaded;
        ASSERT_EQ(xml ? loaded.LoadFromXmlFile(file, true) : loaded.LoadFromBinFile(file), 0);
        for (size_t i = 0; i < mNames.size(); ++i) {
            AKFilePath path;
            ASSERT_TRUE(path.ReadFromValue(loaded.GetValue(AKString("p" + std::to_string(i))), false));
            EXPECT_EQ(ShownBytes(AKSystemTextFromEnginePathText(path.String())), ShownBytes(mRoot + "/" + mNames[i]));
        }
    }
}

// A name cut to a number of characters keeps whole characters only: a
// letter held as an escape is kept whole or left out, never cut inside.
TEST(AKFileSystemText, ACutNeverSplitsACharacter)
{
    // "Łódź 音 ♫": Ł, ź, 音 and ♫ are escapes, ó is one Mac Roman byte.
    std::string const name = "\xC5\x81\xC3\xB3"
                             "d\xC5\xBA \xE9\x9F\xB3 \xE2\x99\xAB";
    std::string const invalid = "d\xF0\xE9-lat";
    struct Case {
        std::string given;  // system text
        unsigned int max;
        std::string kept;  // system text
    };
    Case const cases[] = {
        {name, 64, name},
        {name, 8, name},
        {name, 7, name.substr(0, name.size() - 3)},  // "Łódź 音 "
        {name, 1, "\xC5\x81"},
        {name, 0, ""},
        {invalid, 2, "d\xF0"},  // a byte escape is one character too
        {invalid, 3, "d\xF0\xE9"},
        {std::string(70, 'x'), 64, std::string(64, 'x')},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.given + " " + std::to_string(c.max));
        AKString const cut = AKEnginePathTextCutToCharacters(AKEnginePathTextFromSystemText(c.given), c.max);
        EXPECT_EQ(AKSystemTextFromEnginePathText(cut), c.kept);
    }
    // An introducer that starts no escape is one character of its own.
    AKString const lone("a\xF0"
                        "zz");
    EXPECT_EQ(AKEnginePathTextCutToCharacters(lone, 2).StdString(), "a\xF0");
}

}  // namespace
