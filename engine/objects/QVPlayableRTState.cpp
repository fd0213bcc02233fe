/*
 * Works out, for one block of dt seconds, where a playable begins and ends, how fast and loud it
 * runs, and which window its subs play in. The sequence calculation needs no parent; the cursor
 * and atomic ones read their parent's state for window, gain, pan and loop flags, so the parent's
 * block has to be computed first. Each starts from the null state, fills in speed and window, then
 * picks one way to move: stand still, run to an edge or wrap. The previous state serves only to
 * tell a fresh start from continued playing. Nothing is remembered here between blocks.
 */
#include "engine/objects/QVPlayableRTState.h"

#include "foundation/system/AKSys.h"

#include <cmath>

namespace {

// The positive remainder of c in a window of length l (l > 0); a negative c
// counts back from the far end.
double WrapInto(double c, double l) { return c >= 0.0 ? std::fmod(c, l) : l - std::fmod(-c, l); }

bool IsRampOrScrub(QVPlayableRTInputs const& in) { return in.rewind || in.forward || in.scrub; }

// Scrub speed, the rewind/forward ramp, or Speed with its wander.
double EffectiveSpeed(QVPlayableRTInputs const& in)
{
    // The order sets the priority: scrub beats rewind, and rewind beats forward. The wander is
    // added to plain speed only.
    if (in.scrub)
        return in.scrubSpeed;
    if (in.rewind)
        return -in.rwdFwdSpeed;
    if (in.forward)
        return in.rwdFwdSpeed;
    return in.speed + in.wowOffset;
}

// The parent's subsNoLoop overrules both its own subsLoop and the playable's loop. A rewind or
// forward does not loop either, so it stops at the edge of the window.
bool IsLooping(QVPlayableRTInputs const& in, QVPlayableRTState const& parent)
{
    return !parent.subsNoLoop && (parent.subsLoop || in.loop) && !IsRampOrScrub(in);
}

double BlockGain(QVPlayableRTInputs const& in, QVPlayableRTPrefs const& prefs)
{
    return (in.rewind || in.forward) ? in.gain * prefs.rwdFwdGainAttenuation : in.gain;
}

}  // namespace

void QVSetPlayableRTInfo(QVPlayableRTInfo* info, bool active, bool sounding, bool pluginTail, bool markNow,
                         unsigned long long trackMask)
{
    info->rtActive = active;
    info->rtSounding = sounding;
    info->rtPluginTail = pluginTail;
    info->rtTrackMask = trackMask;
    // Without markNow the earlier mark time stays in place.
    if (markNow)
        info->rtMarkTime = AKSys::GetCurrentApplicationTimeMicroSec() * 1e-6;
}

AKTimeIntv LowComputeReducedLiveIntv(QVPlayableKind /*kind*/, AKTimeIntv interval, double span, bool* collapsed)
{
    *collapsed = false;
    double const length = interval.end - interval.beg;
    if (!(length > 0.0))
        return interval;
    // Half a span is taken off each side, so a span centred anywhere in the result stays inside
    // the interval: 10 to 20 with a span of 4 gives 12 to 18.
    if (span < length)
        return AKTimeIntv{interval.beg + 0.5 * span, interval.end - 0.5 * span};
    *collapsed = true;
    // A span as long as the interval or longer leaves a microsecond about the middle rather than
    // nothing, because the callers treat a zero length as having no window.
    double const beg = 0.5 * (interval.beg + interval.end) - 5e-7;
    return AKTimeIntv{beg, beg + 1e-6};
}

void QVPlayableRTEnterLiveIntv(QVPlayableRTState* state, QVPlayableRTState const& previous)
{
    // Playing that simply continues is not pulled back into the window; only a start, or the first
    // block after a scrub, is.
    if ((previous.playing && !previous.scrubbing) || !(state->liveEnd - state->liveBeg > 0.0))
        return;
    if (state->speed >= 0.0) {
        // The edge being run towards counts as outside, so a forward start exactly at the end goes
        // back to the beginning. Backward is the mirror case.
        if (state->timeBeg < state->liveBeg || state->timeBeg >= state->liveEnd)
            state->timeBeg = state->liveBeg;
    } else if (state->timeBeg <= state->liveBeg || state->timeBeg > state->liveEnd) {
        state->timeBeg = state->liveEnd;
    }
}

void QVPlayableRTRunToEdge(QVPlayableRTState* state, double dt)
{
    state->timeEnd = dt > 0.0 ? state->timeBeg + state->speed * dt : state->timeBeg;
    // The edge is tested even when dt is 0, so a position already past it is brought back and
    // reported as reachedEnd.
    if (state->speed >= 0.0) {
        if (state->timeEnd >= state->liveEnd) {
            state->timeEnd = state->liveEnd;
            state->reachedEnd = true;
        }
    } else if (state->timeEnd <= state->liveBeg) {
        state->timeEnd = state->liveBeg;
        state->reachedEnd = true;
    }
}

void QVPlayableRTWrapAtomic(QVPlayableRTState* state, double parentSpeed, double dt)
{
    double const length = state->liveEnd - state->liveBeg;
    if (!(length > 0.0)) {
        state->timeEnd = state->timeBeg + state->speed * dt;
        return;
    }
    // The window itself travels at parentSpeed, so the wrap is done on the distance relative to it
    // and the window's own travel is added back. With a window of 10 to 14, a start at 13, speed
    // 2, parentSpeed 1 and dt 2, c is 5, which wraps to 1, and the end is 2 + 10 + 1 = 13 in a
    // window now at 12 to 16.
    if (state->speed >= parentSpeed) {
        double const c = (state->speed - parentSpeed) * dt + (state->timeBeg - state->liveBeg);
        state->timeEnd = parentSpeed * dt + state->liveBeg + WrapInto(c, length);
    } else {
        // Slower than the window, the position drifts towards its beginning, so the distance is
        // measured from the end instead.
        double const c = (parentSpeed - state->speed) * dt + (state->liveEnd - state->timeBeg);
        state->timeEnd = parentSpeed * dt + state->liveEnd - WrapInto(c, length);
    }
}

void QVPlayableRTWrapCursor(QVPlayableRTState* state, double dt)
{
    double const x = state->timeBeg + state->speed * dt;
    double const length = state->liveEnd - state->liveBeg;
    if (!(length > 0.0))
        state->timeEnd = x;
    else if (state->speed >= 0.0)
        state->timeEnd = state->liveBeg + WrapInto(x - state->liveBeg, length);
    else
        state->timeEnd = state->liveEnd - WrapInto(state->liveEnd - x, length);
    // The jump made by wrapping, 0 when there was none. In a window of 0 to 10, from 9 at speed 1
    // for 3 s, x is 12, the end is 2 and the shift is -10.
    state->subsTimeShift = state->timeEnd - x;
}

bool QVPlayableRTRampRwdFwdSpeed(double* speed, double target, double dt)
{
    bool changed = false;
    // Growth is by multiplication, so two half blocks give the same as one whole block, and a
    // speed of 0 would stay 0. Overshoot is cut to the target below.
    if (*speed < target) {
        *speed *= std::pow(kQVEngineRwdFwdRampFactor, kQVEngineRTTimeBase * dt);
        changed = true;
    }
    if (*speed > target) {
        *speed = target;
        changed = true;
    }
    return changed;
}

QVPlayableRTState QVComputeSequenceRTState(QVPlayableRTInputs const& in, QVPlayableRTPrefs const& prefs,
                                           AKTimeIntv fullIntv)
{
    QVPlayableRTState s = kQVNullPlayableRTState;
    s.active = in.rActive;
    s.scrubbing = in.scrub;
    s.speed = in.scrub ? in.scrubSpeed : 0.0;
    // Scrubbing the sequence makes its players loop even with their own loop off, unless
    // subsNoLoop is set below.
    s.subsLoop = in.scrub;
    s.subSpeedFactor = 1.0;
    s.gain = s.totalGain = in.gain;
    s.pan = in.panora;
    s.timeBeg = s.timeEnd = in.time;
    if (in.span > 0.0) {
        s.subsNoLoop = false;
        s.subsBeg = in.time - 0.5 * in.span;
        s.subsEnd = in.time + 0.5 * in.span;
    } else {
        s.subsNoLoop = !prefs.fullSeqInLoopMode;
        s.subsBeg = fullIntv.beg;
        s.subsEnd = fullIntv.end;
    }
    return s;
}

QVPlayableRTState QVComputeCursorRTState(QVPlayableRTInputs const& in, QVPlayableRTPrefs const& prefs,
                                         QVPlayableRTState const& parent, QVPlayableRTState const& previous, double dt)
{
    QVPlayableRTState s = kQVNullPlayableRTState;
    s.active = in.rActive;
    s.playing = in.play || in.rewind || in.forward || in.scrub;
    s.scrubbing = in.scrub;
    s.subsPlaying = in.play || in.rewind || in.forward || (in.scrub && prefs.multiAutoPlayWhenScrub);
    s.speed = EffectiveSpeed(in);
    s.looping = IsLooping(in, parent);
    s.subsLoop = true;
    s.subSpeedFactor = in.speedSubx;
    s.gain = BlockGain(in, prefs);
    s.totalGain = parent.totalGain * s.gain;
    s.pan = parent.pan + in.panora;
    s.fade = in.fadio;
    s.liveBeg = parent.subsBeg;
    s.liveEnd = parent.subsEnd;
    s.timeBeg = in.time;
    // This comes before the position is placed, so a start lands where the whole span fits. When
    // the span does not fit, the speed becomes 0 and the cursor rests in the middle.
    if (prefs.multiSpanConfinedInSel && s.liveEnd - s.liveBeg > 0.0) {
        bool collapsed = false;
        AKTimeIntv const live =
            LowComputeReducedLiveIntv(in.kind, AKTimeIntv{s.liveBeg, s.liveEnd}, in.span, &collapsed);
        s.liveBeg = live.beg;
        s.liveEnd = live.end;
        if (collapsed)
            s.speed = 0.0;
    }

    if (!s.playing || s.scrubbing) {
        s.timeEnd = s.timeBeg;
    } else {
        QVPlayableRTEnterLiveIntv(&s, previous);
        if (!s.looping)
            QVPlayableRTRunToEdge(&s, dt);
        else if (dt > 0.0)
            QVPlayableRTWrapCursor(&s, dt);
        else
            s.timeEnd = s.timeBeg;
    }

    // The subs' window is put on the far side of the jump from the start, so that it moves without
    // a break to timeEnd: in the example of a shift of -10, the centre goes from -1 to 2.
    double const centre = s.timeBeg + s.subsTimeShift;
    s.subsBeg = centre - 0.5 * in.span;
    s.subsEnd = s.subsBeg + in.span;
    return s;
}

QVPlayableRTState QVComputeAtomicRTState(QVPlayableRTInputs const& in, QVPlayableRTPrefs const& prefs,
                                         QVPlayableRTState const& parent, QVPlayableRTState const& previous, double dt)
{
    QVPlayableRTState s = kQVNullPlayableRTState;
    s.active = in.rActive;
    s.playing = parent.subsPlaying || in.play || in.rewind || in.forward || in.scrub;
    s.scrubbing = in.scrub;
    s.speed = EffectiveSpeed(in);
    if (!IsRampOrScrub(in))
        s.speed *= parent.subSpeedFactor;
    s.looping = IsLooping(in, parent);
    s.gain = BlockGain(in, prefs);
    s.totalGain = parent.totalGain * s.gain;
    s.pan = parent.pan + in.panora;
    s.fade = parent.fade * in.fadio;
    s.liveBeg = parent.subsBeg;
    s.liveEnd = parent.subsEnd;
    // The sub takes the same jump as its parent's window, which keeps its place within it.
    s.timeBeg = parent.subsTimeShift + in.time;
    // Tested after the parent's factor is applied. Only active is cleared; playing stays, so the
    // position is still worked out below.
    if (s.active && std::fabs(s.speed) <= kQVEngineSpeedEpsilon)
        s.active = false;

    if (!s.playing) {
        s.timeEnd = s.timeBeg;
    } else if (s.scrubbing) {
        QVPlayableRTEnterLiveIntv(&s, previous);
        // A followed scrub moves freely here, neither stopped nor wrapped at the window's edges.
        s.timeEnd = in.scrubFollow ? s.timeBeg + s.speed * dt : s.timeBeg;
    } else {
        // A scrubbing parent ends its block where it began whatever its speed, so its window
        // counts as standing still when wrapping.
        QVPlayableRTEnterLiveIntv(&s, previous);
        if (!s.looping)
            QVPlayableRTRunToEdge(&s, dt);
        else if (dt > 0.0)
            QVPlayableRTWrapAtomic(&s, parent.scrubbing ? 0.0 : parent.speed, dt);
        else
            s.timeEnd = s.timeBeg;
    }
    return s;
}
