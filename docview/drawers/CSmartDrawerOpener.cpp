/*
 * Times a drag that rests over the panel and tells the delegate once it has rested long enough.
 * ListenToDragSource starts or kills the one timed animation, and ListenToAnimation takes its
 * messages, first as blink phases and at the end as the signal to open. fHovering ties the two
 * together: it gates both the animation's messages and the drawing, so clearing it ends the rest
 * at once.
 */
#include "docview/drawers/CSmartDrawerOpener.h"

#include "graphics/gl/AGLContext.h"
#include "widgets/animations/LAnimationTimedFunc.h"
#include "widgets/schedule/LTimedFunc.h"

#include <cmath>

CSmartDrawerOpener::CSmartDrawerOpener(LPanel* parent, AKString const& style)
    : LPanel(parent, 0), LAnimated(LPanel::GetRenderer()), LAppearenceClient(fAppear, style)
{
    // Runs in the body because fAppear, a member, is constructed only after the bases that are
    // handed it.
    UpdatePanelFromAppearence();
}

// The limit counts the types of earlier calls too, and a type given twice takes two places.
void CSmartDrawerOpener::AddRecognizedSourceTypes(AKString const& a, AKString const& b, AKString const& c)
{
    for (AKString const* type : {&a, &b, &c}) {
        if (type->IsEmpty() || fTypes.Count() >= kCSmartDrawerOpenerMaxTypes)
            return;
        fTypes.Push(*type);
    }
}

bool CSmartDrawerOpener::DoDragCatchSelf(AKString const& type) const
{
    for (AKString const& known : fTypes) {
        if (known == type)
            return true;
    }
    return false;
}

// At 0.5 the product is 0, so unlit; at 0.625 it is 1, lit; 0.75 gives 2, unlit; 0.875 gives 3,
// lit; 1.0 gives 4, unlit.
bool CSmartDrawerOpener::LitAt(double x)
{
    return x < 0.5 || (static_cast<long>(std::floor((x - 0.5) * 2.0 * 4.0)) % 2) != 0;
}

bool CSmartDrawerOpener::ListenToDragSource(LPanel*, LDragMode mode, bool, AGPoint const&, LDragSource const&,
                                            AKString&)
{
    switch (mode) {
    case kLDragEnter: {
        // A rest already counting starts again, and its end is no open.
        fHovering = false;
        // Killed while fHovering is clear, so a last message from the old animation stops at the
        // guard in ListenToAnimation.
        KillAnimationOfID(kCSmartDrawerOpenerAnimID);
        fHovering = true;
        fLit = LitAt(0.0);
        LTimedFunc const func(0, 0.0, 1.0, kCSmartDrawerOpenerDelay, true);
        StartAnimation(new LAnimationTimedFunc(this, kCSmartDrawerOpenerAnimID, kCSmartDrawerOpenerAnimMsg, func),
                       true);
        SetShouldRefresh();
        break;
    }
    case kLDragLeave:
    case kLDragDrop:
        fHovering = false;
        KillAnimationOfID(kCSmartDrawerOpenerAnimID);
        SetShouldRefresh();
        break;
    default:
        break;
    }
    return false;
}

void CSmartDrawerOpener::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    if (animation == nullptr || message == nullptr || animation->GetID() != kCSmartDrawerOpenerAnimID || !fHovering)
        return;
    auto const* timed = static_cast<LAnimationTimedFunc const*>(animation);
    if (animation->IsDead()) {
        // Killed before its end: nothing to open.
        if (!timed->GetTimedFunc().finished)
            return;
        // Rested long enough: the owner opens the drawer, once.
        fHovering = false;
        SetShouldRefresh();
        NotifyDelegate(LMessage(kCSmartDrawerOpenerMsgOpen));
        return;
    }
    bool const lit = LitAt(message->x);
    if (lit != fLit) {
        fLit = lit;
        SetShouldRefresh();
    }
}

void CSmartDrawerOpener::ListenToAppearenceChanged() { SetShouldRefresh(); }

void CSmartDrawerOpener::ResizePanelSelf() { SetShouldRefresh(); }

void CSmartDrawerOpener::DrawPanelSelf(AGLContext const& context) const
{
    // fLit keeps its last value after a rest ends, so it cannot decide alone.
    if (!fHovering || !fLit)
        return;
    AGLContext fill(context);
    fill.pen = kAGNullPen;
    fill.brush.SetStyleSolid(fAppear.fPushedMaskColor);
    fill.DrawRoundedRect(GetLocalBounds(), fAppear.GetBorderRounding());
}
