#pragma once

// QVPlayableViewState: what a view of a playable (a player's strip, its
// in-slate parameters) shows, copied on the message thread from values that
// other threads write: the OSC and MIDI inputs and scripts through the user
// operations, the audio thread through the transport and the time. Every
// value read is one of the playable's relaxed atomics, so a copy taken while
// another thread writes is never torn; the state stamp is read before the
// values, so a write that a copy half missed moves the stamp again and the
// next frame copies afresh. No lock, no allocation.

#include "engine/objects/QVObjectPlayable.h"

struct QVPlayableViewValues {
    bool play = false;
    bool rewind = false;
    bool forward = false;
    bool scrub = false;
    bool loop = false;
    bool mute = false;
    bool solo = false;
    // False when muted or silenced by a solo elsewhere.
    bool active = true;
    double volume = 0.0;
    double speed = 0.0;
    // How fast the transport turns: the scrub speed while scrubbing, minus
    // the winding speed while rewinding, plus it while forwarding, else the
    // speed with its present wander.
    double motionSpeed = 0.0;
    double span = 0.0;
    double speedSubx = 0.0;
    double fadio = 0.0;
    double panora = 0.0;
    double phase = 0.0;
    double speedWow = 0.0;
};

class QVPlayableViewState
{
public:
    // Copies the values when the state stamp moved since the last copy (the
    // first call always copies); answers whether it did.
    bool Update(QVObjectPlayable const& playable);

    QVPlayableViewValues const& GetValues() const { return mValues; }

    static void ReadValues(QVObjectPlayable const& playable, QVPlayableViewValues* out);

private:
    unsigned int mStamp = kAKNullStampSync;
    QVPlayableViewValues mValues;
};

// Playing, rewinding, forwarding or scrubbing; a sub of a multi-player also
// while its multi-player does.
bool QVPlayableViewIsRunning(QVObjectPlayable const& playable);
// See QVPlayableViewValues::motionSpeed.
double QVPlayableViewMotionSpeed(QVObjectPlayable const& playable);
