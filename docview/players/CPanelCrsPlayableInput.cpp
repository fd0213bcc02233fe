// The strip's touches, drags out, drops in and drawing.

#include "docview/host/CViewCommands.h"
#include "docview/controls/CSmartTitleHandle.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CSlate.h"
#include "docview/players/CPanelCrsPlayable.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVLocale.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/values/AKValueTyped.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/layout/LDrawHelpers.h"

namespace {

bool TypeIs(LDragSource const& drag, char const* type) { return drag.GetType() == AKString(type); }

// Enter starts the hilite, leave stops it, a drop stops it too. Whether the
// mode is a drop.
bool TrackHilite(LPanelForSlate* panel, LDragMode mode)
{
    // Both drop handlers use the result as their guard: while a drag only enters, leaves or passes
    // over the strip, they set the hint and the hilite and go no further.
    switch (mode) {
    case kLDragEnter:
        panel->StartAnimationHilitePanel();
        return false;
    case kLDragLeave:
        panel->StopAnimationHilitePanel();
        return false;
    case kLDragDrop:
        panel->StopAnimationHilitePanel();
        return true;
    default:
        return false;
    }
}

}  // namespace

// Catches a touch anywhere on the strip, whatever its point, clicks or modifiers, so that
// DoTouchEventSelf can see the release that completes a tap.
bool CPanelCrsPlayable::DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier, LTouchEventRequire* require) const
{
    *require = 0;
    return true;
}

void CPanelCrsPlayable::DoTouchEventSelf(LTouchEvent const& event)
{
    // Waits for the release and asks whether the touch was a tap, so a press that ends in another
    // way selects nothing.
    if (event.state == kLTouchUp && event.HasJustTapped())
        TapSelect(event.modifiers);
}

// Selects first, then moves the keyboard focus. Both steps use the playable found by node ID at
// this moment; if it has left the tree, or there is no selector, selection and focus stay as they
// are.
void CPanelCrsPlayable::TapSelect(LKeyModifier modifiers)
{
    QVObjectPlayable* const playable = GetPlayable();
    if (fSelector == nullptr || playable == nullptr)
        return;
    fSelector->DoDeselectAuto();
    // In mode 0 the tap does not select the playable, but it can still move the focus below.
    if (fSelector->GetTreeSelectMode() != 0)
        fSelector->LowDoObjectSelect(playable, false, 2);
    // The focus goes to UIObject(), so a tap on a sub's strip gives the keys to its multi-player,
    // not to the sub. A tap with a modifier held leaves the focus alone.
    if (fRenderer != nullptr && QVPrefs::sShared.GetPlayerUseKeyboardFocus() && modifiers == 0)
        fRenderer->SetFocusedPlayerID(UIObject()->GetID());
}

void CPanelCrsPlayable::StartDraggingObject()
{
    if (fRenderer == nullptr)
        return;
    // Drop targets tell objects apart by this type, so it has to match the strip's kind:
    // DoDragCatchSelf, for one, takes the cursor and atomic types but not the cluster type.
    char const* type = fIsCluster  ? kLDragSourceTypeObjectCluster
                       : fIsMulti  ? kLDragSourceTypeObjectCursor
                       : fIsSingle ? kLDragSourceTypeObjectAtomic
                                   : "";
    AKDictionary parameters;
    parameters.SetValue(AKString(kLDragSourceKeyType), AKValueSetasAKString(AKString(type)));
    // The drag carries the node ID as an integer, not a pointer, so a receiver looks the object up
    // in the tree at the drop, as DropObject does.
    parameters.SetValue(AKString(kLDragSourceKeyID), AKValueSetasSInt(static_cast<long long>(fPlayableID)));
    LDragSource const source(GetDisplayName(), parameters);
    fRenderer->StartDragAndDrop(this, fW.title->GetDragSourceWindowPos(), source, kLDragCopyWithAlt);
}

// The types accepted here must stay in step with those ListenToDragSource handles. A plug-in may
// go on a strip of whatever kind, a multi-player or single-player object only on a cluster or a
// multi-player.
bool CPanelCrsPlayable::DoDragCatchSelf(AKString const& type) const
{
    if (type == AKString(kLDragSourceTypeAudioPlugin))
        return true;
    bool const object =
        type == AKString(kLDragSourceTypeObjectCursor) || type == AKString(kLDragSourceTypeObjectAtomic);
    return object && (fIsCluster || fIsMulti);
}

bool CPanelCrsPlayable::ListenToDragSource(LPanel*, LDragMode mode, bool copying, AGPoint const&,
                                           LDragSource const& drag, AKString& hint)
{
    if (TypeIs(drag, kLDragSourceTypeAudioPlugin))
        return DropPlugin(mode, drag, hint);
    bool const object = TypeIs(drag, kLDragSourceTypeObjectCursor) || TypeIs(drag, kLDragSourceTypeObjectAtomic);
    if (object && (fIsCluster || fIsMulti))
        return DropObject(mode, copying, drag, hint);
    return false;
}

bool CPanelCrsPlayable::DropObject(LDragMode mode, bool copying, LDragSource const& drag, AKString& hint)
{
    hint = AKString(QVLocaleGetString(copying ? "Copy" : "Move"));
    // TrackHilite comes first in the condition so that it sees each mode; placed after the null
    // tests, it could be skipped and leave the hilite running.
    if (!TrackHilite(this, mode) || fRenderer == nullptr || fRenderer->GetDocument() == nullptr)
        return false;
    QVDocument* const document = fRenderer->GetDocument();
    QVObjectPoolable* const object = LDragSourceExtractParameterObject(drag, document->GetTree());
    QVObjectPlayable* const playable = GetPlayable();
    if (object == nullptr || playable == nullptr)
        return false;
    fRenderer->GetCommands().Associate(object, playable, copying);
    return true;
}

// Once the drop has happened the answer is true even if there was nothing to plug into, so the
// drop counts as handled; DropObject answers false when its object or its target is not found.
bool CPanelCrsPlayable::DropPlugin(LDragMode mode, LDragSource const& drag, AKString& hint)
{
    hint = AKString(QVLocaleGetString("Plug"));
    if (!TrackHilite(this, mode))
        return false;
    QVObjectPlayable* const playable = GetPlayable();
    if (fRenderer == nullptr || fRenderer->GetDocument() == nullptr || playable == nullptr)
        return true;
    // A drag without a UID leaves the option out, so the command refuses.
    // The "No Plugin" row gives UID 0: it takes off the plug-in there is,
    // and does nothing on a player without one.
    QVPluginDescUID uid = kQVNullPluginDescUID;
    bool const named = AKValueGetasQVPluginDescUID(drag.GetParameters().GetValue(AKString(kLDragSourceKeyID)), &uid);
    CViewCommands commands = fRenderer->GetCommands();
    if (named && uid == kQVNullPluginDescUID) {
        if (playable->GetPluginUID() != kQVNullPluginDescUID)
            commands.Plug(playable, kQVNullPluginDescUID);
        return true;
    }
    // When the drag's value could not be read as a UID, uid still holds the null UID, and passing
    // that to Plug would mean taking the plug-in off; hence the separate PlugUnnamed.
    int const status = named ? commands.Plug(playable, uid) : commands.PlugUnnamed(playable);
    // A refused plug must not open the window of a plug-in attached earlier.
    if (status == 0)
        if (QVObjectPlayable* const plugged = GetPlayable())
            plugged->ShowPluginWindow(true);
    return true;
}

// --- Drawing ---

bool CPanelCrsPlayable::IsFocusMarked() const
{
    // Compares with the strip's own ID, while TapSelect focuses UIObject(): after a tap on a sub,
    // the multi-player's strip carries the mark and the sub's does not.
    return fRenderer != nullptr && QVPrefs::sShared.GetPlayerUseKeyboardFocus() &&
           fRenderer->GetFocusedPlayerID() == fPlayableID;
}

void CPanelCrsPlayable::DrawPanelSelf(AGLContext const& context) const
{
    if (!IsFocusMarked())
        return;
    // The mark is inset by 2 at the sides and 1 above and below: local bounds of 600 x 50 give
    // 2..598 by 1..49.
    AGRect r = GetLocalBounds();
    r.x1 += 2.0;
    r.x2 -= 2.0;
    r.y1 += 1.0;
    r.y2 -= 1.0;
    if (!fOverlay.IsEmpty()) {
        context.DrawImage(fOverlay, r, false, kAGImageQualityDefault);
        return;
    }
    // Without the overlay picture: a light veil marks the focus.
    AGLContext copy(context);
    // Brush and pen are set on a copy because the context passed in is const; alpha 24 of 255 is
    // about 9 percent white.
    copy.brush.SetStyleSolid(AGColor::FromRGBA(255, 255, 255, 24));
    copy.pen = kAGNullPen;
    copy.DrawRect(r);
}

void CPanelCrsPlayable::DrawPanelPostSelf(AGLContext const& context) const
{
    QVObjectPlayable const* const playable = GetPlayable();
    // The strip that shows the slate's own object gets no selection mark here; the mark is for
    // playables that are not the slate's object.
    bool const ownObject = fSlateObject != nullptr && fSlateObject->GetObject() == playable;
    if (playable != nullptr && fSelector != nullptr && fSelector->GetTreeSelectMode() != 0 && !ownObject &&
        fSelector->LowIsObjectSelected(playable, false))
        LDrawHelpers::DrawPanelSelectedFilled(context, this, GetLocalBounds());
    LPanelForSlate::DrawPanelPostSelf(context);
}
