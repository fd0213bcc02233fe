/*
 * Gives a slate its place, constraints, tooltips and saved description, and ties it to a tree
 * object. CSlate holds the place as centre, zoom, rotation and a half-size anchor; loading a
 * description and moving the centre both go through Constrained, while saving reads the current
 * place back. A gesture's start message stores the place, and its finish message compares against
 * it to choose how the document is marked. CSlateObject is the UI peer of its object: it turns
 * taps into selection, hands other messages to CSlate and saves the rubric tab beside the place.
 */
#include "docview/layer/CSlate.h"

#include "docview/controls/CSlateContentHelpers.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "widgets/geometry/LViewLayerPlace.h"
#include "engine/objects/QVObjectPoolable.h"
#include "foundation/values/AKValueTyped.h"
#include "tree/selection/AKTreeSel.h"
#include "widgets/layout/LDrawHelpers.h"
#include "widgets/services/LWidgetServices.h"

char const* const kCSlateKeySlate = "Slate";
char const* const kCSlateKeyInspextRubric = "InspextRubric";
char const* const kCSlateKeyPageTime = "Page.Time";
char const* const kCSlateKeyPageDuration = "Page.Duration";

namespace {

// Handles catch the pointer this far around their rectangles.
constexpr double kHandleTolerance = 4.0;

// A rectangle is rejected when both its extents are zero or negative; a flat one can still be hit.
// With x from 10 to 20 and y at 0, points from 6 to 24 across and from -4 to 4 in height count as
// near.
bool NearRect(AGRect const& r, AGPoint const& p)
{
    if (r.x2 <= r.x1 && r.y2 <= r.y1)
        return false;
    return p.x >= r.x1 - kHandleTolerance && p.x <= r.x2 + kHandleTolerance && p.y >= r.y1 - kHandleTolerance &&
           p.y <= r.y2 + kHandleTolerance;
}

}  // namespace

// --- CSlate ---

CSlate::CSlate(CLayerSlates* layer, int proof, AGSize const& defaultSize, AGRect const& minimax, unsigned int options,
               AKString const& style)
    : LSlate(layer, proof, defaultSize, minimax, options, style),
      fRenderer(dynamic_cast<CRenderer*>(layer->GetRenderer())), fLayerSlates(layer)
{
    SetDelegateSelf(true);
}

bool CSlate::SetOptions(unsigned int options) { return LSlate::SetOptions(options); }

void CSlate::UpdateSlateSizeWithExpectedSize()
{
    // Taken before the base call changes the size, because the placement needs the old frame to
    // tell how far the slate grew.
    AGRect const before = CSlatePlacement::FrameOf(*this);
    LSlate::UpdateSlateSizeWithExpectedSize();
    if (fLayerSlates != nullptr)
        fLayerSlates->GetPlacement().MakeRoomBelowGrownSlate(this, before);
}

// The first match wins: resize marks, then the rotate and scale mark, then the body. The marks
// must come first because the body's answer does not look at the point at all. Without a renderer
// the constraint stays all zero, so the slate's options alone decide.
unsigned int CSlate::GetTooltipID(AGPoint const& local) const
{
    unsigned int const options = GetOptions();
    LGeoConstraint constraint{0, 0, 0};
    if (GetRenderer() != nullptr)
        constraint = GetRenderer()->GetConstraints().GetSlateConstraint();
    bool const resizable = (options & (kLSlateOptionResizeH | kLSlateOptionResizeV)) != 0;
    if (resizable && (options & kLSlateOptionCircle) == 0 &&
        (NearRect(GetResizeMarkRect(0), local) || NearRect(GetResizeMarkRect(1), local)))
        return 15;
    // One mark serves both gestures, so either is enough: with zoomMode 2 and rotationMode 0, a
    // rotatable slate still answers 16 here.
    bool const rotascale = ((options & kLSlateOptionScalable) != 0 && constraint.zoomMode < 2) ||
                           ((options & kLSlateOptionRotatable) != 0 && constraint.rotationMode < 2);
    if (rotascale && NearRect(GetRotateScaleMarkRect(), local))
        return 16;
    if ((options & kLSlateOptionMovable) != 0 && constraint.positionGrid < 2)
        return 14;
    return 0;
}

// Anything the description lacks is meant to come from the defaults: the layer's centre, default
// zoom, no rotation and the current size. If either side of that size is not positive, the whole
// default size replaces it.
void CSlate::ApplyDescriptionToSlate(AKDictionary const& description, bool newSlate)
{
    LViewSlatePlace defaults;
    defaults.centre = fLayerSlates->GetLayerCenter();
    defaults.scale = kLSlateDefaultScale;
    defaults.rotation = 0.0;
    defaults.size = GetSlateSize();
    if (defaults.size.width <= 0.0 || defaults.size.height <= 0.0)
        defaults.size = GetDefaultSize();
    defaults.visible = (GetOptions() & 0x10000) == 0;
    defaults.positionStored = false;
    LViewSlatePlace place = LViewSlatePlaceFromDescription(description, defaults);
    fPositionStored = place.positionStored;
    // The paste mode may shift the centre, so it runs before Constrained; the other way round, the
    // shifted centre could break the constraint. Slates that already exist skip this step.
    if (newSlate && fRenderer != nullptr)
        fRenderer->TreatSlatePositionWithCurrentPasteModeIfNeeded(place.positionStored, &place.centre);
    // The anchor is half the size: a 200 by 100 slate gets the anchor (100, 50), which
    // GrabDescriptionFromSlate doubles back.
    SetSlatePlace(Constrained(LGeoPlace{place.centre, place.scale, place.rotation,
                                        AGPoint{place.size.width * 0.5, place.size.height * 0.5}}));
}

// With all three modes zero the place comes back untouched; a single nonzero mode sends the whole
// place through the constraint.
LGeoPlace CSlate::Constrained(LGeoPlace const& place) const
{
    if (GetRenderer() == nullptr)
        return place;
    LGeoConstraint const constraint = GetRenderer()->GetConstraints().GetSlateConstraint();
    if (constraint.positionGrid != 0 || constraint.zoomMode != 0 || constraint.rotationMode != 0)
        return LGeoPlaceSlateGetConstrained(place, constraint);
    return place;
}

// Zoom, rotation and size are kept. The slate may end up elsewhere than the given centre when a
// constraint applies.
void CSlate::SetSlateCentre(AGPoint const& centre)
{
    LGeoPlace place = GetSlatePlace();
    place.origin = centre;
    SetSlatePlace(Constrained(place));
}

void CSlate::GrabDescriptionFromSlate(AKDictionary* out) const
{
    LGeoPlace const& geo = GetSlatePlace();
    LViewSlatePlace place;
    place.centre = geo.origin;
    place.scale = geo.zoom;
    place.rotation = geo.rotation;
    place.size = AGSize{2.0 * geo.anchor.x, 2.0 * geo.anchor.y};
    place.visible = IsVisible();
    place.positionStored = true;
    out->SetValue(AKString(kCSlateKeySlate), AKValueSetasAKDictionary(LViewSlatePlaceToDescription(place)));
}

void CSlate::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    if (from != this)
        return;
    switch (message->code) {
    case kLSlateDoubleTap:
        // The modifiers must equal command exactly, so command with shift does nothing here.
        if (LKeyGetCurrentModifiers() == kLModifierCommand && GetRenderer() != nullptr &&
            (GetOptions() & kLSlateOptionCanBeExclusive) != 0)
            GetRenderer()->GetConstraints().SetMasterModeExclusive(this);
        break;
    // The stacking order is the view's: a slate brought to the front (a
    // click on it or on its title) is kept with the next save but asks
    // for none, as a slate hidden or shown; and so is a press on the slate
    // that ends where it began.
    case kLSlateHideFinish:
    case kLSlateShowStart:
    case kLSlateBroughtToFront:
        SetDocumentModified(1);
        break;
    case kLSlateMoveStart:
    case kLSlateResizeStart:
    case kLSlateScaleStart:
        // One field serves all three gestures, and the matching finish message clears it again.
        fPlaceAtGesture = GetSlatePlace();
        break;
    case kLSlateMoveFinish:
    case kLSlateResizeFinish:
    case kLSlateScaleFinish:
        SetDocumentModified(GetSlatePlace() == fPlaceAtGesture ? 1 : 2);
        fPlaceAtGesture = kLSlateNullPlace;
        break;
    default:
        break;
    }
}

// --- CSlateObject ---

QVObjectPoolable* CSlateObject::GetObject() const { return fObject.Find(); }

// The selector can be read from fRenderer because the CSlate base, which sets it, is built first.
// The added option asks for the post drawing that shows the selection.
CSlateObject::CSlateObject(CLayerSlates* layer, QVObjectPoolable* object, int proof, AGSize const& defaultSize,
                           AGRect const& minimax, unsigned int options, AKString const& style)
    : CSlate(layer, proof, defaultSize, minimax, options | kLPanelOptionDrawPost, style),
      fSelector(fRenderer != nullptr ? &fRenderer->GetTreeSelector() : nullptr), fObject(object)
{
    SetUserID(static_cast<int>(GetObjectID()));
    if (object != nullptr)
        object->AttachUIPeer(this);
}

CSlateObject::~CSlateObject()
{
    // The object clears the peer's side when it goes first.
    if (AKObject* const peered = AKObjectUIPeer::GetObject())
        peered->DetachUIPeer(this);
}

// Built on first use, so a slate whose columns are never asked for does not pay for them; later
// calls return the same one.
LConstrainedMultiResizer const& CSlateObject::GetColumns() const
{
    if (fColumns == nullptr)
        fColumns =
            std::make_unique<LConstrainedMultiResizer>(CSlateContentHelpers::GetSetupedConstrainedMultiResizer());
    return *fColumns;
}

bool CSlateObject::IsSelecting() const { return fSelector != nullptr && fSelector->GetTreeSelectMode() != 0; }

void CSlateObject::SetCurrentInspextRubric(unsigned int tab)
{
    if (tab == fInspextRubric)
        return;
    // Stored before the listeners are told, so that one asking back reads the new tab. Setting the
    // tab already shown returns above and sends no message.
    fInspextRubric = tab;
    NotifySlateListeners(LMessage(kCSlateMsgInspextRubric, static_cast<double>(tab)));
}

void CSlateObject::DrawPanelPostSelf(AGLContext const& context) const
{
    QVObjectPoolable const* const object = GetObject();
    // The selection fill goes down before the base's post drawing, which therefore lies over it.
    if (IsSelecting() && object != nullptr && fSelector->LowIsObjectSelected(object, false))
        LDrawHelpers::DrawPanelSelectedFilled(context, this, GetLocalBounds());
    LSlate::DrawPanelPostSelf(context);
}

void CSlateObject::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    if (from == this && message->code == kLSlateTap) {
        if (fSelector == nullptr)
            return;
        // A plain tap on the only selected object clears the selection;
        // otherwise it selects the object alone (shift or command: toggles).
        QVObjectPoolable* const object = GetObject();
        // Must be read before DoDeselectAuto, which can change the selection it counts. With two
        // objects selected, a plain tap on one finds a count of 2, so that object is selected
        // again after the deselection.
        bool const onlyOne = object != nullptr && fSelector->LowIsObjectSelected(object, false) &&
                             fSelector->GetCurrentTreeSel().GetObjects().Count() == 1;
        bool const extends = (LKeyGetCurrentModifiers() & (kLModifierShift | kLModifierCommand)) != 0;
        fSelector->DoDeselectAuto();
        if (IsSelecting() && object != nullptr && (extends || !onlyOne))
            fSelector->LowDoObjectSelect(object, false, 2);
        return;
    }
    CSlate::ListenToNotifier(from, message);
}

// Empty data still places the slate, from the defaults, but leaves the tab as it was. Data without
// a tab entry sets the tab to 0.
void CSlateObject::UpdateThisUIPeerFromData(AKDictionary const& data)
{
    ApplyDescriptionToSlate(AKValueGetasAKDictionary(data.GetValue(AKString(kCSlateKeySlate))), true);
    if (data.IsEmpty())
        return;
    unsigned int tab = 0;
    AKValue const& stored = data.GetValue(AKString(kCSlateKeyInspextRubric));
    if (!stored.IsEmpty())
        AKValueGetasUInt(stored, &tab, true);
    SetCurrentInspextRubric(tab);
}

// Writes the same two keys that UpdateThisUIPeerFromData reads, so a change to either must be made
// in both.
void CSlateObject::UpdateDataFromThisUIPeer(AKDictionary* data) const
{
    GrabDescriptionFromSlate(data);
    data->SetValue(AKString(kCSlateKeyInspextRubric), AKValueSetasUInt(fInspextRubric));
}
