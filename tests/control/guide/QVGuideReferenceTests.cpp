// The user's guide built from its template: every menu command with its
// shortcut, every word of the OSC messages and every parameter key they
// take, every script function and every function of the C-style interface
// appear in it, and no table marker is left. The shortcuts read as a person
// presses them here, and the C-style table keeps each function's comment.

#include "control/commands/QVCommandShortcut.h"
#include "control/commands/QVCommands.h"
#include "control/guide/QVGuideReference.h"
#include "control/osc/QVOscVocabulary.h"
#include "control/scripts/QVWrapperClass.h"
#include "engine/params/QVParams.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

// Builds the user's guide once for the suite, then searches its HTML for the rows that the
// program's own tables say it must hold. SetUpTestSuite fills the command and parameter tables,
// reads the template and the C-style header, and keeps the results in statics that the fixture's
// tests only read. Most of those tests loop over the tables or the header. The last two tests need
// no guide and give literal text to the converters.
std::string ReadWhole(char const* path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::string Code(std::string const& text) { return "<code>" + QVGuideReference::Escape(text) + "</code>"; }

class QVGuideReferenceTests : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Both tables are filled before Build and the tests use them. The status is only stored
        // here, and the first test checks it; a file that can't be opened reads as an empty
        // string, not as an error.
        QVCommands::BuildCommandInfoList();
        QVParams::BuildParamInfoList();
        sHeader = new std::string(ReadWhole(ORVEL_CSTYLE_HEADER));
        sGuide = new std::string();
        sStatus = QVGuideReference::Build(ReadWhole(ORVEL_GUIDE_TEMPLATE), *sHeader, sGuide);
    }
    static void TearDownTestSuite()
    {
        delete sGuide;
        delete sHeader;
    }

    // A plain substring search, so callers pass the markup around a name too; the tags keep a
    // short name from matching inside a longer one.
    static bool Shows(std::string const& text) { return sGuide->find(text) != std::string::npos; }

    static int sStatus;
    static std::string* sGuide;
    static std::string* sHeader;
};

int QVGuideReferenceTests::sStatus = 0;
std::string* QVGuideReferenceTests::sGuide = nullptr;
std::string* QVGuideReferenceTests::sHeader = nullptr;

TEST_F(QVGuideReferenceTests, TheTemplateTakesEveryTable)
{
    EXPECT_EQ(sStatus, 0);
    EXPECT_EQ(sGuide->find("@GUIDE:"), std::string::npos);
    EXPECT_TRUE(Shows("<h1 id=\"start\">"));
    EXPECT_TRUE(Shows("</html>"));
}

TEST_F(QVGuideReferenceTests, EveryMenuCommandAppearsWithItsShortcut)
{
    int listed = 0;
    for (int id = kQVCommandIDFirst; id <= kQVCommandIDLast; ++id) {
        QVCommandInfo const* const info = QVCommands::GetByID(id);
        std::string const label = info->GetMenuLabel().c_str();
        std::string const row = "<tr><td>" + QVGuideReference::Escape(label) + "</td><td>" +
                                QVGuideReference::ShortcutText(info->GetShortcutText().c_str()) + "</td>";
        // An entry labelled xxxx is not meant for readers: the guide must have no row for it, and
        // it is left out of the count.
        if (label == "xxxx") {
            EXPECT_FALSE(Shows("<tr><td>xxxx</td>"));
            continue;
        }
        EXPECT_TRUE(Shows(row)) << id << " " << row;
        ++listed;
    }
    EXPECT_GT(listed, 90);
}

TEST_F(QVGuideReferenceTests, EveryOscWordAndParameterKeyAppears)
{
    EXPECT_TRUE(Shows(Code(kQVOscAddress)));
    size_t count = 0;
    QVOscSectionInfo const* const sections = QVOscVocabulary::GetSections(&count);
    ASSERT_EQ(count, 7u);
    for (size_t i = 0; i < count; ++i) {
        EXPECT_TRUE(Shows("<tr><td>" + Code(sections[i].mKey) + "</td>")) << sections[i].mKey;
        // The word list comes without a count; an entry with a null key ends it.
        for (QVOscSectionInfo::Word const* word = sections[i].mWords; word->mKey != nullptr; ++word)
            EXPECT_TRUE(Shows(Code(word->mKey))) << sections[i].mKey << " " << word->mKey;
    }
    int keys = 0;
    for (unsigned int id = 1; id < kQVPrmCount; ++id) {
        QVParamInfo const& info = QVParams::GetByID(id);
        if (info.GetGroup() != kQVPrmGroupPlayable && info.GetGroup() != kQVPrmGroupTrack)
            continue;
        EXPECT_TRUE(Shows("<tr><td>" + Code(info.GetUnivKey().c_str()) + "</td>")) << info.GetUnivKey().c_str();
        ++keys;
    }
    // The two groups must give 40 keys together; a parameter added to either changes this number,
    // so it has to be updated here.
    EXPECT_EQ(keys, 33 + 7);
}

TEST_F(QVGuideReferenceTests, EveryScriptAndCStyleFunctionAppears)
{
    size_t count = 0;
    QVWrapperClass::MethodEntry const* const methods = QVWrapperClass::GetMethods(&count);
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i)
        EXPECT_TRUE(Shows(Code(methods[i].mName))) << methods[i].mName;

    // Every exported function of the header, by name, and every error code.
    std::regex const exported(R"(QX_EXPORT\s+int\s+(_QX_\w+)\s*\()");
    int functions = 0;
    for (auto it = std::sregex_iterator(sHeader->begin(), sHeader->end(), exported); it != std::sregex_iterator();
         ++it) {
        // Group 1 of the match is the bare name; the opening bracket after it keeps a name from
        // being found as the start of a longer one.
        EXPECT_TRUE(Shows("<tr><td><code>int " + (*it)[1].str() + "(")) << (*it)[1].str();
        ++functions;
    }
    EXPECT_GT(functions, 100);
    EXPECT_TRUE(Shows("<tr><td><code>QX_ERROR_CANT_BOUNCE</code></td><td>(-546)</td></tr>"));
}

TEST(QVGuideReference, ShortcutsReadAsPressedHere)
{
    struct Case {
        // The key comes first in the words and last in what is shown. Plain keys gain Ctrl, so R
        // SHIFT becomes Ctrl+Shift+R, while F1, F2 and DEL do not. TICK is dropped, which leaves
        // nothing when it stands alone.
        char const* words;
        char const* shown;
    };
    Case const cases[] = {
        {"R SHIFT", "Ctrl+Shift+R"},
        {"S SHIFT ALT", "Ctrl+Shift+Alt+S"},
        {"C SHIFT ALT TICK", "Ctrl+Shift+Alt+C"},
        {",", "Ctrl+,"},
        {"F1", "F1"},
        {"F2 TICK", "F2"},
        {"DEL", "Delete"},
        {"TICK", ""},
        {"", ""},
        {"+", "Ctrl++"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(QVGuideReference::ShortcutText(c.words), c.shown) << "\"" << c.words << "\"";
}

TEST(QVGuideReference, TheCStyleTableKeepsEachFunctionsComment)
{
    // Three functions for three situations: plain follows a section heading, which must not become
    // its comment; split has a comment of its own and a declaration over two lines, which the
    // table joins with one space; after follows split and must not inherit its words.
    std::string const header = "/*\n * The interface.\n */\n#ifndef X\n"
                               "#define QX_ERROR_ONE (-1)\n\n"
                               "/* ---- Players ---- */\n\n"
                               "QX_EXPORT int _QX_plain(void);\n"
                               "/* Words \"a\" or \"b\". */\n"
                               "QX_EXPORT int _QX_split(int document,\n"
                               "                        const char* word);\n"
                               "QX_EXPORT int _QX_after(int* out);\n";
    std::string const table = QVGuideReference::CStyleTable(header);
    EXPECT_NE(table.find("<tr><td><code>int _QX_plain(void);</code></td><td></td></tr>"), std::string::npos) << table;
    EXPECT_NE(table.find("<tr><td><code>int _QX_split(int document, const char* word);</code></td>"
                         "<td>Words &quot;a&quot; or &quot;b&quot;.</td></tr>"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("<tr><td><code>int _QX_after(int* out);</code></td><td></td></tr>"), std::string::npos)
        << table;
    EXPECT_NE(table.find("<tr><td><code>QX_ERROR_ONE</code></td><td>(-1)</td></tr>"), std::string::npos) << table;
    // The comment at the top of the header belongs to no function, so its words must appear
    // nowhere.
    EXPECT_EQ(table.find("The interface"), std::string::npos) << table;
}

}  // namespace
