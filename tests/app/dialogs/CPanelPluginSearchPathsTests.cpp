// The plug-in search paths dialog over a list of the test's own folders, on
// a display (run under xvfb-run): the table read as it is painted, removals
// that spare the standard folders, folders added once and selected, the
// check boxes, "Reveal" only for one row, folder drops, and the modal
// dialog whose "Ok" alone writes the preferences.

#include "app/dialogs/CPanelPluginSearchPaths.h"

#include "app/toolkit/JCStrings.h"
#include "audio/plugins/QVPluginMgr.h"
#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCTableCells.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/audio/plugins/PluginTestFixtures.h"
#include "tests/support/SoundFixtures.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Checks the search path panel over five folders: two standard ones, the second switched off, and
// three of the user's, one of which does not exist on disk. The panel tests select rows, call the
// panel's methods and read the cells back through its table model. The table has its own row
// order, so rows do not match the order in which SetUp adds the folders. The last test works with
// the shared plug-in manager, opens the modal dialog once per button and reads the saved
// preferences after each.
class CPanelPluginSearchPathsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        for (char const* name : {"std1", "std2", "user1", "user2", "new"})
            std::filesystem::create_directory(mFolder.File(name));
        mPaths.Push(QVPluginSearchPath(Folder("std1"), true, true));
        mPaths.Push(QVPluginSearchPath(Folder("std2"), true, false));
        mPaths.AppendUserPath(Folder("user1"), true);
        mPaths.AppendUserPath(Folder("user2"), true);
        // No directory is created for this name, so the entry is enabled and yet has to show as
        // "Not Found" and grey.
        mPaths.AppendUserPath(Folder("gone"), true);
    }
    AKFilePath Folder(char const* name) const
    {
        return JC2AKFilePath(juce::File(juce::String(mFolder.File(name))), true);
    }
    // Collects a column from top to bottom as the panel gives it, so comparing the result checks
    // the row order too.
    static std::vector<juce::String> Column(CPanelPluginSearchPaths& panel, int column)
    {
        std::vector<juce::String> texts;
        for (int row = 0; row < panel.getNumRows(); ++row)
            texts.push_back(JCReadCell(panel, row, column).text);
        return texts;
    }

    SoundFixtures::TempFolder mFolder;
    QVPluginSearchPathArray mPaths;
};

// "gone" is added last but shown in row 2, ahead of user1 and user2.
TEST_F(CPanelPluginSearchPathsTest, TheTableShowsTypesAndGreysDisabledAndMissingFolders)
{
    CPanelPluginSearchPaths panel(mPaths);
    panel.setSize(1024, 720);
    JCPaintTable(panel.getTable());
    EXPECT_EQ(panel.getCount().getText(), "5 Items");
    EXPECT_EQ(Column(panel, CPanelPluginSearchPaths::kColumnType),
              (std::vector<juce::String>{"Default", "Default", "Not Found", "User", "User"}));
    // Row 1 is grey because its folder is switched off, row 2 because its folder is missing, and
    // row 5 because it is one past the last of the five rows.
    struct Case {
        int row;
        juce::Colour colour;
    } const cases[] = {{0, juce::Colours::black},
                       {1, juce::Colours::grey},
                       {2, juce::Colours::grey},
                       {3, juce::Colours::black},
                       {5, juce::Colours::grey}};
    for (Case const& c : cases)
        EXPECT_EQ(JCReadCell(panel, c.row, CPanelPluginSearchPaths::kColumnPath).colour, c.colour) << c.row;
    EXPECT_EQ(JCReadCell(panel, 0, CPanelPluginSearchPaths::kColumnPath).text, juce::String(Folder("std1").c_str()));
    EXPECT_EQ(JCReadCell(panel, 5, CPanelPluginSearchPaths::kColumnPath).text, "");

    // The check box of a row switches its folder.
    std::unique_ptr<juce::Component> cell(
        panel.refreshComponentForCell(1, CPanelPluginSearchPaths::kColumnEnabled, false, nullptr));
    // The toolkit's table model hands a new cell component over to its caller, so the test holds
    // it in a unique_ptr.
    auto* const box = dynamic_cast<CCustomTableCheckBox*>(cell.get());
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->GetToggle().getToggleState());
    // A check box that took the keyboard focus would draw the keys away from the table.
    EXPECT_FALSE(box->GetToggle().getWantsKeyboardFocus());
    box->GetToggle().setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(panel.GetPaths()[1].isEnabled);
    // A column without a control of its own gives no component; its text is painted.
    EXPECT_EQ(panel.refreshComponentForCell(1, CPanelPluginSearchPaths::kColumnType, false, nullptr), nullptr);
}

TEST_F(CPanelPluginSearchPathsTest, RemovalSparesTheStandardFoldersAndAddingSelectsOneRowPerFolder)
{
    CPanelPluginSearchPaths panel(mPaths);
    EXPECT_FALSE(panel.getMinusButton().isEnabled());
    EXPECT_EQ(panel.DoPathRemove(), 0) << "nothing selected: a beep";

    panel.getTable().selectRangeOfRows(0, 1, juce::sendNotification);
    // The button is enabled by a selection alone, even one of standard folders, so DoPathRemove
    // itself has to spare them.
    EXPECT_TRUE(panel.getMinusButton().isEnabled());
    EXPECT_FALSE(panel.DoPathReveal()) << "two rows: nothing revealed";
    EXPECT_EQ(panel.DoPathRemove(), 0) << "only standard folders: a beep";
    EXPECT_EQ(panel.getNumRows(), 5);

    // Row 1 is the standard std2 and row 3 is user1. One of the two may go, so the count is 1, and
    // "gone" and user2 remain below the standard folders.
    panel.getTable().selectRows({1, 3}, juce::sendNotification);
    EXPECT_EQ(panel.DoPathRemove(), 1);
    EXPECT_EQ(Column(panel, CPanelPluginSearchPaths::kColumnType),
              (std::vector<juce::String>{"Default", "Default", "Not Found", "User"}));

    AKFilePathArray folders;
    folders.Push(Folder("user2"));
    EXPECT_TRUE(panel.AddFolders(folders));
    EXPECT_EQ(panel.getNumRows(), 4) << "already listed: one row, selected";
    ASSERT_EQ(panel.getTable().getNumSelectedRows(), 1);
    EXPECT_EQ(JCReadCell(panel, panel.getTable().getSelectedRow(), CPanelPluginSearchPaths::kColumnPath).text,
              juce::String(Folder("user2").c_str()));
    // The list now holds user2, already in the table, and the new folder. One row is added, 4 + 1
    // = 5, but both are selected.
    folders.Push(Folder("new"));
    EXPECT_TRUE(panel.AddFolders(folders));
    EXPECT_EQ(panel.getNumRows(), 5);
    juce::SparseSet<int> const selected = panel.getTable().getSelectedRows();
    ASSERT_EQ(selected.size(), 2);
    std::vector<juce::String> paths;
    for (int i = 0; i < selected.size(); ++i)
        paths.push_back(JCReadCell(panel, selected[i], CPanelPluginSearchPaths::kColumnPath).text);
    // Sorted so that the comparison does not depend on where the new row lands in the table.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths,
              (std::vector<juce::String>{juce::String(Folder("new").c_str()), juce::String(Folder("user2").c_str())}));
    EXPECT_TRUE(panel.getMinusButton().isEnabled());
}

TEST_F(CPanelPluginSearchPathsTest, FoldersAreDroppedAndSoundFilesRefused)
{
    std::string const sound = mFolder.File("tone.wav");
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(sound, SoundFixtures::SoundRecipe()));
    CPanelPluginSearchPaths panel(mPaths);
    panel.setSize(800, 400);
    juce::StringArray const file(juce::String(sound.c_str()));
    EXPECT_FALSE(panel.isInterestedInFileDrag(file));
    // The toolkit would not send this call after a refusal. The panel is asked directly to show
    // that it checks the files again by itself.
    panel.fileDragEnter(file, 5, 5);
    EXPECT_FALSE(panel.IsDragHighlighted());
    panel.filesDropped(file, 5, 5);
    EXPECT_EQ(panel.getNumRows(), 5);

    juce::StringArray dropped;
    dropped.add(mFolder.File("new").c_str());
    dropped.add(sound.c_str());
    // One folder among the files is enough to accept the drag. The drop then takes the folder and
    // passes over the sound file: 5 + 1 = 6 rows.
    ASSERT_TRUE(panel.isInterestedInFileDrag(dropped));
    panel.fileDragEnter(dropped, 5, 5);
    EXPECT_TRUE(panel.IsDragHighlighted());
    juce::Image const image = panel.createComponentSnapshot(panel.getLocalBounds());
    // The point lies on the left edge, halfway down the 400 pixel height, so it falls on the
    // frame. The picture has to be taken before the drop, which ends the highlight.
    EXPECT_EQ(image.getPixelAt(0, 200), juce::Colour(106, 106, 255)) << "the frame of a drag";
    panel.filesDropped(dropped, 5, 5);
    EXPECT_FALSE(panel.IsDragHighlighted());
    EXPECT_EQ(panel.getNumRows(), 6);
    EXPECT_EQ(panel.getTable().getNumSelectedRows(), 1);
    EXPECT_EQ(JCReadCell(panel, panel.getTable().getSelectedRow(), CPanelPluginSearchPaths::kColumnPath).text,
              juce::String(Folder("new").c_str()));
}

TEST_F(CPanelPluginSearchPathsTest, OnlyOkWritesTheFoldersToThePreferences)
{
    FakeAudioServices services;
    // The services are a local object, so they are uninstalled at the end of the test, after the
    // manager has terminated.
    QVAudioServices::Install(&services);
    auto* const host = new FakePluginHost();
    host->mDefaultPaths.Push(Folder("std1"));
    QVPluginMgr::sShared.SetQVLibExtendedFunctions(host);
    QVPluginMgr::sShared.InitializeWithCurrentPrefs();

    // Cancel has to come first: after "Ok" the folder is in the preferences, and a Cancel that
    // wrote nothing would still find it there.
    for (char const* button : {"Cancel", "Ok"}) {
        JCModalDriver const driver([&](juce::Component& modal) {
            auto* const panel = JCFindComponent<CPanelPluginSearchPaths>(modal);
            if (panel == nullptr)
                return false;
            EXPECT_EQ(modal.getName(), "Plugins Search Paths");
            AKFilePathArray folders;
            folders.Push(Folder("user1"));
            EXPECT_TRUE(panel->AddFolders(folders));
            JCSaveSnapshot(modal, "plugin-search-paths");
            JCFindButton(modal, button)->triggerClick();
            return true;
        });
        // The call blocks until the driver has clicked the button, so the preferences below are
        // read after the dialog has closed.
        EXPECT_EQ(DoDialogPluginSearchPaths(nullptr), std::string(button) == "Ok");
        EXPECT_TRUE(driver.HasActed());
        QVPluginSearchPathArray saved;
        QVPluginMgr::sShared.GetSearchPathsFromPrefs(&saved);
        EXPECT_EQ(saved.FindByPath(Folder("user1"), nullptr), std::string(button) == "Ok") << button;
    }
    QVPluginMgr::sShared.Terminate();
    QVAudioServices::Install(nullptr);
}

}  // namespace
