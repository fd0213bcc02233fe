// The generated parts of the menus: the recent documents (ten at most, a
// moved entry, files gone from disk left out with a gap in the IDs), the
// Window menu's first ten windows, and the scripts of the scripts folder
// (forty at most, kept in path order before they are sorted by name).

#include "app/menus/CCommonMenuBar.h"
#include "app/menus/CMenuBarHelpers.h"
#include "app/shell/CAppResources.h"
#include "control/commands/QVCommands.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVLibEnv.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SoundFixtures.h"

#include "foundation/files/AKFileSystemText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Brings the engine up once for all the tests here and takes it down after the last. GoogleTest
// sets global environments up in the order they were added and tears them down in reverse, so the
// engine, added before the toolkit, is there first and goes last.
class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A fatal failure here returns before the command list is built, and GoogleTest then runs
        // none of the tests.
        ASSERT_EQ(QVLibEnv::Initialize(false), 0);
        QVCommands::BuildCommandInfoList();
    }
    void TearDown() override { QVLibEnv::Terminate(); }
};

::testing::Environment* const kEngine = ::testing::AddGlobalTestEnvironment(new EngineEnvironment());
::testing::Environment* const kToolkit = ::testing::AddGlobalTestEnvironment(new JCWindowTestEnvironment());

// A copy of what the checks read of one menu item. The text is owned, so it outlives the menu,
// which is often a temporary passed straight to Items.
struct MenuItem {
    int id;
    std::string text;
    bool enabled;
    bool separator;
};

// Lists the top level only: the iterator does not enter submenus unless asked to, so a submenu
// would count as one item. Separators are listed too, and count in the sizes the tests expect.
std::vector<MenuItem> Items(juce::PopupMenu const& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        juce::PopupMenu::Item const& item = it.getItem();
        items.push_back({item.itemID, item.text.toStdString(), item.isEnabled, item.isSeparator});
    }
    return items;
}

// A separator becomes 0, so comparing the whole list also catches a stray one: a lone command
// followed by a separator gives {1, 0}, not {1}.
std::vector<int> Ids(juce::PopupMenu const& menu)
{
    std::vector<int> ids;
    for (MenuItem const& item : Items(menu))
        ids.push_back(item.separator ? 0 : item.id);
    return ids;
}

// Makes the missing folders first, since an output stream creates the file but not its parents.
// The temporary stream closes at the end of its statement, so the file is complete when this
// returns.
void Touch(std::string const& path)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
}

class RecentFilesTest : public ::testing::Test
{
protected:
    // Only spells an absolute path. No file exists there until a test calls Touch.
    std::string Path(int i) const { return mFolder.File("song" + std::to_string(i) + ".qvd"); }

    SoundFixtures::TempFolder mFolder;
    CMenuBarHelpers mHelpers;
};

TEST_F(RecentFilesTest, TwelveLinesKeepTheFirstTenPaths)
{
    juce::String text;
    for (int i = 0; i < 12; ++i)
        text << Path(i) << "\n";
    // The two lines to be skipped come first: if either took a place, Path(0) would not be at
    // index 0 below. None of the files exists, so the list itself takes paths without looking at
    // the disk; only the menu built from it does.
    mHelpers.SetMenuRecentFilesFromString("relative.qvd\n\n" + text);
    ASSERT_EQ(mHelpers.CountMenuRecentFiles(), 10) << "lines that are no absolute path are skipped";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(mHelpers.GetFromMenuRecentFiles(i).String().StdString(), Path(i));
    // Indices on either side of 0 to 9 give an empty path.
    EXPECT_TRUE(mHelpers.GetFromMenuRecentFiles(10).IsEmpty());
    EXPECT_TRUE(mHelpers.GetFromMenuRecentFiles(-1).IsEmpty());

    juce::StringArray lines;
    lines.addLines(mHelpers.GetMenuRecentFilesAsString());
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0].toStdString(), Path(0));
    EXPECT_EQ(lines[9].toStdString(), Path(9));
}

TEST_F(RecentFilesTest, FilesGoneFromDiskAreLeftOutOfTheMenu)
{
    EXPECT_TRUE(Ids(mHelpers.BuildMenuRecentFiles()).empty()) << "an empty list: no item, no Clear Menu";
    for (int i = 0; i < 3; ++i)
        Touch(Path(i));
    mHelpers.SetMenuRecentFilesFromString(Path(0) + "\n" + Path(1) + "\n" + Path(2));
    // Removed after the list was set, so the check for the file has to happen when the menu is
    // built.
    fs::remove(Path(1));
    std::vector<MenuItem> const items = Items(mHelpers.BuildMenuRecentFiles());
    // Two files, the separator and "Clear Menu".
    ASSERT_EQ(items.size(), 4u);
    // An item's ID is 12288 plus its index in the list, not its place in the menu: Path(2) keeps
    // 12288 + 2 = 12290 although it is shown second. Numbering the shown items without the gap
    // would make the second one lead to the missing Path(1).
    EXPECT_EQ(items[0].id, 12288);
    EXPECT_EQ(items[0].text, Path(0));
    EXPECT_EQ(items[1].id, 12290);
    EXPECT_EQ(items[1].text, Path(2));
    EXPECT_TRUE(items[2].separator);
    EXPECT_EQ(items[3].id, 8222);
    EXPECT_EQ(items[3].text, "Clear Menu");
    EXPECT_TRUE(items[3].enabled);
    EXPECT_EQ(mHelpers.GetFromMenuRecentFiles(2).String().StdString(), Path(2)) << "ID 12290 is the third entry";

    fs::remove(Path(0));
    fs::remove(Path(2));
    EXPECT_TRUE(Ids(mHelpers.BuildMenuRecentFiles()).empty()) << "no file left: no Clear Menu either";
}

TEST_F(RecentFilesTest, AnOpenedDocumentMovesToTheFront)
{
    mHelpers.SetMenuRecentFilesFromString(Path(0) + "\n" + Path(1) + "\n" + Path(2));
    QVDocument document(1, 0);
    mHelpers.AddToMenuRecentFiles(&document);
    EXPECT_EQ(mHelpers.CountMenuRecentFiles(), 3) << "a document without a file is not listed";

    document.SetDocumentFilePath(AKFilePath(Path(1).c_str()));
    // Path(1) is already in the list, so it moves rather than being added again: 0, 1, 2 becomes
    // 1, 0, 2, and the count stays 3.
    mHelpers.AddToMenuRecentFiles(&document);
    ASSERT_EQ(mHelpers.CountMenuRecentFiles(), 3);
    EXPECT_EQ(mHelpers.GetFromMenuRecentFiles(0).String().StdString(), Path(1));
    EXPECT_EQ(mHelpers.GetFromMenuRecentFiles(1).String().StdString(), Path(0));
    EXPECT_EQ(mHelpers.GetFromMenuRecentFiles(2).String().StdString(), Path(2));

    // An eleventh document pushes the oldest one out.
    juce::String ten;
    for (int i = 0; i < 10; ++i)
        ten << Path(i) << "\n";
    mHelpers.SetMenuRecentFilesFromString(ten);
    document.SetDocumentFilePath(AKFilePath(Path(10).c_str()));
    mHelpers.AddToMenuRecentFiles(&document);
    ASSERT_EQ(mHelpers.CountMenuRecentFiles(), 10);
    EXPECT_EQ(mHelpers.GetFromMenuRecentFiles(0).String().StdString(), Path(10));
    // The ten were Path(0) to Path(9). With Path(10) in front, Path(0) to Path(8) each move down
    // one place and Path(9) falls off the end.
    EXPECT_EQ(mHelpers.GetFromMenuRecentFiles(9).String().StdString(), Path(8));

    mHelpers.ClearMenuRecentFiles();
    EXPECT_EQ(mHelpers.CountMenuRecentFiles(), 0);
    EXPECT_TRUE(mHelpers.GetMenuRecentFilesAsString().isEmpty());
}

TEST_F(RecentFilesTest, EveryNameKeepsItsBytesThroughTheSettingsAndShowsItsCharacters)
{
    // Bytes that are not UTF-8 (a lone lead byte, a Latin-1 letter), a name
    // Mac Roman cannot spell and one holding the escapes' own character:
    // each entry written and read back by a new list (the next start) is the
    // same path, listed while its file exists, shown with its characters.
    struct NamedFile {
        std::string file;   // the bytes on disk
        std::string shown;  // the menu item's text after the folder, UTF-8
    };
    NamedFile const files[] = {
        {"d\xF0\xE9-lat.qvd", "d\xEF\xBF\xBD\xEF\xBF\xBD-lat.qvd"},
        {"ascii\xE9.qvd", "ascii\xEF\xBF\xBD.qvd"},
        {("\xC5\x81\xC3\xB3"
          "d\xC5\xBA \xE9\x9F\xB3.qvd"),
         ("\xC5\x81\xC3\xB3"
          "d\xC5\xBA \xE9\x9F\xB3.qvd")},
        {("\xEF\xA3\xBF"
          "41;.qvd"),
         ("\xEF\xA3\xBF"
          "41;.qvd")},
    };
    QVDocument document(1, 0);
    for (NamedFile const& named : files) {
        // The file has to exist, or the menu built below would leave its entry out.
        Touch(mFolder.File(named.file));
        document.SetDocumentFilePath(SoundFixtures::EnginePath(mFolder.File(named.file)));
        mHelpers.AddToMenuRecentFiles(&document);
    }
    CMenuBarHelpers next;
    next.SetMenuRecentFilesFromString(mHelpers.GetMenuRecentFilesAsString());
    ASSERT_EQ(next.CountMenuRecentFiles(), 4);
    std::vector<MenuItem> const items = Items(next.BuildMenuRecentFiles());
    // Four files, the separator and "Clear Menu".
    ASSERT_EQ(items.size(), 6u);
    for (int i = 0; i < 4; ++i) {
        // Each added document goes to the front, so the list runs backwards through the table:
        // entry 0 is files[3], entry 3 is files[0].
        NamedFile const& named = files[3 - i];
        SCOPED_TRACE(named.shown);
        // The path is compared by its bytes on disk and the item's text by what is shown. The two
        // differ for names that are not UTF-8, so neither check can replace the other.
        EXPECT_EQ(AKSystemTextFromEnginePathText(next.GetFromMenuRecentFiles(i).String()), mFolder.File(named.file));
        EXPECT_EQ(items[static_cast<std::size_t>(i)].text, mFolder.File("") + named.shown);
    }

    // A list written before keeps reading as it did.
    next.SetMenuRecentFilesFromString(juce::String::fromUTF8(mFolder.File(files[2].file).c_str()));
    // This path was given as plain text, not as written by GetMenuRecentFilesAsString, and must
    // still lead to the same file.
    ASSERT_EQ(next.CountMenuRecentFiles(), 1);
    EXPECT_EQ(AKSystemTextFromEnginePathText(next.GetFromMenuRecentFiles(0).String()), mFolder.File(files[2].file));
}

TEST(WindowsMenuTest, ListsTheFirstTenWindows)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CMenuBarHelpers helpers;
    std::vector<std::unique_ptr<juce::DocumentWindow>> windows;
    for (int i = 0; i < 11; ++i) {
        windows.push_back(
            std::make_unique<juce::DocumentWindow>("Window " + juce::String(i + 1), juce::Colours::grey, 0, false));
        helpers.AddToMenuWindows(windows.back().get());
    }
    helpers.AddToMenuWindows(windows[0].get());
    EXPECT_EQ(helpers.GetMenuWindows().size(), 11) << "a window is listed once";

    juce::PopupMenu menu;
    menu.addItem(1, "Command");
    helpers.BuildMenuWindows(&menu, true);
    std::vector<MenuItem> const items = Items(menu);
    // "Command", the separator and ten windows. The eleventh window stays in the list but gets no
    // item.
    ASSERT_EQ(items.size(), 12u);
    EXPECT_TRUE(items[1].separator);
    for (int i = 0; i < 10; ++i) {
        // Window items take the IDs 12299 to 12308, in the order the windows were added.
        EXPECT_EQ(items[i + 2].id, 12299 + i);
        EXPECT_EQ(items[i + 2].text, "Window " + std::to_string(i + 1));
        EXPECT_TRUE(items[i + 2].enabled);
    }
    // The lookup reaches past the ten shown: index 10 is the eleventh window, and index 11, past
    // the end, gives null.
    EXPECT_EQ(helpers.GetFromMenuWindows(10), windows[10].get());
    EXPECT_EQ(helpers.GetFromMenuWindows(11), nullptr);

    helpers.RemoveFromMenuWindows(windows[0].get());
    // Removing a window that is no longer listed changes nothing. The entries after a removed one
    // move up, so index 0 is now the second window.
    helpers.RemoveFromMenuWindows(windows[0].get());
    EXPECT_EQ(helpers.GetFromMenuWindows(0), windows[1].get());
    for (auto const& window : windows)
        helpers.RemoveFromMenuWindows(window.get());
    juce::PopupMenu empty;
    empty.addItem(1, "Command");
    helpers.BuildMenuWindows(&empty, true);
    EXPECT_EQ(Ids(empty), std::vector<int>{1}) << "no window: not even the separator";
}

TEST(ScriptsMenuTest, FortyScriptsChosenInPathOrderThenSortedByName)
{
    SoundFixtures::TempFolder folder;
    // Folder names rise while file names fall: the kept set depends on the
    // paths only.
    for (int i = 0; i < 45; ++i) {
        char name[64];
        // Runs from s00/n44.js to s44/n00.js, so path order and name order are opposite.
        std::snprintf(name, sizeof name, "s%02d/n%02d.js", i, 44 - i);
        Touch(folder.File(name));
    }
    // Lies in the first folder in path order: if it were taken for a script, it would use up one
    // of the forty places and push s39/n05.js out.
    Touch(folder.File("s00/notes.txt"));
    CMenuBarHelpers helpers;
    juce::PopupMenu menu;
    menu.addItem(1, "Command");
    helpers.BuildMenuScriptsFromFolder(&menu, true, AKFilePath((folder.Path() + "/").c_str()));
    std::vector<MenuItem> const items = Items(menu);
    // "Command", the separator and forty scripts.
    ASSERT_EQ(items.size(), 42u);
    EXPECT_TRUE(items[1].separator);
    for (int i = 0; i < 40; ++i) {
        char expected[16];
        // The first forty paths are s00/n44.js to s39/n05.js. Sorted by name they start at n05, so
        // item i is named i + 5, up to n44 for i = 39. Sorting by name before cutting to forty
        // would start at n00 instead.
        std::snprintf(expected, sizeof expected, "n%02d", i + 5);
        EXPECT_EQ(items[i + 2].id, 12310 + i);
        EXPECT_EQ(items[i + 2].text, expected);
        EXPECT_TRUE(items[i + 2].enabled);
    }
    char path[64];
    std::snprintf(path, sizeof path, "s%02d/n%02d.js", 39, 5);
    // The lookup follows the sorted order of the menu, not the path order: index 0 is the last
    // path kept, s39/n05.js.
    EXPECT_EQ(helpers.GetFromMenuScripts(0).String().StdString(), folder.File(path));
    EXPECT_TRUE(helpers.GetFromMenuScripts(40).IsEmpty());

    // A folder that cannot be walked keeps the previous list, with the
    // engine's error line.
    juce::PopupMenu again;
    again.addItem(1, "Command");
    // Must exist before the call whose log line it is to catch.
    LogCapture log;
    helpers.BuildMenuScriptsFromFolder(&again, false, AKFilePath((folder.Path() + "/missing/").c_str()));
    // "Command" and the forty scripts of the walk before.
    EXPECT_EQ(Items(again).size(), 41u) << "the previous list, without separator";
    EXPECT_FALSE(log.Lines().empty());

    CMenuBarHelpers fresh;
    juce::PopupMenu none;
    none.addItem(1, "Command");
    // The separator is asked for here, yet must not appear, as there is no script to set apart.
    fresh.BuildMenuScriptsFromFolder(&none, true, AKFilePath((folder.Path() + "/missing/").c_str()));
    EXPECT_EQ(Ids(none), std::vector<int>{1}) << "no walk ever succeeded: no script";
}

TEST(MenuBarTest, BothModesShowTheEightMenus)
{
    CAppResources::InitLocaleStrings();
    juce::StringArray const titles = {"File", "Edit", "View", "Tools", "Tracks", "Scripts", "Window", "Help"};
    CCommonMenuBar application(kCMenuBarModeApplication);
    CCommonMenuBar document(kCMenuBarModeDocument);
    // A mode other than the two named ones gives a bar without menus.
    CCommonMenuBar other(3);
    EXPECT_EQ(application.getMenuBarNames(), titles);
    EXPECT_EQ(document.getMenuBarNames(), titles);
    EXPECT_TRUE(other.getMenuBarNames().isEmpty());
    // Index 0 is the place of "File", but the name matches no menu, and the result is empty: the
    // index alone does not select a menu.
    EXPECT_TRUE(Ids(application.getMenuForIndex(0, "Nothing")).empty());
}

}  // namespace
