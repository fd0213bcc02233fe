#pragma once

// LSharedScale: one axis of a scrollable, zoomable view that several panels
// show at once. It holds the full interval (everything there is, in map
// units), the page interval (the part in view, kept inside the full
// interval), optional limits on the page length, the fraction of the page
// that stays put while zooming, and the panels attached to it (LScalable).
// Rule bars, scrollbars, overlay scrollers and content panels attach to the
// same scale, so that scrolling or zooming any of them moves all of them.
//
// Setters never notify: each returns whether anything changed, and the
// code that made the change then sends one of the scale messages to every
// attached panel through NotifyScaleHasChanged.

#include "foundation/containers/ATArray.h"
#include "foundation/geometry/AGRect.h"
#include "graphics/rulebars/AGRulebarStyle.h"
#include "widgets/panels/LMessage.h"

class LScalable;

// 0 horizontal; any other value counts as vertical.
typedef unsigned int LScaleOrientation;
constexpr LScaleOrientation kLScaleHorizontal = 0;
constexpr LScaleOrientation kLScaleVertical = 1;

// Scale messages (no payload).
constexpr unsigned int kLScaleMessagePageSize = LFourCC("SCUS");      // zoomed
constexpr unsigned int kLScaleMessagePagePosition = LFourCC("SCUP");  // scrolled
constexpr unsigned int kLScaleMessageEnded = LFourCC("SCUE");         // a user change ended
constexpr unsigned int kLScaleMessageFull = LFourCC("SCUF");          // full interval changed
constexpr unsigned int kLScaleMessageTap = LFourCC("SCUT");           // content tapped under a scroller

// What the user is doing with the scale.
constexpr int kLScaleStateIdle = 0;
constexpr int kLScaleStateScrollerDrag = 1;
constexpr int kLScaleStateWheelScroll = 2;
constexpr int kLScaleStateZoomDrag = 3;
constexpr int kLScaleStateWheelZoom = 4;
constexpr int kLScaleStateSkating = 7;

class LSharedScale
{
public:
    LSharedScale(LScaleOrientation orientation, AGRulebarStyle const& style, LDelegate* delegate);
    // Detaches every scalable first.
    ~LSharedScale();
    LSharedScale(LSharedScale const&) = delete;
    LSharedScale& operator=(LSharedScale const&) = delete;

    // Takes the last scalable and detaches its X and then its Y scale, until
    // none is left.
    void RemoveAllScalable();

    bool IsHorizontal() const { return fHorizontal; }
    AGRulebarStyle const& GetRulebarStyle() const { return fStyle; }
    ATArray<LScalable*> const& GetScalables() const { return fScalables; }

    // full.beg < full.end and page.beg < page.end.
    bool IsValid() const;
    // The full interval is longer than the page.
    bool IsScrollable() const;
    // While a scroller is dragged or skates, or the wheel scrolls, the
    // automatic follow of the play position leaves the page alone; zooming
    // does not block it.
    bool IsAutoFollowBlocked() const;

    int GetInteractionState() const { return fInteractionState; }
    void SetInteractionState(int state) { fInteractionState = state; }

    double GetZoomInvariantPos() const { return fZoomInvariantPos; }
    // Clamped to [0, 1].
    bool SetZoomInvariantPos(double position);

    double GetPageMinimumSize() const { return fPageMinimumSize; }
    double GetPageMaximumSize() const { return fPageMaximumSize; }
    // 0 is no limit (a negative value counts as 0); a change re-treats the
    // current page.
    bool SetPageMinimumSize(double size);
    bool SetPageMaximumSize(double size);

    AGInterval const& GetFullInterval() const { return fFull; }
    AGInterval const& GetPageInterval() const { return fPage; }
    // Sorted; a change re-treats the current page.
    bool SetFullInterval(AGInterval const& full);
    // The request goes through the page treatment (length limits, then kept
    // inside the full interval); true when the result differs.
    bool SetPageInterval(AGInterval const& page);
    bool SetPagePosition(double position);
    bool SetPageSize(double size);
    // Fractions of the full interval.
    bool SetNormalizedPageInterval(AGInterval const& normalized);
    // {0, 0} when the full interval is empty.
    AGInterval NormalizedPageInterval() const;

    // Scrolls by delta over a view: direct, the view stands for the full
    // interval (a scrollbar knob); otherwise the page moves against the
    // delta by its own length per view (content dragged or wheeled). The
    // shift is taken from the reference page (the current one by default).
    bool SetPagePositionByScrolling(AGRect const& view, AGPoint const& delta, bool direct);
    bool SetPagePositionByScrolling(AGRect const& view, AGPoint const& delta, bool direct, AGInterval const& reference);

    // The page becomes reference length / coefficient around the invariant
    // position (a fraction of the page; the scale's own by default).
    bool SetPageSizeByZooming(double coefficient);
    bool SetPageSizeByZooming(double coefficient, double invariant);
    bool SetPageSizeByZooming(double coefficient, AGInterval const& reference);
    bool SetPageSizeByZooming(double coefficient, double invariant, AGInterval const& reference);

    // full length / page length; 0 for an empty page.
    double ZoomCoeff() const;
    // Zooming with the full interval as reference.
    bool SetZoomCoeff(double coefficient);
    bool SetZoomCoeff(double coefficient, double invariant);
    // full length / size; 0 when size is not positive.
    double GetZoomCoeffForPageSize(double size) const;

    // Every attached scalable hears the message, in attachment order (one
    // may detach meanwhile), then the delegate.
    void NotifyScaleHasChanged(LScalable* sender, LMessage const* message);
    void NotifyScaleHasChanged(LScalable* sender, LMessage const& message) { NotifyScaleHasChanged(sender, &message); }
    // The page becomes the full interval; with notify 'SCUS' then 'SCUE'
    // are sent, whether or not the page changed.
    bool DoZoomToFit(LScalable* sender, bool notify);

    // For LScalable only: the scale's list of attached panels.
    bool LowContainsScalable(LScalable const* scalable) const;
    void LowAddScalable(LScalable* scalable);
    void LowRemoveScalable(LScalable* scalable);

private:
    AGInterval TreatPage(AGInterval requested) const;

    bool fHorizontal;
    AGRulebarStyle fStyle;
    int fInteractionState = kLScaleStateIdle;
    double fZoomInvariantPos = 0.0;
    AGInterval fFull = kAGNullInterval;
    AGInterval fPage = kAGNullInterval;
    double fPageMinimumSize = 0.0;
    double fPageMaximumSize = 0.0;
    ATArray<LScalable*> fScalables;
    LDelegate* fDelegate;
};
