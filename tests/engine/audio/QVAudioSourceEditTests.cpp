// Players keep, from block to block, the zone that fills their block: an
// edit of the track while they play must still be heard from the next
// blocks on, by the first player of the sequence (which writes the sum) and
// by the later ones (which add into it).

#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace TrackReaderFixtures;

namespace {

constexpr double kEditSoundSeconds = 4.0;

// The level of the block's middle frame on the left (the sounds hold twice
// as much on the right).
double EditMiddleLevel(QXSampleBuffer<double> const* block) { return At(block, 0, block->FrameCount() / 2); }

// Pulls blocks until the middle frame holds the level (at most a few, for
// the overlap step to smooth the change); the last level heard.
double PullUntilLevel(MixDocument* mix, double level)
{
    double heard = std::nan("");
    for (int b = 0; b < 4 && heard != level; ++b)
        heard = EditMiddleLevel(mix->Pull());
    return heard;
}

TEST(AudioSourceEditTest, AnEditOfTheTrackPlayedIsHeardAtTheNextBlocks)
{
    MixDocument mix;
    mix.Prepare(512);
    QVProvider* const quiet = mix.Sound(Dc(0.125), kEditSoundSeconds);
    QVProvider* const loud = mix.Sound(Dc(0.5), kEditSoundSeconds);
    QVObjectAtomic* first = nullptr;
    QVObjectSequence* const sequence = mix.AddSequence(quiet, kEditSoundSeconds, &first);
    QVObjectPlayable* second = nullptr;
    ASSERT_EQ(mix.handler->DoEasyNewCursor(&second, AKString(), 0, 0.0, sequence, kAKLinkModeLastChildren), 0);
    mix.document->SynchronizeAllAndNotifyGandlerListeners();
    second->SetUserLoop(0);
    ASSERT_TRUE(first->LowSetUserTimeAndSpan(0.5, first->GetUserSpan(), false));
    ASSERT_TRUE(second->LowSetUserTimeAndSpan(1.5, second->GetUserSpan(), false));
    AKIdlingCenter::sShared.DoGlobalIdling();
    first->SetUserPlay(1);
    second->SetUserPlay(1);
    ASSERT_EQ(sequence->GetFLSubTracks().Count(), 1u);
    QVObjectTrack* const track = sequence->GetFLSubTracks()[0];

    // Both players read the quiet sound.
    EXPECT_EQ(PullUntilLevel(&mix, 0.25), 0.25);

    // Each edit between two blocks, with what both players hear after it.
    struct Edit {
        char const* name;
        std::function<bool()> make;
        double level;
    };
    auto const zoneOf = [](QVProvider* sound, double begin, double duration) {
        QVTrackZone zone = QVTrackZone::MakeSafe(sound->GetID(), begin, duration, 1.0);
        zone.SetProvider(sound);
        return zone;
    };
    Edit const edits[] = {
        // A short loud zone before both players: the zones played move on by one.
        {"insert before the players", [&] { return track->DoTrackPartInsert(zoneOf(loud, 0.0, 0.25), 0.0, 1); }, 0.25},
        // The zone both players are in becomes loud.
        {"replace the zone played",
         [&] {
             AKTimeIntv const whole = track->GetTrackZones().GetTimeIntv();
             return track->DoTrackPartReplace(zoneOf(loud, 0.0, whole.end), whole, true);
         },
         1.0},
        // The track becomes silent.
        {"erase the track", [&] { return track->DoTrackPartErase(track->GetTrackZones().GetTimeIntv()); }, 0.0},
    };
    for (Edit const& edit : edits) {
        SCOPED_TRACE(edit.name);
        ASSERT_TRUE(edit.make());
        EXPECT_EQ(PullUntilLevel(&mix, edit.level), edit.level);
    }
}

}  // namespace
