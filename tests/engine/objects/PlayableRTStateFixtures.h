/*
 * Lets the real-time driver and the state computations run without a tree or real playables.
 * SequenceParent gives the state handed down from above, and FakeHead keeps everything the driver
 * reads or writes in open fields, which a test sets beforehand and inspects afterwards. Its own
 * step calls the engine's real computation for a single or a multi-player.
 */
#pragma once

// Playables reduced to their real-time members, and the sequences above
// them, for the tests of the real-time state.

#include "engine/objects/QVPlayableRTStateCompute.h"

#include <functional>

namespace PlayableRTStateFixtures {

// The length of one block in seconds: 256 / 44100 is about 0.0058.
constexpr double kRefBlock = 1.0 / kQVEngineRTTimeBase;  // 256 frames at 44100 Hz

// What a sequence without span offers its players: [beg, end], loops allowed.
inline QVPlayableRTState SequenceParent(double beg, double end)
{
    QVPlayableRTPrefs prefs;
    prefs.fullSeqInLoopMode = true;
    QVPlayableRTInputs in;
    in.kind = kQVPlayableKindSequence;
    return QVComputeSequenceRTState(in, prefs, AKTimeIntv{beg, end});
}

// A playable reduced to its real-time members, as the driver sees it.
struct FakeHead {
    enum Step { kAtomic, kCursor };

    // A new head is already playing at speed 1; a test changes only what it is about.
    explicit FakeHead(Step kind = kAtomic) : step(kind)
    {
        in.kind = kind == kCursor ? kQVPlayableKindCursor : kQVPlayableKindAtomicStandalone;
        in.speed = 1.0;
        in.play = true;
    }

    bool IsUserScrub() const { return in.scrub; }
    bool IsUserRewind() const { return in.rewind; }
    bool IsUserForward() const { return in.forward; }
    bool IsUserPlay() const { return in.play; }
    double GetUserSpeed() const { return in.speed; }
    double GetUserSpeedWow() const { return speedWow; }
    // Moves nothing and ignores the time step: the test decides through scrubberStops, which is
    // both the result and the stop flag.
    bool RTAdvanceScrubber(double, bool* stop)
    {
        *stop = scrubberStops;
        return scrubberStops;
    }
    double GetRwdFwdSpeed() const { return in.rwdFwdSpeed; }
    void RTSetRwdFwdSpeed(double speed) { in.rwdFwdSpeed = speed; }
    double GetWowOffset() const { return in.wowOffset; }
    double GetWowTarget() const { return wowTarget; }
    // The offset goes into the inputs, where the next computation finds it; the target stays
    // outside them.
    void RTSetWow(double offset, double target)
    {
        in.wowOffset = offset;
        wowTarget = target;
    }
    double RTGetRwdFwdTarget() const { return rwdFwdTarget; }
    QVPlayableRTRandom& RTRandom() { return random; }
    QVPlayableRTState& RTPrevState() { return previous; }
    QVPlayableRTState& RTCurrState() { return current; }
    QVPlayableRTState ComputeRTCurrStateSelf(QVPlayableRTState const& parent, QVPlayableRTState const& prev,
                                             double dt) const
    {
        // Computed before duringStep runs, so a change made by that hook shows in the members but
        // not in the state returned. This plays out a change from another thread at a fixed point,
        // on one thread.
        QVPlayableRTState const state = step == kCursor ? QVComputeCursorRTState(in, prefs, parent, prev, dt)
                                                        : QVComputeAtomicRTState(in, prefs, parent, prev, dt);
        // What another thread does while the block is computed.
        if (duringStep)
            duringStep();
        return state;
    }
    // Reading clears the flag, so one set time is taken once: a second call answers false until
    // timeSet is raised again.
    bool RTTakeTimeSet()
    {
        bool const was = timeSet;
        timeSet = false;
        return was;
    }
    // Leaves timeSet alone, so a time written here is not later taken for a newly set one.
    void RTSetTime(double time) { in.time = time; }
    void RTSetTransport(bool play, bool rewind, bool forward)
    {
        in.play = play;
        in.rewind = rewind;
        in.forward = forward;
    }
    void RaiseStateStamp() { ++stamps; }

    Step step;
    QVPlayableRTInputs in;
    QVPlayableRTPrefs prefs;
    double speedWow = 0.0;
    double wowTarget = 0.0;
    double rwdFwdTarget = 10.0;
    bool timeSet = false;
    std::function<void()> duringStep;
    bool scrubberStops = false;
    unsigned int stamps = 0;
    QVPlayableRTRandom random{1};
    // Both states start as the null state, so the first block has no earlier one to build on.
    QVPlayableRTState previous = kQVNullPlayableRTState;
    QVPlayableRTState current = kQVNullPlayableRTState;
};

}  // namespace PlayableRTStateFixtures
