#pragma once

// The parameter rows that are controls of the controls tables: a request on
// such a row acts through the control, and reading it gives what the
// control shows, so that a value has one vocabulary from OSC to the strip.

#include "engine/objects/QVPlayerControlInfo.h"
#include "engine/tracks/QVTrackControls.h"

// The value a row hands its control.
enum class QVParamControlValue : unsigned char {
    Real,       // the real as given
    WithinRow,  // the real kept within the row's far bounds
    Flag,       // the checked flag (0, 1, or 2 to toggle)
    One,        // 1, whatever was asked (Start)
    Nothing     // 0: the control only acts
};

struct QVParamControlRow {
    unsigned int id;
    QVPlayerControl control;
    QVParamControlValue value;
    // Whether reading the row reads the control (a trigger is not read).
    bool readable;
};

struct QVParamTrackControlRow {
    unsigned int id;
    QVTrackControl control;
    bool flag;  // the checked flag, else the real
};

// The row of a playable's or a track's control, or null for a row that is
// none (it has an operation of its own).
QVParamControlRow const* QVParamFindControlRow(unsigned int id);
QVParamTrackControlRow const* QVParamFindTrackControlRow(unsigned int id);
