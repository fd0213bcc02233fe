// What a performer hears from a stopped player, end to end: the built
// Orvel-Player on a JACK server of the test's own, its two outputs recorded
// by jack_capture, the player driven over OSC. A volume lowered while the
// player is stopped (its sequence then rests: the blocks leave it out) is
// the level of its start, which fades in to it and never passes it; a
// stopped player put in scrub mode, jumped elsewhere and taken out of scrub
// mode sounds nothing.

#include "engine/objects/QVObjectAtomic.h"
#include "tests/app/support/ProgramOscSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
namespace stoppedlevel {

using namespace std::chrono_literals;

// The constant sound's level on each output.
constexpr double kLeft = 0.25;
constexpr double kRight = 0.5;
constexpr double kVolume = -40.0;

class OrvelPlayerStoppedLevel : public ProgramOscSession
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

    // Waits until the player's dump gives that value for the key.
    void WaitForValue(std::string const& key, double expected)
    {
        double value = NAN;
        ASSERT_TRUE(ProgramHarness::WaitFor([&] { return DumpedValue(":Strings:1", key, &value) && value == expected; },
                                            30s, 100ms))
            << key << " reads " << value << ": " << ProgramHarness::ReadText(mReplies);
    }
};

TEST_F(OrvelPlayerStoppedLevel, AVolumeLoweredWhileStoppedIsTheLevelOfTheStartAndAScrubJumpIsSilent)
{
    for (char const* tool : {"jackd", "jack_lsp", "jack_capture", "oscdump"}) {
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
    ProgramRecording started;
    ASSERT_NO_FATAL_FAILURE(CaptureOutputs(1.5, &started, [&] { Osc("sssi player :Strings:1 play 1"); }));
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
    ProgramRecording scrubbed;
    ASSERT_NO_FATAL_FAILURE(CaptureOutputs(1.5, &scrubbed, [&] {
        Osc("sssi player :Strings:1 scrub 1");
        Osc("sssf player :Strings:1 time 12");
        // The jump is taken by a block in scrub mode.
        WaitForValue("time", 12.0);
        Osc("sssi player :Strings:1 scrub 0");
    }));
    for (int channel = 0; channel < 2; ++channel) {
        std::size_t where = 0;
        double const peak = scrubbed.Peak(channel, &where);
        EXPECT_EQ(peak, 0.0) << "channel " << channel << ": peak " << peak << " at frame " << where;
    }
    SaveAndQuit();
}

}  // namespace stoppedlevel
}  // namespace
