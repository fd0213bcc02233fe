// Initialisers of a track's content and the marker move of the document
// view; each one is one edit bracket.

#include "engine/tracks/QVObjectTrack.h"

#include "foundation/system/AKRandom.h"
#include "engine/tracks/QVObjectTrackPrefs.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"

#include <cmath>

namespace {

// Fills a track from a sound, a known provider, a zone list, a part of another track or random
// draws, and also inserts sounds and moves markers. The initialisers replace the whole content:
// they open the bracket, empty the editing copy, add zones, refresh the times and close it as
// changed. InsertSound and DoTrackMarkerMove end in LowEditEnd instead, so they can be refused at
// the time limit. ReinitWithSound asks ContainsUniqueProvider first, to leave a track alone that
// already holds just that sound.
double SoundDuration(QVProvider const* provider)
{
    return provider != nullptr ? provider->GetFileInfo().duration : 0.0;
}

// Both outputs are optional. Without a provider they are set to null and an empty name, so callers
// never keep old values.
void FillOutputs(QVProvider* provider, QVProvider** providerOut, AKString* nameOut)
{
    if (providerOut != nullptr)
        *providerOut = provider;
    if (nameOut != nullptr)
        *nameOut = provider != nullptr ? provider->GetShortName() : AKString();
}

// Zero counts as positive, so a product with the sign never loses its size.
double Sign(double value) { return value < 0.0 ? -1.0 : 1.0; }

}  // namespace

void QVObjectTrack::LowSetSoundZone(QVProvider* provider, QVProvider** providerOut, AKString* nameOut)
{
    // Its length is the zone's: a sound of an opened document may still
    // wait for its header.
    QVProviderMgr::sShared.DescribeNow(provider);
    TrackZonesModifyStart();
    LowEmptyEditing();
    // Without a provider the track still ends up empty, and this is published as a change.
    if (provider != nullptr) {
        QVTrackZone zone = QVTrackZone::Make(provider->GetID(), 0.0, SoundDuration(provider));
        zone.SetProvider(provider);
        mZones.Editing().Push(zone);
        LowUpdateEditing();
    }
    FillOutputs(provider, providerOut, nameOut);
    TrackZonesModifyEnd(true);
}

void QVObjectTrack::InitWithSound(AKFilePath const& path, QVProvider** provider, AKString* name)
{
    LowSetSoundZone(QVProviderMgr::sShared.RegisterProvider(path), provider, name);
}

void QVObjectTrack::InitWithProvider(QVProviderID id, QVProvider** provider, AKString* name)
{
    LowSetSoundZone(QVProviderMgr::sShared.GetProviderByID(id), provider, name);
}

void QVObjectTrack::InitWithTrackZones(QVTrackZoneArray const& zones)
{
    QVTrackZoneArray const source(zones);  // the argument may be one of the copies
    TrackZonesModifyStart();
    // This clears the editing copy, which would also wipe the argument if it were that copy; hence
    // the private source above.
    LowEmptyEditing();
    mZones.Editing() = source;
    mZones.Editing().RelinkZonesProviders();
    LowUpdateEditing();
    TrackZonesModifyEnd(true);
}

void QVObjectTrack::InitWithTrackPart(QVObjectTrack const* source, AKTimeIntv intv)
{
    // A null source leaves the track untouched, and so does the track itself, which
    // DoTrackPartExtract refuses.
    if (source != nullptr)
        source->DoTrackPartExtract(intv, this);
}

void QVObjectTrack::InitWithRandom()
{
    QVTrackZoneArray* const zones = TrackZonesModifyStart();
    LowEmptyEditing();
    double previous = 0.0;
    // Each draw hands the previous value to the generator, so the draws form one chain and their
    // order affects the result.
    auto draw = [&previous](double low, double high) {
        previous = akrand::_lowRandom(previous, low, high, 1.0);
        return previous;
    };
    // Adding 0.5 before floor rounds to the nearest whole number, giving 1 to 80 zones.
    unsigned int const count = static_cast<unsigned int>(std::floor(draw(1.0, 80.0) + 0.5));
    for (unsigned int index = 0; index < count; ++index) {
        QVProvider const* const provider = QVProviderMgr::sShared.GetProviderByRandom();
        double const duration = SoundDuration(provider);
        // Begins fall on tenths of a second and may lie outside the sound by a tenth of its
        // length: from -1 to 11 for a sound of 10 seconds.
        double const begin = std::floor(draw(-0.1 * duration, 1.1 * duration) / 0.1) * 0.1;
        // The length is cut down to tenths: a draw of 0.57 gives 0.5.
        double const end = begin + std::floor(draw(0.1, 1.1) / 0.1) * 0.1;
        double scale = std::floor(draw(1.0, 4.0) + 0.5);
        // A low draw turns the whole factor into its inverse, so 3 becomes 1/3. The next draw may
        // make it negative, which plays the zone reversed.
        if (draw(0.0, 1.0) < 0.3)
            scale = 1.0 / scale;
        if (draw(0.0, 1.0) < 0.1)
            scale = -scale;
        QVTrackZone zone = QVTrackZone::MakeDefault();
        zone.SetProviderID(provider != nullptr ? provider->GetID() : kQVNullProviderID);
        zone.SetSourceTimeIntv({begin, end});
        zone.SetScale(scale);
        zones->Push(zone);
    }
    // The zones were built from IDs only, so their provider links are set here.
    zones->RelinkZonesProviders();
    LowUpdateEditing();
    TrackZonesModifyEnd(true);
}

bool QVObjectTrack::ContainsUniqueProvider(QVProvider** provider, AKString* name, bool wholeSound) const
{
    QVTrackZoneArray const& zones = GetTrackZones();
    QVProvider* found = nullptr;
    if (zones.Count() == 1) {
        QVTrackZone const& zone = zones[0];
        found = QVProviderMgr::sShared.GetProviderByID(zone.GetProviderID());
        // The duration compared below may still wait for the sound's header.
        if (found != nullptr && wholeSound)
            QVProviderMgr::sShared.DescribeNow(found);
        // The exact comparisons fit the zone LowSetSoundZone makes: from 0, unscaled, up to the
        // sound's duration. A trimmed or scaled zone does not count as the whole sound.
        if (found != nullptr && wholeSound &&
            !(zone.GetSourceTimeIntv().beg == 0.0 && zone.GetScale() == 1.0 &&
              zone.GetSourceTimeIntv().end == SoundDuration(found)))
            found = nullptr;
    }
    FillOutputs(found, provider, name);
    return found != nullptr;
}

bool QVObjectTrack::ReinitWithSound(AKFilePath const& path, QVProvider** provider, AKString* name)
{
    QVProvider* held = nullptr;
    // Returns false when the track already holds exactly this sound. The outputs are filled all
    // the same, but no bracket is opened.
    if (ContainsUniqueProvider(&held, nullptr, true) && held != nullptr &&
        held == QVProviderMgr::sShared.GetProviderByPath(path, true)) {
        FillOutputs(held, provider, name);
        return false;
    }
    InitWithSound(path, provider, name);
    return true;
}

bool QVObjectTrack::InsertSound(AKFilePath const& path, AKTimeIntv part, double at)
{
    QVProvider* const provider = QVProviderMgr::sShared.RegisterProvider(path);
    if (provider == nullptr)
        return LowNothingDone();
    // A part of {0, 0} stands for the whole sound.
    if (part.beg == 0.0 && part.end == 0.0)
        part.end = SoundDuration(provider);
    // A negative time means append: on a track ending at 12, -1 becomes 12.
    if (at < 0.0)
        at = mTrackIntv.end;
    QVTrackZone zone = QVTrackZone::MakeSafe(provider->GetID(), part.beg, part.end - part.beg, 1.0);
    zone.SetProvider(provider);
    return DoTrackPartInsert(zone, at, 1);
}

// --- Marker move ---

bool QVObjectTrack::DoTrackMarkerMove(unsigned int marker, double time, bool bothSides, bool rescale)
{
    // Marker n is the border between zones n - 1 and n, and marker 0 cannot move. With bothSides
    // the zone after it gives or takes the time, so the later zones stay in place.
    QVTrackZoneArray* const zones = TrackZonesModifyStart();
    unsigned int const count = zones->Count();
    // The zone before the marker stretches or grows to end at the time.
    auto moveEnd = [rescale, time](QVTrackZone* zone) {
        AKTimeIntv const local = zone->GetLocalTimeIntv();
        AKTimeIntv source = zone->GetSourceTimeIntv();
        if (rescale) {
            // The new scale is the new length over the source length, with the direction kept. A
            // reversed zone starting at 2 with 4 seconds of source, moved to end at 8, gets -6 / 4
            // = -1.5.
            zone->SetScale((time - local.beg) * Sign(zone->GetScale()) / zone->GetSourceDuration());
        } else {
            // Track time is converted to source time: 3 seconds more at scale 1.5 need 2 seconds
            // more of source.
            source.end += (time - local.end) / std::fabs(zone->GetScale());
            zone->SetSourceTimeIntv(source);
        }
    };
    bool changed = false;
    if (bothSides && marker > 0 && marker < count) {
        QVTrackZone& before = (*zones)[marker - 1];
        QVTrackZone& after = (*zones)[marker];
        // Strict bounds keep both zones longer than zero. A time outside them changes nothing.
        if (before.GetLocalTimeIntv().beg < time && time < after.GetLocalTimeIntv().end) {
            AKTimeIntv const local = after.GetLocalTimeIntv();
            moveEnd(&before);
            if (rescale) {
                after.SetScale((local.end - time) * Sign(after.GetScale()) / after.GetSourceDuration());
            } else {
                AKTimeIntv source = after.GetSourceTimeIntv();
                // Moving the border from 5 to 7 at scale 2 advances the source begin by 1 second,
                // so the zone's end keeps its place.
                source.beg -= (local.beg - time) / std::fabs(after.GetScale());
                after.SetSourceTimeIntv(source);
            }
            changed = true;
        }
    } else if (marker > 0 && marker <= count && time > (*zones)[marker - 1].GetLocalTimeIntv().beg) {
        // Only the zone before the marker changes, so later zones shift with its end. The last
        // marker also comes here when bothSides is set, as no zone follows it.
        moveEnd(&(*zones)[marker - 1]);
        changed = true;
    }
    return LowEditEnd(changed);
}
