#include "app/shell/CTooltipMgr.h"
#include "tests/support/ShippedResources.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string Text(CTooltipMgr const& mgr, unsigned int id) { return mgr.GetTooltipString(id).StdString(); }

CTooltipMgr Loaded(std::string const& fileText)
{
    CTooltipMgr mgr;
    mgr.LoadFromText(AKString(fileText));
    return mgr;
}

TEST(CTooltipMgr, PairsNamesWithTextsAndExpandsReferences)
{
    CTooltipMgr const mgr = Loaded("ignored #_LayerSlates#Slates\n#_PanelSeqMain#Sequence: $_LayerSlates");
    EXPECT_EQ(Text(mgr, 1), "Slates");
    EXPECT_EQ(Text(mgr, 18), "Sequence: Slates");
    // Unknown and dangling references stay as written.
    CTooltipMgr const other = Loaded("#_LayerSlates#A $_Unknown and $ and $$#_SlateMoveZone#x");
    EXPECT_EQ(Text(other, 1), "A $_Unknown and $ and $$");
    // The last text of a name wins; a last name without a text is ignored; an
    // unknown name is ignored.
    CTooltipMgr const twice = Loaded("#_LayerSlates#one#_Foo#bar#_LayerSlates#two#_SlateMoveZone");
    EXPECT_EQ(Text(twice, 1), "two");
    EXPECT_EQ(Text(twice, 14), "");
}

TEST(CTooltipMgr, ReferencesInsideInsertedTextsExpandUpToTenAndCyclesEnd)
{
    // Nested: the inserted text's own reference is expanded too.
    CTooltipMgr const nested = Loaded("#_LayerSlates#a $_SlateMoveZone#_SlateMoveZone#b $_SlateResizeZone"
                                      "#_SlateResizeZone#c");
    EXPECT_EQ(Text(nested, 1), "a b c");
    // Eleven references: ten expanded, the eleventh stays as written.
    std::string eleven;
    for (int i = 0; i < 11; ++i)
        eleven += "$_SlateMoveZone";
    CTooltipMgr const many = Loaded("#_LayerSlates#" + eleven + "#_SlateMoveZone#x");
    EXPECT_EQ(Text(many, 1), "xxxxxxxxxx$_SlateMoveZone");
    // A text that refers to itself ends.
    CTooltipMgr const self = Loaded("#_LayerSlates#me $_LayerSlates");
    EXPECT_EQ(Text(self, 1).rfind("me me me", 0), 0u) << Text(self, 1);
    EXPECT_NE(Text(self, 1).find("$_LayerSlates"), std::string::npos);
}

TEST(CTooltipMgr, NoneIsAlwaysEmptyAndIDsOutsideTheTableGiveNothing)
{
    CTooltipMgr mgr = Loaded("#_None#nothing#_PanelRecorder_SttVolume#last");
    EXPECT_EQ(Text(mgr, 0), "");
    EXPECT_EQ(Text(mgr, 109), "last");
    EXPECT_EQ(Text(mgr, 110), "");
    EXPECT_EQ(Text(mgr, 0xffffffffu), "");
    mgr.Terminate();
    EXPECT_EQ(Text(mgr, 109), "");
    // Before anything is loaded.
    CTooltipMgr empty;
    EXPECT_EQ(Text(empty, 1), "");
}

TEST(CTooltipMgr, KeyNamesAndIndentedLines)
{
    CTooltipMgr const mgr = Loaded("#_LayerSlates#Press _CMD-Z#_SlateMoveZone#_COMMAND"
                                   "#_SlateResizeZone#one\n  two\n three\n    four\r\n");
    EXPECT_EQ(Text(mgr, 1), "Press Ctrl-Z");
    EXPECT_EQ(Text(mgr, 14), "Control");
    // Two blanks, then one, are dropped after a line feed (four lose three);
    // the ends are trimmed of line ends only.
    EXPECT_EQ(Text(mgr, 15), "one\ntwo\nthree\n four");
}

TEST(CTooltipMgr, WrapsAtTheFirstBlankAfter48CharactersWithoutCuttingWords)
{
    std::string letters;
    while (letters.size() < 100)
        letters += letters.empty() ? "a" : " a";
    CTooltipMgr const mgr = Loaded("#_LayerSlates#" + letters + "#_SlateMoveZone#" + std::string(100, 'w'));
    std::istringstream lines(Text(mgr, 1));
    std::string line;
    int count = 0;
    size_t total = 0;
    while (std::getline(lines, line)) {
        ++count;
        total += line.size() + 1;
        EXPECT_LE(line.size(), 49u) << line;
        if (lines.peek() != EOF) {
            EXPECT_GE(line.size(), 48u) << line;
        }
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(total - 1, letters.size());
    EXPECT_EQ(Text(mgr, 14), std::string(100, 'w'));
}

TEST(CTooltipMgr, LoadsTheResourceOnceAndAgainAfterTerminate)
{
    SoundFixtures::TempFolder folder;
    setenv("ORVEL_RESOURCES_DIR", folder.Path().c_str(), 1);
    CTooltipMgr mgr;
    // Missing file: every text empty, success all the same.
    EXPECT_EQ(mgr.Initialize(), 0);
    EXPECT_EQ(Text(mgr, 1), "");
    mgr.Terminate();
    {
        std::ofstream(folder.File("Tooltips_EN.txt")) << "#_LayerSlates#first";
    }
    EXPECT_EQ(mgr.Initialize(), 0);
    EXPECT_EQ(Text(mgr, 1), "first");
    {
        std::ofstream(folder.File("Tooltips_EN.txt")) << "#_LayerSlates#second";
    }
    EXPECT_EQ(mgr.Initialize(), 0);
    EXPECT_EQ(Text(mgr, 1), "first") << "already loaded";
    mgr.Terminate();
    EXPECT_EQ(mgr.Initialize(), 0);
    EXPECT_EQ(Text(mgr, 1), "second");
}

TEST(CTooltipMgr, TheProgramsResourceHasATextForEveryName)
{
    std::string const path = ShippedResourcesFolder() + "/Tooltips_EN.txt";
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path;
    std::stringstream content;
    content << in.rdbuf();
    CTooltipMgr const mgr = Loaded(content.str());
    EXPECT_EQ(Text(mgr, 0), "");
    for (unsigned int id = 1; id < kCTooltipCount; ++id) {
        std::string const text = Text(mgr, id);
        EXPECT_FALSE(text.empty()) << CTooltipMgr::GetTooltipName(id);
        EXPECT_EQ(text.find('$'), std::string::npos) << CTooltipMgr::GetTooltipName(id) << ": " << text;
        EXPECT_EQ(text.find("_CMD"), std::string::npos) << text;
    }
    EXPECT_NE(Text(mgr, 2).find("Ctrl-."), std::string::npos) << Text(mgr, 2);
    // The presets block saves on Shift and clears on Shift and Alt.
    EXPECT_NE(Text(mgr, 24).find("Shift-click to save"), std::string::npos) << Text(mgr, 24);
    EXPECT_NE(Text(mgr, 24).find("Shift-Alt-click to clear"), std::string::npos) << Text(mgr, 24);
    // Every slider's tip says what a press on it does (the knob goes there
    // and the drag goes on from there), never that only a drag changes it:
    // the presets' duration, a player's volume and speed, a track's volume,
    // the document's master volume.
    for (unsigned int id : {25u, 50u, 55u, 64u, 108u}) {
        std::string text = Text(mgr, id);
        std::replace(text.begin(), text.end(), '\n', ' ');
        EXPECT_NE(text.find("A press on the slider puts the knob there, and a drag goes on from there"),
                  std::string::npos)
            << CTooltipMgr::GetTooltipName(id) << ": " << text;
        EXPECT_EQ(text.find("Drag to change it"), std::string::npos) << CTooltipMgr::GetTooltipName(id) << ": " << text;
    }
    // The rule bar's wheel scrolls, and a followed player takes the page back.
    std::string rulebar = Text(mgr, 21);
    std::replace(rulebar.begin(), rulebar.end(), '\n', ' ');
    EXPECT_NE(rulebar.find("A followed player takes the page back"), std::string::npos) << rulebar;
    // The overview's frame scrolls only until it is let go when a player is
    // followed: the tip says so, as the rule bar's does.
    std::string overview = Text(mgr, 20);
    std::replace(overview.begin(), overview.end(), '\n', ' ');
    EXPECT_NE(overview.find("a followed player takes the page back to itself once the frame is let go"),
              std::string::npos)
        << overview;
    EXPECT_NE(overview.find("unless Auto Follow Cursor Only When Play is set"), std::string::npos) << overview;
}

}  // namespace
