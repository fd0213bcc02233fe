#pragma once

// The time range of a track-part command given a sequence or some of its
// tracks: a selection that names none takes the sequence's time selection,
// when it has one, wherever the command comes from (a menu, the inspector).

class AKTreeSel;

void QVTreeSel_TakeSequenceTimeSel(AKTreeSel* selection);
