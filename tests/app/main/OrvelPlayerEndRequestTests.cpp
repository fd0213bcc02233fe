// Polite requests to end the program, end to end: a terminal's Ctrl+C
// (SIGINT) and a session manager's or `kill`'s SIGTERM, with a change not
// saved. The program asks what a person's Ctrl+Q asks; "Save" saves the
// change and the program ends with status 0. A second request while the
// question shows ends the program at once, and the unsaved document is then
// kept in the user folder's "Unsaved Documents", holding the change, where
// the next start tells of it.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <ostream>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Request {
    int signalNumber;
    char const* name;
};

void PrintTo(Request const& request, std::ostream* stream) { *stream << request.name; }

class OrvelPlayerEndRequest : public ProgramSequenceSession, public ::testing::WithParamInterface<Request>
{
protected:
    // The document launched, a player added, and the request sent: the
    // question shows. Gives the players the document had.
    int EditAndRequest(Request const& request)
    {
        SaveFixtureDocument();
        Launch(mDocument, kTitle);
        if (IsSkipped() || HasFatalFailure())
            return -1;
        int const players = PlayersIn(mDocument);
        EXPECT_GT(players, 0);
        TypeKeys("ctrl+k");
        EXPECT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(kill(mProgram.Pid(), request.signalNumber), 0);
        bool const asked = WaitNudging([&] { return SaveQuestionShows() || !mProgram.IsRunning(); }, 30s);
        EXPECT_TRUE(asked && mProgram.IsRunning()) << "no question before ending:\n"
                                                   << ComponentsText() << ProgramHarness::Tail(mOutput);
        return players;
    }
};

TEST_P(OrvelPlayerEndRequest, AnsweredWithSaveTheChangeIsSavedAndTheProgramEnds)
{
    {
        int const players = EditAndRequest(GetParam());
        if (IsSkipped() || HasFatalFailure() || HasFailure())
            return;
        EXPECT_FALSE(KeptCopies().empty()) << "no copy kept while the question shows";
        ASSERT_TRUE(ClickShown("TextButton", "Save")) << ComponentsText();
        int status = -1;
        ASSERT_TRUE(WaitNudging([&] { return mProgram.WaitForExit(0ms, &status); }, 30s))
            << "still running after the question: " << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(status, 0) << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(PlayersIn(mDocument), players + 1) << "the change was not saved";
        EXPECT_EQ(KeptCopies(), std::vector<fs::path>{}) << "a copy left once the question was answered";
        EXPECT_EQ(mProgram.SanitizerReport(), "");
    }
}

TEST_P(OrvelPlayerEndRequest, ASecondRequestEndsAtOnceAndKeepsTheUnsavedDocument)
{
    Request const& request = GetParam();
    {
        int const players = EditAndRequest(request);
        if (IsSkipped() || HasFatalFailure() || HasFailure())
            return;
        auto const written = fs::last_write_time(mDocument);
        ASSERT_EQ(kill(mProgram.Pid(), request.signalNumber), 0);
        int status = -1;
        ASSERT_TRUE(WaitNudging([&] { return mProgram.WaitForExit(0ms, &status); }, 30s))
            << "still running after a second request: " << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(status, 128 + request.signalNumber);
        EXPECT_TRUE(fs::last_write_time(mDocument) == written) << "the document was saved without an answer";
        std::vector<fs::path> const kept = KeptCopies();
        ASSERT_EQ(kept.size(), 1u) << "the unsaved document was not kept";
        EXPECT_EQ(kept[0].extension(), mDocument.extension());
        EXPECT_EQ(PlayersIn(kept[0]), players + 1) << "the copy kept lacks the change";

        // The next start tells where it is, naming each copy there with its
        // own characters: one of a name Mac Roman lacks letters of beside it.
        std::string const foreign = "\xC5\x81\xC3\xB3"
                                    "d\xC5\xBA \xE2\x99\xAB.qvd";
        ASSERT_TRUE(fs::copy_file(kept[0], UnsavedFolder() / foreign));
        Launch(mDocument, kTitle);
        if (IsSkipped() || HasFatalFailure())
            return;
        EXPECT_TRUE(WaitNudging(
            [&] {
                std::string const text = ComponentsText();
                return text.find(UnsavedFolder().string()) != std::string::npos &&
                       text.find(kept[0].filename().string()) != std::string::npos &&
                       text.find(foreign) != std::string::npos;
            },
            30s))
            << "the next start does not tell of the copies:\n"
            << ComponentsText();
    }
}

Request const kRequests[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}};

INSTANTIATE_TEST_SUITE_P(Signals, OrvelPlayerEndRequest, ::testing::ValuesIn(kRequests),
                         [](::testing::TestParamInfo<Request> const& info) { return std::string(info.param.name); });

}  // namespace
