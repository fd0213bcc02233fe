// Every surface that sets a user value of a playable or a track reaches it
// through the one entry of the controls tables, so that each rule of a value
// holds whatever the change comes from: the controls table itself (the
// player strip, the inspector), the parameter table read loosely (OSC, MIDI)
// and strictly (the C-style interface, scripts), and the presets.

#include "engine/objects/QVPlayerControlInfo.h"
#include "engine/objects/QVPlayerLink.h"
#include "engine/objects/QVPresetPlayable.h"
#include "engine/params/QVParams.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/tracks/QVTrackControls.h"
#include "tests/engine/objects/SequenceTestFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// NaN compares unequal to everything, itself included, so a plain range check can let it through.
// The tests feed it in as a request and compare what was stored with ordinary numbers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Runs once before the tests. The base environment is set up first, then the parameter table is
// built, which the tests that go through QVParams look their rows up in. The instance registered
// below belongs to GoogleTest, which deletes it, so nothing here may free it.
class SurfacesEnvironment : public SequenceTestEnvironment
{
public:
    void SetUp() override
    {
        SequenceTestEnvironment::SetUp();
        QVParams::BuildParamInfoList();
    }
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SurfacesEnvironment());

// A sequence with a track, a multi-player of two subs and a single player.
class QVUserValueSurfacesTest : public ::testing::Test
{
protected:
    // Builds a fresh document for each test, so values set by one test do not reach the next. The
    // assertions are fatal: if the load fails, SetUp returns early and GoogleTest skips the test
    // body, so the null pointers are not used.
    void SetUp() override
    {
        AKDictionary const form =
            SeqDocument({SeqNode("sequenc", "S",
                                 {SeqNode("track", nullptr),
                                  SeqNode("cursor", nullptr, {SeqNode("atomic", nullptr), SeqNode("atomic", nullptr)}),
                                  SeqNode("atomic", "P")})});
        ASSERT_TRUE(doc.Load(form));
        sequence = doc.Sequence(0);
        // Tracks and players are listed apart. The track node comes first in the form, yet the
        // cursor is still sub-player 0 and the atomic "P" is sub-player 1. Reordering the nodes
        // above changes what these indices pick.
        track = sequence->GetFLSubTracks()[0];
        cursor = sequence->GetFLSubPlayers()[0];
        single = sequence->GetFLSubPlayers()[1];
        ASSERT_TRUE(QVPlayableKindIsCursor(cursor->GetKind()));
    }

    SeqDoc doc;
    // The four pointers lead into the loaded document and are not deleted here; they are of use
    // only while doc holds that document.
    QVObjectSequence* sequence = nullptr;
    QVObjectTrack* track = nullptr;
    QVObjectPlayable* cursor = nullptr;
    QVObjectPlayable* single = nullptr;
};

using PlayableSet = void (*)(QVObjectPlayable& playable, unsigned int id, QVPlayerControl control, double value);

// One way to set a value, under a common signature. A surface gets both the parameter id and the
// control and uses the one it understands, so callers must pass a pair that names the same value.
struct PlayableSurface {
    char const* name;
    PlayableSet set;
};

void SetParameter(QVObjectPlayable& playable, unsigned int id, double value, bool strict)
{
    QVParams::SetObjectParameter(&playable, id, 0, value, 0.0, strict, nullptr);
}

// The lambdas capture nothing, which lets them convert to plain function pointers. The volume test
// picks these entries by index 0 to 2, so an entry added here joins the flag and gain tests but
// not that one until its list is extended.
PlayableSurface const kPlayableSurfaces[] = {
    {"controls table",
     [](QVObjectPlayable& p, unsigned int, QVPlayerControl c, double v) { QVPlayerControlAct(p, c, v); }},
    {"parameters, loose",
     [](QVObjectPlayable& p, unsigned int id, QVPlayerControl, double v) { SetParameter(p, id, v, false); }},
    {"parameters, strict",
     [](QVObjectPlayable& p, unsigned int id, QVPlayerControl, double v) { SetParameter(p, id, v, true); }},
};

// Checks the stored volume, the gain derived from it, the state stamp and the modified mark after
// each request. A request that leaves the volume where it was must move neither the stamp nor the
// mark.
TEST_F(QVUserValueSurfacesTest, EverySurfaceLimitsTheVolumeAndMovesTheStampOnlyOnAChange)
{
    // The expected gain is 10^(volume/20): 12 dB gives 3.981072 and -6 dB gives 0.501187. The
    // lowest volume, -48 dB, is the exception and counts as silence, gain 0. Each case starts from
    // the volume the case before it left, so 12.0 after 20.0 is no change, and neither is NaN
    // after -100.0. Reordering the cases alters which of them count as changes.
    struct Case {
        double value;
        double volume;  // stored after the request
        double gain;
    };
    // In order, from 0 dB.
    Case const cases[] = {
        {20.0, 12.0, 3.981072}, {12.0, 12.0, 3.981072}, {-100.0, -48.0, 0.0},
        {kNaN, -48.0, 0.0},     {-6.0, -6.0, 0.501187},
    };
    // Takes the present values as a preset, replaces only the volume and applies the scalars
    // again, so the other values return as they were. It ignores the id and control it is given
    // and can set nothing but the volume, which is why it stays out of the shared table.
    PlayableSurface const preset{"preset", [](QVObjectPlayable& p, unsigned int, QVPlayerControl, double v) {
                                     QVPresetPlayable entry;
                                     QVPlayableGetUserParamsAsPreset(p, &entry);
                                     entry.volume = v;
                                     QVPlayableSetUserParamsFromPreset(p, entry, kQVPresetApplyScalars);
                                 }};
    // The cast gives the braced list a single element type; without it the list would mix two
    // pointer types and not compile.
    for (QVObjectPlayable* playable : {static_cast<QVObjectPlayable*>(sequence), cursor, single}) {
        for (PlayableSurface const* surface :
             {&kPlayableSurfaces[0], &kPlayableSurfaces[1], &kPlayableSurfaces[2], &preset}) {
            // Brings each surface back to 0 dB, since the last case of the previous one leaves -6
            // dB.
            QVPlayerControlAct(*playable, QVPlayerControl::Volume, 0.0);
            for (Case const& c : cases) {
                // Stamp and volume must be read before the request, and the modified mark cleared,
                // so that the checks below see the effect of this one request.
                unsigned int const stamp = playable->GetStateStamp();
                double const before = playable->GetUserVolume();
                playable->SetModified(false);
                surface->set(*playable, kQVPrmID_Volume, QVPlayerControl::Volume, c.value);
                // Worked out from the stored values, not from the request: 20.0 from 0 dB ends at
                // 12 and is a change, while 12.0 right after it is not.
                bool const changed = before != c.volume;
                SCOPED_TRACE(std::string(surface->name) + " with " + std::to_string(c.value));
                // An exact comparison: the volume has to be kept as given, not recalculated from
                // the gain, which could round it. Only the gain gets a tolerance.
                EXPECT_EQ(playable->GetUserVolume(), c.volume);
                EXPECT_NEAR(playable->GetUserGain(), c.gain, 1e-6);
                EXPECT_EQ(playable->GetStateStamp() != stamp, changed);
                EXPECT_EQ(playable->IsModified(), changed);
            }
        }
    }
}

// Walks each flag through 0, 2, 2, 1, 0. The second 2 is the telling step: if 2 merely counted as
// nonzero, the flag would stay on there and the check would fail.
TEST_F(QVUserValueSurfacesTest, EverySurfaceInvertsAFlagWithTwo)
{
    struct Flag {
        unsigned int id;
        QVPlayerControl control;
        // A pointer to a const getter, so one loop can read either flag from the object.
        bool (QVObjectPlayable::*read)() const;
    };
    Flag const flags[] = {{kQVPrmID_Mute, QVPlayerControl::Mute, &QVObjectPlayable::IsUserMute},
                          {kQVPrmID_Solo, QVPlayerControl::Solo, &QVObjectPlayable::IsUserSolo}};
    for (PlayableSurface const& surface : kPlayableSurfaces) {
        for (Flag const& flag : flags) {
            SCOPED_TRACE(std::string(surface.name) + " on " + std::to_string(flag.id));
            surface.set(*single, flag.id, flag.control, 0.0);
            ASSERT_FALSE((single->*flag.read)());
            surface.set(*single, flag.id, flag.control, 2.0);
            EXPECT_TRUE((single->*flag.read)());
            surface.set(*single, flag.id, flag.control, 2.0);
            EXPECT_FALSE((single->*flag.read)());
            surface.set(*single, flag.id, flag.control, 1.0);
            EXPECT_TRUE((single->*flag.read)());
            // Leaves the flag off, so that neither mute nor solo carries over to the next flag or
            // surface.
            surface.set(*single, flag.id, flag.control, 0.0);
        }
    }
}

// Gain and volume are two views of one value: setting the gain must show in the volume. A gain of
// 5.0 is cut to the limit, and the expected 12.0412 dB is 20·log10(4), slightly above the 12 dB at
// which a volume request stops.
TEST_F(QVUserValueSurfacesTest, TheGainAndTheStatedFlagHaveTheirEntries)
{
    for (PlayableSurface const& surface : kPlayableSurfaces) {
        SCOPED_TRACE(surface.name);
        QVPlayerControlAct(*single, QVPlayerControl::Volume, 0.0);
        surface.set(*single, kQVPrmID_Gain, QVPlayerControl::Gain, 5.0);
        EXPECT_EQ(single->GetUserGain(), kQVEngineGainMax);
        EXPECT_NEAR(single->GetUserVolume(), 12.0412, 1e-4);
        surface.set(*single, kQVPrmID_Stated, QVPlayerControl::Stated, 1.0);
        EXPECT_TRUE(single->IsUserStated());
        surface.set(*single, kQVPrmID_Stated, QVPlayerControl::Stated, 0.0);
        EXPECT_FALSE(single->IsUserStated());
    }
}

// The volume rules again, for a track. A track takes its volume under two parameter ids, the
// playable's and its own, and both must end in the same limits and the same stamp behaviour as the
// controls table. One id is sent loosely and the other strictly.
TEST_F(QVUserValueSurfacesTest, EverySurfaceOfATrackKeepsItsRules)
{
    using TrackSet = void (*)(QVObjectTrack&, double);
    struct Surface {
        char const* name;
        TrackSet set;
    };
    Surface const surfaces[] = {
        {"controls table", [](QVObjectTrack& t, double v) { QVTrackControlAct(t, QVTrackControl::Volume, v); }},
        {"parameters, playable row",
         [](QVObjectTrack& t, double v) {
             QVParams::SetObjectParameter(&t, kQVPrmID_Volume, 0, v, 0.0, false, nullptr);
         }},
        {"parameters, track row",
         [](QVObjectTrack& t, double v) {
             QVParams::SetObjectParameter(&t, kQVPrmID_TrackVolume, 0, v, 0.0, true, nullptr);
         }},
    };
    struct Case {
        double value;
        double volume;
    };
    Case const cases[] = {{20.0, 12.0}, {12.0, 12.0}, {-100.0, -48.0}, {kNaN, -48.0}, {-6.0, -6.0}};
    for (Surface const& surface : surfaces) {
        QVTrackControlAct(*track, QVTrackControl::Volume, 0.0);
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(surface.name) + " with " + std::to_string(c.value));
            unsigned int const stamp = track->GetTrackStamp();
            // Evaluated before the request below; afterwards the old volume is gone and the
            // comparison would say nothing.
            bool const changed = track->GetUserTrackVolume() != c.volume;
            surface.set(*track, c.value);
            EXPECT_EQ(track->GetUserTrackVolume(), c.volume);
            EXPECT_DOUBLE_EQ(track->GetUserTrackGain(), QVTrackGainFromVolume(c.volume));
            EXPECT_EQ(track->GetTrackStamp() != stamp, changed);
        }
    }
    // The route offset: beyond the last output is the last, below the first
    // the first.
    for (double const offset : {3.0, 99.0, -4.0, kNaN}) {
        QVTrackControlAct(*track, QVTrackControl::RouteOffset, offset);
        // 3 is kept, 99 becomes the maximum, and both -4 and NaN end at 0. NaN fails both
        // comparisons, so it falls through to the last branch.
        EXPECT_EQ(track->GetUserRouteOffset(), offset == 3.0 ? 3u : offset == 99.0 ? kQVTrackRouteOffsetMax : 0u);
    }
}

}  // namespace

// Writes through one way in and reads through both, then swaps the roles. The two values of a row
// differ, so a write that did nothing would show. Flags use 1 and 0, because 2 would invert them,
// and the volumes and gains lie inside their limits, so clamping does not disturb the comparison.
TEST_F(QVUserValueSurfacesTest, EveryValueRowReadsAndWritesTheSameValueThroughTheParametersAndTheStripsLink)
{
    // Each readable row of a playable with the control the strip binds to
    // it, and two values to set in turn.
    struct Row {
        unsigned int id;
        QVPlayerControl control;
        double first;
        double second;
    };
    Row const rows[] = {
        {kQVPrmID_Play, QVPlayerControl::PlayTo, 1.0, 0.0},
        {kQVPrmID_Scrub, QVPlayerControl::ScrubTo, 1.0, 0.0},
        {kQVPrmID_Loop, QVPlayerControl::Loop, 1.0, 0.0},
        {kQVPrmID_Stated, QVPlayerControl::Stated, 1.0, 0.0},
        {kQVPrmID_Rewind, QVPlayerControl::RewindTo, 1.0, 0.0},
        {kQVPrmID_Forward, QVPlayerControl::ForwardTo, 1.0, 0.0},
        {kQVPrmID_Phase, QVPlayerControl::Phase, 0.25, 0.5},
        {kQVPrmID_RelaTime, QVPlayerControl::RelaTime, 0.5, 0.25},
        {kQVPrmID_Time, QVPlayerControl::Time, 1.5, 0.75},
        {kQVPrmID_Span, QVPlayerControl::Span, 2.0, 0.5},
        {kQVPrmID_Speed, QVPlayerControl::Speed, 0.5, -2.0},
        {kQVPrmID_SpeedWow, QVPlayerControl::SpeedWow, 0.3, 0.0},
        {kQVPrmID_SpeedSubx, QVPlayerControl::SpeedSubx, 0.2, 0.0},
        {kQVPrmID_Mute, QVPlayerControl::Mute, 1.0, 0.0},
        {kQVPrmID_Solo, QVPlayerControl::Solo, 1.0, 0.0},
        {kQVPrmID_Volume, QVPlayerControl::Volume, -6.0, -40.0},
        {kQVPrmID_Gain, QVPlayerControl::Gain, 0.5, 2.0},
        {kQVPrmID_Panora, QVPlayerControl::Panora, -0.25, 0.75},
        {kQVPrmID_Fadio, QVPlayerControl::Fadio, 0.5, 1.0},
    };
    AKTree const* const tree = &doc.tree;
    ASSERT_GT(cursor->GetFLSubPlayables().Count(), 0u);
    QVObjectPlayable* const sub = cursor->GetFLSubPlayables()[0];
    for (Row const& row : rows) {
        // Each row is taken by some class; one that a class does not take is
        // not read on it either.
        bool taken = false;
        for (QVObjectPlayable* playable : {static_cast<QVObjectPlayable*>(sequence), cursor, sub, single}) {
            SCOPED_TRACE("row " + std::to_string(row.id) + " on kind " + std::to_string(playable->GetKind()));
            // The link is given the tree and the object's id instead of a pointer, so it has to
            // find the same playable by itself.
            QVPlayerLink strip(tree, playable->GetID(), row.control);
            double read = 0.0;
            double shown = 0.0;
            // OSC's way in: the loose parameter request; the strip shows it.
            if (!QVParams::SetObjectParameter(playable, row.id, 0, row.first, 0.0, false, nullptr)) {
                EXPECT_FALSE(QVParams::GetObjectParameter(playable, row.id, 0, &read, nullptr, nullptr));
                continue;
            }
            taken = true;
            ASSERT_TRUE(QVParams::GetObjectParameter(playable, row.id, 0, &read, nullptr, nullptr));
            ASSERT_TRUE(strip.Read(&shown));
            // Exact on purpose: both readings must come from the same stored value, even where
            // that value differs from the one requested.
            EXPECT_EQ(read, shown);
            // The strip's way in; the parameter answers it.
            strip.Act(row.second);
            ASSERT_TRUE(QVParams::GetObjectParameter(playable, row.id, 0, &read, nullptr, nullptr));
            ASSERT_TRUE(strip.Read(&shown));
            EXPECT_EQ(read, shown);
            // A sequence plays through its players, and the relative time of
            // an empty interval is 0: those show what the object made of it.
            if (playable != sequence && row.id != kQVPrmID_RelaTime) {
                EXPECT_NEAR(read, row.second, 1e-9);
            }
            // Stops the object after each accepted row, so that playing, scrubbing or winding does
            // not run on into the next row.
            QVPlayerControlAct(*playable, QVPlayerControl::Stop, 0.0);
        }
        // Refusal by single objects is allowed above, so a row refused by all four would otherwise
        // pass without being tested.
        EXPECT_TRUE(taken) << "row " << row.id;
    }

    // The track's rows and its controls.
    struct TrackRow {
        unsigned int id;
        QVTrackControl control;
        double first;
        double second;
    };
    TrackRow const trackRows[] = {
        {kQVPrmID_TrackVolume, QVTrackControl::Volume, -6.0, -12.0},
        {kQVPrmID_Volume, QVTrackControl::Volume, -3.0, 0.0},
        {kQVPrmID_TrackGain, QVTrackControl::Gain, 0.5, 1.0},
        {kQVPrmID_TrackRouteMixIn, QVTrackControl::RouteMixIn, 1.0, 0.0},
        {kQVPrmID_TrackRouteFillOut, QVTrackControl::RouteFillOut, 1.0, 0.0},
        {kQVPrmID_TrackRouteOffset, QVTrackControl::RouteOffset, 1.0, 0.0},
    };
    for (TrackRow const& row : trackRows) {
        SCOPED_TRACE("track row " + std::to_string(row.id));
        double read = 0.0;
        // Unlike the playable rows, a track must accept each of these, so a refusal ends the test.
        ASSERT_TRUE(QVParams::SetObjectParameter(track, row.id, 0, row.first, 0.0, false, nullptr));
        ASSERT_TRUE(QVParams::GetObjectParameter(track, row.id, 0, &read, nullptr, nullptr));
        EXPECT_EQ(read, QVTrackControlRead(*track, row.control));
        EXPECT_NEAR(read, row.first, 1e-9);
        QVTrackControlAct(*track, row.control, row.second);
        ASSERT_TRUE(QVParams::GetObjectParameter(track, row.id, 0, &read, nullptr, nullptr));
        EXPECT_EQ(read, QVTrackControlRead(*track, row.control));
        EXPECT_NEAR(read, row.second, 1e-9);
    }
}
