// The application's and the document's keys from every window that floats
// beside the document window, end to end: with a plug-in's window (a real
// effect without an editor of its own, plugged into the sequence from the
// inspector), the loaded sounds, the current bounces or the console in front
// with the keys, Ctrl+Comma shows the preferences, Ctrl+O and Ctrl+Shift+S
// their choosers, Ctrl+S saves the edited document, Ctrl+N makes a new one,
// Ctrl+W hides the window in front (never the document behind it) and
// Ctrl+Q quits. The plug-in window's preset question takes a name typed at
// once. On a bare X server, where nothing else stacks or focuses windows.

#include "audio/plugins/QVPluginPresetMgr.h"
#include "tests/app/support/ProgramEffectSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

constexpr char const* kEffectName = ProgramEffectSession::kEffectName;
constexpr char kConsoleWindow[] = "Orvel-Player Console";
constexpr char kSoundsWindow[] = "Loaded Sounds";
constexpr char kBouncesWindow[] = "Current Bounces";

class OrvelPlayerFloatingWindowKeys : public ProgramEffectSession
{
protected:
    // The fixture document, the console shown from the start, the effect
    // plugged into the sequence from the inspector, its window shown.
    void LaunchWithThePluginWindow()
    {
        if (!EffectInstalled()) {
            ORVEL_SKIP_FOR_ENVIRONMENT() << "x42-plugins is not installed";
        }
        mPreferences.console = true;
        ASSERT_NO_FATAL_FAILURE(WriteKnownEffect());
        LaunchTallFixtureDocument();
        if (IsSkipped() || HasFatalFailure())
            return;
        Window console = 0;
        ASSERT_TRUE(WaitNudging([&] { return FindWindow(kConsoleWindow, &console); }, 30s))
            << "no console: " << ProgramHarness::Tail(mOutput);
        WorkInTheDocument();
        ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
        ASSERT_NO_FATAL_FAILURE(PlugTheEffectFromTheInspector());
        // Saved: a quit then asks nothing.
        TypeKeys("ctrl+s");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s))
            << "the plugged effect was not saved: " << ProgramHarness::Tail(mOutput);
        bool const shown = BringToFront(kEffectName);
        if (!shown)
            SaveSnapshot("floating-keys-no-plugin-window.png");
        ASSERT_TRUE(shown) << "windows: " << WindowTitles() << "\n"
                           << ComponentsText() << ProgramHarness::Tail(mOutput);
    }

    // The document window in front with the keys, as a person working in
    // it has it.
    void WorkInTheDocument()
    {
        XDoTool("windowraise " + std::to_string(mWindow));
        TypeKeys("shift");
    }

    // Shows the floating window, in front with the keys: the plug-in's by
    // the inspector's "Show Window", the others by their shortcuts.
    bool BringToFront(std::string const& floating)
    {
        std::string const title = TitleOf(floating);
        for (int attempt = 0; attempt < 3; ++attempt) {
            Window window = 0;
            if (!FindWindow(title, &window)) {
                if (floating == kEffectName) {
                    WorkInTheDocument();
                    ComponentLine show;
                    if (!FindShown("TextButton", "Show Window", &show))
                        return false;
                    ClickOn(show);
                } else {
                    char const* const key = floating == kSoundsWindow ? "s" : (floating == kBouncesWindow ? "b" : "c");
                    WorkInTheDocument();
                    PressKeys(std::string("ctrl+shift+alt+") + key);
                }
                if (!WaitForWindowShown(title, true))
                    continue;
            }
            if (!FindWindow(title, &window))
                continue;
            XDoTool("windowraise " + std::to_string(window));
            TypeKeysInto(window, "shift");
            if (WaitNudging(
                    [&] { return mDisplay->FrontWindowTitle() == title && mDisplay->FocusedWindowTitle() == title; },
                    10s))
                return true;
        }
        return false;
    }

    // The title of a floating window: the effect's window is titled as the
    // popup names the effect.
    std::string TitleOf(std::string const& floating) const { return floating == kEffectName ? mEffectTitle : floating; }

    // The titles of the windows on the screen, for a failure.
    std::string WindowTitles() const
    {
        std::string titles;
        for (Window window : mDisplay->Children(DefaultRootWindow(mDisplay->Get())))
            if (!mDisplay->TitleOf(window).empty())
                titles += "\"" + mDisplay->TitleOf(window) + "\" ";
        return titles + "(front \"" + mDisplay->FrontWindowTitle() + "\", focused \"" + mDisplay->FocusedWindowTitle() +
               "\")";
    }

    // A window of that title shows, then goes with Escape.
    ::testing::AssertionResult ShowsThenEscape(std::string const& title)
    {
        if (!WaitForWindowShown(title, true))
            return ::testing::AssertionFailure() << "\"" << title << "\" did not show";
        if (!EscapeUntilClosed(title))
            return ::testing::AssertionFailure() << "\"" << title << "\" stays after Escape";
        return ::testing::AssertionSuccess();
    }

    // The saved document names the sequence so.
    bool SavedWithName(std::string const& name) const
    {
        AKDictionary file;
        return ProgramSessionFiles::ReadDocument(mDocument, &file) &&
               ProgramSessionFiles::FindSavedObject(file, name) != nullptr;
    }

    int mRenames = 0;
    int mNewDocuments = 0;
};

// Every key and text of a dictionary and of the dictionaries it holds.
void CollectPresetTexts(AKDictionary const& dictionary, std::vector<std::string>* keys)
{
    for (auto const& entry : dictionary.Entries()) {
        keys->push_back(entry.first.c_str());
        if (entry.second.IsAKString())
            keys->push_back(AKValueGetasAKString(entry.second).c_str());
        if (entry.second.IsAKDictionary())
            CollectPresetTexts(AKValueGetasAKDictionary(entry.second), keys);
    }
}

// Each key pressed in each floating window, and what it must do.
struct FloatingKeyRow {
    char const* keys;
    char const* what;
};

FloatingKeyRow const kFloatingKeys[] = {
    {"ctrl+comma", "shows the preferences"},    {"ctrl+o", "shows the open chooser"},
    {"ctrl+shift+s", "shows the save chooser"}, {"ctrl+s", "saves the edited document"},
    {"ctrl+n", "makes a new document"},         {"ctrl+w", "hides the window in front"},
};

char const* const kFloatingWindows[] = {kEffectName, kSoundsWindow, kBouncesWindow, kConsoleWindow};

TEST_F(OrvelPlayerFloatingWindowKeys, TheApplicationsKeysWorkFromEveryFloatingWindow)
{
    LaunchWithThePluginWindow();
    if (IsSkipped() || HasFatalFailure())
        return;
    for (char const* floating : kFloatingWindows) {
        for (FloatingKeyRow const& row : kFloatingKeys) {
            SCOPED_TRACE(std::string(row.keys) + " in " + floating + " " + row.what);
            std::string name;
            if (std::string(row.keys) == "ctrl+s") {
                // An edit of the document first: a rename in the inspector.
                WorkInTheDocument();
                name = "Strings " + std::to_string(++mRenames);
                ASSERT_NO_FATAL_FAILURE(TypeIntoField("Name", name));
                ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << "the rename left no mark";
            }
            ASSERT_TRUE(BringToFront(floating)) << WindowTitles();
            PressKeys(row.keys);
            std::string const keys = row.keys;
            if (keys == "ctrl+comma") {
                EXPECT_TRUE(ShowsThenEscape("Orvel-Player Preferences"));
            } else if (keys == "ctrl+o") {
                EXPECT_TRUE(ShowsThenEscape("Open Document(s)"));
            } else if (keys == "ctrl+shift+s") {
                EXPECT_TRUE(ShowsThenEscape("Save Document"));
            } else if (keys == "ctrl+s") {
                EXPECT_TRUE(WaitNudging([&] { return ShowsEditedMark(false) && SavedWithName(name); }, 30s))
                    << "not saved: " << ProgramHarness::Tail(mOutput);
            } else if (keys == "ctrl+n") {
                std::string const untitled = "Untitled " + std::to_string(mNewDocuments + 1);
                Window made = 0;
                bool const shown = WaitNudging([&] { return FindWindow(untitled, &made); }, 30s);
                EXPECT_TRUE(shown) << "no new document";
                if (shown) {
                    ++mNewDocuments;
                    TypeKeysInto(made, "ctrl+w");
                    EXPECT_TRUE(WaitForWindowShown(untitled, false)) << "the new document stays";
                }
            } else if (keys == "ctrl+w") {
                EXPECT_TRUE(WaitForWindowShown(TitleOf(floating), false)) << "the window stays";
                Window document = 0;
                EXPECT_TRUE(FindWindow(kTitle, &document) || FindWindow("*" + mTitle, &document))
                    << "the document went with the window";
            }
            if (HasFailure())
                SaveSnapshot(std::string("floating-keys-") + floating + "-" + row.keys + ".png");
        }
    }
    // The document still takes its own keys.
    WorkInTheDocument();
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerFloatingWindowKeys, CtrlQQuitsFromEveryFloatingWindow)
{
    for (char const* floating : kFloatingWindows) {
        SCOPED_TRACE(std::string("Ctrl+Q in ") + floating);
        LaunchWithThePluginWindow();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(BringToFront(floating));
        PressKeys("ctrl+q");
        int status = -1;
        // A question to save the document, should one come, is answered
        // "Don't Save".
        bool asked = false;
        bool const ended = WaitNudging(
            [&] {
                if (mProgram.WaitForExit(0ms, &status))
                    return true;
                ComponentLine dontSave;
                if (!asked && FindComponent(Components(), "TextButton", [&](ComponentLine const& c) {
                                  if (c.Text() == "Don't Save")
                                      dontSave = c;
                                  return c.Text() == "Don't Save";
                              }) != nullptr) {
                    ClickOn(dontSave);
                    asked = true;
                }
                return false;
            },
            30s);
        if (!ended)
            SaveSnapshot(std::string("floating-keys-quit-") + floating + ".png");
        ASSERT_TRUE(ended) << "still running after Ctrl+Q: " << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(status, 0) << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(mProgram.SanitizerReport(), "");
        mDisplay.reset();
        mXServer.Stop();
        mRenames = 0;
        mNewDocuments = 0;
    }
}

// "Save As..." of the plug-in window's presets menu: a name typed as soon
// as the question shows, and Return, make a preset of that name, kept in
// the presets file at once.
TEST_F(OrvelPlayerFloatingWindowKeys, ThePresetQuestionTakesANameTypedAtOnce)
{
    LaunchWithThePluginWindow();
    if (IsSkipped() || HasFatalFailure())
        return;
    Window plugin = 0;
    ASSERT_TRUE(FindWindow(mEffectTitle, &plugin));
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(mDisplay->Geometry(plugin, &x, &y, &width, &height));
    // The presets button: the header's first 60 x 18 image button.
    ComponentLine presets;
    ASSERT_TRUE(WaitNudging(
        [&] {
            bool found = false;
            for (ComponentLine const& c : Components())
                if (c.name.find("JCImageButton") != std::string::npos && c.rect.width == 60 && c.rect.height == 18 &&
                    c.rect.x >= x && c.rect.y >= y && c.rect.x < x + width && c.rect.y < y + height &&
                    (!found || c.rect.x < presets.rect.x)) {
                    presets = c;
                    found = true;
                }
            return found;
        },
        30s))
        << ComponentsText();
    ClickOn(presets);
    ASSERT_TRUE(ChooseMenuItem("Save As...")) << ComponentsText();
    ASSERT_TRUE(WaitForWindowShown("Add or Replace a Preset", true)) << ProgramHarness::Tail(mOutput);
    // Typed at once, as a keyboard sends it to the focused window.
    PressKeys("W a r m Return");
    ASSERT_TRUE(WaitForWindowShown("Add or Replace a Preset", false)) << ComponentsText();

    fs::path const file = Settings(kQVPluginPresetsFileName);
    std::vector<std::string> names;
    bool const kept = WaitNudging(
        [&] {
            QVPluginPresetMgr saved;
            AKDictionary presets;
            names.clear();
            if (saved.LoadFromBinFile(AKFilePath(file.c_str())) != 0 || saved.WriteToDictionary(&presets) != 0)
                return false;
            CollectPresetTexts(presets, &names);
            return !names.empty();
        },
        30s);
    ASSERT_TRUE(kept) << "no preset was kept: " << ProgramHarness::Tail(mOutput);
    EXPECT_NE(std::find(names.begin(), names.end(), "Warm"), names.end()) << "the typed name went elsewhere";
    mProgram.Kill();
}

}  // namespace
