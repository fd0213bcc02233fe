// The track's touch handlers and insert hilite, driven by synthetic touches
// on the fake clock and keys: marker drags with each key combination and
// Escape, time selections made, re-spanned and dragged, the followed
// player's forced catch, the preferred player, and the snapped insert time.

#include "docview/tracks/CAnimatorTrackDragHilite.h"
#include "docview/tracks/QVFoundPlayableArray.h"
#include "docview/tracks/CTrackTouchHost.h"
#include "docview/tracks/CPistorTrackMoveMarker.h"
#include "docview/tracks/CPistorTrackScrubPlayable.h"

#include "engine/objects/QVObjectPlayable.h"
#include "graphics/rulebars/AGRulebarStyle.h"
#include "widgets/schedule/LAnimated.h"
#include "widgets/scales/LPanelScalable.h"
#include "widgets/scales/LSharedScale.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/widgets/support/LWidgetFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr LKeyModifier kShift = kLModifierShift;
constexpr LKeyModifier kAlt = kLModifierAlt;
constexpr LKeyModifier kCmd = kLModifierCommand;

// Takes the bytes from the most significant down, so a message code reads as the text the tests
// compare: 0x53514D53 becomes "SQMS".
std::string CodeText(unsigned int code)
{
    return std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// A bare track panel: 1000 units over 10 s (0.01 s a unit), 80 high.
class TouchPanel : public LPanelScalable, public LAnimated, public CTrackTouchHost
{
public:
    TouchPanel(LPanel* parent, LSharedScale* x, QVObjectSequence* sequence, QVObjectTrack* track)
        : LPanelScalable(parent, x, nullptr, 3), LAnimated(parent->GetRenderer()), sequence(sequence), track(track)
    {
        SetBounds(AGRect{0, 0, 1000, 80});
    }
    void DrawPanelSelf(AGLContext const&) const override {}
    void ListenToSharedScale(LScalable*, LSharedScale*, LMessage const*) override {}
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override
    {
        // Animation steps reach the hilite only through the panel that hosts them. Counting just
        // the steps Animate accepts lets a test tell a real step from a message meant for
        // something else.
        if (hilite != nullptr && hilite->Animate(animation, message))
            ++hiliteSteps;
    }

    // The host's getters are const yet hand out a panel the handlers change, hence the cast here
    // and in the next getter.
    LPanelScalable* GetTouchPanel() const override { return const_cast<TouchPanel*>(this); }
    LAnimated* GetTouchAnimationHost() const override { return const_cast<TouchPanel*>(this); }
    QVObjectTrack* GetTouchTrack() const override { return track; }
    QVObjectSequence* GetTouchSequence() const override { return sequence; }
    bool AreTouchMarkersShown() const override { return markers; }
    unsigned int GetTouchTreeSelectMode() const override { return selectMode; }
    bool CanTouchExportToSystem() const override { return canExport; }

    QVObjectSequence* sequence;
    QVObjectTrack* track;
    bool markers = true;
    unsigned int selectMode = 0;
    bool canExport = false;
    // Borrowed: the test that sets it owns the hilite and resets this to nullptr before the hilite
    // goes out of scope.
    CAnimatorTrackDragHilite* hilite = nullptr;
    int hiliteSteps = 0;
};

// Drives the handlers against a real document with one track. With 100 units a second, a press at
// x = 200 means 2.0 s, and every expected time in the tests follows from that. Handlers are made
// inside the tests, so each test starts with no gesture running and no preferred player.
class CTrackTouchTest : public ::testing::Test
{
protected:
    CTrackTouchTest()
    {
        scale.SetFullInterval(AGInterval{0, 100000});
        // The page spans as many units as the panel is wide, so a local x and a scale unit are the
        // same number.
        scale.SetPageInterval(AGInterval{0, 1000});
        panel.SetDelegate(&heard);
        // Zones [0, 2) and [2, 5).
        zones.Push(QVTrackZone::Make(701, 0.0, 2.0));
        // The zones lie end to end on the track: this one plays 3 s from 10 s of its source, but
        // on the track it begins at 2 s, where the first ends, and finishes at 5 s.
        zones.Push(QVTrackZone::Make(702, 10.0, 3.0));
        doc.tracks[0]->InitWithTrackZones(zones);
        initial = doc.tracks[0]->GetTrackZones();
        // The preferences are shared by the whole process, so the value is kept here and put back
        // by the destructor. Otherwise the minimum span one test sets would carry over into the
        // next.
        keptMinSpan = QVPrefs::sShared.GetPlayerMultiMinSpanDuration();
    }
    ~CTrackTouchTest() override
    {
        QVPrefs::sShared.SetPlayerMultiMinSpanDuration(keptMinSpan);
        // The delegate is declared after the panel and so destroyed before it. Detaching it first
        // keeps the panel from holding a dead delegate while it is torn down.
        panel.SetDelegate(nullptr);
    }

    // Adds a player to the sequence in one tree edit, then sets its span directly, as the creation
    // call takes a time but no span. The span is centred on the time: time 7 and span 2 give [6,
    // 8]. Returns null when the creation fails, because the EXPECT above only reports and does not
    // stop.
    QVObjectPlayable* Add(unsigned int subs, double time, double span, char const* name)
    {
        QVTreeHandler* const h = doc.handler();
        QVObjectPlayable* player = nullptr;
        h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        EXPECT_EQ(h->DoEasyNewCursor(&player, AKString(name), subs, time, Sequence(), kAKLinkModeLastChildren), 0);
        h->DoEasyEnd();
        h->SynchronizeFLFastLinks();
        if (player != nullptr)
            player->LowSetUserTimeAndSpan(time, span, false);
        // Needed after each direct change of a time or span: the tests refresh these intervals
        // before they press or look for a player again.
        Sequence()->UpdateRTPlayableIntvs();
        return player;
    }
    QVObjectSequence* Sequence() const { return doc.sequences[0]; }
    QVObjectTrack* Track() const { return doc.tracks[0]; }

    // One event of a touch that went down at `down`.
    LTouchEvent Event(LTouchState state, AGPoint down, AGPoint at, unsigned int clicks = 1, LKeyModifier mods = 0)
    {
        LTouchEvent e;
        e.state = state;
        e.clicks = clicks;
        e.modifiers = mods;
        // Local, window and fine positions are the same point, so a result does not depend on
        // which of them a handler reads.
        e.localDown = e.windowDown = e.fineReference = down;
        e.localPosition = e.windowPosition = e.finePosition = at;
        e.dragCount = state == kLTouchDrag ? 5 : 0;
        // Down time and event time both come from the fake clock as it stands now, with later
        // events 0.1 s after the press. The clock must therefore stay still during a gesture;
        // tests move it only between gestures.
        e.downTime = services.now;
        e.time = services.now + (state == kLTouchDown ? 0.0 : 0.1);
        return e;
    }
    template <class H>
    bool Press(H& handler, AGPoint at, unsigned int clicks = 1, LKeyModifier mods = 0)
    {
        // The keys go both into the event and into the fake services, where they stay held until
        // the next Press or an explicit change. A test that changes keys in mid-drag sets
        // services.modifiers itself.
        services.modifiers = mods;
        return handler.Touch(Event(kLTouchDown, at, at, clicks, mods));
    }
    std::vector<std::string> Codes() const
    {
        std::vector<std::string> codes;
        for (LRecordedMessage const& m : heard.messages)
            codes.push_back(CodeText(m.code));
        return codes;
    }
    double TrackEnd() const { return Track()->GetTrackZones().GetEndTime(); }
    // The user time is the middle of the span, not its begin: time 4 and span 2 give [3, 5].
    AKTimeIntv Span(QVObjectPlayable const* p) const
    {
        return AKTimeIntv{p->GetUserTime() - p->GetUserSpan() / 2, p->GetUserTime() + p->GetUserSpan() / 2};
    }

    LFakeServices services;
    GandlerDoc doc;
    LTestRenderer renderer{1200, 400};
    LSharedScale scale{kLScaleHorizontal, kAGRulebarStyle_Raw, nullptr};
    // Built from the renderer, the scale and the document, so it must stay declared after them:
    // members are constructed in order and destroyed in reverse.
    TouchPanel panel{renderer.Main(), &scale, doc.sequences[0], doc.tracks[0]};
    LRecordingDelegate heard;
    QVTrackZoneArray zones;
    QVTrackZoneArray initial;
    double keptMinSpan = 0.0;
};

void ExpectIntv(AKTimeIntv const& actual, double beg, double end, std::string const& what = "")
{
    // The tolerance absorbs the rounding of turning a begin and an end into a middle and a span
    // and back.
    EXPECT_NEAR(actual.beg, beg, 1e-9) << what;
    EXPECT_NEAR(actual.end, end, 1e-9) << what;
}

}  // namespace

TEST_F(CTrackTouchTest, MarkersCatchOnlyShownAndInTheTopStrip)
{
    CPistorTrackMoveMarker marker(&panel);
    LTouchEventRequire require = 0;
    // The boundary between the zones is at x = 200 and the panel's top at y = 80, so this point is
    // 3 units aside and 2 below the top. The checks that follow place the limits between 3 and 6
    // units across and between 7.5 and 9 down.
    EXPECT_TRUE(marker.Catch(AGPoint{203, 78}, 1, 0, &require));
    EXPECT_EQ(require, kLTouchRequireAbortable);
    EXPECT_TRUE(marker.Catch(AGPoint{203, 72.5}, 1, 0, &require)) << "7.5 below the top";
    EXPECT_FALSE(marker.Catch(AGPoint{203, 71}, 1, 0, &require)) << "9 below the top";
    EXPECT_FALSE(marker.Catch(AGPoint{206, 78}, 1, 0, &require)) << "6 px from the boundary";
    unsigned int index = 0;
    double time = 0;
    ASSERT_TRUE(marker.FindMarkerAtPos(AGPoint{497, 79}, &index, &time));
    // Markers are numbered by the zone that begins at them, so the end of the last zone has the
    // index equal to the zone count, one past the last zone.
    EXPECT_EQ(index, 2u) << "the end of the last zone";
    EXPECT_DOUBLE_EQ(time, 5.0);
    panel.markers = false;
    EXPECT_FALSE(marker.Catch(AGPoint{200, 79}, 1, 0, &require));
    // The position is right on the boundary, so only the hidden markers can be the reason for the
    // refusal. The press must also send no message.
    EXPECT_FALSE(Press(marker, AGPoint{200, 79}));
    EXPECT_TRUE(heard.messages.empty());
}

TEST_F(CTrackTouchTest, MarkerDragsByTheKeysHeldAndRecordsOnlyARealChange)
{
    struct Case {
        char const* what;
        LKeyModifier keys;
        double zone0;  // the first zone's new length
        double end;    // the track's end
    };
    Case const cases[] = {
        {"no key: trims, the track grows", 0, 2.4, 5.4},
        {"alt: that boundary alone", kAlt, 2.4, 5.0},
        {"shift: rescales", kShift, 2.4, 5.4},
        {"alt + shift: both sides, rescaled", kAlt | kShift, 2.4, 5.0},
        {"command + alt: neither", kCmd | kAlt, 2.4, 5.4},
        {"command + shift: neither", kCmd | kShift, 2.4, 5.4},
    };
    for (Case const& c : cases) {
        // Each case changes the zones for good, so the next one starts again from [0, 2) and [2,
        // 5).
        Track()->InitWithTrackZones(zones);
        heard.messages.clear();
        CPistorTrackMoveMarker marker(&panel);
        // The press is 2 units off the marker and the drag covers 40 units, 0.4 s. The boundary
        // moves by that distance, from 2.0 to 2.4, and does not jump to the pointer, which would
        // give 2.42.
        ASSERT_TRUE(Press(marker, AGPoint{202, 78})) << c.what;
        EXPECT_TRUE(marker.IsActive());
        EXPECT_EQ(marker.GetMarker(), 1u);
        // The drag event itself carries no keys; the marker handler has to pick them up from the
        // services while it drags.
        services.modifiers = c.keys;
        EXPECT_TRUE(marker.Touch(Event(kLTouchDrag, AGPoint{202, 78}, AGPoint{242, 78})));
        QVTrackZoneArray const& now = Track()->GetTrackZones();
        ASSERT_EQ(now.Count(), 2u) << c.what;
        EXPECT_NEAR(now[0].GetLocalDuration(), c.zone0, 1e-9) << c.what;
        // With the second zone still 3 s long the track ends at 2.4 + 3 = 5.4. With alt the end
        // stays at 5.0, and the second zone gives up 0.4 s instead.
        EXPECT_NEAR(TrackEnd(), c.end, 1e-9) << c.what;
        bool const rescaled = (c.keys & kShift) != 0 && (c.keys & kCmd) == 0;
        // Trimming leaves the scale at 1, while rescaling stretches the same source over the new
        // length. Command cancels the effect of shift, so command + shift must trim.
        EXPECT_EQ(now[0].GetScale() != 1.0, rescaled) << c.what;
        EXPECT_TRUE(marker.Touch(Event(kLTouchUp, AGPoint{202, 78}, AGPoint{242, 78})));
        EXPECT_FALSE(marker.IsActive());
        // SQMS comes with the press, SQMC with a change of the zones and SQMF with a release that
        // leaves something to record.
        EXPECT_EQ(Codes(), (std::vector<std::string>{"SQMS", "SQMC", "SQMF"})) << c.what;
    }

    // A press and release without a change records nothing.
    Track()->InitWithTrackZones(zones);
    heard.messages.clear();
    CPistorTrackMoveMarker marker(&panel);
    ASSERT_TRUE(Press(marker, AGPoint{200, 78}));
    EXPECT_TRUE(marker.Touch(Event(kLTouchUp, AGPoint{200, 78}, AGPoint{200, 78})));
    // SQMA closes the gesture in place of SQMF, telling the listener that there is nothing to
    // record.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"SQMS", "SQMA"}));

    // A time the track refuses (before the zone's begin) changes nothing and
    // sends nothing; the drag goes on.
    heard.messages.clear();
    ASSERT_TRUE(Press(marker, AGPoint{200, 78}));
    // 300 units to the left would put the boundary at 2.0 - 3.0 = -1.0 s, before the first zone
    // begins at 0.
    EXPECT_TRUE(marker.Touch(Event(kLTouchDrag, AGPoint{200, 78}, AGPoint{-100, 78})));
    EXPECT_EQ(Codes(), (std::vector<std::string>{"SQMS"}));
    EXPECT_TRUE(marker.IsActive());
    EXPECT_TRUE(marker.Touch(Event(kLTouchUp, AGPoint{200, 78}, AGPoint{-100, 78})));
}

TEST_F(CTrackTouchTest, EscapeDuringAMarkerDragPutsTheZonesOfThePressBack)
{
    // Each key combination held throughout, then keys changed mid-drag.
    std::vector<std::vector<LKeyModifier>> const runs = {
        {0}, {kAlt}, {kShift}, {kAlt | kShift}, {kCmd | kAlt}, {kShift, kAlt, 0}, {kAlt | kShift, kShift, kAlt},
    };
    for (std::vector<LKeyModifier> const& keys : runs) {
        Track()->InitWithTrackZones(zones);
        QVTrackZoneArray const before = Track()->GetTrackZones();
        heard.messages.clear();
        CPistorTrackMoveMarker marker(&panel);
        ASSERT_TRUE(Press(marker, AGPoint{200, 78}));
        double x = 200;
        for (LKeyModifier k : keys) {
            services.modifiers = k;
            // Each step adds 35 units, 0.35 s, so a run of three key states ends 1.05 s past the
            // press. Changing keys between steps mixes trimming and rescaling within one drag, and
            // the abort has to undo the sum of them.
            x += 35;
            marker.Touch(Event(kLTouchDrag, AGPoint{200, 78}, AGPoint{x, 78}));
        }
        // Makes sure the drag really changed the zones; without this the comparison after the
        // abort could pass with nothing to restore.
        ASSERT_NE(Track()->GetTrackZones(), before);
        // The last keys are still held when the abort arrives: what is put back must be the zones
        // of the press, whatever the keys would do to a drag.
        services.modifiers = keys.back();
        EXPECT_TRUE(marker.Touch(Event(kLTouchAbort, AGPoint{200, 78}, AGPoint{x, 78})));
        EXPECT_EQ(Track()->GetTrackZones(), before) << "keys " << keys.front() << " .. " << keys.back();
        std::vector<std::string> const codes = Codes();
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.back(), "SQMA") << "nothing to record";
        // Looks through all the messages, not just the last, since a single SQMF would have the
        // drag recorded.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), "SQMF"), 0);
        EXPECT_FALSE(marker.IsActive());
        int id = 0;
        AKString name;
        EXPECT_FALSE(doc.handler()->CanUndo(&id, &name)) << "the history is unchanged";
    }
}

TEST_F(CTrackTouchTest, TimeSelectionsGrowFromADoubleClickAndEdgesStopOneMinimumSpanShort)
{
    QVPrefs::sShared.SetPlayerMultiMinSpanDuration(0.01);  // its largest: one unit here
    CPistorTrackScrubPlayable scrub(&panel, true);
    EXPECT_FALSE(Press(scrub, AGPoint{300, 40})) << "a single click on empty space";
    ASSERT_TRUE(Press(scrub, AGPoint{300, 40}, 2));
    EXPECT_EQ(scrub.GetKind(), kCTrackCatchPoint);
    EXPECT_EQ(scale.GetInteractionState(), kCTrackScaleStateScrub);
    // A fifth of a unit right: at least the minimum span.
    EXPECT_TRUE(scrub.Touch(Event(kLTouchDrag, AGPoint{300, 40}, AGPoint{300.2, 40}, 2)));
    // The pointer moved 0.2 units, 0.002 s, which is less than the minimum of 0.01 s, so the end
    // is held at 3.0 + 0.01.
    ExpectIntv(Span(Sequence()), 3.0, 3.01);
    EXPECT_TRUE(scrub.Touch(Event(kLTouchDrag, AGPoint{300, 40}, AGPoint{500, 40}, 2)));
    ExpectIntv(Span(Sequence()), 3.0, 5.0);
    EXPECT_TRUE(scrub.Touch(Event(kLTouchUp, AGPoint{300, 40}, AGPoint{500, 40}, 2)));
    EXPECT_EQ(scale.GetInteractionState(), 0);
    EXPECT_FALSE(scrub.IsBusy());
    EXPECT_EQ(Codes(), (std::vector<std::string>{"SQTS", "SQTC", "SQTC", "SQTF"}));
    ASSERT_EQ(heard.messages.size(), 4u);

    // The begin edge dragged past the end stops one minimum span before it.
    Sequence()->UpdateRTPlayableIntvs();
    // One unit inside the begin edge at x = 300, near enough to catch the edge and not the body.
    ASSERT_TRUE(Press(scrub, AGPoint{301, 40}));
    EXPECT_EQ(scrub.GetKind(), kCTrackCatchBeginEdge);
    scrub.Touch(Event(kLTouchDrag, AGPoint{301, 40}, AGPoint{800, 40}));
    // The pointer asks for a begin near 8 s. The edge may not cross the end, so it stops at 5.0 -
    // 0.01 = 4.99 and the end stays where it was.
    ExpectIntv(Span(Sequence()), 4.99, 5.0);
    // Escape: back to the start interval.
    scrub.Touch(Event(kLTouchAbort, AGPoint{301, 40}, AGPoint{800, 40}));
    ExpectIntv(Span(Sequence()), 3.0, 5.0);
    // Unlike a marker drag, an aborted time selection also finishes with SQTF; there is no
    // separate code for it here.
    EXPECT_EQ(Codes().back(), "SQTF");
}

// A time selection dragged past either end of the tracks (100 units a
// second here, the tracks from 0 to 5 s) stops there: a new or re-spanned
// one keeps its other end, a moved one its length.
TEST_F(CTrackTouchTest, ATimeSelectionDraggedPastAnEndOfTheTracksStopsThere)
{
    // Brings the sequence's full interval up to date with the zones set by the fixture. The rows
    // rely on its end of 5 s as the right-hand limit.
    Sequence()->SynchronizeFLFullIntv();
    ASSERT_DOUBLE_EQ(Sequence()->GetFLFullIntv().end, 5.0);
    struct Row {
        char const* what;
        double begin0, end0;  // before; none when equal
        double from, to;      // the press and where the drag goes
        unsigned int clicks;
        LKeyModifier mods;
        // The interval expected after the release. For "the body, partly past", dragging from 400
        // to 50 is -3.5 s and would give [-0.5, 1.5]; the 2 s length is kept, so the result is [0,
        // 2] and not [0, 1.5].
        double begin, end;
    } const rows[] = {
        {"a new selection from a double click", 0.0, 0.0, 300, -200, 2, 0, 0.0, 3.0},
        {"the begin edge", 3.0, 5.0, 301, -100, 1, 0, 0.0, 5.0},
        {"shift near the begin", 3.0, 5.0, 240, -60, 1, kShift, 0.0, 5.0},
        {"the body, wholly past", 3.0, 5.0, 400, -100, 1, 0, 0.0, 2.0},
        {"the body, partly past", 3.0, 5.0, 400, 50, 1, 0, 0.0, 2.0},
        {"a new selection past the end", 0.0, 0.0, 300, 800, 2, 0, 3.0, 5.0},
        {"the end edge past the end", 1.0, 3.0, 299, 900, 1, 0, 1.0, 5.0},
        {"shift near the end", 1.0, 3.0, 360, 700, 1, kShift, 1.0, 5.0},
        {"the body, wholly past the end", 1.0, 3.0, 200, 900, 1, 0, 3.0, 5.0},
        {"the body, partly past the end", 1.0, 3.0, 200, 450, 1, 0, 3.0, 5.0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // Equal begin and end give a span of 0, which stands for no selection; those rows use a
        // double click to make one.
        Sequence()->LowSetUserTimeAndSpan((row.begin0 + row.end0) / 2.0, row.end0 - row.begin0, false);
        Sequence()->UpdateRTPlayableIntvs();
        CPistorTrackScrubPlayable scrub(&panel, true);
        ASSERT_TRUE(Press(scrub, AGPoint{row.from, 40}, row.clicks, row.mods));
        scrub.Touch(Event(kLTouchDrag, AGPoint{row.from, 40}, AGPoint{row.to, 40}, row.clicks, row.mods));
        scrub.Touch(Event(kLTouchUp, AGPoint{row.from, 40}, AGPoint{row.to, 40}, row.clicks, row.mods));
        ExpectIntv(Span(Sequence()), row.begin, row.end);
    }
}

TEST_F(CTrackTouchTest, ShiftReSpansFromTheNearerEndOnlyWhileNothingSelects)
{
    ASSERT_TRUE(Sequence()->LowSetUserTimeAndSpan(4.0, 2.0, false));  // [3, 5]
    Sequence()->UpdateRTPlayableIntvs();
    CPistorTrackScrubPlayable scrub(&panel, true);
    // Shift has another use while a tree select mode is on, so the same press that re-spans below
    // must not be caught now.
    panel.selectMode = 1;
    EXPECT_FALSE(scrub.Catch(AGPoint{240, 40}, 1, kShift, nullptr)) << "an inspector is open";
    panel.selectMode = 0;
    // 60 units left of the begin edge at 300, within the 80 that shift reaches, and far from the
    // end at 500.
    ASSERT_TRUE(Press(scrub, AGPoint{240, 40}, 1, kShift));
    EXPECT_EQ(scrub.GetKind(), kCTrackCatchBeginEdge);
    ExpectIntv(Span(Sequence()), 2.4, 5.0, "applied at the press");
    scrub.Touch(Event(kLTouchUp, AGPoint{240, 40}, AGPoint{240, 40}, 1, kShift));
    ExpectIntv(Span(Sequence()), 2.4, 5.0);
    Sequence()->UpdateRTPlayableIntvs();
    // The selection is now [2.4, 5.0], x = 240 to 500, so 370 is 130 units from either end.
    EXPECT_FALSE(scrub.Catch(AGPoint{370, 40}, 1, kShift, nullptr)) << "in the middle, beyond 80 px of both ends";
    EXPECT_TRUE(scrub.Catch(AGPoint{900, 40}, 1, kShift, nullptr)) << "far away: a new point";
}

TEST_F(CTrackTouchTest, CommandClickCentresTheFollowedPlayersSpanOnTheClick)
{
    QVObjectPlayable* const other = Add(1, 8.0, 1.0, "Other");
    QVObjectPlayable* const followed = Add(1, 7.0, 2.0, "Followed");
    ASSERT_TRUE(Sequence()->SetPlayableFollow(followed->GetID()));
    CPistorTrackScrubPlayable scrub(&panel, true);
    // The click at 3 s lies on neither player: Followed covers [6, 8] and Other [7.5, 8.5].
    // Command brings the followed one to the click with its 2 s span kept, giving [2, 4].
    ASSERT_TRUE(Press(scrub, AGPoint{300, 40}, 1, kCmd));
    EXPECT_EQ(scrub.GetCaughtPlayable(), followed);
    ExpectIntv(Span(followed), 2.0, 4.0);
    ExpectIntv(Span(other), 7.5, 8.5);
    // Dragging moves the body; with span zoom, vertical motion scales it.
    scrub.Touch(Event(kLTouchDrag, AGPoint{300, 40}, AGPoint{350, 40}, 1, kCmd));
    // 50 units to the right are 0.5 s, counted from the span as the press had centred it, not from
    // where the player was before.
    ExpectIntv(Span(followed), 2.5, 4.5);
    scrub.Touch(Event(kLTouchUp, AGPoint{300, 40}, AGPoint{350, 40}, 1, kCmd));
    // A player's gesture is reported with SQP codes, the sequence's time selection with SQT codes.
    EXPECT_EQ(Codes().front(), "SQPS");
    EXPECT_EQ(Codes().back(), "SQPF");
    EXPECT_FALSE(followed->IsUserScrub());
}

TEST_F(CTrackTouchTest, TheLastCaughtPlayerWinsATieForFiveSeconds)
{
    QVObjectPlayable* const a = Add(0, 2.98, 0, "A");
    QVObjectPlayable* const b = Add(0, 3.02, 0, "B");
    CPistorTrackScrubPlayable scrub(&panel, true);
    QVObjectPlayable* found = nullptr;
    // The players stand at x = 298 and 302, so 300 is 2 units from both and distance cannot
    // decide.
    ASSERT_TRUE(scrub.FindPlayableAtPos(AGPoint{300, 40}, &found, nullptr));
    EXPECT_EQ(found, b) << "a tie: the later player";

    // One unit from A and three from B: A is caught by distance alone and becomes the preferred
    // player for the next tie.
    ASSERT_TRUE(Press(scrub, AGPoint{299, 40}));
    EXPECT_EQ(scrub.GetCaughtPlayable(), a);
    scrub.Touch(Event(kLTouchUp, AGPoint{299, 40}, AGPoint{299, 40}));
    EXPECT_EQ(Codes().back(), "SQTT") << "a tap on a body";
    EXPECT_EQ(scrub.GetPreferredNodeID(), a->GetID());

    services.now += 4.0;
    ASSERT_TRUE(Press(scrub, AGPoint{300, 40}));
    EXPECT_EQ(scrub.GetCaughtPlayable(), a) << "within 5 s";
    scrub.Touch(Event(kLTouchUp, AGPoint{300, 40}, AGPoint{300, 40}));
    // 5.5 s after the second catch and 9.5 s after the first, so the five seconds are over
    // whichever of them they count from.
    services.now += 5.5;
    ASSERT_TRUE(scrub.FindPlayableAtPos(AGPoint{300, 40}, &found, nullptr));
    EXPECT_EQ(found, b) << "the preference has run out";
}

TEST_F(CTrackTouchTest, AltOnTheTimeSelectionStartsATrackPartDragOrAnExport)
{
    ASSERT_TRUE(Sequence()->LowSetUserTimeAndSpan(4.0, 2.0, false));  // [3, 5]
    Sequence()->UpdateRTPlayableIntvs();
    CPistorTrackScrubPlayable scrub(&panel, true);
    ASSERT_TRUE(Press(scrub, AGPoint{400, 40}, 1, kAlt));
    EXPECT_EQ(scrub.GetKind(), kCTrackScrubPartDrag);
    EXPECT_EQ(scale.GetInteractionState(), kCTrackScaleStatePartDrag);
    // SQTD comes alone, without SQTS: the selection itself is not being scrubbed, so its span must
    // be unchanged after the abort.
    ASSERT_EQ(Codes(), (std::vector<std::string>{"SQTD"}));
    EXPECT_EQ(heard.messages[0].x, 400);
    scrub.Touch(Event(kLTouchAbort, AGPoint{400, 40}, AGPoint{400, 40}, 1, kAlt));
    ExpectIntv(Span(Sequence()), 3.0, 5.0);

    // Alt + command exports only when the host can drag files out.
    heard.messages.clear();
    ASSERT_TRUE(Press(scrub, AGPoint{400, 40}, 1, kAlt | kCmd));
    EXPECT_EQ(Codes().front(), "SQTS") << "no export: the selection is moved";
    // Each gesture is ended before the next press, as the same handler object is used for all
    // three.
    scrub.Touch(Event(kLTouchAbort, AGPoint{400, 40}, AGPoint{400, 40}, 1, kAlt | kCmd));
    panel.canExport = true;
    heard.messages.clear();
    ASSERT_TRUE(Press(scrub, AGPoint{400, 40}, 1, kAlt | kCmd));
    // The same press and keys as before; only the host's permission differs, and the gesture
    // becomes an export instead of a move.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"SQTY"}));
    scrub.Touch(Event(kLTouchAbort, AGPoint{400, 40}, AGPoint{400, 40}, 1, kAlt | kCmd));
}

// A selection that begins before the tracks (read so from a file, or set by
// the parameter table) is given back as it was by every gesture that ends
// aborted: a part drag or an export handed to the system, Escape during a
// move or a re-span. Taken as a new one of the person's it would move to
// begin at 0 with its whole length, longer than the part the view showed.
TEST_F(CTrackTouchTest, AnAbortedGestureGivesBackASelectionBeginningBeforeTheTracksAsItWas)
{
    panel.canExport = true;
    struct Row {
        char const* what;
        // 100 is in the middle of the shown part [0, 2]; 199 is one unit inside its end edge.
        double from, to;  // the press and where a drag goes; none when equal
        LKeyModifier mods;
    } const rows[] = {
        {"a part drag", 100, 100, kAlt},
        {"an export", 100, 100, kAlt | kCmd},
        {"a move", 100, 150, 0},
        {"the end edge", 199, 300, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        Sequence()->LowSetUserTimeAndSpan(0.5, 3.0, false);  // [-1, 2]
        Sequence()->UpdateRTPlayableIntvs();
        CPistorTrackScrubPlayable scrub(&panel, true);
        ASSERT_TRUE(Press(scrub, AGPoint{row.from, 40}, 1, row.mods));
        // A part drag and an export are aborted straight after the press, with no drag event
        // between; the move and the re-span change the selection first and then have to restore
        // it.
        if (row.to != row.from)
            scrub.Touch(Event(kLTouchDrag, AGPoint{row.from, 40}, AGPoint{row.to, 40}, 1, row.mods));
        scrub.Touch(Event(kLTouchAbort, AGPoint{row.from, 40}, AGPoint{row.to, 40}, 1, row.mods));
        // The stored selection must come back with its begin at -1, while the shown one is that
        // same interval cut off at 0.
        ExpectIntv(Span(Sequence()), -1.0, 2.0);
        ExpectIntv(Sequence()->GetShownTimeSel(), 0.0, 2.0, "shown");
    }
}

// A selection that begins before the tracks moves as the view shows it,
// from the tracks' start, and keeps the length it showed; its end re-spans
// it from the tracks' start.
TEST_F(CTrackTouchTest, ASelectionBeginningBeforeTheTracksMovesAsShown)
{
    struct Row {
        char const* what;
        double from, to;
        // Counted from the shown [0, 2], not the stored [-1, 2]: half a second later gives [0.5,
        // 2.5], half a second earlier cannot pass 0 and leaves [0, 2], and an end moved by 1 s
        // gives [0, 3].
        double begin, end;
    } const rows[] = {
        {"the body later", 100, 150, 0.5, 2.5},
        {"the body earlier", 100, 50, 0.0, 2.0},
        {"the end edge", 199, 299, 0.0, 3.0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        Sequence()->LowSetUserTimeAndSpan(0.5, 3.0, false);  // [-1, 2], [0, 2] shown
        Sequence()->UpdateRTPlayableIntvs();
        CPistorTrackScrubPlayable scrub(&panel, true);
        ASSERT_TRUE(Press(scrub, AGPoint{row.from, 40}));
        scrub.Touch(Event(kLTouchDrag, AGPoint{row.from, 40}, AGPoint{row.to, 40}));
        scrub.Touch(Event(kLTouchUp, AGPoint{row.from, 40}, AGPoint{row.to, 40}));
        ExpectIntv(Span(Sequence()), row.begin, row.end);
    }
}

TEST_F(CTrackTouchTest, InsertTimeSnapsToPlayersThenMarkersUnlessCommandIsHeld)
{
    CAnimatorTrackDragHilite hilite(&panel);
    panel.hilite = &hilite;
    hilite.SetCurrentLocalPos(AGPoint{203, 40});
    // The position is 3 units from the boundary at 200, so the time becomes exactly 2.0 instead of
    // 2.03, and the tip shows it in brackets.
    EXPECT_DOUBLE_EQ(hilite.GetCurrentInsertTime(), 2.0);
    EXPECT_TRUE(hilite.IsSnapped());
    EXPECT_EQ(hilite.GetTip().GetLabel().StdString(), "[0:00:02.000]");

    services.modifiers = kCmd;
    // The position has to be set again for the key to count here, because each call works out the
    // insert time anew.
    hilite.SetCurrentLocalPos(AGPoint{203, 40});
    EXPECT_NEAR(hilite.GetCurrentInsertTime(), 2.03, 1e-9);
    EXPECT_EQ(hilite.GetTip().GetLabel().StdString(), "0:00:02.030") << "unsnapped, no brackets";

    // Markers hidden: only the track's begin and end snap.
    services.modifiers = 0;
    panel.markers = false;
    hilite.SetCurrentLocalPos(AGPoint{203, 40});
    // The boundary at 2 s lies between two zones and is only a marker, so it no longer attracts;
    // the track's end at x = 500 still does below.
    EXPECT_FALSE(hilite.IsSnapped());
    hilite.SetCurrentLocalPos(AGPoint{498, 40});
    EXPECT_DOUBLE_EQ(hilite.GetCurrentInsertTime(), 5.0);

    // A stationary single-player's start comes before the markers.
    QVObjectPlayable* const player = Add(0, 4.97, 0, "P");
    hilite.SetCurrentLocalPos(AGPoint{498, 40});
    // The player at x = 497 and the track's end at 500 are both within reach of 498; the player's
    // time is taken.
    EXPECT_NEAR(hilite.GetCurrentInsertTime(), 4.97, 1e-9);
    // The running animation recomputes the time as players move.
    ASSERT_TRUE(hilite.Start());
    EXPECT_FALSE(hilite.Start()) << "already running";
    player->LowSetUserTimeAndSpan(4.99, 0, false);
    Sequence()->UpdateRTPlayableIntvs();
    // The position is not set again after the player moved to 4.99, so the new time can only come
    // from the animation step this runs through the panel.
    panel.DoSchedule(services.now + 0.05);
    EXPECT_GT(panel.hiliteSteps, 0);
    EXPECT_NEAR(hilite.GetCurrentInsertTime(), 4.99, 1e-9);
    hilite.Stop();
    EXPECT_FALSE(hilite.IsRunning());
    // Stopping forgets both the insert time and the position, so a later drag cannot begin with
    // the values of this one.
    EXPECT_EQ(hilite.GetCurrentInsertTime(), 0.0);
    EXPECT_EQ(hilite.GetCurrentLocalPos(), kAGNullPoint);
    // The panel belongs to the fixture and outlives the local hilite, so the pointer is cleared
    // before the hilite is destroyed.
    panel.hilite = nullptr;
}

TEST_F(CTrackTouchTest, ADeletedPlayerEndsTheScrubAndTheChangedSpanIsClippedToThePanel)
{
    QVObjectPlayable* player = Add(1, 9.0, 4.0, "Wide");  // [7, 11]
    CPistorTrackScrubPlayable scrub(&panel, false);
    ASSERT_TRUE(Press(scrub, AGPoint{900, 40}));
    EXPECT_EQ(scrub.GetKind(), kCTrackCatchBody);
    EXPECT_TRUE(player->IsUserScrub());
    AGRect rect;
    ASSERT_TRUE(scrub.ComputeModifyingRect(&rect));
    // The span [7, 11] would reach from x = 700 to 1100, but the panel ends at 1000.
    EXPECT_EQ(rect, (AGRect{700, 0, 1000, 80})) << "clipped at the panel's right end";
    EXPECT_FALSE(scrub.GetSpanTip().GetLabel().IsEmpty());

    scrub.SignalTreeHasChanged();
    EXPECT_TRUE(scrub.IsBusy()) << "still there";
    QVTreeHandler* const h = doc.handler();
    h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
    AKObject* object = player;
    ASSERT_EQ(h->DoEasyDeleteObject(&object), 0);
    h->DoEasyEnd();
    // Cleared after the deletion, so the check below sees just what the handler sends on learning
    // of it.
    heard.messages.clear();
    scrub.SignalTreeHasChanged();
    EXPECT_FALSE(scrub.IsBusy());
    EXPECT_EQ(Codes(), (std::vector<std::string>{"SQPF"}));
    // The preference goes with the player: a kept ID would name a node that has left the tree.
    EXPECT_EQ(scrub.GetPreferredNodeID(), kAKNullNodeID);
    EXPECT_EQ(scale.GetInteractionState(), 0);
    EXPECT_FALSE(scrub.ComputeModifyingRect(&rect));
}

TEST_F(CTrackTouchTest, ADragAfterItsPlayerLeftTheTreeEndsTheScrubWithoutTouchingIt)
{
    QVObjectPlayable* player = Add(1, 3.0, 2.0, "Gone");  // [2, 4]
    CPistorTrackScrubPlayable scrub(&panel, false);
    ASSERT_TRUE(Press(scrub, AGPoint{300, 40}));
    ASSERT_EQ(scrub.GetCaughtPlayable(), player);
    // Deleted from elsewhere (an undo, a remote command): no command result
    // reached the panel before the pointer moved on.
    QVTreeHandler* const h = doc.handler();
    h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
    // The deletion takes the address of an object pointer, so it gets a variable of its own and
    // player keeps the address that is compared and read below.
    AKObject* object = player;
    ASSERT_EQ(h->DoEasyDeleteObject(&object), 0);
    h->DoEasyEnd();
    heard.messages.clear();

    // The drag is still reported as handled even though it ends the gesture, whereas the release
    // after it finds no gesture and is refused.
    EXPECT_TRUE(scrub.Touch(Event(kLTouchDrag, AGPoint{300, 40}, AGPoint{500, 40})));
    EXPECT_FALSE(scrub.IsBusy()) << "the gesture ends with its player";
    EXPECT_EQ(Codes(), (std::vector<std::string>{"SQPF"}));
    EXPECT_EQ(scale.GetInteractionState(), 0);
    EXPECT_EQ(scrub.GetCaughtPlayable(), nullptr);
    // Had the drag been applied, 200 units would have moved the span by 2 s to [4, 6].
    ExpectIntv(Span(player), 2.0, 4.0, "the deleted player's span is left alone");
    EXPECT_FALSE(scrub.Touch(Event(kLTouchUp, AGPoint{300, 40}, AGPoint{500, 40})));
}
