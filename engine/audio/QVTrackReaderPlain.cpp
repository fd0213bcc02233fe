// Plain reads of a track (QVPlainTrackRead): planned with the tests of the
// reads of QVTrackReader.cpp and QVTrackReaderAdd.cpp, so that rendering a
// plan over any frames gives those frames the bits of the whole read.

#include "engine/audio/QVTrackReader.h"

#include "engine/audio/QVAudioMemory.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderFrameReader.h"
#include "audio/resampling/QVResampleFrameReader.h"
#include "audio/signal/QVSig.h"
#include "engine/tracks/QVTrackZoneArray.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// As the provider reads reckon them (QVTrackReaderProvider.cpp).
constexpr double kPlainExactRatioTolerance = 1e-6;
constexpr double kPlainPositionLimit = 4.0e18;
// Route option bits that shape the matrix: fill further out, mix further in.
constexpr unsigned int kPlainRouteMatrixFlags = 0x3;

// Whether a resampled read of the whole buffer from the sound's frame
// `whole` at `ratio` is read straight from the sound, forwards, as the
// provider reads resample when the source room holds the stretch, from
// frames that all lie inside the sound. Kept apart, like the render below.
__attribute__((noinline)) bool ResampledReadFits(QXSampleBuffer<double> const& buffer, long long whole, double ratio,
                                                 long long soundFrames, unsigned long long room)
{
    unsigned long long border = 0;
    unsigned long long needed = 0;
    unsigned long long total = 0;
    buffer.ComputeSourceFrameCountNeededToResample(ratio, &border, &needed, &total);
    long long const first = whole - static_cast<long long>(border);
    return ratio > 0.0 && total <= room && needed >= 2 && first >= 0 &&
           first <= soundFrames - static_cast<long long>(total);
}

// Frames from to from + count of a planned resampled read, written then
// scaled by the gain or added times the gain, as the provider reads
// resample. Kept apart, so that the copies' path stays as short as it was.
__attribute__((noinline)) void RenderResampledFrames(QXSampleBuffer<double>* buffer,
                                                     QVProviderFrameReader const& reader, double* const* destinations,
                                                     QVPlainTrackRead const& read, unsigned long long at,
                                                     unsigned long long from, unsigned int count)
{
    unsigned long long const frame = static_cast<unsigned long long>(read.start) + from;
    // The kernel's runs are looked at once, after the last
    // (QVProviderReadCheck): a write is read again once, else what was read
    // is silenced (an add, the frames it added to).
    for (unsigned int pass = 1;; ++pass) {
        QVSig::CopyCastResample_ShannonFramesFrom(destinations, QVProviderFrameRuns(reader), read.origin, frame, count,
                                                  read.ratio, read.phase, read.quality, !read.writes, read.gain);
        if (reader.KeepsHeader())
            break;
        if (!read.writes || pass == QVProviderReadCheck::kReadsMax ||
            !QVProviderReadCheck::MayReadAgain(*reader.GetSound())) {
            for (unsigned int c = 0; c < read.channels; ++c)
                std::memset(destinations[c], 0, count * sizeof(double));
            break;
        }
    }
    if (read.writes && !QVSig::IsUnityGain(read.gain, read.gain))
        buffer->ApplyGain(read.gain, QVSampleRangeMake(kQVSampleRangeAllChannels, at, count));
}

}  // namespace

bool QVTrackReader::PlanPlainRead(QVTrackReadSource const& source, AKTimeIntv intv, double speed, double pan,
                                  unsigned int* hint, bool exactAllowed, QXSampleBuffer<double> const& buffer,
                                  bool writes, QVPlainTrackRead* read,
                                  std::optional<QVProviderFrameReader>* frames) const
{
    // The sound is read after the plan, inside the block's read section.
    if (mSection == nullptr || source.zones == nullptr || !(intv.beg < intv.end) || buffer.IsEmpty() ||
        QVSig::IsNearZero(source.gain))
        return false;
    // One zone over the whole block, without an edge fade: the zone the
    // track's cache keeps while the block stays in its quiet span (the one
    // full sector the search gives then, over the whole block), else the
    // search's.
    unsigned int index = 0;
    double localBeg = std::min(intv.beg, intv.end);
    double normBeg = 0.0;
    if (FindQuietZone(source, intv, &index)) {
        if (hint != nullptr)
            *hint = index;
    } else {
        QVAudioZoneDesc& desc = mMemory.GetZoneDesc();
        ComputeZoneDesc(&desc, source, intv, hint);
        if (desc.Count() != 1)
            return false;
        QVAudioSector const& sector = desc[0];
        if (!sector.DesIsFull || sector.DesHasFadi || sector.DesHasFado)
            return false;
        index = static_cast<unsigned int>(sector.SrcZoneIndex);
        localBeg = sector.SrcLocalTimeIntv.beg;
        normBeg = sector.DesBodyNormIntv.beg;
    }
    QVTrackZoneArray const& zones = *source.zones;
    if (index >= zones.Count())
        return false;
    QVTrackZone const& zone = zones[index];
    QVProvider const* const provider = zone.GetProvider();
    // Routed as it stands: the block's own channels, one or two.
    QVProviderShape const shape = ShapeOf(provider);
    unsigned int const channels = shape.channelCount;
    if (channels == 0 || channels > 2 || channels != buffer.ChannelCount() ||
        !LowRoutesAsItStands(channels, source.routeOptions & kPlainRouteMatrixFlags, source.routeOffset, pan))
        return false;
    // The position of the block's first frame in the sound, as the provider
    // read works it out for a sector at the block's start.
    double const x = static_cast<double>(buffer.FrameCount()) * normBeg;
    double const fraction = x - std::floor(x + 0.5);
    double const sourceTime = zone.GetSourceTimeFromLocalTime(localBeg);
    double const providerRate = shape.sampleRate;
    double const ratio = std::fabs(speed) * providerRate / (zone.GetScale() * buffer.SampleRate());
    double const position = sourceTime * providerRate - fraction * ratio;
    if (!(providerRate > 0.0) || !std::isfinite(ratio) || !(std::fabs(position) < kPlainPositionLimit))
        return false;
    long long whole = static_cast<long long>(std::floor(position));
    double phase = position - static_cast<double>(whole);
    if (phase >= 1.0) {
        ++whole;
        phase = 0.0;
    }
    std::optional<QVProviderFrameReader> own;
    std::optional<QVProviderFrameReader>& kept = frames != nullptr ? *frames : own;
    QVProviderFrameReader const& reader = kept.emplace(*provider, mSection);
    long long const blockFrames = static_cast<long long>(buffer.FrameCount());
    // The sound read is the one the shape was taken of (a replacement may
    // have published another since).
    if (!reader.IsReadable() || reader.FrameChannelCount() != channels ||
        !(reader.GetSound()->sampleRate == providerRate))
        return false;
    read->resampled = !exactAllowed || !(std::fabs(ratio - 1.0) <= kPlainExactRatioTolerance);
    if (read->resampled) {
        if (!ResampledReadFits(buffer, whole, ratio, reader.FrameCount(), mMemory.GetResamplingSourceFrameCount()))
            return false;
        read->origin = SnapResamplingOrigin(whole, &phase);
        read->phase = phase;
        read->ratio = ratio;
        read->quality =
            (GetResamplingQuality() | QVSig::kResampleQualityNoExactCopy) & QVSig::kResampleQualityKernelMask;
        read->start = 0;
    } else {
        // An exact copy, forwards, in a layout the frame reader adds (and
        // writes, for the first track) straight from the sound.
        long long const start = whole + (phase >= 0.5 ? 1 : 0);
        if ((writes && !reader.CanWriteFrames()) || start < 0 || start > reader.FrameCount() - blockFrames)
            return false;
        read->start = start;
    }
    read->sound = reader.GetSound();
    read->generation = reader.GetSoundGeneration();
    read->gain = source.gain;
    read->channels = channels;
    read->writes = writes;
    return true;
}

bool QVTrackReader::CarryPlainRead(QVPlainTrackRead const& kept, QVPlainTrackRead* read, unsigned long long frames)
{
    if (!kept.resampled || !read->resampled || kept.sound != read->sound || kept.generation == 0 ||
        kept.generation != read->generation || kept.next < 0 ||
        std::memcmp(&kept.ratio, &read->ratio, sizeof read->ratio) != 0 || kept.quality != read->quality ||
        static_cast<unsigned long long>(kept.next) + frames > kQVPlainResampledFrameMax)
        return false;
    // Where the kept read stands at this block's first frame, against the
    // position the block's timeline gives.
    double const carried = static_cast<double>(kept.next) * kept.ratio + kept.phase;
    double const drift = static_cast<double>(kept.origin - read->origin) + (carried - read->phase);
    if (!(std::fabs(drift) <= kQVPlainResampledDriftMax))
        return false;
    read->origin = kept.origin;
    read->phase = kept.phase;
    read->start = kept.next;
    return true;
}

void QVTrackReader::RenderPlainRead(QXSampleBuffer<double>* buffer, QVPlainTrackRead const& read,
                                    unsigned long long from, unsigned long long to) const
{
    if (read.sound == nullptr || mSection == nullptr)
        return;
    RenderPlainRead(buffer, read, from, to, QVProviderFrameReader(*read.sound, *mSection));
}

void QVTrackReader::RenderPlainReadAt(QXSampleBuffer<double>* buffer, unsigned long long at,
                                      QVPlainTrackRead const& read, unsigned long long from, unsigned long long to,
                                      QVProviderFrameReader const& reader) const
{
    // Frame numbers of a buffer stay far below 2^63: the sum cannot wrap.
    if (buffer == nullptr || from >= to || at + (to - from) > buffer->FrameCount())
        return;
    double* const destinations[2] = {buffer->SamplePtr(0, at), read.channels == 2 ? buffer->SamplePtr(1, at) : nullptr};
    unsigned int const count = static_cast<unsigned int>(to - from);
    if (!read.resampled) {
        long long const first = read.start + static_cast<long long>(from);
        if (read.writes) {
            // As the exact copy of a zone filling the block, then its gain
            // (which leaves the samples as they are near 1). A sound no
            // longer read (its file's header changed since the plan) writes
            // silence.
            if (!reader.WriteFrames(first, count, destinations))
                for (unsigned int c = 0; c < read.channels; ++c)
                    std::memset(destinations[c], 0, count * sizeof(double));
            if (!QVSig::IsUnityGain(read.gain, read.gain))
                buffer->ApplyGain(read.gain, QVSampleRangeMake(kQVSampleRangeAllChannels, at, count));
        } else {
            reader.AddFrames(first, count, destinations, read.gain);
        }
        return;
    }
    RenderResampledFrames(buffer, reader, destinations, read, at, from, count);
}
