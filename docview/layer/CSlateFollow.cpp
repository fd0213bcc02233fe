/*
 * Works out one frame of following a player and keeps no state between calls: the caller passes in
 * the page, the intervals and the last follow state, and stores what comes back. The target start
 * feeds the eased start. Whether the player moves and whether the page scrolled then pick the next
 * state.
 */
#include "docview/layer/CSlateFollow.h"

#include "engine/objects/QVObjectPlayable.h"

#include <cmath>

namespace {

constexpr unsigned int kSubFollowsOwner = 0x5;

bool IsMovingSelf(QVObjectPlayable const* player)
{
    return player->IsUserRewind() || player->IsUserForward() || player->IsUserScrub();
}

}  // namespace

bool CSlateFollowIsMoving(QVObjectPlayable const* player)
{
    if (player == nullptr)
        return false;
    if (player->IsUserPlay())
        return true;
    for (QVObjectPlayable const* p = player; p != nullptr;) {
        if (IsMovingSelf(p))
            return true;
        // Both bits must be set to go up to the owner; a player without them ends the search, even
        // when its parent plays.
        if ((p->GetKind() & kSubFollowsOwner) != kSubFollowsOwner)
            return false;
        p = p->GetFLParentPlayable();
        if (p != nullptr && p->IsUserPlay())
            return true;
    }
    return false;
}

double CSlateFollowSpeed(QVObjectPlayable const* player)
{
    if (player == nullptr)
        return 0.0;
    if (player->IsUserScrub())
        return player->GetScrubSpeed();
    if (player->IsUserRewind())
        return -player->GetRwdFwdSpeed();
    if (player->IsUserForward())
        return player->GetRwdFwdSpeed();
    return player->GetUserSpeed();
}

double CSlateFollowTargetStart(AGInterval const& page, AGInterval const& full, AGInterval const& sequenceRange,
                               double centre)
{
    double const w = page.end - page.beg;
    bool const rangeInPage =
        sequenceRange.end > sequenceRange.beg && sequenceRange.beg >= page.beg && sequenceRange.end <= page.end;
    double target = centre;
    if (rangeInPage && centre >= sequenceRange.beg && centre <= sequenceRange.end)
        target = (sequenceRange.beg + sequenceRange.end) * 0.5;
    // Page 100 to 1100, range 500 to 900 and centre 800 give target 700 and start 200.
    double const m = target - w * 0.5;
    return m > full.beg ? std::fmin(m, full.end - w) : full.beg;
}

double CSlateFollowEasedStart(double f, double target, double speed, double pageLength, double slateWidth)
{
    // From 0 to 1000 at speed 1 the distance exceeds 10, so the start is 350. From 0 to 20 the
    // step is 7, which on a 6000-unit page 560 wide is 0.65 on screen, so the start goes straight
    // to 20.
    double const delta = target - f;
    double start =
        std::fabs(delta) > std::fabs(speed) * kCSlateSecondToMapUnit * 0.1 ? f + kCSlateFollowEasing * delta : target;
    if (pageLength > 0.0 && std::fabs((start - f) * slateWidth / pageLength) <= 1.0)
        start = target;
    return start;
}

int CSlateFollowNextState(int state, bool moving, bool scrolled, bool* blink)
{
    // Columns: moving and scrolled, moving only, scrolled only, neither;
    // -1 blinks.
    static int const kTable[7][4] = {
        {1, 0, 4, 0}, {2, 1, 1, -1}, {2, 3, 2, -1}, {3, 0, 3, -1}, {4, 4, 5, -1}, {5, 5, 5, -1}, {6, 6, 6, 0},
    };
    if (state < 0 || state > 6)
        state = 0;
    int const column = moving ? (scrolled ? 0 : 1) : (scrolled ? 2 : 3);
    // State 2 holds while the page scrolls; once player and page both rest it blinks and returns
    // to 0.
    int const next = kTable[state][column];
    *blink = next < 0;
    return next < 0 ? 0 : next;
}
