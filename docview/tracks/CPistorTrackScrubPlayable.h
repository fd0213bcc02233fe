#pragma once

// CPistorTrackScrubPlayable: catches, on a track, a player, a span edge of
// a multi-player or the sequence's own span (the time selection of its
// tracks), and moves, re-spans or scrubs it while the pointer moves.
//
// The catch (CPanelSeqTrackHelpers::FindPlayableAtTime): exactly command
// takes the followed player (or the only player) and centres its span on
// the press; otherwise what lies under the press, a double click on nothing
// starting a new time selection there, exactly shift re-spanning the time
// selection from its nearer end while the select mode is 0. The playable
// caught last stays preferred for 5 seconds (its distance halved).
//
// Exactly alt on the time selection's body hands the gesture to a drag of
// that track part ('SQTD'), alt + command to a drag out to the system
// ('SQTY', only when the host can export). Escape puts the start interval
// back.
//
// Messages through the track panel's notifier: 'SQPS', 'SQPC', 'SQPF' for a
// player and 'SQTS', 'SQTC', 'SQTF' for the time selection (each an
// LMessageScrubPlayable), 'SQTT' a body catch ended as a tap, 'SQTD' and
// 'SQTY' (an LMessage with the touch's window point).

#include "engine/objects/QVObjectLink.h"
#include "foundation/geometry/AGRect.h"
#include "foundation/system/AKTimeIntv.h"
#include "tree/nodes/AKNodeID.h"
#include "widgets/events/LKeyEvent.h"
#include "widgets/panels/LMessage.h"
#include "widgets/tips/LFloatingTip.h"

class AGLContext;
class CTrackTouchHost;
class LTouchEvent;
class QVObjectPlayable;

constexpr unsigned int kCTrackMsgPlayerStart = LFourCC("SQPS");
constexpr unsigned int kCTrackMsgPlayerChange = LFourCC("SQPC");
constexpr unsigned int kCTrackMsgPlayerFinish = LFourCC("SQPF");
constexpr unsigned int kCTrackMsgSelectionStart = LFourCC("SQTS");
constexpr unsigned int kCTrackMsgSelectionChange = LFourCC("SQTC");
constexpr unsigned int kCTrackMsgSelectionFinish = LFourCC("SQTF");
constexpr unsigned int kCTrackMsgSelectionTap = LFourCC("SQTT");
constexpr unsigned int kCTrackMsgPartDrag = LFourCC("SQTD");
constexpr unsigned int kCTrackMsgPartExport = LFourCC("SQTY");

// The gesture's kind beyond the catch kinds 1 to 4: a track-part drag.
constexpr int kCTrackScrubPartDrag = 5;
// Seconds the playable caught last stays preferred.
constexpr double kCTrackPreferredDuration = 5.0;
// The time scale's interaction states while a span is changed or a part dragged.
constexpr int kCTrackScaleStateScrub = 5;
constexpr int kCTrackScaleStatePartDrag = 6;

class LMessageScrubPlayable : public LMessage
{
public:
    LMessageScrubPlayable(unsigned int code, AKNodeID node) : LMessage(code), node(node) {}
    AKNodeID node;
};

class CPistorTrackScrubPlayable
{
public:
    // spanZoom: vertical motion zooms a moved span.
    CPistorTrackScrubPlayable(CTrackTouchHost* host, bool spanZoom);

    bool Catch(AGPoint const& local, unsigned int clicks, LKeyModifier mods, LTouchEventRequire* require) const;
    bool Touch(LTouchEvent const& event);

    // The normal catch without double click or shift (the tooltip's test).
    bool FindPlayableAtPos(AGPoint const& local, QVObjectPlayable** playable, AKTimeIntv* interval) const;
    // The catch a press would make; kind 0 for none.
    int FindCatch(AGPoint const& local, unsigned int clicks, LKeyModifier mods, QVObjectPlayable** playable,
                  AKTimeIntv* interval, bool* forced) const;

    // While a span is changed (kinds 1 to 4): it and its duration tip.
    void Draw(AGLContext const& context) const;
    // After each command result: a caught object deleted (or gone from the
    // tree) ends the gesture.
    void SignalTreeHasChanged();

    bool IsBusy() const { return mKind != 0; }
    int GetKind() const { return mKind; }
    // The caught playable now under its node ID, or null.
    QVObjectPlayable* GetCaughtPlayable() const;
    AKNodeID GetPreferredNodeID() const { return mPreferred; }
    LFloatingTip const& GetSpanTip() const { return mTip; }
    // The changed span in panel units, clipped to the panel; false when empty.
    bool ComputeModifyingRect(AGRect* rect) const;

private:
    int LowFindPlayable(AGPoint const& local, unsigned int clicks, LKeyModifier mods, QVObjectPlayable** playable,
                        AKTimeIntv* interval) const;
    int LowFindPlayableForced(AGPoint const& local, QVObjectPlayable** playable, AKTimeIntv* interval) const;
    AKNodeID CurrentPreferred() const;
    void LowRunCurrent(unsigned int code, AKTimeIntv const& interval, bool apply);
    bool LowSetInterval(AKTimeIntv const& interval);
    void LowUpdateTipSpanDuration();
    bool IsSequenceCaught() const;
    // The caught playable while it is in the tree and not deleted, else null.
    QVObjectPlayable* LowFindLive() const;
    void Send(LMessage const& message);
    void LowIdle();

    CTrackTouchHost* mHost;
    bool mSpanZoom;
    int mKind = 0;
    QVObjectLink<QVObjectPlayable> mPlayable;
    AKTimeIntv mStartInterval = kAKNullTimeIntv;
    // The interval a drag of the body moves: the start one, but for a time
    // selection beginning before the tracks the part of it the view shows.
    AKTimeIntv mMovedInterval = kAKNullTimeIntv;
    bool mForced = false;
    LFloatingTip mTip;
    AKNodeID mPreferred = kAKNullNodeID;
    double mPreferredUntil = 0.0;
};
