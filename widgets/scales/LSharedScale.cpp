/*
 * Holds a page inside a full interval along one axis, with the list of scalables that follow it.
 * Scrolling, zooming and the normalized setter all compute a wished interval and hand it to
 * SetPageInterval, where TreatPage applies the size limits and the borders. Setters return whether
 * something changed but tell nobody; callers follow up with NotifyScaleHasChanged. DoZoomToFit is
 * the one that can do both. The list is changed by LScalable through the Low methods, which keep
 * each entry single.
 */
#include "widgets/scales/LSharedScale.h"

#include "widgets/scales/LScalable.h"

#include <algorithm>
#include <cmath>

namespace {

double Length(AGInterval const& i) { return i.end - i.beg; }

AGInterval Sorted(AGInterval const& i) { return i.beg <= i.end ? i : AGInterval{i.end, i.beg}; }

}  // namespace

LSharedScale::LSharedScale(LScaleOrientation orientation, AGRulebarStyle const& style, LDelegate* delegate)
    : fHorizontal(orientation == kLScaleHorizontal), fStyle(style), fDelegate(delegate)
{}

LSharedScale::~LSharedScale() { RemoveAllScalable(); }

void LSharedScale::RemoveAllScalable()
{
    // The last entry is read anew in each round, because detaching calls back into
    // LowRemoveScalable and shortens the list.
    while (!fScalables.IsEmpty()) {
        LScalable* last = fScalables.Last();
        last->DetachScaleX();
        last->DetachScaleY();
        // A scalable that keeps itself listed would never leave the loop.
        if (!fScalables.IsEmpty() && fScalables.Last() == last)
            fScalables.Pop();
    }
}

bool LSharedScale::IsValid() const { return fFull.beg < fFull.end && fPage.beg < fPage.end; }

bool LSharedScale::IsScrollable() const { return Length(fFull) > Length(fPage); }

bool LSharedScale::IsAutoFollowBlocked() const
{
    // The last test relies on the order of the state values: whatever is numbered above
    // kLScaleStateWheelZoom blocks too.
    return fInteractionState == kLScaleStateScrollerDrag || fInteractionState == kLScaleStateWheelScroll ||
           fInteractionState > kLScaleStateWheelZoom;
}

bool LSharedScale::SetZoomInvariantPos(double position)
{
    position = std::clamp(position, 0.0, 1.0);
    if (position == fZoomInvariantPos)
        return false;
    fZoomInvariantPos = position;
    return true;
}

bool LSharedScale::SetPageMinimumSize(double size)
{
    size = std::max(size, 0.0);
    if (size == fPageMinimumSize)
        return false;
    fPageMinimumSize = size;
    // The present page is treated again so that it meets the new limit at once. True tells that
    // the limit changed, even if the page did not.
    fPage = TreatPage(fPage);
    return true;
}

bool LSharedScale::SetPageMaximumSize(double size)
{
    size = std::max(size, 0.0);
    if (size == fPageMaximumSize)
        return false;
    fPageMaximumSize = size;
    fPage = TreatPage(fPage);
    return true;
}

bool LSharedScale::SetFullInterval(AGInterval const& full)
{
    AGInterval const sorted = Sorted(full);
    if (sorted == fFull)
        return false;
    fFull = sorted;
    fPage = TreatPage(fPage);
    return true;
}

AGInterval LSharedScale::TreatPage(AGInterval requested) const
{
    AGInterval page = Sorted(requested);
    double const min = fPageMinimumSize;
    double const max = fPageMaximumSize;
    // A limit of 0 means none. A page that is too short grows about its centre: with a minimum of
    // 10, a request of 42..46 becomes 39..49.
    if (min > 0.0 && Length(page) < min) {
        double const centre = (page.beg + page.end) * 0.5;
        // A page already at the minimum stays put if the request shares its beginning, end or
        // centre. Otherwise zooming in further would make it creep: with a page of 10..20 and a
        // minimum of 10, a request of 10..14 would be centred on 12 and give 7..17.
        bool const keep = Length(fPage) == min &&
                          (fPage.beg == page.beg || fPage.end == page.end || (fPage.beg + fPage.end) * 0.5 == centre);
        page = keep ? fPage : AGInterval{centre - min * 0.5, centre + min * 0.5};
    } else if (max > 0.0 && Length(page) > max) {
        page = AGInterval{fFull.beg, fFull.beg + max};
    }
    // A horizontal page is held at the start of the full interval first, a
    // vertical one at its end (vertical content reads from the top).
    double const length = Length(page);
    if (fHorizontal) {
        if (page.beg < fFull.beg)
            page = AGInterval{fFull.beg, fFull.beg + length};
        else if (page.end > fFull.end && length < Length(fFull))
            page = AGInterval{fFull.end - length, fFull.end};
    } else {
        if (page.end > fFull.end)
            page = AGInterval{fFull.end - length, fFull.end};
        else if (page.beg < fFull.beg && length < Length(fFull))
            page = AGInterval{fFull.beg, fFull.beg + length};
    }
    return page;
}

bool LSharedScale::SetPageInterval(AGInterval const& page)
{
    AGInterval const treated = TreatPage(page);
    // The comparison uses the treated page, so a request that the borders push back to the present
    // page counts as no change. Callers rely on this to skip the message.
    if (treated == fPage)
        return false;
    fPage = treated;
    return true;
}

bool LSharedScale::SetPagePosition(double position)
{
    return SetPageInterval(AGInterval{position, position + Length(fPage)});
}

bool LSharedScale::SetPageSize(double size) { return SetPageInterval(AGInterval{fPage.beg, fPage.beg + size}); }

bool LSharedScale::SetNormalizedPageInterval(AGInterval const& normalized)
{
    double const full = Length(fFull);
    return SetPageInterval(AGInterval{fFull.beg + full * normalized.beg, fFull.beg + full * normalized.end});
}

AGInterval LSharedScale::NormalizedPageInterval() const
{
    double const full = Length(fFull);
    // Guards the division. With a full interval of 100..300, a page of 150..200 gives 0.25..0.5.
    if (full <= 0.0)
        return kAGNullInterval;
    return AGInterval{(fPage.beg - fFull.beg) / full, (fPage.end - fFull.beg) / full};
}

bool LSharedScale::SetPagePositionByScrolling(AGRect const& view, AGPoint const& delta, bool direct)
{
    return SetPagePositionByScrolling(view, delta, direct, fPage);
}

// Computes the new page from the reference and the whole delta, so a caller can pass the page at
// the press together with the distance since then. The overload without a reference starts from
// the present page and suits single steps.
bool LSharedScale::SetPagePositionByScrolling(AGRect const& view, AGPoint const& delta, bool direct,
                                              AGInterval const& reference)
{
    double const full = Length(fFull);
    if (full <= 0.0 || Length(fPage) <= 0.0)
        return false;
    double const d = fHorizontal ? delta.x : delta.y;
    double const extent = fHorizontal ? view.x2 - view.x1 : view.y2 - view.y1;
    // A page that covers the full interval can't scroll; it is only lined up with the start, or
    // with the end when vertical.
    if (Length(fPage) >= full) {
        double const length = Length(fPage);
        return SetPageInterval(fHorizontal ? AGInterval{fFull.beg, fFull.beg + length}
                                           : AGInterval{fFull.end - length, fFull.end});
    }
    if (d == 0.0 || extent <= 0.0)
        return false;
    double const nb = (reference.beg - fFull.beg) / full;
    double const nl = Length(reference) / full;
    // A knob travels the full interval over the view, dragged content only one page, and in the
    // other direction. With a full interval of 0..100, a page of 20..30, an extent of 200 and a
    // delta of 20, the direct shift is 0.1 and gives 30..40; the other is -0.01 and gives 19..29.
    double const shift = direct ? d / extent : -(d / extent) * nl;
    if (shift == 0.0)
        return false;
    // The lower bound is applied last and wins if the reference is longer than the full interval.
    double const v = std::max(std::min(nb + shift, 1.0 - nl), 0.0);
    return SetPageInterval(AGInterval{fFull.beg + full * v, fFull.beg + full * (v + nl)});
}

bool LSharedScale::SetPageSizeByZooming(double coefficient)
{
    return SetPageSizeByZooming(coefficient, fZoomInvariantPos, fPage);
}

bool LSharedScale::SetPageSizeByZooming(double coefficient, double invariant)
{
    return SetPageSizeByZooming(coefficient, invariant, fPage);
}

bool LSharedScale::SetPageSizeByZooming(double coefficient, AGInterval const& reference)
{
    return SetPageSizeByZooming(coefficient, fZoomInvariantPos, reference);
}

bool LSharedScale::SetPageSizeByZooming(double coefficient, double invariant, AGInterval const& reference)
{
    // The negated comparison also turns away a NaN coefficient.
    if (Length(fFull) <= 0.0 || !(coefficient > 0.0) || Length(fPage) <= 0.0)
        return false;
    double const b = std::clamp(invariant, 0.0, 1.0);
    // The new length is the reference's divided by the coefficient, and the difference is split so
    // that the point at share b of the page stays in place. For a page of 20..40 as its own
    // reference, a coefficient of 2 and b of 0.25, grow is -10 and the page becomes 22.5..32.5,
    // with 25 still a quarter of the way in.
    double const grow = Length(reference) / coefficient - Length(fPage);
    return SetPageInterval(AGInterval{fPage.beg - b * grow, fPage.end + (1.0 - b) * grow});
}

double LSharedScale::ZoomCoeff() const
{
    double const page = Length(fPage);
    return page > 0.0 ? Length(fFull) / page : 0.0;
}

bool LSharedScale::SetZoomCoeff(double coefficient) { return SetZoomCoeff(coefficient, fZoomInvariantPos); }

bool LSharedScale::SetZoomCoeff(double coefficient, double invariant)
{
    // With the full interval as reference the coefficient is absolute: 4 on a full interval of
    // 0..100 asks for a page of 25, whatever the zoom was before.
    return SetPageSizeByZooming(coefficient, invariant, fFull);
}

double LSharedScale::GetZoomCoeffForPageSize(double size) const { return size > 0.0 ? Length(fFull) / size : 0.0; }

// The sender is passed on but not left out, so it hears its own change too. The delegate comes
// after the scalables.
void LSharedScale::NotifyScaleHasChanged(LScalable* sender, LMessage const* message)
{
    // A listener may detach itself or others: the length is read anew.
    for (unsigned int i = 0; i < fScalables.Count(); ++i)
        fScalables[i]->ListenToSharedScale(sender, this, message);
    if (fDelegate != nullptr)
        fDelegate->ListenToNotifier(nullptr, message);
}

bool LSharedScale::DoZoomToFit(LScalable* sender, bool notify)
{
    bool const changed = SetPageInterval(fFull);
    // Both messages go out even if the page was already fitted, the size first and the end after
    // it.
    if (notify) {
        NotifyScaleHasChanged(sender, LMessage(kLScaleMessagePageSize));
        NotifyScaleHasChanged(sender, LMessage(kLScaleMessageEnded));
    }
    return changed;
}

bool LSharedScale::LowContainsScalable(LScalable const* scalable) const
{
    for (LScalable const* s : fScalables) {
        if (s == scalable)
            return true;
    }
    return false;
}

void LSharedScale::LowAddScalable(LScalable* scalable)
{
    if (scalable != nullptr && !LowContainsScalable(scalable))
        fScalables.Push(scalable);
}

void LSharedScale::LowRemoveScalable(LScalable* scalable)
{
    auto& items = fScalables.StdVector();
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (*it == scalable) {
            // Erasing invalidates the iterator, so the loop has to be left here; one removal is
            // enough, since no scalable is listed twice.
            items.erase(it);
            return;
        }
    }
}
