/*
 * Shows the current item's text in place and changes the item by vertical drags or wheel steps.
 * Both gestures end in StepTo, which limits the index and reports a change; SetCurrentIndex itself
 * sends no message. DrawContent paints the text through fCache, so a change of text, colour or
 * font has to go through ContentChanged, or the old image stays. Background, border, pushed mask
 * and arrows are painted outside the cache.
 */
#include "widgets/controls/LPopupMenu.h"

#include "graphics/cairo/AGContext.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/controls/LControlSupport.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/layout/LDrawHelpers.h"
#include "widgets/events/LWheelEvent.h"

#include <algorithm>
#include <cmath>

namespace {

// One item per 12.5 units of vertical motion.
constexpr double kItemsPerUnit = 0.08;
constexpr double kItemsPerWheelUnit = 10.0;

}  // namespace

LPopupMenu::LPopupMenu(LPanel* parent, AKString const& style)
    : LPanel(parent, 0), LAppearenceClient(fAppearence, style), fFont(AKString("Lucida Grande"), 16.0),
      fCache(&LPopupMenu::DrawContent, 4, AKString("PopupMenu"))
{
    UpdatePanelFromAppearence();
}

void LPopupMenu::ContentChanged()
{
    fCache.Invalidate();
    SetShouldRefresh();
}

// --- Setters ---

void LPopupMenu::SetItems(AKStringArray const& items)
{
    fItems = items;
    fCurrentIndex = 0;
    ContentChanged();
}

// fCurrentIndex is left alone; in an empty menu it is 0, so the first item added there becomes the
// current one.
void LPopupMenu::AddItem(AKString const& item) { fItems.Push(item); }

bool LPopupMenu::SetCurrentIndex(unsigned int index)
{
    if (index >= fItems.Count() || static_cast<int>(index) == fCurrentIndex)
        return false;
    fCurrentIndex = static_cast<int>(index);
    ContentChanged();
    return true;
}

// An empty menu still has fCurrentIndex 0, so the range test is what keeps this from reading a
// missing item.
AKString LPopupMenu::GetCurrentText() const
{
    if (fCurrentIndex < 0 || static_cast<unsigned int>(fCurrentIndex) >= fItems.Count())
        return AKString();
    return fItems[static_cast<unsigned int>(fCurrentIndex)];
}

void LPopupMenu::SetTextColor(AGColor color)
{
    if (color == fAppearence.fNormalFillColor)
        return;
    fAppearence.fNormalFillColor = color;
    ContentChanged();
}

void LPopupMenu::SetFont(AGFont const& font)
{
    if (LControlSetFont(&fAppearence, &fFont, font))
        ContentChanged();
}

void LPopupMenu::SetFont(AKString const& name, double size)
{
    if (LControlSetFont(&fAppearence, &fFont, name, size))
        ContentChanged();
}

void LPopupMenu::ListenToAppearenceChanged()
{
    LControlSetFontFromRecord(&fAppearence, &fFont);
    LControlBuildBorderPath(*this, &fBorderPath, GetLocalBounds(), fAppearence);
    ContentChanged();
}

void LPopupMenu::ResizePanelSelf()
{
    LControlBuildBorderPath(*this, &fBorderPath, GetLocalBounds(), fAppearence);
    fCache.Invalidate();
}

void LPopupMenu::VisibleOrEnabledStateHasChangedSelf()
{
    if (!IsVisibleInChain())
        fCache.Invalidate();
}

// --- Touches and wheel ---

bool LPopupMenu::DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier, LTouchEventRequire* require) const
{
    *require |= kLTouchRequireAbortable;
    return true;
}

// The menu must have items: with none, last would be -1 and the clamp's bounds would be reversed.
// Both callers return early for an empty menu. The index is signed so that a step above the first
// item stays negative and clamps to 0 instead of wrapping. Moving on past either end changes
// nothing and so sends nothing.
void LPopupMenu::StepTo(long long index)
{
    long long const last = static_cast<long long>(fItems.Count()) - 1;
    index = std::clamp(index, 0LL, last);
    if (SetCurrentIndex(static_cast<unsigned int>(index)))
        NotifyDelegate(LMessage(kLPopupMenuMsgDrag));
}

void LPopupMenu::DoTouchEventSelf(LTouchEvent const& event)
{
    if (fItems.IsEmpty())
        return;
    switch (event.state) {
    case kLTouchDown:
        fEditing = true;
        fStartIndex = fCurrentIndex;
        fCache.Invalidate();
        LControlShowHint(*this, kLControlHintCancel);
        SetShouldRefresh();
        NotifyDelegate(LMessage(kLPopupMenuMsgTouch));
        return;
    case kLTouchDrag: {
        // Rounds to the nearest item: 30 units give 2.4 and so 2 steps, -30 give -2 steps. The
        // steps count from fStartIndex, not from the current item, so repeated drag events don't
        // add up and moving back returns to the starting item.
        double const steps = std::floor(event.ComputeRampLinearVertical() * kItemsPerUnit + 0.5);
        StepTo(fStartIndex + static_cast<long long>(steps));
        return;
    }
    case kLTouchUp:
    case kLTouchAbort:
        // An abort restores the item without 'PPDR'; the delegate gets just the 'PPRL' below and
        // has to read the index again there.
        if (event.state == kLTouchAbort)
            SetCurrentIndex(static_cast<unsigned int>(std::max(fStartIndex, 0)));
        fEditing = false;
        fStartIndex = 0;
        ContentChanged();
        NotifyDelegate(LMessage(kLPopupMenuMsgRelease));
        return;
    default:
        return;
    }
}

bool LPopupMenu::DoWheelCatchSelf(AGPoint const&) const { return true; }

void LPopupMenu::DoWheelEventSelf(LWheelEvent const& event)
{
    if (fItems.IsEmpty() || !fWheelEnabled)
        return;
    switch (event.state) {
    case kLWheelBegin:
        SetShouldRefresh();
        NotifyDelegate(LMessage(kLPopupMenuMsgTouch));
        return;
    case kLWheelContinue: {
        // At most 2 wheel units count per event, so one event moves 20 items at most. A delta of
        // 0.12 gives 1.2 and so one item; 0.04 gives 0.4 and none. Unlike a drag, each event
        // starts from the current item, and the rounded-off part is not carried over.
        double const d = std::clamp(event.delta.y, -2.0, 2.0);
        StepTo(fCurrentIndex + static_cast<long long>(std::floor(d * kItemsPerWheelUnit + 0.5)));
        return;
    }
    case kLWheelEnd:
        SetShouldRefresh();
        NotifyDelegate(LMessage(kLPopupMenuMsgRelease));
        return;
    default:
        return;
    }
}

// --- Drawing ---

void LPopupMenu::DrawPanelSelf(AGLContext const& context) const
{
    // The order is the layering: the mask tints background and text while a touch is down, the
    // arrows lie above the mask, and the border comes last.
    AGRect const& b = GetLocalBounds();
    LControlFillPath(context, fBorderPath, fAppearence.fNormalBackColor);
    if (IsBigEnough()) {
        fCache.Draw(context, b, this);
        if (fEditing) {
            LControlFillPathIn(context, fBorderPath, b, true, fAppearence.fPushedMaskColor);
            LDrawHelpers::DrawSideArrows(context, b, fAppearence.fNormalFillColor, true, false, &fArrowPath);
        }
    }
    if (LControlDrawsBorder(fAppearence, *this))
        LControlStrokePath(context, fBorderPath, fAppearence.fBorderColor, fAppearence.fBorderSize);
}

void LPopupMenu::DrawContent(AGContext const& context, double, AGRect const& c, void const* self)
{
    if (LRectIsEmpty(c))
        return;
    LPopupMenu const* menu = static_cast<LPopupMenu const*>(self);
    AKString const text = menu->GetCurrentText();
    double const inset = menu->fAppearence.fContentInset;
    // The inset narrows the text area on both sides, while the vertical shift of 1 keeps its
    // height: x from 0 to 100 with an inset of 6 leaves 6 to 94. An inset of half the width or
    // more leaves no area, and no text is drawn.
    AGRect const area{c.x1 + inset, c.y1 + 1.0, c.x2 - inset, c.y2 + 1.0};
    if (text.IsEmpty() || LRectIsEmpty(area))
        return;
    AGContext copy(context);
    copy.pen = kAGNullPen;
    copy.brush.SetStyleSolid(menu->fAppearence.fNormalFillColor);
    copy.DrawText(text, menu->fFont, area, -1, 0);
}
