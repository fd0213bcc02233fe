#pragma once

// QVPlayerControls: the one table of what each player control does to a
// playable and which value it shows. The player strip of the document view
// and the player block of the inspector both act and refresh through it, so
// a control means the same thing wherever it is drawn.
//
// Acting calls the playable's user operation (never a command: these changes
// are not undoable). Reading gives the value the control shows, a number or
// a flag as 0 and 1. A value is read again only when its stamp moved: the
// plug-in stamp for the bypass, the state stamp for everything else.

#include "engine/objects/QVObjectPlayable.h"

enum class QVPlayerControl : unsigned char {
    // Transport.
    ToBegin,
    Rewind,   // toggles; shows the rewinding flag
    Play,     // toggles; shows 2 while scrubbing, 1 while running, else 0
    Forward,  // toggles; shows the forwarding flag
    ToEnd,
    Stop,
    Loop,  // sets the flag to the value
    Time,  // sets the time, keeping the span
    Span,  // sets the span, keeping the time
    // Sound.
    Mute,
    Solo,
    Volume,
    Panora,
    Fadio,
    // Speed.
    Speed,
    Reverse,  // reverses the direction; shows 1 when the speed is negative
    Slower,
    Faster,
    SpeedWow,
    SpeedSubx,
    Phase,
    PeekPhases,
    PokePhases,
    // Plug-in.
    PluginBypass,
    PluginShow,
    Count
};

enum class QVPlayerControlStamp : unsigned char { State, Plugin };

struct QVPlayerControlInfo {
    QVPlayerControl control;
    // The user operation with the control's value; answers whether it changed
    // something. Every control acts.
    bool (*act)(QVObjectPlayable& playable, double value);
    // The value shown, or null for a control that only acts.
    double (*read)(QVObjectPlayable const& playable);
    QVPlayerControlStamp stamp;
};

QVPlayerControlInfo const& QVPlayerControlGetInfo(QVPlayerControl control);

// The stamp that says when the control's value may have changed.
unsigned int QVPlayerControlGetStamp(QVObjectPlayable const& playable, QVPlayerControl control);
