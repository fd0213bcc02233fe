// Saves that fail or are cut short, end to end. The document's file made
// immutable (the system refuses to replace it, EPERM, even to root) and
// Ctrl+S pressed after an edit: the alert names the reason the system gave,
// as the log does, rather than a guess at the folder; the file keeps its
// bytes, and once it may be replaced again the next Ctrl+S saves. A
// document with a second hard link, saved over and over and the program
// killed at a random moment, and killed as it enters each of the changes
// its copy into the file makes (a library loaded ahead of the C library
// holds that call): the next start opens it whole, through both names, as
// that kill left it, and leaves no recovery copy; a start that completed
// the file from the copy of a save cut short, or found a save cut short
// before it changed the file, says so in one alert, which Ok closes for
// good; a start after a kill once the file held the save whole says
// nothing.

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
    // server and with the session's environment, until its document window
    // shows.
    void KillAndStartAgain()
    {
        ASSERT_EQ(kill(mProgram.Pid(), SIGKILL), 0);
        int status = 0;
        ASSERT_TRUE(mProgram.WaitForExit(30s, &status));
        ASSERT_TRUE(mProgram.Start(mProgramBinary, {mDocument.string()}, ProgramEnvironment(), mOutput));
        ASSERT_TRUE(
            ProgramHarness::WaitFor([&] { return FindWindow(kTitle, &mWindow) || !mProgram.IsRunning(); }, 60s) &&
            mProgram.IsRunning())
            << "no document window: " << ProgramHarness::Tail(mOutput);
        ASSERT_TRUE(ProgramHarness::WaitFor([&] { return !mDisplay->ShowsUntitledWindow(200); }, 30s, 100ms))
            << "the splash stays";
    }

    // What a start found of a save cut short, by its log.
    enum class Found { Nothing, Completed, NotBegun };

    // A start that found a save cut short logs it as it opens the file,
    // before the window shows, and tells the person in one alert on its main
    // loop, some time after the window: the alert is waited for and closed
    // with Ok, as a person does, since keys typed while it shows go to it
    // and not to the document. A start that logs nothing of the kind has no
    // alert to show. Only the program wrote the file: a save cut short is
    // completed from its copy, or was cut short before it changed the file,
    // and nothing is left to another writer nor read from the copy.
    Found CloseTheAlertOfASaveCutShort()
    {
        std::string const log = mProgram.Output();
        if (log.find("was cut short") == std::string::npos) {
            EXPECT_EQ(log.find("# FILES Warning"), std::string::npos) << ProgramHarness::Tail(mOutput);
            return Found::Nothing;
        }
        bool const completed = log.find("was cut short; the file is completed from the copy") != std::string::npos;
        bool const notBegun = log.find("was cut short before it changed the file") != std::string::npos;
        EXPECT_TRUE(completed != notBegun) << ProgramHarness::Tail(mOutput);
        std::string const told = completed ? "The file is completed from the copy that save kept"
                                           : "was cut short before it changed the file";
        bool const shown =
            WaitNudging([&] { return !Alerts().empty() && ComponentsText().find(told) != std::string::npos; }, 30s);
        EXPECT_TRUE(shown) << "no alert of the save cut short: " << ComponentsText() << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(Alerts().size(), 1u) << ComponentsText();
        SaveSnapshot(completed ? "save-completed-alert.png" : "save-cut-short-before-alert.png");
        if (shown)
            CloseTheAlertWithOk();
        return completed ? Found::Completed : Found::NotBegun;
    }

    // The content of the save held at the hold: its recovery copy, else its
    // hidden file, else (its copy ended and removed) the document.
    std::string ContentOfTheHeldSave() const
    {
        for (char const* prefix : {".orvel-recovery-i", ".orvel-saving-"}) {
            std::vector<std::string> const found = HiddenLeft(prefix);
            if (found.size() == 1)
                return ProgramHarness::ReadText(mFolder / found[0]);
        }
        return ProgramHarness::ReadText(mDocument);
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

    // A save that ends leaves nothing of the saves killed before, and no
    // alert comes back. Nothing may be left before it even starts: the save
    // is waited for by the document it writes, or Ctrl+Q would meet the
    // question about the edit.
    void ExpectASaveLeavesNothingOfThoseKilled()
    {
        std::string const beforeLastSave = ProgramHarness::ReadText(mDocument);
        TypeKeys("ctrl+k ctrl+s");
        EXPECT_TRUE(WaitNudging(
            [&] { return ProgramHarness::ReadText(mDocument) != beforeLastSave && HiddenLeft(".orvel-").empty(); },
            30s))
            << HiddenLeft(".orvel-").size() << " left " << ComponentsText() << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(Alerts().size(), 0u) << ComponentsText();
    }

    // The starts that completed a save cut short.
    int mCompletedStarts = 0;
    // The starts that found a save cut short before it changed the file.
    int mNotBegunStarts = 0;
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
        // Opened whole: its window, no alert but that of the save cut short,
        // both names one file.
        Found const found = CloseTheAlertOfASaveCutShort();
        mCompletedStarts += found == Found::Completed ? 1 : 0;
        mNotBegunStarts += found == Found::NotBegun ? 1 : 0;
        if (HasFailure())
            return;
        EXPECT_EQ(ComponentsText().find("Failed to open"), std::string::npos) << ComponentsText();
        EXPECT_EQ(fs::hard_link_count(mDocument), 2u);
        EXPECT_TRUE(ProgramHarness::ReadText(mDocument) == ProgramHarness::ReadText(other));
        EXPECT_EQ(HiddenLeft(".orvel-recovery-"), std::vector<std::string>{});
    }
    ExpectASaveLeavesNothingOfThoseKilled();
    std::cout << "starts that completed a save cut short: " << mCompletedStarts << " of 3; that found one cut short "
              << "before it changed the file: " << mNotBegunStarts << std::endl;
    QuitAndCheckNothingIsLeft();
}

// The same document saved and killed as the save enters each change it
// makes while it copies into the file, one start each: the next start
// opens the file as that kill left it (as before the save until the copy
// begins, as saved from then on), through both names, tells the person of
// a save cut short before it changed the file or completed from its copy,
// says nothing once the file held the save whole, and leaves no recovery
// copy.
TEST_F(OrvelPlayerSaveFailures, ADocumentWithASecondNameOpensAsAKillAtEachStepOfItsSaveLeftIt)
{
    SaveFixtureDocument();
    fs::path const other = mFolder / "Concert second name.qvd";
    fs::create_hard_link(mDocument, other);
    struct Step {
        char const* step;
        char const* call;
        std::string name;
        bool saved;  // else the file holds what it held before the save
        Found found;
    };
    Step const steps[] = {
        {"its record stored, its copy not yet named", "renameat", ".orvel-recovery-i", false, Found::NotBegun},
        {"the copy into the file begun", "pwrite", mDocument.filename().string(), true, Found::Completed},
        {"the copy ended, the recovery copy not yet removed", "unlinkat", ".orvel-recovery-i", true, Found::Nothing},
        {"the recovery copy removed, its record not yet", "fremovexattr", "user.orvel.save-recovery", true,
         Found::Nothing},
    };
    fs::path const held = mFolder / "held.txt";
    // The sanitizer's runtime accepts a library loaded ahead of it.
    char const* const asan = std::getenv("ASAN_OPTIONS");
    std::string const asanOptions = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
    auto const hold = [&](Step const& step) {
        mEnvironment["LD_PRELOAD"] = ProgramHarness::BuiltFile(ORVEL_CALL_HOLD_LIBRARY);
        mEnvironment["ASAN_OPTIONS"] = asanOptions;
        mEnvironment["ORVEL_CALL_HOLD"] = step.call;
        mEnvironment["ORVEL_CALL_HOLD_NAME"] = step.name;
        mEnvironment["ORVEL_CALL_HOLD_RECORD"] = held.string();
    };
    auto const holdNothing = [&] {
        for (char const* name :
             {"LD_PRELOAD", "ASAN_OPTIONS", "ORVEL_CALL_HOLD", "ORVEL_CALL_HOLD_NAME", "ORVEL_CALL_HOLD_RECORD"})
            mEnvironment.erase(name);
    };
    hold(steps[0]);
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    for (Step const& step : steps) {
        SCOPED_TRACE(step.step);
        // A start held at this step (the first is the launch's).
        if (&step != &steps[0]) {
            hold(step);
            ASSERT_NO_FATAL_FAILURE(KillAndStartAgain());
        }
        fs::remove(held);
        std::string const before = ProgramHarness::ReadText(mDocument);
        TypeKeys("ctrl+k ctrl+s");
        ASSERT_TRUE(
            ProgramHarness::WaitFor(
                [&] { return ProgramHarness::ReadText(held).rfind("held ", 0) == 0 || !mProgram.IsRunning(); }, 60s) &&
            mProgram.IsRunning())
            << "the save did not reach that step: " << ProgramHarness::ReadText(held) << ProgramHarness::Tail(mOutput);
        std::string const saved = ContentOfTheHeldSave();
        ASSERT_NE(saved, before) << "no edit to save";

        // Started again as a person does, nothing held.
        holdNothing();
        ASSERT_NO_FATAL_FAILURE(KillAndStartAgain());
        EXPECT_EQ(CloseTheAlertOfASaveCutShort(), step.found) << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(ComponentsText().find("Failed to open"), std::string::npos) << ComponentsText();
        EXPECT_EQ(fs::hard_link_count(mDocument), 2u);
        EXPECT_TRUE(ProgramHarness::ReadText(mDocument) == (step.saved ? saved : before))
            << "the document holds " << (step.saved ? "other content than the save's" : "other content than before");
        EXPECT_TRUE(ProgramHarness::ReadText(other) == ProgramHarness::ReadText(mDocument));
        EXPECT_EQ(HiddenLeft(".orvel-recovery-"), std::vector<std::string>{});
    }
    ExpectASaveLeavesNothingOfThoseKilled();
    QuitAndCheckNothingIsLeft();
}

}  // namespace
