// Dialogs opened from dialogs, in the running program, end to end: when a
// folder chooser or a nested dialog closes, the window it was opened from is
// in front again and takes the keys a person then presses (sent to whatever
// window has the keyboard focus, as a keyboard does), on a bare X server and
// under a window manager. "Audio Plugins" (Ctrl+Shift+Alt+L) opens "Plugins
// Search Paths", whose "+" opens a folder chooser; the preferences' "Record"
// tab opens a folder chooser from its "..." button.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

constexpr char kPlugins[] = "Audio Plugins";
constexpr char kSearchPaths[] = "Plugins Search Paths";
constexpr char kPathsChooser[] = "Select Plugins Search Paths";
constexpr char kPreferences[] = "Orvel-Player Preferences";
constexpr char kRecordChooser[] = "Record Save Location";

// The parameter: whether a window manager runs.
class OrvelPlayerNestedModals : public ProgramSequenceSession, public ::testing::WithParamInterface<bool>
{
protected:
    void LaunchOnTheFixture()
    {
        mWindowManager = GetParam();
        SaveFixtureDocument();
        Launch(mDocument, kTitle);
    }

    // Whether the window of that title is the front one and has the keyboard
    // focus; waited for (a window manager raises and focuses on its own
    // time), the titles seen in *seen.
    bool InFrontWithTheFocus(std::string const& title, std::string* seen)
    {
        bool const reached = WaitNudging(
            [&] { return mDisplay->FrontWindowTitle() == title && mDisplay->FocusedWindowTitle() == title; }, 10s);
        *seen = "front: \"" + mDisplay->FrontWindowTitle() + "\", focused: \"" + mDisplay->FocusedWindowTitle() + "\"";
        return reached;
    }

    // "Search Paths..." of the open "Audio Plugins".
    void OpenSearchPaths()
    {
        ASSERT_TRUE(ClickUntilShown(
            [&](ComponentLine* found) { return FindShown("TextButton", "Search Paths...", found); }, kSearchPaths));
        std::string seen;
        ASSERT_TRUE(InFrontWithTheFocus(kSearchPaths, &seen)) << seen;
    }

    // The folder the search paths' chooser opens in: the active document's
    // (no folder was chosen before), then the last one chosen, the same.
    std::string ChooserFolder() const { return mDocument.parent_path().string(); }

    // "+" of the open "Plugins Search Paths", then "Open" in the folder
    // chooser: the folder it opens in is added.
    void AddTheChoosersFolder()
    {
        ASSERT_TRUE(OpenSearchPathFolderChooser());
        // Its buttons lie where they are drawn once the chooser holds the
        // keys where the window manager placed it.
        ASSERT_TRUE(WaitForChooserPlacedWithTheKeys(kPathsChooser));
        ASSERT_TRUE(ClickShown("TextButton", "Open")) << ComponentsText();
        ASSERT_TRUE(WaitForWindowShown(kPathsChooser, false)) << ComponentsText();
        ASSERT_TRUE(WaitNudging([&] { return TableShowsFolder(ChooserFolder()); }, 30s))
            << "the folder " << ChooserFolder() << " was not added:\n"
            << ComponentsText();
    }
};

TEST_P(OrvelPlayerNestedModals, AfterItsFolderChooserSearchPathsIsInFrontAndEscapeCancelsItButOkKeepsTheFolder)
{
    LaunchOnTheFixture();
    if (IsSkipped() || HasFatalFailure())
        return;
    std::string const shots = GetParam() ? "nested-modals-wm-" : "nested-modals-";
    std::string seen;
    TypeKeys("ctrl+shift+alt+l");
    ASSERT_TRUE(WaitForWindowShown(kPlugins, true)) << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(InFrontWithTheFocus(kPlugins, &seen)) << seen;

    // The folder added, then Escape: it reaches "Plugins Search Paths",
    // which is in front again, and cancels it; the folder is lost.
    ASSERT_NO_FATAL_FAILURE(OpenSearchPaths());
    ASSERT_NO_FATAL_FAILURE(AddTheChoosersFolder());
    bool const front = InFrontWithTheFocus(kSearchPaths, &seen);
    SaveSnapshot(shots + "after-chooser.png");
    EXPECT_TRUE(front) << "after the folder chooser, " << seen;
    PressKeys("Escape");
    ASSERT_TRUE(WaitForWindowShown(kSearchPaths, false)) << "Escape did not cancel the search paths";
    Window plugins = 0;
    EXPECT_TRUE(FindWindow(kPlugins, &plugins)) << "Escape closed Audio Plugins too";
    EXPECT_TRUE(InFrontWithTheFocus(kPlugins, &seen)) << "after the search paths were cancelled, " << seen;
    SaveSnapshot(shots + "after-cancel.png");
    ASSERT_NO_FATAL_FAILURE(OpenSearchPaths());
    EXPECT_FALSE(TableShowsFolder(ChooserFolder())) << "the folder of a cancelled dialog was kept:\n"
                                                    << ComponentsText();

    // Added again and confirmed with "Ok": kept.
    ASSERT_NO_FATAL_FAILURE(AddTheChoosersFolder());
    EXPECT_TRUE(InFrontWithTheFocus(kSearchPaths, &seen)) << "after the folder chooser, " << seen;
    ASSERT_TRUE(ClickShown("TextButton", "Ok")) << ComponentsText();
    ASSERT_TRUE(WaitForWindowShown(kSearchPaths, false));
    EXPECT_TRUE(InFrontWithTheFocus(kPlugins, &seen)) << "after the search paths were confirmed, " << seen;
    ASSERT_NO_FATAL_FAILURE(OpenSearchPaths());
    // The reopened dialog's table fills after its window shows.
    EXPECT_TRUE(WaitNudging([&] { return TableShowsFolder(ChooserFolder()); }, 10s))
        << "the folder of a confirmed dialog was lost:\n"
        << ComponentsText();

    // Escape twice: the search paths, then the plug-ins, each in its turn.
    PressKeys("Escape");
    ASSERT_TRUE(WaitForWindowShown(kSearchPaths, false));
    EXPECT_TRUE(InFrontWithTheFocus(kPlugins, &seen)) << seen;
    PressKeys("Escape");
    ASSERT_TRUE(WaitForWindowShown(kPlugins, false)) << "Escape did not close Audio Plugins";
    QuitAndCheckNothingIsLeft();
}

TEST_P(OrvelPlayerNestedModals, ThePreferencesStayBehindTheRecordFolderChooserUntilItClosesThenTakeTheKeys)
{
    LaunchOnTheFixture();
    if (IsSkipped() || HasFatalFailure())
        return;
    std::string const shots = GetParam() ? "nested-modals-wm-" : "nested-modals-";
    fs::path const folder = mHome / "Recordings";
    fs::create_directories(folder);
    std::string seen;
    TypeKeys("ctrl+comma");
    ASSERT_TRUE(WaitForWindowShown(kPreferences, true)) << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(InFrontWithTheFocus(kPreferences, &seen)) << seen;
    // The tab is clicked again when its page did not come (a click while
    // the window manager still placed the window).
    ComponentLine choose;
    bool paged = false;
    for (int attempt = 0; attempt < 3 && !paged; ++attempt) {
        ASSERT_TRUE(ClickShown("TabBarButton", "Record")) << ComponentsText();
        paged = WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* button =
                    FindComponent(components, "TextButton", [](ComponentLine const& c) { return c.Text() == "..."; });
                if (button != nullptr)
                    choose = *button;
                return button != nullptr;
            },
            5s);
    }
    ASSERT_TRUE(paged) << "no Record page:\n" << ComponentsText();
    ClickOn(choose);
    Window chooser = 0;
    ASSERT_TRUE(WaitNudging([&] { return FindWindow(kRecordChooser, &chooser); }, 30s)) << ComponentsText();
    ASSERT_TRUE(InFrontWithTheFocus(kRecordChooser, &seen)) << seen;
    // Its field lies where the dump places it once the chooser holds the
    // keys where the window manager placed it: a click before then lands
    // on its list, which would take the typed letters.
    ASSERT_TRUE(WaitForChooserPlacedWithTheKeys(kRecordChooser));

    // The folder's path typed into the chooser's name field ("file:"), and
    // Return: the chooser goes into the folder and stays in front.
    EXPECT_TRUE(TypeAFolderPathAndReturnInTheChooser(folder.string()));
    ASSERT_TRUE(FindWindow(kRecordChooser, &chooser)) << "Return closed the chooser";
    bool const stays = InFrontWithTheFocus(kRecordChooser, &seen);
    SaveSnapshot(shots + "record-path-typed.png");
    EXPECT_TRUE(stays) << "after a path and Return in the chooser, " << seen;

    // "Open" takes the folder: the preferences are in front again, show it,
    // and take Escape.
    ASSERT_TRUE(ClickShown("TextButton", "Open")) << ComponentsText();
    ASSERT_TRUE(WaitForWindowShown(kRecordChooser, false)) << ComponentsText();
    bool const back = InFrontWithTheFocus(kPreferences, &seen);
    SaveSnapshot(shots + "record-folder-chosen.png");
    EXPECT_TRUE(back) << "after the chooser, " << seen;
    EXPECT_TRUE(WaitNudging([&] { return FieldShowsFolder(folder.string()); }, 30s))
        << "the chosen folder is not shown:\n"
        << ComponentsText();
    SaveSnapshot(shots + "record-folder-shown.png");
    PressKeys("Escape");
    EXPECT_TRUE(WaitForWindowShown(kPreferences, false)) << "Escape did not close the preferences";
    QuitAndCheckNothingIsLeft();
}

INSTANTIATE_TEST_SUITE_P(WindowManager, OrvelPlayerNestedModals, ::testing::Bool(),
                         [](::testing::TestParamInfo<bool> const& info) {
                             return info.param ? std::string("UnderAWindowManager") : std::string("OnABareServer");
                         });

}  // namespace
