// Track zone arrays under long runs of random edits from fixed seeds: after
// every edit and its full pass the zones lie end to end from 0, no two
// silences touch and no source is shorter than the epsilon; refused and
// unchanged edits leave the zones as they were; insertions add what they
// insert, erasing inside the track keeps its length, and an extracted part
// lasts as long as the interval asked for.

#include "tests/engine/tracks/QVTrackZoneFixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using zonefixtures::Describe;
using zonefixtures::HoldsInvariants;

// With a fresh track every 200 steps this makes 15 tracks per seed.
constexpr int kEditsPerSeed = 3000;
// Goes to the full pass and to HoldsInvariants alike, which wants the outer times of each zone to
// span at least this long; the two have to agree.
constexpr double kFade = 0.005;

// All draws come from one generator, so adding, dropping or reordering a draw changes every later
// edit of a seed. The standard leaves the algorithms of the distributions open, so another library
// may run other edits from the same seed.
class RandomEdits
{
public:
    explicit RandomEdits(unsigned int seed) : mRandom(seed) {}

    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(mRandom); }
    // Needs n of at least 1: for 0 the upper bound n - 1 would wrap to 4294967295. Time therefore
    // asks whether the track is empty before it picks a zone.
    unsigned int Below(unsigned int n) { return std::uniform_int_distribution<unsigned int>(0, n - 1)(mRandom); }
    bool Coin() { return Below(2) == 0; }

    // A time on the track, on a zone boundary, near one, or past the end.
    double Time(QVTrackZoneArray const& zones)
    {
        double const end = zones.GetEndTime();
        switch (Below(4)) {
        case 0:
            if (!zones.IsEmpty())
                return zones[Below(zones.Count())].GetLocalTimeIntv().beg;
            return 0.0;
        case 1:
            if (!zones.IsEmpty())
                return zones[Below(zones.Count())].GetLocalTimeIntv().end + Uniform(-2e-4, 2e-4);
            return 0.0;
        case 2:
            // Reaches before the start and past the end, so edits also meet negative times and
            // gaps behind the last zone.
            return Uniform(-0.2, end + 1.0);
        default:
            return Uniform(0.0, end);
        }
    }
    AKTimeIntv Interval(QVTrackZoneArray const& zones)
    {
        double a = Time(zones);
        double b = Coin() ? Time(zones) : a + Uniform(0.0, 1.0);
        // Keeps beg <= end: draws of 3 and 1 give {1, 3}. Both draws may hit the same boundary, so
        // empty intervals occur too.
        if (a > b)
            std::swap(a, b);
        return {a, b};
    }
    double Coefficient()
    {
        static double const kCoefficients[] = {-2.0, -1.0, -0.5, 0.5, 0.75, 1.5, 2.0, 1.0, 0.0};
        // The 9 is the length of the table above and has to change with it.
        return kCoefficients[Below(9)];
    }
    // Sounds and silences of 0.00005 to 2 seconds.
    QVTrackZoneArray Source()
    {
        QVTrackZoneArray source;
        unsigned int const count = 1 + Below(3);
        for (unsigned int index = 0; index < count; ++index) {
            double const duration = Coin() ? Uniform(0.00005, 0.001) : Uniform(0.1, 2.0);
            if (Below(4) == 0)
                source.Push(QVTrackZone::MakeSilence(duration));
            else
                source.Push(QVTrackZone::MakeSafe(1 + Below(5), Uniform(0.0, 10.0), duration, Coin() ? 1.0 : -1.0));
        }
        // Callers predict growth from the end time of the source, so it is laid out before it is
        // handed over. The pass may leave fewer zones than were pushed, as neighbouring silences
        // must not stay apart.
        source.UpdateZonesLocalTime(nullptr, nullptr, kFade);
        return source;
    }

private:
    std::mt19937 mRandom;
};

// A failed ASSERT returns from this function only, so it ends the run of one seed and the next
// seed still starts.
void RunSeed(unsigned int seed)
{
    RandomEdits random(seed);
    QVTrackZoneArray zones;
    for (int step = 0; step < kEditsPerSeed; ++step) {
        // Start over now and then, so that scales and lengths stay tame.
        if (step % 200 == 0)
            zones = random.Source();

        QVTrackZoneArray const before = zones;
        double const oldEnd = zones.GetEndTime();
        AKTimeIntv const intv = random.Interval(zones);
        bool const extend = random.Coin();
        unsigned int const kind = random.Below(10);
        int status = kQVTrackZoneEditRefused;
        // A predicted growth is a length and cannot be negative, which leaves -1 free as the mark.
        // Separating, scaling, cropping, replacing and deleting keep it.
        double expectedGrowth = -1.0;  // < 0: not predicted
        switch (kind) {
        case 0: {
            QVTrackZoneArray const source = random.Source();
            unsigned int const count = random.Below(4);
            double const time = random.Time(zones);
            status = zones.InsertZones(time, source, count, extend);
            // The gap up to an insertion past the end counts as well: two copies of 1.5 s at time
            // 5 on a track of 4 s add 2 * 1.5 + 1 = 4 s. With a count of 0 only the gap is left.
            if (status == kQVTrackZoneEditChanged)
                expectedGrowth = count * source.GetEndTime() + std::max(0.0, time - oldEnd);
            break;
        }
        case 1: {
            double const duration = random.Uniform(0.0, 1.0);
            double const time = random.Time(zones);
            status = zones.InsertSilent(time, duration, extend);
            if (status == kQVTrackZoneEditChanged)
                expectedGrowth = duration + std::max(0.0, time - oldEnd);
            break;
        }
        case 2: {
            QVTrackZoneArray const source = random.Source();
            unsigned int const count = random.Below(4);
            double const k = random.Coefficient();
            bool const cumulative = random.Coin();
            double const time = random.Time(zones);
            status = zones.InsertZonesScaled(time, source, count, k, cumulative, extend);
            if (status == kQVTrackZoneEditChanged)
                expectedGrowth =
                    QVTrackZoneArray::ComputeDurationAfterInsertZonesScaled(source.GetEndTime(), count, k, cumulative) +
                    std::max(0.0, time - oldEnd);
            break;
        }
        case 3:
            status = zones.ScaleZones(intv, random.Coefficient(), extend);
            break;
        case 4: {
            unsigned int first = 0;
            unsigned int last = 0;
            status = zones.SeparateZones(intv, &first, &last, extend);
            if (status != kQVTrackZoneEditRefused) {
                // Checked before the indices are used: together with the next line it keeps both
                // inside the array.
                ASSERT_LE(first, last) << "seed " << seed << " step " << step;
                ASSERT_LT(last, zones.Count()) << "seed " << seed << " step " << step;
                // The times are read before the full pass below, so SeparateZones has to leave
                // them current itself. The begin is raised to 0 because intervals may start before
                // the track; the end is not cut, so the last zone has to reach it even past the
                // old end.
                ASSERT_NEAR(zones[first].GetLocalTimeIntv().beg, std::max(intv.beg, 0.0), 1.01e-4);
                ASSERT_NEAR(zones[last].GetLocalTimeIntv().end, intv.end, 1.01e-4);
            }
            break;
        }
        case 5: {
            QVTrackZoneArray part;
            bool const pad = random.Coin();
            status = zones.ExtractZones(intv, &part, pad);
            // Without padding, an interval reaching outside the track may yield less than its
            // length. On a track of 4 s, {3.5, 4.5} must give 1 s only when padded.
            if (status != kQVTrackZoneEditRefused && (pad || (intv.beg >= 0.0 && intv.end <= oldEnd))) {
                part.UpdateZonesLocalTime(nullptr, nullptr, kFade);
                ASSERT_TRUE(HoldsInvariants(part, kFade)) << "seed " << seed << " step " << step;
                // Snapping and dropped slivers may shave off a few epsilons.
                ASSERT_NEAR(part.GetEndTime(), intv.end - intv.beg, 1e-3) << "seed " << seed << " step " << step;
            }
            // Overrides what ExtractZones returned, so that the comparison below runs after every
            // extraction.
            status = kQVTrackZoneEditUnchanged;  // the track itself never changes
            break;
        }
        case 6:
            status = zones.CropZones(intv, random.Coin(), extend);
            break;
        case 7: {
            QVTrackZoneArray const source = random.Source();
            status = zones.ReplaceZones(intv, source, extend);
            break;
        }
        case 8:
            status = zones.DeleteZones(intv);
            break;
        default:
            status = zones.EraseZones(intv, extend);
            // Erasing keeps the length inside the track, so growth comes only from an interval
            // past the end: up to 5 on a track of 4 s adds 1 s.
            if (status == kQVTrackZoneEditChanged)
                expectedGrowth = std::max(0.0, intv.end - oldEnd);
            break;
        }

        // Compared before the full pass, which could otherwise hide or cause a difference.
        if (status != kQVTrackZoneEditChanged) {
            ASSERT_EQ(zones, before) << "seed " << seed << " step " << step << " edit " << kind << " status " << status;
        }
        double end = 0.0;
        zones.UpdateZonesLocalTime(&end, nullptr, kFade);
        ASSERT_TRUE(HoldsInvariants(zones, kFade))
            << "seed " << seed << " step " << step << " edit " << kind << ": " << Describe(zones);
        if (expectedGrowth >= 0.0) {
            ASSERT_NEAR(end - oldEnd, expectedGrowth, 1e-3) << "seed " << seed << " step " << step << " edit " << kind;
        }
    }
}

TEST(QVTrackZoneArrayPropertyTest, InvariantsHoldAfterEveryRandomEdit)
{
    for (unsigned int seed : {1u, 2u, 3u, 20261211u})
        RunSeed(seed);
}

}  // namespace
