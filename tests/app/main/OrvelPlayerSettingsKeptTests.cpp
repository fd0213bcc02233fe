// Settings are on disk as soon as they are confirmed: a setting taken with
// "Ok" in the preferences and the document just opened in the recent list
// are kept by a program killed at once afterwards (a crash, a power cut),
// without a quit that would have saved them.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

constexpr char kPreferences[] = "Orvel-Player Preferences";

class OrvelPlayerSettingsKept : public ProgramSequenceSession
{
protected:
    bool WaitForWindowShown(std::string const& title, bool shown)
    {
        Window found = 0;
        return WaitNudging([&] { return FindWindow(title, &found) == shown; }, 30s);
    }

    // The component of that kind whose first text starts with `text` (a
    // ticked toggle's with "[x] " before it); waited for.
    bool FindShown(char const* kind, std::string const& text, ComponentLine* found)
    {
        return WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* line = FindComponent(components, kind, [&](ComponentLine const& c) {
                    return c.rect.width > 0 && (c.Text().rfind(text, 0) == 0 || c.Text().rfind("[x] " + text, 0) == 0);
                });
                if (line != nullptr)
                    *found = *line;
                return line != nullptr;
            },
            30s);
    }

    // The boolean the preferences file gives the key, "" when it has none.
    static std::string SavedBoolean(std::string const& text, std::string const& key)
    {
        size_t const at = text.find("<key>" + key + "</key>");
        if (at == std::string::npos)
            return "";
        size_t const value = text.find('<', at + key.size() + 11);
        if (value == std::string::npos)
            return "";
        return text.compare(value, 5, "<true") == 0 ? "true" : (text.compare(value, 6, "<false") == 0 ? "false" : "");
    }
};

TEST_F(OrvelPlayerSettingsKept, APreferenceTakenWithOkAndTheRecentDocumentSurviveAKill)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    fs::path const preferences = ProgramHarness::PreferencesPath(mHome);
    fs::path const recent = preferences.parent_path() / "Orvel-Player-Caches.xml";
    ASSERT_NE(SavedBoolean(ProgramHarness::ReadText(preferences), "AppUseConsole"), "true")
        << ProgramHarness::ReadText(preferences);

    // "Enable Application Console" ticked on "Advanced", taken with "Ok".
    TypeKeys("ctrl+comma");
    ASSERT_TRUE(WaitForWindowShown(kPreferences, true)) << ProgramHarness::Tail(mOutput);
    ComponentLine line;
    bool ticked = false;
    for (int attempt = 0; attempt < 3 && !ticked; ++attempt) {
        ASSERT_TRUE(FindShown("TabBarButton", "Advanced", &line)) << ComponentsText();
        ClickOn(line);
        if (!FindShown("ToggleButton", "Enable Application Console", &line))
            continue;
        if (line.Text().rfind("[x] ", 0) != 0)
            ClickOn(line);
        ticked = WaitNudging(
            [&] { return FindShown("ToggleButton", "Enable Application Console", &line) && line.Text()[0] == '['; },
            5s);
    }
    ASSERT_TRUE(ticked) << "the console switch could not be ticked:\n" << ComponentsText();
    ASSERT_TRUE(FindShown("TextButton", "Ok", &line)) << ComponentsText();
    ClickOn(line);
    ASSERT_TRUE(WaitForWindowShown(kPreferences, false)) << ComponentsText();

    // Killed at once: what is on disk is all there is.
    mProgram.Kill();
    EXPECT_EQ(SavedBoolean(ProgramHarness::ReadText(preferences), "AppUseConsole"), "true")
        << "the setting confirmed with Ok is lost:\n"
        << ProgramHarness::ReadText(preferences);
    EXPECT_NE(ProgramHarness::ReadText(recent).find(mDocument.filename().string()), std::string::npos)
        << "the document opened is not in the recent list:\n"
        << ProgramHarness::ReadText(recent);
}

}  // namespace
