// A looping player's block: cut into one piece per pass through the loop
// window, each read from the track and cross-faded with the next at the
// loop point.

#include "engine/audio/QVAudioMemory.h"
#include "engine/objects/QVPlayableConstants.h"
#include "engine/audio/QVTrackReader.h"

#include <algorithm>
#include <cstring>
#include <cmath>

namespace {

// A pass through the window shorter than this (in the player's time) is silent.
constexpr double kLoopWindowDurMin = 0.0005;
// Relative speeds this small leave the head standing in the window.
constexpr double kStillSpeed = 1e-6;

QVSampleRange NormRange(AKNormIntv intv) { return QVSampleRangeMakeNorm(kQVSampleRangeAllChannels, intv); }

void ApplySectorFades(QXSampleBuffer<double>* buffer, QVAudioSector const& sector)
{
    if (sector.DesHasFadi)
        buffer->ApplyFadeIn(sector.DesFadiNormCoeff, NormRange(sector.DesFadiNormIntv));
    if (sector.DesHasFado)
        buffer->ApplyFadeOut(sector.DesFadoNormCoeff, NormRange(sector.DesFadoNormIntv));
}

}  // namespace

bool QVTrackReader::ComputeLoopDesc(QVAudioLoopDesc* desc, AKTimeIntv window, double fade, double time, double dt,
                                    double parentSpeed, double speed)
{
    desc->Clear();
    double const length = window.end - window.beg;
    if (!(length >= kQVEngineSpanDurMin))
        return false;
    double const v = speed;
    double const vp = parentSpeed;
    double const w = v - vp;
    if (!std::isfinite(w) || !std::isfinite(time) || !(dt > 0.0) || !std::isfinite(dt))
        return true;
    if (std::fabs(w) <= kStillSpeed) {
        QVAudioSector sector;
        sector.SrcPlayTimeIntv = {time, time + dt * v};
        sector.DesBodyNormIntv = kAKUnaryNormIntv;
        sector.DesIsFull = true;
        desc->Push(sector);
        return true;
    }
    double const pass = length / std::fabs(w);
    if (std::fabs(pass * v) < kLoopWindowDurMin)
        return true;
    // Each pass starts at the window edge the head enters by (the begin when
    // it runs forward in the window, the end backwards), `lead` before it
    // meets that edge, and lasts `width`.
    double const edge = w > 0.0 ? window.beg : window.end;
    double const t0 = (edge - time) / w;
    // The fade fits in one pass: consecutive passes then cross-fade in
    // pairs, one fading out exactly where the next fades in, and never more
    // than two sound at once, so their gains add up to one at any speed.
    double const f = std::min({std::max(fade, 0.0), length, pass});
    double const lead = f / 2.0;
    double const width = pass + f;
    double const lo = t0 - lead;
    if (!std::isfinite(lo) || !std::isfinite(pass) || !std::isfinite(width))
        return true;
    // The passes repeat every `pass`: the first one still sounding at the
    // block's start is found from the remainder of lo, never by counting the
    // passes before it, which a far time makes more than a double counts.
    double first = std::fmod(lo, pass);
    first += (std::floor(-(first + width) / pass) + 1.0) * pass;
    // The list never grows on the block thread: passes beyond its reserved
    // room (a tiny window at a high speed) stay silent.
    for (unsigned int n = 0; n < kQVAudioSectorListReserve; ++n) {
        double const sj = first + n * pass;
        double const ej = sj + width;
        if (!(sj < dt))
            break;
        double const s = std::max(0.0, sj);
        double const e = std::min(dt, ej);
        if (e <= s)
            continue;
        // The head meets the edge at block time met and moves at w in the
        // window, which itself moves at vp.
        double const met = sj + lead;
        QVAudioSector sector;
        sector.SrcPlayTimeIntv = {edge + vp * s + w * (s - met), edge + vp * e + w * (e - met)};
        sector.DesBodyNormIntv = {s / dt, e / dt};
        sector.DesIsFull = sector.DesBodyNormIntv == kAKUnaryNormIntv;
        if (f > 0.0) {
            double const fadiEnd = std::min(dt, sj + f);
            if (fadiEnd > s) {
                sector.DesHasFadi = true;
                sector.DesFadiNormIntv = {s / dt, fadiEnd / dt};
                sector.DesFadiNormCoeff = {(s - sj) / f, (fadiEnd - sj) / f};
            }
            double const fadoBeg = std::max(0.0, ej - f);
            if (e > fadoBeg) {
                sector.DesHasFado = true;
                sector.DesFadoNormIntv = {fadoBeg / dt, e / dt};
                sector.DesFadoNormCoeff = {(fadoBeg - (ej - f)) / f, (e - (ej - f)) / f};
            }
        }
        desc->Push(sector);
    }
    return true;
}

bool QVTrackReader::GrabAudioBlockOfTrackZonesInLoop(QXSampleBuffer<double>* buffer, QVTrackReadSource const& source,
                                                     QVAudioLoopDesc const& loop, double speed, double pan,
                                                     unsigned int* hint, bool exactAllowed, bool* exact) const
{
    if (exact != nullptr)
        *exact = false;
    if (buffer == nullptr)
        return false;
    // A lone pass over the whole block is zeroed or written, every frame, by
    // the zone read itself: clearing it here first would only be redone.
    bool const onePassFills = loop.Count() == 1 && loop[0].DesIsFull;
    if (!onePassFills)
        buffer->Zeroset(kQVSampleRangeAll);
    if (loop.IsEmpty() || buffer->IsEmpty())
        return false;

    if (loop.Count() == 1) {
        QVAudioSector const& sector = loop[0];
        if (!buffer->StackWorkingSubRange(sector.DesBodyNormIntv)) {
            buffer->Zeroset(kQVSampleRangeAll);
            return false;
        }
        bool const result =
            GrabAudioBlockOfTrackZones(buffer, source, sector.SrcPlayTimeIntv, speed, pan, hint, exactAllowed, exact);
        buffer->UnstackWorkingSubRange();
        if (result)
            ApplySectorFades(buffer, sector);
        return result;
    }

    QXSampleBuffer<double>* const pass = mMemory.RetainWorkingBufferSameAs(*buffer);
    if (pass == nullptr)
        return false;
    bool result = false;
    for (QVAudioSector const& sector : loop) {
        if (!pass->StackWorkingSubRange(sector.DesBodyNormIntv))
            continue;
        bool passExact = false;
        bool const rendered = GrabAudioBlockOfTrackZones(pass, source, sector.SrcPlayTimeIntv, speed, pan, hint,
                                                         exactAllowed, &passExact);
        pass->UnstackWorkingSubRange();
        if (!rendered)
            continue;
        ApplySectorFades(pass, sector);
        buffer->CopyAdd(*pass, NormRange(sector.DesBodyNormIntv));
        result = true;
        if (exact != nullptr)
            *exact = passExact;
    }
    mMemory.ReleaseWorkingBuffer(*pass);
    return result;
}

bool QVTrackReader::LowDispatchExtBufferAndAppyOlapsys(QXSampleBuffer<double> const& extended,
                                                       QXSampleBuffer<double>* block, QXSampleBuffer<double>* overlap,
                                                       bool apply)
{
    if (block == nullptr)
        return false;
    unsigned long long const frames = block->FrameCount();
    block->Copy(extended, QVSampleRangeMake(kQVSampleRangeAllChannels, 0, frames));
    if (overlap == nullptr || overlap->IsEmpty())
        return false;
    unsigned long long const kept = std::min(overlap->FrameCount(), frames);
    QVSampleRange const start = QVSampleRangeMake(kQVSampleRangeAllChannels, 0, kept);
    bool smoothed = false;
    // Any jump (a time change, an edit, a loop retake) is smoothed from the
    // old stream's tail; a continuous stream is left as it is.
    if (apply && !block->IsAlmostEqual(*overlap, start, 0.0001)) {
        block->CopyAddWithXFade(*overlap, 0.0, 1.0, start);
        smoothed = true;
    }
    overlap->Copy(extended, QVSampleRangeMake(kQVSampleRangeAllChannels, 0, overlap->FrameCount()),
                  QVSampleRangeMake(kQVSampleRangeAllChannels, frames, overlap->FrameCount()));
    return smoothed;
}

bool QVTrackReader::LowDispatchContinuedExtBuffer(QXSampleBuffer<double> const& extended, QXSampleBuffer<double>* block,
                                                  QXSampleBuffer<double>* overlap)
{
    if (block == nullptr || overlap == nullptr || overlap->IsEmpty())
        return false;
    unsigned long long const frames = block->FrameCount();
    unsigned long long const kept = overlap->FrameCount();
    unsigned int const channels = extended.ChannelCount();
    if (kept > frames || extended.FrameCount() != frames + kept || block->ChannelCount() != channels ||
        overlap->ChannelCount() != channels)
        return false;
    // The shapes are checked: each channel is three plain copies, the
    // overlap read into the block before it takes the new tail.
    size_t const keptBytes = static_cast<size_t>(kept) * sizeof(double);
    for (unsigned int c = 0; c < channels; ++c) {
        double* const out = block->SamplePtr(c, 0);
        double* const tail = overlap->SamplePtr(c, 0);
        double const* const in = extended.SamplePtrConst(c, 0);
        if (out == nullptr || tail == nullptr || in == nullptr)
            return false;
        std::memcpy(out, tail, keptBytes);
        std::memcpy(out + kept, in + kept, static_cast<size_t>(frames - kept) * sizeof(double));
        std::memcpy(tail, in + frames, keptBytes);
    }
    return true;
}

bool QVTrackReader::LowApplyOlapsysInPlace(QXSampleBuffer<double>* extended, unsigned long long blockFrames,
                                           QXSampleBuffer<double>* overlap, bool apply)
{
    if (extended == nullptr || overlap == nullptr || overlap->IsEmpty())
        return false;
    unsigned long long const kept = std::min(overlap->FrameCount(), blockFrames);
    QVSampleRange const start = QVSampleRangeMake(kQVSampleRangeAllChannels, 0, kept);
    bool smoothed = false;
    if (apply && !extended->IsAlmostEqual(*overlap, start, 0.0001)) {
        extended->CopyAddWithXFade(*overlap, 0.0, 1.0, start);
        smoothed = true;
    }
    // The smoothed frames lie before blockFrames, the kept ones after.
    overlap->Copy(*extended, QVSampleRangeMake(kQVSampleRangeAllChannels, 0, overlap->FrameCount()),
                  QVSampleRangeMake(kQVSampleRangeAllChannels, blockFrames, overlap->FrameCount()));
    return smoothed;
}
