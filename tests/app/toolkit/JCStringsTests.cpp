#include "app/toolkit/JCStrings.h"

#include "foundation/files/AKFileSystemText.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

struct TextCase {
    char const* utf8;
    char const* engine;  // Mac Roman bytes
};

TEST(JCStrings, ToolkitTextBecomesMacRomanAndBack)
{
    TextCase const cases[] = {
        {"", ""},
        {"plain ASCII", "plain ASCII"},
        {"Caf\xC3\xA9", "Caf\x8E"},              // e acute
        {"\xE2\x82\xAC 5", "\xDB 5"},            // euro sign
        {"\xE2\x80\xA0x\xC3\xBC", "\xA0x\x9F"},  // dagger, u umlaut
    };
    for (TextCase const& c : cases) {
        juce::String const text = juce::String::fromUTF8(c.utf8);
        EXPECT_EQ(JC2AKString(text).StdString(), std::string(c.engine)) << c.utf8;
        EXPECT_EQ(AK2JCString(AKString(c.engine)), text) << c.utf8;
    }
}

TEST(JCStrings, CharactersMacRomanLacksBecomeQuestionMarks)
{
    // A CJK character and an emoji have no Mac Roman form.
    juce::String const text = juce::String::fromUTF8("a\xE4\xB8\xAD"
                                                     "b\xF0\x9F\x8E\xB5"
                                                     "c");
    EXPECT_EQ(JC2AKString(text).StdString(), "a?b?c");
}

TEST(JCStrings, EveryHighMacRomanByteRoundTrips)
{
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        char const text[2] = {static_cast<char>(byte), '\0'};
        juce::String const toolkit = AK2JCString(AKString(text));
        ASSERT_EQ(toolkit.length(), 1) << "byte " << byte;
        EXPECT_GE(static_cast<int>(toolkit[0]), 0xA0) << "byte " << byte;  // a real character, not a control
        EXPECT_EQ(JC2AKString(toolkit).StdString(), std::string(text)) << "byte " << byte;
    }
}

TEST(JCStrings, FilesBecomeEnginePathsWithOrWithoutDirectorySyntax)
{
    juce::File const folder(juce::String::fromUTF8("/tmp/Caf\xC3\xA9 folder"));
    EXPECT_EQ(JC2AKFilePath(folder, false).String().StdString(), "/tmp/Caf\x8E folder");
    EXPECT_EQ(JC2AKFilePath(folder, true).String().StdString(), "/tmp/Caf\x8E folder/");
    EXPECT_EQ(JC2AKFilePath(juce::File("/"), true).String().StdString(), "/");

    EXPECT_EQ(AK2JCFilePath(AKFilePath("/tmp/Caf\x8E folder/")).getFullPathName(),
              juce::String::fromUTF8("/tmp/Caf\xC3\xA9 folder"));
    EXPECT_EQ(AK2JCFilePath(AKFilePath("/no/such/file.wav")).getFullPathName(), "/no/such/file.wav");
    // The toolkit has no relative files: they give the default file.
    EXPECT_EQ(AK2JCFilePath(AKFilePath("relative/file")), juce::File());
    EXPECT_EQ(AK2JCFilePath(AKFilePath()), juce::File());
    // An empty file stays an empty path, with directory syntax too.
    EXPECT_TRUE(JC2AKFilePath(juce::File(), true).IsEmpty());
}

TEST(JCStrings, PathsKeepCharactersMacRomanLacksBothWays)
{
    // Polish, a music sign, CJK and an emoji: the engine path names the very
    // file, and the file made back from it is the same; names made from it
    // read as the file's own. Plain text still turns them into "?".
    char const* const names[] = {"/tmp/\xC5\x81\xC3\xB3"
                                 "d\xC5\xBA \xE2\x99\xAB.wav",
                                 "/tmp/\xE4\xB8\x80/\xF0\x9F\x8E\xB5.wav",
                                 "/tmp/\xEF\xA3\xBF"
                                 "41;/x"};
    for (char const* name : names) {
        SCOPED_TRACE(name);
        juce::File const file(juce::String::fromUTF8(name));
        AKFilePath const path = JC2AKFilePath(file, false);
        EXPECT_EQ(path.String().StdString().find('?'), std::string::npos);
        EXPECT_EQ(AK2JCFilePath(path), file);
        EXPECT_EQ(AK2JCPathText(path.FileName()), file.getFileName());
        EXPECT_EQ(AK2JCPathText(JC2AKPathText(file.getFullPathName())), file.getFullPathName());
    }
    EXPECT_EQ(JC2AKString(juce::String::fromUTF8("\xE2\x99\xAB")).StdString(), "?");
}

// What the toolkit writes to the standard error while it lives: in a debug
// build its assertions go there.
class ToolkitErrorOutput
{
public:
    ToolkitErrorOutput() : mKept(std::cerr.rdbuf(mText.rdbuf())) {}
    ~ToolkitErrorOutput() { std::cerr.rdbuf(mKept); }
    ToolkitErrorOutput(ToolkitErrorOutput const&) = delete;
    ToolkitErrorOutput& operator=(ToolkitErrorOutput const&) = delete;
    std::string Text() const { return mText.str(); }

private:
    std::ostringstream mText;
    std::streambuf* mKept;
};

TEST(JCStrings, PathsNotUtf8CrossAsUtf8ThatLeadsBackToTheirBytesAndShowAReplacementForEachByte)
{
    // Latin-1 letters; a lone lead byte before one that cannot follow it (the
    // toolkit reads it as a NUL and copies past its buffer); the escapes'
    // own character followed by what a stand-in looks like; a UTF-8 name.
    struct NamedFile {
        std::string file;   // the bytes on disk
        std::string shown;  // what a person reads, UTF-8
    };
    std::string const replacement = "\xEF\xBF\xBD";
    NamedFile const files[] = {
        {"ascii\xE9.qvd", "ascii" + replacement + ".qvd"},
        {"d\xF0\xE9-lat.qvd", "d" + replacement + replacement + "-lat.qvd"},
        {"\xEF\xA3\xBF%E9 \xEF\xA3\xBF.qvd", "\xEF\xA3\xBF%E9 \xEF\xA3\xBF.qvd"},
        {"Caf\xC3\xA9 \xE2\x99\xAB.qvd", "Caf\xC3\xA9 \xE2\x99\xAB.qvd"},
    };
    SoundFixtures::TempFolder folder;
    for (NamedFile const& named : files) {
        SCOPED_TRACE(named.shown);
        std::string const full = folder.File(named.file);
        std::ofstream(full) << "x";
        AKFilePath const path(AKEnginePathTextFromSystemText(full));
        ToolkitErrorOutput const errors;
        juce::File const file = AK2JCFilePath(path);
        std::string const text = file.getFullPathName().toStdString();
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(text.c_str(), static_cast<int>(text.size())));
        EXPECT_EQ(JCPathTextOfSystemText(full), file.getFullPathName());
        EXPECT_EQ(JC2AKFilePath(file, false), path);
        EXPECT_EQ(JC2AKFilePath(file.getParentDirectory().getChildFile(file.getFileName()), false), path);
        EXPECT_EQ(AK2JCPathText(path.FileName()), file.getFileName());
        EXPECT_EQ(JCShownPathText(file.getFileName()).toStdString(), named.shown);
        EXPECT_EQ(JCShownPathText(file.getFullPathName()).toStdString(), folder.Path() + "/" + named.shown);
        EXPECT_EQ(AK2JCString(path.FileName()).toStdString(), named.shown);
        EXPECT_EQ(errors.Text().find("Assertion"), std::string::npos) << errors.Text();
    }
    // Names that are UTF-8 are the toolkit's own text, which reaches the file.
    EXPECT_TRUE(AK2JCFilePath(AKFilePath(AKEnginePathTextFromSystemText(folder.File(files[3].file)))).existsAsFile());
}

TEST(JCStrings, APathHandedToAnotherProgramIsItsOwnTextOrAFileUriOfItsBytes)
{
    struct Handed {
        std::string path;    // the bytes
        std::string handed;  // the text given
    };
    Handed const cases[] = {
        {"/tmp/Caf\xC3\xA9 #1.wav", "/tmp/Caf\xC3\xA9 #1.wav"},
        {"/tmp/Sc\xE8ne #1_a~b.wav", "file:///tmp/Sc%E8ne%20%231_a~b.wav"},
        {"/tmp/\xEF\xA3\xBF%E9.wav", "file:///tmp/%EF%A3%BF%25E9.wav"},
    };
    for (Handed const& c : cases)
        EXPECT_EQ(JCHandedPathText(c.path).toStdString(), c.handed) << c.path;
}

TEST(JCStrings, ArraysConvertInOrderIntoEmptiedOutputs)
{
    juce::StringArray const strings{"one", juce::String::fromUTF8("caf\xC3\xA9"), ""};
    AKStringArray engine{"stale"};
    JC2AKStringArray(&engine, strings);
    ASSERT_EQ(engine.Count(), 3u);
    EXPECT_EQ(engine[1].StdString(), "caf\x8E");
    EXPECT_TRUE(engine[2].IsEmpty());

    juce::StringArray back{"stale"};
    AK2JCStringArray(&back, engine);
    EXPECT_EQ(back, strings);

    juce::Array<juce::File> const files{juce::File("/tmp/a"), juce::File("/tmp/b.wav")};
    AKFilePathArray paths{AKFilePath("/stale")};
    JC2AKFilePathArray(&paths, files, true);
    ASSERT_EQ(paths.Count(), 2u);
    EXPECT_EQ(paths[0].String().StdString(), "/tmp/a/");
    EXPECT_EQ(paths[1].String().StdString(), "/tmp/b.wav/");
    JC2AKFilePathArray(&paths, files, false);
    EXPECT_EQ(paths[1].String().StdString(), "/tmp/b.wav");

    juce::Array<juce::File> filesBack{juce::File("/stale")};
    AK2JCFilePathArray(&filesBack, paths);
    EXPECT_EQ(filesBack, files);
    JC2AKFilePathArray(&paths, {}, false);
    EXPECT_EQ(paths.Count(), 0u);
}

TEST(JCStrings, LogArgumentsStayValidForEightCalls)
{
    char const* first = jc_str("first");
    char const* seen[7];
    for (int i = 0; i < 7; ++i)
        seen[i] = jc_str(juce::String("arg ") + juce::String(i));
    EXPECT_STREQ(first, "first");
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(std::string(seen[i]), "arg " + std::to_string(i));
    EXPECT_STREQ(jc_str(juce::String::fromUTF8("\xC3\xA9")), "\x8E");
}

TEST(JCStrings, TheNinthCallReusesTheFirstSlotOfEachRing)
{
    char const* firstString = jc_str(juce::String("s0"));
    char const* firstPath = jc_str(juce::File("/p0"));
    for (int i = 1; i < 8; ++i) {
        jc_str(juce::String("s") + juce::String(i));
        jc_str(juce::File("/p" + juce::String(i)));
    }
    // The two rings are apart: eight paths left the strings' first slot alone.
    EXPECT_STREQ(firstString, "s0");
    EXPECT_STREQ(firstPath, "/p0");
    char const* ninthString = jc_str(juce::String("s8"));
    char const* ninthPath = jc_str(juce::File("/p8"));
    EXPECT_EQ(ninthString, firstString);
    EXPECT_EQ(ninthPath, firstPath);
    EXPECT_STREQ(firstString, "s8");
    EXPECT_STREQ(firstPath, "/p8");
}

TEST(JCStrings, FormattedTextReadsEngineStringsAsMacRoman)
{
    juce::String const cafe = juce::String::fromUTF8("Caf\xC3\xA9");
    EXPECT_EQ(JCStringFormatted("%s", jc_str(cafe)), cafe);
    EXPECT_EQ(JCStringFormatted("%s: %d%%, %.2f", jc_str(juce::File("/tmp/" + cafe)), 5, 0.25),
              "/tmp/" + cafe + ": 5%, 0.25");
    EXPECT_EQ(JCStringFormatted(nullptr), juce::String());
    EXPECT_EQ(JCStringFormatted("%s", ""), juce::String());
}

TEST(JCStrings, ShownTextReadsPathEscapesAsTheCharactersTheyKeep)
{
    struct ShownCase {
        char const* engine;
        char const* shown;  // UTF-8
    };
    ShownCase const cases[] = {
        // "Łódź 音 ♫" as a name made from a file's name, or typed, holds it.
        {("\xF0"
          "141;\x97"
          "d\xF0"
          "17A; \xF0"
          "97F3; \xF0"
          "266B;"),
         ("\xC5\x81\xC3\xB3"
          "d\xC5\xBA \xE9\x9F\xB3 \xE2\x99\xAB")},
        // An emoji past U+FFFF, a backslash.
        {("\xF0"
          "1F3B5;\xF0"
          "5C;"),
         "\xF0\x9F\x8E\xB5\\"},
        // A byte that is not UTF-8 reads as the replacement character.
        {"d\xF0%F0\xF0%E9-lat", "d\xEF\xBF\xBD\xEF\xBF\xBD-lat"},
        // An introducer that starts no escape is its own Mac Roman character.
        {"\xF0 x \xF0;", "\xEF\xA3\xBF x \xEF\xA3\xBF;"},
        {"Caf\x8E", "Caf\xC3\xA9"},
    };
    for (ShownCase const& c : cases) {
        SCOPED_TRACE(c.engine);
        EXPECT_EQ(AK2JCString(AKString(c.engine)), juce::String::fromUTF8(c.shown));
    }
}

TEST(JCStrings, TypedNamesKeepEveryLetterAndShowThemBack)
{
    // A name shown in a field, with text added to it: every letter crosses
    // into the engine and shows again as typed; formatted messages naming it
    // show it too.
    char const* const names[] = {("\xC5\x81\xC3\xB3"
                                  "d\xC5\xBA 2"),
                                 "\xE4\xB8\x80\xF0\x9F\x8E\xB5 a\\b", "Caf\xC3\xA9"};
    for (char const* name : names) {
        SCOPED_TRACE(name);
        juce::String const typed = juce::String::fromUTF8(name);
        AKString const engine = JC2AKPathText(typed);
        EXPECT_EQ(AK2JCString(engine), typed);
        EXPECT_EQ(JCStringFormatted("\"%s\" failed", jc_str(typed)), "\"" + typed + "\" failed");
    }
}

}  // namespace
