/*
 * Lets a panel bring its slate to the size its content wishes, step by step, and draws the reveal
 * and hilite frames over it. A resize starts in DoAnimatedUpdatePanelWithExpectedSize; each
 * animation message then stores the size reached in fExpectedSize and tells the slate to take it.
 * While this lasts, GetPanelExpectedSize answers with the stored size instead of the wish, so the
 * slate asking back gets the animated value.
 */
#include "widgets/slates/LPanelForSlate.h"

#include "widgets/animations/LAnimationTimedFunc.h"
#include "widgets/slates/LLayerSlates.h"
#include "widgets/slates/LSlate.h"

void LSlateListener::ListenToSlate(LSlate*, LMessage const*) {}

LPanelForSlate::LPanelForSlate(LLayerSlates* layer, LSlate* slate, unsigned int options)
    : LPanel(static_cast<LPanel*>(layer), options | kLPanelOptionDrawPost), LAnimated(LPanel::GetRenderer()),
      fSlate(slate)
{}

LPanelForSlate::LPanelForSlate(LPanelForSlate* parent, unsigned int options)
    : LPanel(static_cast<LPanel*>(parent), options | kLPanelOptionDrawPost), LAnimated(LPanel::GetRenderer()),
      fSlate(parent != nullptr ? parent->GetSlate() : nullptr)
{}

AGSize LPanelForSlate::GetPanelExpectedSize() const
{
    AGSize size;
    if (IsAnimatedPanelResize(&size))
        return size;
    return GetPanelExpectedSizeSelf();
}

bool LPanelForSlate::IsAnimatedPanelResize(AGSize* out) const
{
    // fResizeEnding covers the last step, when the animation is already dead and may no longer be
    // found by its ID although its final size must still be reported.
    if (!fResizeEnding && !IsAnimationOfID(kLPanelResizeID))
        return false;
    if (out != nullptr)
        *out = fExpectedSize;
    return true;
}

void LPanelForSlate::UpdateSlateOwnerWithExpectedSize()
{
    if (fSlate != nullptr)
        fSlate->UpdateSlateSizeWithExpectedSize();
}

bool LPanelForSlate::DoAnimatedUpdatePanelWithExpectedSize()
{
    AGRect const& b = GetBounds();
    AGSize const current{b.x2 - b.x1, b.y2 - b.y1};
    // The wish is read directly, since GetPanelExpectedSize would return the size of a resize
    // still running. A negative component keeps the present one: a wish of {-1, 80} on a panel of
    // 200 by 50 becomes 200 by 80.
    AGSize wished = GetPanelExpectedSizeSelf();
    if (wished.width < 0.0)
        wished.width = current.width;
    if (wished.height < 0.0)
        wished.height = current.height;
    if (wished == current)
        return false;
    // Set before the start, so that a size asked for ahead of the first step is the present one
    // and not a leftover.
    fExpectedSize = current;
    auto* animation =
        new LAnimationResize(this, kLPanelResizeID, kLPanelResizeMessage, current, wished, kLPanelResizeDuration);
    return StartAnimation(animation, true);
}

bool LPanelForSlate::StartAnimationHilitePanel()
{
    // Start comes last in the chain, so a hidden panel or a running hilite leaves the animator
    // untouched.
    if (!IsVisible() || fHilite.IsRunning() || !fHilite.Start())
        return false;
    SetShouldRefresh();
    return true;
}

void LPanelForSlate::StopAnimationHilitePanel()
{
    if (!fHilite.IsRunning())
        return;
    fHilite.Stop();
    SetShouldRefresh();
}

bool LPanelForSlate::DoAnimatedRevealPanel()
{
    if (!IsVisible() || fReveal.IsRunning() || !fReveal.Start())
        return false;
    SetShouldRefresh();
    return true;
}

void LPanelForSlate::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    if (message == nullptr)
        return;
    if (message->code == kLPanelResizeMessage) {
        auto const* resize = dynamic_cast<LAnimationResize const*>(animation);
        if (resize == nullptr)
            return;
        bool const ended = animation->IsDead();
        fExpectedSize = ended ? resize->GetTargetSize() : resize->GetCurrentSize();
        // The slate follows once more with the last size, then the field
        // is cleared.
        fResizeEnding = ended;
        UpdateSlateOwnerWithExpectedSize();
        if (ended) {
            fResizeEnding = false;
            fExpectedSize = kAGNullSize;
        }
        return;
    }
    // The hilite is offered the message only when the reveal has not taken it.
    if (fReveal.Animate(animation, message) || fHilite.Animate(animation, message))
        SetShouldRefresh();
}

void LPanelForSlate::DrawPanelSelf(AGLContext const&) const {}

void LPanelForSlate::DrawPanelPostSelf(AGLContext const& context) const
{
    AGRect const& r = GetLocalBounds();
    // Only the slate itself is framed along its border path; content panels, and a slate with an
    // empty path, get the plain rectangle.
    bool const shaped = fSlate == this && !fSlate->GetBorderPath().IsEmpty();
    // A running reveal hides the hilite, so the two frames are never drawn over each other.
    if (fReveal.IsRunning()) {
        if (shaped)
            fReveal.Draw(context, r, fSlate->GetBorderPath());
        else
            fReveal.Draw(context, r);
    } else if (fHilite.IsRunning()) {
        if (shaped)
            fHilite.Draw(context, r, fSlate->GetBorderPath());
        else
            fHilite.Draw(context, r);
    }
}

AGPoint LPanelForSlate::GetSlateOrigin() const
{
    return fSlate != nullptr ? fSlate->GetSlatePlace().origin : kAGNullPoint;
}

// The root itself is not tested, only what lies below it. Children that are not slate panels are
// still searched through, so a match nested inside a plain panel is found.
LPanelForSlate* LPanelForSlate::FindPanelForSlateByUserID(LPanel const* root, int id, bool skipSlates)
{
    if (root == nullptr || id == 0)
        return nullptr;
    for (LPanel* child : root->GetChildren()) {
        if (auto* panel = dynamic_cast<LPanelForSlate*>(child)) {
            bool const slate = dynamic_cast<LSlate*>(panel) != nullptr;
            if (panel->GetUserID() == id && !(skipSlates && slate))
                return panel;
        }
        if (LPanelForSlate* found = FindPanelForSlateByUserID(child, id, skipSlates))
            return found;
    }
    return nullptr;
}
