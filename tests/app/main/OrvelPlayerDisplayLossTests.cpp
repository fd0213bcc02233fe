// The X display going away under the running program, end to end (the X
// server ends at logout, often just after the session manager's SIGTERM).
// The program leaves through its shut-down: status 1, no sanitizer report
// (the engine's managers ended before the toolkit's statics), the settings
// the end writes written, and a document left unsaved by a question that
// never came back kept in the user folder's "Unsaved Documents", the
// document itself untouched. A document whose long open shows its progress
// as the display goes is left as it was on disk, nothing of it kept or
// written beside it.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/app/support/ZenityStandIn.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Where the program stands when its display goes.
enum class Stand {
    Running,
    // A player added, then SIGTERM: the question about the change shows.
    AskingAfterEndRequest,
    // "Large" chosen after Ctrl+O: its open is held (ORVEL_TEST_HOLD_WORK)
    // among its views' making, its progress window shown.
    OpeningLarge,
};

struct Moment {
    char const* name;
    Stand stand;
};

// Enough sequences that the open tells a step past seven tenths, where the
// hold waits.
constexpr int kLargeSequences = 120;

void PrintTo(Moment const& moment, std::ostream* stream) { *stream << moment.name; }

class OrvelPlayerDisplayLoss : public ProgramSequenceSession, public ::testing::WithParamInterface<Moment>
{
protected:
    fs::path UserFolder() const { return mHome / ".local/share/Orvel-Player"; }

    // Large saved beside Concert over a sound of its own, then Ctrl+O in
    // Concert's window chooses it: its open holds, its progress shown.
    void StartHeldOpenOfLarge(fs::path* large)
    {
        QVProvider* const sound = WriteSound("Large.wav", 0.5);
        ASSERT_NE(sound, nullptr);
        MixDocument mix;
        mix.AddSequences(sound, 0.5, kLargeSequences);
        *large = SaveDocument(mix.document, "Large");
        std::ofstream(mFolder / "hold") << "held\n";
        int const call = mZenity.Calls();
        TypeKeys("ctrl+o");
        std::vector<std::string> args;
        ASSERT_TRUE(mZenity.WaitForCall(call, &args)) << "the chooser did not run: " << ProgramHarness::Tail(mOutput);
        mZenity.Answer(call, large->string() + "\n");
        ASSERT_TRUE(
            WaitNudging([&] { return mProgram.CountInOutput("# WORK: Held at ") > 0 || !mProgram.IsRunning(); }, 120s))
            << ProgramHarness::Tail(mOutput);
        ProgramSessionDumps::ComponentLine progress;
        ASSERT_TRUE(WaitNudging([&] { return FindAlertSaying("Opening the document \"Large", &progress); }, 60s))
            << ComponentsText();
        ASSERT_NE(mProgram.Output().find("The document \"Large\" is set up: its views are made"), std::string::npos)
            << "held before the views' making: " << ProgramHarness::Tail(mOutput);
        SaveSnapshot("display-loss-opening.png");
    }

    // The names of the files of the test's folder that start with `stem`.
    std::vector<std::string> FilesNamed(std::string const& stem) const
    {
        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(mFolder))
            if (entry.path().filename().string().rfind(stem, 0) == 0)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ZenityStandIn mZenity;
};

TEST_P(OrvelPlayerDisplayLoss, TheProgramEndsThroughItsShutDownAndKeepsWhatItHolds)
{
    Moment const& moment = GetParam();
    if (moment.stand == Stand::OpeningLarge) {
        HoldLongWorkWithFile();
        mZenity.Install(mFolder, &mEnvironment);
    }
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    int const players = PlayersIn(mDocument);
    ASSERT_GT(players, 0);
    if (moment.stand == Stand::AskingAfterEndRequest) {
        TypeKeys("ctrl+k");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << ProgramHarness::Tail(mOutput);
        ASSERT_EQ(kill(mProgram.Pid(), SIGTERM), 0);
        ASSERT_TRUE(WaitNudging([&] { return SaveQuestionShows() || !mProgram.IsRunning(); }, 30s) &&
                    mProgram.IsRunning())
            << "no question:\n"
            << ComponentsText() << ProgramHarness::Tail(mOutput);
    }
    fs::path large;
    if (moment.stand == Stand::OpeningLarge) {
        ASSERT_NO_FATAL_FAILURE(StartHeldOpenOfLarge(&large));
    }
    std::string const largeBytes = large.empty() ? std::string() : ProgramHarness::ReadText(large);
    std::vector<std::string> const largeFiles = FilesNamed("Large");
    auto const written = fs::last_write_time(mDocument);

    mDisplay.reset();
    mXServer.Stop();
    int status = -1;
    ASSERT_TRUE(mProgram.WaitForExit(120s, &status)) << "still running without its display";
    EXPECT_EQ(status, 1) << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(mProgram.SanitizerReport(), "");
    EXPECT_EQ(mProgram.CountInOutput("the X display went away"), 1u) << ProgramHarness::Tail(mOutput);
    for (char const* const settings : {"Orvel-Player-Caches.xml", "Orvel-Player-CustomModels.plist"})
        EXPECT_TRUE(fs::exists(UserFolder() / "Settings" / settings)) << settings << " was not written";
    EXPECT_TRUE(fs::last_write_time(mDocument) == written) << "the document was saved without an answer";
    if (moment.stand == Stand::AskingAfterEndRequest) {
        std::vector<fs::path> const kept = KeptCopies();
        ASSERT_EQ(kept.size(), 1u) << "the unsaved document was not kept";
        EXPECT_EQ(PlayersIn(kept[0]), players + 1) << "the copy kept lacks the change";
    } else {
        EXPECT_EQ(KeptCopies(), std::vector<fs::path>{});
    }
    // The document being opened is as it was on disk, and nothing of it was
    // written beside it.
    if (!large.empty()) {
        // Stopped as a cancel stops it: the engine undid what it had read.
        EXPECT_EQ(mProgram.CountInOutput("The open of the document \"Large\" was cancelled"), 1u)
            << ProgramHarness::Tail(mOutput);
        EXPECT_TRUE(ProgramHarness::ReadText(large) == largeBytes) << "the document opened was written";
        EXPECT_EQ(FilesNamed("Large"), largeFiles);
    }
}

Moment const kMoments[] = {{"Running", Stand::Running},
                           {"AskingAfterEndRequest", Stand::AskingAfterEndRequest},
                           {"OpeningLarge", Stand::OpeningLarge}};

INSTANTIATE_TEST_SUITE_P(Moments, OrvelPlayerDisplayLoss, ::testing::ValuesIn(kMoments),
                         [](::testing::TestParamInfo<Moment> const& info) { return std::string(info.param.name); });

}  // namespace
