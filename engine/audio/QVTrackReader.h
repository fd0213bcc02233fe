#pragma once

// QVTrackReader: renders what tracks contribute to a single player's block.
// For a stretch of a track's timeline the zone description finds the zones
// that meet it, which part of the block each fills and where its edge fades
// lie; each zone's sound is then copied exactly (ratio +-1, when allowed) or
// read through the windowed-sinc resampler, faded at the zone edges and
// spread over the device channels with the track's pan, routing and gain.
//
// Every buffer, the gain matrix and the zone description come from the
// document's working memory: reading a block allocates, locks and waits for
// nothing (audio thread, or a bounce worker for a private document).

#include "foundation/system/AKTimeIntv.h"
#include "engine/audio/QVAudioSector.h"
#include "engine/audio/QVPlainTrackRead.h"
#include "engine/audio/QVTrackReadCache.h"
#include "audio/buffers/QVSampleRange.h"
#include "audio/buffers/QXSampleBuffer.h"
#include "audio/providers/QVProviderReaders.h"
#include "audio/providers/QVProviderSound.h"

#include <algorithm>
#include <cstring>
#include <optional>

class QVAudioMemory;
class QVGainMatrix;
class QVObjectTrack;
class QVProvider;
class QVProviderFrameReader;
class QVTrackZoneArray;

// What the reader needs of one track for a block.
struct QVTrackReadSource {
    // The zones to read (the track's live copy while locked); null reads nothing.
    QVTrackZoneArray const* zones = nullptr;
    // The revision of those zones (0: not known) and what the reads of the
    // track keep between blocks (may be null).
    unsigned long long revision = 0;
    QVTrackReadCache* cache = nullptr;
    // The fade the zones' outer windows were laid out with; below 0: the array's own.
    double zoneFade = -1.0;
    // Linear gain of the track.
    double gain = 1.0;
    // Route options (bit 0 fill further out, bit 1 mix further in; the other
    // bits do not shape the routing) and the first output channel.
    unsigned int routeOptions = 0;
    unsigned int routeOffset = 0;
};

// One bit per track of a player whose block was an exact copy of its sound;
// tracks from the 64th on play but have no bit.
constexpr unsigned int kQVTrackExactMaskBitCount = 64;

inline void QVTrackExactMaskSet(unsigned long long* mask, unsigned int track)
{
    if (mask != nullptr && track < kQVTrackExactMaskBitCount)
        *mask |= 1ull << track;
}

class QVTrackReader
{
public:
    explicit QVTrackReader(QVAudioMemory const& memory) : mMemory(memory) {}

    QVTrackReader(QVTrackReader const&) = delete;
    QVTrackReader& operator=(QVTrackReader const&) = delete;

    // A read section of the sounds that the caller holds open across the
    // reads to come (one for a whole block), or null: each read then opens
    // its own.
    void SetReadSection(QVProviderReaders::Scope const* section) { mSection = section; }

    // The resampler quality of this reader's reads (1 to 15, see
    // QVResampleFrameReader.h); 0, the default, takes the memory's for its document.
    void SetResamplingQuality(unsigned int quality) { mQuality = quality; }
    unsigned int GetResamplingQuality() const;

    // The zones meeting [a, b] (a <= b) of the track's timeline, one sector
    // each in order (zones without a sound give none). The hint carries the
    // zone found last from block to block; it is updated.
    static void ComputeZoneDesc(QVAudioZoneDesc* desc, QVTrackZoneArray const& zones, double fade, AKTimeIntv intv,
                                unsigned int* hint);
    // The same for a track's source over [min, max] of intv, taken from the
    // source's cache when the stretch lies in its quiet span; the cache
    // keeps the span of a lone zone found without a fade.
    static void ComputeZoneDesc(QVAudioZoneDesc* desc, QVTrackReadSource const& source, AKTimeIntv intv,
                                unsigned int* hint);
    // The zone the source's cache holds when [min, max] of intv lies in its
    // quiet span: the stretch's description is then that zone's one full
    // sector without fades, over the whole stretch. False otherwise.
    // Inline: every read of a track asks it first.
    static bool FindQuietZone(QVTrackReadSource const& source, AKTimeIntv intv, unsigned int* zone)
    {
        QVTrackReadCache const* const cache = source.cache;
        if (cache == nullptr || source.zones == nullptr || source.revision == 0 || cache->revision != source.revision ||
            !(cache->fade == source.zoneFade))
            return false;
        double const a = std::min(intv.beg, intv.end);
        double const b = std::max(intv.beg, intv.end);
        if (!(a < b && a >= cache->quietBeg && b <= cache->quietEnd))
            return false;
        *zone = cache->zone;
        return true;
    }

    // Renders the track over the buffer's working range, which covers
    // [intv.beg, intv.end] of the player's timeline (end below beg when the
    // player runs backwards: the block is then reversed). Speed is the
    // player's, pan -1 to +1. The buffer is zeroed first. True when some
    // zone rendered; `exact` (may be null) tells whether the last zone read
    // was an exact copy. More than one zone needs the memory's 16-channel
    // buffer and its gain matrix sized for the buffer's channels.
    bool GrabAudioBlockOfTrackZones(QXSampleBuffer<double>* buffer, QVTrackReadSource const& source, AKTimeIntv intv,
                                    double speed, double pan, unsigned int* hint, bool exactAllowed, bool* exact) const;
    // The same for a track object: its live zones are read between its
    // audio lock and unlock, with its gain, routing and zone fade; `cache`
    // (may be null) keeps what this player's reads of the track find from
    // one block to the next.
    bool GrabAudioBlockOfTrack(QXSampleBuffer<double>* buffer, QVObjectTrack const* track, AKTimeIntv intv,
                               double speed, double pan, unsigned int* hint, bool exactAllowed, bool* exact,
                               QVTrackReadCache* cache = nullptr) const;

    // Several tracks summed into the buffer (a buffer of the working memory:
    // the second and later tracks go through a lent copy of it). Returns how
    // many rendered; bit i of the mask (may be null) is set when track i was
    // an exact copy, for i below 64. `hints` holds one hint per track.
    unsigned int GrabAudioBlockOfTracks(QXSampleBuffer<double>* buffer, QVTrackReadSource const* sources,
                                        unsigned int count, AKTimeIntv intv, double speed, double pan,
                                        unsigned int* hints, bool exactAllowed, unsigned long long* exactMask) const;

    // Adds what the track contributes over the buffer's working range into
    // the buffer: the same, to the bit, as rendering it into `spare` (a
    // buffer lent like this one) and adding that. A lone zone over the
    // whole block without edge fades, routed as it stands and read forwards
    // is added straight from its sound, converted (and resampled) on the
    // way; anything else goes through `spare`. True when some zone rendered;
    // nothing is added otherwise.
    bool AddAudioBlockOfTrackZones(QXSampleBuffer<double>* buffer, QXSampleBuffer<double>* spare,
                                   QVTrackReadSource const& source, AKTimeIntv intv, double speed, double pan,
                                   unsigned int* hint, bool exactAllowed, bool* exact) const;
    bool AddAudioBlockOfTrack(QXSampleBuffer<double>* buffer, QXSampleBuffer<double>* spare, QVObjectTrack const* track,
                              AKTimeIntv intv, double speed, double pan, unsigned int* hint, bool exactAllowed,
                              bool* exact, QVTrackReadCache* cache = nullptr) const;

    // The passes of a looping player through its loop window [W0, W1] in a
    // block of duration dt from player time t: one sector per pass, each
    // widened by half the fade (min(fade, window)) at both ends and cross-
    // faded with the next one at the loop point. The window moves with the
    // parent at parentSpeed; the player runs at speed. False only when the
    // window is shorter than kQVEngineSpanDurMin; a pass shorter than
    // kQVEngineLoopWindowDurMin (0.0005 s) gives no sector (silence).
    static bool ComputeLoopDesc(QVAudioLoopDesc* desc, AKTimeIntv window, double fade, double time, double dt,
                                double parentSpeed, double speed);

    // The track read pass by pass along the loop description, each pass
    // faded at its ends; several passes go through a lent copy of the
    // buffer. True when some pass rendered.
    bool GrabAudioBlockOfTrackZonesInLoop(QXSampleBuffer<double>* buffer, QVTrackReadSource const& source,
                                          QVAudioLoopDesc const& loop, double speed, double pan, unsigned int* hint,
                                          bool exactAllowed, bool* exact) const;
    bool GrabAudioBlockOfTrackInLoop(QXSampleBuffer<double>* buffer, QVObjectTrack const* track,
                                     QVAudioLoopDesc const& loop, double speed, double pan, unsigned int* hint,
                                     bool exactAllowed, bool* exact, QVTrackReadCache* cache = nullptr) const;
    // The same added into the buffer, as AddAudioBlockOfTrackZones does: a
    // lone pass over the whole block without fades is added straight from
    // the sound, anything else goes through `spare`.
    bool AddAudioBlockOfTrackZonesInLoop(QXSampleBuffer<double>* buffer, QXSampleBuffer<double>* spare,
                                         QVTrackReadSource const& source, QVAudioLoopDesc const& loop, double speed,
                                         double pan, unsigned int* hint, bool exactAllowed, bool* exact) const;
    bool AddAudioBlockOfTrackInLoop(QXSampleBuffer<double>* buffer, QXSampleBuffer<double>* spare,
                                    QVObjectTrack const* track, QVAudioLoopDesc const& loop, double speed, double pan,
                                    unsigned int* hint, bool exactAllowed, bool* exact,
                                    QVTrackReadCache* cache = nullptr) const;

    // The overlap step of a single player: the block takes the first frames
    // of the extended mix; with apply (the player sounded in the previous
    // block) and a start that differs from the kept overlap by more than
    // kQVEngineOlapsysGapTolerance (1e-4), the kept overlap is cross-faded into the
    // block's first frames. The extended mix's extra frames are then kept in
    // the overlap for the next block. True when a discontinuity was smoothed.
    static bool LowDispatchExtBufferAndAppyOlapsys(QXSampleBuffer<double> const& extended,
                                                   QXSampleBuffer<double>* block, QXSampleBuffer<double>* overlap,
                                                   bool apply);

    // The same overlap step on the extended mix itself, for a caller that
    // takes its first blockFrames frames as the block: they are smoothed in
    // place, to the same bits the block would get, and the extra frames kept.
    static bool LowApplyOlapsysInPlace(QXSampleBuffer<double>* extended, unsigned long long blockFrames,
                                       QXSampleBuffer<double>* overlap, bool apply);

    // The overlap step of a block that continued the kept overlap frame for
    // frame and left its first frames (as many as the overlap holds, no more
    // than the block's) unwritten in the extended mix: the block takes them
    // from the overlap and the rest from the extended mix, then the extra
    // frames are kept. Nothing to smooth. False when the block, the overlap
    // or the extended mix do not have the same channels or the frames to do so.
    static bool LowDispatchContinuedExtBuffer(QXSampleBuffer<double> const& extended, QXSampleBuffer<double>* block,
                                              QXSampleBuffer<double>* overlap);

    // Whether the track's read over intv (forwards, the pass of a loop
    // included) into a block like `buffer` is plain (QVPlainTrackRead), as
    // GrabAudioBlockOfTrackZones (`writes`) or AddAudioBlockOfTrackZones
    // would make it: the same zone search, which moves the hint and the
    // cache as theirs does, the same routing, ratio and position. When it
    // is, `read` gets its sound, gain, channels and either its start (a
    // copy) or its ratio, origin, phase and quality (resampled, from the
    // read's frame 0). Needs the read section of the block
    // (SetReadSection): the sound is read later in it.
    // `frames` (may be null) keeps the frame reader of the planned sound
    // for the render that follows (RenderPlainRead with it).
    bool PlanPlainRead(QVTrackReadSource const& source, AKTimeIntv intv, double speed, double pan, unsigned int* hint,
                       bool exactAllowed, QXSampleBuffer<double> const& buffer, bool writes, QVPlainTrackRead* read,
                       std::optional<QVProviderFrameReader>* frames = nullptr) const;
    // A planned resampled read carried on from `kept`, the read of the
    // previous block, when it reads the same sound at the same ratio and
    // quality and the kept read, `frames` frames further on, stands within
    // kQVPlainResampledDriftMax of the planned position: `read` then takes
    // the kept origin and phase from the kept read's next frame, and true.
    static bool CarryPlainRead(QVPlainTrackRead const& kept, QVPlainTrackRead* read, unsigned long long frames);
    // Frames [from, to) of a planned plain read, written into the buffer
    // (then scaled by the gain) or added into it: those frames of the
    // buffer get the bits the whole read gives them.
    void RenderPlainRead(QXSampleBuffer<double>* buffer, QVPlainTrackRead const& read, unsigned long long from,
                         unsigned long long to) const;
    // The same through the frame reader its plan kept.
    void RenderPlainRead(QXSampleBuffer<double>* buffer, QVPlainTrackRead const& read, unsigned long long from,
                         unsigned long long to, QVProviderFrameReader const& frames) const
    {
        RenderPlainReadAt(buffer, from, read, from, to, frames);
    }
    // Frames [from, to) of the read placed in the buffer from its frame
    // `at` on: a frame's bits do not depend on where it lands, so a block
    // and its overlap tail are rendered straight into two buffers.
    void RenderPlainReadAt(QXSampleBuffer<double>* buffer, unsigned long long at, QVPlainTrackRead const& read,
                           unsigned long long from, unsigned long long to, QVProviderFrameReader const& frames) const;

    // Reads the provider's sound into the buffer's working range and
    // channels: source time s (seconds) at the first frame, shifted by
    // `fraction` of a frame (-0.5 to 0.5), zone scale k (negative:
    // backwards), speed v >= 0. Exact copy when allowed and the ratio is
    // within 1e-6 of +-1, else resampled at the memory's quality or-ed with
    // `resampleFlags`. False, the buffer zeroed, when nothing could be read
    // (sound missing, range outside it, ratio beyond 64).
    bool GrabAudioBlockOfProvider(QXSampleBuffer<double>* buffer, double fraction, QVProvider const* provider,
                                  double sourceTime, double zoneScale, double speed, unsigned int resampleFlags,
                                  bool exactAllowed, bool* exact) const;

    // Adds the source's range into the destination's through a pan matrix
    // (destination channels x source channels) times the gain. False when
    // the matrix cannot be had or the mix refuses the shapes.
    bool ApplyRouteMultiChannels(QXSampleBuffer<double>* destination, QXSampleBuffer<double> const& source,
                                 QVSampleRange const& range, unsigned int routeOptions, unsigned int routeOffset,
                                 double pan, double gain) const;

private:
    // Whether routing through the matrix leaves the zone's channels as they are.
    static bool RoutesAsItStands(QVGainMatrix const& matrix);
    // The same for the matrix a zone of `channels` channels would be routed
    // through onto as many outputs; remembered for the last arguments, as
    // the tracks of a player mostly ask the same (that answer is given
    // inline). False when no matrix can be had; the working memory's matrix
    // must not be lent.
    bool LowRoutesAsItStands(unsigned int channels, unsigned int routeOptions, unsigned int routeOffset,
                             double pan) const
    {
        RoutingAnswer const& last = mRouting;
        // Pans compare by their bits: a NaN pan is asked again like any other.
        if (last.known && last.channels == channels && last.routeOptions == routeOptions &&
            last.routeOffset == routeOffset && std::memcmp(&last.pan, &pan, sizeof pan) == 0)
            return last.direct;
        return LowAskRoutesAsItStands(channels, routeOptions, routeOffset, pan);
    }
    // The matrix worked out and the answer remembered.
    bool LowAskRoutesAsItStands(unsigned int channels, unsigned int routeOptions, unsigned int routeOffset,
                                double pan) const;
    // The provider read of GrabAudioBlockOfProvider added into the buffer
    // (times the gain unless it is near 1) straight from the sound, for a
    // sound with the buffer's channel count, one or two, read forwards or
    // resampled within the usual source room. False in `handled`, nothing
    // touched, for anything else; otherwise the result is the read's.
    bool LowAddAudioBlockOfProvider(QXSampleBuffer<double>* buffer, double fraction, QVProvider const* provider,
                                    double sourceTime, double zoneScale, double speed, double gain, bool exactAllowed,
                                    bool* exact, bool* handled) const;

    // The exact copy of GrabAudioBlockOfProvider straight from the sound, as
    // CopySampleBuffer makes it, for a sound with the buffer's channel
    // count, one or two, in a layout the frame reader writes: false, nothing
    // touched, for anything else; true with the copy's result otherwise.
    bool LowCopyFromFrames(QXSampleBuffer<double>* buffer, QVProvider const* provider, long long start,
                           bool* copied) const;
    // The sound frame a resampled read's kernel starts from, at `whole`
    // (the frame at the read's position, whichever way it goes), and its
    // phase, both snapped as the buffer's resampling snaps them.
    static long long SnapResamplingOrigin(long long whole, double* phase);
    // The resampled read of GrabAudioBlockOfProvider straight from the
    // sound, written into the buffer, for a sound with the buffer's channel
    // count, one or two: false, nothing touched, for anything else; true
    // with the read's result otherwise.
    bool LowResampleFromFrames(QXSampleBuffer<double>* buffer, QVProvider const* provider, long long whole,
                               double phase, double ratio, unsigned int quality, long long start,
                               unsigned long long total, bool* result) const;

    // The last answer of LowRoutesAsItStands and what it was asked.
    struct RoutingAnswer {
        bool known = false;
        unsigned int channels = 0;
        unsigned int routeOptions = 0;
        unsigned int routeOffset = 0;
        double pan = 0.0;
        bool direct = false;
    };

    // The channel count and rate a read takes a zone's sound at
    // (QVProvider::GetSoundShape; 0 and 0 without a provider), loaded inside
    // the caller's read section or one of its own.
    QVProviderShape ShapeOf(QVProvider const* provider) const;

    QVAudioMemory const& mMemory;
    QVProviderReaders::Scope const* mSection = nullptr;
    unsigned int mQuality = 0;
    mutable RoutingAnswer mRouting;
};
