/*
 * Keeps a track as an ordered list of zones lying end to end, and edits, times, searches and
 * stores that list. Edits of an interval first go through SeparateZones, which cuts the zones at
 * both ends so that the interval becomes a whole index range. They then change that range and call
 * QuickUpdateZonesLocalTime from the first zone affected. Searches and cuts read the local times,
 * so these must be current before each edit. UpdateZonesLocalTime is the heavier pass: it drops
 * and merges zones, sets the outer intervals and remembers its fade and channel result, so that a
 * later pass can start part way.
 */
#include "engine/tracks/QVTrackZoneArray.h"

#include "foundation/files/ATNumbersLow.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValueArray.h"
#include "engine/preferences/QVRealTimePrefs.h"
#include "audio/providers/QVProviderMgr.h"
#include "audio/providers/QVProviderRenum.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Zone counts stay well inside 32-bit indexes, whose top value means "none".
constexpr unsigned long long kZoneCountMax = 0x7FFFFFFFull;

// The bound itself counts as near, and a time that is not a number is near nothing.
bool NearTime(double a, double b) { return std::fabs(a - b) <= kQVTrackZoneTimeEpsilon; }

}  // namespace

// --- Zones and search ---

AKTimeIntv QVTrackZoneArray::GetTimeIntv() const
{
    // An empty track thus begins and ends at 0, so InsertZones treats time 0 as its end and
    // appends there.
    if (mZones.IsEmpty())
        return kAKNullTimeIntv;
    return {mZones.First().GetLocalTimeIntv().beg, mZones.Last().GetLocalTimeIntv().end};
}

// Finds the zone under a time by halving the list. A time shared by two zones belongs to the later
// one, while the very end of the track still belongs to the last zone. With zones [0, 2], [2, 5]
// and [5, 6], time 2 gives index 1 and time 6 gives index 2. With clamp, times outside the track
// give the first or last zone; a time that is not a number finds nothing even then.
bool QVTrackZoneArray::BSearchZone(double time, unsigned int* index, bool clamp) const
{
    unsigned int found = kQVTrackZoneNoIndex;
    unsigned int const count = mZones.Count();
    if (count > 0) {
        AKTimeIntv const& first = mZones.First().GetLocalTimeIntv();
        AKTimeIntv const& last = mZones.Last().GetLocalTimeIntv();
        if (time < first.end) {
            if (clamp || time >= first.beg)
                found = 0;
        } else if (time >= last.beg) {
            if (clamp || time <= last.end)
                found = count - 1;
        } else if (time == time) {
            // Here first.end <= time < last.beg: the last zone beginning at
            // or before the time lies in [0, count - 2].
            unsigned int low = 0;
            // Throughout the loop zone low begins at or before the time and zone high begins after
            // it, so low is the answer once they are neighbours.
            unsigned int high = count - 1;
            while (high - low > 1) {
                unsigned int const middle = low + (high - low) / 2;
                if (mZones[middle].GetLocalTimeIntv().beg <= time)
                    low = middle;
                else
                    high = middle;
            }
            found = low;
        }
    }
    // Written on failure too, so the caller then sees kQVTrackZoneNoIndex and not its old value.
    if (index)
        *index = found;
    return found != kQVTrackZoneNoIndex;
}

// --- Insertion ---

int QVTrackZoneArray::InsertSilent(double time, double duration, bool allowExtend)
{
    // Written as a negation so that a duration that is not a number is refused as well.
    if (!(duration > 0.0))
        return kQVTrackZoneEditRefused;
    QVTrackZoneArray silence;
    silence.Push(QVTrackZone::MakeSilence(duration));
    return InsertZones(time, silence, 1, allowExtend);
}

// Puts count copies of the source at one zone boundary, splitting the zone under the time when it
// lies on no boundary. The source's own local times do not matter, since the copies are timed
// again from their new place. A time past the end needs allowExtend, which fills the gap with
// silence.
int QVTrackZoneArray::InsertZones(double time, QVTrackZoneArray const& source, unsigned int count, bool allowExtend,
                                  unsigned int* changedFrom)
{
    if (changedFrom != nullptr)
        *changedFrom = 0;
    // A split or padding below would change the very list being copied.
    if (&source == this)
        return kQVTrackZoneEditRefused;
    if (count == 0 || source.IsEmpty())
        return kQVTrackZoneEditUnchanged;
    // Widened before multiplying, so that the product cannot wrap. The further 1 in the check
    // leaves room for the zone that padding or a split adds.
    unsigned long long const added = static_cast<unsigned long long>(count) * source.Count();
    if (time != time || mZones.Count() + added + 1 > kZoneCountMax)
        return kQVTrackZoneEditRefused;

    AKTimeIntv const track = GetTimeIntv();
    unsigned int at = 0;
    unsigned int firstChanged = 0;
    bool split = false;
    if (time >= track.end) {
        // With the track ending at 5, time 7 first adds 2 seconds of silence. A time past the end
        // by no more than the epsilon simply appends, without padding.
        bool const gap = time - track.end > kQVTrackZoneTimeEpsilon;
        if (gap && !allowExtend)
            return kQVTrackZoneEditRefused;
        // Taken before the padding is pushed, because the padding needs its local time too.
        firstChanged = mZones.Count();
        if (gap)
            mZones.Push(QVTrackZone::MakeSilence(time - track.end));
        at = mZones.Count();
    } else {
        unsigned int index = 0;
        if (time < track.beg || !BSearchZone(time, &index, false))
            return kQVTrackZoneEditRefused;
        AKTimeIntv const local = mZones[index].GetLocalTimeIntv();
        // Snapping to a nearby boundary avoids cutting off a sliver shorter than the epsilon.
        if (NearTime(time, local.beg)) {
            at = index;
        } else if (NearTime(time, local.end)) {
            at = index + 1;
        } else {
            // A copy, since its slot is overwritten next and both halves are cut from the whole
            // zone. A zone at [2, 6] split at 3 leaves [2, 3] at index and [3, 6] behind it, with
            // the insertion between them.
            QVTrackZone const zone = mZones[index];
            mZones[index] = zone.GetShrunkRest({local.beg, time});
            mZones.Insert(index + 1, zone.GetShrunkRest({time, local.end}));
            at = index + 1;
            split = true;
        }
        firstChanged = at;
    }
    // After a split the left half has changed as well, although its local time is already right
    // and the timing below need not revisit it.
    if (changedFrom != nullptr)
        *changedFrom = split ? firstChanged - 1 : firstChanged;

    // Gathering all copies first means the zones behind the insertion point are moved once and not
    // once per copy.
    ATArray<QVTrackZone> copies;
    copies.Reserve(static_cast<unsigned int>(added));
    for (unsigned int copy = 0; copy < count; ++copy)
        copies.Append(source.mZones);
    mZones.Insert(at, copies);
    QuickUpdateZonesLocalTime(firstChanged);
    return kQVTrackZoneEditChanged;
}

// Scales a working copy of the source and hands it to InsertZones. With cumulative, each copy is
// scaled from the one before it: coefficient 0.5 and count 3 give copies at 0.5, 0.25 and 0.125 of
// the source's length. A negative coefficient also turns the zone order round on each step, so
// successive copies alternate in direction.
int QVTrackZoneArray::InsertZonesScaled(double time, QVTrackZoneArray const& source, unsigned int count,
                                        double coefficient, bool cumulative, bool allowExtend)
{
    if (&source == this || count == 0 || source.IsEmpty() || !(std::fabs(coefficient) > kQVTrackZoneCoeffEpsilon))
        return kQVTrackZoneEditRefused;
    // The sign counts here: -1 is not near 1 and goes on to be played backwards.
    if (std::fabs(1.0 - coefficient) <= kQVTrackZoneCoeffEpsilon)
        return InsertZones(time, source, count, allowExtend);

    QVTrackZoneArray working = source;
    if (count != 1 && cumulative) {
        unsigned long long const total = static_cast<unsigned long long>(count) * source.Count();
        if (mZones.Count() + total + 1 > kZoneCountMax)
            return kQVTrackZoneEditRefused;
        QVTrackZoneArray result;
        result.Reserve(static_cast<unsigned int>(total));
        for (unsigned int copy = 0; copy < count; ++copy) {
            working.ScaleAll(coefficient);
            result.Append(working);
        }
        result.QuickUpdateZonesLocalTime(0);
        // The copies now differ from each other, so they go in as one list, inserted once.
        return InsertZones(time, result, 1, allowExtend);
    }
    working.ScaleAll(coefficient);
    return InsertZones(time, working, count, allowExtend);
}

// Predicts the length that InsertZonesScaled would add for a source of the given duration. Only
// the size of the coefficient matters, since playing backwards takes as long as playing forwards.
// A duration of 8 with coefficient 0.5, count 3 and cumulative gives 4 + 2 + 1 = 7.
double QVTrackZoneArray::ComputeDurationAfterInsertZonesScaled(double duration, unsigned int count, double coefficient,
                                                               bool cumulative)
{
    double const factor = std::fabs(coefficient);
    if (count == 0 || !(factor > kQVTrackZoneCoeffEpsilon))
        return 0.0;
    // Besides being the simple case, this keeps the closed sum below from dividing by a factor - 1
    // close to 0.
    if (std::fabs(1.0 - factor) <= kQVTrackZoneCoeffEpsilon)
        return count * duration;
    if (count == 1 || !cumulative)
        return count * factor * duration;
    // factor + factor^2 + ... + factor^count
    return ((std::pow(factor, count + 1.0) - 1.0) / (factor - 1.0) - 1.0) * duration;
}

// --- Separation and the edits built on it ---

int QVTrackZoneArray::SeparateZones(AKTimeIntv intv, unsigned int* first, unsigned int* last, bool allowExtend)
{
    // Each return goes through here, so both outputs are set on refusal too; either pointer may be
    // null.
    auto answer = [first, last](unsigned int firstIndex, unsigned int lastIndex, int status) {
        if (first)
            *first = firstIndex;
        if (last)
            *last = lastIndex;
        return status;
    };
    auto refuse = [&answer]() { return answer(kQVTrackZoneNoIndex, kQVTrackZoneNoIndex, kQVTrackZoneEditRefused); };

    double const a = intv.beg;
    double const b = intv.end;
    // Refuses empty and backward intervals, and bounds that are not numbers.
    if (!(a < b))
        return refuse();
    AKTimeIntv const track = GetTimeIntv();
    // Zones of no total length offer nothing to cut, so they are replaced by one silence [0, b].
    // The interval must then start at exactly 0.
    if (mZones.IsEmpty() || !(track.end > track.beg)) {
        if (a != 0.0 || !allowExtend)
            return refuse();
        mZones.Clear();
        AppendSilence(b);
        return answer(0, 0, kQVTrackZoneEditChanged);
    }
    if (a == track.beg && b == track.end)
        return answer(0, mZones.Count() - 1, kQVTrackZoneEditUnchanged);

    // Handles an interval inside the track, or one that starts inside it and may run past its end
    // into new silence.
    if ((b <= track.end && a >= track.beg) || (track.beg <= a && a <= track.end && allowExtend)) {
        double clippedA = std::max(a, track.beg);
        double clippedB = std::min(b, track.end);
        unsigned int foundE = 0;
        unsigned int foundF = 0;
        if (!BSearchZone(clippedA, &foundE, false) || !BSearchZone(clippedB, &foundF, false) || foundE > foundF)
            return refuse();

        // Snap both bounds to the zone boundaries within the epsilon.
        long long e = foundE;
        // Signed, because stepping back from zone 0 gives -1; the order check below must see that
        // as less than e and not as a huge index.
        long long f = foundF;
        bool startInside = false;
        bool endInside = false;
        AKTimeIntv const localE = mZones[foundE].GetLocalTimeIntv();
        if (NearTime(clippedA, localE.beg)) {
            clippedA = localE.beg;
        } else if (NearTime(clippedA, localE.end)) {
            clippedA = localE.end;
            ++e;
        } else {
            startInside = true;
        }
        AKTimeIntv const localF = mZones[foundF].GetLocalTimeIntv();
        if (NearTime(clippedB, localF.end)) {
            clippedB = localF.end;
        } else if (NearTime(clippedB, localF.beg)) {
            // The search gives the later zone at a shared boundary, so an end on that boundary
            // belongs to the zone before. With zones [0, 2] and [2, 5], the interval [0, 2] finds
            // zone 1 here and steps back to 0.
            clippedB = localF.beg;
            --f;
        } else {
            endInside = true;
        }
        // An interval that starts at the end of the track and reaches past
        // it covers only the padding to come.
        bool const extend = b > track.end && allowExtend;
        // Once snapped, an interval lying wholly around one boundary holds no zone and is refused.
        // When extending from the track's end, e is the zone count and f one less, which is
        // allowed because the padding will take index e.
        if (e > f + (extend ? 1 : 0))
            return refuse();

        // Both cuts fall in one zone, which becomes three: [2, 8] cut by [3, 5] gives [2, 3], [3,
        // 5] and [5, 8]. Each piece gets its local interval from GetShrunkRest, so no timing pass
        // is needed.
        if (startInside && endInside && e == f) {
            QVTrackZone const zone = mZones[e];
            AKTimeIntv const local = zone.GetLocalTimeIntv();
            mZones[e] = zone.GetShrunkRest({local.beg, clippedA});
            mZones.Insert(e + 1, zone.GetShrunkRest({clippedA, clippedB}));
            mZones.Insert(e + 2, zone.GetShrunkRest({clippedB, local.end}));
        } else {
            // The later zone first, so that the earlier index stays valid.
            if (endInside) {
                QVTrackZone const zone = mZones[f];
                AKTimeIntv const local = zone.GetLocalTimeIntv();
                mZones[f] = zone.GetShrunkRest({local.beg, clippedB});
                mZones.Insert(f + 1, zone.GetShrunkRest({clippedB, local.end}));
            }
            if (startInside) {
                QVTrackZone const zone = mZones[e];
                AKTimeIntv const local = zone.GetLocalTimeIntv();
                mZones[e] = zone.GetShrunkRest({local.beg, clippedA});
                mZones.Insert(e + 1, zone.GetShrunkRest({clippedA, local.end}));
            }
        }
        // A cut at the start leaves the part before the interval at e and moves everything behind
        // it up by one, the last zone included. A cut at the end moves neither index, since the
        // part inside the interval stays at f.
        unsigned int const firstIndex = static_cast<unsigned int>(startInside ? e + 1 : e);
        unsigned int lastIndex = static_cast<unsigned int>(startInside ? f + 1 : f);
        if (extend) {
            mZones.Push(QVTrackZone::MakeSilence(b - track.end));
            // Callers such as EraseZones read the local times of the range at once, so the padding
            // must be placed before returning.
            QuickUpdateZonesLocalTime(std::min(lastIndex, mZones.Count() - 1));
            lastIndex = mZones.Count() - 1;
        }
        bool const changed = startInside || endInside || extend;
        return answer(firstIndex, lastIndex, changed ? kQVTrackZoneEditChanged : kQVTrackZoneEditUnchanged);
    }

    // The interval lies wholly behind the track, so one silence fills the gap and a second one is
    // the interval. With the track ending at 5, [7, 9] adds two silences of 2 seconds and answers
    // the index of the second.
    if (a > track.end && allowExtend) {
        unsigned int const from = mZones.Count();
        mZones.Push(QVTrackZone::MakeSilence(a - track.end));
        mZones.Push(QVTrackZone::MakeSilence(b - a));
        QuickUpdateZonesLocalTime(from);
        return answer(from + 1, from + 1, kQVTrackZoneEditChanged);
    }
    return refuse();
}

// Multiplies the scale of the zones under the interval, so what follows moves as their length
// changes. A coefficient near 1 is answered as unchanged before anything is separated or padded.
int QVTrackZoneArray::ScaleZones(AKTimeIntv intv, double coefficient, bool allowExtend)
{
    if (!(std::fabs(coefficient) > kQVTrackZoneCoeffEpsilon))
        return kQVTrackZoneEditRefused;
    if (std::fabs(1.0 - coefficient) <= kQVTrackZoneCoeffEpsilon)
        return kQVTrackZoneEditUnchanged;
    unsigned int first = 0;
    unsigned int last = 0;
    if (SeparateZones(intv, &first, &last, allowExtend) == kQVTrackZoneEditRefused)
        return kQVTrackZoneEditRefused;
    for (unsigned int index = first; index <= last; ++index)
        mZones[index].SetScale(mZones[index].GetScale() * coefficient);
    // Playing a stretch backwards needs its zones in opposite order as well as each one reversed:
    // A B becomes B A.
    if (coefficient < 0.0 && first < last)
        std::reverse(mZones.begin() + first, mZones.begin() + last + 1);
    QuickUpdateZonesLocalTime(first);
    return kQVTrackZoneEditChanged;
}

// Copies the interval to the destination, timed from 0, and leaves this track as it is, which is
// why success answers unchanged. With pad, the parts outside the track become silence.
int QVTrackZoneArray::ExtractZones(AKTimeIntv intv, QVTrackZoneArray* destination, bool pad) const
{
    if (destination == this)
        return kQVTrackZoneEditRefused;
    // Cleared before the checks, so a refusal leaves the destination empty. This is also why the
    // destination may not be this track.
    destination->Clear();
    double const a = intv.beg;
    double const b = intv.end;
    if (!(a < b))
        return kQVTrackZoneEditRefused;

    AKTimeIntv const track = GetTimeIntv();
    // The interval misses or only touches the track, so padding alone would make up the result.
    if (mZones.IsEmpty() || !(std::min(b, track.end) - std::max(a, track.beg) > 0.0)) {
        if (!pad)
            return kQVTrackZoneEditRefused;
        destination->AppendSilence(b - a);
        return kQVTrackZoneEditUnchanged;
    }
    if (a == track.beg && b == track.end) {
        destination->mZones = mZones;
        destination->QuickUpdateZonesLocalTime(0);
        return kQVTrackZoneEditUnchanged;
    }
    if (!pad && (a < track.beg || b > track.end))
        return kQVTrackZoneEditRefused;

    double const clippedA = std::max(a, track.beg);
    double const clippedB = std::min(b, track.end);
    unsigned int firstIndex = 0;
    unsigned int lastIndex = 0;
    if (!BSearchZone(clippedA, &firstIndex, false) || !BSearchZone(clippedB, &lastIndex, false) ||
        lastIndex < firstIndex)
        return kQVTrackZoneEditRefused;
    // Inside a single zone one shrink does both cuts, without copying and separating a list.
    if (firstIndex == lastIndex) {
        destination->Push(mZones[firstIndex].GetShrunkRest({clippedA, clippedB}));
    } else {
        // The zones involved keep their local times, so the copy separates
        // at the same track times.
        destination->mZones.Insert(0, ATArrayRange<QVTrackZone>(mZones, firstIndex, lastIndex - firstIndex + 1));
        unsigned int first = 0;
        unsigned int last = 0;
        if (destination->SeparateZones({clippedA, clippedB}, &first, &last, false) == kQVTrackZoneEditRefused) {
            destination->Clear();
            return kQVTrackZoneEditRefused;
        }
        // The tail goes first, while the index first still holds.
        destination->Remove(last + 1, destination->Count() - last - 1);
        destination->Remove(0, first);
    }
    // For a track [0, 5] and the interval [-1, 7], this adds 1 second of silence in front and 2
    // behind.
    if (pad) {
        if (clippedA > a)
            destination->Insert(0, QVTrackZone::MakeSilence(clippedA - a));
        if (b > clippedB)
            destination->Push(QVTrackZone::MakeSilence(b - clippedB));
    }
    destination->QuickUpdateZonesLocalTime(0);
    return kQVTrackZoneEditUnchanged;
}

// Keeps only the part of the track under the interval. With keepPosition that part stays at its
// time and the track keeps its length, with silence on both sides; otherwise it moves to the
// start.
int QVTrackZoneArray::CropZones(AKTimeIntv intv, bool keepPosition, bool allowExtend)
{
    AKTimeIntv const track = GetTimeIntv();
    AKTimeIntv clipped = {std::max(intv.beg, track.beg), std::min(intv.end, track.end)};
    // An interval that misses the track clips to a backward one. It is replaced by the null
    // interval, which SeparateZones refuses.
    if (!(clipped.beg <= clipped.end))
        clipped = kAKNullTimeIntv;
    unsigned int first = 0;
    unsigned int last = 0;
    if (SeparateZones(clipped, &first, &last, allowExtend) == kQVTrackZoneEditRefused)
        return kQVTrackZoneEditRefused;

    // The kept part as separated (its bounds snapped to the boundaries).
    double const keptBeg = mZones[first].GetLocalTimeIntv().beg;
    double const keptEnd = mZones[last].GetLocalTimeIntv().end;
    mZones.Remove(last + 1, mZones.Count() - last - 1);
    if (keepPosition) {
        // All zones before the kept part shrink into one silence of length keptBeg. Cropping zones
        // [0, 2], [2, 5] and [5, 9] to [2, 5] gives silence of 2, the kept zone and silence of 4.
        if (first > 0) {
            mZones.Remove(1, first - 1);
            mZones[0] = QVTrackZone::MakeSilence(keptBeg);
        }
        if (track.end > keptEnd)
            mZones.Push(QVTrackZone::MakeSilence(track.end - keptEnd));
    } else {
        mZones.Remove(0, first);
    }
    QuickUpdateZonesLocalTime(0);
    return kQVTrackZoneEditChanged;
}

// Puts the whole source in place of the interval without fitting its length, so what follows moves
// by the difference. An empty source just removes the interval.
int QVTrackZoneArray::ReplaceZones(AKTimeIntv intv, QVTrackZoneArray const& source, bool allowExtend)
{
    if (&source == this)
        return kQVTrackZoneEditRefused;
    unsigned int first = 0;
    unsigned int last = 0;
    if (SeparateZones(intv, &first, &last, allowExtend) == kQVTrackZoneEditRefused)
        return kQVTrackZoneEditRefused;
    unsigned int const replaced = last - first + 1;
    unsigned int const given = source.Count();
    unsigned int const common = std::min(replaced, given);
    // Slots present on both sides are overwritten, and only the surplus is inserted or removed.
    // With 2 zones replaced by 5, two are overwritten and three inserted.
    for (unsigned int index = 0; index < common; ++index)
        mZones[first + index] = source[index];
    if (given > replaced)
        mZones.Insert(first + replaced, ATArrayRange<QVTrackZone>(source.mZones, replaced, given - replaced));
    else if (replaced > given)
        mZones.Remove(first + given, replaced - given);
    QuickUpdateZonesLocalTime(first);
    return kQVTrackZoneEditChanged;
}

// Cuts the interval out and closes the gap, so later zones move earlier. The interval is clipped
// to the track first, and one that misses it is refused through the null interval.
int QVTrackZoneArray::DeleteZones(AKTimeIntv intv)
{
    AKTimeIntv const track = GetTimeIntv();
    AKTimeIntv clipped = {std::max(intv.beg, track.beg), std::min(intv.end, track.end)};
    if (!(clipped.beg <= clipped.end))
        clipped = kAKNullTimeIntv;
    unsigned int first = 0;
    unsigned int last = 0;
    if (SeparateZones(clipped, &first, &last, false) == kQVTrackZoneEditRefused)
        return kQVTrackZoneEditRefused;
    mZones.Remove(first, last - first + 1);
    QuickUpdateZonesLocalTime(first);
    return kQVTrackZoneEditChanged;
}

// Turns the interval into one silence, reusing the slot of its first zone. Unlike DeleteZones it
// leaves later zones at their times, and with allowExtend it may lengthen the track.
int QVTrackZoneArray::EraseZones(AKTimeIntv intv, bool allowExtend)
{
    unsigned int first = 0;
    unsigned int last = 0;
    if (SeparateZones(intv, &first, &last, allowExtend) == kQVTrackZoneEditRefused)
        return kQVTrackZoneEditRefused;
    // The separated extent, so that what follows keeps its time exactly.
    double const length = mZones[last].GetLocalTimeIntv().end - mZones[first].GetLocalTimeIntv().beg;
    mZones[first] = QVTrackZone::MakeSilence(length);
    mZones.Remove(first + 1, last - first);
    QuickUpdateZonesLocalTime(first);
    return kQVTrackZoneEditChanged;
}

// A negative coefficient reverses the list as well as each zone, so the track plays backwards as a
// whole. Applied twice, it restores the order.
void QVTrackZoneArray::ScaleAll(double coefficient)
{
    for (QVTrackZone& zone : mZones)
        zone.SetScale(zone.GetScale() * coefficient);
    if (coefficient < 0.0)
        std::reverse(mZones.begin(), mZones.end());
    QuickUpdateZonesLocalTime(0);
}

void QVTrackZoneArray::AppendSilence(double duration)
{
    mZones.Push(QVTrackZone::MakeSilence(duration));
    QuickUpdateZonesLocalTime(mZones.Count() - 1);
}

// --- Derived times ---

double QVTrackZoneArray::QuickUpdateZonesLocalTime(unsigned int from)
{
    unsigned int const count = mZones.Count();
    // Nothing to time, as after deleting the tail of the track. The 0 returned here is not the
    // track's end.
    if (from >= count)
        return 0.0;
    // Resumes from the stored end of the zone before, so the zones before from must already have
    // current times.
    double time = from == 0 ? 0.0 : mZones[from - 1].GetLocalTimeIntv().end;
    for (unsigned int index = from; index < count; ++index) {
        QVTrackZone& zone = mZones[index];
        double const begin = time;
        time += zone.GetDuration();
        // The end of one zone and the beginning of the next are the same double, so no gap or
        // overlap from rounding can appear between them. The outer interval is left to
        // UpdateZonesLocalTime.
        zone.SetLocalTimeIntv({begin, time});
    }
    return time;
}

// A negative own fade stands for the shared preference, while 0 is a fade of its own.
double QVTrackZoneArray::GetZoneFadeDuration() const
{
    return mFade >= 0.0 ? mFade : QVRealTimePrefs::sShared.engineZoneFadeDuration.Get();
}

// Cleans the list, then sets local and outer intervals and finds the largest channel count.
// Returns the index it worked from. Zones before that are not examined, so from must not lie
// behind the first zone changed since the last pass. A different fade forces a start at 0, since
// each outer interval depends on it.
unsigned int QVTrackZoneArray::UpdateZonesLocalTime(double* end, unsigned int* channels, double fade, unsigned int from)
{
    // The zone before the first changed one may merge with what follows.
    unsigned int const start = fade == mPassFade ? std::min(from > 0 ? from - 1 : 0, mZones.Count()) : 0;
    mPassFade = fade;
    // Moves the zones to keep towards the start in their order, then cuts the leftover tail in one
    // go. Zones before the start are not touched.
    auto removeFromStart = [this, start](auto drop) {
        unsigned int kept = start;
        unsigned int const count = mZones.Count();
        for (unsigned int index = start; index < count; ++index) {
            if (drop(mZones[index]))
                continue;
            if (kept != index)
                mZones[kept] = mZones[index];
            ++kept;
        }
        if (kept < count)
            mZones.Remove(kept, count - kept);
    };
    // Sounds too short to keep go first, so that the silences around them
    // meet and merge.
    removeFromStart([](QVTrackZone const& zone) { return !zone.IsSilence() && zone.IsEpsilonZone(); });

    // Each run of silences becomes its first zone, as long as the whole run.
    unsigned int const count = mZones.Count();
    for (unsigned int index = start; index < count;) {
        if (!mZones[index].IsSilence()) {
            ++index;
            continue;
        }
        unsigned int const runStart = index;
        double total = 0.0;
        // The duration is read before the slot is nulled. Silences of 1 and 2 seconds become one
        // of 3 in the first slot and a null zone in the second, which the next removal drops
        // because its source has no length. A run whose total stays below the epsilon goes with
        // it.
        for (; index < count && mZones[index].IsSilence(); ++index) {
            total += mZones[index].GetDuration();
            mZones[index] = kQVNullTrackZone;
        }
        mZones[runStart] = QVTrackZone::MakeSilence(total);
    }
    removeFromStart([](QVTrackZone const& zone) { return zone.IsEpsilonZone(); });

    // The zones before the start end where the last full pass put them.
    double time = start > 0 ? mZones[start - 1].GetLocalTimeIntv().end : 0.0;
    for (unsigned int index = start; index < mZones.Count(); ++index)
        mZones[index].UpdateZoneLocalTime(&time, fade);

    // The largest channel count: the zones before the start hold the last
    // pass's largest when its zone is among them and still has it (or when
    // the last pass found none).
    auto channelsOf = [](QVTrackZone const& zone) {
        QVProvider const* const provider = zone.GetProvider();
        return provider != nullptr ? provider->GetFileInfo().channelCount : 0u;
    };
    unsigned int scanFrom = 0;
    unsigned int most = 0;
    unsigned int mostAt = kQVTrackZoneNoIndex;
    // The index test comes first, so the remembered zone is read only when it lies in the part
    // this pass left alone.
    bool const known = mPassChannelsAt == kQVTrackZoneNoIndex
                           ? mPassChannels == 0
                           : mPassChannelsAt < start && channelsOf(mZones[mPassChannelsAt]) == mPassChannels;
    if (start > 0 && known) {
        scanFrom = start;
        most = mPassChannels;
        mostAt = mPassChannelsAt;
    }
    for (unsigned int index = scanFrom; index < mZones.Count(); ++index) {
        unsigned int const zoneChannels = channelsOf(mZones[index]);
        // Only a strictly larger count replaces the holder, so the earliest zone with the maximum
        // is remembered. The earlier it lies, the more later passes can skip the scan of the
        // front.
        if (zoneChannels > most) {
            most = zoneChannels;
            mostAt = index;
        }
    }
    mPassChannels = most;
    mPassChannelsAt = mostAt;
    if (end)
        *end = time;
    if (channels)
        *channels = most;
    return start;
}

// Scans the whole list without relying on the remembered result and replaces it, so the next
// UpdateZonesLocalTime continues from these values.
unsigned int QVTrackZoneArray::RecountChannels()
{
    mPassChannels = 0;
    mPassChannelsAt = kQVTrackZoneNoIndex;
    for (unsigned int index = 0; index < mZones.Count(); ++index) {
        QVProvider const* const provider = mZones[index].GetProvider();
        unsigned int const zoneChannels = provider != nullptr ? provider->GetFileInfo().channelCount : 0u;
        if (zoneChannels > mPassChannels) {
            mPassChannels = zoneChannels;
            mPassChannelsAt = index;
        }
    }
    return mPassChannels;
}

// Makes this list equal to the other, skipping the first same zones, which the caller must know to
// be equal already. The pass results are copied as well, so an update here can resume where the
// other's would.
void QVTrackZoneArray::AssignFrom(QVTrackZoneArray const& other, unsigned int same)
{
    unsigned int const count = other.mZones.Count();
    // Limited to both counts: with 3 zones here and 8 there, a same of 5 still copies from index
    // 3.
    same = std::min(same, std::min(count, mZones.Count()));
    mZones.SetCount(count);
    for (unsigned int index = same; index < count; ++index)
        mZones[index] = other.mZones[index];
    mFade = other.mFade;
    mPassFade = other.mPassFade;
    mPassChannels = other.mPassChannels;
    mPassChannelsAt = other.mPassChannelsAt;
}

// --- Renumbering and links ---

bool QVTrackZoneArray::RenumberZonesProvID(QVProviderRenum const& renum)
{
    if (mZones.IsEmpty() || renum.IsEmpty())
        return true;
    bool allMatched = true;
    for (QVTrackZone& zone : mZones) {
        // Silence names no sound: nothing to renumber.
        if (zone.IsSilence())
            continue;
        QVProviderID id = zone.GetProviderID();
        // An ID without a match makes the answer false, but the remaining zones are still
        // renumbered.
        if (!renum.MatchID(&id))
            allMatched = false;
        // The old link belongs to the old ID, so it is dropped until RelinkZonesProviders looks up
        // the new one.
        if (id != zone.GetProviderID()) {
            zone.SetProviderID(id);
            zone.SetProvider(nullptr);
        }
    }
    return allMatched;
}

// Looks up each zone's sound by ID. A sound that is not found makes the answer false only when its
// ID is at or above the next one to be given out; a lower one is left with a null link.
bool QVTrackZoneArray::RelinkZonesProviders()
{
    bool allKnown = true;
    QVProviderID const nextID = QVProvider::PeekNextID();
    for (QVTrackZone& zone : mZones) {
        QVProvider* const provider = QVProviderMgr::sShared.GetProviderByID(zone.GetProviderID());
        zone.SetProvider(provider);
        if (provider == nullptr && zone.GetProviderID() >= nextID)
            allKnown = false;
    }
    return allKnown;
}

// --- Persistent forms ---

int QVTrackZoneArray::ReadFromFile(AKFile const& file, unsigned long long maxBytes)
{
    unsigned int count = 0;
    int status = AKFileReadUInt32(file, &count);
    if (status != 0)
        return status;
    // Checked before anything is sized for it: a corrupt count fails here.
    unsigned long long const needed = static_cast<unsigned long long>(count) * kQVTrackZoneRecordSize;
    // The limit includes the 4 bytes of the count, and testing for them first keeps the
    // subtraction from wrapping. A limit of 60 leaves 56 bytes, enough for 2 records but not for
    // 3.
    if (maxBytes != kQVTrackZoneNoByteLimit && (maxBytes < 4 || needed > maxBytes - 4))
        return AKLogError(kAKErrorFileCantRead, "Can't read in file \"%s\" (%u track zones beyond their chunk)",
                          file.GetLogName(), count);
    status = AKFileCheckBytesLeft(file, needed);
    if (status != 0)
        return status;

    ATArray<QVTrackZone> zones;
    zones.SetCount(count);
    for (QVTrackZone& zone : zones) {
        status = zone.ReadFromFile(file);
        if (status != 0)
            return status;
    }
    // Replaced only after each record was read, so a failure leaves the old zones in place. The
    // new ones carry no local times yet, so a timing pass from 0 must come before searching or
    // editing.
    mZones = std::move(zones);
    return 0;
}

int QVTrackZoneArray::WriteToFile(AKFile& file) const
{
    int status = AKFileWriteUInt32(file, mZones.Count());
    // Stops at the first failing write and returns its status, which may leave a count followed by
    // fewer records.
    for (unsigned int index = 0; status == 0 && index < mZones.Count(); ++index)
        status = mZones[index].WriteToFile(file);
    return status;
}

// Takes one zone from each array element; a value that is no array gives false and changes
// nothing. Local times are not part of this form, so a timing pass must follow.
bool QVTrackZoneArray::ReadFromValue(AKValue const& value, bool convert)
{
    AKValueArray const* elements = value.GetasAKValueArray();
    if (elements == nullptr)
        return false;
    mZones.SetCount(elements->Count());
    for (unsigned int index = 0; index < elements->Count(); ++index)
        mZones[index].ReadFromValue((*elements)[index], convert);
    return true;
}

// Writes the zones in track order. That order is all that records their place, since the local
// times are derived.
void QVTrackZoneArray::WriteToValue(AKValue* value) const
{
    AKValueArray elements;
    elements.Reserve(mZones.Count());
    for (QVTrackZone const& zone : mZones) {
        AKValue element;
        zone.WriteToValue(&element);
        elements.Push(std::move(element));
    }
    value->SetasAKValueArray(std::move(elements));
}

// --- Display ---

QVDisplayZone QVTrackZoneArray::GetDisplayZone(unsigned int index, AKTimeIntv span) const
{
    QVTrackZone const& zone = mZones[index];
    QVDisplayZone display;
    display.provider = zone.GetProvider();
    // Runs from low to high even for a reversed zone, so the reversed flag is needed to know the
    // direction. A zone at [2, 6] with source [10, 12] under the span [2, 4] shows source [10, 11]
    // at scale 2 and [11, 12] at scale -2.
    display.source = zone.GetClippedSourceTimeIntvFromLocalTimeIntv(span);
    display.local = zone.GetClippedLocalTimeIntv(span);
    display.reversed = zone.IsReversed();
    return display;
}
