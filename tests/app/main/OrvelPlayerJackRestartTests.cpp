// Starting the program again right as the previous one ends on the same
// JACK server (its dummy back end), end to end, through each way a program
// ends there: Ctrl+Q, SIGTERM (a session manager's end, which takes the
// quit's path) and SIGKILL (a client that dies inside the server's graph,
// which a synchronous server keeps for a minute or more, its every cycle
// held up meanwhile). The next start comes the moment the previous one has
// ended, or at once while it still ends. Every start comes up with its
// document window (and, when the previous one left the graph, its outputs
// on the server), keeps running until it is ended, and ends as asked: a
// connection to the server that breaks under it never ends it.
//
// Each program runs in a folder of its own with core dumps allowed: a start
// that crashes is told with its threads' stacks (read from its core, or
// from the sanitizer's report). A run of 20 starts a door is the suite's (6
// in a sanitized build); ORVEL_TEST_JACK_STARTS asks for more, and
// ORVEL_TEST_PLAYER_BINARY runs another build of the program (the optimised
// one starts faster).

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/SanitizedBuild.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The ways the previous program ends.
enum class Ending {
    kKeys,       // Ctrl+Q in its document window
    kTerminate,  // SIGTERM
    kKill,       // SIGKILL: dies inside the server's graph
};

struct EndCase {
    Ending ending;
    char const* name;
};

void PrintTo(EndCase const& ending, std::ostream* stream) { *stream << ending.name; }

EndCase const kEndings[] = {{Ending::kKeys, "CtrlQ"}, {Ending::kTerminate, "Terminate"}, {Ending::kKill, "Kill"}};

int StartsPerEnding()
{
    char const* const asked = std::getenv("ORVEL_TEST_JACK_STARTS");
    int const starts = asked != nullptr ? std::atoi(asked) : 0;
    // A sanitized program starts several times slower: fewer starts there,
    // the optimised build's stage runs the full count.
    return starts > 0 ? starts : kSanitizedBuild ? 6 : 20;
}

class OrvelPlayerJackRestart : public ProgramSequenceSession, public ::testing::WithParamInterface<EndCase>
{
protected:
    // A started program, its output and its folder.
    struct Start {
        ProgramProcess* program = nullptr;
        std::string output;
        std::string folder;
        int rank = 0;
    };

    // Whether a client of the program has both its outputs on the server.
    static bool OutputsOnTheServer()
    {
        std::string const ports = ProgramHarness::ReadCommand("jack_lsp 2>/dev/null");
        return ports.find("Orvel-Player:out_2") != std::string::npos ||
               ports.find("Orvel-Player-01:out_2") != std::string::npos;
    }

    // The folder a start runs in, where its core lies when it crashes.
    std::string StartFolder(int rank) const
    {
        fs::path const folder = mFolder / ("start-" + std::to_string(rank));
        fs::create_directories(folder);
        return folder.string();
    }

    // What a failure says of a start: its last lines, its sanitizer's
    // report and the stacks of its core.
    std::string Account(Start const& start) const
    {
        return "start " + std::to_string(start.rank) + ": " + ProgramHarness::Tail(start.output) +
               start.program->SanitizerReport() + ProgramProcess::CoreDumpStacks(mProgramBinary, start.folder);
    }

    // Starts the program on the document again, in a folder of its own.
    void StartAgain(ProgramProcess* program, int rank, Start* start)
    {
        std::map<std::string, std::string> environment = ProgramHarness::Environment(mHome, mXServer.Display());
        environment["ORVEL_TEST_PANEL_DUMP"] = mDump.string();
        start->program = program;
        start->rank = rank;
        start->folder = StartFolder(rank);
        start->output = (fs::path(start->folder) / "program.txt").string();
        program->KeepCoreDumpsIn(start->folder);
        ASSERT_TRUE(program->Start(mProgramBinary, {mDocument.string()}, environment, start->output));
    }

    // Asks the program to end through the door (its end is waited for by
    // Ends).
    void End(Start const& start, Ending ending)
    {
        switch (ending) {
        case Ending::kKeys: {
            Window window = 0;
            ASSERT_TRUE(FindWindow(kTitle, &window)) << Account(start);
            TypeKeysInto(window, "ctrl+q");
            break;
        }
        case Ending::kTerminate:
            ASSERT_EQ(kill(start.program->Pid(), SIGTERM), 0);
            break;
        case Ending::kKill:
            ASSERT_EQ(kill(start.program->Pid(), SIGKILL), 0);
            break;
        }
    }

    // The program ended as the door ends it: status 0 after Ctrl+Q or
    // SIGTERM, killed by SIGKILL.
    ::testing::AssertionResult Ends(Start const& start, Ending ending)
    {
        int status = -1;
        bool const ended = WaitNudging([&] { return start.program->WaitForExit(0ms, &status); }, 60s);
        if (!ended)
            return ::testing::AssertionFailure() << "still running after it was asked to end: " << Account(start)
                                                 << start.program->DescribeStillRunning();
        int const expected = ending == Ending::kKill ? 128 + SIGKILL : 0;
        if (status != expected)
            return ::testing::AssertionFailure() << "ended with status " << status << ": " << Account(start);
        return ::testing::AssertionSuccess();
    }

    // The start came up: its window shows (the splash gone), with its
    // outputs on the server when the previous one left the graph, and it
    // still runs then.
    ::testing::AssertionResult ComesUp(Start const& start, Ending ending)
    {
        Window window = 0;
        bool shown = false, splash = true, outputs = false;
        bool const up = ProgramHarness::WaitFor(
            [&] {
                if (start.program->WaitForExit(0ms, nullptr))
                    return true;
                shown = FindWindow(kTitle, &window);
                splash = shown && mDisplay->ShowsUntitledWindow(200);
                outputs = shown && !splash && (ending == Ending::kKill || OutputsOnTheServer());
                return outputs;
            },
            60s, 100ms);
        int status = -1;
        if (start.program->WaitForExit(0ms, &status))
            return ::testing::AssertionFailure() << "the start ended with status " << status << ": " << Account(start);
        if (!up)
            return ::testing::AssertionFailure()
                   << (!shown   ? "no document window"
                       : splash ? "the splash stays"
                                : "no outputs on the server")
                   << ": " << Account(start) << ProgramHarness::ReadCommand("jack_lsp 2>/dev/null")
                   << start.program->DescribeStillRunning();
        return ::testing::AssertionSuccess();
    }
};

TEST_P(OrvelPlayerJackRestart, EachStartBesideAnEndingOneComesUpAndKeepsRunning)
{
    for (char const* tool : {"jackd", "jack_lsp"}) {
        if (!ProgramHarness::HasCommand(tool))
            ORVEL_SKIP_FOR_ENVIRONMENT() << tool << " is not installed";
    }
    Ending const ending = GetParam().ending;
    SaveFixtureDocument();
    Start running{&mProgram, "", StartFolder(0), 0};
    mProgram.KeepCoreDumpsIn(running.folder);
    Launch(mDocument, kTitle, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    running.output = mOutput;
    // The running program and the next one, in turn.
    ProgramProcess other;
    ProgramProcess* next = &other;
    int const starts = StartsPerEnding();
    for (int rank = 1; rank <= starts; ++rank) {
        // Odd starts come the moment the previous one has ended; even ones
        // at once, while it still ends.
        bool const overlapping = rank % 2 == 0;
        SCOPED_TRACE("start " + std::to_string(rank) + (overlapping ? ", while the previous ends" : ", as it ended"));
        ASSERT_NO_FATAL_FAILURE(End(running, ending));
        if (!overlapping) {
            ASSERT_TRUE(Ends(running, ending));
        }
        Start start;
        ASSERT_NO_FATAL_FAILURE(StartAgain(next, rank, &start));
        if (overlapping) {
            ASSERT_TRUE(Ends(running, ending));
        }
        next = running.program;
        running = start;
        ASSERT_TRUE(ComesUp(running, ending));
    }
    ASSERT_NO_FATAL_FAILURE(End(running, ending));
    EXPECT_TRUE(Ends(running, ending));
}

INSTANTIATE_TEST_SUITE_P(Doors, OrvelPlayerJackRestart, ::testing::ValuesIn(kEndings),
                         [](::testing::TestParamInfo<EndCase> const& info) { return info.param.name; });

}  // namespace
