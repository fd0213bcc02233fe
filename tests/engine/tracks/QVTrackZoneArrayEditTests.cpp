// Track zone array edits, each as a table of cases on small tracks: the
// status, the zones after the full pass (in the fixtures' text form) and
// the end of the track. Refused edits must leave the track as it was.

#include "foundation/values/AKDictionary.h"
#include "audio/providers/QVProviderMgr.h"
#include "audio/providers/QVProviderRenum.h"
#include "tests/support/SoundFixtures.h"
#include "tests/engine/tracks/QVTrackZoneFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using zonefixtures::Describe;
using zonefixtures::HoldsInvariants;
using zonefixtures::MakeArray;
using zonefixtures::ThreeSounds;

// SeparateZones must write this index into both outputs when it refuses, so a caller never goes on
// with indexes left from an earlier call.
constexpr unsigned int kNone = kQVTrackZoneNoIndex;
// A refused edit leaves the zones untouched. Unchanged is a success that had nothing to alter;
// ExtractZones also reports success that way, because it works on a const track and fills another
// array.
constexpr int kRefused = kQVTrackZoneEditRefused;
constexpr int kUnchanged = kQVTrackZoneEditUnchanged;
constexpr int kChanged = kQVTrackZoneEditChanged;

// "1:0-1 2:10-12 3:5-6", track [0, 4].
constexpr char kThree[] = "1:0-1 2:10-12 3:5-6";

// One row of an edit table. The text form gives the provider ID, then the source interval, then
// the scale after a star when it is not 1; "s0.5" is a silence lasting 0.5. So "9:0-1*-2" is
// source 0 to 1 of provider 9, played backwards over 2 units of track time.
struct EditCase {
    char const* what;
    std::function<int(QVTrackZoneArray&)> edit;
    int status;
    char const* zones;  // after the full pass
    // The sum of the zones' track lengths, where the sign of a scale does not count: "1:0-1
    // 9:0-1*-2" would end at 3.
    double end;
};

// Runs each row on its own copy of the start track, so rows do not depend on one another and can
// be reordered or removed. The status and the untouched state of a refused track are checked
// before the full pass, because that pass may itself rewrite the zones by merging silences and
// dropping very short ones.
void RunEdits(QVTrackZoneArray const& start, std::initializer_list<EditCase> cases)
{
    for (EditCase const& c : cases) {
        QVTrackZoneArray zones = start;
        EXPECT_EQ(c.edit(zones), c.status) << c.what;
        if (c.status == kRefused) {
            EXPECT_EQ(zones, start) << c.what << ": a refused edit changed the track";
        }
        // Neither starting value is a result any row expects, so the checks below also prove that
        // the pass wrote both outputs, even when an edit has emptied the track.
        double end = -1.0;
        unsigned int channels = 99;
        zones.UpdateZonesLocalTime(&end, &channels);
        EXPECT_EQ(Describe(zones), c.zones) << c.what;
        EXPECT_NEAR(end, c.end, 1e-9) << c.what;
        // These tables never link their zones to providers, so there is no sound to take a channel
        // count from. RelinkZonesProviders covers a linked track.
        EXPECT_EQ(channels, 0u) << c.what;
        // The fade duration is read back from the zones because the invariants depend on it: the
        // outer interval of a zone reaches past its local one by part of the fade.
        EXPECT_TRUE(HoldsInvariants(zones, zones.GetZoneFadeDuration())) << c.what;
    }
}

// The sources to insert last 1 and 1 + 2 = 3. MakeArray takes provider ID, source start, source
// end and an optional scale, with ID 0 for silence. At namespace scope, the sources can be used by
// the lambdas without a capture.
QVTrackZoneArray const kNine = MakeArray({{9, 0, 1}});
QVTrackZoneArray const kNineEight = MakeArray({{9, 0, 1}, {8, 0, 2}});
// Serves both as a source with nothing in it and as an empty start track.
QVTrackZoneArray const kEmpty;

TEST(QVTrackZoneArrayEditTest, InsertZones)
{
    // The last argument allows extension. With it, inserting at 5 first pads the track from 4 to 5
    // with silence, then adds the zone, so the end is 6. InsertSilent at 5 for 1 unit gives a
    // padding of 1 and a silence of 1, which the full pass joins into "s2". Without it, 4.00005
    // still passes as the end itself. No copies or an empty source is a success without change,
    // but the track as its own source is refused.
    RunEdits(ThreeSounds(),
             {
                 {"inside a zone: split", [](auto& z) { return z.InsertZones(0.5, kNine, 1, false); }, kChanged,
                  "1:0-0.5 9:0-1 1:0.5-1 2:10-12 3:5-6", 5},
                 {"near a boundary: no split", [](auto& z) { return z.InsertZones(1.00005, kNine, 1, false); },
                  kChanged, "1:0-1 9:0-1 2:10-12 3:5-6", 5},
                 {"just before a boundary", [](auto& z) { return z.InsertZones(0.99995, kNine, 1, false); }, kChanged,
                  "1:0-1 9:0-1 2:10-12 3:5-6", 5},
                 {"near the end", [](auto& z) { return z.InsertZones(3.99995, kNine, 1, false); }, kChanged,
                  "1:0-1 2:10-12 3:5-6 9:0-1", 5},
                 {"three copies at the end", [](auto& z) { return z.InsertZones(4.0, kNine, 3, false); }, kChanged,
                  "1:0-1 2:10-12 3:5-6 9:0-1 9:0-1 9:0-1", 7},
                 {"two zones twice", [](auto& z) { return z.InsertZones(0.0, kNineEight, 2, false); }, kChanged,
                  "9:0-1 8:0-2 9:0-1 8:0-2 1:0-1 2:10-12 3:5-6", 10},
                 {"past the end needs extension", [](auto& z) { return z.InsertZones(5.0, kNine, 1, false); }, kRefused,
                  kThree, 4},
                 {"past the end pads with silence", [](auto& z) { return z.InsertZones(5.0, kNine, 1, true); },
                  kChanged, "1:0-1 2:10-12 3:5-6 s1 9:0-1", 6},
                 {"within the epsilon past the end", [](auto& z) { return z.InsertZones(4.00005, kNine, 1, false); },
                  kChanged, "1:0-1 2:10-12 3:5-6 9:0-1", 5},
                 {"before the track", [](auto& z) { return z.InsertZones(-0.5, kNine, 1, true); }, kRefused, kThree, 4},
                 {"no copies", [](auto& z) { return z.InsertZones(1.0, kNine, 0, false); }, kUnchanged, kThree, 4},
                 {"empty source", [](auto& z) { return z.InsertZones(1.0, kEmpty, 1, false); }, kUnchanged, kThree, 4},
                 {"itself", [](auto& z) { return z.InsertZones(1.0, z, 1, false); }, kRefused, kThree, 4},
                 {"silence inside a zone", [](auto& z) { return z.InsertSilent(2.0, 0.5, false); }, kChanged,
                  "1:0-1 2:10-11 s0.5 2:11-12 3:5-6", 4.5},
                 {"no silence", [](auto& z) { return z.InsertSilent(2.0, 0.0, false); }, kRefused, kThree, 4},
                 {"silence past the end", [](auto& z) { return z.InsertSilent(5.0, 1.0, true); }, kChanged,
                  "1:0-1 2:10-12 3:5-6 s2", 6},
             });

    // Into an empty track, at 0 or (extended) later.
    RunEdits(
        kEmpty,
        {
            {"empty at 0", [](auto& z) { return z.InsertZones(0.0, kNine, 2, false); }, kChanged, "9:0-1 9:0-1", 2},
            {"empty at 1", [](auto& z) { return z.InsertZones(1.0, kNine, 1, true); }, kChanged, "s1 9:0-1", 2},
        });

    // Silence next to silence merges into one zone.
    RunEdits(MakeArray({{1, 0, 1}, {0, 0, 1}, {2, 0, 1}}),
             {
                 {"next to a silence", [](auto& z) { return z.InsertSilent(1.0, 0.5, false); }, kChanged,
                  "1:0-1 s1.5 2:0-1", 3.5},
                 {"inside a silence", [](auto& z) { return z.InsertSilent(1.5, 0.5, false); }, kChanged,
                  "1:0-1 s1.5 2:0-1", 3.5},
             });
}

// Covers scaled copies, plain and cumulative. In cumulative mode copy n is scaled by the
// coefficient to the power n, so 0.5 gives 0.5, 0.25 and 0.125, and the track ends at 4 + 0.875. A
// negative scale also reverses the order of the zones within a copy.
TEST(QVTrackZoneArrayEditTest, InsertZonesScaled)
{
    // With -2 cumulative, the first copy has scale -2 and comes out as 8 then 9, while the second
    // has scale 4 and keeps the order 9 then 8. They last 6 and 12, so the track ends at 4 + 18 =
    // 22. Coefficients very near 1 or 0 are taken as exactly 1 or 0. Unlike InsertZones, no copies
    // and an empty source are refused here.
    RunEdits(
        ThreeSounds(),
        {
            {"twice as long", [](auto& z) { return z.InsertZonesScaled(4.0, kNine, 1, 2.0, false, false); }, kChanged,
             "1:0-1 2:10-12 3:5-6 9:0-1*2", 6},
            {"each copy halved", [](auto& z) { return z.InsertZonesScaled(4.0, kNine, 3, 0.5, false, false); },
             kChanged, "1:0-1 2:10-12 3:5-6 9:0-1*0.5 9:0-1*0.5 9:0-1*0.5", 5.5},
            {"cumulative", [](auto& z) { return z.InsertZonesScaled(4.0, kNine, 3, 0.5, true, false); }, kChanged,
             "1:0-1 2:10-12 3:5-6 9:0-1*0.5 9:0-1*0.25 9:0-1*0.125", 4.875},
            {"cumulative backwards", [](auto& z) { return z.InsertZonesScaled(0.0, kNineEight, 2, -2.0, true, false); },
             kChanged, "8:0-2*-2 9:0-1*-2 9:0-1*4 8:0-2*4 1:0-1 2:10-12 3:5-6", 22},
            {"reversed", [](auto& z) { return z.InsertZonesScaled(1.0, kNineEight, 1, -1.0, false, false); }, kChanged,
             "1:0-1 8:0-2*-1 9:0-1*-1 2:10-12 3:5-6", 7},
            {"coefficient 1 is a plain insertion",
             [](auto& z) { return z.InsertZonesScaled(1.0, kNine, 1, 1.0000001, false, false); }, kChanged,
             "1:0-1 9:0-1 2:10-12 3:5-6", 5},
            {"coefficient 0", [](auto& z) { return z.InsertZonesScaled(1.0, kNine, 1, 1e-7, false, false); }, kRefused,
             kThree, 4},
            {"no copies", [](auto& z) { return z.InsertZonesScaled(1.0, kNine, 0, 2.0, false, false); }, kRefused,
             kThree, 4},
            {"empty source", [](auto& z) { return z.InsertZonesScaled(1.0, kEmpty, 1, 2.0, false, false); }, kRefused,
             kThree, 4},
            {"past the end", [](auto& z) { return z.InsertZonesScaled(5.0, kNine, 1, 2.0, false, false); }, kRefused,
             kThree, 4},
        });
}

// The static prediction must agree with the insertion it predicts, so a change to the scaling rule
// of one has to be made in the other.
TEST(QVTrackZoneArrayEditTest, DurationAfterInsertZonesScaled)
{
    // The duration is that of one unscaled copy, and the coefficient's sign has no effect on the
    // result. The cumulative rows with 1 and -1 matter because the closed formula of a geometric
    // sum would divide by zero there: 3 copies of 2 give 6. A coefficient of 1e-7 counts as zero
    // and predicts 0, in line with the insertion being refused.
    struct Case {
        double duration;
        unsigned int count;
        double coefficient;
        bool cumulative;
        double expected;
    } const cases[] = {
        {2, 3, 0.5, true, 1.75},  // 2 x (0.5 + 0.25 + 0.125)
        {2, 3, -0.5, true, 1.75}, {2, 3, 0.5, false, 3.0}, {2, 1, 3.0, true, 6.0},
        {2, 3, 1.0, true, 6.0},   {2, 3, -1.0, true, 6.0}, {2, 0, 2.0, true, 0.0},
        {2, 3, 1e-7, true, 0.0},  {1, 4, 2.0, true, 30.0},  // 2 + 4 + 8 + 16
    };
    for (Case const& c : cases)
        EXPECT_NEAR(
            QVTrackZoneArray::ComputeDurationAfterInsertZonesScaled(c.duration, c.count, c.coefficient, c.cumulative),
            c.expected, 1e-12)
            << c.duration << " " << c.count << " " << c.coefficient << " " << c.cumulative;

    // The prediction is what the insertion adds.
    for (bool cumulative : {false, true}) {
        // The insertion at 2 cuts zone 2 in half, which adds no length, so all growth comes from
        // the copies. The source lasts 3: four copies at 0.75 add 9, and cumulative ones add 3 x
        // (0.75 + 0.5625 + 0.421875 + 0.31640625), about 6.152.
        QVTrackZoneArray zones = ThreeSounds();
        ASSERT_EQ(zones.InsertZonesScaled(2.0, kNineEight, 4, -0.75, cumulative, false), kChanged);
        double end = 0.0;
        zones.UpdateZonesLocalTime(&end, nullptr);
        EXPECT_NEAR(end - 4.0, QVTrackZoneArray::ComputeDurationAfterInsertZonesScaled(3.0, 4, -0.75, cumulative),
                    1e-9);
    }
}

// SeparateZones cuts the track at both ends of an interval so that whole zones cover it. For [1.5,
// 2.5], zone 2 plays source 10-12 from track time 1, so the cuts fall at source 10.5 and 11.5 and
// the middle piece, at index 2, is the answer. When both ends already sit on boundaries nothing is
// cut and the status is unchanged.
TEST(QVTrackZoneArrayEditTest, SeparateZones)
{
    struct Case {
        char const* what;
        AKTimeIntv intv;
        bool allowExtend;
        int status;
        // Index of the first zone inside the interval; the last index is inclusive, so one covered
        // zone gives two equal indexes.
        unsigned int first;
        unsigned int last;
        // Taken before the full pass because the pass would join silences. For [5, 6] the padding
        // from 4 to 5 and the requested part stay apart as "s1 s1", and only the second, at index
        // 4, is reported. In the row between boundaries both ends fall on the boundary at 1 within
        // the tolerance, so no zone is left to cover and the call is refused.
        char const* zones;  // before the full pass
    } const cases[] = {
        {"the whole track", {0, 4}, false, kUnchanged, 0, 2, kThree},
        {"across a boundary", {0.5, 2}, false, kChanged, 1, 2, "1:0-0.5 1:0.5-1 2:10-11 2:11-12 3:5-6"},
        {"inside one zone", {1.5, 2.5}, false, kChanged, 2, 2, "1:0-1 2:10-10.5 2:10.5-11.5 2:11.5-12 3:5-6"},
        {"start inside", {1.5, 3}, false, kChanged, 2, 2, "1:0-1 2:10-10.5 2:10.5-12 3:5-6"},
        {"end inside", {1, 2.5}, false, kChanged, 1, 1, "1:0-1 2:10-11.5 2:11.5-12 3:5-6"},
        {"bounds near boundaries", {1.00005, 2.99995}, false, kUnchanged, 1, 1, kThree},
        {"bounds just outside boundaries", {0.99995, 3.00005}, false, kUnchanged, 1, 1, kThree},
        {"past the end, extended", {3, 6}, true, kChanged, 2, 3, "1:0-1 2:10-12 3:5-6 s2"},
        {"past the end", {3, 6}, false, kRefused, kNone, kNone, kThree},
        {"from the end, extended", {4, 5}, true, kChanged, 3, 3, "1:0-1 2:10-12 3:5-6 s1"},
        {"beyond the end, extended", {5, 6}, true, kChanged, 4, 4, "1:0-1 2:10-12 3:5-6 s1 s1"},
        {"beyond the end", {5, 6}, false, kRefused, kNone, kNone, kThree},
        {"before the track", {-1, 2}, true, kRefused, kNone, kNone, kThree},
        {"empty interval", {2, 2}, true, kRefused, kNone, kNone, kThree},
        {"upside down", {3, 2}, true, kRefused, kNone, kNone, kThree},
        {"between boundaries", {1.00002, 1.00008}, false, kRefused, kNone, kNone, kThree},
    };
    QVTrackZoneArray const start = ThreeSounds();
    for (Case const& c : cases) {
        QVTrackZoneArray zones = start;
        // Two arbitrary values that no row expects, so a call that leaves an output unwritten
        // fails, including in the refused rows.
        unsigned int first = 123;
        unsigned int last = 456;
        EXPECT_EQ(zones.SeparateZones(c.intv, &first, &last, c.allowExtend), c.status) << c.what;
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
        EXPECT_EQ(Describe(zones), c.zones) << c.what;
        // Refused rows hold the no-index value in both outputs, which must not be used to index
        // the array below.
        if (c.status == kRefused)
            continue;
        // The separated zones cover the interval (clipped to the start of
        // the padding) and the local times are still laid end to end.
        EXPECT_NEAR(zones[first].GetLocalTimeIntv().beg, c.intv.beg, 1e-4) << c.what;
        // The tolerance is wider than elsewhere because a bound near a boundary moves onto it: a
        // requested end of 2.99995 is answered with a zone ending at 3.
        EXPECT_NEAR(zones[last].GetLocalTimeIntv().end, c.intv.end, 1e-4) << c.what;
        for (unsigned int index = 1; index < zones.Count(); ++index)
            EXPECT_NEAR(zones[index].GetLocalTimeIntv().beg, zones[index - 1].GetLocalTimeIntv().end, 1e-12);
    }

    // An empty track: [0, b] with extension becomes that silence.
    QVTrackZoneArray empty;
    unsigned int first = 0;
    unsigned int last = 0;
    EXPECT_EQ(empty.SeparateZones({0, 2}, &first, &last, true), kChanged);
    EXPECT_EQ(Describe(empty), "s2");
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 0u);
    QVTrackZoneArray stillEmpty;
    EXPECT_EQ(stillEmpty.SeparateZones({0, 2}, &first, &last, false), kRefused);
    // Extension does not help here: on an empty track an interval starting at 1 is refused,
    // although the track of three zones is padded to reach [5, 6] and InsertZones pads an empty
    // track up to 1. The call also shows that the index outputs may be null.
    EXPECT_EQ(stillEmpty.SeparateZones({1, 2}, nullptr, nullptr, true), kRefused);
    EXPECT_TRUE(stillEmpty.IsEmpty());
}

// ScaleZones multiplies the scale of the part of the track inside the interval, cutting zones at
// its ends where needed. A negative factor also reverses the order of the covered pieces, so that
// the whole part plays backwards and not just each piece in its old place.
TEST(QVTrackZoneArrayEditTest, ScaleZones)
{
    RunEdits(ThreeSounds(), {
                                {"-1 over three zones reverses them",
                                 [](auto& z) {
                                     return z.ScaleZones({0, 4}, -1.0, false);
                                 },
                                 kChanged, "3:5-6*-1 2:10-12*-1 1:0-1*-1", 4},
                                {"twice as long across a boundary",
                                 [](auto& z) {
                                     // The interval holds the second half of zone 1 and the first
                                     // half of zone 2. Its 1.5 units become 3, which moves the end
                                     // from 4 to 5.5.
                                     return z.ScaleZones({0.5, 2}, 2.0, false);
                                 },
                                 kChanged, "1:0-0.5 1:0.5-1*2 2:10-11*2 2:11-12 3:5-6", 5.5},
                                {"the middle of one zone backwards",
                                 [](auto& z) {
                                     return z.ScaleZones({1.5, 2.5}, -1.0, false);
                                 },
                                 kChanged, "1:0-1 2:10-10.5 2:10.5-11.5*-1 2:11.5-12 3:5-6", 4},
                                {"past the end, extended",
                                 [](auto& z) {
                                     // The track is first padded from 4 to 5, then zone 3 and the
                                     // padding are both halved to 0.5, so the end is back at 3 + 1
                                     // = 4.
                                     return z.ScaleZones({3, 5}, 0.5, true);
                                 },
                                 kChanged, "1:0-1 2:10-12 3:5-6*0.5 s0.5", 4},
                                {"by 1",
                                 [](auto& z) {
                                     // Close enough to 1 to count as 1, so the zones keep their
                                     // exact scale and the edit reports no change.
                                     return z.ScaleZones({0, 4}, 1.0000005, false);
                                 },
                                 kUnchanged, kThree, 4},
                                {"by 0",
                                 [](auto& z) {
                                     return z.ScaleZones({0, 4}, 0.0, false);
                                 },
                                 kRefused, kThree, 4},
                                {"past the end",
                                 [](auto& z) {
                                     return z.ScaleZones({3, 5}, 2.0, false);
                                 },
                                 kRefused, kThree, 4},
                            });

    // Backwards twice over a part: the same sound, the same order.
    QVTrackZoneArray zones = ThreeSounds();
    // Scaling by -1 keeps the length, so the same interval meets the same pieces the second time:
    // their scales return to 1 and their order is restored. The cuts at 0.5 and 3.5 remain, as the
    // full pass does not join neighbouring pieces of one sound.
    ASSERT_EQ(zones.ScaleZones({0.5, 3.5}, -1.0, false), kChanged);
    ASSERT_EQ(zones.ScaleZones({0.5, 3.5}, -1.0, false), kChanged);
    zones.UpdateZonesLocalTime(nullptr, nullptr);
    EXPECT_EQ(Describe(zones), "1:0-0.5 1:0.5-1 2:10-12 3:5-5.5 3:5.5-6");
}

// ExtractZones copies a part of the track into another array and drops what that array held, even
// when it refuses. With padding, the parts of the interval outside the track become silence, also
// before 0, where SeparateZones refuses even with extension.
TEST(QVTrackZoneArrayEditTest, ExtractZones)
{
    struct Case {
        char const* what;
        AKTimeIntv intv;
        bool pad;
        int status;
        char const* zones;
    } const cases[] = {
        {"across a boundary", {0.5, 2}, false, kUnchanged, "1:0.5-1 2:10-11"},
        {"inside one zone", {1.5, 2.5}, false, kUnchanged, "2:10.5-11.5"},
        {"whole zones", {1, 4}, false, kUnchanged, "2:10-12 3:5-6"},
        {"the whole track", {0, 4}, false, kUnchanged, kThree},
        {"bounds near boundaries", {0.99995, 3.00005}, false, kUnchanged, "2:10-12"},
        {"past the end", {3, 6}, false, kRefused, ""},
        {"past the end, padded", {3, 6}, true, kUnchanged, "3:5-6 s2"},
        {"before the start, padded", {-1, 0.5}, true, kUnchanged, "s1 1:0-0.5"},
        {"beyond the end", {5, 6}, false, kRefused, ""},
        {"beyond the end, padded", {5, 6}, true, kUnchanged, "s1"},
        {"empty interval", {2, 2}, true, kRefused, ""},
    };
    QVTrackZoneArray const zones = ThreeSounds();
    for (Case const& c : cases) {
        QVTrackZoneArray part = MakeArray({{7, 0, 1}});  // dropped in every case
        EXPECT_EQ(zones.ExtractZones(c.intv, &part, c.pad), c.status) << c.what;
        EXPECT_EQ(Describe(part), c.zones) << c.what;
        // Laid out from 0, before any full pass.
        if (!part.IsEmpty()) {
            EXPECT_EQ(part[0].GetLocalTimeIntv().beg, 0.0) << c.what;
        }
        // Both ends may have moved to a nearby boundary, so the allowed error is twice that of a
        // single bound: [0.99995, 3.00005] asks for 2.0001 and gets zone 2, which lasts 2. A
        // refused call leaves an empty array, whose length is 0.
        EXPECT_NEAR(part.QuickUpdateZonesLocalTime(0), c.status == kRefused ? 0.0 : c.intv.end - c.intv.beg, 2e-4)
            << c.what;
    }
    QVTrackZoneArray self = zones;
    // The output must be another array than the track. This has to be found out before the output
    // is cleared, or the refusal would cost the track its zones.
    EXPECT_EQ(self.ExtractZones({0, 1}, &self, false), kRefused);
    EXPECT_EQ(self, zones);

    // A reversed part comes out reversed.
    QVTrackZoneArray backwards = MakeArray({{2, 10, 12, -1.0}});
    QVTrackZoneArray part;
    // With scale -1 the zone plays its source from 12 down to 10. Track time 0.5 is therefore
    // source 11.5 and track time 1 is source 11, which gives the source interval 11-11.5 with the
    // scale kept.
    EXPECT_EQ(backwards.ExtractZones({0.5, 1}, &part, false), kUnchanged);
    EXPECT_EQ(Describe(part), "2:11-11.5*-1");
}

// Covers the edits that remove something. They differ in what happens to the time they free:
// delete closes the gap, erase fills it with silence, replace puts the source there at its own
// length, and crop keeps the interval and drops the rest.
TEST(QVTrackZoneArrayEditTest, CropDeleteEraseReplace)
{
    RunEdits(ThreeSounds(), {
                                {"crop to 0",
                                 [](auto& z) {
                                     return z.CropZones({0.5, 2}, false, false);
                                 },
                                 kChanged, "1:0.5-1 2:10-11", 1.5},
                                {"crop in place keeps the length",
                                 [](auto& z) {
                                     // In place, the dropped parts turn into silence: 0.5 before,
                                     // 1.5 kept and 2 after still add up to 4, and the kept sound
                                     // stays at its old track time.
                                     return z.CropZones({0.5, 2}, true, false);
                                 },
                                 kChanged, "s0.5 1:0.5-1 2:10-11 s2", 4},
                                {"crop in place from a later zone",
                                 [](auto& z) {
                                     // Zone 1 and the cut-off start of zone 2 leave one silence of
                                     // 1.5, not one for each dropped piece.
                                     return z.CropZones({1.5, 2}, true, false);
                                 },
                                 kChanged, "s1.5 2:10.5-11 s2", 4},
                                {"crop past the end",
                                 [](auto& z) {
                                     // An interval that runs past the end is clipped to the track,
                                     // so only [3.5, 4] is left. The next row starts beyond the
                                     // end, has nothing to keep, and is refused even with its last
                                     // argument true.
                                     return z.CropZones({3.5, 10}, false, false);
                                 },
                                 kChanged, "3:5.5-6", 0.5},
                                {"crop beyond the end",
                                 [](auto& z) {
                                     return z.CropZones({5, 6}, false, true);
                                 },
                                 kRefused, kThree, 4},
                                {"delete across a boundary",
                                 [](auto& z) {
                                     return z.DeleteZones({0.5, 2});
                                 },
                                 kChanged, "1:0-0.5 2:11-12 3:5-6", 2.5},
                                {"delete past the end",
                                 [](auto& z) {
                                     return z.DeleteZones({3, 10});
                                 },
                                 kChanged, "1:0-1 2:10-12", 3},
                                {"delete everything",
                                 [](auto& z) {
                                     // Deletion clips the interval on both sides, so a start
                                     // before 0 is accepted here, and removing everything is a
                                     // valid edit that leaves an empty track ending at 0.
                                     return z.DeleteZones({-5, 10});
                                 },
                                 kChanged, "", 0},
                                {"delete beyond the end",
                                 [](auto& z) {
                                     return z.DeleteZones({5, 6});
                                 },
                                 kRefused, kThree, 4},
                                {"erase across a boundary",
                                 [](auto& z) {
                                     return z.EraseZones({0.5, 2}, false);
                                 },
                                 kChanged, "1:0-0.5 s1.5 2:11-12 3:5-6", 4},
                                {"erase past the end",
                                 [](auto& z) {
                                     // The track is extended to 6 before erasing, so zone 3 and
                                     // the padding become a single silence of 3. The same interval
                                     // without extension is refused further down, where
                                     // DeleteZones would have clipped it.
                                     return z.EraseZones({3, 6}, true);
                                 },
                                 kChanged, "1:0-1 2:10-12 s3", 6},
                                {"erase everything",
                                 [](auto& z) {
                                     return z.EraseZones({0, 4}, false);
                                 },
                                 kChanged, "s4", 4},
                                {"erase near boundaries keeps the times",
                                 [](auto& z) {
                                     // The bounds move to the boundaries at 1 and 3, and the
                                     // silence has to last the full 2 between them. Using the
                                     // requested length of 1.9999 would shift zone 3 to an earlier
                                     // time.
                                     return z.EraseZones({1.00005, 2.99995}, false);
                                 },
                                 kChanged, "1:0-1 s2 3:5-6", 4},
                                {"erase past the end",
                                 [](auto& z) {
                                     return z.EraseZones({3, 6}, false);
                                 },
                                 kRefused, kThree, 4},
                                {"replace one zone by two",
                                 [](auto& z) {
                                     // The source need not last as long as what it replaces: 2
                                     // units go, 3 come in, and the end moves from 4 to 5.
                                     return z.ReplaceZones({1, 3}, kNineEight, false);
                                 },
                                 kChanged, "1:0-1 9:0-1 8:0-2 3:5-6", 5},
                                {"replace three zones by one",
                                 [](auto& z) {
                                     return z.ReplaceZones({0, 4}, kNine, false);
                                 },
                                 kChanged, "9:0-1", 1},
                                {"replace parts",
                                 [](auto& z) {
                                     return z.ReplaceZones({0.5, 3.5}, kNine, false);
                                 },
                                 kChanged, "1:0-0.5 9:0-1 3:5.5-6", 2},
                                {"replace by nothing",
                                 [](auto& z) {
                                     // An empty source turns the replacement into a deletion and
                                     // counts as a change, whereas inserting one with InsertZones
                                     // changes nothing.
                                     return z.ReplaceZones({1, 3}, kEmpty, false);
                                 },
                                 kChanged, "1:0-1 3:5-6", 2},
                                {"replace past the end",
                                 [](auto& z) {
                                     // The padding from 4 to 6 belongs to the replaced interval,
                                     // so none of it is left: the track ends at 3 + 1 = 4.
                                     return z.ReplaceZones({3, 6}, kNine, true);
                                 },
                                 kChanged, "1:0-1 2:10-12 9:0-1", 4},
                                {"replace by itself",
                                 [](auto& z) {
                                     return z.ReplaceZones({0, 4}, z, false);
                                 },
                                 kRefused, kThree, 4},
                            });

    // Erasing between silences leaves one silence.
    RunEdits(MakeArray({{0, 0, 1}, {2, 10, 12}, {0, 0, 1}}), {
                                                                 {"erase between silences",
                                                                  [](auto& z) {
                                                                      // The new silence of 2 meets a silence of 1 on
                                                                      // either side, and after the full pass one zone of 4
                                                                      // remains.
                                                                      return z.EraseZones({1, 3}, false);
                                                                  },
                                                                  kChanged, "s4", 4},
                                                                 {"delete between silences",
                                                                  [](auto& z) {
                                                                      return z.DeleteZones({1, 3});
                                                                  },
                                                                  kChanged, "s2", 2},
                                                             });
}

// The full pass brings the zones into their final form: runs of silence become one zone, zones too
// short to matter go, and local and outer times are set. The silence here is 0.5 + 0.25 x 2 +
// 0.00005 = 1.00005; zone 4 is dropped without adding its own length, and the end is 1.00005 + 1 +
// 0.5 = 2.50005.
TEST(QVTrackZoneArrayEditTest, FullPassMergesSilencesAndDropsEmptyZones)
{
    QVTrackZoneArray zones;
    zones.Push(QVTrackZone::MakeSilence(0.5));
    zones.Push(QVTrackZone::MakeSafe(0, 0.0, 0.25, -2.0));  // silence lasting 0.5, backwards
    zones.Push(QVTrackZone::Make(4, 1.0, 0.00005));         // too short: dropped, silences meet
    zones.Push(QVTrackZone::MakeSilence(0.00005));          // too short alone, counted in the run
    zones.Push(QVTrackZone::Make(5, 0.0, 1.0));
    // An empty zone between two sounds must vanish without leaving a silence behind.
    zones.Push(QVTrackZone::MakeDefault());
    zones.Push(QVTrackZone::Make(6, 2.0, 0.5));
    double end = 0.0;
    unsigned int channels = 7;
    // The third argument is the fade duration, and the outer interval checked below starts half of
    // it, 0.005, before the local one.
    zones.UpdateZonesLocalTime(&end, &channels, 0.01);
    EXPECT_EQ(Describe(zones), "s1.00005 5:0-1 6:2-2.5");
    EXPECT_NEAR(end, 2.50005, 1e-12);
    EXPECT_EQ(channels, 0u);
    EXPECT_TRUE(HoldsInvariants(zones, 0.01));
    EXPECT_EQ(zones[1].GetOuterTimeIntv().beg, zones[1].GetLocalTimeIntv().beg - 0.005);

    QVTrackZoneArray empty;
    // Nonzero values, so that the checks show an empty track resets both outputs instead of
    // leaving them alone.
    end = 5.0;
    channels = 5;
    empty.UpdateZonesLocalTime(&end, &channels);
    EXPECT_EQ(end, 0.0);
    EXPECT_EQ(channels, 0u);
    empty.UpdateZonesLocalTime(nullptr, nullptr);

    // The quick pass only lays the zones end to end from a given zone.
    QVTrackZoneArray quick = ThreeSounds();
    // Changing the scale does not move the zones that follow; a pass has to lay them out again.
    // Zone 2 now lasts 2 x 2 = 4, from 1 to 5, so zone 3 takes 5 to 6. The sign affects the
    // direction of play, not the length.
    quick[1].SetScale(-2.0);
    EXPECT_EQ(quick.QuickUpdateZonesLocalTime(1), 6.0);
    EXPECT_EQ(quick[2].GetLocalTimeIntv(), (AKTimeIntv{5, 6}));
    // Starting at the zone count leaves nothing to lay out and returns 0, so the result is not the
    // end of the track in that case.
    EXPECT_EQ(quick.QuickUpdateZonesLocalTime(3), 0.0);
}

// RenumberZonesProvID replaces provider IDs through a table of old and new ones. Silence has ID 0
// and needs no entry: the second zone stays silent and the answer is still true.
TEST(QVTrackZoneArrayEditTest, RenumberZonesProvID)
{
    QVProviderRenum renum;
    ASSERT_TRUE(renum.AddEntry(1, 11));
    ASSERT_TRUE(renum.AddEntry(2, 12));
    ASSERT_TRUE(renum.AddEntry(50000, 13));

    QVTrackZoneArray zones = MakeArray({{1, 0, 1}, {0, 0, 1}, {50000, 0, 1}, {2, 0, 1}});
    EXPECT_TRUE(zones.RenumberZonesProvID(renum));
    EXPECT_EQ(Describe(zones), "11:0-1 s1 13:0-1 12:0-1");

    // An unknown ID becomes silence and the answer false.
    QVTrackZoneArray unknown = MakeArray({{1, 0, 1}, {3, 0, 1}});
    // An ID missing from the table does not stop the work or undo it: zone 1 still gets its new
    // ID, and false reports that some sound was lost.
    EXPECT_FALSE(unknown.RenumberZonesProvID(renum));
    EXPECT_EQ(unknown[0].GetProviderID(), 11u);
    EXPECT_EQ(unknown[1].GetProviderID(), 0u);

    // Nothing to renumber with: true, and nothing changes.
    QVTrackZoneArray kept = MakeArray({{1, 0, 1}, {3, 0, 1}});
    // An empty table means there is nothing to do, not that all IDs are unknown. Without that
    // distinction both zones would be turned into silence.
    EXPECT_TRUE(kept.RenumberZonesProvID(QVProviderRenum()));
    EXPECT_EQ(Describe(kept), "1:0-1 3:0-1");
    EXPECT_TRUE(QVTrackZoneArray().RenumberZonesProvID(renum));
}

// RelinkZonesProviders looks up the provider of each zone by its ID in the shared manager and
// stores the link in the zone. The full pass then takes the track's channel count from the linked
// providers.
TEST(QVTrackZoneArrayEditTest, RelinkZonesProviders)
{
    SoundFixtures::TempFolder folder;
    QVProviderMgr& mgr = QVProviderMgr::sShared;
    ATArray<QVProvider*> sounds;
    // Different channel counts make the result telling: a track using both sounds must report 3,
    // the larger, although zones of the 2-channel sound come first and last.
    for (unsigned int channels : {2u, 3u}) {
        std::string const path = folder.File(std::to_string(channels) + ".wav");
        SoundFixtures::SoundRecipe sound;
        sound.channels = channels;
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(path, sound));
        sounds.Push(mgr.RegisterProvider(SoundFixtures::EnginePath(path)));
        ASSERT_NE(sounds.Last(), nullptr);
    }
    // The manager gives out the IDs, and they depend on what was registered before in this
    // process, so the zones are built from the actual values.
    QVProviderID const first = sounds[0]->GetID();
    QVProviderID const second = sounds[1]->GetID();

    QVTrackZoneArray zones = MakeArray({{first, 0, 0.01}, {0, 0, 1}, {second, 0, 0.01}, {first, 0.01, 0.02}});
    // The silent zone gets no provider, yet that does not count as a failed link. Two zones may
    // share one provider, as the first and last do.
    EXPECT_TRUE(zones.RelinkZonesProviders());
    EXPECT_EQ(zones[0].GetProvider(), sounds[0]);
    EXPECT_EQ(zones[1].GetProvider(), nullptr);
    EXPECT_EQ(zones[2].GetProvider(), sounds[1]);
    EXPECT_EQ(zones[3].GetProvider(), sounds[0]);
    unsigned int channels = 0;
    zones.UpdateZonesLocalTime(nullptr, &channels);
    EXPECT_EQ(channels, 3u);

    // An ID never given in this run: no link, and the answer false.
    zones[0].SetProviderID(QVProvider::PeekNextID() + 100);
    // A failed lookup must clear the old link, or zone 0 would go on using the sound of its former
    // ID. The remaining zones are linked all the same, so the channel count stays 3.
    EXPECT_FALSE(zones.RelinkZonesProviders());
    EXPECT_EQ(zones[0].GetProvider(), nullptr);
    EXPECT_EQ(zones[2].GetProvider(), sounds[1]);
    zones.UpdateZonesLocalTime(nullptr, &channels);
    EXPECT_EQ(channels, 3u);
    EXPECT_TRUE(QVTrackZoneArray().RelinkZonesProviders());

    // The manager is shared by the whole process, so providers left registered here would still be
    // there for tests that run later.
    for (QVProvider* sound : sounds)
        mgr.RemoveProvider(sound);
}

}  // namespace
