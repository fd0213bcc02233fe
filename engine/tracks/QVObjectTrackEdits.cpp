// The content edits of a track, each one edit bracket on the editing copy.

#include "engine/tracks/QVObjectTrack.h"

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKUserNotices.h"
#include "engine/objects/QVPlayableConstants.h"
#include "engine/tracks/QVObjectTrackPrefs.h"

#include <cmath>

namespace {

// Changes the zones of a track inside an edit bracket: TrackZonesModifyStart hands out the editing
// copy, an operation of the zone array works on it, and LowEditEnd refreshes the times, tests the
// time limits and closes the bracket. Insertions and replacements first bring their source into a
// zone array, then share LowInsert or LowReplace. The range tests rely on mTrackIntv, which
// LowUpdateEditing and LowEmptyEditing keep in step with the editing copy. Extractions only read
// this track and write to another track or a plain array. Content read from storage goes through
// LowKeepPlayableEditing, which drops unplayable zones instead of refusing everything.
bool IsChanged(int status) { return status == kQVTrackZoneEditChanged; }

// Written so that NaN fails too.
bool IsWithinFar(double value) { return value >= -kQVPlayableTimeFar && value <= kQVPlayableTimeFar; }

}  // namespace

// With the preference on, every range passes, even a reversed one, so callers test beg < end
// themselves. With it off, both bounds are inclusive: on a track {0, 10} the range {4, 10} passes
// and {4, 10.5} does not.
bool QVObjectTrack::IsInside(AKTimeIntv intv) const
{
    return QVObjectTrackPrefs::TreatExtraIntv() || (intv.beg >= mTrackIntv.beg && intv.end <= mTrackIntv.end);
}

// The end itself counts as inside, so content can be inserted right behind the last zone.
bool QVObjectTrack::IsInside(double time) const
{
    return QVObjectTrackPrefs::TreatExtraIntv() || (time >= mTrackIntv.beg && time <= mTrackIntv.end);
}

// The local times are recomputed from the given zone on. The result is the index from which zones
// may differ, and LowEditEnd limits its check to those.
unsigned int QVObjectTrack::LowUpdateEditing(unsigned int from)
{
    double end = 0.0;
    unsigned int channels = 0;
    unsigned int const same =
        mZones.Editing().UpdateZonesLocalTime(&end, &channels, QVObjectTrackPrefs::ZoneFadeDuration(), from);
    mTrackIntv = {0.0, end};
    mChannelCount = channels;
    return same;
}

// Zones, interval and channel count are reset together, because the range tests read mTrackIntv
// and not the zones. The callers open the bracket first.
void QVObjectTrack::LowEmptyEditing()
{
    mZones.Editing().Clear();
    mTrackIntv = kAKNullTimeIntv;
    mChannelCount = 0;
}

bool QVObjectTrack::LowIsEditingPlayable(unsigned int from)
{
    if (!IsWithinFar(mTrackIntv.end))
        return false;
    QVTrackZoneArray const& zones = mZones.Editing();
    // A start index at or past the count skips the loop, so only the track's end is tested then.
    // With 5 zones and from = 3, zones 3 and 4 are checked.
    for (unsigned int index = from; index < zones.Count(); ++index) {
        QVTrackZone const& zone = zones[index];
        if (!IsWithinFar(zone.GetSourceTimeIntv().beg) || !IsWithinFar(zone.GetSourceTimeIntv().end) ||
            !std::isfinite(zone.GetScale()) || !IsWithinFar(zone.GetLocalTimeIntv().end))
            return false;
    }
    return true;
}

// Works in two passes: zones whose own values are out of range go first, wherever they stand, then
// the tail that would end beyond the limit once the rest is laid out.
void QVObjectTrack::LowKeepPlayableEditing()
{
    QVTrackZoneArray& zones = mZones.Editing();
    unsigned int left = 0;
    // Runs backwards so that a removal does not shift the zones still to be visited.
    for (unsigned int index = zones.Count(); index-- > 0;) {
        QVTrackZone const& zone = zones[index];
        if (!IsWithinFar(zone.GetSourceTimeIntv().beg) || !IsWithinFar(zone.GetSourceTimeIntv().end) ||
            !IsWithinFar(zone.GetScale()) || !IsWithinFar(zone.GetDuration())) {
            zones.Remove(index);
            ++left;
        }
    }
    // The next loop reads local ends, which are stale after the removals above.
    LowUpdateEditing();
    unsigned int kept = 0;
    while (kept < zones.Count() && IsWithinFar(zones[kept].GetLocalTimeIntv().end))
        ++kept;
    // Everything from the first zone that ends too late is cut. With 5 zones and kept = 3, zones 3
    // and 4 go and left grows by 2.
    if (kept < zones.Count()) {
        left += zones.Count() - kept;
        zones.Remove(kept, zones.Count() - kept);
        // The end and channel count still include the tail just cut, so they are computed again.
        LowUpdateEditing();
    }
    // Assigned, not added: a new read replaces a count still waiting to be reported. While
    // mPosition is 0 the count simply stays here.
    mZonesLeftOut = left;
    // Linked already (a re-read in place): its place is known.
    if (mPosition != 0)
        ReportZonesLeftOut();
}

void QVObjectTrack::ReportZonesLeftOut()
{
    if (mZonesLeftOut == 0)
        return;
    unsigned int const left = mZonesLeftOut;
    // Cleared before the report, so a second call for the same read returns at once.
    mZonesLeftOut = 0;
    AKString text;
    text.Appendf("The track \"%s\"", GetFLDynamicName(false, nullptr).c_str());
    if (mParentSequence != nullptr)
        text.Appendf(" of the sequence \"%s\"", mParentSequence->akmGetName().c_str());
    text.Appendf(" held %u zones with times no track can play (infinite, no number or beyond %.0lf seconds): they "
                 "were left out",
                 left, kQVPlayableTimeFar);
    AKLogWarning(kAKWarningObjectCantInit, "%s", text.c_str());
    AKUserNotices::sShared.Add(text + AKString("."));
}

// Returns whether the edit was kept. The caller passes the first zone it may have changed.
bool QVObjectTrack::LowEditEnd(bool changed, unsigned int from)
{
    unsigned int same = 0;
    // Reset at each edit, so the flag speaks of the latest one only and tells a refusal for the
    // limit from an edit that changed nothing.
    mEditBeyondLimit = false;
    if (changed) {
        same = LowUpdateEditing(from);
        // The zones the edit left as they were were checked when they came.
        if (!LowIsEditingPlayable(same)) {
            mEditBeyondLimit = true;
            // The bracket must close as unchanged, and the caller gets false, although the
            // operation itself succeeded.
            changed = false;
        }
    }
    TrackZonesModifyEnd(changed, same);
    return changed;
}

// --- Insertion and replacement ---

bool QVObjectTrack::LowInsert(QVTrackZoneArray const& source, double time, unsigned int count)
{
    QVTrackZoneArray* const zones = TrackZonesModifyStart();
    bool changed = false;
    // Zones before the first one the insertion changed keep their places.
    unsigned int from = 0;
    // The bracket is already open here, so a failed test must still reach LowEditEnd, which closes
    // it without a change.
    if (!mZones.Holds(&source) && count > 0 && !source.IsEmpty() && IsInside(time))
        changed = IsChanged(zones->InsertZones(time, source, count, QVObjectTrackPrefs::TreatExtraIntv(), &from));
    return LowEditEnd(changed, from);
}

bool QVObjectTrack::DoTrackPartInsert(QVTrackZone const& zone, double time, unsigned int count)
{
    QVTrackZoneArray source;
    source.Push(zone);
    // The caller's zone may carry only a provider ID, so the link is set on this private array
    // before the insertion.
    source.RelinkZonesProviders();
    return LowInsert(source, time, count);
}

bool QVObjectTrack::DoTrackPartInsert(QVTrackZoneArray const& zones, double time, unsigned int count)
{
    // Must be tested before the copy: the copy has another address, so the same test in LowInsert
    // would no longer recognise the track's own zones.
    if (mZones.Holds(&zones))
        return LowNothingDone();
    QVTrackZoneArray source(zones);
    source.RelinkZonesProviders();
    return LowInsert(source, time, count);
}

bool QVObjectTrack::DoTrackPartInsert(QVObjectTrack const* track, double time, unsigned int count)
{
    // A track cannot be its own source, as the edit would read the list it is changing.
    if (track == nullptr || track == this)
        return LowNothingDone();
    return LowInsert(track->GetTrackZones(), time, count);
}

bool QVObjectTrack::LowReplace(QVTrackZoneArray const& source, AKTimeIntv intv, bool keepDuration)
{
    QVTrackZoneArray* const zones = TrackZonesModifyStart();
    bool const extra = QVObjectTrackPrefs::TreatExtraIntv();
    bool changed = false;
    if (!mZones.Holds(&source) && intv.beg < intv.end && IsInside(intv)) {
        // Here the source keeps its own length, so what follows the range may shift.
        if (keepDuration) {
            changed = IsChanged(zones->ReplaceZones(intv, source, extra));
        } else {
            // Fit: the source fills exactly [a, b]; an empty one leaves silence.
            double const duration = source.GetEndTime() - source.GetBeginTime();
            int first = 0;
            int second = 0;
            if (!source.IsEmpty() && duration > 0.0) {
                // The source first goes in at its own length, then is scaled to the range.
                // Replacing [2, 4] by 3 seconds of source gives [2, 5], and the coefficient 2 / 3
                // brings it back to [2, 4].
                first = zones->ReplaceZones(intv, source, extra);
                if (first != kQVTrackZoneEditRefused)
                    second =
                        zones->ScaleZones({intv.beg, intv.beg + duration}, (intv.end - intv.beg) / duration, extra);
            } else {
                // With nothing to scale, the range is removed and a silence of the same length
                // takes its place, so later zones stay where they were.
                first = zones->DeleteZones(intv);
                if (first != kQVTrackZoneEditRefused)
                    second = zones->InsertSilent(intv.beg, intv.end - intv.beg, extra);
            }
            // A refusal of either step discards both, otherwise a half-done replacement would be
            // published. Without a refusal, one change out of the two is enough.
            changed = first != kQVTrackZoneEditRefused && second != kQVTrackZoneEditRefused &&
                      (IsChanged(first) || IsChanged(second));
        }
    }
    return LowEditEnd(changed);
}

bool QVObjectTrack::DoTrackPartReplace(QVTrackZone const& zone, AKTimeIntv intv, bool keepDuration)
{
    QVTrackZoneArray source;
    source.Push(zone);
    source.RelinkZonesProviders();
    // LowReplace measures the source by its begin and end times, so they must be computed first.
    // An insertion does not measure its source and skips this.
    source.QuickUpdateZonesLocalTime(0);
    return LowReplace(source, intv, keepDuration);
}

bool QVObjectTrack::DoTrackPartReplace(QVTrackZoneArray const& zones, AKTimeIntv intv, bool keepDuration)
{
    if (mZones.Holds(&zones))
        return LowNothingDone();
    QVTrackZoneArray source(zones);
    source.RelinkZonesProviders();
    source.QuickUpdateZonesLocalTime(0);
    return LowReplace(source, intv, keepDuration);
}

bool QVObjectTrack::DoTrackPartReplace(QVObjectTrack const* track, AKTimeIntv intv, bool keepDuration)
{
    if (track == nullptr || track == this)
        return LowNothingDone();
    return LowReplace(track->GetTrackZones(), intv, keepDuration);
}

// --- Edits of the track's own content ---

bool QVObjectTrack::DoTrackPartReset()
{
    QVTrackZoneArray* const zones = TrackZonesModifyStart();
    bool const changed = !zones->IsEmpty();
    // An empty track reports no change. LowEmptyEditing already sets interval and channels, so
    // LowEditEnd is not needed.
    if (changed)
        LowEmptyEditing();
    TrackZonesModifyEnd(changed);
    return changed;
}

bool QVObjectTrack::DoTrackPartCrop(AKTimeIntv intv, bool keepPosition)
{
    QVTrackZoneArray* const zones = TrackZonesModifyStart();
    bool changed = false;
    // The range is not clipped: unless extra intervals are allowed, one that is partly outside is
    // refused whole.
    if (intv.beg < intv.end && !zones->IsEmpty() && IsInside(intv))
        changed = IsChanged(zones->CropZones(intv, keepPosition, QVObjectTrackPrefs::TreatExtraIntv()));
    return LowEditEnd(changed);
}

bool QVObjectTrack::DoTrackPartDelete(AKTimeIntv intv)
{
    QVTrackZoneArray* const zones = TrackZonesModifyStart();
    // Clipped to the track instead of refused: on {0, 10}, [-1, 3] becomes [0, 3], while [12, 15]
    // becomes [12, 10] and fails the test below.
    AKTimeIntv const clipped = {std::fmax(intv.beg, mTrackIntv.beg), std::fmin(intv.end, mTrackIntv.end)};
    bool changed = false;
    if (clipped.beg < clipped.end && !zones->IsEmpty())
        changed = IsChanged(zones->DeleteZones(clipped));
    return LowEditEnd(changed);
}

bool QVObjectTrack::DoTrackPartErase(AKTimeIntv intv)
{
    QVTrackZoneArray* const zones = TrackZonesModifyStart();
    bool changed = false;
    if (intv.beg < intv.end && !zones->IsEmpty() && IsInside(intv))
        changed = IsChanged(zones->EraseZones(intv, QVObjectTrackPrefs::TreatExtraIntv()));
    return LowEditEnd(changed);
}

bool QVObjectTrack::DoTrackPartSilent(double time, double duration)
{
    QVTrackZoneArray* const zones = TrackZonesModifyStart();
    bool changed = false;
    // There is no test for an empty track, unlike the edits that need existing zones.
    if (duration > 0.0 && IsInside(time))
        changed = IsChanged(zones->InsertSilent(time, duration, QVObjectTrackPrefs::TreatExtraIntv()));
    return LowEditEnd(changed);
}

bool QVObjectTrack::DoTrackPartScale(AKTimeIntv intv, double coefficient)
{
    QVTrackZoneArray* const zones = TrackZonesModifyStart();
    bool changed = false;
    // A coefficient near 0 would shrink the range to nothing and one near 1 would change nothing.
    // A negative one reverses, and -1 passes because its distance from 1 is 2.
    if (intv.beg < intv.end && !zones->IsEmpty() && IsInside(intv) && std::fabs(coefficient) > 1e-6 &&
        std::fabs(1.0 - coefficient) > 1e-6)
        changed = IsChanged(zones->ScaleZones(intv, coefficient, QVObjectTrackPrefs::TreatExtraIntv()));
    return LowEditEnd(changed);
}

bool QVObjectTrack::DoTrackPartReverse(AKTimeIntv intv) { return DoTrackPartScale(intv, -1.0); }

bool QVObjectTrack::DoTrackPartMove(AKTimeIntv intv, double time)
{
    QVTrackZoneArray* const zones = TrackZonesModifyStart();
    bool const extra = QVObjectTrackPrefs::TreatExtraIntv();
    bool changed = false;
    // The time must lie strictly outside the range, since at either edge or within it the part
    // would stay where it is.
    if (intv.beg < intv.end && !zones->IsEmpty() && IsInside(intv) && IsInside(time) &&
        (intv.beg > time || time > intv.end)) {
        QVTrackZoneArray part;
        if (zones->ExtractZones(intv, &part, extra) != kQVTrackZoneEditRefused) {
            int first = 0;
            int last = 0;
            // Deleting first is right here, because the removal happens after the target time and
            // does not shift it.
            if (intv.beg > time) {
                first = zones->DeleteZones(intv);
                last = first == kQVTrackZoneEditRefused ? first : zones->InsertZones(time, part, 1, extra);
            } else {
                // The part goes after itself: insert first, then delete.
                first = zones->InsertZones(time, part, 1, extra);
                // Moving [1, 3] to 8 puts a copy at [8, 10], and the deletion then shifts it to
                // [6, 8]. Deleting first would make 8 mean a later place in the content.
                last = first == kQVTrackZoneEditRefused ? first : zones->DeleteZones(intv);
            }
            // Testing last is enough, as it takes over a refusal of the first step.
            changed = last != kQVTrackZoneEditRefused && (IsChanged(first) || IsChanged(last));
        }
    }
    return LowEditEnd(changed);
}

bool QVObjectTrack::DoTrackPartRepeat(AKTimeIntv intv, double time, unsigned int count, double coefficient,
                                      bool cumulative)
{
    QVTrackZoneArray* const zones = TrackZonesModifyStart();
    bool const extra = QVObjectTrackPrefs::TreatExtraIntv();
    bool changed = false;
    if (intv.beg < intv.end && count > 0 && !zones->IsEmpty() && IsInside(intv) && IsInside(time)) {
        // The part is copied out before the insertion alters the list, so the time may fall inside
        // the repeated range, unlike in a move.
        QVTrackZoneArray part;
        if (zones->ExtractZones(intv, &part, extra) != kQVTrackZoneEditRefused)
            changed = IsChanged(zones->InsertZonesScaled(time, part, count, coefficient, cumulative, extra));
    }
    return LowEditEnd(changed);
}

// --- Extractions ---

void QVObjectTrack::DoTrackPartExtract(AKTimeIntv intv, QVObjectTrack* destination) const
{
    if (destination == nullptr || destination == this)
        return;
    QVTrackZoneArray* const zones = destination->TrackZonesModifyStart();
    // Emptied before the range is tested, so an invalid range leaves an empty destination. That is
    // why the bracket below closes as changed in any case.
    destination->LowEmptyEditing();
    if (intv.beg < intv.end && IsInside(intv) &&
        GetTrackZones().ExtractZones(intv, zones, QVObjectTrackPrefs::TreatExtraIntv()) != kQVTrackZoneEditRefused) {
        zones->RelinkZonesProviders();
        destination->LowUpdateEditing();
    }
    destination->TrackZonesModifyEnd(true);
}

void QVObjectTrack::DoTrackPartExtract(AKTimeIntv intv, QVTrackZoneArray* destination) const
{
    // The track's own copies are refused because this form writes without a bracket.
    if (destination == nullptr || mZones.Holds(destination))
        return;
    destination->Clear();
    if (intv.beg < intv.end && IsInside(intv) &&
        GetTrackZones().ExtractZones(intv, destination, QVObjectTrackPrefs::TreatExtraIntv()) !=
            kQVTrackZoneEditRefused)
        destination->UpdateZonesLocalTime(nullptr, nullptr, QVObjectTrackPrefs::ZoneFadeDuration());
}
