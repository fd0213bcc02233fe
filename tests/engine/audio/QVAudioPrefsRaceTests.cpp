// The preferences edited while a real-time document is mixed on a pulling
// thread, as the preferences dialog does: its pages write the live shared
// preferences through their setters, "Cancel" copies the snapshot taken at
// opening back, "Reset To Defaults" copies a set of defaults over them. The
// blocks meanwhile read the settings of the players' transport and spans,
// the presets recall, the resampling and the fades. What a block reads is
// read whole: under ThreadSanitizer the run shows no race. Every block stays
// finite and within [-1, 1], and the last values edited reach the blocks.

#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "engine/objects/QVObjectCursor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace TrackReaderFixtures;

namespace {

constexpr unsigned int kEdits = 300;

// One pass of a user over the pages: every setting the mixing path reads
// takes one of two values, with a few the blocks never read beside them.
void EditEveryPage(QVPrefs& prefs, bool odd)
{
    prefs.SetPlayerSpeedMax(odd ? 12.0 : 8.0);
    prefs.SetPlayerSpeedSubxMax(odd ? 6.0 : 4.0);
    prefs.SetPlayerRwdFwdSpeed(odd ? 20.0 : 12.0);
    prefs.SetPlayerRwdFwdGainAttenuation(odd ? 0.8 : 0.4);
    prefs.SetPlayerMultiAutoPlayWhenScrub(!odd);
    prefs.SetPlayerMultiSpanConfinedInSel(odd);
    prefs.SetPlayerMultiMinSpanDuration(odd ? 0.005 : 0.001);
    prefs.SetSequenceFullSeqInLoopMode(odd);
    prefs.SetPresetSchedulMinPeriod(odd ? 0.05 : 0.02);
    prefs.SetEngineResamplingQuality(odd ? 0 : 2);
    prefs.SetEngineBornFadeDuration(odd ? 0.002 : 0.005);
    prefs.SetEngineSpanFadeDuration(odd ? 0.008 : 0.005);
    prefs.SetEngineZoneFadeDuration(odd ? 0.003 : 0.005);
    prefs.SetEngineOlapsysFadeDuration(odd ? 0.004 : 0.005);
    prefs.SetEnginePluginWorkMaxDuration(odd ? 20.0 : 10.0);
    prefs.SetGuiFramesPerSecond(odd ? 30 : 60);
    prefs.SetOscReceiveOnPort(odd ? 7001 : 7000);
}

TEST(AudioPrefsRaceTest, PreferencesEditedLiveWhileBlocksArePulled)
{
    QVPrefs::sShared.SetupDefaults();
    MixDocument mix;
    mix.Prepare(128);
    QVProvider* const sound = mix.Sound(Sine(440.0, kMixRate, 0.05), 1.0);

    // A looping player (span fades, zones, resampling), a rewinding one
    // (the rewind speed and its attenuation), a multi-player of three subs
    // (its window), and a sequence recalling presets (speed and span limits
    // on the audio thread).
    QVObjectAtomic* looping = nullptr;
    mix.AddSequence(sound, 1.0, &looping);
    looping->SetUserLoop(1);
    looping->SetUserSpeed(1.5);
    looping->SetUserPlay(1);
    QVObjectAtomic* rewinding = nullptr;
    mix.AddSequence(sound, 1.0, &rewinding);
    rewinding->LowSetUserTimeAndSpan(0.9, NAN, false);
    rewinding->SetUserPlay(1);
    rewinding->SetUserRewind(1);
    QVObjectAtomic* recalled = nullptr;
    QVObjectSequence* const withPresets = mix.AddSequence(sound, 1.0, &recalled);
    QVObjectPlayable* multi = nullptr;
    ASSERT_EQ(mix.handler->DoEasyNewCursor(&multi, AKString(), 3, 0.5, withPresets, kAKLinkModeLastChildren), 0);
    mix.document->SynchronizeAllAndNotifyGandlerListeners();
    multi->SetUserLoop(1);
    multi->SetUserPlay(1);
    recalled->SetUserLoop(1);
    recalled->SetUserPlay(1);
    recalled->SetUserSpeed(0.5);
    ASSERT_TRUE(withPresets->DoUserPresetSave(0));
    recalled->SetUserSpeed(2.0);
    multi->LowSetUserTimeAndSpan(NAN, 0.4, false);
    ASSERT_TRUE(withPresets->DoUserPresetSave(1));
    withPresets->SetUserPresetDur(1.0);
    AKIdlingCenter::sShared.DoGlobalIdling();

    QVPrefs const opening = QVPrefs::sShared;
    std::atomic<unsigned long> blocks{0};
    std::atomic<bool> bad{false};
    std::atomic<bool> editing{true};
    std::thread puller([&] {
        while (editing.load(std::memory_order_relaxed)) {
            QXSampleBuffer<double>* const block = mix.Pull();
            if (block != nullptr) {
                for (unsigned int c = 0; c < block->ChannelCount(); ++c) {
                    for (unsigned long long f = 0; f < block->FrameCount(); ++f) {
                        double const sample = At(block, c, f);
                        if (!std::isfinite(sample) || std::fabs(sample) > 1.0)
                            bad = true;
                    }
                }
            }
            blocks.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::yield();
        }
    });

    for (unsigned int edit = 0; edit < kEdits; ++edit) {
        unsigned long const blocksBefore = blocks.load(std::memory_order_relaxed);
        switch (edit % 10) {
        case 4: {
            // "Reset To Defaults".
            QVPrefs defaults;
            defaults.SetupDefaults();
            QVPrefs::sShared.ReplaceSettings(defaults);
            break;
        }
        case 9:
            // "Cancel": the snapshot taken at opening comes back.
            QVPrefs::sShared.ReplaceSettings(opening);
            break;
        default:
            EditEveryPage(QVPrefs::sShared, edit % 2 == 1);
            break;
        }
        if (edit % 25 == 0)
            withPresets->DoUserPresetRecall((edit / 25) % 2, nullptr);
        while (blocks.load(std::memory_order_relaxed) == blocksBefore)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    // The last values reach the blocks: a rewind that starts at 16 is
    // brought down to the new rewind speed by the next block.
    QVPrefs::sShared.SetPlayerSpeedMax(16.0);
    QVPrefs::sShared.SetPlayerRwdFwdSpeed(9.0);
    rewinding->SetUserRewind(0);
    rewinding->SetUserSpeed(16.0);
    rewinding->LowSetUserTimeAndSpan(0.5, NAN, false);
    rewinding->SetUserPlay(1);
    EXPECT_TRUE(rewinding->SetUserRewind(1));
    unsigned long const settled = blocks.load(std::memory_order_relaxed) + 20;
    while (blocks.load(std::memory_order_relaxed) < settled)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    editing = false;
    puller.join();

    EXPECT_FALSE(bad.load());
    EXPECT_EQ(rewinding->GetRwdFwdSpeed(), 9.0);
    QVPrefs::sShared.SetupDefaults();
}

}  // namespace
