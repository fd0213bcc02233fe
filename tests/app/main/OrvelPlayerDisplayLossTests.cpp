// The X display going away under the running program, end to end (the X
// server ends at logout, often just after the session manager's SIGTERM).
// The program leaves through its shut-down: status 1, no sanitizer report
// (the engine's managers ended before the toolkit's statics), the settings
// the end writes written, and a document left unsaved by a question that
// never came back kept in the user folder's "Unsaved Documents", the
// document itself untouched.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Where the program stands when its display goes.
struct Moment {
    char const* name;
    // A player added, then SIGTERM: the question about the change shows.
    bool askingAfterEndRequest;
};

void PrintTo(Moment const& moment, std::ostream* stream) { *stream << moment.name; }

class OrvelPlayerDisplayLoss : public ProgramSequenceSession, public ::testing::WithParamInterface<Moment>
{
protected:
    fs::path UserFolder() const { return mHome / ".local/share/Orvel-Player"; }
};

TEST_P(OrvelPlayerDisplayLoss, TheProgramEndsThroughItsShutDownAndKeepsWhatItHolds)
{
    Moment const& moment = GetParam();
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    int const players = PlayersIn(mDocument);
    ASSERT_GT(players, 0);
    if (moment.askingAfterEndRequest) {
        TypeKeys("ctrl+k");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << ProgramHarness::Tail(mOutput);
        ASSERT_EQ(kill(mProgram.Pid(), SIGTERM), 0);
        ASSERT_TRUE(WaitNudging([&] { return SaveQuestionShows() || !mProgram.IsRunning(); }, 30s) &&
                    mProgram.IsRunning())
            << "no question:\n"
            << ComponentsText() << ProgramHarness::Tail(mOutput);
    }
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
    if (moment.askingAfterEndRequest) {
        std::vector<fs::path> const kept = KeptCopies();
        ASSERT_EQ(kept.size(), 1u) << "the unsaved document was not kept";
        EXPECT_EQ(PlayersIn(kept[0]), players + 1) << "the copy kept lacks the change";
    } else {
        EXPECT_EQ(KeptCopies(), std::vector<fs::path>{});
    }
}

Moment const kMoments[] = {{"Running", false}, {"AskingAfterEndRequest", true}};

INSTANTIATE_TEST_SUITE_P(Moments, OrvelPlayerDisplayLoss, ::testing::ValuesIn(kMoments),
                         [](::testing::TestParamInfo<Moment> const& info) { return std::string(info.param.name); });

}  // namespace
