// What a performer hears from a stopped player, end to end: the built
// Orvel-Player on a JACK server of the test's own, its two outputs recorded
// by jack_capture, the player driven over OSC. A volume lowered while the
// player is stopped (its sequence then rests: the blocks leave it out) is
// the level of its start, which fades in to it and never passes it; a
// stopped player put in scrub mode, jumped elsewhere and taken out of scrub
// mode sounds nothing.

#include "engine/objects/QVObjectAtomic.h"
#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace stoppedlevel {

using namespace std::chrono_literals;

// The constant sound's level on each output.
constexpr double kLeft = 0.25;
constexpr double kRight = 0.5;
constexpr double kVolume = -40.0;

// Every frame of a recording of the program's two outputs.
struct Recording {
    int channels = 0;
    std::vector<float> samples;

    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double At(std::size_t frame, int channel) const
    {
        return samples[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
    }
    // The largest magnitude on one channel, and the frame where it lies.
    double Peak(int channel, std::size_t* where = nullptr) const
    {
        double peak = 0.0;
        for (std::size_t f = 0; f < Frames(); ++f) {
            if (std::fabs(At(f, channel)) > peak) {
                peak = std::fabs(At(f, channel));
                if (where != nullptr)
                    *where = f;
            }
        }
        return peak;
    }
};

// The value after the key in the last line of oscdump's output that holds
// it; false when none does.
bool LastDumpValue(std::string const& text, std::string const& key, double* value)
{
    std::string const quoted = "\"" + key + "\" ";
    std::istringstream lines(text);
    std::string line;
    std::string last;
    while (std::getline(lines, line))
        if (line.find("/quorvex") != std::string::npos && line.find(quoted) != std::string::npos)
            last = line;
    std::size_t const at = last.find(quoted);
    if (at == std::string::npos)
        return false;
    *value = std::strtod(last.c_str() + at + quoted.size(), nullptr);
    return true;
}

class OrvelPlayerStoppedLevel : public ProgramSequenceSession
{
protected:
    // "Strings": one track of a constant sound, 0.25 on the left and 0.5 on
    // the right, for 20 s, with one single player that does not loop.
    void SaveConstantDocument()
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound = mMix->Sound(TrackReaderFixtures::Dc(kLeft), 20.0);
        ASSERT_NE(sound, nullptr);
        QVTrackZoneArray zones;
        QVTrackZone zone = QVTrackZone::MakeSafe(sound->GetID(), 0.0, 20.0, 1.0);
        zone.SetProvider(sound);
        zones.Push(zone);
        zones.UpdateZonesLocalTime(nullptr, nullptr, kQVTrackZoneFadeDurationDefault);
        QVObjectTrack* track = AKNew<QVObjectTrack>("%s", "");
        track->InitWithTrackZones(zones);
        QVObjectSequence* sequence = nullptr;
        ASSERT_EQ(mMix->handler->DoEasyNewSequenceWithNewTrack(&sequence, AKString("Strings"), &track), 0);
        QVObjectPlayable* player = nullptr;
        ASSERT_EQ(mMix->handler->DoEasyNewCursor(&player, AKString(), 0, 0.0, sequence, kAKLinkModeLastChildren), 0);
        mMix->document->SynchronizeAllAndNotifyGandlerListeners();
        static_cast<QVObjectAtomic*>(player)->SetUserLoop(0);
        ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre, kLayerCentre);
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
        mDocument = SaveDocument(mMix->document, kTitle);
    }

    void Osc(std::string const& arguments) const
    {
        std::string const command =
            "oscsend 127.0.0.1 " + std::to_string(mOscReceivePort) + " /quorvex " + arguments + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }

    void StartOscDump()
    {
        mReplies = (mFolder / "oscdump.txt").string();
        ASSERT_TRUE(mOscDump.Start("/usr/bin/oscdump", {"-L", std::to_string(mOscSendPort)}, {}, mReplies));
    }

    // The player's value of that key, asked now; false when no reply came.
    bool DumpedValue(std::string const& key, double* value) const
    {
        std::size_t const known = ProgramHarness::ReadText(mReplies).size();
        Osc("ssss player :Strings:1 dump values");
        if (!ProgramHarness::WaitFor([&] { return ProgramHarness::ReadText(mReplies).size() > known; }, 3s, 20ms))
            return false;
        return LastDumpValue(ProgramHarness::ReadText(mReplies).substr(known), key, value);
    }

    // Waits until the player's dump gives that value for the key.
    void WaitForValue(std::string const& key, double expected)
    {
        double value = NAN;
        ASSERT_TRUE(ProgramHarness::WaitFor([&] { return DumpedValue(key, &value) && value == expected; }, 30s, 100ms))
            << key << " reads " << value << ": " << ProgramHarness::ReadText(mReplies);
    }

    // What the two outputs give for that long, recorded by jack_capture;
    // `during` runs once it is connected to both.
    void Capture(double seconds, std::function<void()> const& during, Recording* recording)
    {
        std::string const name = "capture-" + std::to_string(++mCaptures);
        std::string const path = (mFolder / (name + ".wav")).string();
        std::string const log = (mFolder / (name + ".log")).string();
        ProgramProcess recorder;
        ASSERT_TRUE(
            recorder.Start("/usr/bin/jack_capture",
                           {"--channels", "2", "--port", "Orvel-Player:out_1", "--port", "Orvel-Player:out_2",
                            "--recording-time", std::to_string(seconds), "--no-stdin", "--disable-console", path},
                           ProgramHarness::Environment(mHome, ""), log));
        ASSERT_TRUE(ProgramHarness::WaitFor(
            [] {
                return ProgramHarness::ReadCommand("jack_lsp -c Orvel-Player:out_2 2>/dev/null").find("jack_capture") !=
                       std::string::npos;
            },
            30s))
            << "jack_capture did not connect: " << ProgramHarness::Tail(log);
        during();
        int status = -1;
        ASSERT_TRUE(recorder.WaitForExit(std::chrono::milliseconds(static_cast<int>(seconds * 1000) + 60000), &status))
            << "jack_capture did not end: " << ProgramHarness::Tail(log);
        ASSERT_EQ(status, 0) << ProgramHarness::Tail(log);
        SF_INFO info = {};
        SNDFILE* const file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << "no recording: " << ProgramHarness::Tail(log);
        recording->channels = info.channels;
        recording->samples.assign(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels),
                                  0.0f);
        sf_readf_float(file, recording->samples.data(), info.frames);
        sf_close(file);
        ASSERT_EQ(recording->channels, 2);
    }

    // Ctrl+S (values set over OSC mark the document edited), then Ctrl+Q.
    void SaveAndQuit()
    {
        TypeKeys("ctrl+s");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
        QuitAndCheckNothingIsLeft();
    }

    void TearDown() override
    {
        mOscDump.Kill();
        ProgramSequenceSession::TearDown();
    }

    int mCaptures = 0;
    std::string mReplies;
    ProgramProcess mOscDump;
};

TEST_F(OrvelPlayerStoppedLevel, AVolumeLoweredWhileStoppedIsTheLevelOfTheStartAndAScrubJumpIsSilent)
{
    for (char const* tool : {"jackd", "jack_lsp", "jack_capture", "oscsend", "oscdump"}) {
        if (!ProgramHarness::HasCommand(tool))
            ORVEL_SKIP_FOR_ENVIRONMENT() << tool << " is not installed";
    }
    ASSERT_NO_FATAL_FAILURE(SaveConstantDocument());
    mPreferences.oscSendEnabled = true;
    Launch(mDocument, kTitle, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(WaitNudging([&] { return SoundsLoaded(1); }, 30s)) << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(StartOscDump());

    // Lowered while stopped, then started: the recording fades in to the
    // new level on both outputs and stays there.
    Osc("sssf player :Strings:1 volume " + std::to_string(kVolume));
    ASSERT_NO_FATAL_FAILURE(WaitForValue("volume", kVolume));
    double const gain = std::pow(10.0, kVolume / 20.0);
    Recording started;
    ASSERT_NO_FATAL_FAILURE(Capture(
        1.5, [&] { Osc("sssi player :Strings:1 play 1"); }, &started));
    ASSERT_GT(started.Frames(), 0u);
    for (int channel = 0; channel < 2; ++channel) {
        double const level = (channel == 0 ? kLeft : kRight) * gain;
        std::size_t where = 0;
        double const peak = started.Peak(channel, &where);
        EXPECT_LE(peak, level * (1.0 + 1e-5)) << "channel " << channel << ": peak " << peak << " at frame " << where
                                              << ", " << peak / level << " times the level asked";
        EXPECT_NEAR(started.At(started.Frames() - 1, channel), level, level * 1e-5)
            << "channel " << channel << " does not end at the level asked";
    }
    SaveSnapshot("stopped-level-started.png");

    // Stopped; in scrub mode, a jump (no sound: the hand moved too far too
    // fast), out of scrub mode: nothing is heard.
    Osc("sssi player :Strings:1 play 0");
    ASSERT_NO_FATAL_FAILURE(WaitForValue("play", 0.0));
    Recording scrubbed;
    ASSERT_NO_FATAL_FAILURE(Capture(
        1.5,
        [&] {
            Osc("sssi player :Strings:1 scrub 1");
            Osc("sssf player :Strings:1 time 12");
            // The jump is taken by a block in scrub mode.
            WaitForValue("time", 12.0);
            Osc("sssi player :Strings:1 scrub 0");
        },
        &scrubbed));
    for (int channel = 0; channel < 2; ++channel) {
        std::size_t where = 0;
        double const peak = scrubbed.Peak(channel, &where);
        EXPECT_EQ(peak, 0.0) << "channel " << channel << ": peak " << peak << " at frame " << where;
    }
    SaveAndQuit();
}

}  // namespace stoppedlevel
}  // namespace
