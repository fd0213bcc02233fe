/*
 * Decides between revealing a user's panel at once and moving the layer first. MetaStart leaves
 * the user pending when it starts a move, and MetaAnimate picks that user up when a dead placement
 * animation reports the end. One user can be pending at a time.
 */
#include "widgets/animations/LAnimatorLayerGotoAndRevealPanel.h"

#include "widgets/animations/LAnimationTimedFunc.h"
#include "widgets/renderer/LRenderer.h"

bool LAnimatorLayerGotoAndRevealPanel::MetaStart(int userID)
{
    if (userID < 1 || fPendingUserID != kLGotoAndRevealNoUser || fLayer == nullptr)
        return false;
    LGotoAndRevealPanel* const panel = fLayer->EnsurePanelForSlateByUserID(userID);
    if (panel == nullptr || !panel->HasSlate())
        return false;
    // A layer that may not move, or whose slates sit on a grid: no glide.
    LRenderer const* const renderer = fLayer->GetGotoRenderer();
    if ((renderer != nullptr && renderer->GetMasterMode() > 0) || fLayer->GetLayerConstraint().positionGrid > 1)
        return panel->DoAnimatedRevealPanel();
    // The middle half on each axis counts as well inside: in a view from 0 to 400, an origin from
    // 100 to 300.
    AGRect const viewed = fLayer->GetCurrentViewedBounds();
    double const dx = (viewed.x2 - viewed.x1) * 0.25;
    double const dy = (viewed.y2 - viewed.y1) * 0.25;
    AGPoint const origin = panel->GetSlateOrigin();
    if (origin.x >= viewed.x1 + dx && origin.x <= viewed.x2 - dx && origin.y >= viewed.y1 + dy &&
        origin.y <= viewed.y2 - dy)
        return panel->DoAnimatedRevealPanel();
    // Set before the move starts, so that a message arriving during the call already finds the
    // user.
    fPendingUserID = userID;
    if (fLayer->DoAnimatedGoto(origin))
        return true;
    // A refused move ends no reveal: nothing may stay pending.
    fPendingUserID = kLGotoAndRevealNoUser;
    return false;
}

bool LAnimatorLayerGotoAndRevealPanel::MetaAnimate(LAnimation* animation, LMessage const* message)
{
    if (message == nullptr || message->code != kLAnimatorGotoMessage)
        return false;
    if (animation != nullptr && animation->IsDead() && dynamic_cast<LAnimationGeoPlace*>(animation) != nullptr &&
        fPendingUserID != kLGotoAndRevealNoUser) {
        int const userID = fPendingUserID;
        // Cleared before the reveal, so a new start is possible from within it. The panel is
        // looked up again because the slate may have gone during the move.
        fPendingUserID = kLGotoAndRevealNoUser;
        if (LGotoAndRevealPanel* panel = fLayer->EnsurePanelForSlateByUserID(userID))
            panel->DoAnimatedRevealPanel();
    }
    return true;
}
