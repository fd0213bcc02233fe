// Saves that fail or are cut short, end to end. The document's file made
// immutable (the system refuses to replace it, EPERM, even to root) and
// Ctrl+S pressed after an edit: the alert names the reason the system gave,
// as the log does, rather than a guess at the folder; the file keeps its
// bytes, and once it may be replaced again the next Ctrl+S saves. A
// document with a second hard link, saved over and over and the program
// killed at a random moment: the next start opens it whole, through both
// names, and leaves no recovery copy; a start that completed the file from
// the copy of a save cut short says so in one alert, which Ok closes for
// good.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/ImmutableFile.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class OrvelPlayerSaveFailures : public ProgramSequenceSession
{
protected:
    bool DumpShows(std::string const& text)
    {
        return WaitNudging([&] { return ComponentsText().find(text) != std::string::npos; }, 30s);
    }

    // Kills the program and starts it again on the document, on the same X
    // server, until its document window shows.
    void KillAndStartAgain()
    {
        ASSERT_EQ(kill(mProgram.Pid(), SIGKILL), 0);
        int status = 0;
        ASSERT_TRUE(mProgram.WaitForExit(30s, &status));
        std::map<std::string, std::string> environment = ProgramHarness::Environment(mHome, mXServer.Display());
        environment["ORVEL_TEST_PANEL_DUMP"] = mDump.string();
        ASSERT_TRUE(
            mProgram.Start(ProgramHarness::BuiltFile(ORVEL_PLAYER_BINARY), {mDocument.string()}, environment, mOutput));
        ASSERT_TRUE(
            ProgramHarness::WaitFor([&] { return FindWindow(kTitle, &mWindow) || !mProgram.IsRunning(); }, 60s) &&
            mProgram.IsRunning())
            << "no document window: " << ProgramHarness::Tail(mOutput);
        ASSERT_TRUE(ProgramHarness::WaitFor([&] { return !mDisplay->ShowsUntitledWindow(200); }, 30s, 100ms))
            << "the splash stays";
    }

    // A start that completed the document from the copy of a save cut short
    // logs it as it opens the file, before the window shows, and tells the
    // person in one alert on its main loop, some time after the window: the
    // alert is waited for and closed with Ok, as a person does, since keys
    // typed while it shows go to it and not to the document. A start that
    // logs nothing of the kind has no alert to show.
    void CloseTheAlertOfACompletedSave()
    {
        std::string const log = mProgram.Output();
        if (log.find("was cut short") == std::string::npos)
            return;
        // Completed, not left to another writer nor read from the copy: the
        // program alone wrote the file.
        ASSERT_NE(log.find("was cut short; the file is completed from the copy"), std::string::npos)
            << ProgramHarness::Tail(mOutput);
        ASSERT_TRUE(WaitNudging(
            [&] {
                return !Alerts().empty() &&
                       ComponentsText().find("The file is completed from the copy that save kept") != std::string::npos;
            },
            30s))
            << "no alert of the completed save: " << ComponentsText() << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(Alerts().size(), 1u) << ComponentsText();
        ASSERT_NO_FATAL_FAILURE(CloseTheAlertWithOk());
        ++mCompletedStarts;
    }

    // The hidden files of saves left in the folder.
    std::vector<std::string> HiddenLeft(char const* prefix) const
    {
        std::vector<std::string> left;
        for (auto const& entry : fs::directory_iterator(mFolder))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                left.push_back(entry.path().filename().string());
        return left;
    }

    // The starts that completed a save cut short.
    int mCompletedStarts = 0;
};

TEST_F(OrvelPlayerSaveFailures, TheAlertNamesTheReasonTheSystemGave)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    std::string const before = ProgramHarness::ReadText(mDocument);
    ImmutableFile frozen;
    if (int const refused = frozen.Set(mDocument.string()); refused != 0)
        ORVEL_SKIP_FOR_ENVIRONMENT() << "the test's file system keeps no immutable flag: " << std::strerror(refused);

    // A new player is an edit; Ctrl+S then saves, and the system refuses.
    TypeKeys("ctrl+k");
    TypeKeys("ctrl+s");
    bool const told = DumpShows("Failed to save the document \"" + std::string(kTitle) + "\"");
    SaveSnapshot("save-failure-reason.png");
    ASSERT_TRUE(told) << ComponentsText() << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(DumpShows("Operation not permitted (EPERM).")) << ComponentsText();
    EXPECT_EQ(ComponentsText().find("the file could not be written"), std::string::npos)
        << "a guess in place of the reason:\n"
        << ComponentsText();
    EXPECT_NE(mProgram.Output().find("EPERM"), std::string::npos) << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(ClickShown("TextButton", "Ok")) << ComponentsText();
    ASSERT_TRUE(WaitNudging([&] { return ComponentsText().find("Failed to save") == std::string::npos; }, 30s))
        << "the alert stays:\n"
        << ComponentsText();
    EXPECT_TRUE(ProgramHarness::ReadText(mDocument) == before) << "the immutable file was written";

    // Replaceable again: the next Ctrl+S saves the edit.
    ASSERT_EQ(frozen.Clear(), 0);
    TypeKeys("ctrl+s");
    EXPECT_TRUE(WaitNudging([&] { return ProgramHarness::ReadText(mDocument) != before; }, 30s))
        << ProgramHarness::Tail(mOutput);
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerSaveFailures, ADocumentWithASecondNameOpensWholeAfterAKillWhileSaving)
{
    SaveFixtureDocument();
    fs::path const other = mFolder / "Concert second name.qvd";
    fs::create_hard_link(mDocument, other);
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> delay(0, 150);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        // An edit and a save, again and again, and the kill among them: at
        // a random moment, and in the last round once a save shows its
        // recovery copy, while it copies into the file (kept for the last,
        // the alert of the completed save then meets the save after it).
        if (round < 2) {
            for (int save = 0; save < 4; ++save)
                TypeKeys("ctrl+k ctrl+s");
            std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        } else {
            Window const window = mWindow;
            std::thread typist([&, window] {
                for (int save = 0; save < 8; ++save)
                    TryTypeKeysInto(window, "ctrl+k ctrl+s");
            });
            ProgramHarness::WaitFor([&] { return !HiddenLeft(".orvel-recovery-i").empty(); }, 30s, 1ms);
            kill(mProgram.Pid(), SIGKILL);
            typist.join();
        }
        ASSERT_NO_FATAL_FAILURE(KillAndStartAgain());
        // Opened whole: its window, no alert but that of a completed save,
        // both names one file.
        ASSERT_NO_FATAL_FAILURE(CloseTheAlertOfACompletedSave());
        EXPECT_EQ(ComponentsText().find("Failed to open"), std::string::npos) << ComponentsText();
        EXPECT_EQ(fs::hard_link_count(mDocument), 2u);
        EXPECT_TRUE(ProgramHarness::ReadText(mDocument) == ProgramHarness::ReadText(other));
        EXPECT_EQ(HiddenLeft(".orvel-recovery-"), std::vector<std::string>{});
    }
    // A save that ends leaves nothing of the saves killed before. Nothing
    // may be left before it even starts: the save is waited for by the
    // document it writes, or Ctrl+Q would meet the question about the edit.
    std::string const beforeLastSave = ProgramHarness::ReadText(mDocument);
    TypeKeys("ctrl+k ctrl+s");
    EXPECT_TRUE(WaitNudging(
        [&] { return ProgramHarness::ReadText(mDocument) != beforeLastSave && HiddenLeft(".orvel-").empty(); }, 30s))
        << HiddenLeft(".orvel-").size() << " left " << ComponentsText() << ProgramHarness::Tail(mOutput);
    // The alert closed does not come back.
    EXPECT_EQ(Alerts().size(), 0u) << ComponentsText();
    std::cout << "starts that completed a save cut short: " << mCompletedStarts << " of 3" << std::endl;
    QuitAndCheckNothingIsLeft();
}

}  // namespace
