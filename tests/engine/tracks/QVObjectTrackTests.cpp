// Tracks: content edits through the edit bracket, the marker move,
// initialisers from sounds, user settings, names and links, and both
// persistent forms with their refusals and the renumbering of sounds.

#include "tree/objects/AKContextObject.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/support/LogCapture.h"
#include "engine/environment/QVLibBasicOptions.h"
#include "engine/preferences/QVPrefs.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"
#include "audio/providers/QVProviderRenum.h"
#include "tests/support/SoundFixtures.h"
#include "tests/engine/tracks/QVObjectTrackTestFixtures.h"
#include "tests/engine/tracks/TrackTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using namespace SoundFixtures;

namespace {

// The sound IDs of the live zones, in order, and their local intervals.
std::vector<QVProviderID> IDsOf(QVObjectTrack const& track)
{
    // Silence carries the ID 0, so a gap in the track shows up as a 0 in the list.
    std::vector<QVProviderID> ids;
    for (QVTrackZone const& zone : track.GetTrackZones())
        ids.push_back(zone.GetProviderID());
    return ids;
}

// The live copy and the editing copy hold the same zones.
::testing::AssertionResult CopiesAgree(QVObjectTrack& track)
{
    // The editing copy is duplicated before the bracket closes, since the pointer is meant for use
    // inside it. Ending with false publishes nothing, so the check leaves the live list as it was.
    QVTrackZoneArray const editing = *track.TrackZonesModifyStart();
    track.TrackZonesModifyEnd(false);
    if (editing != track.GetTrackZones())
        return ::testing::AssertionFailure() << "the editing copy differs from the live copy";
    return ::testing::AssertionSuccess();
}

class QVObjectTrackTest : public ::testing::Test
{
protected:
    // With extra intervals off, the edits refuse times that need padding beyond the end of the
    // track. The expected results below rely on this; the test that needs padding turns it on
    // itself.
    void SetUp() override { QVPrefs::sShared.SetSequenceTreatExtraIntv(false); }
    void TearDown() override
    {
        // The preference, the providers and the library setup are shared by the whole program, so
        // they are put back for the tests that follow.
        QVPrefs::sShared.SetSequenceTreatExtraIntv(true);
        QVProviderMgr::sShared.Terminate();
        gQVLib.SetupForCompleteApplication();
    }
};

TEST_F(QVObjectTrackTest, NewTrackIsEmptyOpenedAndRoutedByDefault)
{
    // NewTrack clears the name the registry gave, so the "Track" expected below is what an unnamed
    // track answers.
    TrackPtr track = NewTrack();
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->GetTrackZones().IsEmpty());
    EXPECT_EQ(track->GetTrackTimeIntv().end, 0.0);
    EXPECT_TRUE(track->IsUIOpened());
    EXPECT_EQ(track->GetUserTrackVolume(), 0.0);
    // Gain and volume are two views of one level: 0 dB is 10^(0/20) = 1.
    EXPECT_EQ(track->GetUserTrackGain(), 1.0);
    EXPECT_EQ(track->GetUserRouteOptions(), 0x7u);
    EXPECT_EQ(track->akmGetName(), AKString("Track"));
    EXPECT_TRUE(track->GetSubPoolables().IsEmpty());
}

TEST_F(QVObjectTrackTest, MovesFollowTheirSideOfThePart)
{
    // The target time is measured before the move. Going left, the part begins at the target: to
    // 1.0 it lands on [1, 3]. Going right, it ends there: to 5.0, zone 5 slides back to [2, 3] and
    // the part lands on [3, 5]. A target inside the part or at its end changes nothing.
    struct Case {
        double to;
        bool moved;
        std::vector<QVProviderID> ids;  // 1 s pieces after the move
    };
    // Six zones of 1 s: the part [2, 4] is the zones 3 and 4.
    for (Case const& c : {Case{1.0, true, {1, 3, 4, 2, 5, 6}}, Case{5.0, true, {1, 2, 5, 3, 4, 6}},
                          Case{3.0, false, {1, 2, 3, 4, 5, 6}}, Case{4.0, false, {1, 2, 3, 4, 5, 6}},
                          Case{0.0, true, {3, 4, 1, 2, 5, 6}}, Case{6.0, true, {1, 2, 5, 6, 3, 4}}}) {
        TrackPtr track = TrackOf({1, 2, 3, 4, 5, 6}, 1.0);
        EXPECT_EQ(track->DoTrackPartMove({2.0, 4.0}, c.to), c.moved) << c.to;
        EXPECT_EQ(IDsOf(*track), c.ids) << c.to;
        // A move only reorders, so the six seconds stay whatever the outcome.
        EXPECT_DOUBLE_EQ(track->GetTrackTimeIntv().end, 6.0);
        EXPECT_TRUE(CopiesAgree(*track));
    }
}

TEST_F(QVObjectTrackTest, EditsCheckTheirPartAgainstTheTrack)
{
    // Every row starts from its own track of three 2 s zones, 6 s in total, and "end" is the
    // track's end after the edit, or still 6.0 when it is refused.
    struct Case {
        char const* name;
        // The lambdas capture nothing, so they convert to plain function pointers and the table
        // needs no wrapper type.
        bool (*edit)(QVObjectTrack&);
        bool changed;
        double end;
    };
    Case const cases[] = {
        {"delete",
         [](QVObjectTrack& t) {
             // Deleting closes the gap: 6 - 2 = 4 s.
             return t.DoTrackPartDelete({1.0, 3.0});
         },
         true, 4.0},
        {"delete beyond",
         [](QVObjectTrack& t) {
             // The part is cut at the end of the track, so only [5, 6] goes and 5 s remain.
             return t.DoTrackPartDelete({5.0, 9.0});
         },
         true, 5.0},
        {"delete outside",
         [](QVObjectTrack& t) {
             return t.DoTrackPartDelete({7.0, 9.0});
         },
         false, 6.0},
        {"erase",
         [](QVObjectTrack& t) {
             // Erasing keeps the length, unlike deleting, so what follows the part stays where it
             // was.
             return t.DoTrackPartErase({1.0, 3.0});
         },
         true, 6.0},
        {"erase outside",
         [](QVObjectTrack& t) {
             // Unlike the delete above, an erase that reaches past the end is refused as a whole
             // instead of being cut to the track.
             return t.DoTrackPartErase({5.0, 7.0});
         },
         false, 6.0},
        {"silent", [](QVObjectTrack& t) { return t.DoTrackPartSilent(2.0, 1.5); }, true, 7.5},
        {"silent past end", [](QVObjectTrack& t) { return t.DoTrackPartSilent(6.5, 1.0); }, false, 6.0},
        {"silent of 0", [](QVObjectTrack& t) { return t.DoTrackPartSilent(2.0, 0.0); }, false, 6.0},
        {"crop",
         [](QVObjectTrack& t) {
             // Only the 2 s part is left, moved to the start. The in-place crop below leaves it at
             // [1, 3] and keeps the 6 s.
             return t.DoTrackPartCrop({1.0, 3.0}, false);
         },
         true, 2.0},
        {"crop in place",
         [](QVObjectTrack& t) {
             return t.DoTrackPartCrop({1.0, 3.0}, true);
         },
         true, 6.0},
        {"scale",
         [](QVObjectTrack& t) {
             // The part grows from 2 s to 4 s and pushes the other 4 s back, giving 8 s.
             return t.DoTrackPartScale({0.0, 2.0}, 2.0);
         },
         true, 8.0},
        {"scale by 1",
         [](QVObjectTrack& t) {
             // A factor of 1 would change nothing, so it is reported as no edit; the factor 0
             // below is refused because it would leave no duration.
             return t.DoTrackPartScale({0.0, 2.0}, 1.0);
         },
         false, 6.0},
        {"scale by 0",
         [](QVObjectTrack& t) {
             return t.DoTrackPartScale({0.0, 2.0}, 0.0);
         },
         false, 6.0},
        {"reverse",
         [](QVObjectTrack& t) {
             return t.DoTrackPartReverse({0.0, 4.0});
         },
         true, 6.0},
        {"reverse empty part",
         [](QVObjectTrack& t) {
             return t.DoTrackPartReverse({3.0, 3.0});
         },
         false, 6.0},
        {"repeat",
         [](QVObjectTrack& t) {
             // Two copies of the 2 s part are placed at 6.0, the end of the track: 6 + 2 * 2 = 10
             // s.
             return t.DoTrackPartRepeat({0.0, 2.0}, 6.0, 2, 1.0, false);
         },
         true, 10.0},
        {"repeat none",
         [](QVObjectTrack& t) {
             return t.DoTrackPartRepeat({0.0, 2.0}, 6.0, 0, 1.0, false);
         },
         false, 6.0},
        {"reset", [](QVObjectTrack& t) { return t.DoTrackPartReset(); }, true, 0.0},
    };
    for (Case const& c : cases) {
        TrackPtr track = TrackOf({1, 2, 3});
        // Content edits must leave the UI stamp alone, so it is read before the edit and compared
        // after it.
        unsigned int const stamp = track->GetUIStamp();
        EXPECT_EQ(c.edit(*track), c.changed) << c.name;
        EXPECT_NEAR(track->GetTrackTimeIntv().end, c.end, 1e-9) << c.name;
        // The end is asked of the track and of its zone list, since the two must agree after an
        // edit, refused or not.
        EXPECT_NEAR(track->GetTrackZones().GetEndTime(), c.end, 1e-9) << c.name;
        EXPECT_TRUE(CopiesAgree(*track)) << c.name;
        EXPECT_EQ(track->GetUIStamp(), stamp) << c.name;
    }
    TrackPtr empty = NewTrack();
    // With no zones there is nothing to remove or to keep, so both calls report no change.
    EXPECT_FALSE(empty->DoTrackPartReset());
    EXPECT_FALSE(empty->DoTrackPartCrop({0.0, 1.0}, false));
}

TEST_F(QVObjectTrackTest, OutsidePartsPadOnlyWhenExtraIntervalsAreTreated)
{
    // This reverses the fixture's setting. On a 6 s track, a silence at 8.0 is then reached
    // through 2 s of padding: 6 + 2 + 1 = 9 s.
    QVPrefs::sShared.SetSequenceTreatExtraIntv(true);
    TrackPtr track = TrackOf({1, 2, 3});
    EXPECT_TRUE(track->DoTrackPartSilent(8.0, 1.0));
    EXPECT_DOUBLE_EQ(track->GetTrackTimeIntv().end, 9.0);
}

TEST_F(QVObjectTrackTest, ReplaceFitsOrKeepsTheDuration)
{
    TrackPtr track = TrackOf({1, 2, 3});
    // An empty source, not keeping the duration: 2 s of silence at [1, 3].
    EXPECT_TRUE(track->DoTrackPartReplace(QVTrackZoneArray(), {1.0, 3.0}, false));
    EXPECT_DOUBLE_EQ(track->GetTrackTimeIntv().end, 6.0);
    unsigned int index = 0;
    // 2.0 is the middle of the replaced part, so the search must land on the silence itself and
    // not on one of the zones cut at its edges.
    ASSERT_TRUE(track->GetTrackZones().BSearchZone(2.0, &index, false));
    EXPECT_TRUE(track->GetTrackZones()[index].IsSilence());
    EXPECT_DOUBLE_EQ(track->GetTrackZones()[index].GetLocalTimeIntv().beg, 1.0);
    EXPECT_DOUBLE_EQ(track->GetTrackZones()[index].GetLocalTimeIntv().end, 3.0);

    // A 1 s source fitted into [0, 4]: it plays at half speed.
    TrackPtr fitted = TrackOf({1, 2, 3});
    EXPECT_TRUE(fitted->DoTrackPartReplace(QVTrackZone::Make(7, 0.0, 1.0), {0.0, 4.0}, false));
    // [0, 4] covers zones 1 and 2 exactly, so they vanish and zone 3 is left whole behind the new
    // one.
    EXPECT_EQ(IDsOf(*fitted), (std::vector<QVProviderID>{7, 3}));
    // The scale is local duration over source duration: 4 s / 1 s = 4.
    EXPECT_DOUBLE_EQ(fitted->GetTrackZones()[0].GetScale(), 4.0);
    // Kept duration: the source takes its own length.
    TrackPtr kept = TrackOf({1, 2, 3});
    EXPECT_TRUE(kept->DoTrackPartReplace(QVTrackZone::Make(7, 0.0, 1.0), {0.0, 4.0}, true));
    // The 4 s part gives way to 1 s, and zone 3 follows directly: 1 + 2 = 3 s.
    EXPECT_DOUBLE_EQ(kept->GetTrackTimeIntv().end, 3.0);
    // A track cannot replace or insert from itself or its own copies.
    EXPECT_FALSE(kept->DoTrackPartReplace(kept.get(), {0.0, 1.0}, true));
    // Passing the live list by reference counts as inserting from itself too. Another track is a
    // valid source, as the next line shows.
    EXPECT_FALSE(kept->DoTrackPartInsert(kept->GetTrackZones(), 0.0, 1));
    EXPECT_TRUE(kept->DoTrackPartInsert(fitted.get(), 0.0, 1));
}

TEST_F(QVObjectTrackTest, RefusedEditLeavesNothingForTheNextOne)
{
    TrackPtr track = TrackOf({1, 2, 3});
    // An edit that changed the editing copy and then gave up...
    QVTrackZoneArray* zones = track->TrackZonesModifyStart();
    // This works on the editing copy alone. Closing the bracket with false then drops the change,
    // so the live list still has its three zones.
    ASSERT_EQ(zones->DeleteZones({0.0, 4.0}), kQVTrackZoneEditChanged);
    track->TrackZonesModifyEnd(false);
    EXPECT_EQ(IDsOf(*track), (std::vector<QVProviderID>{1, 2, 3}));
    // ...is not published by the next edit.
    EXPECT_TRUE(track->DoTrackPartSilent(6.0, 1.0));
    // Had the dropped deletion survived, zones 1 and 2 would be missing here. The silence sits
    // exactly at the end, which is allowed without padding, and appears as ID 0.
    EXPECT_EQ(IDsOf(*track), (std::vector<QVProviderID>{1, 2, 3, 0}));
    EXPECT_DOUBLE_EQ(track->GetTrackTimeIntv().end, 7.0);
}

TEST_F(QVObjectTrackTest, TransformsAreEditsOfTheTrack)
{
    AKDictionary scale;
    scale.SetValue("AbsCoeff", AKValueSetasFloat64(2.0));
    scale.SetValue("Expanded", AKValueSetasBool(true));
    AKDictionary options;
    // Each transform finds its own settings in a nested dictionary under its name, so one options
    // dictionary can serve several transforms.
    options.SetValue("ZxperScale", AKValueSetasAKDictionary(scale));

    TrackPtr track = TrackOf({1, 2, 3});
    // The start value is one the transform cannot give, so the checks below prove that the range
    // was written.
    AKTimeIntv result = {-1.0, -1.0};
    EXPECT_TRUE(track->DoTrackPartZxperScale({0.0, 2.0}, &result, options));
    EXPECT_DOUBLE_EQ(result.beg, 0.0);
    // The range is that of the part after the edit: 2 s scaled by 2 is [0, 4], and the track grows
    // from 6 s to 8 s.
    EXPECT_DOUBLE_EQ(result.end, 4.0);
    EXPECT_DOUBLE_EQ(track->GetTrackTimeIntv().end, 8.0);
    EXPECT_TRUE(CopiesAgree(*track));

    // A refused transform leaves the live copy, reports no range and logs
    // nothing: it is an ordinary outcome.
    {
        LogCapture log;
        EXPECT_FALSE(track->DoTrackPartZxperRepeat({3.0, 3.0}, &result, options));
        EXPECT_TRUE(log.Lines().empty());
    }
    // The variable still held [0, 4] from the first transform, so a null interval shows that a
    // refusal overwrites it.
    EXPECT_EQ(result, kAKNullTimeIntv);
    EXPECT_DOUBLE_EQ(track->GetTrackTimeIntv().end, 8.0);
    EXPECT_TRUE(CopiesAgree(*track));
}

TEST_F(QVObjectTrackTest, ExtractionsCopyThePartUnderTheInterval)
{
    TrackPtr source = TrackOf({1, 2, 3});
    // The destination starts with a zone of its own, so its absence below shows that an extraction
    // replaces the content instead of adding to it.
    TrackPtr destination = TrackOf({9});
    source->DoTrackPartExtract({1.0, 5.0}, destination.get());
    // [1, 5] takes the second half of zone 1, zone 2 whole and the first half of zone 3: 1 + 2 + 1
    // = 4 s.
    EXPECT_EQ(IDsOf(*destination), (std::vector<QVProviderID>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(destination->GetTrackTimeIntv().end, 4.0);
    EXPECT_TRUE(CopiesAgree(*destination));
    // Outside the track: the destination is emptied and published.
    source->DoTrackPartExtract({7.0, 8.0}, destination.get());
    EXPECT_TRUE(destination->GetTrackZones().IsEmpty());

    QVTrackZoneArray part;
    source->DoTrackPartExtract({2.0, 4.0}, &part);
    // The part falls exactly on zone borders, and no empty slivers of zones 1 and 3 may come
    // along.
    ASSERT_EQ(part.Count(), 1u);
    EXPECT_EQ(part[0].GetProviderID(), 2u);

    TrackPtr copy = NewTrack();
    copy->InitWithTrackPart(source.get(), {0.0, 2.0});
    EXPECT_EQ(IDsOf(*copy), (std::vector<QVProviderID>{1}));
}

TEST_F(QVObjectTrackTest, MarkerMoves)
{
    // Marker n is the border between zone n - 1 and zone n, counted from 0. In this 4 s track of
    // two zones, marker 1 lies at 2.0 and marker 2 is the end of the last zone.
    struct Case {
        unsigned int marker;
        double time;
        bool bothSides;
        bool rescale;
        bool moved;
        double firstEnd;  // local end of zone 0 after the move
        double end;       // track end
    };
    // Moving both sides shifts only the border, so the track still ends at 4.0. Moving one side to
    // 3.0 makes zone 0 one second longer and pushes zone 1 to [3, 5]. A target that would leave a
    // zone without duration is refused, as are marker 0 and marker 3.
    for (Case const& c : {Case{1, 1.5, true, false, true, 1.5, 4.0}, Case{1, 3.0, true, true, true, 3.0, 4.0},
                          Case{1, 0.0, true, false, false, 2.0, 4.0},  // the earlier zone's begin
                          Case{1, 4.0, true, false, false, 2.0, 4.0},  // the later zone's end
                          Case{2, 5.0, false, false, true, 2.0, 5.0},  // the end of the last zone
                          Case{1, 3.0, false, true, true, 3.0, 5.0},   // one side: what follows moves
                          Case{3, 5.0, false, false, false, 2.0, 4.0}, Case{0, 1.0, false, false, false, 2.0, 4.0}}) {
        TrackPtr track = TrackOf({1, 2});
        EXPECT_EQ(track->DoTrackMarkerMove(c.marker, c.time, c.bothSides, c.rescale), c.moved)
            << c.marker << " " << c.time;
        EXPECT_NEAR(track->GetTrackZones()[0].GetLocalTimeIntv().end, c.firstEnd, 1e-9) << c.marker << " " << c.time;
        EXPECT_NEAR(track->GetTrackTimeIntv().end, c.end, 1e-9) << c.marker << " " << c.time;
    }
    // Without rescale the sources grow; with it the scales change.
    TrackPtr track = TrackOf({1, 2});
    ASSERT_TRUE(track->DoTrackMarkerMove(1, 1.5, true, false));
    // The border moves 0.5 s earlier. Zone 0 loses that much of its source, and zone 1 starts 0.5
    // s before its source's beginning, hence -0.5.
    EXPECT_DOUBLE_EQ(track->GetTrackZones()[0].GetSourceTimeIntv().end, 1.5);
    EXPECT_DOUBLE_EQ(track->GetTrackZones()[1].GetSourceTimeIntv().beg, -0.5);
    ASSERT_TRUE(track->DoTrackMarkerMove(1, 3.5, true, true));
    // Zone 0 keeps the 1.5 s of source left by the first move and is stretched over 3.5 s, so its
    // scale becomes 3.5 / 1.5, about 2.33.
    EXPECT_DOUBLE_EQ(track->GetTrackZones()[0].GetScale(), 3.5 / 1.5);
}

TEST_F(QVObjectTrackTest, SettersClampAndStampRealChangesOnly)
{
    TrackPtr track = NewTrack();
    // The flag is cleared first, so that finding it set below can only come from the volume
    // change.
    track->SetModified(false);
    unsigned int const stamp = track->GetTrackStamp();
    EXPECT_TRUE(track->SetUserTrackVolume(-6.0));
    EXPECT_FALSE(track->SetUserTrackVolume(-6.0));
    // Two calls but one real change, so the stamp advances by one. Code that watches the stamp is
    // not woken by a setter that repeats the current value.
    EXPECT_EQ(track->GetTrackStamp(), stamp + 1);
    EXPECT_TRUE(track->IsModified());
    // -6 dB is 10^(-6/20) = 10^-0.3, about 0.501.
    EXPECT_NEAR(track->GetUserTrackGain(), std::pow(10.0, -0.3), 1e-12);

    EXPECT_TRUE(track->SetUserTrackVolume(40.0));
    EXPECT_EQ(track->GetUserTrackVolume(), 12.0);
    EXPECT_TRUE(track->SetUserTrackVolume(-100.0));
    // A level this low counts as silence: the gain is exactly 0 and not the 0.00001 that the
    // formula would give.
    EXPECT_EQ(track->GetUserTrackGain(), 0.0);
    EXPECT_TRUE(track->SetUserTrackGain(9.0));
    EXPECT_EQ(track->GetUserTrackGain(), 4.0);
    // The gain stops at 4, which is about 12.04 dB, slightly above the 12 dB where the volume
    // setter stops.
    EXPECT_NEAR(track->GetUserTrackVolume(), 20.0 * std::log10(4.0), 1e-12);  // not clamped
    // NaN would slip through ordinary range comparisons, so its refusal is checked separately.
    EXPECT_FALSE(track->SetUserTrackGain(std::nan("")));
    EXPECT_TRUE(track->SetUserRouteOffset(99));
    EXPECT_EQ(track->GetUserRouteOffset(), 15u);
    EXPECT_TRUE(track->SetUserRouteMixIn(false));
    EXPECT_FALSE(track->SetUserRouteMixIn(false));
    EXPECT_TRUE(track->SetUserRouteFillOut(false));
    // The options start at 0x7. Switching off mix-in and fill-out leaves 0x4, so those two flags
    // take the two lowest bits, and the offset is kept apart from them.
    EXPECT_EQ(track->GetUserRouteOptions(), 0x4u);
}

TEST_F(QVObjectTrackTest, NamesAndLinks)
{
    TrackPtr track = NewTrack();
    // It starts as true, so the false below shows that the call wrote it.
    bool editable = true;
    EXPECT_EQ(track->GetFLDynamicName(false, &editable), AKString("Track 0"));
    EXPECT_FALSE(editable);
    AKObject* sequence = AKNew<TrackTestSequence>("%s", "");
    // The link supplies both the parent and the index used in the name of an unnamed track.
    track->SynchronizeFLFastLinks(sequence, 3);
    EXPECT_EQ(track->GetFLParentSequence(), sequence);
    EXPECT_EQ(track->GetFLDynamicName(false, nullptr), AKString("Track 3"));
    track->akmSetName(AKString("Voice"), false);
    EXPECT_EQ(track->GetFLDynamicName(false, nullptr), AKString("Voice"));
    // Passing true asks for the numbered name even though the track now has its own.
    EXPECT_EQ(track->GetFLDynamicName(true, nullptr), AKString("Track 3"));
    TrackPtr other = NewTrack();
    // Another track is no sequence, so the link is recorded as no parent instead of keeping the
    // old one.
    track->SynchronizeFLFastLinks(other.get(), 1);
    EXPECT_EQ(track->GetFLParentSequence(), nullptr);
    // The sequence is deleted only after the track's link to it was replaced, so the track holds
    // no pointer to a deleted object.
    AKClass::DeleteObject(sequence);

    ATObjectArray<QVObjectTrack> tracks;
    EXPECT_EQ(QVObjectTrackArray_GetUnionTimeIntv(tracks).end, 0.0);
    TrackPtr longer = TrackOf({1, 2, 3});
    tracks.Push(track.get());
    tracks.Push(longer.get());
    // The first track has no zones and adds nothing, so the union is the 6 s of the longer one.
    EXPECT_EQ(QVObjectTrackArray_GetUnionTimeIntv(tracks).end, 6.0);
}

TEST_F(QVObjectTrackTest, ReadingSide)
{
    TrackPtr track = TrackOf({1, 2, 3});
    unsigned int index = 99;
    // The second argument is a hint for the zone index. Here it is right, since 2.5 lies in zone
    // 1, [2, 4]; the later calls show that a wrong or out-of-range hint does not spoil the result.
    EXPECT_TRUE(track->BSearchTrackZone(2.5, 1, &index, false));
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(track->BSearchTrackZone(4.5, 0, &index, false));  // a wrong hint
    EXPECT_EQ(index, 2u);
    EXPECT_FALSE(track->BSearchTrackZone(9.0, 7, &index, false));

    ATNumberArray<unsigned char, unsigned char, 0> flags;
    flags.SetCount(3);
    // Cleared by hand, so that a flag found set below was set by the call.
    for (unsigned int i = 0; i < flags.Count(); ++i)
        flags[i] = 0;
    track->GrabActiveProviders(&flags);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 1);
    // Flags are indexed by sound ID. The track uses 1, 2 and 3, but the array ends at 2, so ID 3
    // must be skipped and not written past the end.
    EXPECT_EQ(flags[2], 1);
    // The displays read the live copy; sounds that are missing draw flat.
    QVEnvelopeLowHelpers::Points<double> waveform;
    QVEnvelopeLowHelpers::Points<double> envelope;
    EXPECT_TRUE(track->ComputeOneChannelEnvelope<double>(&waveform, &envelope, 0, 0, {0.0, 6.0}, 100.0));
    // The same request with a last argument of 0 is refused.
    EXPECT_FALSE(track->ComputeOneChannelEnvelope<double>(&waveform, &envelope, 0, 0, {0.0, 6.0}, 0.0));
    QVEnvelopeLowHelpers::Points<float> floats;
    QVEnvelopeLowHelpers::Points<float> floatEnvelope;
    EXPECT_TRUE(track->ComputeOneChannelEnvelope<float>(&floats, &floatEnvelope, 0, 0, {0.0, 6.0}, 100.0, 1, 2));

    ATNumberArray<unsigned char, unsigned char, 0> one;
    one.SetCount(1);
    one[0] = 0;
    track->GrabActiveProviders(&one);
    // With a single entry, all three IDs lie outside the array, and the one flag stays untouched.
    EXPECT_EQ(one[0], 0);
}

TEST_F(QVObjectTrackTest, SoundsMakeWholeZonesAndAreRecognised)
{
    gQVLib.SetupFromParametersString("");  // loads at once
    TempFolder folder;
    SoundRecipe recipe;
    recipe.frames = 44100;  // 1 s
    ASSERT_TRUE(WriteSoundFile(folder.File("a.wav"), recipe));
    SoundRecipe wide = recipe;
    // Ten channels, so that the routing chosen for a sound with many channels can be checked
    // further down.
    wide.channels = 10;
    ASSERT_TRUE(WriteSoundFile(folder.File("wide.wav"), wide));
    AKFilePath const path = EnginePath(folder.File("a.wav"));

    TrackPtr track = NewTrack();
    QVProvider* provider = nullptr;
    AKString name;
    track->InitWithSound(path, &provider, &name);
    ASSERT_NE(provider, nullptr);
    EXPECT_FALSE(name.IsEmpty());
    EXPECT_DOUBLE_EQ(track->GetTrackTimeIntv().end, 1.0);
    EXPECT_EQ(track->GetChannelCount(), 2u);
    EXPECT_TRUE(track->ContainsUniqueProvider(nullptr, nullptr, true));

    // Already the whole sound: nothing to do.
    EXPECT_FALSE(track->ReinitWithSound(path, nullptr, nullptr));
    // Trimmed: initialised again.
    ASSERT_TRUE(track->DoTrackPartDelete({0.5, 1.0}));
    // With true, the track must be the whole sound; with false, a trimmed part of one single sound
    // is enough. The deletion leaves [0, 0.5], which separates the two.
    EXPECT_FALSE(track->ContainsUniqueProvider(nullptr, nullptr, true));
    EXPECT_TRUE(track->ContainsUniqueProvider(nullptr, nullptr, false));
    EXPECT_TRUE(track->ReinitWithSound(path, nullptr, nullptr));
    EXPECT_DOUBLE_EQ(track->GetTrackTimeIntv().end, 1.0);

    // [0, 0] is the whole sound; a time below 0 the end of the track.
    EXPECT_TRUE(track->InsertSound(path, {0.0, 0.0}, -1.0));
    // The sound is appended after the existing second: 1 + 1 = 2 s.
    EXPECT_DOUBLE_EQ(track->GetTrackTimeIntv().end, 2.0);
    // The begin lies after the end, and this order is what asks for reversed playback. Inserted at
    // 0.0, the zone becomes the first.
    EXPECT_TRUE(track->InsertSound(path, {0.5, 0.25}, 0.0));  // reversed part
    EXPECT_TRUE(track->GetTrackZones()[0].IsReversed());
    EXPECT_FALSE(track->InsertSound(AKFilePath(), {0.0, 0.0}, 0.0));

    TrackPtr byID = NewTrack();
    byID->InitWithProvider(provider->GetID(), nullptr, &name);
    EXPECT_TRUE(byID->ContainsUniqueProvider(nullptr, nullptr, true));
    // No sound has this ID. The provider and the name still hold earlier results, so the call must
    // clear them; the ID is computed before the call, so clearing the provider does no harm to it.
    byID->InitWithProvider(provider->GetID() + 100, &provider, &name);
    EXPECT_TRUE(byID->GetTrackZones().IsEmpty());
    EXPECT_EQ(provider, nullptr);
    EXPECT_TRUE(name.IsEmpty());

    TrackPtr many = NewTrack();
    many->InitWithSound(EnginePath(folder.File("wide.wav")), nullptr, nullptr);
    // Both bits, 0x10 and 0x04, must be set, so the mask is compared with itself and not merely
    // tested for non-zero.
    EXPECT_EQ(many->GetUserRouteOptions() & 0x14u, 0x14u);

    TrackPtr random = NewTrack();
    random->InitWithRandom();
    // The content is random, so only its bounds and the agreement of the two copies can be
    // checked.
    EXPECT_GE(random->GetTrackZones().Count(), 1u);
    EXPECT_LE(random->GetTrackZones().Count(), 80u);
    EXPECT_TRUE(CopiesAgree(*random));
}

// --- Persistent forms ---

class RenumContext : public AKContextObject
{
public:
    RenumContext() : AKContextObject(nullptr) {}
    QVProviderRenum mRenum;
};

QVProviderRenum const* RenumOf(AKContextObject const* context)
{
    // A dynamic_cast of null gives null, so loading without a context and loading with another
    // kind of context both end up without renumbering.
    RenumContext const* renum = dynamic_cast<RenumContext const*>(context);
    return renum != nullptr ? &renum->mRenum : nullptr;
}

TrackPtr SavedTrack()
{
    // The zones are sound 4, a silence and sound 5. Scaling [4, 6] by -1.5 reverses the last one
    // and stretches it to 3 s, so the track ends at 7.0. Settings that differ from the defaults
    // make a field lost in a round trip visible.
    TrackPtr track = TrackOf({4, 0, 5});
    track->DoTrackPartScale({4.0, 6.0}, -1.5);
    track->SetUserTrackVolume(-3.5);
    track->SetUserRouteOffset(2);
    track->SetUserRouteMixIn(false);
    track->SetUserUIColorLabel(3);
    track->akmSetName(AKString("Saved"), false);
    return track;
}

TEST_F(QVObjectTrackTest, FileFormRoundTripsByteForByte)
{
    TrackPtr track = SavedTrack();
    std::vector<unsigned char> const first = FileFormOf(track.get());
    TrackPtr loaded = TrackFromFileForm(first);
    ASSERT_NE(loaded, nullptr);
    // Writing the loaded track again and comparing bytes also catches fields that have no check of
    // their own below.
    EXPECT_EQ(FileFormOf(loaded.get()), first);
    EXPECT_EQ(IDsOf(*loaded), IDsOf(*track));
    EXPECT_DOUBLE_EQ(loaded->GetUserTrackVolume(), -3.5);
    EXPECT_EQ(loaded->GetUserRouteOffset(), 2u);
    EXPECT_FALSE(loaded->GetUserRouteMixIn());
    EXPECT_DOUBLE_EQ(loaded->GetTrackTimeIntv().end, track->GetTrackTimeIntv().end);
    EXPECT_TRUE(CopiesAgree(*loaded));
}

// The optional MIDI chunk ahead of the volume is recognised by its
// signature: a volume whose leading bytes spell it must still read back.
TEST_F(QVObjectTrackTest, VolumeThatSpellsTheMidiSignatureReadsBack)
{
    double const plain = -3.5;
    uint64_t bits = 0;
    std::memcpy(&bits, &plain, sizeof(bits));
    // Only the low half of the mantissa is replaced, so the volume moves by about half a millionth
    // from -3.5 and stays within the range the setter accepts.
    bits = (bits & 0xFFFFFFFF00000000ull) | 0x4944494Dull;  // 'M' 'I' 'D' 'I' first in little-endian order
    double volume = 0.0;
    std::memcpy(&volume, &bits, sizeof(volume));
    TrackPtr track = SavedTrack();
    track->SetUserTrackVolume(volume);
    TrackPtr loaded = TrackFromFileForm(FileFormOf(track.get()));
    ASSERT_NE(loaded, nullptr);
    // The tolerance is far below that shift, so a reader that lost the low four bytes would fail
    // here.
    EXPECT_NEAR(loaded->GetUserTrackVolume(), volume, 1e-12);
    EXPECT_EQ(IDsOf(*loaded), IDsOf(*track));
}

// Re-initialised in place by the history, a track takes the zones of the
// step; its level, routing and colour label are set outside commands only
// and stay as they are.
TEST_F(QVObjectTrackTest, ReinitialisedInPlaceTakesZonesAndKeepsLevelAndRouting)
{
    // The temporary track lives until the end of this statement, long enough for its bytes to be
    // written.
    std::vector<unsigned char> const bytes = FileFormOf(SavedTrack().get());
    TrackPtr track = TrackOf({9});
    track->SetUserTrackVolume(-20.0);
    track->SetUserUIOpened(false);
    track->SetUserUIColorLabel(5);
    // Read before the track is initialised again, as the values it must still have afterwards.
    unsigned int const offset = track->GetUserRouteOffset();
    bool const mixIn = track->GetUserRouteMixIn();
    AKFile file(kAKFileModeMemoryStream);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    file.Write(bytes.data(), bytes.size());
    // Writing leaves the position at the end, so the stream is rewound before the object reads it.
    file.SetPos(0);
    ASSERT_EQ(AKClass::ReinitObjectFromFile(track.get(), file), 0);
    // The stream holds -3.5, so -20 shows that the stored level was passed over.
    EXPECT_EQ(track->GetUserTrackVolume(), -20.0);
    EXPECT_DOUBLE_EQ(track->GetUserTrackGain(), QVTrackGainFromVolume(-20.0));
    EXPECT_EQ(track->GetUserRouteOffset(), offset);
    EXPECT_EQ(track->GetUserRouteMixIn(), mixIn);
    EXPECT_EQ(track->GetUIColorLabel(), 5u);
    EXPECT_FALSE(track->IsUIOpened()) << "the view's opened flag stays";
    EXPECT_EQ(IDsOf(*track), (std::vector<QVProviderID>{4, 0, 5}));
    EXPECT_TRUE(CopiesAgree(*track));
}

TEST_F(QVObjectTrackTest, LogInfoTables)
{
    TrackPtr track = SavedTrack();
    LogCapture log;
    track->LogInfo(0);
    track->LogInfo(1);
    // The lines are joined, so the searches below do not depend on how the log is split into
    // entries.
    std::string all;
    for (std::string const& line : log.Lines())
        all += line;
    // The IDs have no sounds behind them, hence 0 channels, while the duration comes from the
    // zones alone.
    EXPECT_NE(all.find("| Track \"Saved\" (3 zones with 0 channels of 7.000 seconds)\n"), std::string::npos) << all;
    EXPECT_NE(all.find("|  Zone  | Src.ID |  Src.Beg   |  Src.Dur   |   Scale    |  Loc.Beg   |  Loc.Dur   |\n"),
              std::string::npos);
    // The row of the last zone: its 2 s of source at scale -1.5 last 2 * 1.5 = 3 s from 4.0. The
    // sign only marks the reversal.
    EXPECT_NE(all.find("|      2 | x 0005 |      0.000 |      2.000 |     -1.500 |      4.000 |      3.000 |\n"),
              std::string::npos)
        << all;
    // The closing row gives just the end of the track, 4 + 3 = 7.
    EXPECT_NE(all.find("|        |        |            |            |            |      7.000 |            |\n"),
              std::string::npos);
}

TEST_F(QVObjectTrackTest, DictionaryFormRoundTrips)
{
    TrackPtr track = SavedTrack();
    AKDictionary first;
    ASSERT_EQ(AKClass::WriteObjectToDictionary(track.get(), first), 0);
    AKDictionary const& state = AKValueGetasAKDictionary(first.GetValue("State"));
    EXPECT_DOUBLE_EQ(AKValueGetasFloat64(state.GetValue("Volume"), false), -3.5);
    EXPECT_EQ(AKValueGetasUInt(state.GetValue("RouteOffset"), false), 2u);
    // The silence is stored as an entry like the sounds, so there are three.
    EXPECT_EQ(AKValueGetasAKValueArray(first.GetValue("Zones")).Count(), 3u);

    AKObject* object = AKClass::NewObjectFromDictionary(nullptr, first, AKReadKind::Load);
    TrackPtr loaded(dynamic_cast<QVObjectTrack*>(object));
    ASSERT_NE(loaded, nullptr);
    AKDictionary second;
    ASSERT_EQ(AKClass::WriteObjectToDictionary(loaded.get(), second), 0);
    EXPECT_TRUE(second == first);
    // The file form is compared as well, to show that a track read from a dictionary writes the
    // same bytes as the one it came from.
    EXPECT_EQ(FileFormOf(loaded.get()), FileFormOf(track.get()));

    // Out-of-range state is clamped; no "Zones" keeps the content.
    AKDictionary odd;
    AKDictionary oddState;
    oddState.SetValue("Volume", AKValueSetasFloat64(99.0));
    oddState.SetValue("RouteOffset", AKValueSetasUInt(40));
    odd.SetValue("State", AKValueSetasAKDictionary(oddState));
    // This reads into the loaded track instead of making a new one, so there is content to keep.
    // The volume 99 becomes 12 and the offset 40 becomes 15, the same limits as in the setters.
    ASSERT_EQ(loaded->akmInitFromDictionary(odd, AKReadKind::Load), 0);
    EXPECT_EQ(loaded->GetUserTrackVolume(), 12.0);
    EXPECT_EQ(loaded->GetUserRouteOffset(), 15u);
    EXPECT_EQ(IDsOf(*loaded), IDsOf(*track));
}

TEST_F(QVObjectTrackTest, CorruptAndHugeZoneCountsAreRefused)
{
    TrackPtr track = SavedTrack();
    std::vector<unsigned char> const bytes = FileFormOf(track.get());
    // The zone count sits 3 records of 28 bytes and 4 bytes before the end.
    size_t const countAt = bytes.size() - 3 * 28 - 4;
    // The count 4 is just one more than the records present. The larger ones must be refused too,
    // and the last, multiplied by 28, would overflow a 32-bit size.
    for (unsigned int count : {4u, 0x00FFFFFFu, 0xFFFFFFFFu}) {
        std::vector<unsigned char> corrupt = bytes;
        // The count is stored with its low byte first, so it is patched byte by byte.
        corrupt[countAt] = static_cast<unsigned char>(count);
        corrupt[countAt + 1] = static_cast<unsigned char>(count >> 8);
        corrupt[countAt + 2] = static_cast<unsigned char>(count >> 16);
        corrupt[countAt + 3] = static_cast<unsigned char>(count >> 24);
        EXPECT_EQ(TrackFromFileForm(corrupt), nullptr) << count;
    }
    // Forms cut short, from the empty one upwards in steps of 7 bytes, must all be refused. The
    // complete form is left out by the comparison.
    for (size_t size = 0; size < bytes.size(); size += 7)
        EXPECT_EQ(TrackFromFileForm(std::vector<unsigned char>(bytes.begin(), bytes.begin() + size)), nullptr) << size;
}

TEST_F(QVObjectTrackTest, RenumberingIgnoresSilenceAndWarnsOnUnknownSounds)
{
    // The function is set for the class and not for one track, so it is reset at the end;
    // otherwise later loads would still go through it.
    QVObjectTrack::SetProviderRenumOfContext(&RenumOf);
    RenumContext context;
    context.mRenum.AddEntry(4, 40);
    context.mRenum.AddEntry(5, 50);
    std::vector<unsigned char> const bytes = FileFormOf(SavedTrack().get());
    {
        LogCapture log;
        TrackPtr loaded = TrackFromFileForm(bytes, &context);
        ASSERT_NE(loaded, nullptr);
        // 4 and 5 are renumbered, while the silence keeps its 0 although the table has no entry
        // for it, and causes no warning.
        EXPECT_EQ(IDsOf(*loaded), (std::vector<QVProviderID>{40, 0, 50}));
        EXPECT_TRUE(log.Lines().empty());
    }
    {
        // Sound 5 has no entry here. The load still succeeds and reports it with a single warning.
        RenumContext partial;
        partial.mRenum.AddEntry(4, 40);
        LogCapture log;
        TrackPtr loaded = TrackFromFileForm(bytes, &partial);
        ASSERT_NE(loaded, nullptr);
        // An ASSERT, because the next line reads the first entry and needs it to exist.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("kQVWarningTrackZoneInvalidProviderIDs"), std::string::npos);
    }
    QVObjectTrack::SetProviderRenumOfContext(nullptr);
}

}  // namespace

// Two lists grow side by side: the track's, through its own inserts, and a plain array whose local
// times are recomputed in full after each step. Comparing them every time stops the test at the
// first edit where they part.
TEST_F(QVObjectTrackTest, ZonesAddedOneByOneGiveTheListOfAFullPassWhileAReaderHoldsAnOldOne)
{
    // Zones appended one by one, with silences that merge with the one
    // before and zones inserted inside others: after every edit the live
    // list is the one a full pass over the same edits gives, field by field.
    // Each edit publishes into the memory of a list no reader holds, never
    // into one a reader still reads.
    TrackPtr track = NewTrack();
    QVTrackZoneArray expected;
    QVTrackZoneArray const* held = nullptr;
    QVTrackZoneArray heldCopy;
    constexpr unsigned int kZones = 3000;
    for (unsigned int i = 0; i < kZones; ++i) {
        // Silences come in pairs, so the second has one before it to merge with. The other zones
        // cycle through the IDs 1 to 7 and lengths from 0.5 to 0.512 s, so neighbours differ and a
        // misplaced zone is noticed.
        QVTrackZone const zone = (i % 11 == 5 || i % 11 == 6) ? QVTrackZone::MakeSilence(0.25)
                                                              : QVTrackZone::Make(static_cast<QVProviderID>(1 + i % 7),
                                                                                  0.0, 0.5 + 0.001 * (i % 13));
        // Mostly at the end; now and then inside a zone, splitting it.
        double const end = track->GetTrackZones().GetEndTime();
        // At i = 50, 147 and so on, the zone goes to 37% of the current length, which usually
        // falls inside a zone.
        double const time = i % 97 == 50 ? end * 0.37 : end;
        QVTrackZoneArray source;
        source.Push(zone);
        ASSERT_TRUE(track->DoTrackPartInsert(zone, time, 1)) << i;
        ASSERT_EQ(expected.InsertZones(time, source, 1, true), kQVTrackZoneEditChanged) << i;
        // The track's own fade duration is passed, since the comparison covers the zones' fields
        // and another value could make equal edits look different.
        expected.UpdateZonesLocalTime(nullptr, nullptr, track->GetZoneFadeDuration());
        ASSERT_TRUE(track->GetTrackZones() == expected) << i;
        if (i == 1000) {
            // From here on, this list counts as being read. The copy beside it is by value and
            // serves as the record of what it held.
            held = track->LockTrackZonesForAudioCallback();
            heldCopy = *held;
        }
        if (i == 2000) {
            // The held list stayed as it was through a thousand edits.
            ASSERT_TRUE(*held == heldCopy);
            // The lock is given back with the same pointer it returned. The remaining edits run
            // without a reader, so both situations are covered.
            track->UnlockTrackZonesForAudioCallback(held);
        }
    }
    EXPECT_DOUBLE_EQ(track->GetTrackZones().GetEndTime(), expected.GetEndTime());
    EXPECT_TRUE(CopiesAgree(*track));
}
