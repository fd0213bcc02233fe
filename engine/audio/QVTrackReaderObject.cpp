// Reading a track object: its live zone list is held for the audio thread
// while the block is read, so that an edit never swaps it underneath.

#include "engine/tracks/QVObjectTrack.h"
#include "engine/audio/QVTrackReader.h"

namespace {

// Reads the block of a track through `read` (given the track's reading
// source) between the lock and unlock of its live zone list; no track gives
// a silent block that is not an exact copy (or, adding, leaves the block as
// it is).
template <class Read>
bool ReadTrackLocked(QXSampleBuffer<double>* buffer, QVObjectTrack const* track, QVTrackReadCache* cache, bool* exact,
                     Read read, bool zeroWithoutTrack = true)
{
    if (track == nullptr) {
        if (exact != nullptr)
            *exact = false;
        if (buffer != nullptr && zeroWithoutTrack)
            buffer->Zeroset(kQVSampleRangeAll);
        return false;
    }
    QVTrackReadSource source;
    source.zones = track->LockTrackZonesForAudioCallback();
    source.revision = QVObjectTrack::GetLockedTrackZonesRevision(source.zones);
    source.cache = cache;
    source.zoneFade = track->GetZoneFadeDuration();
    source.gain = track->GetUserTrackGain();
    source.routeOptions = track->GetUserRouteOptions();
    source.routeOffset = track->GetUserRouteOffset();
    bool const result = read(source);
    track->UnlockTrackZonesForAudioCallback(source.zones);
    return result;
}

}  // namespace

bool QVTrackReader::GrabAudioBlockOfTrack(QXSampleBuffer<double>* buffer, QVObjectTrack const* track, AKTimeIntv intv,
                                          double speed, double pan, unsigned int* hint, bool exactAllowed, bool* exact,
                                          QVTrackReadCache* cache) const
{
    return ReadTrackLocked(buffer, track, cache, exact, [&](QVTrackReadSource const& source) {
        return GrabAudioBlockOfTrackZones(buffer, source, intv, speed, pan, hint, exactAllowed, exact);
    });
}

bool QVTrackReader::GrabAudioBlockOfTrackInLoop(QXSampleBuffer<double>* buffer, QVObjectTrack const* track,
                                                QVAudioLoopDesc const& loop, double speed, double pan,
                                                unsigned int* hint, bool exactAllowed, bool* exact,
                                                QVTrackReadCache* cache) const
{
    return ReadTrackLocked(buffer, track, cache, exact, [&](QVTrackReadSource const& source) {
        return GrabAudioBlockOfTrackZonesInLoop(buffer, source, loop, speed, pan, hint, exactAllowed, exact);
    });
}

bool QVTrackReader::AddAudioBlockOfTrack(QXSampleBuffer<double>* buffer, QXSampleBuffer<double>* spare,
                                         QVObjectTrack const* track, AKTimeIntv intv, double speed, double pan,
                                         unsigned int* hint, bool exactAllowed, bool* exact,
                                         QVTrackReadCache* cache) const
{
    return ReadTrackLocked(
        buffer, track, cache, exact,
        [&](QVTrackReadSource const& source) {
            return AddAudioBlockOfTrackZones(buffer, spare, source, intv, speed, pan, hint, exactAllowed, exact);
        },
        false);
}

bool QVTrackReader::AddAudioBlockOfTrackInLoop(QXSampleBuffer<double>* buffer, QXSampleBuffer<double>* spare,
                                               QVObjectTrack const* track, QVAudioLoopDesc const& loop, double speed,
                                               double pan, unsigned int* hint, bool exactAllowed, bool* exact,
                                               QVTrackReadCache* cache) const
{
    return ReadTrackLocked(
        buffer, track, cache, exact,
        [&](QVTrackReadSource const& source) {
            return AddAudioBlockOfTrackZonesInLoop(buffer, spare, source, loop, speed, pan, hint, exactAllowed, exact);
        },
        false);
}
