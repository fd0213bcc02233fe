// The playable base: defaults by kind, the setters with their limits, stamps
// and modified marks, the transport flags, scrub mode, mute and solo with the
// active flag of the subs, and the span rule.

#include "tests/engine/objects/QVObjectPlayableTestClasses.h"
#include "tests/engine/objects/PlayableEnvironmentRegistered.h"
#include "engine/objects/QVPlayableScrubber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// NaN compares unequal even to itself, so a setter that only tested for "different from the stored
// value" would take it as a change.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(QVObjectPlayable, DefaultsFollowTheKindAndThePreferences)
{
    QVPrefs& prefs = QVPrefs::sShared;
    // A full copy, because prefs is a reference to the shared object and the changes below would
    // otherwise reach the tests that run later.
    QVPrefs const saved = prefs;
    prefs.SetPlayerDefaultLoopMode(false);
    prefs.SetPlayerMultiDefaultSpeed(2.0);
    prefs.SetPlayerMultiDefaultSpanDuration(3.0);
    PlayTestPtr<PlayTestAtomic> const atomic = NewPlayTest<PlayTestAtomic>();
    PlayTestPtr<PlayTestCursor> const cursor = NewPlayTest<PlayTestCursor>();
    PlayTestPtr<PlayTestSequence> const sequence = NewPlayTest<PlayTestSequence>();
    // Put back before anything is checked. The three playables above must still show the changed
    // values, which proves that the preferences are read when a playable is made and not when it
    // is asked; the cursor made next must show the restored ones.
    prefs = saved;
    PlayTestPtr<PlayTestCursor> const looping = NewPlayTest<PlayTestCursor>();

    struct Case {
        QVObjectPlayable const* playable;
        bool loop;
        double fadio;
        double speed;
        double span;
    };
    // Only the cursor takes the multi-player speed and span, here 2.0 and 3.0. The single player
    // stays at speed 1.0 and span 0.0, and the sequence at 0.0 for both.
    for (Case const& c : {Case{atomic.get(), false, 0.0, 1.0, 0.0}, Case{cursor.get(), false, 1.0, 2.0, 3.0},
                          Case{sequence.get(), false, 0.0, 0.0, 0.0},
                          Case{looping.get(), saved.GetPlayerDefaultLoopMode(), 1.0, saved.GetPlayerMultiDefaultSpeed(),
                               saved.GetPlayerMultiDefaultSpanDuration()}}) {
        SCOPED_TRACE(c.playable->GetKind());
        EXPECT_EQ(c.playable->IsUserLoop(), c.loop);
        EXPECT_EQ(c.playable->GetUserFadio(), c.fadio);
        EXPECT_EQ(c.playable->GetUserSpeed(), c.speed);
        EXPECT_EQ(c.playable->GetUserSpan(), c.span);
        EXPECT_EQ(c.playable->GetUserVolume(), 0.0);
        // Gain 1.0 is the same level as the volume 0.0 checked above, since 10^(0/20) is 1.
        EXPECT_EQ(c.playable->GetUserGain(), 1.0);
        EXPECT_EQ(c.playable->GetUserSpeedSubx(), 1.0);
        EXPECT_EQ(c.playable->GetUserPhase(), 0.5);
        EXPECT_TRUE(c.playable->IsRActive());
        EXPECT_FALSE(c.playable->IsUserPlay() || c.playable->IsUserMute() || c.playable->IsUserSolo());
        // Filling in the defaults does not count as a change, so a new playable still has the null
        // stamp.
        EXPECT_EQ(c.playable->GetStateStamp(), kAKNullStampVers);
        // Compares addresses, not contents: with no subs linked, the playables share one null
        // array instead of each holding an empty one.
        EXPECT_EQ(&c.playable->GetFLSubPlayables(), &kQVNullObjectPlayableArray);
    }
}

TEST(QVObjectPlayable, RealSettersLimitStampAndMarkModified)
{
    typedef bool (QVObjectPlayable::*Setter)(double);
    typedef double (QVObjectPlayable::*Getter)() const;
    struct Case {
        char const* name;
        Setter setter;
        Getter getter;
        double value;
        double stored;
        bool changed;
    };
    // The speed limits are preferences, so the expected values are read from there; the other
    // limits in the table are fixed numbers.
    double const speedMax = QVPrefs::sShared.GetPlayerSpeedMax();
    double const subxMax = QVPrefs::sShared.GetPlayerSpeedSubxMax();
    // The change is judged after limiting. Volume 20.0 becomes 12.0, which differs from the
    // default 0.0, so it counts; wow -1.0 becomes 0.0, which is already stored, so the setter
    // returns false. NaN is refused and leaves the default in place.
    Case const cases[] = {
        {"volume in range", &QVObjectPlayable::SetUserVolume, &QVObjectPlayable::GetUserVolume, -6.0, -6.0, true},
        {"volume above", &QVObjectPlayable::SetUserVolume, &QVObjectPlayable::GetUserVolume, 20.0, 12.0, true},
        {"volume below", &QVObjectPlayable::SetUserVolume, &QVObjectPlayable::GetUserVolume, -90.0, -48.0, true},
        {"volume same", &QVObjectPlayable::SetUserVolume, &QVObjectPlayable::GetUserVolume, 0.0, 0.0, false},
        {"volume NaN", &QVObjectPlayable::SetUserVolume, &QVObjectPlayable::GetUserVolume, kNaN, 0.0, false},
        {"gain above", &QVObjectPlayable::SetUserGain, &QVObjectPlayable::GetUserGain, 9.0, 4.0, true},
        {"gain below", &QVObjectPlayable::SetUserGain, &QVObjectPlayable::GetUserGain, -1.0, 0.0, true},
        {"gain same", &QVObjectPlayable::SetUserGain, &QVObjectPlayable::GetUserGain, 1.0, 1.0, false},
        {"panora", &QVObjectPlayable::SetUserPanora, &QVObjectPlayable::GetUserPanora, -3.0, -1.0, true},
        {"fadio", &QVObjectPlayable::SetUserFadio, &QVObjectPlayable::GetUserFadio, 1.5, 1.0, true},
        {"speed above", &QVObjectPlayable::SetUserSpeed, &QVObjectPlayable::GetUserSpeed, 100.0, speedMax, true},
        {"speed below", &QVObjectPlayable::SetUserSpeed, &QVObjectPlayable::GetUserSpeed, -100.0, -speedMax, true},
        {"speed same", &QVObjectPlayable::SetUserSpeed, &QVObjectPlayable::GetUserSpeed, 1.0, 1.0, false},
        {"wow", &QVObjectPlayable::SetUserSpeedWow, &QVObjectPlayable::GetUserSpeedWow, 2.0, 1.0, true},
        {"wow negative", &QVObjectPlayable::SetUserSpeedWow, &QVObjectPlayable::GetUserSpeedWow, -1.0, 0.0, false},
        {"subx", &QVObjectPlayable::SetUserSpeedSubx, &QVObjectPlayable::GetUserSpeedSubx, -50.0, -subxMax, true},
        {"phase", &QVObjectPlayable::SetUserPhase, &QVObjectPlayable::GetUserPhase, 1.2, 1.0, true},
        {"phase NaN", &QVObjectPlayable::SetUserPhase, &QVObjectPlayable::GetUserPhase, kNaN, 0.5, false},
    };
    for (Case const& c : cases) {
        // A new player for each case, because the "same" and NaN rows count on the default still
        // being stored.
        PlayTestPtr<PlayTestAtomic> const player = NewPlayTest<PlayTestAtomic>();
        // Cleared first, so that a mark left from making the player cannot pass for one set by the
        // setter.
        player->SetModified(false);
        unsigned int const stamp = player->GetStateStamp();
        // The inner parentheses are needed: a call binds tighter than the pointer-to-member
        // operator.
        EXPECT_EQ(((*player).*c.setter)(c.value), c.changed) << c.name;
        EXPECT_EQ(((*player).*c.getter)(), c.stored) << c.name;
        // One change moves the stamp by exactly one, and a refused or equal value leaves it alone,
        // so watchers of the stamp see no false changes.
        EXPECT_EQ(player->GetStateStamp(), c.changed ? stamp + 1 : stamp) << c.name;
        EXPECT_EQ(player->IsModified(), c.changed) << c.name;
    }
}

TEST(QVObjectPlayable, VolumeAndGainAreTwoViewsOfOneLevel)
{
    PlayTestPtr<PlayTestAtomic> const player = NewPlayTest<PlayTestAtomic>();
    EXPECT_TRUE(player->SetUserVolume(20.0));
    EXPECT_EQ(player->GetUserVolume(), 12.0);
    // The gain follows the limited volume, not the requested one: 12 dB gives 10^(12/20) = 10^0.6,
    // about 3.981, where 20 dB would give 10.
    EXPECT_NEAR(player->GetUserGain(), std::pow(10.0, 0.6), 1e-12);
    EXPECT_TRUE(player->SetUserVolume(-6.0));
    // 10^(-6/20) is about 0.501187.
    EXPECT_NEAR(player->GetUserGain(), 0.501187, 1e-6);
    EXPECT_TRUE(player->SetUserVolume(-48.0));
    // The bottom of the range means silence. The formula alone would give 10^(-48/20), about
    // 0.004, so exact zero is a case of its own.
    EXPECT_EQ(player->GetUserGain(), 0.0);

    EXPECT_TRUE(player->SetUserGain(4.0));
    // 20 * log10(4) is about 12.0412, a little above the 12.0 that SetUserVolume allows.
    EXPECT_NEAR(player->GetUserVolume(), 12.0412, 1e-4);  // the volume is not limited here
    EXPECT_TRUE(player->SetUserGain(0.0));
    // Zero gain has no finite value in decibels, so it maps to the lowest volume, the counterpart
    // of the case above.
    EXPECT_EQ(player->GetUserVolume(), -48.0);
    EXPECT_TRUE(player->SetUserGain(1.0));
    EXPECT_EQ(player->GetUserVolume(), 0.0);
}

TEST(QVObjectPlayable, FlagSettersClearSetAndToggle)
{
    typedef bool (QVObjectPlayable::*Setter)(unsigned int);
    typedef bool (QVObjectPlayable::*Getter)() const;
    struct Flag {
        char const* name;
        Setter setter;
        Getter getter;
        bool saved;  // marks the object modified
    };
    // The settings mark the object modified, while the transport and scrub flags change only its
    // running state.
    for (Flag const& f : {Flag{"Loop", &QVObjectPlayable::SetUserLoop, &QVObjectPlayable::IsUserLoop, true},
                          Flag{"Stated", &QVObjectPlayable::SetUserStated, &QVObjectPlayable::IsUserStated, true},
                          Flag{"Mute", &QVObjectPlayable::SetUserMute, &QVObjectPlayable::IsUserMute, true},
                          Flag{"Solo", &QVObjectPlayable::SetUserSolo, &QVObjectPlayable::IsUserSolo, true},
                          Flag{"Play", &QVObjectPlayable::SetUserPlay, &QVObjectPlayable::IsUserPlay, false},
                          Flag{"Rewind", &QVObjectPlayable::SetUserRewind, &QVObjectPlayable::IsUserRewind, false},
                          Flag{"Forward", &QVObjectPlayable::SetUserForward, &QVObjectPlayable::IsUserForward, false},
                          Flag{"Scrub", &QVObjectPlayable::SetUserScrubMode, &QVObjectPlayable::IsUserScrub, false}}) {
        PlayTestPtr<PlayTestSequence> const playable = NewPlayTest<PlayTestSequence>();  // Loop starts off
        QVObjectPlayable& p = *playable;
        struct Step {
            unsigned int request;
            bool changed;
            bool after;
        };
        // The steps run on one object, each starting from the state the last one left: off, on,
        // still on, toggled off by 2, on again by 7, off. The repeated 0 and 1 must report no
        // change.
        for (Step const& s : {Step{0, false, false}, Step{1, true, true}, Step{1, false, true}, Step{2, true, false},
                              Step{7, true, true}, Step{0, true, false}}) {
            // Cleared before every step, or the mark from an earlier change would still be there
            // when a step that changes nothing is checked.
            p.SetModified(false);
            unsigned int const stamp = p.GetStateStamp();
            EXPECT_EQ((p.*f.setter)(s.request), s.changed) << f.name << " " << s.request;
            EXPECT_EQ((p.*f.getter)(), s.after) << f.name << " " << s.request;
            // Asks only whether the stamp moved, not by how much, unlike the test of the real
            // setters.
            EXPECT_EQ(p.GetStateStamp() != stamp, s.changed) << f.name << " " << s.request;
            EXPECT_EQ(p.IsModified(), s.changed && f.saved) << f.name << " " << s.request;
        }
    }
}

TEST(QVObjectPlayable, PlayEndsRewindAndForward)
{
    PlayTestPtr<PlayTestAtomic> const player = NewPlayTest<PlayTestAtomic>();
    // Play while rewinding: a change even though Play is already set.
    player->SetUserPlay(1);
    player->SetUserRewind(1);
    // Play is already set, so the change reported here is the end of rewinding.
    EXPECT_TRUE(player->SetUserPlay(1));
    EXPECT_TRUE(player->IsUserPlay());
    EXPECT_FALSE(player->IsUserRewind());
    // Toggling normal play stops it.
    EXPECT_TRUE(player->SetUserPlay(2));
    EXPECT_FALSE(player->IsUserPlay());
    // Toggling while forwarding starts normal play.
    player->SetUserForward(1);
    // The same request 2 that stopped normal play just before gives play here: while forwarding,
    // the toggle means a return to normal speed, not a stop.
    EXPECT_TRUE(player->SetUserPlay(2));
    EXPECT_TRUE(player->IsUserPlay());
    EXPECT_FALSE(player->IsUserForward());
    // Stopping while forwarding stops and ends forwarding.
    player->SetUserForward(1);
    // One call must end both states; a player left forwarding after a stop would still be moving.
    EXPECT_TRUE(player->SetUserPlay(0));
    EXPECT_FALSE(player->IsUserPlay() || player->IsUserForward());
}

TEST(QVObjectPlayable, RewindAndForwardExcludeEachOtherAndStartTheirRamp)
{
    struct Case {
        bool playing;
        double speed;
        double ramp;
    };
    // A stopped player starts its ramp at 1.0 whatever its speed, here 3.0. A playing one starts
    // from the size of its speed, without the sign and not below 0.1: -2.5 gives 2.5, while -0.05
    // and 0.0 both give 0.1.
    for (Case const& c : {Case{false, 3.0, 1.0}, Case{true, -0.05, 0.1}, Case{true, -2.5, 2.5}, Case{true, 0.0, 0.1}}) {
        PlayTestPtr<PlayTestAtomic> const player = NewPlayTest<PlayTestAtomic>();
        // Speed and play state are set before Rewind, because the starting value of the ramp
        // depends on both.
        player->SetUserSpeed(c.speed);
        player->SetUserPlay(c.playing ? 1 : 0);
        EXPECT_TRUE(player->SetUserRewind(1));
        EXPECT_EQ(player->GetRwdFwdSpeed(), c.ramp) << c.playing << " " << c.speed;
        EXPECT_TRUE(player->SetUserForward(1));
        EXPECT_FALSE(player->IsUserRewind());
        // Going straight from rewind to forward gives the same starting value as a start from
        // normal play.
        EXPECT_EQ(player->GetRwdFwdSpeed(), c.ramp);
        // Clearing Rewind while forwarding changes nothing: Forward stays.
        EXPECT_FALSE(player->SetUserRewind(0));
        EXPECT_TRUE(player->IsUserForward());
        EXPECT_TRUE(player->SetUserForward(0));
    }
}

TEST(QVObjectPlayable, SpeedSensFlipsTheSpeedEveryTime)
{
    PlayTestPtr<PlayTestAtomic> const player = NewPlayTest<PlayTestAtomic>();
    player->SetModified(false);
    EXPECT_TRUE(player->DoUserSpeedSens());
    EXPECT_EQ(player->GetUserSpeed(), -1.0);
    EXPECT_TRUE(player->IsModified());
    player->SetUserSpeed(0.0);
    unsigned int const stamp = player->GetStateStamp();
    // Turning 0.0 around gives a value that compares equal to it, so a test for "different" would
    // report nothing. The flip must still return true and move the stamp.
    EXPECT_TRUE(player->DoUserSpeedSens());
    EXPECT_EQ(player->GetStateStamp(), stamp + 1);
}

TEST(QVObjectPlayable, SpanRule)
{
    double const minimum = QVPrefs::sShared.GetPlayerMultiMinSpanDuration();
    struct Case {
        QVPlayableKind kind;
        double requested;
        double span;
    };
    // Single players of each kind have no span, so 3.0 becomes 0.0. A sequence may have none: 5e-7
    // on either side of zero counts as 0.0, while 2e-6 is a real request and is raised to the
    // minimum. A cursor must have one, so even 0.0 becomes the minimum. Longer spans such as 5.0
    // pass unchanged.
    for (Case const& c : {Case{kQVPlayableKindAtomic, 3.0, 0.0}, Case{kQVPlayableKindAtomicStandalone, 3.0, 0.0},
                          Case{kQVPlayableKindAtomicSub, 3.0, 0.0}, Case{kQVPlayableKindSequence, 5e-7, 0.0},
                          Case{kQVPlayableKindSequence, -5e-7, 0.0}, Case{kQVPlayableKindSequence, 2e-6, minimum},
                          Case{kQVPlayableKindSequence, 5.0, 5.0}, Case{kQVPlayableKindCursor, 0.0, minimum},
                          Case{kQVPlayableKindCursor, minimum / 2, minimum}, Case{kQVPlayableKindCursor, 4.0, 4.0}}) {
        // The rule is a static function of kind and request, so it can be checked for kinds that
        // no test class has.
        EXPECT_EQ(QVObjectPlayable::LowCheckSpanDuration(c.kind, c.requested), c.span)
            << std::hex << c.kind << " " << c.requested;
    }

    // Through the time and span entry: a span change marks modified.
    PlayTestPtr<PlayTestCursor> const cursor = NewPlayTest<PlayTestCursor>();
    cursor->SetModified(false);
    // The current time is passed back in, so only the span can be the reason for the change. A
    // tenth of the minimum is raised to the minimum, which differs from the default span.
    EXPECT_TRUE(cursor->LowSetUserTimeAndSpan(cursor->GetUserTime(), minimum / 10, false));
    EXPECT_EQ(cursor->GetUserSpan(), minimum);
    EXPECT_TRUE(cursor->IsModified());
    PlayTestPtr<PlayTestAtomic> const player = NewPlayTest<PlayTestAtomic>();
    player->SetModified(false);
    // The span 3.0 is limited to 0.0 for a single player and the time is already 0.0, so nothing
    // is left to change and the call returns false.
    EXPECT_FALSE(player->LowSetUserTimeAndSpan(0.0, 3.0, false));
    EXPECT_EQ(player->GetUserSpan(), 0.0);
}

TEST(QVObjectPlayable, AUserTimeRaisesTheTimeSetFlagWithoutMarkingModified)
{
    PlayTestPtr<PlayTestAtomic> const player = NewPlayTest<PlayTestAtomic>();
    player->SetModified(false);
    unsigned int const stamp = player->GetStateStamp();
    EXPECT_TRUE(player->LowSetUserTimeAndSpan(12.5, 0.0, false));
    EXPECT_EQ(player->GetUserTime(), 12.5);
    // The flag is what sets a time given by the user apart from one reached by playing.
    EXPECT_TRUE(player->IsTimeSet());
    EXPECT_FALSE(player->IsModified());
    EXPECT_EQ(player->GetStateStamp(), stamp + 1);
    // The same time again is no change, even though the flag is still raised from the first call.
    EXPECT_FALSE(player->LowSetUserTimeAndSpan(12.5, 0.0, false));
}

// A sequence of `count` players.
struct SequenceFixture {
    explicit SequenceFixture(unsigned int count) : sequence(NewPlayTest<PlayTestSequence>())
    {
        for (unsigned int i = 0; i < count; ++i) {
            players.push_back(NewPlayTest<PlayTestAtomic>());
            // The sequence gets the bare pointer while the vector owns the player. When the vector
            // grows it moves only the owning pointers; the players stay where they are, so the
            // addresses in the sequence remain good.
            sequence->AddPlayer(players.back().get());
        }
    }
    ~SequenceFixture()
    {
        // Members are destroyed in reverse order of declaration, which gives the same order now;
        // the explicit clear keeps it if the two members are ever swapped.
        players.clear();  // before the sequence whose array they are in
    }
    PlayTestPtr<PlayTestSequence> sequence;
    std::vector<PlayTestPtr<PlayTestAtomic>> players;
};

TEST(QVObjectPlayable, SoloingTheOnlyPlayerOfASequenceSolosTheSequence)
{
    SequenceFixture f(1);
    PlayTestAtomic* const player = f.players[0].get();
    EXPECT_EQ(player->GetFLParentPlayable(), f.sequence.get());
    EXPECT_EQ(player->GetFLIndex(), 1u);

    // With a single player, one solo means that all players are soloed, and the solo passes up to
    // the sequence. In the next test one solo out of two stays below.
    EXPECT_TRUE(player->SetUserSolo(1));
    EXPECT_TRUE(f.sequence->IsUserSolo());
    EXPECT_EQ(f.sequence->GetSoloCount(), 1);
    EXPECT_TRUE(player->IsRActive());

    // Request 2 toggles the solo off, and the sequence must lose the solo it got from its player
    // along with the count.
    EXPECT_TRUE(player->SetUserSolo(2));
    EXPECT_FALSE(f.sequence->IsUserSolo());
    EXPECT_EQ(f.sequence->GetSoloCount(), 0);
}

TEST(QVObjectPlayable, SoloingOneOfTwoPlayersSilencesTheOtherOnly)
{
    SequenceFixture f(2);
    PlayTestAtomic* const first = f.players[0].get();
    PlayTestAtomic* const second = f.players[1].get();
    // Taken from the player that is not touched directly, to show that a solo on its neighbour
    // reaches it.
    unsigned int const stamp = second->GetStateStamp();

    EXPECT_TRUE(first->SetUserSolo(1));
    // One soloed player out of two is not enough to solo the sequence.
    EXPECT_FALSE(f.sequence->IsUserSolo());
    EXPECT_TRUE(first->IsRActive());
    EXPECT_FALSE(second->IsRActive());
    EXPECT_EQ(second->GetStateStamp(), stamp + 1);  // the active flag moved

    // Both soloed: both sound; then muting one silences it alone.
    EXPECT_TRUE(second->SetUserSolo(1));
    EXPECT_TRUE(second->IsRActive());
    EXPECT_EQ(f.sequence->GetSoloCount(), 2);
    EXPECT_TRUE(second->SetUserMute(1));
    // Mute wins over the player's own solo, which is still set.
    EXPECT_FALSE(second->IsRActive());
    EXPECT_TRUE(first->IsRActive());

    // Muting the sequence silences everything below it, unmuting restores.
    f.sequence->SetUserMute(1);
    EXPECT_FALSE(f.sequence->IsRActive());
    // The sequence's mute reaches a player that is soloed and not muted itself.
    EXPECT_FALSE(first->IsRActive());
    f.sequence->SetUserMute(0);
    EXPECT_TRUE(first->IsRActive());
    // Unmuting works the flags out again from each player's own settings instead of switching
    // everyone on: the second player is still muted, the first is not.
    EXPECT_FALSE(second->IsRActive());

    // Resetting makes everyone active, unmuted and unsoloed.
    f.sequence->rResetAllMutesAndSolos();
    EXPECT_EQ(f.sequence->GetSoloCount(), 0);
    // Covers both histories: the first player was only soloed, the second soloed and muted.
    for (PlayTestAtomic* player : {first, second}) {
        EXPECT_TRUE(player->IsRActive());
        EXPECT_FALSE(player->IsUserMute() || player->IsUserSolo());
    }
}

TEST(QVObjectPlayable, ActiveFlagWalksStopWhereNothingChangesUnlessForced)
{
    SequenceFixture f(2);
    PlayTestAtomic* const second = f.players[1].get();
    unsigned int const stamp = second->GetStateStamp();
    // The sequence's flag does not change: the players are not visited.
    f.sequence->rUpdateRActiveFlag(false, true, false);
    // An active flag that moves also moves the player's stamp, as the solo test shows, so an equal
    // stamp means that the walk changed nothing here.
    EXPECT_EQ(second->GetStateStamp(), stamp);
    // A folder level silencing its unsoloed children reaches the players.
    QVObjectPoolableArray level;
    // The array stands for one level of a folder, with the sequence as its only entry; the players
    // are not in it and can be reached only through the sequence.
    level.Push(f.sequence.get());
    QVObjectPlayable::UpdateRActiveFlagOfArray(level, false, true, true);
    EXPECT_FALSE(f.sequence->IsRActive());
    EXPECT_FALSE(second->IsRActive());
    // The sequence turns from inactive to active, so there is a change to carry down and the
    // player becomes active with it.
    QVObjectPlayable::UpdateRActiveFlagOfArray(level, true, true, false);
    EXPECT_TRUE(second->IsRActive());
}

}  // namespace
