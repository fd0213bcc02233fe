/*
 * Keeps a track's level, routing and name, opens and closes the edits of its zone list, and
 * answers questions about the list that is live. A settings change is checked, stored in atomics
 * the audio thread can read, and then recorded by moving the track stamp. A zone edit works on the
 * editing copy between TrackZonesModifyStart and TrackZonesModifyEnd, which either publishes it or
 * rebuilds it from the live copy. Lists still held by readers after a publish are freed later by
 * akmIdle. The lookups, the log and the provider marks read the live copy.
 */
#include "engine/tracks/QVObjectTrack.h"

#include "tree/objects/AKClass.h"
#include "foundation/system/AKLog.h"
#include "engine/environment/QVLibBasicOptions.h"
#include "engine/environment/QVLocale.h"
#include "engine/tracks/QVObjectTrackPrefs.h"

#include <algorithm>
#include <cmath>

namespace {

// The gain below which a level is silence: that of -48 dB.
double const kGainOfVolumeMin = std::pow(10.0, 0.05 * kQVTrackVolumeMin);

char const* const kTrackWord = "Track";

}  // namespace

// The comparison is strict, so -48 dB itself gives exactly 0 and not the small gain 0.00398; 0 dB
// gives 1 and 12 dB about 3.98.
double QVTrackGainFromVolume(double volume) { return volume > kQVTrackVolumeMin ? std::pow(10.0, 0.05 * volume) : 0.0; }

double QVTrackVolumeFromGain(double gain)
{
    // The floor also keeps log10 away from 0 and negative gains. There is no upper limit here: a
    // gain of 4 gives about 12.04 dB.
    return gain > kGainOfVolumeMin ? 20.0 * std::log10(gain) : kQVTrackVolumeMin;
}

QVObjectTrack::QVObjectTrack()
    : QVObjectPoolable(kQVPoolableOptionUIOpened), mRouteMixIn(QVObjectTrackPrefs::DefaultMixFurtherIn()),
      mRouteFillOut(QVObjectTrackPrefs::DefaultFillFurtherOut())
{
    mZones.Editing().SetZoneFadeDuration(QVObjectTrackPrefs::ZoneFadeDuration());
}

QVObjectTrack::~QVObjectTrack() = default;

// --- Names and links ---

AKString QVObjectTrack::akmGetName() const { return fName.IsEmpty() ? AKString(QVLocaleGetString(kTrackWord)) : fName; }

AKString QVObjectTrack::GetFLDynamicName(bool ignoreName, bool* editable) const
{
    // Written before either return, so the caller gets the preference whichever name is chosen.
    if (editable != nullptr)
        *editable = QVObjectTrackPrefs::EditableTrackName();
    if (!ignoreName && !fName.IsEmpty())
        return fName;
    return AKString().Assignf("%s %u", QVLocaleGetString(kTrackWord), mPosition);
}

void QVObjectTrack::SynchronizeFLFastLinks(AKObject* parent, unsigned int position)
{
    // The parent is kept only after this class check, so GetFLParentSequence gives a sequence or
    // null.
    AKClass const* const sequenceClass = AKClassOfID(AKClassID("sequenc"));
    mParentSequence = parent != nullptr && parent->IsKindOf(sequenceClass) ? parent : nullptr;
    mPosition = position;
    // Comes after the two assignments because the report names the track by its position and
    // sequence.
    ReportZonesLeftOut();
}

// --- User settings ---

void QVObjectTrack::RaiseTrackStamp()
{
    ++mTrackStamp;
    // The counter must not rest on the two reserved stamp values; on reaching either it goes back
    // to the null stamp, the value a new track starts with.
    if (mTrackStamp == kAKNullStampSync || mTrackStamp == kAKUndefStampVers)
        mTrackStamp = kAKNullStampVers;
    SetModified(true);
}

// Sets both forms of the level from the volume. Limits, the change test and the stamp are left to
// the caller.
void QVObjectTrack::LowSetVolume(double volume)
{
    mVolume.store(volume, std::memory_order_relaxed);
    mGain.store(QVTrackGainFromVolume(volume), std::memory_order_relaxed);
}

bool QVObjectTrack::SetUserTrackVolume(double volume)
{
    // Refused before the clamp: a NaN would pass through it and, never being equal to itself,
    // would count as a change on every call.
    if (!std::isfinite(volume))
        return false;
    volume = std::clamp(volume, kQVTrackVolumeMin, kQVTrackVolumeMax);
    // Compared after clamping: asking for 20 dB on a track already at 12 dB changes nothing and
    // moves no stamp.
    if (volume == GetUserTrackVolume())
        return false;
    LowSetVolume(volume);
    RaiseTrackStamp();
    return true;
}

bool QVObjectTrack::SetUserTrackGain(double gain)
{
    if (!std::isfinite(gain))
        return false;
    gain = std::clamp(gain, 0.0, kQVTrackGainMax);
    if (gain == GetUserTrackGain())
        return false;
    // The gain is stored as given and the volume derived from it, so a gain of 0.002 stays 0.002
    // while the volume reads -48.
    mGain.store(gain, std::memory_order_relaxed);
    mVolume.store(QVTrackVolumeFromGain(gain), std::memory_order_relaxed);
    RaiseTrackStamp();
    return true;
}

bool QVObjectTrack::SetUserRouteMixIn(bool mixIn)
{
    if (mixIn == GetUserRouteMixIn())
        return false;
    mRouteMixIn.store(mixIn, std::memory_order_relaxed);
    RaiseTrackStamp();
    return true;
}

bool QVObjectTrack::SetUserRouteFillOut(bool fillOut)
{
    if (fillOut == GetUserRouteFillOut())
        return false;
    mRouteFillOut.store(fillOut, std::memory_order_relaxed);
    RaiseTrackStamp();
    return true;
}

bool QVObjectTrack::SetUserRouteOffset(unsigned int offset)
{
    // The offset is unsigned, so only the upper end needs a limit: 20 becomes 15.
    offset = std::min(offset, kQVTrackRouteOffsetMax);
    if (offset == GetUserRouteOffset())
        return false;
    mRouteOffset.store(offset, std::memory_order_relaxed);
    RaiseTrackStamp();
    return true;
}

double QVObjectTrack::GetZoneFadeDuration() const { return QVObjectTrackPrefs::ZoneFadeDuration(); }

void QVObjectTrack::akmIdle()
{
    // Reclaims first, then counts: idling goes on while a reader still holds a retired list, and
    // TrackZonesModifyEnd turns it on again when needed.
    mZones.Reclaim();
    if (mZones.CountRetired() == 0)
        akmSetIdling(false);
}

// --- Edit bracket ---

QVTrackZoneArray* QVObjectTrack::TrackZonesModifyStart()
{
    // While this is set, SoundsDescribed leaves the editing copy alone.
    mModifying = true;
    mEditBeyondLimit = false;
    return &mZones.Editing();
}

void QVObjectTrack::TrackZonesModifyEnd(bool commit, unsigned int same)
{
    mModifying = false;
    if (commit) {
        // The channel count is only copied after this, not computed, so mChannelCount must already
        // match the editing copy when an edit commits.
        mZones.Publish(same);
        mLiveChannelCount.store(mChannelCount, std::memory_order_relaxed);
        // A list still held by a reader waits for the tree's idle passes
        // rather than for the next edit, which may never come.
        if (mZones.CountRetired() != 0)
            akmSetIdling(true);
    } else {
        // A refused edit may have changed the editing copy half-way: the
        // next edit starts from what is live.
        mZones.Restore();
        mTrackIntv = {0.0, mZones.Live().GetEndTime()};
        // Counted again: a sound described since the live copy's pass may
        // have changed what that pass found.
        mChannelCount = mZones.Editing().RecountChannels();
        mLiveChannelCount.store(mChannelCount, std::memory_order_relaxed);
    }
}

// --- Reading side ---

bool QVObjectTrack::BSearchTrackZone(double time, unsigned int hint, unsigned int* index, bool clamp) const
{
    QVTrackZoneArray const& zones = mZones.Live();
    // Tries the caller's guess before the binary search, which helps when successive times fall in
    // the same zone. The interval is half open: with a zone from 2 to 5, time 5 is not a hit and
    // goes on to the search. A hint past the last zone is simply ignored.
    if (hint < zones.Count()) {
        AKTimeIntv const& local = zones[hint].GetLocalTimeIntv();
        if (local.beg <= time && time < local.end) {
            if (index != nullptr)
                *index = hint;
            return true;
        }
    }
    return zones.BSearchZone(time, index, clamp);
}

void QVObjectTrack::GrabActiveProviders(ATNumberArray<unsigned char, unsigned char, 0>* flags) const
{
    if (flags == nullptr || flags->Count() < 2)
        return;
    // Marks are only set, never cleared, so one array can gather the providers of several tracks.
    // IDs beyond its size are skipped.
    for (QVTrackZone const& zone : mZones.Live())
        if (zone.GetProviderID() < flags->Count())
            (*flags)[zone.GetProviderID()] = 1;
}

void QVObjectTrack::SoundsDescribed(ATNumberArray<unsigned char, unsigned char, 0> const& described)
{
    // An edit in progress counts the channels itself when it ends.
    if (mModifying)
        return;
    // Looks for a zone that names a described sound first, so that unaffected tracks skip the
    // recount.
    bool names = false;
    for (QVTrackZone const& zone : mZones.Editing())
        if (zone.GetProviderID() < described.Count() && described[zone.GetProviderID()] != 0) {
            names = true;
            break;
        }
    if (!names)
        return;
    unsigned int const channels = mZones.Editing().RecountChannels();
    if (channels == mChannelCount)
        return;
    // Not an edit: the document stays as it was, and the slates learn of it
    // with the sounds' loads (the provider manager's load stamp).
    mChannelCount = channels;
    // The audio thread's route options depend on this count: going from 8 to 9 channels turns on
    // kQVTrackRouteManyChannels without a new zone list being published.
    mLiveChannelCount.store(channels, std::memory_order_relaxed);
}

// Detail 0 prints a summary line and a rule; any other value prints the table of zones as well.
void QVObjectTrack::LogInfo(unsigned int detail) const
{
    static char const* const kRule =
        "+----------------------------------------------------------------------------------+\n";
    // The dashes match the field widths of the row format below, 8 for the first two columns and
    // 12 for the others, so change them together.
    static char const* const kTableRule =
        "+--------+--------+------------+------------+------------+------------+------------+\n";
    QVTrackZoneArray const& zones = mZones.Live();
    AKString const name = akmGetName();
    double const duration = mTrackIntv.end - mTrackIntv.beg;
    if (detail == 0) {
        AKLog("| Track \"%s\" (%u zones with %u channels of %.3lf seconds)\n", name.c_str(), zones.Count(),
              mChannelCount, duration);
        AKLog("%s", kRule);
        return;
    }
    AKLog("%s", kRule);
    AKLog("| Track #%d \"%s\" (%u zones with %u channels of %.3lf seconds)\n", NodeOwnerID(), name.c_str(),
          zones.Count(), mChannelCount, duration);
    AKLog("%s", kTableRule);
    AKLog("|  Zone  | Src.ID |  Src.Beg   |  Src.Dur   |   Scale    |  Loc.Beg   |  Loc.Dur   |\n");
    AKLog("%s", kTableRule);
    for (unsigned int index = 0; index < zones.Count(); ++index) {
        QVTrackZone const& zone = zones[index];
        // An x before the source ID marks a zone whose provider is null.
        AKLog("| %6u | %c %04u | %10.3lf | %10.3lf | %10.3lf | %10.3lf | %10.3lf |\n", index,
              zone.GetProvider() == nullptr ? 'x' : ' ', zone.GetProviderID(), zone.GetSourceTimeIntv().beg,
              zone.GetSourceDuration(), zone.GetScale(), zone.GetLocalTimeIntv().beg, zone.GetLocalDuration());
    }
    // Closes the table with the end of the last zone, under the local start column. The test is
    // needed because the count is unsigned and 0 - 1 would wrap round to a huge index.
    if (!zones.IsEmpty())
        AKLog("|        |        |            |            |            | %10.3lf |            |\n",
              zones[zones.Count() - 1].GetLocalTimeIntv().end);
    AKLog("%s", kTableRule);
    AKLog("\n");
}

AKTimeIntv QVObjectTrackArray_GetUnionTimeIntv(ATObjectArray<QVObjectTrack> const& tracks)
{
    AKTimeIntv result = kAKNullTimeIntv;
    // Only the ends are compared, and null entries are skipped: tracks ending at 4 and 7.5 seconds
    // give an end of 7.5.
    for (QVObjectTrack const* track : tracks)
        if (track != nullptr)
            result.end = std::max(result.end, track->GetTrackTimeIntv().end);
    return result;
}
