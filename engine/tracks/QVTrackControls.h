#pragma once

// QVTrackControls: what each control of a track does to it. Every surface
// that changes a user value of a track acts through it: the track panel of
// the document view, the track blocks of the inspector and the parameter
// table (and so OSC, MIDI, the C-style interface and scripts). A rule that a
// value keeps therefore holds wherever the change comes from.
//
// Acting calls the track's user operation (never a command: these changes
// are not undoable) and answers whether it changed something. Reading gives
// the value the control shows, a number or a flag as 0 and 1.

class QVObjectTrack;

enum class QVTrackControl : unsigned char {
    Volume,        // dB
    Gain,          // the level of the volume, linear
    RouteMixIn,    // any non-zero value sets the flag
    RouteFillOut,  // any non-zero value sets the flag
    RouteOffset,   // the first output, from 0
    Count
};

// The one entry by which a surface changes a track.
bool QVTrackControlAct(QVObjectTrack& track, QVTrackControl control, double value);
// The value the control shows.
double QVTrackControlRead(QVObjectTrack const& track, QVTrackControl control);
