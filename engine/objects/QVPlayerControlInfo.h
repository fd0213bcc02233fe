#pragma once

// The player controls: the one table of what each control does to a
// playable and which value it shows. Every surface that changes a user value
// of a playable acts through it: the player strip and the pad map of the
// document view, the player and sequence blocks of the inspector, the
// parameter table (and so OSC, MIDI, the C-style interface and scripts) and
// the presets. A rule that a value keeps therefore holds wherever the change
// comes from, and a control means the same thing wherever it is drawn.
// What has no control here (the time and span set together, plug-in
// parameters) is still asked of the playable's operation directly.
//
// Acting calls the playable's user operation (never a command: these changes
// are not undoable). Flags follow the user operations: 0 clears, 1 sets and
// 2 or more toggles, unless the control says otherwise. Reading gives the
// value the control shows, a number or a flag as 0 and 1. A value is read
// again only when its stamp moved: the plug-in stamp for the bypass, the
// state stamp for everything else.

#include "engine/objects/QVObjectPlayable.h"

enum class QVPlayerControl : unsigned char {
    // Transport.
    ToBegin,
    Rewind,   // toggles; shows the rewinding flag
    Play,     // toggles; shows 2 while scrubbing, 1 while running, else 0
    Forward,  // toggles; shows the forwarding flag
    ToEnd,
    Stop,
    Loop,  // sets the flag to the value (any non-zero value sets it)
    Time,  // sets the time, keeping the span
    Span,  // sets the span, keeping the time
    // Sound.
    Mute,
    Solo,
    Volume,
    Gain,  // the level of the volume, linear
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
    Stated,  // sets the flag to the value (any non-zero value sets it)
    PeekPhases,
    PokePhases,
    // Plug-in.
    PluginBypass,
    PluginShow,
    // Set to a given state (0 clears, 1 sets, 2 or more toggles), as remote
    // requests do; each shows its flag.
    PlayTo,
    RewindTo,
    ForwardTo,
    ScrubTo,
    RelaTime,  // the time as a fraction of the playable's interval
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

// The one entry by which a surface changes a playable: the control's user
// operation with the value; answers whether it changed something.
bool QVPlayerControlAct(QVObjectPlayable& playable, QVPlayerControl control, double value);

// The stamp that says when the control's value may have changed.
unsigned int QVPlayerControlGetStamp(QVObjectPlayable const& playable, QVPlayerControl control);
