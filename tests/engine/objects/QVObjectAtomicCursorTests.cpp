// Single players and multi-players: kinds, links and names by where a
// player stands, the multi-player's play and its older keys, and the
// overlap buffer kept across the pools made for a player.

#include "audio/format/QVAudioInfo.h"
#include "audio/buffers/QXSampleBuffer.h"
#include "tests/engine/objects/SequenceTestFixtures.h"
#include "tests/engine/objects/SequenceTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A leaf node with no children whose stored form carries UIStarterKey. Giving each node its own
// number lets a test tell a key that was kept from one that was dropped: Alpha's 3 must read back
// as 0 because it is a sub, while Beta keeps its 4.
AKDictionary Keyed(char const* classID, char const* name, unsigned int starterKey)
{
    return SeqNode(classID, name, {}, {{"UIStarterKey", AKValueSetasUInt(starterKey)}});
}

// A sequence holding a multi-player of two subs and a single player, and
// the player folder holding a single player and an empty multi-player.
AKDictionary PlacesDocument()
{
    // The tests fetch these players by position, so reordering the nodes breaks their casts and
    // expected indexes. Nodes given nullptr for a name are there to bring out the default names,
    // "Sub" and "Player".
    return SeqDocument({SeqNode("sequenc", "S",
                                {SeqNode("cursor", nullptr, {Keyed("atomic", "Alpha", 3), SeqNode("atomic", nullptr)}),
                                 Keyed("atomic", "Beta", 4)})},
                       {Keyed("atomic", nullptr, 5), SeqNode("cursor", "Crowd")});
}

TEST(QVObjectAtomicCursor, KindLinksAndNamesFollowThePlace)
{
    SeqDoc doc;
    ASSERT_TRUE(doc.Load(PlacesDocument()));
    QVObjectSequence* sequence = doc.Sequence(0);
    // The casts are unchecked and rest on the order in PlacesDocument: the cursor comes first in
    // the sequence, the keyed atomic first and Crowd second in the player folder.
    auto* cursor = static_cast<QVObjectCursor*>(sequence->GetFLSubPlayers()[0]);
    auto* alone = static_cast<QVObjectAtomic*>(doc.players->GetFLSubPlayers()[0]);
    auto* crowd = static_cast<QVObjectCursor*>(doc.players->GetFLSubPlayers()[1]);

    // What one player must report. The three pointers are null where there is no such owner, and
    // the index counts from 1 inside a sequence or cursor but is 0 in the player folder.
    struct Case {
        QVObjectPlayable* player;
        QVPlayableKind kind;
        QVObjectPlayable* sequence;
        QVObjectPlayable* cursor;
        QVObjectPlayable* parent;
        unsigned int index;
        unsigned int starterKey;
        char const* name;
        char const* dynamicName;
        bool isName;
    };
    // Beta has index 2 because the cursor before it counts as the sequence's first player; the
    // cursor's own subs are not counted there. isName is false only for the subs, whose label is a
    // position; the default "Player" and the counted "Player x 2" still report true.
    Case const cases[] = {
        // A sub: no starter key, its position for a label.
        {cursor->GetFLSubAtomics()[0], kQVPlayableKindAtomicSub, sequence, cursor, cursor, 1, 0, "Sub", "1", false},
        {cursor->GetFLSubAtomics()[1], kQVPlayableKindAtomicSub, sequence, cursor, cursor, 2, 0, "Sub", "2", false},
        {sequence->GetFLSubPlayers()[1], kQVPlayableKindAtomicStandalone, sequence, nullptr, sequence, 2, 4, "Beta",
         "Beta", true},
        {alone, kQVPlayableKindAtomicStandalone, nullptr, nullptr, nullptr, 0, 5, "Player", "Player", true},
        {cursor, kQVPlayableKindCursor, sequence, nullptr, sequence, 1, 0, "Player", "Player x 2", true},
        {crowd, kQVPlayableKindCursor, nullptr, nullptr, nullptr, 0, 0, "Crowd", "Crowd", true},
    };
    for (Case const& c : cases) {
        // The pointer difference is the row number, so a failure names the row it came from.
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(c.player->GetKind(), c.kind);
        EXPECT_EQ(c.player->GetFLOwningSequence(), c.sequence);
        EXPECT_EQ(c.player->GetFLOwningCursor(), c.cursor);
        EXPECT_EQ(c.player->GetFLParentPlayable(), c.parent);
        EXPECT_EQ(c.player->GetFLIndex(), c.index);
        EXPECT_EQ(c.player->GetUIStarterKey(), c.starterKey);
        EXPECT_EQ(c.player->akmGetName(), AKString(c.name));
        // Starts as the opposite of the expected value, so a call that never writes the flag fails
        // the check below.
        bool isName = !c.isName;
        EXPECT_EQ(c.player->GetFLDynamicName(false, &isName), AKString(c.dynamicName));
        EXPECT_EQ(isName, c.isName);
    }
    // The name ignored, a multi-player is still counted by its subs.
    EXPECT_EQ(cursor->GetFLDynamicName(true, nullptr), AKString("Player x 2"));
    // Crowd has a name, but with the name ignored it falls back to the counted form, and having no
    // subs gives "Player x 0".
    EXPECT_EQ(crowd->GetFLDynamicName(true, nullptr), AKString("Player x 0"));
    EXPECT_EQ(sequence->GetFLDynamicName(true, nullptr), AKString("Sequence"));
    EXPECT_EQ(sequence->GetFLDynamicName(false, nullptr), AKString("S"));

    // A player alone in the player folder reads no track and has no stamps.
    EXPECT_EQ(alone->PoolableStampSubLinks(), kAKNullStampVers);
    EXPECT_EQ(alone->PoolableStampFarSubLinks(), kAKNullStampVers);
    EXPECT_TRUE(alone->GetSubPoolables().IsEmpty());
    EXPECT_EQ(crowd->PoolableStampFarSubLinks(), kAKNullStampVers);
}

// Drives the fast links directly: the same player is given a new parent and index each time,
// without its node being moved in the tree, and must answer for the place it was last given.
TEST(QVObjectAtomicCursor, MovesRewriteTheKindAtTheNextSynchronisation)
{
    SeqDoc doc;
    ASSERT_TRUE(doc.Load(PlacesDocument()));
    QVObjectSequence* sequence = doc.Sequence(0);
    auto* cursor = static_cast<QVObjectCursor*>(sequence->GetFLSubPlayers()[0]);
    auto* alone = static_cast<QVObjectAtomic*>(doc.players->GetFLSubPlayers()[0]);
    ASSERT_EQ(alone->GetUIStarterKey(), 5u);
    // The behaviour is moved off kQVStarterBehaviorPush first; otherwise the last check, which
    // expects Push, would pass even if nothing had been reset.
    ASSERT_EQ(alone->SetUserUIStarterBehavior(kQVStarterBehaviorToggle), true);

    struct Step {
        AKObject* parent;
        unsigned int index;
        QVPlayableKind kind;
        QVObjectPlayable* sequence;
        char const* name;
        bool readsTracks;
    };
    // The order matters, as each row starts from the state the row before left. The sub comes
    // first so that the three standalone places after it can show that the lost starter key does
    // not return. A null parent counts as standalone with no sequence, just like the player
    // folder.
    Step const steps[] = {
        {cursor, 3, kQVPlayableKindAtomicSub, sequence, "Sub", true},
        {doc.players, 0, kQVPlayableKindAtomicStandalone, nullptr, "Player", false},
        {sequence, 2, kQVPlayableKindAtomicStandalone, sequence, "Player", true},
        {nullptr, 0, kQVPlayableKindAtomicStandalone, nullptr, "Player", false},
    };
    for (Step const& s : steps) {
        SCOPED_TRACE(&s - steps);
        // The index is taken as given: the first row passes 3 although the cursor lists only two
        // subs, and GetFLIndex must return 3.
        alone->SynchronizeFLFastLinks(s.parent, s.index);
        EXPECT_EQ(alone->GetKind(), s.kind);
        EXPECT_EQ(alone->GetFLOwningSequence(), s.sequence);
        EXPECT_EQ(alone->GetFLIndex(), s.index);
        EXPECT_EQ(alone->akmGetName(), AKString(s.name));
        // Compares addresses, not contents: inside a sequence, directly or as a sub, the player
        // hands out the sequence's own track list rather than an equal copy.
        EXPECT_EQ(&alone->GetSubPoolables() == &sequence->GetFLSubTrackPoolables(), s.readsTracks);
    }
    // Once a sub, the starter key and behaviour are gone for good.
    EXPECT_EQ(alone->GetUIStarterKey(), 0u);
    EXPECT_EQ(alone->GetUIStarterBehavior(), kQVStarterBehaviorPush);
}

// The argument to SetUserPlay is 0 to stop, 1 to start and 2 to toggle, and the result says
// whether anything changed, the subs included.
TEST(QVObjectAtomicCursor, StoppingAMultiPlayerStopsItsSubsStartingLeavesThem)
{
    SeqDoc doc;
    ASSERT_TRUE(doc.Load(PlacesDocument()));
    auto* cursor = static_cast<QVObjectCursor*>(doc.Sequence(0)->GetFLSubPlayers()[0]);
    QVObjectPlayable* first = cursor->GetFLSubAtomics()[0];
    QVObjectPlayable* second = cursor->GetFLSubAtomics()[1];

    // One sub plays beforehand and the other does not, so the checks after the start show that it
    // neither stops the first nor starts the second.
    first->SetUserPlay(1);
    EXPECT_TRUE(cursor->SetUserPlay(2));
    EXPECT_TRUE(cursor->IsUserPlay());
    EXPECT_TRUE(first->IsUserPlay());
    EXPECT_FALSE(second->IsUserPlay());
    // Already playing, so a plain start changes nothing and returns false; the toggle after it
    // therefore stops.
    EXPECT_FALSE(cursor->SetUserPlay(1));

    EXPECT_TRUE(cursor->SetUserPlay(2));
    EXPECT_FALSE(cursor->IsUserPlay());
    EXPECT_FALSE(first->IsUserPlay());

    // A stopped multi-player whose sub still plays: stopping is a change.
    second->SetUserPlay(1);
    // The cursor itself was already stopped, so the true result can come only from the sub that
    // was playing.
    EXPECT_TRUE(cursor->SetUserPlay(0));
    EXPECT_FALSE(second->IsUserPlay());
    // Rewinding is not playing normally: toggling starts normal play.
    cursor->SetUserRewind(1);
    EXPECT_TRUE(cursor->SetUserPlay(2));
    EXPECT_TRUE(cursor->IsUserPlay());
    EXPECT_FALSE(cursor->IsUserRewind());
}

// Feeds one cursor the older keys and a second one none, so that values read from the keys can be
// told from the defaults.
TEST(QVObjectAtomicCursor, OlderKeysAreReadAndNeverWritten)
{
    AKDictionary state;
    // Each older key has a different value, so a key read into the wrong setting shows up: Wow
    // must arrive as the wow speed, SpeedSubk as the subx speed and Apert as the span.
    state.SetValue("Wow", AKValueSetasFloat64(0.25));
    state.SetValue("SpeedSubk", AKValueSetasFloat64(1.5));
    state.SetValue("Apert", AKValueSetasFloat64(3.0));
    // 12 and false both differ from what a cursor without these keys reports, which is
    // kAKNullNodeID and true.
    AKDictionary const older = SeqNode("cursor", "Old", {},
                                       {{"AttachableID", AKValueSetasAKNodeID(12)},
                                        {"Deployed", AKValueSetasBool(false)},
                                        {"State", AKValueSetasAKDictionary(state)}});
    SeqDoc doc;
    ASSERT_TRUE(doc.Load(SeqDocument({}, {older, SeqNode("cursor", "New")})));
    auto* cursor = static_cast<QVObjectCursor*>(doc.players->GetFLSubPlayers()[0]);
    auto* fresh = static_cast<QVObjectCursor*>(doc.players->GetFLSubPlayers()[1]);
    EXPECT_EQ(cursor->GetOldAttachedID(), 12);
    EXPECT_FALSE(cursor->IsOldDeployed());
    EXPECT_EQ(fresh->GetOldAttachedID(), kAKNullNodeID);
    EXPECT_TRUE(fresh->IsOldDeployed());
    EXPECT_EQ(cursor->GetUserSpeedWow(), 0.25);
    EXPECT_EQ(cursor->GetUserSpeedSubx(), 1.5);
    EXPECT_EQ(cursor->GetUserSpan(), 3.0);

    AKDictionary written;
    ASSERT_EQ(cursor->akmWriteToDictionary(written), 0);
    EXPECT_FALSE(written.ContainsKey(AKString("AttachableID")));
    EXPECT_FALSE(written.ContainsKey(AKString("Deployed")));
    AKDictionary const& writtenState = AKValueGetasAKDictionary(written.GetValue("State"));
    // The value survives under its present key: 0.25 came in as Wow and goes out as SpeedWow.
    EXPECT_EQ(AKValueGetasFloat64(writtenState.GetValue("SpeedWow"), true), 0.25);
    EXPECT_FALSE(writtenState.ContainsKey(AKString("Wow")));
    EXPECT_FALSE(writtenState.ContainsKey(AKString("Apert")));
}

// Only the channel count and the rate vary between callers; the 512 is the same for each, so it
// plays no part in a change of shape.
QVAudioInfo Info(unsigned int channels, double rate)
{
    QVAudioInfo info;
    info.Setup(channels, 512, rate);
    return info;
}

TEST(QVObjectAtomicCursor, OverlapBufferOutlivesTheNextPoolOfTheSameShape)
{
    SeqDoc doc;
    ASSERT_TRUE(doc.Load(PlacesDocument()));
    // Beta, a single player standing directly in the sequence; the last part of the test shows
    // that a player without one gets no buffer.
    auto* player = static_cast<QVObjectAtomic*>(doc.Sequence(0)->GetFLSubPlayers()[1]);

    // The second argument sets the buffer's length: it must hold 64 frames, not the 512 in the
    // audio info.
    ASSERT_EQ(player->PrepareAudioResources(Info(2, 48000.0), 64), 0);
    QXSampleBuffer<double>* const buffer = player->GetOverlapBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->TotalChannelCount(), 2u);
    EXPECT_EQ(buffer->TotalFrameCount(), 64u);
    // The last frame of the last channel, so the clearing is checked at the far end of the buffer.
    EXPECT_EQ(*buffer->SamplePtrConst(1, 63), 0.0);
    // The audio path keeps an overlap tail in it.
    *buffer->SamplePtr(1, 10) = 0.5;

    // A new pool of the same shape while the old one still renders: the
    // buffer and its tail stay.
    ASSERT_EQ(player->PrepareAudioResources(Info(2, 48000.0), 64), 0);
    // The same pointer alone would not be enough, since the buffer could have been cleared in
    // place; the 0.5 written above must also still be there.
    EXPECT_EQ(player->GetOverlapBuffer(), buffer);
    EXPECT_EQ(*buffer->SamplePtrConst(1, 10), 0.5);
    EXPECT_TRUE(player->IsAudioResourcesPrepared());

    // Another shape: a fresh, clean buffer.
    ASSERT_EQ(player->PrepareAudioResources(Info(4, 48000.0), 128), 0);
    QXSampleBuffer<double>* const wider = player->GetOverlapBuffer();
    ASSERT_NE(wider, nullptr);
    EXPECT_EQ(wider->TotalChannelCount(), 4u);
    EXPECT_EQ(wider->TotalFrameCount(), 128u);
    // The same channel and frame that held 0.5 before, so a tail carried over into the new buffer
    // would be seen.
    EXPECT_EQ(*wider->SamplePtrConst(1, 10), 0.0);

    // The document's one release frees it, however many preparations came
    // before.
    player->ReleaseAudioResources();
    EXPECT_EQ(player->GetOverlapBuffer(), nullptr);
    EXPECT_FALSE(player->IsAudioResourcesPrepared());
    // A release too many is harmless.
    player->ReleaseAudioResources();
    EXPECT_FALSE(player->IsAudioResourcesPrepared());

    // Without a sequence, no buffer.
    auto* alone = static_cast<QVObjectAtomic*>(doc.players->GetFLSubPlayers()[0]);
    // Having no buffer is not a failure: the preparation still returns 0, so a caller must check
    // GetOverlapBuffer for null rather than rely on the status.
    ASSERT_EQ(alone->PrepareAudioResources(Info(2, 48000.0), 64), 0);
    EXPECT_EQ(alone->GetOverlapBuffer(), nullptr);
    alone->ReleaseAudioResources();
}

}  // namespace
