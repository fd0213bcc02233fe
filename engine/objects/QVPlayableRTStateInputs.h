#pragma once

// Copies what one block of a playable reads: its user parameters and the
// preferences of the real-time steps (from their published copies). Each value is one aligned read, so a
// block may mix old and new values of different parameters but never sees
// a half-written one.

#include "engine/objects/QVPlayableRTState.h"

class QVObjectPlayable;
struct QVRealTimePrefs;

QVPlayableRTInputs QVReadPlayableRTInputs(QVObjectPlayable const& playable);
QVPlayableRTPrefs QVReadPlayableRTPrefs(QVRealTimePrefs const& prefs);
