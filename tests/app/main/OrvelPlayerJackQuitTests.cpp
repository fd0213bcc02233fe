// Quitting while playing on a JACK server leaves the server's other
// programs playing, end to end: the built Orvel-Player plays a long
// sequence on a synchronous JACK server of the test's own (a client that
// dies inside such a server's graph stalls every cycle on its 5 s time-out
// for a minute or more), beside another client of the test's own that
// counts its cycles and hears the program's first output. The program
// quits through each way a person, a script or the terminal has; it ends
// with status 0, the other client's cycles keep coming at once, and the
// server ends promptly when asked. A server that answers nothing when the
// program quits does not hold the quit up, and a server killed while the
// program plays does not end it.

#include "tests/app/support/JackCycleCounter.h"
#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/ProcessStop.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

// The ways out of the program.
enum class Door {
    kKeys,             // Ctrl+Q in the document window
    kMenuItem,         // File > Quit
    kScript,           // a script of the Scripts menu calling quitApplication
    kMainWindowClose,  // the document closed, the main window's close button
    kInterrupt,        // SIGINT, as a terminal's Ctrl+C
};

struct DoorCase {
    Door door;
    char const* name;
};

void PrintTo(DoorCase const& door, std::ostream* stream) { *stream << door.name; }

DoorCase const kDoors[] = {
    {Door::kKeys, "CtrlQ"},          {Door::kMenuItem, "FileMenuQuit"},
    {Door::kScript, "ScriptQuit"},   {Door::kMainWindowClose, "MainWindowCloseButton"},
    {Door::kInterrupt, "Interrupt"},
};

// The main window's title: shown once no document is open.
char const kMainTitle[] = "Orvel-Player";
// Cycles of 512 frames at 48 kHz: 50 take about half a second, and the
// wait for them stays below the server's 5 s client time-out.
constexpr long long kCyclesAfterQuit = 50;
constexpr auto kCyclesWait = 4s;

class OrvelPlayerJackQuitSession : public ProgramSequenceSession
{
protected:
    // Whether the program ended within the limit; its status in mStatus.
    bool ProgramEnded(std::chrono::milliseconds limit) { return mProgram.WaitForExit(limit, &mStatus); }

    // Quits the program through the door; the program is then on its way
    // out (its end is waited for by the caller).
    void Quit(Door door)
    {
        switch (door) {
        case Door::kKeys:
            TypeKeys("ctrl+q");
            break;
        case Door::kMenuItem:
            ASSERT_TRUE(OpenMenu("File", InTheDocumentWindow)) << ComponentsText();
            ASSERT_TRUE(ChooseMenuItem("Quit", [&] { return ProgramEnded(0ms); }))
                << ComponentsText() << ProgramHarness::Tail(mOutput);
            break;
        case Door::kScript:
            ASSERT_TRUE(OpenMenu("Scripts", InTheDocumentWindow)) << ComponentsText();
            ASSERT_TRUE(ChooseMenuItem("Quit Now", [&] { return ProgramEnded(0ms); }))
                << ComponentsText() << ProgramHarness::Tail(mOutput);
            break;
        case Door::kMainWindowClose: {
            // The document is saved: closing it asks nothing.
            TypeKeys("ctrl+w");
            Window main = 0;
            ASSERT_TRUE(WaitNudging([&] { return FindWindow(kMainTitle, &main); }, 30s))
                << "no main window once the document closed:\n"
                << ComponentsText();
            int x = 0, y = 0, width = 0, height = 0;
            ASSERT_TRUE(mDisplay->Geometry(main, &x, &y, &width, &height));
            // The close button stands at the right of the window's own
            // title bar; a click while the window still takes its place
            // can fall beside, so it is made again until the program ends.
            bool ended = false;
            for (int attempt = 0; attempt < 10 && !ended; ++attempt) {
                ClickAt(x + width - 16, y + 13);
                ended = ProgramEnded(3s);
            }
            ASSERT_TRUE(ended) << "the close button did not quit:\n" << ComponentsText();
            break;
        }
        case Door::kInterrupt:
            ASSERT_EQ(kill(mProgram.Pid(), SIGINT), 0);
            break;
        }
    }

    JackCycleCounter mCounter;
    int mStatus = -1;
};

class OrvelPlayerJackQuit : public OrvelPlayerJackQuitSession, public ::testing::WithParamInterface<DoorCase>
{};

class OrvelPlayerJackQuitOnAStoppedServer : public OrvelPlayerJackQuitSession
{};

class OrvelPlayerJackServerKilled : public OrvelPlayerJackQuitSession
{};

TEST_P(OrvelPlayerJackQuit, TheServersOtherProgramsPlayOnAndItEndsPromptly)
{
    DoorCase const door = GetParam();
    if (!ProgramHarness::HasCommand("jackd"))
        ORVEL_SKIP_FOR_ENVIRONMENT() << "jackd is not installed";
    fs::path const scripts = mHome / ".local/share/Orvel-Player/ScriptsInMenu";
    fs::create_directories(scripts);
    std::ofstream(scripts / "Quit Now.js") << "_QS_quitApplication();\n";
    SaveLongDocument(600.0);
    Launch(mDocument, kTitle, true);
    if (IsSkipped() || HasFatalFailure())
        return;

    // The other program plays beside it and hears the player's sequence.
    std::string reason;
    ASSERT_TRUE(mCounter.Open(&reason)) << reason;
    ASSERT_TRUE(mCounter.ListenTo("Orvel-Player:out_1"));
    // The mapped sound is loaded before it plays.
    ASSERT_TRUE(ProgramHarness::WaitFor(
        [&] { return mProgram.Output().find("# PROVIDERS: Has finished to load some sounds") != std::string::npos; },
        30s, 100ms))
        << ProgramHarness::Tail(mOutput);
    std::string failure;
    ASSERT_TRUE(SendOsc("sssi player :Seq:1 play 1", &failure)) << failure;
    ASSERT_TRUE(ProgramHarness::WaitFor([&] { return mCounter.SoundingCycles() > 10; }, 30s))
        << "the other client hears nothing of the program (" << mCounter.Cycles() << " cycles)\n"
        << ProgramHarness::Tail(mOutput);

    ASSERT_NO_FATAL_FAILURE(Quit(door.door));
    ASSERT_TRUE(ProgramEnded(30s)) << "still running: " << ProgramHarness::Tail(mOutput)
                                   << mProgram.DescribeStillRunning();
    EXPECT_EQ(mStatus, 0) << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(mProgram.SanitizerReport(), "");

    // The server's cycles go on without waiting for the program's client.
    long long const before = mCounter.Cycles();
    EXPECT_TRUE(mCounter.WaitForMoreCycles(kCyclesAfterQuit, kCyclesWait))
        << "the other client ran " << mCounter.Cycles() - before << " cycles in the " << kCyclesWait.count()
        << " s after the program ended";
    EXPECT_TRUE(mJack.EndsWhenAsked(10s)) << "the JACK server did not end within 10 s of being asked";
}

// A server that answers nothing (stopped) when the program quits holds the
// quit up a few seconds at most: the program does not wait for it to take
// its client out of the graph, says so, and ends with status 0.
TEST_F(OrvelPlayerJackQuitOnAStoppedServer, TheQuitEndsWithoutItsAnswer)
{
    SaveLongDocument(600.0);
    Launch(mDocument, kTitle, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(ProcessStop::StopAndWait(mJackPid)) << "the server did not stop";
    TypeKeys("ctrl+q");
    // Far more than the program's own bound: a quit that waits for the
    // server never ends.
    EXPECT_TRUE(ProgramEnded(60s)) << "the quit waits for the stopped server: " << ProgramHarness::Tail(mOutput)
                                   << mProgram.DescribeStillRunning();
    kill(mJackPid, SIGCONT);
    EXPECT_EQ(mStatus, 0) << ProgramHarness::Tail(mOutput);
    EXPECT_NE(
        mProgram.Output().find("# AUDIO: The sound server did not take the program's client out of its graph in time."),
        std::string::npos)
        << ProgramHarness::Tail(mOutput);
}

// Whether the process catches the signal (its SigCgt mask in /proc).
bool CatchesSignal(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    }
    return false;
}

// A sound server that dies under the program (its socket closed) is an
// error the program answers, never its end: a write to the closed socket
// fails with EPIPE instead of raising the signal that would end it.
TEST_F(OrvelPlayerJackServerKilled, WhileItPlaysTheProgramGoesOnAndQuitsWhenAsked)
{
    SaveLongDocument(600.0);
    Launch(mDocument, kTitle, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    EXPECT_TRUE(CatchesSignal(mProgram.Pid(), SIGPIPE)) << "a broken pipe would end the program";
    std::string failure;
    ASSERT_TRUE(SendOsc("sssi player :Seq:1 play 1", &failure)) << failure;
    ASSERT_EQ(kill(mJackPid, SIGKILL), 0);
    ASSERT_TRUE(ProgramHarness::WaitFor(
        [&] { return mProgram.Output().find("# AUDIO: No sound output: the device") != std::string::npos; }, 60s,
        100ms))
        << "the program did not tell of its lost device: " << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(mProgram.IsRunning()) << ProgramHarness::Tail(mOutput);
    // It still answers a person: Ctrl+Q ends it with status 0.
    TypeKeys("ctrl+q");
    EXPECT_TRUE(ProgramEnded(60s)) << ProgramHarness::Tail(mOutput) << mProgram.DescribeStillRunning();
    EXPECT_EQ(mStatus, 0) << ProgramHarness::Tail(mOutput);
}

INSTANTIATE_TEST_SUITE_P(Doors, OrvelPlayerJackQuit, ::testing::ValuesIn(kDoors),
                         [](::testing::TestParamInfo<DoorCase> const& info) { return std::string(info.param.name); });

}  // namespace
