// Adding a track into a player's block: a lone zone that fills the block as
// it stands is read straight from its sound into the block, converted and
// resampled on the way, instead of being rendered into a buffer of its own
// and added from there. Both ways give the same bits.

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

// As the provider read reckons them (QVTrackReaderProvider.cpp).
constexpr double kExactRatioTolerance = 1e-6;
// Kept under 2^63, about 9.22e18, so that a position below it can be cast to long long and still
// leaves room to add or subtract frame counts.
constexpr double kPositionLimit = 4.0e18;
constexpr unsigned int kRouteMatrixFlags = 0x3;

// Whether [first, first + count) meets the sound's frames.
bool MeetsSound(long long first, unsigned long long count, long long soundFrames)
{
    // Both ranges are half-open: 100 frames from -100 end at frame 0 and miss the sound, while 100
    // frames from -99 reach its frame 0.
    return first < soundFrames && first + static_cast<long long>(count) > 0;
}

}  // namespace

// Returns whether sound was added, while `handled` tells whether that answer is final. False with
// `handled` set means there is nothing to add; false with it clear means this way does not suit
// the read, and the caller must render into the spare buffer instead.
bool QVTrackReader::LowAddAudioBlockOfProvider(QXSampleBuffer<double>* buffer, double fraction,
                                               QVProvider const* provider, double sourceTime, double zoneScale,
                                               double speed, double gain, bool exactAllowed, bool* exact,
                                               bool* handled) const
{
    *exact = false;
    *handled = false;
    double const providerRate = provider != nullptr ? provider->GetDescribedInfo().sampleRate : 0.0;
    // Sound frames per block frame: a 44100 Hz sound at speed 1 and scale 1 in a 48000 Hz block
    // gives 0.91875, and a scale of 2 halves that.
    double const ratio = speed * providerRate / (zoneScale * buffer->SampleRate());
    // The sound's position at the block's first frame: sourceTime belongs to a point `fraction` of
    // a frame after it, so the position steps back by that much at the read's ratio.
    double const position = sourceTime * providerRate - fraction * ratio;
    // The comparisons are negated so that a NaN fails them too. A null provider has rate 0 and
    // leaves here, before it is dereferenced below.
    if (!(providerRate > 0.0) || !std::isfinite(ratio) || !(std::fabs(position) < kPositionLimit)) {
        *handled = true;  // the read fails, and nothing is added
        return false;
    }
    long long whole = static_cast<long long>(std::floor(position));
    double phase = position - static_cast<double>(whole);
    // A tiny negative position does this: -1e-20 floors to -1, and the difference rounds to 1.0.
    // It becomes frame 0 at phase 0, which keeps the phase below one.
    if (phase >= 1.0) {
        ++whole;
        phase = 0.0;
    }
    unsigned long long const frames = buffer->FrameCount();
    unsigned int const channels = buffer->ChannelCount();
    QVProviderFrameReader const reader(*provider, mSection);
    // The destination tables below have room for two channels, hence the limit; `handled` is still
    // false, so the caller takes the other way.
    if (!reader.IsReadable() || reader.FrameChannelCount() != channels || channels > 2)
        return false;

    if (exactAllowed &&
        (std::fabs(ratio - 1.0) <= kExactRatioTolerance || std::fabs(ratio + 1.0) <= kExactRatioTolerance)) {
        if (ratio < 0.0)
            return false;  // read backwards: through a buffer of its own
        // Rounds to the nearest sound frame, halves upwards: position 10.5 copies from frame 11,
        // 10.4 from frame 10.
        long long const start = whole + (phase >= 0.5 ? 1 : 0);
        *handled = true;
        if (!MeetsSound(start, frames, reader.FrameCount()))
            return false;
        double* const destinations[2] = {buffer->SamplePtr(0, 0), channels == 2 ? buffer->SamplePtr(1, 0) : nullptr};
        reader.AddFrames(start, static_cast<unsigned int>(frames), destinations, gain);
        *exact = true;
        return true;
    }

    unsigned int const quality = GetResamplingQuality() | QVSig::kResampleQualityNoExactCopy;
    unsigned long long border = 0;
    unsigned long long needed = 0;
    unsigned long long total = 0;
    buffer->ComputeSourceFrameCountNeededToResample(ratio, &border, &needed, &total);
    // Held to the source room of the resampling memory, although the kernel takes its frames
    // through the reader's runs here.
    if (total > mMemory.GetResamplingSourceFrameCount() || needed < 2)
        return false;
    // First sound frame the kernel can touch. With whole 1000, border 16 and needed 512, a forward
    // read starts at 984; a backward one has its frames before the position and starts at 472.
    long long const start = whole - static_cast<long long>(border) - (ratio < 0.0 ? static_cast<long long>(needed) : 0);
    if (!MeetsSound(start, total, reader.FrameCount())) {
        *handled = true;
        return false;
    }
    // Takes the phase by pointer and may change it along with the origin, so it has to come before
    // the kernel call, which must be given the two as a pair.
    long long const origin = SnapResamplingOrigin(whole, &phase);
    double* const destinations[2] = {buffer->SamplePtr(0, 0), channels == 2 ? buffer->SamplePtr(1, 0) : nullptr};
    // The header is looked at once, after the kernel's runs: what the read
    // added to is silenced when it changed.
    if (!QVSig::CopyCastResample_ShannonFrames(destinations, QVProviderFrameRuns(reader), origin, frames, ratio, phase,
                                               quality & QVSig::kResampleQualityKernelMask, true, gain))
        return false;
    if (!reader.KeepsHeader())
        for (unsigned int c = 0; c < channels; ++c)
            std::memset(destinations[c], 0, static_cast<size_t>(frames) * sizeof(double));
    *handled = true;
    // Still true after the silencing above: the read counts as done, and the caller must not add a
    // second rendering.
    return true;
}

// Works the routing out on a borrowed matrix and keeps the answer in mRouting beside the inputs it
// was made from.
bool QVTrackReader::LowAskRoutesAsItStands(unsigned int channels, unsigned int routeOptions, unsigned int routeOffset,
                                           double pan) const
{
    QVGainMatrix* const matrix = mMemory.RetainWorkingGainMatrix();
    if (matrix == nullptr)
        return false;
    bool direct = false;
    bool const sized = matrix->SetSize(channels, channels);
    if (sized) {
        matrix->DistributePanoramics(routeOptions, routeOffset, pan);
        direct = RoutesAsItStands(*matrix);
    }
    mMemory.ReleaseWorkingGainMatrix(*matrix);
    // When sizing failed, false says nothing about the routing, so it is not remembered.
    if (sized)
        mRouting = {true, channels, routeOptions, routeOffset, pan, direct};
    return direct;
}

// The block may already hold other tracks, so it is added to and not cleared first. `spare` is
// scratch whose content is overwritten; it may be null, but then a read that cannot go straight
// into the block fails.
bool QVTrackReader::AddAudioBlockOfTrackZones(QXSampleBuffer<double>* buffer, QXSampleBuffer<double>* spare,
                                              QVTrackReadSource const& source, AKTimeIntv intv, double speed,
                                              double pan, unsigned int* hint, bool exactAllowed, bool* exact) const
{
    if (exact != nullptr)
        *exact = false;
    if (buffer == nullptr)
        return false;
    bool handled = false;
    bool result = false;
    if (intv.beg <= intv.end && !buffer->IsEmpty() && !QVSig::IsNearZero(source.gain)) {
        // The lone zone over the whole block without edge fades, when there
        // is one: the one the track's cache holds, or else the description's.
        unsigned int index = 0;
        double localBeg = intv.beg;
        double bodyBeg = 0.0;
        bool lone = FindQuietZone(source, intv, &index);
        if (lone) {
            if (hint != nullptr)
                *hint = index;
        } else {
            QVAudioZoneDesc& desc = mMemory.GetZoneDesc();
            ComputeZoneDesc(&desc, source, intv, hint);
            lone = desc.Count() == 1 && desc[0].DesIsFull && !desc[0].DesHasFadi && !desc[0].DesHasFado;
            if (lone) {
                index = static_cast<unsigned int>(desc[0].SrcZoneIndex);
                localBeg = desc[0].SrcLocalTimeIntv.beg;
                bodyBeg = desc[0].DesBodyNormIntv.beg;
            }
        }
        // An index past the list selects the null zone, and a zone without a provider counts zero
        // channels, which rules out the direct read below.
        QVTrackZone const& zone = lone && index < source.zones->Count() ? (*source.zones)[index] : kQVNullTrackZone;
        QVProvider const* const provider = zone.GetProvider();
        unsigned int const channels =
            provider != nullptr ? std::min(provider->GetDescribedInfo().channelCount, kQVEngineSourceChannelCountMax)
                                : 0;
        // Routed as it stands, the zone is read into the block itself.
        if (channels != 0 && channels == buffer->ChannelCount() &&
            LowRoutesAsItStands(channels, source.routeOptions & kRouteMatrixFlags, source.routeOffset, pan)) {
            double const x = static_cast<double>(buffer->FrameCount()) * bodyBeg;
            // Distance from the nearest block frame, between -0.5 and 0.5: x = 128.3 gives 0.3, x
            // = 128.6 gives -0.4.
            double const fraction = x - std::floor(x + 0.5);
            double const sourceTime = zone.GetSourceTimeFromLocalTime(localBeg);
            bool zoneExact = false;
            result = LowAddAudioBlockOfProvider(buffer, fraction, provider, sourceTime, zone.GetScale(),
                                                std::fabs(speed), source.gain, exactAllowed, &zoneExact, &handled);
            if (handled && exact != nullptr)
                *exact = result && zoneExact;
        }
    }
    // A handled read ends here even when it is false: it lies outside the sound or has no usable
    // position.
    if (handled)
        return result;
    // Rendered on its own and added.
    if (spare == nullptr)
        return false;
    bool const rendered = GrabAudioBlockOfTrackZones(spare, source, intv, speed, pan, hint, exactAllowed, exact);
    if (rendered)
        buffer->CopyAdd(*spare, kQVSampleRangeAll);
    return rendered;
}

bool QVTrackReader::AddAudioBlockOfTrackZonesInLoop(QXSampleBuffer<double>* buffer, QXSampleBuffer<double>* spare,
                                                    QVTrackReadSource const& source, QVAudioLoopDesc const& loop,
                                                    double speed, double pan, unsigned int* hint, bool exactAllowed,
                                                    bool* exact) const
{
    if (exact != nullptr)
        *exact = false;
    if (buffer == nullptr)
        return false;
    // A lone pass over the whole block without fades is the track's block.
    if (loop.Count() == 1 && loop[0].DesIsFull && !loop[0].DesHasFadi && !loop[0].DesHasFado && !buffer->IsEmpty())
        return AddAudioBlockOfTrackZones(buffer, spare, source, loop[0].SrcPlayTimeIntv, speed, pan, hint, exactAllowed,
                                         exact);
    // Several passes, or one with fades, need the spare buffer: the fades scale whatever their
    // buffer holds, and in the block they would also fade the tracks added before.
    if (spare == nullptr)
        return false;
    bool const rendered = GrabAudioBlockOfTrackZonesInLoop(spare, source, loop, speed, pan, hint, exactAllowed, exact);
    if (rendered)
        buffer->CopyAdd(*spare, kQVSampleRangeAll);
    return rendered;
}
