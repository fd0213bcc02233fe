// The persistent forms of a track, after the poolable's part: its state
// (level and routing) and its zones.

#include "engine/tracks/QVObjectTrack.h"

#include "engine/objects/QVKeptValueTable.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValueTyped.h"
#include "engine/tracks/QVObjectTrackPrefs.h"
#include "engine/objects/QVPoolableMidiStore.h"
#include "foundation/files/AKFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

char const* const kKey_State = "State";
char const* const kKey_Volume = "Volume";
char const* const kKey_RouteMixIn = "RouteMixIn";
char const* const kKey_RouteFillOut = "RouteFillOut";
char const* const kKey_RouteOffset = "RouteOffset";
char const* const kKey_Zones = "Zones";

// Level and routing are values that no command records: they change through
// the track's controls only (faders, OSC, MIDI, scripts). Re-read in place by
// the history (undo and redo of a revision), the track keeps them as they
// are now and takes its zones from the step. No command sets them on purpose.
QVKeptValueRow<QVObjectTrack> const kTrackKeptRows[] = {
    {kKey_Volume, [](QVObjectTrack const& t) { return AKValueSetasFloat64(t.GetUserTrackVolume()); }, nullptr, true,
     false},
    {kKey_RouteMixIn, [](QVObjectTrack const& t) { return AKValueSetasBool(t.GetUserRouteMixIn()); }, nullptr, true,
     false},
    {kKey_RouteFillOut, [](QVObjectTrack const& t) { return AKValueSetasBool(t.GetUserRouteFillOut()); }, nullptr, true,
     false},
    {kKey_RouteOffset, [](QVObjectTrack const& t) { return AKValueSetasUInt(t.GetUserRouteOffset()); }, nullptr, true,
     false},
};

QVKeptValueTable<QVObjectTrack> const kTrackKeptValues(kTrackKeptRows);

QVObjectTrack::ProviderRenumOfContext sProviderRenumOfContext = nullptr;

double ClampedVolume(double volume)
{
    return std::isnan(volume) ? 0.0 : std::clamp(volume, kQVTrackVolumeMin, kQVTrackVolumeMax);
}

// The poolable's MIDI chunk before the volume is optional and recognised by
// its signature, so a volume whose first four bytes in the file spell that
// signature would be read back as a chunk. Such a volume is written one unit
// in the last place nearer zero, far below anything audible.
double VolumeForFile(double volume, unsigned int endianness)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &volume, sizeof(bits));
    uint32_t const lead =
        endianness == kAKFileEndianLittle ? static_cast<uint32_t>(bits) : static_cast<uint32_t>(bits >> 32);
    uint32_t const signature = endianness == kAKFileEndianLittle ? __builtin_bswap32(kQVMidiPatcherChunkSignature)
                                                                 : kQVMidiPatcherChunkSignature;
    return lead == signature ? std::nextafter(volume, 0.0) : volume;
}

}  // namespace

QVKeptValueTable<QVObjectTrack> const& QVObjectTrack::KeptValueTable() { return kTrackKeptValues; }

void QVObjectTrack::SetProviderRenumOfContext(ProviderRenumOfContext function) { sProviderRenumOfContext = function; }

void QVObjectTrack::LowRenumberEditing()
{
    QVProviderRenum const* const renum =
        sProviderRenumOfContext != nullptr && GetContext() != nullptr ? sProviderRenumOfContext(GetContext()) : nullptr;
    // Silence names no sound and is never counted as a mismatch.
    if (renum != nullptr && !mZones.Editing().RenumberZonesProvID(*renum))
        AKLogWarning(kQVWarningTrackZoneInvalidProviderIDs,
                     "Invalids linked provider-IDs in track-zones while renumbering");
}

// --- Dictionary form ---

int QVObjectTrack::akmInitFromDictionary(AKDictionary const& dictionary, AKReadKind kind)
{
    int status = QVObjectPoolable::akmInitFromDictionary(dictionary, kind);
    if (status != 0)
        return status;
    AKDictionary const& state = AKValueGetasAKDictionary(dictionary.GetValue(kKey_State));
    if (!state.IsEmpty()) {
        double volume = GetUserTrackVolume();
        if (AKValueGetasFloat64(state.GetValue(kKey_Volume), &volume, false))
            LowSetVolume(ClampedVolume(volume));
        bool flag = false;
        if (AKValueGetasBool(state.GetValue(kKey_RouteMixIn), &flag, false))
            mRouteMixIn.store(flag, std::memory_order_relaxed);
        if (AKValueGetasBool(state.GetValue(kKey_RouteFillOut), &flag, false))
            mRouteFillOut.store(flag, std::memory_order_relaxed);
        unsigned int offset = 0;
        if (AKValueGetasUInt(state.GetValue(kKey_RouteOffset), &offset, false))
            mRouteOffset.store(std::min(offset, kQVTrackRouteOffsetMax), std::memory_order_relaxed);
    }
    AKValue const& zonesValue = dictionary.GetValue(kKey_Zones);
    if (!zonesValue.IsEmpty()) {
        QVTrackZoneArray* const zones = TrackZonesModifyStart();
        bool const read = zones->ReadFromValue(zonesValue, false);
        if (read) {
            LowRenumberEditing();
            zones->RelinkZonesProviders();
            LowKeepPlayableEditing();
        }
        TrackZonesModifyEnd(read);
    }
    return 0;
}

int QVObjectTrack::akmWriteToDictionary(AKDictionary& dictionary) const
{
    int status = QVObjectPoolable::akmWriteToDictionary(dictionary);
    if (status != 0)
        return status;
    AKDictionary state;
    state.SetValue(kKey_Volume, AKValueSetasFloat64(GetUserTrackVolume()));
    state.SetValue(kKey_RouteMixIn, AKValueSetasBool(GetUserRouteMixIn()));
    state.SetValue(kKey_RouteFillOut, AKValueSetasBool(GetUserRouteFillOut()));
    state.SetValue(kKey_RouteOffset, AKValueSetasUInt(GetUserRouteOffset()));
    status = dictionary.SetValue(kKey_State, AKValueSetasAKDictionary(std::move(state)));
    if (status == 0) {
        AKValue zones;
        GetTrackZones().WriteToValue(&zones);
        status = dictionary.SetValue(kKey_Zones, std::move(zones));
    }
    return status;
}

// --- Binary form ---

int QVObjectTrack::akmInitFromFile(AKFile const& file, AKReadKind kind)
{
    int status = QVObjectPoolable::akmInitFromFile(file, kind);
    if (status != 0)
        return status;
    double volume = 0.0;
    bool mixIn = false;
    bool fillOut = false;
    unsigned char reserved[2] = {};
    unsigned int offset = 0;
    status = AKFileReadFloat64(file, &volume);
    if (status == 0)
        status = AKFileReadBool(file, &mixIn);
    if (status == 0)
        status = AKFileReadBool(file, &fillOut);
    if (status == 0)
        status = AKFileRead(file, reserved, sizeof(reserved));
    if (status == 0)
        status = AKFileReadUInt32(file, &offset);
    if (status != 0)
        return status;
    if (kTrackKeptValues.Takes(kKey_Volume, kind))
        LowSetVolume(ClampedVolume(volume));
    if (kTrackKeptValues.Takes(kKey_RouteMixIn, kind))
        mRouteMixIn.store(mixIn, std::memory_order_relaxed);
    if (kTrackKeptValues.Takes(kKey_RouteFillOut, kind))
        mRouteFillOut.store(fillOut, std::memory_order_relaxed);
    if (kTrackKeptValues.Takes(kKey_RouteOffset, kind))
        mRouteOffset.store(std::min(offset, kQVTrackRouteOffsetMax), std::memory_order_relaxed);
    // The zone count is checked against the bytes left before anything is
    // sized for it; a failed read leaves the zones as they were.
    QVTrackZoneArray* const zones = TrackZonesModifyStart();
    status = zones->ReadFromFile(file);
    if (status == 0) {
        LowRenumberEditing();
        zones->RelinkZonesProviders();
        LowKeepPlayableEditing();
    }
    TrackZonesModifyEnd(status == 0);
    return status;
}

int QVObjectTrack::akmWriteToFile(AKFile& file) const
{
    int status = QVObjectPoolable::akmWriteToFile(file);
    if (status == 0)
        status = AKFileWriteFloat64(file, VolumeForFile(GetUserTrackVolume(), file.GetEndianness()));
    if (status == 0)
        status = AKFileWriteBool(file, GetUserRouteMixIn());
    if (status == 0)
        status = AKFileWriteBool(file, GetUserRouteFillOut());
    if (status == 0)
        status = AKFileWriteUInt8(file, 0);
    if (status == 0)
        status = AKFileWriteUInt8(file, 0);
    if (status == 0)
        status = AKFileWriteUInt32(file, GetUserRouteOffset());
    if (status == 0)
        status = GetTrackZones().WriteToFile(file);
    return status;
}
