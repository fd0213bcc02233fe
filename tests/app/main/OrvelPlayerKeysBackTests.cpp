// Where the keys and the front go when a window of the program closes, end
// to end, with the console on (it shows from the start, beside the document
// window): each dialog and tool window opened from a menu of the document
// window and closed (by its button, by Escape, by Ctrl+W) gives the keys and
// the front back to the document window, never to the console nor to no
// window; the next shortcut, pressed as a keyboard sends it, acts on the
// document (Ctrl+I shows or hides its inspector). Hiding the console itself
// does the same. The scan question of "Audio Plugins" opens in front of that
// dialog and stays in front of the windows it blocks when they are clicked,
// taking a click. On a bare X server, where nothing else stacks or focuses
// the windows.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

constexpr char kConsole[] = "Orvel-Player Console";
constexpr char kPlugins[] = "Audio Plugins";
constexpr char kAlertTitle[] = "Orvel-Player";
constexpr char kScanQuestion[] = "Are you sure you want to scan all audio plugins ?";

constexpr char kDocument[] = "Concert";

// A window opened from a menu of a window (the document's or the console's:
// both carry the menus), or by its keys (a null menu), and how it is closed:
// a button of it (by its text), or keys pressed while it has the focus.
struct Closing {
    char const* from;
    char const* menu;
    char const* item;
    char const* window;
    char const* button;
    char const* keys;
};

Closing const kClosings[] = {
    {kDocument, "Window", "Loaded Sounds...", "Loaded Sounds", nullptr, "Escape"},
    {kDocument, "Window", "Loaded Sounds...", "Loaded Sounds", nullptr, "ctrl+w"},
    {kDocument, "Window", "Current Bounces...", "Current Bounces", nullptr, "Escape"},
    {kDocument, "Window", "Custom Players...", "Custom Players", "Cancel", nullptr},
    {kDocument, "Window", "Custom Players...", "Custom Players", nullptr, "Escape"},
    {kDocument, "Window", "Audio Plugins...", kPlugins, "Ok", nullptr},
    {kDocument, "Window", "Audio Plugins...", kPlugins, nullptr, "Escape"},
    {kDocument, "Window", "Audio Plugins Presets...", "Plugins Preset", "Ok", nullptr},
    {kDocument, nullptr, "ctrl+comma", "Orvel-Player Preferences", "Cancel", nullptr},
    {kDocument, nullptr, "ctrl+comma", "Orvel-Player Preferences", nullptr, "Escape"},
    {kDocument, "Help", "About Orvel-Player...", kAlertTitle, "Ok", nullptr},
    {kDocument, "Help", "About Orvel-Player...", kAlertTitle, nullptr, "Escape"},
    {kConsole, "Window", "Loaded Sounds...", "Loaded Sounds", nullptr, "Escape"},
    {kConsole, "Window", "Audio Plugins...", kPlugins, "Ok", nullptr},
    {kConsole, "Window", "Custom Players...", "Custom Players", nullptr, "Escape"},
};

class OrvelPlayerKeysBack : public ProgramSequenceSession
{
protected:
    void LaunchWithTheConsole()
    {
        mPreferences.console = true;
        SaveFixtureDocument();
        Launch(mDocument, kTitle);
        if (IsSkipped() || HasFatalFailure())
            return;
        Window console = 0;
        ASSERT_TRUE(WaitNudging([&] { return FindWindow(kConsole, &console); }, 30s))
            << "no console: " << ProgramHarness::Tail(mOutput);
    }

    static std::string Shots() { return "keys-back-"; }

    // Whether a component stands inside the window (the document's when
    // none is given).
    bool InTheWindow(ComponentLine const& c, Window window = 0) const
    {
        int x = 0, y = 0, width = 0, height = 0;
        return mDisplay->Geometry(window != 0 ? window : mWindow, &x, &y, &width, &height) && c.rect.width > 0 &&
               c.rect.x >= x && c.rect.y >= y && c.rect.x < x + width && c.rect.y < y + height;
    }
    bool InTheDocument(ComponentLine const& c) const { return InTheWindow(c); }

    // The item of a menu of that window's menu bar chosen with the pointer;
    // the menu is opened again when the click on its name came too early.
    bool ChooseFromMenu(std::string const& menu, std::string const& item, std::string const& from = kDocument)
    {
        Window window = 0;
        if (!FindWindow(from, &window))
            return false;
        for (int attempt = 0; attempt < 3; ++attempt) {
            ComponentLine name;
            bool const found = WaitNudging(
                [&] {
                    std::vector<ComponentLine> const components = Components();
                    ComponentLine const* line = FindComponent(
                        components, "MenuBarComponent::AccessibleItemComponent",
                        [&](ComponentLine const& c) { return c.Text() == menu && InTheWindow(c, window); });
                    if (line != nullptr)
                        name = *line;
                    return line != nullptr;
                },
                30s);
            if (!found)
                return false;
            ClickOn(name);
            if (ChooseMenuItem(item))
                return true;
            PressKeys("Escape");
        }
        return false;
    }

    // Whether the document window shows its inspector column.
    bool InspectorShown() const
    {
        return FindComponent(Components(), "CInspView", [&](ComponentLine const& c) { return InTheDocument(c); }) !=
               nullptr;
    }

    // The document window is the front window with the keyboard focus, and
    // Ctrl+I pressed then shows or hides its inspector; a failure says which
    // window had them.
    ::testing::AssertionResult KeysReachTheDocument()
    {
        bool const front = WaitNudging(
            [&] { return mDisplay->FrontWindowTitle() == kTitle && mDisplay->FocusedWindowTitle() == kTitle; }, 10s);
        std::string const seen =
            "front: \"" + mDisplay->FrontWindowTitle() + "\", focused: \"" + mDisplay->FocusedWindowTitle() + "\"";
        bool const before = InspectorShown();
        PressKeys("ctrl+i");
        bool const toggled = WaitNudging([&] { return InspectorShown() != before; }, 10s);
        if (front && toggled)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << seen << (toggled ? "" : "; Ctrl+I did nothing in the document");
    }

    // The document window in front with the keys, as a person working in
    // it has it.
    void WorkInTheDocument()
    {
        XDoTool("windowraise " + std::to_string(mWindow));
        TypeKeys("shift");
    }
};

TEST_F(OrvelPlayerKeysBack, EachWindowOpenedFromAMenuGivesTheKeysBackToTheDocumentWhenItCloses)
{
    LaunchWithTheConsole();
    if (IsSkipped() || HasFatalFailure())
        return;
    for (Closing const& closing : kClosings) {
        std::string const how = closing.button != nullptr ? std::string("\"") + closing.button + "\"" : closing.keys;
        SCOPED_TRACE(std::string(closing.item) + " of " + closing.from + " closed by " + how);
        WorkInTheDocument();
        if (closing.menu != nullptr) {
            ASSERT_TRUE(ChooseFromMenu(closing.menu, closing.item, closing.from)) << ComponentsText();
        } else {
            PressKeys(closing.item);
        }
        ASSERT_TRUE(WaitForWindowShown(closing.window, true)) << ProgramHarness::Tail(mOutput);
        Window window = 0;
        ASSERT_TRUE(FindWindow(closing.window, &window));
        EXPECT_TRUE(WaitNudging(
            [&] {
                return mDisplay->FrontWindowTitle() == closing.window &&
                       mDisplay->FocusedWindowTitle() == closing.window;
            },
            10s))
            << "opened, front: \"" << mDisplay->FrontWindowTitle() << "\", focused: \""
            << mDisplay->FocusedWindowTitle() << "\"";
        if (closing.button != nullptr) {
            ComponentLine button;
            ASSERT_TRUE(FindShown("Button", closing.button, &button)) << ComponentsText();
            ClickOn(button);
        } else {
            PressKeys(closing.keys);
        }
        ASSERT_TRUE(WaitForWindowShown(closing.window, false)) << "still open:\n" << ComponentsText();
        Window console = 0;
        EXPECT_TRUE(FindWindow(kConsole, &console)) << "the console went";
        ::testing::AssertionResult const back = KeysReachTheDocument();
        if (!back)
            SaveSnapshot(Shots() + "lost-after-" + closing.window + ".png");
        EXPECT_TRUE(back) << "after " << closing.window << " closed by " << how;
    }

    // "Show Console" hides the console: the keys stay with the document.
    WorkInTheDocument();
    ASSERT_TRUE(ChooseFromMenu("Window", "Show Console")) << ComponentsText();
    ASSERT_TRUE(WaitForWindowShown(kConsole, false)) << "Show Console did not hide the console";
    EXPECT_TRUE(KeysReachTheDocument()) << "after the console was hidden";
    SaveSnapshot(Shots() + "console-hidden.png");
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerKeysBack, TheScanQuestionOfAudioPluginsOpensInFrontOfItAndTakesAClick)
{
    LaunchWithTheConsole();
    if (IsSkipped() || HasFatalFailure())
        return;
    WorkInTheDocument();
    ASSERT_TRUE(ChooseFromMenu("Window", "Audio Plugins...")) << ComponentsText();
    ASSERT_TRUE(WaitForWindowShown(kPlugins, true)) << ProgramHarness::Tail(mOutput);
    Window plugins = 0;
    ASSERT_TRUE(FindWindow(kPlugins, &plugins));

    // "Scan": the question comes in front of "Audio Plugins" with the keys.
    ComponentLine scan;
    ComponentLine cancel;
    auto const questionShown = [&] {
        return WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* alert = FindComponent(components, "JCAlertWindow");
                if (alert == nullptr || ComponentsText().find(kScanQuestion) == std::string::npos)
                    return false;
                ComponentLine const* button = FindComponent(components, "TextButton", [&](ComponentLine const& c) {
                    return c.Text() == "Cancel" && c.rect.x >= alert->rect.x && c.rect.y >= alert->rect.y &&
                           c.rect.x + c.rect.width <= alert->rect.x + alert->rect.width &&
                           c.rect.y + c.rect.height <= alert->rect.y + alert->rect.height;
                });
                if (button != nullptr)
                    cancel = *button;
                return button != nullptr;
            },
            10s);
    };
    // Clicked again when the question did not come: a click while the
    // window manager still placed the dialog falls beside the button.
    bool asked = false;
    for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
        ASSERT_TRUE(FindShown("TextButton", "Scan", &scan)) << ComponentsText();
        ClickOn(scan);
        asked = questionShown();
    }
    ASSERT_TRUE(asked) << "no scan question:\n" << ComponentsText();
    bool const front = WaitNudging(
        [&] { return mDisplay->FrontWindowTitle() == kAlertTitle && mDisplay->FocusedWindowTitle() == kAlertTitle; },
        10s);
    SaveSnapshot(Shots() + "scan-question.png");
    EXPECT_TRUE(front) << "the question opened with front: \"" << mDisplay->FrontWindowTitle() << "\", focused: \""
                       << mDisplay->FocusedWindowTitle() << "\"";

    // A click beside the question, on "Audio Plugins" which it blocks, and
    // one on the document window: the question stays in front of both.
    int px = 0, py = 0, pw = 0, ph = 0;
    ASSERT_TRUE(mDisplay->Geometry(plugins, &px, &py, &pw, &ph));
    for (Window blocked : {plugins, mWindow}) {
        int bx = 0, by = 0, bw = 0, bh = 0;
        ASSERT_TRUE(mDisplay->Geometry(blocked, &bx, &by, &bw, &bh));
        ClickAt(bx + 40, by + 60);
        bool const stays = WaitNudging(
            [&] {
                return mDisplay->FrontWindowTitle() == kAlertTitle && mDisplay->FocusedWindowTitle() == kAlertTitle;
            },
            10s);
        SaveSnapshot(Shots() + "scan-question-after-click-beside.png");
        EXPECT_TRUE(stays) << "after a click on " << mDisplay->TitleOf(blocked) << ", front: \""
                           << mDisplay->FrontWindowTitle() << "\", focused: \"" << mDisplay->FocusedWindowTitle()
                           << "\"";
    }

    // A click on "Cancel" answers it: no scan, "Audio Plugins" in front
    // again with the keys.
    ClickOn(cancel);
    EXPECT_TRUE(WaitNudging([&] { return ComponentsText().find(kScanQuestion) == std::string::npos; }, 10s))
        << "the click on Cancel did not reach the question";
    if (ComponentsText().find(kScanQuestion) != std::string::npos)
        PressKeys("Escape");
    ASSERT_TRUE(WaitNudging([&] { return ComponentsText().find(kScanQuestion) == std::string::npos; }, 30s))
        << ComponentsText();
    EXPECT_TRUE(WaitNudging(
        [&] { return mDisplay->FrontWindowTitle() == kPlugins && mDisplay->FocusedWindowTitle() == kPlugins; }, 10s))
        << "after the question, front: \"" << mDisplay->FrontWindowTitle() << "\", focused: \""
        << mDisplay->FocusedWindowTitle() << "\"";
    EXPECT_TRUE(FindShown("TextButton", "Scan", &scan)) << "Cancel started a scan:\n" << ComponentsText();

    // Escape closes "Audio Plugins"; the document has the keys.
    PressKeys("Escape");
    ASSERT_TRUE(WaitForWindowShown(kPlugins, false)) << ComponentsText();
    EXPECT_TRUE(KeysReachTheDocument()) << "after Audio Plugins closed";
    QuitAndCheckNothingIsLeft();
}

}  // namespace
