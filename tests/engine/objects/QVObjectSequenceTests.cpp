// The sequence: its fast links (typed arrays, all playables, plug-in-free
// counts), colour labels for unlabelled players, the followed player, the
// intervals of its playables and tracks, play, mute and solo across the
// folder, and both persistent forms.

#include "foundation/files/AKFile.h"
#include "tree/selection/AKTreeSel.h"
#include "engine/tracks/QVTrackZone.h"
#include "engine/tracks/QVTrackZoneArray.h"
#include "tests/engine/objects/SequenceTestFixtures.h"
#include "tests/support/MemoryStreamBytes.h"
#include "tests/engine/objects/SequenceTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Small documents are built as nested dictionaries, loaded into a SeqDoc, and then examined
// through the sequences and players found in it. Labelled, Cursor and SequenceOf make the nodes,
// with the children of a node listed under "Subs". Most checks read the fast links, so a test that
// deletes a node after loading has to announce the change and synchronize before it looks at them
// again. Intervals are likewise brought up to date by a call of their own after a player or track
// has changed. The two round-trip tests share StoredDocument: they choose a followed player,
// write, read back and write again, then compare both outputs.
AKDictionary Labelled(unsigned int label)
{
    return SeqNode("atomic", nullptr, {}, {{"UIColorIndex", AKValueSetasUInt(label)}});
}

// Makes a cursor with the given number of identical, unnamed atomic children. With 0 it would
// still carry an empty "Subs" array.
AKDictionary Cursor(unsigned int subs)
{
    std::vector<AKDictionary> children(subs, SeqNode("atomic", nullptr));
    AKDictionary cursor = SeqNode("cursor", nullptr);
    AKValueArray array;
    for (AKDictionary const& sub : children)
        array.Push(AKValueSetasAKDictionary(sub));
    cursor.SetValue("Subs", AKValueSetasAKValueArray(array));
    return cursor;
}

// The order of the children matters: it becomes the order of the tracks and players in the fast
// links, which the tests address by index.
AKDictionary SequenceOf(std::vector<AKDictionary> const& children, char const* name = nullptr)
{
    AKDictionary sequence = SeqNode("sequenc", name);
    AKValueArray array;
    for (AKDictionary const& child : children)
        array.Push(AKValueSetasAKDictionary(child));
    sequence.SetValue("Subs", AKValueSetasAKValueArray(array));
    return sequence;
}

TEST(QVObjectSequence, UnlabelledPlayersTakeTheLowestFreeLabels)
{
    struct Case {
        std::vector<unsigned int> before;
        std::vector<unsigned int> after;
    };
    // Labels used anywhere in the sequence are set aside before any is handed out. In {3, 0, 1, 0}
    // the first unlabelled player gets 2, because the 1 further on is already taken, and the next
    // gets 4, because 3 is too. Duplicates that were set, such as the two 5s, are left alone.
    Case const cases[] = {
        {{0, 2, 0}, {1, 2, 3}},
        {{0, 0}, {1, 2}},
        {{3, 0, 1, 0}, {3, 2, 1, 4}},
        {{5, 5, 0}, {5, 5, 1}},
        {{4}, {4}},
        // Every label in use: the unlabelled player stays at 0.
        {{1, 2, 3, 4, 5, 6, 7, 8, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 0}},
        // The free labels run out: the last keeps 0.
        {{1, 2, 3, 4, 5, 6, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 0}},
        // Labels beyond the table, read from a document, count as the last.
        {{121, 0}, {8, 1}},
        {{4000000000u, 0, 8}, {8, 1, 8}},
    };
    // The loop variable has to be a reference into the array, since the failure message computes
    // the number of the case from its address.
    for (Case const& c : cases) {
        std::vector<AKDictionary> players;
        for (unsigned int label : c.before)
            players.push_back(Labelled(label));
        SeqDoc doc;
        // Loading alone hands out the labels; the test makes no further call for it.
        ASSERT_TRUE(doc.Load(SeqDocument({SequenceOf(players)})));
        QVObjectPlayableArray const& linked = doc.Sequence(0)->GetFLSubPlayers();
        // Must hold before the loop, which uses the index of a linked player to look up the
        // expected label.
        ASSERT_EQ(linked.Count(), c.after.size());
        for (unsigned int i = 0; i < linked.Count(); ++i)
            EXPECT_EQ(linked[i]->GetUIColorLabel(), c.after[i]) << "player " << i << " of case " << (&c - cases);
    }
}

TEST(QVObjectSequence, FastLinksGatherTracksPlayersAndSubs)
{
    SeqDoc doc;
    ASSERT_TRUE(doc.Load(SeqDocument(
        {SequenceOf({SeqNode("track", "T1"), Cursor(3), SeqNode("atomic", "Solo"), SeqNode("track", "T2")})})));
    QVObjectSequence* sequence = doc.Sequence(0);
    EXPECT_EQ(sequence->GetFLFolder(), doc.sequences);
    EXPECT_EQ(sequence->GetFLSubTracks().Count(), 2u);
    ASSERT_EQ(sequence->GetFLSubPlayers().Count(), 2u);
    EXPECT_EQ(sequence->GetSubPoolables().Count(), 2u);
    // The addresses are compared: for a sequence, playables and players are one and the same
    // array, not two with equal contents.
    EXPECT_EQ(&sequence->GetFLSubPlayables(), &sequence->GetFLSubPlayers());

    auto* cursor = static_cast<QVObjectCursor*>(sequence->GetFLSubPlayers()[0]);
    QVObjectPlayable* single = sequence->GetFLSubPlayers()[1];
    QVObjectPlayableArray const& all = sequence->GetFLAllPlayables();
    // The six are the sequence, its two direct players and the three subs of the cursor, in that
    // order. The single player therefore stands at 2, ahead of the subs at 3 to 5, although the
    // document lists it after the cursor.
    ASSERT_EQ(all.Count(), 6u);
    EXPECT_EQ(all[0], sequence);
    EXPECT_EQ(all[1], cursor);
    EXPECT_EQ(all[2], single);
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_EQ(all[3 + i], cursor->GetFLSubAtomics()[i]);
        EXPECT_EQ(all[3 + i]->GetFLOwningSequence(), sequence);
        EXPECT_EQ(all[3 + i]->GetFLOwningCursor(), cursor);
        // Subs are numbered from 1 within their cursor, so the first one, at entry 3 of the array,
        // has index 1.
        EXPECT_EQ(all[3 + i]->GetFLIndex(), i + 1);
    }
    EXPECT_EQ(cursor->GetFLOwningSequence(), sequence);
    // Direct players are numbered from 1 as well, and tracks do not count: T1 comes first in the
    // document, yet the cursor has index 1.
    EXPECT_EQ(cursor->GetFLIndex(), 1u);
    EXPECT_EQ(single->GetFLIndex(), 2u);
    EXPECT_EQ(single->GetKind(), kQVPlayableKindAtomicStandalone);
    EXPECT_EQ(sequence->GetFLPluginCount(), 0);

    // The ID arrays run parallel to the object arrays, so the same index names the same track or
    // player in both.
    AKNodeIDArray const& tracks = sequence->GetFLSubTrackIDs();
    ASSERT_EQ(tracks.Count(), 2u);
    EXPECT_EQ(tracks[1], sequence->GetFLSubTracks()[1]->GetID());
    AKNodeIDArray const& players = sequence->GetFLSubPlayableIDs();
    ASSERT_EQ(players.Count(), 2u);
    EXPECT_EQ(players[0], cursor->GetID());
    EXPECT_EQ(cursor->GetFLSubAtomicIDs().Count(), 3u);

    // The single players read the sequence's tracks; link stamps are the
    // sequence's.
    EXPECT_EQ(&single->GetSubPoolables(), &sequence->GetFLSubTrackPoolables());
    EXPECT_EQ(single->PoolableStampSubLinks(), sequence->GetSubLinksStamp());
    EXPECT_EQ(all[3]->PoolableStampFarSubLinks(), sequence->GetFarSubLinksStamp());
}

TEST(QVObjectSequence, FullIntervalReachesTheLongestTrack)
{
    SeqDoc doc;
    ASSERT_TRUE(doc.Load(SeqDocument({SequenceOf({SeqNode("atomic", nullptr)}),
                                      SequenceOf({SeqNode("track", nullptr), SeqNode("track", nullptr)})})));
    // A sequence without tracks has the null interval, not one of zero length at 0.
    EXPECT_EQ(doc.Sequence(0)->GetFLFullIntv(), kAKNullTimeIntv);

    QVObjectSequence* sequence = doc.Sequence(1);
    double const durations[] = {2.0, 3.5};
    for (unsigned int i = 0; i < 2; ++i) {
        QVTrackZoneArray zones;
        zones.Push(QVTrackZone::Make(1, 0.0, durations[i]));
        zones.UpdateZonesLocalTime(nullptr, nullptr);
        sequence->GetFLSubTracks()[i]->InitWithTrackZones(zones);
    }
    // The interval is computed again from the zones just given to the tracks. They end at 2.0 and
    // 3.5, so the result is 0 to 3.5.
    sequence->SynchronizeFLFullIntv();
    EXPECT_EQ(sequence->GetFLFullIntv(), (AKTimeIntv{0.0, 3.5}));
}

TEST(QVObjectSequence, IntervalsCentreOnTheTimeAndReportMoves)
{
    SeqDoc doc;
    ASSERT_TRUE(doc.Load(SeqDocument({SequenceOf({SeqNode("atomic", nullptr), Cursor(2)})})));
    QVObjectSequence* sequence = doc.Sequence(0);
    QVObjectPlayable* single = sequence->GetFLSubPlayers()[0];
    auto* cursor = static_cast<QVObjectCursor*>(sequence->GetFLSubPlayers()[1]);
    // Read from the preferences, so that the last case holds whatever minimum is set there.
    double const minSpan = QVPrefs::sShared.GetPlayerMultiMinSpanDuration();

    // Nothing has moved since loading, so the update has nothing to report.
    EXPECT_FALSE(sequence->UpdateRTPlayableIntvs());
    struct Case {
        QVObjectPlayable* playable;
        double time;
        double span;
        unsigned int entry;  // in the all-playables array
        AKTimeIntv expected;
    };
    // The second sub is entry 4 of all playables: the sequence, its two players and the first sub
    // come before it.
    QVObjectPlayable* sub = cursor->GetFLSubAtomics()[1];
    // An interval reaches half the span to either side of the time, so the cursor at 5.0 with span
    // 2.0 covers 4.0 to 6.0. A cursor asked for less than the minimum span gets the minimum: half
    // of it is asked for at 7.0, and the interval is a full minimum wide.
    Case const cases[] = {
        {single, 3.0, 0.0, 1, {3.0, 3.0}},
        {cursor, 5.0, 2.0, 2, {4.0, 6.0}},
        {sequence, 10.0, 4.0, 0, {8.0, 12.0}},
        // A single player has no span, whatever it is asked (a sub stays in
        // its multi-player's window 4..6).
        {sub, 5.5, 1.0, 4, {5.5, 5.5}},
        {cursor, 7.0, minSpan / 2, 2, {7.0 - minSpan / 2, 7.0 + minSpan / 2}},
    };
    // The cases share one document and build on each other. The sub is placed at 5.5 only after
    // the cursor's window has been set to 4 to 6, so their order must be kept.
    for (Case const& c : cases) {
        c.playable->LowSetUserTimeAndSpan(c.time, c.span, false);
        EXPECT_TRUE(sequence->UpdateRTPlayableIntvs()) << (&c - cases);
        // A second update without a move between must report nothing, which shows that the first
        // one stored the new interval.
        EXPECT_FALSE(sequence->UpdateRTPlayableIntvs()) << (&c - cases);
        EXPECT_DOUBLE_EQ(sequence->GetRTAllIntvs()[c.entry].beg, c.expected.beg) << (&c - cases);
        EXPECT_DOUBLE_EQ(sequence->GetRTAllIntvs()[c.entry].end, c.expected.end) << (&c - cases);
    }
    // The array of player intervals leaves out the sequence, so the single player is entry 0 here
    // and entry 1 among all intervals.
    EXPECT_EQ(sequence->GetRTPlayerIntvs()[0], (AKTimeIntv{3.0, 3.0}));
}

TEST(QVObjectSequence, FollowsItsOnlyPlayerAndDropsADeletedOneOnSaving)
{
    SeqDoc doc;
    ASSERT_TRUE(doc.Load(SeqDocument({SequenceOf({SeqNode("atomic", nullptr)}),
                                      SequenceOf({SeqNode("atomic", nullptr), SeqNode("atomic", nullptr)})})));
    QVObjectSequence* one = doc.Sequence(0);
    QVObjectSequence* two = doc.Sequence(1);

    // With two players there is no obvious one to follow, so the automatic setup picks none.
    two->AutoSetupPlayableFollow();
    EXPECT_EQ(two->GetFollowID(), kAKNullNodeID);
    one->AutoSetupPlayableFollow();
    QVObjectPlayable* followed = one->GetFLSubPlayers()[0];
    EXPECT_EQ(one->GetFollowID(), followed->GetID());
    // The follow index counts from 0, unlike the fast-link index of a player, which counts from 1.
    EXPECT_EQ(one->GetFollowIndex(), 0);

    followed->LowSetUserTimeAndSpan(4.25, 0.0, false);
    one->UpdateRTPlayableIntvs();
    // Starts at a value that no result here can have, so a centre left unwritten would fail the
    // check.
    double centre = -1.0;
    EXPECT_EQ(one->GetPlayableFollow(&centre), followed);
    EXPECT_DOUBLE_EQ(centre, 4.25);
    EXPECT_EQ(one->GetPlayableFollowID(&centre), followed->GetID());

    // The sequence already follows nobody, so setting the null ID is no change.
    EXPECT_FALSE(two->SetPlayableFollow(kAKNullNodeID));
    EXPECT_TRUE(two->SetPlayableFollow(two->GetFLSubPlayers()[1]->GetID()));
    EXPECT_EQ(two->GetFollowIndex(), 1);
    // An ID of another sequence's player is kept without an index.
    EXPECT_TRUE(two->SetPlayableFollow(followed->GetID()));
    EXPECT_EQ(two->GetFollowIndex(), -1);
    EXPECT_EQ(two->GetPlayableFollow(&centre), nullptr);
    // The variable still held 4.25 from the calls above, so this shows that the centre is reset to
    // 0 when the followed ID has no player in the sequence.
    EXPECT_EQ(centre, 0.0);

    // Copied before the deletion, because the player must not be used after it.
    AKNodeID const id = followed->GetID();
    AKTreeSel selection(&doc.tree);
    selection.InitWithNodeID(id);
    ASSERT_EQ(doc.tree.DoTreeSelDelete(selection), 0);
    // After the deletion the sequence is told that its children changed, the folder's far-link
    // stamp is raised, and only then are the links synchronized. The follow index below depends on
    // that.
    SeqChildrenChanged(one);
    doc.sequences->RaiseStamp(kAKObjectStampFarSubLinks);
    doc.Synchronize();
    // The live sequence keeps the ID of the deleted player and only loses the index. The null ID
    // appears in the written form, so a saved document does not refer to a player that is gone.
    EXPECT_EQ(one->GetFollowID(), id);
    EXPECT_EQ(one->GetFollowIndex(), -1);
    AKDictionary written;
    ASSERT_EQ(one->akmWriteToDictionary(written), 0);
    EXPECT_EQ(AKValueGetasAKNodeID(written.GetValue("FollowID")), kAKNullNodeID);
}

TEST(QVObjectSequence, PlayStartsAllPlayersOrStopsThemAll)
{
    SeqDoc doc;
    ASSERT_TRUE(
        doc.Load(SeqDocument({SequenceOf({SeqNode("atomic", nullptr), Cursor(1), SeqNode("atomic", nullptr)})})));
    QVObjectSequence* sequence = doc.Sequence(0);
    QVObjectPlayableArray const& players = sequence->GetFLSubPlayers();

    // An argument of 2 toggles, while 1 and 0 ask for a fixed state. All players are stopped here,
    // so the toggle starts them, and the 1 that follows finds nothing to change.
    EXPECT_TRUE(sequence->SetUserPlay(2));
    for (QVObjectPlayable* player : players)
        EXPECT_TRUE(player->IsUserPlay());
    EXPECT_FALSE(sequence->SetUserPlay(1));
    // Play is passed on to the players; the sequence's own flag stays off even while they all run.
    EXPECT_FALSE(sequence->IsUserPlay());

    players[0]->SetUserPlay(0);
    players[1]->SetUserPlay(0);
    EXPECT_TRUE(sequence->IsFLSomeSubPlaying());
    // One of the three players is still running, and that is enough for the toggle to stop them
    // all instead of starting the other two.
    EXPECT_TRUE(sequence->SetUserPlay(2));
    for (QVObjectPlayable* player : players)
        EXPECT_FALSE(player->IsUserPlay());
    EXPECT_FALSE(sequence->IsFLSomeSubPlaying());
    // Rewinding counts as playing.
    players[2]->SetUserRewind(1);
    EXPECT_TRUE(sequence->IsFLSomeSubPlaying());
}

TEST(QVObjectSequence, SoloAndMuteActAmongTheSequencesOfTheFolder)
{
    SeqDoc doc;
    ASSERT_TRUE(doc.Load(SeqDocument({SequenceOf({SeqNode("atomic", nullptr)}),
                                      SequenceOf({SeqNode("atomic", nullptr), SeqNode("atomic", nullptr)}),
                                      SequenceOf({SeqNode("atomic", nullptr)})})));
    auto activeFlags = [&] {
        std::vector<bool> flags;
        for (unsigned int i = 0; i < 3; ++i)
            flags.push_back(doc.Sequence(i)->IsRActive());
        return flags;
    };
    EXPECT_TRUE(doc.Sequence(1)->SetUserSolo(1));
    EXPECT_EQ(activeFlags(), (std::vector<bool>{false, true, false}));
    // Players follow their sequence: this one was not touched itself, but its sequence is silenced
    // by the solo of another.
    EXPECT_FALSE(doc.Sequence(0)->GetFLSubPlayers()[0]->IsRActive());
    EXPECT_TRUE(doc.Sequence(1)->SetUserSolo(0));
    EXPECT_EQ(activeFlags(), (std::vector<bool>{true, true, true}));

    // Soloing the only player of a sequence solos the sequence.
    QVObjectPlayable* only = doc.Sequence(2)->GetFLSubPlayers()[0];
    EXPECT_TRUE(only->SetUserSolo(1));
    EXPECT_TRUE(doc.Sequence(2)->IsUserSolo());
    EXPECT_EQ(activeFlags(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(only->SetUserSolo(0));
    EXPECT_EQ(activeFlags(), (std::vector<bool>{true, true, true}));

    // One of two players soloed: only the other one falls silent.
    QVObjectPlayableArray const& pair = doc.Sequence(1)->GetFLSubPlayers();
    pair[0]->SetUserSolo(1);
    EXPECT_TRUE(pair[0]->IsRActive());
    EXPECT_FALSE(pair[1]->IsRActive());
    // With two players a solo stays inside the sequence. It is not raised to the sequence as it is
    // for an only player, so the other sequences are not affected.
    EXPECT_FALSE(doc.Sequence(1)->IsUserSolo());
    // Taken back so that it does not carry over into the next step, which solos a whole sequence.
    pair[0]->SetUserSolo(0);

    // Muting a sequence while another is soloed keeps it inactive after unmuting.
    doc.Sequence(0)->SetUserSolo(1);
    EXPECT_TRUE(doc.Sequence(2)->SetUserMute(1));
    // Unmuting changes the mute flag and so returns true, but whether the sequence becomes active
    // still depends on the solo of the first one.
    EXPECT_TRUE(doc.Sequence(2)->SetUserMute(0));
    EXPECT_EQ(activeFlags(), (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(doc.Sequence(2)->GetFLSubPlayers()[0]->IsRActive());
}

std::vector<unsigned char> Bytes(AKFile& file) { return MemoryStreamBytes(file); }

// The single player is stored with a span of 1.0 although such a player has none, so that the
// dictionary test can check that reading drops it. Among the players "Lead" is 0 and the cursor 1,
// as the track is not counted.
AKDictionary StoredDocument()
{
    AKDictionary state;
    state.SetValue("Time", AKValueSetasFloat64(2.5));
    state.SetValue("Span", AKValueSetasFloat64(1.0));
    return SeqDocument(
        {SequenceOf({SeqNode("track", "Drums"),
                     SeqNode("atomic", "Lead", {}, {{"State", AKValueSetasAKDictionary(state)}}), Cursor(2)},
                    "Verse")});
}

TEST(QVObjectSequence, DictionaryFormSavesTheFollowedPlayerAndRoundTrips)
{
    SeqDoc doc;
    ASSERT_TRUE(doc.Load(StoredDocument()));
    QVObjectSequence* sequence = doc.Sequence(0);
    sequence->SetPlayableFollow(sequence->GetFLSubPlayers()[1]->GetID());
    // The reference is the form written after loading, not the one that was built by hand: loading
    // already drops the span and hands out labels, so the two would differ.
    AKDictionary first;
    ASSERT_EQ(doc.tree.WriteToDictionary(&first), 0);

    SeqDoc again;
    ASSERT_TRUE(again.Load(first));
    QVObjectSequence* read = again.Sequence(0);
    EXPECT_EQ(read->akmGetName(), AKString("Verse"));
    // Node IDs survive the saving, so the ID from the first document can be compared with the one
    // in the second, and the index is found again from it.
    EXPECT_EQ(read->GetFollowID(), sequence->GetFollowID());
    EXPECT_EQ(read->GetFollowIndex(), 1);
    // A single player keeps no span.
    EXPECT_EQ(read->GetFLSubPlayers()[0]->GetUserSpan(), 0.0);
    EXPECT_EQ(read->GetFLSubPlayers()[0]->GetUserTime(), 2.5);
    AKDictionary second;
    ASSERT_EQ(again.tree.WriteToDictionary(&second), 0);
    EXPECT_EQ(first, second);
}

TEST(QVObjectSequence, BinaryFormRoundTripsByteForByte)
{
    SeqDoc doc;
    ASSERT_TRUE(doc.Load(StoredDocument()));
    doc.Sequence(0)->SetPlayableFollow(doc.Sequence(0)->GetFLSubPlayers()[0]->GetID());
    AKFile file(kAKFileModeMemoryStream);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    ASSERT_EQ(doc.tree.WriteToBinFile(file), 0);
    // The bytes are taken as a copy first, then the same stream is rewound and read.
    std::vector<unsigned char> const first = Bytes(file);

    ASSERT_EQ(file.SetPos(0), 0);
    AKTree loaded(0);
    ASSERT_EQ(loaded.InitFromBinFile(file, nullptr), 0);
    auto* sequences = SeqFirstChildOfRoot<QVObjectFolderSequence>(loaded);
    ASSERT_NE(sequences, nullptr);
    // The tree is loaded without a SeqDoc, so the fast links have to be synchronized by hand. The
    // list of sequences and the follow index are read from them right after.
    sequences->SynchronizeFLFastLinks();
    auto* read = static_cast<QVObjectSequence*>(sequences->GetFLSubSequences()[0]);
    EXPECT_EQ(read->GetFollowIndex(), 0);

    AKFile again(kAKFileModeMemoryStream);
    ASSERT_EQ(again.CreateForReadWrite(), 0);
    ASSERT_EQ(loaded.WriteToBinFile(again), 0);
    EXPECT_EQ(Bytes(again), first);
}

}  // namespace
