#pragma once

// How a sequence slate's time view follows the sequence's followed player:
// whether the player moves, where the page should go, how far one frame
// takes it, and the follow state that decides when the follow button
// blinks (the user scrolled away while the player moved, or the reverse).

#include "foundation/geometry/AGRect.h"

class QVObjectPlayable;

// The time scale counts this many map units per second.
constexpr double kCSlateSecondToMapUnit = 100.0;
constexpr double kCSlateFollowEasing = 0.35;

// Playing, or rewinding, forwarding or scrubbing, itself or (for a sub that
// follows its owner) through an owner up the chain.
bool CSlateFollowIsMoving(QVObjectPlayable const* player);
// Seconds per second: the scrub speed while scrubbing, minus or plus the
// rewind-forward speed while winding, else the playing speed.
double CSlateFollowSpeed(QVObjectPlayable const* player);

// The page start that centres the target: the middle of the sequence's own
// range when that range lies in the page and holds the player's centre,
// else the centre itself; kept within the full interval.
double CSlateFollowTargetStart(AGInterval const& page, AGInterval const& full, AGInterval const& sequenceRange,
                               double centre);
// One frame's step from the page start f to the target: 35 % of the way
// while the distance exceeds a tenth of a second of play, the target
// itself once the step would move the page by at most one unit on screen.
double CSlateFollowEasedStart(double f, double target, double speed, double pageLength, double slateWidth);

// The follow state after a frame (0 to 6); blink receives whether the
// follow button blinks (the state then falls back to 0).
int CSlateFollowNextState(int state, bool moving, bool scrolled, bool* blink);
