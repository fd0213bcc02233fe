/*
 * Turns a press, drag and release on a track panel into changes of one playable's centre time and
 * span. A press goes through FindCatch to a catch kind and an interval, which are kept with a link
 * to the playable until the gesture ends; kind 0 means idle, and drags and releases are refused
 * then. Each drag computes the interval afresh from the stored one plus the whole pointer travel,
 * and LowRunCurrent applies it and notifies the panel's delegate. The playable is looked up again
 * at each step, so a deletion in between ends the gesture through SignalTreeHasChanged.
 */
#include "docview/tracks/CPistorTrackScrubPlayable.h"

#include "docview/tracks/CTrackGeometry.h"
#include "docview/tracks/QVFoundPlayableArray.h"
#include "docview/tracks/CTrackTouchHost.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVPlayerControlInfo.h"
#include "engine/preferences/QVPrefs.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/rulebars/AGRulebarStyle.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/scales/LPanelScalable.h"
#include "widgets/scales/LSharedScale.h"
#include "widgets/services/LWidgetServices.h"

#include <algorithm>
#include <cmath>

using namespace CPanelSeqTrackHelpers;

namespace {

// Strips other modifier bits so that the comparisons below mean "exactly these keys". Shift +
// command therefore equals neither shift nor command and makes a plain catch.
LKeyModifier Keys(LKeyModifier mods) { return mods & (kLModifierShift | kLModifierAlt | kLModifierCommand); }

}  // namespace

// Does not test the deleted flag, so it can return an object that LowFindLive refuses.
QVObjectPlayable* CPistorTrackScrubPlayable::GetCaughtPlayable() const { return mPlayable.Find(); }

// The host is dereferenced here to give the tip its panel, so it must not be null. Only the
// pointer is kept: the host has to outlive this object.
CPistorTrackScrubPlayable::CPistorTrackScrubPlayable(CTrackTouchHost* host, bool spanZoom)
    : mHost(host), mSpanZoom(spanZoom), mTip(host->GetTouchPanel(), kLFloatingTipBorderHexagon)
{}

// --- Catching ---

AKNodeID CPistorTrackScrubPlayable::CurrentPreferred() const
{
    // The preference expires on reading; no timer clears mPreferred. A release at 100 s makes it
    // count until just before 105 s.
    return LGetCurrentTime() < mPreferredUntil ? mPreferred : kAKNullNodeID;
}

// The press gives only the centre and the playable keeps its span: a 4 s span pressed at 10 s
// yields 8 to 12 s. Reporting a body catch makes the following drag a move, not a re-span.
int CPistorTrackScrubPlayable::LowFindPlayableForced(AGPoint const& local, QVObjectPlayable** playable,
                                                     AKTimeIntv* interval) const
{
    *playable = nullptr;
    *interval = kAKNullTimeIntv;
    QVObjectSequence const* const sequence = mHost->GetTouchSequence();
    if (sequence == nullptr)
        return kCTrackCatchNone;
    // The followed player wins. The fallback needs exactly one sub-player, since with several
    // nothing here tells which one is meant.
    QVObjectPlayable* player = sequence->GetPlayableFollow(nullptr);
    if (player == nullptr && sequence->GetFLSubPlayers().Count() == 1)
        player = sequence->GetFLSubPlayers()[0];
    if (player == nullptr)
        return kCTrackCatchNone;
    double const t = ComputeTimeFromPanelLocalPos(mHost->GetTouchPanel(), local);
    double const half = player->GetUserSpan() / 2.0;
    *playable = player;
    *interval = AKTimeIntv{t - half, t + half};
    return kCTrackCatchBody;
}

// Gathers what the hit test needs in seconds (press time, page length, pixel size) and leaves the
// choice to FindPlayableAtTime. Both outputs are written without a test, so callers pass real
// pointers; FindCatch and FindPlayableAtPos use locals for that.
int CPistorTrackScrubPlayable::LowFindPlayable(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                                               QVObjectPlayable** playable, AKTimeIntv* interval) const
{
    *playable = nullptr;
    *interval = kAKNullTimeIntv;
    LPanelScalable const* const panel = mHost->GetTouchPanel();
    QVObjectSequence const* const sequence = mHost->GetTouchSequence();
    if (panel == nullptr || sequence == nullptr)
        return kCTrackCatchNone;
    double perPixel = 0.0;
    GetFindKit(panel, nullptr, nullptr, nullptr, &perPixel);
    double const t = ComputeTimeFromPanelLocalPos(panel, local);
    double const page = panel->ScaleXPageSize() * kAGMapUnitToSecond;
    unsigned int options = 0;
    if (QVPrefs::sShared.GetPlayerMultiCanCatchAtomicSub())
        options |= kCTrackFindSubs;
    // Any count above one qualifies, so a triple click acts like a double one.
    if (clicks > 1)
        options |= kCTrackFindPointOnMiss;
    if (Keys(mods) == kLModifierShift && mHost->GetTouchTreeSelectMode() == 0)
        options |= kCTrackFindSequenceEdges;
    int const kind = FindPlayableAtTime(sequence, t, page, perPixel, options, CurrentPreferred(), playable, interval);
    // Clears whatever the search may have written before it missed, so that callers can test
    // either the kind or the pointer.
    if (kind == kCTrackCatchNone) {
        *playable = nullptr;
        *interval = kAKNullTimeIntv;
    }
    return kind;
}

// The two searches do not fall back on each other: with command held and no player to follow,
// nothing is caught even if a player lies under the press. Results go through locals because each
// output may be null, as in Catch.
int CPistorTrackScrubPlayable::FindCatch(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                                         QVObjectPlayable** playable, AKTimeIntv* interval, bool* forced) const
{
    QVObjectPlayable* p = nullptr;
    AKTimeIntv intv = kAKNullTimeIntv;
    bool const isForced = Keys(mods) == kLModifierCommand;
    int const kind =
        isForced ? LowFindPlayableForced(local, &p, &intv) : LowFindPlayable(local, clicks, mods, &p, &intv);
    if (playable != nullptr)
        *playable = p;
    if (interval != nullptr)
        *interval = intv;
    if (forced != nullptr)
        *forced = isForced;
    return kind;
}

bool CPistorTrackScrubPlayable::FindPlayableAtPos(AGPoint const& local, QVObjectPlayable** playable,
                                                  AKTimeIntv* interval) const
{
    QVObjectPlayable* p = nullptr;
    AKTimeIntv intv = kAKNullTimeIntv;
    // One click and no modifiers rule out the new point on a miss and the shift edges. The
    // preferred playable and the sub-player preference still count.
    int const kind = LowFindPlayable(local, 1, 0, &p, &intv);
    if (playable != nullptr)
        *playable = p;
    if (interval != nullptr)
        *interval = intv;
    return kind != kCTrackCatchNone;
}

// Changes nothing in the object; Touch repeats the same search on the press itself. The
// requirement is written even when nothing is caught.
bool CPistorTrackScrubPlayable::Catch(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                                      LTouchEventRequire* require) const
{
    if (require != nullptr)
        *require = kLTouchRequireAbortable;
    return FindCatch(local, clicks, mods, nullptr, nullptr, nullptr) != kCTrackCatchNone;
}

// --- Gesture ---

bool CPistorTrackScrubPlayable::Touch(LTouchEvent const& event)
{
    switch (event.state) {
    case kLTouchDown: {
        // A second press during a gesture is refused, otherwise it would overwrite the start
        // interval that an abort has to restore.
        if (mKind != 0)
            return false;
        QVObjectPlayable* playable = nullptr;
        AKTimeIntv interval = kAKNullTimeIntv;
        bool forced = false;
        int const kind = FindCatch(event.localPosition, event.clicks, event.modifiers, &playable, &interval, &forced);
        if (kind == kCTrackCatchNone || playable == nullptr)
            return false;
        // Kind and link must be set before the calls below: IsSequenceCaught reads the link, and
        // LowRunCurrent does nothing while the kind is 0.
        mKind = kind;
        mPlayable = QVObjectLink<QVObjectPlayable>(playable);
        mStartInterval = interval;
        mMovedInterval = interval;
        // Only the moved interval is narrowed to the shown part. With a selection of -2 to 6 s
        // shown as 0 to 6 s, a drag by 1 s gives 1 to 7 s, while an abort still returns to -2 to 6
        // s.
        if (kind == kCTrackCatchBody && IsSequenceCaught()) {
            AKTimeIntv const shown = static_cast<QVObjectSequence*>(playable)->GetShownTimeSel();
            if (shown.end > shown.beg)
                mMovedInterval = shown;
        }
        mForced = forced;
        LKeyModifier const keys = Keys(event.modifiers);
        bool const partDrag =
            keys == kLModifierAlt || (keys == (kLModifierAlt | kLModifierCommand) && mHost->CanTouchExportToSystem());
        if (!forced && kind == kCTrackCatchBody && partDrag) {
            if (IsSequenceCaught()) {
                // Leaving the body kind has two effects: the release sends no tap, and
                // ComputeModifyingRect finds no span to draw.
                mKind = kCTrackScrubPartDrag;
                if (LSharedScale* const scale = mHost->GetTouchPanel()->GetScaleX())
                    scale->SetInteractionState(kCTrackScaleStatePartDrag);
                Send(LMessage(keys == kLModifierAlt ? kCTrackMsgPartDrag : kCTrackMsgPartExport, event.windowPosition));
                return true;
            }
            // Only the time selection can be dragged out as a part. On another playable's body
            // these keys start an ordinary move.
            LowRunCurrent(kCTrackMsgPlayerStart, mStartInterval, false);
            return true;
        }
        // A plain body press writes nothing until the pointer moves. A forced press has to jump to
        // the pointer at once, and point and edge catches write the interval the search found.
        bool const apply = kind != kCTrackCatchBody || forced;
        LowRunCurrent(kCTrackMsgPlayerStart, mStartInterval, apply);
        return true;
    }
    case kLTouchDrag:
    case kLTouchDragPause: {
        if (mKind == 0)
            return false;
        // Travel since the press, not since the last event, in map units: 0.5 s is 50. An edge
        // held at its limit thus follows again only once the pointer has come back past that
        // limit.
        double const r = ComputeDeltaTimeFromPanelLocalPos(mHost->GetTouchPanel(),
                                                           AGPoint{event.localPosition.x - event.localDown.x,
                                                                   event.localPosition.y - event.localDown.y}) *
                         kAGSecondToMapUnit;
        AKTimeIntv const start = mKind == kCTrackCatchBody ? mMovedInterval : mStartInterval;
        double o = start.beg * kAGSecondToMapUnit;
        double m = start.end * kAGSecondToMapUnit;
        // The shortest span a point or edge drag may leave, in map units like the values it is
        // compared with.
        double const v = kAGSecondToMapUnit * QVPrefs::sShared.GetPlayerMultiMinSpanDuration();
        switch (mKind) {
        // With a minimum of 10 and a point at 500, a travel of 3 gives 500 to 510 and a travel of
        // -40 gives 460 to 500. No travel leaves the point as it is.
        case kCTrackCatchPoint:
            // A new span grows from the point the way the pointer goes.
            if (r > 0.0)
                m += std::max(v, r);
            else if (r < 0.0)
                o -= std::max(v, -r);
            break;
        // The dragged edge stops one minimum span short of the other, so the two cannot cross: for
        // 200 to 300 with a minimum of 10, a travel of 150 puts the beginning at 290.
        case kCTrackCatchBeginEdge:
            o = std::min(o + r, m - v);
            break;
        case kCTrackCatchEndEdge:
            m = std::max(m + r, o + v);
            break;
        case kCTrackCatchBody:
            o += r;
            m += r;
            // Zooms about the centre already moved, so both motions combine: 100 to 300 with a
            // factor of 1.5 has centre 200 and half span 150, giving 50 to 350.
            if (mSpanZoom) {
                double const centre = 0.5 * (o + m);
                double const half = 0.5 * (m - o) * event.ComputeRampLogVertical();
                o = centre - half;
                m = centre + half;
            }
            break;
        default:
            break;
        }
        LowRunCurrent(kCTrackMsgPlayerChange, AKTimeIntv{o * kAGMapUnitToSecond, m * kAGMapUnitToSecond}, true);
        return true;
    }
    case kLTouchUp:
    case kLTouchAbort: {
        if (mKind == 0)
            return false;
        bool const abort = event.state == kLTouchAbort;
        // Copied first because LowRunCurrent may find the object deleted and end in LowIdle, which
        // resets mKind.
        int const kind = mKind;
        // For a finish, the last argument means "restore" and is true only on an abort. The
        // interval passed is not read there; the finish branch takes mStartInterval itself.
        LowRunCurrent(kCTrackMsgPlayerFinish, mStartInterval, abort);
        // Follows the finish message, and is sent for a tap on a player's body as well as on the
        // time selection.
        if (!abort && kind == kCTrackCatchBody && event.HasJustTapped())
            Send(LMessage(kCTrackMsgSelectionTap));
        // If the object proved deleted, SignalTreeHasChanged has already emptied the link and
        // dropped the preference; this test keeps it dropped.
        if (mPlayable.GetNodeID() != kAKNullNodeID) {
            mPreferred = mPlayable.GetNodeID();
            mPreferredUntil = LGetCurrentTime() + kCTrackPreferredDuration;
        }
        LowIdle();
        return true;
    }
    default:
        return false;
    }
}

// Leaves the preferred node and its expiry alone, as they have to outlast the gesture to influence
// the next catch.
void CPistorTrackScrubPlayable::LowIdle()
{
    mKind = 0;
    mPlayable = QVObjectLink<QVObjectPlayable>();
    mStartInterval = kAKNullTimeIntv;
    mMovedInterval = kAKNullTimeIntv;
    mForced = false;
}

// The link can still find an object that is only flagged as deleted, hence the second test. Code
// that changes the interval goes through here.
QVObjectPlayable* CPistorTrackScrubPlayable::LowFindLive() const
{
    QVObjectPlayable* const playable = mPlayable.Find();
    return playable != nullptr && !playable->HasFlags(kAKObjectFlagDeleted) ? playable : nullptr;
}

// Goes by the link alone: false when it finds nothing, but true for a sequence that is flagged as
// deleted.
bool CPistorTrackScrubPlayable::IsSequenceCaught() const
{
    QVObjectPlayable const* const playable = mPlayable.Find();
    return playable != nullptr && QVPlayableKindIsSequence(playable->GetKind());
}

bool CPistorTrackScrubPlayable::LowSetInterval(AKTimeIntv const& interval)
{
    QVObjectPlayable* const playable = LowFindLive();
    if (playable == nullptr)
        return false;
    // The sequence's own span is its time selection, which keeps to the
    // tracks.
    if (playable->IsKindOfT<QVObjectSequence>())
        return static_cast<QVObjectSequence*>(playable)->SetUserTimeSel(interval);
    // The setter takes centre and length, so 8 to 12 s is passed as 10 and 4.
    return playable->LowSetUserTimeAndSpan(0.5 * (interval.beg + interval.end), interval.end - interval.beg, false);
}

// Runs one phase of the gesture: the code selects the branch, and the message goes out under the
// selection code instead when a sequence is caught. In each branch the message comes last, after
// the playable, the scale and the refresh request are up to date, so the delegate sees the new
// state.
void CPistorTrackScrubPlayable::LowRunCurrent(unsigned int code, AKTimeIntv const& interval, bool apply)
{
    if (mKind == 0)
        return;
    QVObjectPlayable* const playable = LowFindLive();
    if (playable == nullptr) {
        // Gone since the last event (an undo, a deletion from elsewhere):
        // the gesture ends as after a command result.
        SignalTreeHasChanged();
        return;
    }
    AKNodeID const node = mPlayable.GetNodeID();
    LPanelScalable* const panel = mHost->GetTouchPanel();
    LSharedScale* const scale = panel->GetScaleX();
    bool const selection = IsSequenceCaught();
    switch (code) {
    case kCTrackMsgPlayerStart:
        if (scale != nullptr)
            scale->SetInteractionState(kCTrackScaleStateScrub);
        if (apply)
            LowSetInterval(interval);
        // Has to be undone however the gesture ends; the finish branch and SignalTreeHasChanged
        // both set it back to 0.
        playable->SetUserScrubMode(1);
        LowUpdateTipSpanDuration();
        panel->SetShouldRefresh();
        Send(LMessageScrubPlayable(selection ? kCTrackMsgSelectionStart : kCTrackMsgPlayerStart, node));
        break;
    case kCTrackMsgPlayerChange:
        // When the setter reports false, the tip, the refresh and the message are skipped too.
        if (!LowSetInterval(interval))
            break;
        // Must follow LowSetInterval, because the phase is taken from the relative time the
        // sub-player has after the move.
        if (QVPlayableKindIsSub(playable->GetKind()))
            QVPlayerControlAct(*playable, QVPlayerControl::Phase, playable->GetUserRelaTime());
        LowUpdateTipSpanDuration();
        panel->SetShouldRefresh();
        Send(LMessageScrubPlayable(selection ? kCTrackMsgSelectionChange : kCTrackMsgPlayerChange, node));
        break;
    case kCTrackMsgPlayerFinish:
        playable->SetUserScrubMode(0);
        // An aborted gesture gives back the interval it started from as it
        // was, not as a new one of the person's: a time selection read from
        // a file to begin before the tracks stays so, and stays shown and
        // dragged out from the tracks' start, no longer.
        if (apply)
            playable->LowSetUserTimeAndSpan(0.5 * (mStartInterval.beg + mStartInterval.end),
                                            mStartInterval.end - mStartInterval.beg, false);
        if (scale != nullptr)
            scale->SetInteractionState(0);
        panel->SetShouldRefresh();
        Send(LMessageScrubPlayable(selection ? kCTrackMsgSelectionFinish : kCTrackMsgPlayerFinish, node));
        break;
    default:
        break;
    }
}

// Reads the span back from the playable instead of using the requested interval, so the tip shows
// what the setter kept.
void CPistorTrackScrubPlayable::LowUpdateTipSpanDuration()
{
    LSharedScale const* const scale = mHost->GetTouchPanel()->GetScaleX();
    QVObjectPlayable const* const playable = mPlayable.Find();
    if (playable == nullptr || scale == nullptr)
        return;
    mTip.SetLabel(
        scale->GetRulebarStyle().GetFormattedStringOfDeltaMapValue(playable->GetUserSpan() * kAGSecondToMapUnit, -1));
}

// Does nothing when idle or while the caught object is live, so it can be called after any change
// of the tree. LowIdle has to come last, since the finish message still needs the link's node ID.
void CPistorTrackScrubPlayable::SignalTreeHasChanged()
{
    if (mKind == 0 || LowFindLive() != nullptr)
        return;
    // Ends without touching the deleted object's interval (an object the
    // tree already let go of is not touched at all).
    if (QVObjectPlayable* const deleted = mPlayable.Find())
        deleted->SetUserScrubMode(0);
    if (LSharedScale* const scale = mHost->GetTouchPanel()->GetScaleX())
        scale->SetInteractionState(0);
    mHost->GetTouchPanel()->SetShouldRefresh();
    Send(LMessageScrubPlayable(IsSequenceCaught() ? kCTrackMsgSelectionFinish : kCTrackMsgPlayerFinish,
                               mPlayable.GetNodeID()));
    // Unlike a normal release, this drops the preference, so that later catches do not favour a
    // deleted node.
    mPreferred = kAKNullNodeID;
    mPreferredUntil = 0.0;
    LowIdle();
}

void CPistorTrackScrubPlayable::Send(LMessage const& message) { mHost->GetTouchPanel()->NotifyDelegate(message); }

// --- Drawing ---

bool CPistorTrackScrubPlayable::ComputeModifyingRect(AGRect* rect) const
{
    QVObjectPlayable const* const playable = mPlayable.Find();
    // Refuses the idle kind 0 and the part drag, which lie on either side of the catch kinds.
    if (mKind < kCTrackCatchPoint || mKind > kCTrackCatchBody || playable == nullptr)
        return false;
    LPanelScalable const* const panel = mHost->GetTouchPanel();
    double const half = playable->GetUserSpan() / 2.0;
    double const time = playable->GetUserTime();
    double const x1 = std::max(ComputePanelLocalPosFromTime(panel, time - half), panel->GetLocalBounds().x1);
    double const x2 = std::min(ComputePanelLocalPosFromTime(panel, time + half), panel->GetLocalBounds().x2);
    // Also catches a span wholly outside the panel: 450 to 500 on a panel ending at 400 clips to
    // 450 and 400, which is no extent.
    if (!(x2 > x1))
        return false;
    *rect = AGRect{x1, panel->GetLocalBounds().y1, x2, panel->GetLocalBounds().y2};
    return true;
}

void CPistorTrackScrubPlayable::Draw(AGLContext const& context) const
{
    AGRect rect;
    if (!ComputeModifyingRect(&rect))
        return;
    double const middle = 0.5 * (rect.y1 + rect.y2);
    // Pen and brush are changed on a copy, so the caller's context stays as it was for the tip and
    // later drawing.
    AGLContext copy(context);
    copy.brush.SetStyleNone();
    copy.pen.SetStyleSolid(kAGColorWhite, 1.0);
    copy.DrawSegment(AGPoint{rect.x1, middle}, AGPoint{rect.x2, middle});
    // The tip on the middle, kept inside the panel.
    AGRect const bounds = mHost->GetTouchPanel()->GetLocalBounds();
    double x = 0.5 * (rect.x1 + rect.x2);
    double const half = mTip.GetWidth() / 2.0;
    if (x + half > bounds.x2)
        x = bounds.x2 - half;
    // Tested after the right side, so the left side wins when the tip is wider than the panel:
    // with a panel from 0 to 40 and a 60 wide tip, x goes from 20 to 10 and then to 30, and the
    // tip starts at 0.
    if (x - half < bounds.x1)
        x = bounds.x1 + half;
    mTip.Draw(context, AGPoint{x, middle}, 3);
}
