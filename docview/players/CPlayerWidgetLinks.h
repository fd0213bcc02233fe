#pragma once

// The widget side of the player links (QVPlayerLink): the value a linked
// widget holds and how a refreshed value is shown on it, for the panels of
// the document view whose controls are bound to a playable by a table of
// links.
//
// Message thread only.

#include "engine/objects/QVPlayerLink.h"

class LNotifier;

using CPlayerWidgetLinks = QVPlayerLinks<LNotifier>;

// The value a linked widget holds (a button's state, a slider's or box's
// number): the one its message carries, read from the widget so that a
// message sent without it acts the same. Other notifiers: carried.
double CPlayerLinkedValue(LNotifier const* control, double carried);
// Shows a refreshed value on a linked widget.
void CPlayerShowLinkedValue(LNotifier* control, double value);
