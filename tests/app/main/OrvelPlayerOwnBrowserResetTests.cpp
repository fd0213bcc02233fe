// The switch "Always Use the Program's Own File Browser", kept in the
// application's settings file rather than with the other preferences, end
// to end through the preferences window: "Reset To Defaults" shows it off as
// every other switch; "Cancel" then leaves it on (the own browser still
// opens), "Ok" takes it off (the desktop's chooser, a stand-in for zenity
// on the program's PATH, opens again, and its choice is opened).

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/app/support/ZenityStandIn.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

char const kPreferences[] = "Orvel-Player Preferences";
char const kSwitch[] = "Always Use the Program's Own File Browser";

class OrvelPlayerOwnBrowserReset : public ProgramSequenceSession
{
protected:
    void SetUp() override
    {
        ProgramSequenceSession::SetUp();
        mZenity.Install(mFolder, &mEnvironment);
    }

    // The preferences shown, "Reset To Defaults" confirmed: the "Advanced"
    // page then shows the switch off.
    void ResetToDefaults()
    {
        TypeKeys("ctrl+comma");
        ASSERT_TRUE(WaitForWindowShown(kPreferences, true)) << ProgramHarness::Tail(mOutput);
        ASSERT_TRUE(ClickShown("TextButton", "Reset To Defaults")) << ComponentsText();
        ASSERT_TRUE(WaitNudging(
            [&] { return ComponentsText().find("Are you sure you want to reset to defaults") != std::string::npos; },
            30s))
            << ComponentsText();
        XDoTool("key --clearmodifiers Return");
        ASSERT_TRUE(WaitNudging(
            [&] { return ComponentsText().find("Are you sure you want to reset to defaults") == std::string::npos; },
            30s))
            << ComponentsText();
        ComponentLine line;
        ASSERT_TRUE(FindShownStartingWith("TabBarButton", "Advanced", &line)) << ComponentsText();
        ClickOn(line);
        ASSERT_TRUE(FindShownStartingWith("ToggleButton", kSwitch, &line)) << ComponentsText();
        EXPECT_TRUE(WaitNudging(
            [&] { return FindShownStartingWith("ToggleButton", kSwitch, &line) && line.Text().rfind(kSwitch, 0) == 0; },
            30s))
            << "Reset To Defaults left the switch on:\n"
            << ComponentsText();
    }

    // Ctrl+O opens the chooser the preference asks for, then it is left.
    void OpenChooses(bool own)
    {
        TypeKeys("ctrl+o");
        if (own) {
            ASSERT_TRUE(WaitForChooserWithTheKeys("Open Document(s)"));
            XDoTool("key --clearmodifiers Escape");
            ASSERT_TRUE(WaitForWindowShown("Open Document(s)", false)) << ComponentsText();
            EXPECT_EQ(mZenity.Calls(), mCall) << "the desktop's chooser ran though the own browser is preferred";
            return;
        }
        std::vector<std::string> args;
        ASSERT_TRUE(mZenity.WaitForCall(mCall, &args)) << "the desktop's chooser did not run:\n"
                                                       << ComponentsText() << ProgramHarness::Tail(mOutput);
        // Its choice is taken: another document opens.
        MixDocument other(0);
        std::filesystem::path const path = mFolder / "Other.qvd";
        ASSERT_EQ(other.document->DoDocumentSaveAs(SoundFixtures::EnginePath(path.string()), 0x4000, nullptr), 0);
        mZenity.Answer(mCall++, path.string() + "\n");
        Window window = 0;
        EXPECT_TRUE(WaitNudging([&] { return FindWindow("Other", &window); }, 60s)) << ProgramHarness::Tail(mOutput);
    }

    ZenityStandIn mZenity;
    // The next call of the stand-in.
    int mCall = 0;
};

TEST_F(OrvelPlayerOwnBrowserReset, ResetToDefaultsTurnsThePreferenceOffAtOkAndCancelKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(SaveFixtureDocument());
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(TickAdvancedSwitchWithOk(kSwitch));
    ASSERT_NO_FATAL_FAILURE(OpenChooses(true));

    ASSERT_NO_FATAL_FAILURE(ResetToDefaults());
    ASSERT_TRUE(EscapeUntilClosed(kPreferences)) << ComponentsText();
    ASSERT_NO_FATAL_FAILURE(OpenChooses(true));

    ASSERT_NO_FATAL_FAILURE(ResetToDefaults());
    ASSERT_TRUE(ClosePreferencesWithOk());
    ASSERT_NO_FATAL_FAILURE(OpenChooses(false));
    QuitAndCheckNothingIsLeft();
}

}  // namespace
