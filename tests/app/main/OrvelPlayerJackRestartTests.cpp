// Starting the program again right as the previous one quits on the same
// JACK server (its dummy back end), end to end: the previous one quits by
// Ctrl+Q and the next one is started the moment it has ended, or at once
// while it is still quitting. Each start comes up with its document window
// and its outputs on the server, keeps running until it is asked to quit,
// and then quits with status 0: a connection to the server that breaks
// under it (the previous client leaving the graph) never ends it.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>

namespace {

using namespace std::chrono_literals;

class OrvelPlayerJackRestart : public ProgramSequenceSession
{
protected:
    // Whether a client of the program has both its outputs on the server.
    static bool OutputsOnTheServer()
    {
        std::string const ports = ProgramHarness::ReadCommand("jack_lsp 2>/dev/null");
        return ports.find("Orvel-Player:out_2") != std::string::npos ||
               ports.find("Orvel-Player-01:out_2") != std::string::npos;
    }

    // Starts the program on the document again, its output in a file of
    // its own.
    void StartAgain(ProgramProcess* program, int rank)
    {
        std::map<std::string, std::string> environment = ProgramHarness::Environment(mHome, mXServer.Display());
        environment["ORVEL_TEST_PANEL_DUMP"] = mDump.string();
        mOutput = (mFolder / ("program-" + std::to_string(rank) + ".txt")).string();
        ASSERT_TRUE(program->Start(ORVEL_PLAYER_BINARY, {mDocument.string()}, environment, mOutput));
    }

    // Ctrl+Q in the program's document window; it ends with status 0.
    ::testing::AssertionResult QuitsCleanly(ProgramProcess* program, std::string const& output)
    {
        int status = -1;
        bool const ended = WaitNudging([&] { return program->WaitForExit(0ms, &status); }, 30s);
        if (!ended)
            return ::testing::AssertionFailure()
                   << "still running after Ctrl+Q: " << ProgramHarness::Tail(output) << program->DescribeStillRunning();
        if (status != 0)
            return ::testing::AssertionFailure()
                   << "ended with status " << status << ": " << ProgramHarness::Tail(output);
        return ::testing::AssertionSuccess();
    }
};

TEST_F(OrvelPlayerJackRestart, EachStartRightAsThePreviousQuitsComesUpAndKeepsRunning)
{
    for (char const* tool : {"jackd", "jack_lsp"}) {
        if (!ProgramHarness::HasCommand(tool))
            ORVEL_SKIP_FOR_ENVIRONMENT() << tool << " is not installed";
    }
    SaveFixtureDocument();
    Launch(mDocument, kTitle, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    // The running instance and the next one, in turn.
    ProgramProcess other;
    ProgramProcess* running = &mProgram;
    ProgramProcess* next = &other;
    std::string runningOutput = mOutput;
    constexpr int kStarts = 10;
    for (int rank = 1; rank <= kStarts; ++rank) {
        // Odd starts come the moment the previous one has ended; even ones
        // at once, while it still quits.
        bool const overlapping = rank % 2 == 0;
        SCOPED_TRACE("start " + std::to_string(rank) + (overlapping ? ", while the previous quits" : ", as it ends"));
        Window window = 0;
        ASSERT_TRUE(FindWindow(kTitle, &window));
        TypeKeysInto(window, "ctrl+q");
        if (!overlapping) {
            ASSERT_TRUE(QuitsCleanly(running, runningOutput));
        }
        ASSERT_NO_FATAL_FAILURE(StartAgain(next, rank));
        if (overlapping) {
            ASSERT_TRUE(QuitsCleanly(running, runningOutput));
        }
        std::swap(running, next);
        runningOutput = mOutput;
        // Up: its window and its outputs on the server, and still running
        // then (a start that ends at once ends before it gets there).
        bool const up = ProgramHarness::WaitFor(
            [&] { return !running->IsRunning() || (FindWindow(kTitle, &window) && OutputsOnTheServer()); }, 60s, 100ms);
        int status = -1;
        bool const ended = running->WaitForExit(0ms, &status);
        ASSERT_FALSE(ended) << "the start ended with status " << status << ": " << ProgramHarness::Tail(mOutput);
        ASSERT_TRUE(up) << "no window or no outputs: " << ProgramHarness::Tail(mOutput)
                        << ProgramHarness::ReadCommand("jack_lsp 2>/dev/null");
        // The splash goes, and the window takes keys (the next Ctrl+Q).
        ASSERT_TRUE(ProgramHarness::WaitFor([&] { return !mDisplay->ShowsUntitledWindow(200); }, 30s, 100ms))
            << "the splash stays";
    }
    // The last one is mProgram or the other: quit whichever runs.
    Window window = 0;
    ASSERT_TRUE(FindWindow(kTitle, &window));
    TypeKeysInto(window, "ctrl+q");
    EXPECT_TRUE(QuitsCleanly(running, runningOutput));
}

}  // namespace
