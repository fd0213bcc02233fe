// The program on a real JACK server (its dummy back end, no sound card):
// the built Orvel-Player under an X server of the test's own, with HOME in a
// temporary folder whose preferences name the JACK device "system" and an
// OSC port, opens a saved document (a player over a known sound) from the
// command line; an OSC message starts its player while jack_capture
// records the program's two outputs, and the recording equals the engine's
// offline bounce of the same sequence. Skipped, with the reason, where
// jackd or jack_capture cannot run.

#include "tests/support/EnvironmentSkip.h"
#include "engine/documents/QVDocument.h"
#include "tests/app/support/BounceComparison.h"
#include "tests/app/support/ProgramHarness.h"
#include "tests/app/support/ProgramProcess.h"
#include "tests/app/support/XDoDriver.h"
#include "tests/app/support/XWindowGrab.h"
#include "tests/app/support/XvfbServer.h"
#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/support/OscSendSocket.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/UdpPortLease.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string const kProgram = ProgramHarness::BuiltFile(ORVEL_PLAYER_BINARY);

constexpr double kRate = 48000.0;
constexpr double kSoundSeconds = 7.0;
constexpr double kCompareSeconds = 5.0;
constexpr double kCaptureSeconds = 8.0;
// One step of a 24-bit sample.
constexpr double kOneLsb24 = 1.0 / 8388608.0;

using ProgramHarness::ReadCommand;
using ProgramHarness::Tail;

using BounceComparison::ReadSound;
using BounceComparison::Sound;

// How far the program's start came, from its output and the JACK server.
// The server's ports are listed only once the output says the rest: each
// listing is a JACK client of its own, and every client of the machine
// goes through one shared database when it opens, the program's among them.
struct StartState {
    bool refused = false;
    bool started = false;  // its start-up ended (it tells the display scale last)
    bool opened = false;
    bool loaded = false;
    bool outputs = false;

    static StartState Read(std::string const& said, bool listPorts)
    {
        StartState state;
        state.refused = said.find("Unable to connect to JACK server") != std::string::npos;
        state.started = said.find("# GRAPHICS: Main Screen Display-Scale") != std::string::npos;
        state.opened = said.find("# Document Open:\"Concert.qvd\"") != std::string::npos;
        state.loaded = said.find("# PROVIDERS: Has finished to load some sounds (1 in total).") != std::string::npos;
        if (listPorts || (state.opened && state.loaded))
            state.outputs = ReadCommand("jack_lsp 2>/dev/null").find("Orvel-Player:out_2") != std::string::npos;
        return state;
    }
    bool Ready() const { return outputs && opened && loaded; }
    std::string Describe() const
    {
        std::string text = started ? "its start-up ended" : "its start-up did not end";
        text += outputs ? "; its outputs are on the JACK server" : "; no outputs on the JACK server";
        text += opened ? "; the document is open" : "; no document open";
        text += loaded ? "; its sound is loaded" : "; its sound is not loaded";
        return text;
    }
};

// Where each thread of a program that hangs stands, when gdb is there to ask.
std::string StacksOf(pid_t pid)
{
    if (pid <= 0 || !ProgramHarness::HasCommand("gdb"))
        return std::string();
    return "its threads:\n" + ReadCommand("timeout 60 gdb -batch -nx -p " + std::to_string(pid) +
                                          " -ex 'thread apply all bt 12' 2>/dev/null | grep -E '^(#|Thread)'");
}

class OrvelPlayerOnJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (char const* tool : {"jackd", "jack_lsp", "jack_capture", "Xvfb"}) {
            if (!ProgramHarness::HasCommand(tool))
                ORVEL_SKIP_FOR_ENVIRONMENT() << tool << " is not installed";
        }
        mFolder = fs::path(mTemp.Path());
        mHome = mFolder / "home";
        fs::create_directories(mHome);
    }
    void TearDown() override
    {
        StopProgram();
        mServer.Stop();
        mXServer.Stop();
    }

    // Starts the test's JACK server at that period.
    bool StartJack(int period, std::string* reason)
    {
        return mServer.Start(period, (mFolder / ("jackd-" + std::to_string(period) + ".log")).string(), reason);
    }

    std::map<std::string, std::string> Environment(std::string const& display) const
    {
        return ProgramHarness::Environment(mHome, display);
    }

    // Preferences naming the JACK device at that block size, and the OSC
    // port the program listens on.
    void WritePreferences(int period, int oscPort)
    {
        ProgramHarness::Preferences prefs;
        prefs.device = "system";
        prefs.bufferSize = period;
        prefs.oscReceivePort = oscPort;
        prefs.oscSendPort = mUdpPorts.Take();
        ProgramHarness::WritePreferences(mHome, prefs);
    }

    void StopProgram()
    {
        if (!mProgram.IsRunning())
            return;
        if (!mXServer.Display().empty()) {
            XDisplayConnection connection(mXServer.Display());
            std::string failure;
            if (connection.IsOpen())
                (void)XDoDriver(connection.Get())
                    .Run("search --name '^Concert$' key --clearmodifiers ctrl+q", &failure);
        }
        int status = -1;
        if (!mProgram.WaitForExit(30s, &status))
            mProgram.Kill();
    }

    // The program plays the document on a JACK server of that period; the
    // recording of its two outputs.
    void CaptureProgram(int period, fs::path const& document, Sound* capture)
    {
        std::string reason;
        if (!StartJack(period, &reason))
            ORVEL_SKIP_FOR_ENVIRONMENT() << reason;
        int const oscPort = mUdpPorts.Take();
        ASSERT_GT(oscPort, 0);
        WritePreferences(period, oscPort);
        // Each program gets an X server of its own: a program started on the
        // display where an earlier one ran and quit has been seen to quit
        // again before opening its document.
        mXServer.Stop();
        ASSERT_TRUE(mXServer.Start()) << "Xvfb did not start";
        std::string const output = (mFolder / ("program-" + std::to_string(period) + ".txt")).string();

        // Its outputs on the server, the document open and its sound loaded:
        // the document opens before its sounds finish loading, and a player
        // started earlier plays silence over the part not yet loaded while
        // its time runs, so its sound would join the outputs later, faded
        // in at a later place than the bounce's start.
        // A JACK client can fail to connect while other servers start or
        // stop on a busy machine (they share one registry), and the program
        // looks for its device once, at start: a start that says so is tried
        // again. A start that says nothing yet is waited for, never ended: a
        // client killed while it joins a synchronous server holds the server
        // up, and the next start would then fail in turn.
        bool ready = false;
        bool refused = true;
        StartState state;
        for (int attempt = 1; attempt <= 3 && !ready && refused; ++attempt) {
            mProgram.Kill();
            ASSERT_TRUE(mProgram.Start(kProgram, {document.string()}, Environment(mXServer.Display()), output));
            refused = false;
            ready = ProgramHarness::WaitFor(
                [&] {
                    state = StartState::Read(mProgram.Output(), false);
                    refused = state.refused;
                    return refused || state.Ready();
                },
                60s, 100ms);
            ready = ready && !refused;
        }
        if (!ready)
            state = StartState::Read(mProgram.Output(), true);
        ASSERT_TRUE(ready) << state.Describe() << "; the program said: " << Tail(output)
                           << "JACK server said: " << Tail((mFolder / ("jackd-" + std::to_string(period) + ".log")))
                           << (state.started ? "" : StacksOf(mProgram.Pid()));

        std::string const path = (mFolder / ("capture-" + std::to_string(period) + ".wav")).string();
        ProgramProcess recorder;
        ASSERT_TRUE(recorder.Start("/usr/bin/jack_capture",
                                   {"--channels", "2", "--port", "Orvel-Player:out_1", "--port", "Orvel-Player:out_2",
                                    "--recording-time", std::to_string(kCaptureSeconds), "--no-stdin",
                                    "--disable-console", path},
                                   Environment(""), (mFolder / "capture.log").string()));
        bool const connected = ProgramHarness::WaitFor(
            [] {
                return ReadCommand("jack_lsp -c Orvel-Player:out_2 2>/dev/null").find("jack_capture") !=
                       std::string::npos;
            },
            30s);
        ASSERT_TRUE(connected) << "jack_capture did not connect: " << Tail((mFolder / "capture.log").string());

        std::string failure;
        ASSERT_TRUE(OscSendSocket::Shared().Send(oscPort, "/quorvex", "sssi player :Seq:1 play 1", &failure))
            << failure;
        int status = -1;
        ASSERT_TRUE(
            recorder.WaitForExit(std::chrono::milliseconds(static_cast<int>(kCaptureSeconds * 1000) + 30000), &status))
            << "jack_capture did not end";
        EXPECT_EQ(status, 0) << Tail((mFolder / "capture.log").string());
        StopProgram();
        mServer.Stop();
        *capture = ReadSound(path);
    }

    // The engine's offline bounce of the sequence, as floats.
    void Bounce(MixDocument& mix, QVObjectSequence* sequence, Sound* bounce)
    {
        BounceComparison::BounceSequence(mix.document, sequence, kSoundSeconds, kRate,
                                         (mFolder / "bounce.wav").string(), bounce);
    }

    // Whether the capture holds the bounce within one step of 24 bits.
    static bool SameAsBounce(Sound const& capture, Sound const& bounce)
    {
        return BounceComparison::SameWithin(capture, bounce, static_cast<size_t>(kCompareSeconds * kRate), kOneLsb24);
    }

    // The signs of a loaded machine in a capture at that period: the play
    // began too late for the part compared to be recorded (its start is
    // sent once the recorder is seen connected), or the JACK server told of
    // cycles that ended late. Empty when there is none: a difference is
    // then the program's.
    std::string LoadSeen(int period, Sound const& capture) const
    {
        std::string seen;
        size_t const start = capture.FirstSounding();
        if (start < capture.Frames() && capture.Frames() < start + static_cast<size_t>(kCompareSeconds * kRate))
            seen += "the play began " + std::to_string(double(start) / kRate) + " s into the capture; ";
        std::ifstream log(mFolder / ("jackd-" + std::to_string(period) + ".log"));
        int late = 0;
        for (std::string line; std::getline(log, line);)
            if (line.find("XRun") != std::string::npos || line.find("xrun") != std::string::npos ||
                line.find("was not finished") != std::string::npos)
                ++late;
        if (late > 0)
            seen += "the JACK server told of " + std::to_string(late) + " late cycles; ";
        return seen;
    }

    static void ExpectSameAsBounce(Sound const& capture, Sound const& bounce, std::string const& load)
    {
        std::string const cause = load.empty() ? " (no sign of a loaded machine: a fault of the program's output)"
                                               : " (a loaded machine, in each of three captures: " + load + ")";
        ASSERT_EQ(capture.channels, 2);
        ASSERT_EQ(bounce.channels, 2);
        size_t const frames = static_cast<size_t>(kCompareSeconds * kRate);
        size_t const captureStart = capture.FirstSounding();
        size_t const bounceStart = bounce.FirstSounding();
        ASSERT_GE(capture.Frames(), captureStart + frames) << "the capture is too short or silent: " << capture.Frames()
                                                           << " frames, sounding from " << captureStart << cause;
        ASSERT_GE(bounce.Frames(), bounceStart + frames);
        size_t worstFrame = 0;
        double const worst = BounceComparison::LargestDifference(capture, bounce, frames, &worstFrame);
        EXPECT_LE(worst, kOneLsb24) << "largest difference at frame " << worstFrame << " after the start" << cause;
    }

    UdpPortLeases mUdpPorts;  // held until the test ends
    SoundFixtures::TempFolder mTemp;
    fs::path mFolder;
    fs::path mHome;
    JackTestServer mServer;
    XvfbServer mXServer;
    ProgramProcess mProgram;
};

TEST_F(OrvelPlayerOnJack, APlayerStartedOverOscReachesJackAsTheOfflineBounceAtBothBlockSizes)
{
    // The fixture document: a sequence with a player over a sine, saved
    // where the program opens it from.
    MixDocument mix;
    QVProvider* const sound = mix.Sound(TrackReaderFixtures::Sine(441.0, kRate, 0.5), kSoundSeconds + 1.0);
    ASSERT_NE(sound, nullptr);
    QVObjectSequence* const sequence = mix.AddSequence(sound, kSoundSeconds, nullptr);
    fs::path const document = mFolder / "Concert.qvd";
    ASSERT_EQ(mix.document->DoDocumentSaveAs(AKFilePath(document.c_str()), 0x4000, nullptr), 0);
    Sound bounce;
    ASSERT_NO_FATAL_FAILURE(Bounce(mix, sequence, &bounce));

    for (int period : {512, 256}) {
        SCOPED_TRACE("period " + std::to_string(period));
        // A capture that differs where the machine's load was seen is made
        // again; one without a sign of load is compared at once.
        Sound capture;
        std::string load;
        for (int attempt = 0; attempt < 3; ++attempt) {
            CaptureProgram(period, document, &capture);
            if (IsSkipped() || HasFatalFailure())
                return;
            load = LoadSeen(period, capture);
            if (load.empty() || SameAsBounce(capture, bounce))
                break;
            std::cout << "period " << period << ": " << load << "captured again" << std::endl;
        }
        ExpectSameAsBounce(capture, bounce, load);
    }
}

}  // namespace
