// Settings are on disk as soon as they are confirmed: a setting taken with
// "Ok" in the preferences and the document just opened in the recent list
// are kept by a program killed at once afterwards (a crash, a power cut),
// without a quit that would have saved them.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class OrvelPlayerSettingsKept : public ProgramSequenceSession
{
protected:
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
    ASSERT_TRUE(TickConsoleSwitchWithOk());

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
