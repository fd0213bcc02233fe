// The utility windows in the running program, end to end: the built
// Orvel-Player on an X server of the test's own opens a saved document whose
// sequence plays a stereo WAV file. The sequence is bounced from the
// inspector (its Time-Selection popup, the Bounce panel, the save dialog);
// "Current Bounces" (Ctrl+Shift+Alt+B) shows the job done and the bounced file
// holds the sequence's duration in frames; "Loaded Sounds", opened from the
// Window menu, lists the WAV file as the user sees it. The alert that asks
// whether to save a changed document before closing it is driven by the
// keys alone: "Save", the button Return presses, holds them first, Tab
// reaches "Cancel" then "Don't Save" and Space presses it; each step shows
// its ring on the button that holds the keys, and Space presses the button
// shown. The question before a Save As over a file shows its ring on
// "Overwrite", which Return presses, and Space presses it. On a page of the preferences, the field, the combo box and
// the check box that hold the keys show the same ring. In the folder
// choosers (the preferences' record folder, the plug-ins' search paths) a
// path typed and Return go into the folder, and a second Return chooses it.

#include "app/shell/CAppLookAndFeel.h"
#include "engine/objects/QVObjectPlayable.h"
#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/support/SoundFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

using OrvelPlayerDialogs = ProgramSequenceSession;

// The table line of the toolkit dump that shows a cell starting with `start`.
ComponentLine const* FindTableShowing(std::vector<ComponentLine> const& components, std::string const& start)
{
    return FindComponent(components, "TableListBox", [&](ComponentLine const& table) {
        for (std::string const& text : table.texts)
            if (text.rfind(start, 0) == 0)
                return true;
        return false;
    });
}

TEST_F(OrvelPlayerDialogs, ABounceFromTheInspectorIsDoneAndTheLoadedSoundsListTheWavFile)
{
    SaveFixtureDocument();
    // The WAV file is decoded (not mapped): its status reads "Loaded".
    mPreferences.mapSoundFiles = false;
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    // "Bounce..." in the Time-Selection popup shows the Bounce panel in the
    // rubric's place; its "Bounce..." button asks for the file, proposing
    // one: Return takes it.
    ASSERT_NO_FATAL_FAILURE(ShowTheBouncePanel());
    ComponentLine apply;
    ASSERT_TRUE(FindShown("TextButton", "Bounce...", &apply)) << "no Bounce panel:\n" << ComponentsText();
    SaveSnapshot("dialogs-bounce-panel.png");
    ClickOn(apply);
    Window chooser = 0;
    ASSERT_TRUE(WaitNudging([&] { return FindWindow("Save Bounce", &chooser); }, 30s))
        << "no save dialog for the bounce:\n"
        << ComponentsText() << ProgramHarness::Tail(mOutput);
    SaveSnapshot("dialogs-save-bounce.png");
    TypeKeysInto(chooser, "Return");
    ASSERT_TRUE(WaitNudging([&] { return !FindWindow("Save Bounce", &chooser); }, 30s))
        << "the save dialog stays after Return: " << ProgramHarness::Tail(mOutput);

    // "Current Bounces" by its shortcut (Ctrl+Shift+Alt+B): the job is done, its row shows the
    // file it wrote.
    TypeKeys("ctrl+shift+alt+b");
    ComponentLine bounces;
    bool const done = WaitNudging(
        [&] {
            std::vector<ComponentLine> const components = Components();
            ComponentLine const* table = FindTableShowing(components, "Done (");
            if (table != nullptr)
                bounces = *table;
            return table != nullptr;
        },
        60s);
    ASSERT_TRUE(done) << "no job done in Current Bounces:\n" << ComponentsText() << ProgramHarness::Tail(mOutput);
    Window window = 0;
    EXPECT_TRUE(FindWindow("Current Bounces", &window));
    std::string bounced;
    for (std::string const& text : bounces.texts)
        if (!text.empty() && text.front() == '/' && fs::is_regular_file(text))
            bounced = text;
    ASSERT_FALSE(bounced.empty()) << "no bounced file among the row's cells:\n" << ComponentsText();

    // The bounced file holds the sequence's second, in frames at its rate.
    SF_INFO info = {};
    SNDFILE* const file = sf_open(bounced.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << bounced << ": " << sf_strerror(nullptr);
    sf_close(file);
    EXPECT_GT(info.samplerate, 0);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, static_cast<sf_count_t>(std::llround(1.0 * info.samplerate))) << bounced;
    SaveSnapshot("dialogs-current-bounces.png");

    // "Loaded Sounds..." from the Window menu of the document window: the
    // fixture's sound file, a stereo WAV, loaded; the bounced file is not
    // among the sounds.
    std::vector<ComponentLine> components = Components();
    ComponentLine const* menu = FindComponent(components, "MenuBarComponent::AccessibleItemComponent",
                                              [](ComponentLine const& c) { return c.Text() == "Window"; });
    ASSERT_NE(menu, nullptr) << ComponentsText();
    ClickOn(*menu);
    ASSERT_TRUE(ChooseMenuItem("Loaded Sounds...")) << "no Loaded Sounds... in the Window menu:\n" << ComponentsText();
    ComponentLine sounds;
    bool const listed = WaitNudging(
        [&] {
            std::vector<ComponentLine> const components = Components();
            ComponentLine const* table = FindTableShowing(components, "Loaded");
            if (table != nullptr)
                sounds = *table;
            return table != nullptr && FindWindow("Loaded Sounds", &window);
        },
        30s);
    SaveSnapshot("dialogs-loaded-sounds.png");
    ASSERT_TRUE(listed) << "no loaded sound in Loaded Sounds:\n" << ComponentsText();
    EXPECT_TRUE(sounds.Shows("WAV")) << ComponentsText();
    EXPECT_TRUE(sounds.Shows("Stereo")) << ComponentsText();
    EXPECT_TRUE(sounds.Shows((mFolder / "Strings.wav").string())) << ComponentsText();
    EXPECT_FALSE(sounds.Shows(bounced)) << ComponentsText();

    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerDialogs, TabReachesTheButtonsOfAnAlertAndSpacePressesTheFocusedOne)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    auto const written = fs::last_write_time(mDocument);
    // A new player changes the document; closing it asks first.
    TypeKeys("ctrl+k");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << ProgramHarness::Tail(mOutput);
    TypeKeys("ctrl+w");
    auto const alertShows = [&] {
        return FindComponent(Components(), "TextButton",
                             [](ComponentLine const& c) { return c.Text() == "Don't Save"; }) != nullptr;
    };
    ASSERT_TRUE(WaitNudging(alertShows, 30s)) << "no question before closing:\n" << ComponentsText();
    SaveSnapshot("dialogs-close-question.png");
    // "Save", the button Return presses, holds the keys first; Tab moves
    // them on from the left: to "Cancel", then to "Don't Save", which Space
    // presses.
    XDoTool("key --clearmodifiers Tab");
    XDoTool("key --clearmodifiers Tab");
    XDoTool("key --clearmodifiers space");
    Window window = 0;
    EXPECT_TRUE(WaitNudging([&] { return !FindWindow(kTitle, &window) && !FindWindow("*" + mTitle, &window); }, 30s))
        << "the document stays open:\n"
        << ComponentsText();
    EXPECT_TRUE(fs::last_write_time(mDocument) == written) << "the document was saved";
}

// The players (single and multi) of a saved document.
int SavedPlayers(fs::path const& document)
{
    int count = 0;
    ProgramSessionFiles::TakeSavedObject<QVObjectZlayer>(document, [&](QVObjectZlayer&) {
        ++count;
        return false;
    });
    return count;
}

// The pixels of the focus ring's colour inside a region of the screen.
int RingPixels(XWindowPixels const& shot, ProgramSessionDumps::ScreenRect const& r)
{
    int count = 0;
    for (int row = std::max(0, r.y); row < std::min(shot.height, r.y + r.height); ++row)
        for (int col = std::max(0, r.x); col < std::min(shot.width, r.x + r.width); ++col)
            count += (shot.At(col, row) & 0xffffff) == (kCAppFocusRingColour & 0xffffff) ? 1 : 0;
    return count;
}

TEST_F(OrvelPlayerDialogs, TheCloseQuestionShowsTheButtonThatHoldsTheKeysAndSpacePressesThatOne)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    int const players = SavedPlayers(mDocument);
    ASSERT_GT(players, 0);
    TypeKeys("ctrl+k");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << ProgramHarness::Tail(mOutput);
    TypeKeys("ctrl+w");
    char const* const names[] = {"Cancel", "Don't Save", "Save"};
    // The button Return presses holds the keys first; each Tab then moves
    // them on from the left, round to it again.
    char const* const order[] = {"Save", "Cancel", "Don't Save", "Save"};
    std::map<std::string, ComponentLine> buttons;
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::vector<ComponentLine> const components = Components();
            for (char const* text : names)
                if (ComponentLine const* line = FindComponent(components, "TextButton",
                                                              [&](ComponentLine const& c) { return c.Text() == text; }))
                    buttons[text] = *line;
            return buttons.size() == 3;
        },
        30s))
        << "no question before closing:\n"
        << ComponentsText();

    // The ring follows the keys, whole on that button and on no other.
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(order[step]);
        if (step > 0)
            XDoTool("key --clearmodifiers Tab");
        auto const ringOn = [&](XWindowPixels const& shot) {
            for (char const* text : names) {
                ScreenRect const& r = buttons[text].rect;
                int const ring = RingPixels(shot, r);
                bool const wanted = std::string(text) == order[step];
                if (wanted ? ring < 2 * (2 * (r.width - 4) + 2 * (r.height - 8)) : ring != 0)
                    return false;
            }
            return true;
        };
        XWindowPixels shot;
        bool const shown = WaitForScreen(ringOn, &shot);
        SaveSnapshot(shot, std::string("dialogs-close-question-focus-") + std::to_string(step) + ".png");
        ASSERT_TRUE(shown) << "the ring is not on " << order[step]
                           << " alone: " << RingPixels(shot, buttons["Cancel"].rect) << " "
                           << RingPixels(shot, buttons["Don't Save"].rect) << " "
                           << RingPixels(shot, buttons["Save"].rect);
    }
    // Space presses "Save", the button shown: the document is saved with
    // its new player, and closed.
    XDoTool("key --clearmodifiers space");
    Window window = 0;
    EXPECT_TRUE(WaitNudging([&] { return !FindWindow(kTitle, &window) && !FindWindow("*" + mTitle, &window); }, 30s))
        << "the document stays open:\n"
        << ComponentsText();
    EXPECT_TRUE(WaitNudging([&] { return SavedPlayers(mDocument) == players + 1; }, 30s))
        << "saved players: " << SavedPlayers(mDocument) << ", before: " << players;
}

// Save As over a file there, its path typed whole: the question shows its ring on "Overwrite",
// the button Return presses, and on no other; Space presses it, and the
// file becomes the document.
TEST_F(OrvelPlayerDialogs, TheOverwriteQuestionShowsItsRingOnOverwriteAndSpacePressesIt)
{
    SaveFixtureDocument();
    fs::path const old = mFolder / "Old.qvd";
    {
        std::ofstream file(old);
        file << "not a document";
    }
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    TypeKeys("ctrl+shift+s");
    Window chooser = 0;
    ASSERT_TRUE(WaitNudging([&] { return FindWindow("Save Document", &chooser); }, 30s))
        << ComponentsText() << ProgramHarness::Tail(mOutput);
    ComponentLine field;
    ASSERT_TRUE(FindChooserNameField(&field)) << "no name field in the chooser:\n" << ComponentsText();
    TypeOverTheChooserName(field, old.string());
    // The full path typed and Return save as that file: the question about
    // it comes at once.
    TypeKeysInto(chooser, "Return");
    ComponentLine overwrite, cancel;
    ASSERT_TRUE(FindShown("TextButton", "Overwrite", &overwrite)) << "no question:\n" << ComponentsText();
    ASSERT_TRUE(FindShown("TextButton", "Cancel", &cancel)) << ComponentsText();
    auto const ringOnOverwrite = [&](XWindowPixels const& shot) {
        ScreenRect const& r = overwrite.rect;
        return RingPixels(shot, r) >= 2 * (2 * (r.width - 4) + 2 * (r.height - 8)) &&
               RingPixels(shot, cancel.rect) == 0;
    };
    XWindowPixels shot;
    bool const shown = WaitForScreen(ringOnOverwrite, &shot);
    SaveSnapshot(shot, "dialogs-overwrite-question.png");
    ASSERT_TRUE(shown) << "the ring is not on Overwrite alone: " << RingPixels(shot, overwrite.rect) << " "
                       << RingPixels(shot, cancel.rect);
    XDoTool("key --clearmodifiers space");
    // Read as a document once it is no longer the old bytes.
    EXPECT_TRUE(WaitNudging(
        [&] {
            std::string const text = ProgramHarness::ReadText(old);
            return text.find("not a document") == std::string::npos && text.find("Strings") != std::string::npos &&
                   SavedPlayers(old) > 0;
        },
        30s))
        << "the file was not overwritten: " << ProgramHarness::ReadText(old);
}

// The "Rendering" page of the preferences, driven by the keys: a click
// gives the frame-rate field the keys, Shift+Tab takes them to the scale's
// combo box and two Tabs to the "Show Gauges" check box. At each step the
// ring is whole on the control that holds the keys and on no other, and
// Space then changes the check box shown.
TEST_F(OrvelPlayerDialogs, TheKeysShowTheirRingOnTheCheckBoxComboBoxAndFieldOfAPreferencesPage)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    TypeKeys("ctrl+comma");
    ASSERT_TRUE(WaitForWindowShown("Orvel-Player Preferences", true)) << ProgramHarness::Tail(mOutput);
    ComponentLine tab;
    ASSERT_TRUE(FindShown("TabBarButton", "Rendering", &tab)) << ComponentsText();
    auto const isGauges = [](ComponentLine const& c) {
        std::string const text = c.Text();
        return c.rect.width > 0 && text.size() >= 11 && text.compare(text.size() - 11, 11, "Show Gauges") == 0;
    };
    std::map<std::string, ComponentLine> controls;
    ASSERT_TRUE(WaitNudging(
        [&] {
            ClickOn(tab);
            std::vector<ComponentLine> const components = Components();
            ComponentLine const* combo =
                ProgramSessionDumps::FindControlOfLabel(components, "Global Scale Factor", "ComboBox");
            ComponentLine const* field =
                ProgramSessionDumps::FindControlOfLabel(components, "Frames per Seconds *", "TextEditor");
            ComponentLine const* gauges = FindComponent(components, "ToggleButton", isGauges);
            if (combo == nullptr || field == nullptr || gauges == nullptr || combo->rect.width == 0)
                return false;
            controls = {{"combo box", *combo}, {"field", *field}, {"check box", *gauges}};
            return true;
        },
        30s))
        << "no Rendering page:\n"
        << ComponentsText();
    bool const ticked = controls["check box"].Text().rfind("[x]", 0) == 0;

    struct Step {
        char const* keys;  // null: a click on the field
        char const* holder;
    };
    Step const steps[] = {{nullptr, "field"}, {"shift+Tab", "combo box"}, {"Tab", "field"}, {"Tab", "check box"}};
    for (Step const& step : steps) {
        SCOPED_TRACE(step.holder);
        if (step.keys == nullptr)
            ClickOn(controls["field"]);
        else
            XDoTool(std::string("key --clearmodifiers ") + step.keys);
        auto const ringOn = [&](XWindowPixels const& shot) {
            for (auto const& [name, control] : controls) {
                ScreenRect const& r = control.rect;
                int const ring = RingPixels(shot, r);
                int const whole = 2 * kCAppFocusRingThickness * (r.width + r.height - 4 * kCAppFocusRingInset) -
                                  4 * kCAppFocusRingThickness * kCAppFocusRingThickness;
                if (name == step.holder ? ring < whole : ring != 0)
                    return false;
            }
            return true;
        };
        XWindowPixels shot;
        bool const shown = WaitForScreen(ringOn, &shot);
        std::string name = std::string("dialogs-preferences-focus-") + step.holder + ".png";
        std::replace(name.begin(), name.end(), ' ', '-');
        SaveSnapshot(shot, name);
        ASSERT_TRUE(shown) << "the ring is not on the " << step.holder << " alone: combo box "
                           << RingPixels(shot, controls["combo box"].rect) << ", field "
                           << RingPixels(shot, controls["field"].rect) << ", check box "
                           << RingPixels(shot, controls["check box"].rect);
    }
    XDoTool("key --clearmodifiers space");
    EXPECT_TRUE(WaitNudging(
        [&] {
            std::vector<ComponentLine> const components = Components();
            ComponentLine const* gauges = FindComponent(components, "ToggleButton", isGauges);
            return gauges != nullptr && (gauges->Text().rfind("[x]", 0) == 0) != ticked;
        },
        30s))
        << "Space did not change the check box shown:\n"
        << ComponentsText();
    XDoTool("key --clearmodifiers Escape");
    EXPECT_TRUE(WaitForWindowShown("Orvel-Player Preferences", false));
}

class OrvelPlayerFolderChoosers : public ProgramSequenceSession
{
protected:
    // In the open folder chooser of that title: the folder's path typed
    // into the name field and Return go into the folder, which the chooser
    // then shows; a second Return chooses it and closes the chooser.
    void TypeThePathAndReturnTwice(std::string const& title, fs::path const& folder)
    {
        ASSERT_TRUE(TypeAFolderPathAndReturnInTheChooser(folder.string()));
        Window chooser = 0;
        ASSERT_TRUE(FindWindow(title, &chooser)) << "the first Return closed the chooser";
        SaveSnapshot("dialogs-folder-chooser-in-folder.png");
        XDoTool("key --clearmodifiers Return");
        ASSERT_TRUE(WaitForWindowShown(title, false)) << "the second Return did not choose the folder shown:\n"
                                                      << ComponentsText();
    }
};

TEST_F(OrvelPlayerFolderChoosers, ASecondReturnChoosesTheFolderATypedPathWentInto)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    fs::path const recordings = mHome / "Recordings";
    fs::path const plugins = mHome / "Effects";
    fs::create_directories(recordings);
    fs::create_directories(plugins);

    // The preferences' record folder, from the "..." of the Record page.
    ASSERT_TRUE(OpenRecordFolderChooser());
    ASSERT_NO_FATAL_FAILURE(TypeThePathAndReturnTwice("Record Save Location", recordings));
    EXPECT_TRUE(WaitNudging([&] { return FieldShowsFolder(recordings.string()); }, 30s))
        << "the record folder chosen is not shown:\n"
        << ComponentsText();
    SaveSnapshot("dialogs-record-folder-chosen.png");
    XDoTool("key --clearmodifiers Escape");
    ASSERT_TRUE(WaitForWindowShown("Orvel-Player Preferences", false));

    // A search path of the plug-ins, from the "+" of "Plugins Search Paths".
    ASSERT_TRUE(OpenPluginSearchPaths());
    ASSERT_TRUE(OpenSearchPathFolderChooser());
    ASSERT_NO_FATAL_FAILURE(TypeThePathAndReturnTwice("Select Plugins Search Paths", plugins));
    EXPECT_TRUE(WaitNudging([&] { return TableShowsFolder(plugins.string()); }, 30s))
        << "the search path chosen is not listed:\n"
        << ComponentsText();
    SaveSnapshot("dialogs-search-path-chosen.png");
}

}  // namespace
