/*
 * Runs the layer of controls over a document view: opener buttons, sliding drawers, zoom and
 * rotation buttons, warning pictures and floating panels. Button messages arrive in one listener,
 * which opens drawers here or passes zoom and rotation to the slates layer. State that nobody
 * announces is polled once per tick in the watcher, which compares it with the last value seen and
 * updates only what changed. When the renderer enters a master mode, the drawers close and the
 * lockable buttons fade out, and they return when the mode ends.
 */
#include "docview/drawers/CLayerControls.h"

#include "audio/providers/QVProviderMgr.h"
#include "docview/drawers/CFloatPanelPopupCmd.h"
#include "docview/floating/CFloatPanelHelper.h"
#include "docview/floating/CFloatPanelTooltip.h"
#include "docview/host/CViewCommands.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/panels/CMainPanel.h"
#include "engine/audio/QVAudioSource.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/recording/QVAudioRecorder.h"
#include "foundation/values/AKStamps.h"
#include "foundation/values/AKValueTyped.h"
#include "widgets/animations/LAnimationSkate.h"
#include "widgets/controls/LSimpleBlink.h"
#include "widgets/controls/LStaticPicture.h"
#include "widgets/dragdrop/LDragSource.h"
#include "widgets/layout/LAutoResizer.h"

char const* const kCLayerControlsSettingsKey = "Controls";
char const* const kCLayerControlsKeySupplies = "SuppliesOpened";

namespace {

// Positions in ResizePanelSelf are written for a layer of this size, and the anchors say which
// edges a panel follows when the real layer differs.
constexpr AGRect kReference{0.0, 0.0, 800.0, 800.0};
constexpr unsigned int kAnchorBottomLeft = kLAutoResizeLeft | kLAutoResizeBottom;                      // 9
constexpr unsigned int kAnchorTopRight = kLAutoResizeTop | kLAutoResizeRight;                          // 6
constexpr unsigned int kAnchorBottomRight = kLAutoResizeRight | kLAutoResizeBottom;                    // 12
constexpr unsigned int kAnchorRightDrawer = kLAutoResizeTop | kLAutoResizeRight | kLAutoResizeBottom;  // 14

// The kinds are ordered: a lock hides the panels whose kind is below its threshold. Threshold 1
// hides the free ones, threshold 2 the panic button too, and the supplies opener stays in both
// cases.
constexpr unsigned int kLockKindFree = 0;
constexpr unsigned int kLockKindPanic = 1;
constexpr unsigned int kLockKindSupplies = 2;

// The drawers that exclude one another. The supplies drawer is missing because it opens and closes
// independently of them.
constexpr CDrawerKind kRightHandDrawers[] = {kCDrawerCommands, kCDrawerHelp, kCDrawerSounds, kCDrawerPlayers,
                                             kCDrawerPlugins};

// Shared by all layers and held as a plain pointer, so the makers must outlive its use. They are
// read while a layer is being constructed, so a later change does not alter existing drawers.
CLayerControlsMakers const* sMakers = nullptr;

CLayerControlsMakers const& Makers() { return sMakers != nullptr ? *sMakers : CLayerControlsDefaultMakers(); }

}  // namespace

// --- Answers to the renderer ---

bool CLayerControlsAnswers::DoAnimatedCloseNextDrawer() { return fControls->DoAnimatedCloseNextDrawer(); }
bool CLayerControlsAnswers::IsCommandsDrawerOpened() const { return fControls->IsDrawerCommandsOpened(); }
bool CLayerControlsAnswers::IsSuppliesDrawerOpened() const { return fControls->IsDrawerSuppliesOpened(); }
void CLayerControlsAnswers::DoAnimatedToggleShowHideCommands() { fControls->DoAnimatedToggleShowHideCommands(); }
void CLayerControlsAnswers::DoAnimatedToggleShowHideSupplies() { fControls->DoAnimatedToggleShowHideSupplies(); }
void CLayerControlsAnswers::ShowTooltipAtPos(AGPoint const& p) { fControls->ShowTooltipAtPos(p); }
void CLayerControlsAnswers::DoAnimatedShowFloatHelper(AKString const& text, bool flag)
{
    fControls->DoAnimatedShowFloatHelper(text, flag);
}
void CLayerControlsAnswers::DoAnimatedDropAborted(AGPoint const& p) { fControls->DoAnimatedDropAborted(p); }
void CLayerControlsAnswers::GatherControlWindowFrames(std::vector<AGRect>* frames) const
{
    fControls->GatherControlWindowFrames(frames);
}
void CLayerControlsAnswers::DoAnimatedShowFloatPopupCmd(QVObjectPoolable* object, AKString const& type,
                                                        AGPoint const& p)
{
    fControls->DoAnimatedShowFloatPopupCmd(object, type, p);
}

// --- Construction ---

void CLayerControls::SetMakers(CLayerControlsMakers const* makers) { sMakers = makers; }

// Builds the panels first, then sets opacity and delegates through the list of lockables, and lays
// out last. The document, and with it the audio source and recorder, may be absent, so the code
// that polls them tests for null.
CLayerControls::CLayerControls(CMainPanel* parent, CLayerSlates* slates)
    : LLayerControls(parent, 0), LWatcher(0.0), fRenderer(dynamic_cast<CRenderer*>(parent->GetRenderer())),
      fSelector(fRenderer != nullptr ? &fRenderer->GetTreeSelector() : nullptr), fLayerSlates(slates),
      fRecorderStamp(kAKNullStampSync), fLoadingStamp(kAKNullStampSync),
      fAnswers(this, slates != nullptr ? slates->GetAnswers() : nullptr)
{
    if (QVDocument* const document = fRenderer != nullptr ? fRenderer->GetDocument() : nullptr) {
        fAudioSource = document->GetAudioSource();
        fRecorder = document->GetAudioRecorder();
    }
    CLayerControlsMakers const& makers = Makers();

    fPanic = NewButton(AKString("LayerButCmdPanic"), kLockKindPanic, 2);
    fOpeners[kCDrawerSupplies] = NewButton(AKString("LayerButDrawerSuppOpen"), kLockKindSupplies, 3);
    // The blink is a child of the opener, so the opener must be made first and the blink's bounds
    // below are in the opener's own coordinates.
    fRecorderBlink = new LSimpleBlink(fOpeners[kCDrawerSupplies], AKString("LayerButDrawerSuppBlink"));
    fOpeners[kCDrawerCommands] = NewButton(AKString("LayerButDrawerCmdsOpen"), kLockKindFree, 4);
    fOpeners[kCDrawerHelp] = NewButton(AKString("LayerButDrawerHelpOpen"), kLockKindFree, 5);
    fOpeners[kCDrawerSounds] = NewButton(AKString("LayerButDrawerProvOpen"), kLockKindFree, 6);
    fLoadingBlink = new LSimpleBlink(fOpeners[kCDrawerSounds], AKString("LayerButDrawerProvBlink"));
    // A set of makers may leave out the drag opener; AddLockable skips the null panel that
    // results.
    if (makers.dragOpener != nullptr)
        fSoundsDragOpener = makers.dragOpener(this, AKString("LayerButDrawerProvOpen"),
                                              AKString(kLDragSourceTypeSystemFiles), AKString());
    AddLockable(fSoundsDragOpener, kLockKindFree);
    fOpeners[kCDrawerPlayers] = NewButton(AKString("LayerButDrawerCursOpen"), kLockKindFree, 7);
    // The two words are drag types, so dragging a cluster or a cursor is what this opener is told
    // to react to.
    if (makers.dragOpener != nullptr)
        fPlayersDragOpener =
            makers.dragOpener(this, AKString("LayerButDrawerCursOpen"), AKString("Cluster"), AKString("Cursor"));
    AddLockable(fPlayersDragOpener, kLockKindFree);
    fOpeners[kCDrawerPlugins] = NewButton(AKString("LayerButDrawerPlugOpen"), kLockKindFree, 8);
    fZoomDefault = NewButton(AKString("LayerButZoomDef"), kLockKindFree, 9);
    fZoomIn = NewButton(AKString("LayerButZoomIn"), kLockKindFree, 10);
    fZoomOut = NewButton(AKString("LayerButZoomOut"), kLockKindFree, 11);
    fRotateLeft = NewButton(AKString("LayerButRotaLeft"), kLockKindFree, 12);
    fRotateRight = NewButton(AKString("LayerButRotaRight"), kLockKindFree, 13);

    // The direction is the way a drawer slides open: up from the bottom for supplies, down from
    // the top for commands and help, and leftwards for the other three.
    fDrawers[kCDrawerSupplies] = NewDrawer(kCDrawerSupplies, AGPoint{0.0, 1.0});
    fDrawers[kCDrawerCommands] = NewDrawer(kCDrawerCommands, AGPoint{0.0, -1.0});
    fDrawers[kCDrawerHelp] = NewDrawer(kCDrawerHelp, AGPoint{0.0, -1.0});
    fDrawers[kCDrawerSounds] = NewDrawer(kCDrawerSounds, AGPoint{-1.0, 0.0});
    fDrawers[kCDrawerPlayers] = NewDrawer(kCDrawerPlayers, AGPoint{-1.0, 0.0});
    fDrawers[kCDrawerPlugins] = NewDrawer(kCDrawerPlugins, AGPoint{-1.0, 0.0});

    // These pictures are not lockables. They get neither the button opacity nor a delegate, and a
    // lock does not hide them.
    fClipWarning = new LStaticPicture(this, AKString("LayerButCmdPanicOverVU"));
    fOverloadWarning = new LStaticPicture(this, AKString("LayerButCmdPanicOverCPU"));

    for (CLockable const& lockable : fLockables)
        lockable.panel->SetOpacity(kCLayerControlsButtonOpacity);
    fClipWarning->SetVisible(false);
    fOverloadWarning->SetVisible(false);
    fRecorderBlink->SetBounds(AGRect{44.0, 16.0, 52.0, 24.0});
    fLoadingBlink->SetBounds(AGRect{44.0, 4.0, 52.0, 12.0});
    // The list holds the buttons and the drag openers, so this one loop routes their messages to
    // ListenToNotifier. A control added without AddLockable would stay silent.
    for (CLockable const& lockable : fLockables)
        lockable.panel->SetDelegate(this);

    // The answers point back to this layer and pass on those of the slates, so they are installed
    // only when both ends exist.
    if (fRenderer != nullptr && slates != nullptr)
        fRenderer->SetLayers(&fAnswers);
    // Must come last, since the layout uses the drawers and buttons without testing them for null.
    ResizePanelSelf();
}

// The layer lives as long as its renderer, which deletes it from its
// widget base when the document renderer is gone already: the installed
// answers are never asked after this.
CLayerControls::~CLayerControls()
{
    DeletePopup();
    DeleteHelper();
    DeleteTooltip();
}

LButtonPush* CLayerControls::NewButton(AKString const& style, unsigned int lockKind, unsigned int tooltipID)
{
    auto* const button = new LButtonPush(this, style);
    button->SetTooltipID(tooltipID);
    AddLockable(button, lockKind);
    return button;
}

void CLayerControls::AddLockable(LPanel* panel, unsigned int lockKind)
{
    if (panel != nullptr)
        fLockables.Push(CLockable{panel, lockKind});
}

LDrawerForLayer* CLayerControls::NewDrawer(CDrawerKind kind, AGPoint const& direction)
{
    auto* const drawer = new LDrawerForLayer(this, direction, kLDrawerOptionRounded, AKString());
    // Without a content maker the drawer stays empty, and the layout copes with that. The slates
    // pointer passed here is already set by the constructor's initializers.
    if (Makers().content != nullptr)
        Makers().content(kind, drawer, fLayerSlates);
    return drawer;
}

// --- Layout ---

void CLayerControls::ResizePanelSelf()
{
    // Figures are x, y, width and height with y pointing up. The commands opener spans 670 to 726
    // and panic 736 to 792, which leaves a gap of 10 between them and 8 to the edge.
    LAutoResizer const r(kReference, GetLocalBounds(), 0);
    r.SetBounds(fOpeners[kCDrawerSupplies], 8, 8, 56, 28, kAnchorBottomLeft);
    r.SetBounds(fOpeners[kCDrawerHelp], 604, 736, 56, 56, kAnchorTopRight);
    r.SetBounds(fOpeners[kCDrawerCommands], 670, 736, 56, 56, kAnchorTopRight);
    // The warnings share the panic button's place so that they appear on top of it.
    for (LPanel* panel :
         {static_cast<LPanel*>(fPanic), static_cast<LPanel*>(fClipWarning), static_cast<LPanel*>(fOverloadWarning)})
        r.SetBounds(panel, 736, 736, 56, 56, kAnchorTopRight);
    r.SetBounds(fOpeners[kCDrawerPlugins], 736, 670, 56, 56, kAnchorTopRight);
    r.SetBounds(fOpeners[kCDrawerPlayers], 736, 604, 56, 56, kAnchorTopRight);
    // Reaches 4 units beyond the opener it covers on each side: 732 to 796 around 736 to 792.
    r.SetBounds(fPlayersDragOpener, 732, 600, 64, 64, kAnchorTopRight);
    r.SetBounds(fOpeners[kCDrawerSounds], 736, 538, 56, 56, kAnchorTopRight);
    r.SetBounds(fSoundsDragOpener, 732, 534, 64, 64, kAnchorTopRight);
    r.SetBounds(fZoomIn, 738, 140, 56, 56, kAnchorBottomRight);
    r.SetBounds(fZoomOut, 738, 74, 56, 56, kAnchorBottomRight);
    r.SetBounds(fZoomDefault, 738, 8, 56, 56, kAnchorBottomRight);
    r.SetBounds(fRotateLeft, 672, 8, 56, 56, kAnchorBottomRight);
    r.SetBounds(fRotateRight, 606, 8, 56, 56, kAnchorBottomRight);

    double suppliesWidth = 0.0;
    LDrawer* const supplies = fDrawers[kCDrawerSupplies];
    // The width comes from the content, and only when the drawer has a single child that can state
    // its size. Otherwise it is 0 and the drawer spans -10 to 0, outside the layer.
    if (supplies->GetChildren().Count() == 1)
        if (auto const* sized = dynamic_cast<CDrawerContentSized const*>(supplies->GetChildren()[0]))
            suppliesWidth = sized->GetPanelContentExpectedSize().width;
    r.SetBounds(supplies, -10, -10, suppliesWidth + 10, 184, kAnchorBottomLeft);
    r.SetBounds(fDrawers[kCDrawerHelp], 462, 52, 346, 758, kAnchorTopRight);
    r.SetBounds(fDrawers[kCDrawerCommands], 558, 76, 250, 734, kAnchorTopRight);
    // The tops of these three drawers step down, 732, 666 and 600, so each ends 4 units below the
    // button above its own opener. An open drawer thus covers its own opener but leaves the panic
    // button free.
    r.SetBounds(fDrawers[kCDrawerPlugins], 480, -10, 330, 742, kAnchorRightDrawer);
    r.SetBounds(fDrawers[kCDrawerPlayers], 480, -10, 330, 676, kAnchorRightDrawer);
    r.SetBounds(fDrawers[kCDrawerSounds], 480, -10, 330, 610, kAnchorRightDrawer);
    // A drawer keeps its content inside this layer: a drawer that moved
    // without changing size must place its content again too.
    for (LDrawerForLayer* drawer : fDrawers)
        drawer->ForceRefresh(false);
    // Floating panels depend on the layer's size too, but a sleeping tooltip needs no new place
    // until it shows.
    if (fHelper != nullptr)
        fHelper->AdjustBounds();
    if (fTooltip != nullptr && fTooltip->IsVisible())
        fTooltip->AdjustBounds();
    UpdateZoomButtonsVisibility();
}

// --- Drawers ---

bool CLayerControls::IsSomeDrawerOpened() const
{
    for (LDrawerForLayer const* drawer : fDrawers)
        if (drawer->IsDrawerOpened())
            return true;
    return false;
}

// Opens one right-hand drawer and closes the others in the same pass, so at most one is asked to
// stay open; null closes them all. The supplies drawer is not touched.
void CLayerControls::LowOpenDrawer(LDrawerForLayer* drawer, bool forDrag)
{
    for (CDrawerKind kind : kRightHandDrawers)
        fDrawers[kind]->DoAnimatedDrawerOpenOrClose(fDrawers[kind] == drawer ? 1 : 0);
    // A drawer opened by a drag hovering over its opener is told to close again afterwards; one
    // opened by a click stays.
    if (drawer != nullptr && forDrag)
        drawer->SetReCloseAfterDrag(true);
}

void CLayerControls::DoAnimatedToggleShowHideCommands()
{
    LowOpenDrawer(IsDrawerCommandsOpened() ? nullptr : fDrawers[kCDrawerCommands], false);
}

void CLayerControls::DoAnimatedToggleShowHideSupplies() { fDrawers[kCDrawerSupplies]->DoAnimatedDrawerOpenOrClose(2); }

// Backs out one step per call: right-hand drawers go first, and the supplies drawer waits for a
// call that finds none of them open. False tells the caller that nothing was left to close.
bool CLayerControls::DoAnimatedCloseNextDrawer()
{
    bool closed = false;
    for (CDrawerKind kind : kRightHandDrawers)
        if (fDrawers[kind]->IsDrawerOpened()) {
            fDrawers[kind]->DoAnimatedDrawerClose();
            closed = true;
        }
    if (closed)
        return true;
    return fDrawers[kCDrawerSupplies]->IsDrawerOpened() && fDrawers[kCDrawerSupplies]->DoAnimatedDrawerClose();
}

// --- Floating panels ---

void CLayerControls::DeletePopup()
{
    // The pointer is reset after the delete because the frame update and the next request both
    // test it.
    delete fPopup;
    fPopup = nullptr;
}

void CLayerControls::DoAnimatedShowFloatPopupCmd(QVObjectPoolable* object, AKString const& type,
                                                 AGPoint const& windowPoint)
{
    // A request without an object leaves a popup that is already showing alone.
    if (object == nullptr)
        return;
    // There is one popup at a time, so a new drag replaces a row that may still be fading.
    DeletePopup();
    fPopup = CFloatPanelPopupCmd::CreateAndShow(this, object, type, windowPoint);
    SetShouldRefresh();
}

void CLayerControls::DeleteHelper()
{
    delete fHelper;
    fHelper = nullptr;
}

void CLayerControls::DeleteTooltip()
{
    delete fTooltip;
    fTooltip = nullptr;
}

// A text asked while helpers were off left no tag: asked again once they
// are on, it gets one.
void CLayerControls::DoAnimatedShowFloatHelper(AKString const& text, bool keepTiming)
{
    // A repeated request for the text on display keeps the panel and shows it anew; a different
    // text replaces the panel.
    if (!(text == fHelperText) || fHelper == nullptr) {
        fHelperText = text;
        DeleteHelper();
        fHelper = CFloatPanelHelper::CreateAndShow(this, text, keepTiming);
        SetShouldRefresh();
    } else {
        fHelper->ReShow();
    }
}

void CLayerControls::GatherControlWindowFrames(std::vector<AGRect>* frames) const
{
    for (LPanel const* child : GetChildren()) {
        // Collects the frames of the fixed controls. The three floating panels come and go by
        // themselves and are left out, as are hidden children and those with an empty frame.
        if (child == nullptr || !child->IsVisible() || child == static_cast<LPanel const*>(fPopup) ||
            child == static_cast<LPanel const*>(fHelper) || child == static_cast<LPanel const*>(fTooltip))
            continue;
        AGRect const& frame = child->GetWindowBounds();
        if (frame.x2 > frame.x1 && frame.y2 > frame.y1)
            frames->push_back(frame);
    }
}

void CLayerControls::ShowTooltipAtPos(AGPoint const& p)
{
    if (!QVPrefs::sShared.GetGeneralShowTooltips()) {
        if (fTooltip != nullptr) {
            DeleteTooltip();
            SetShouldRefresh();
        }
        return;
    }
    // Made at the first request and then reused, so one tooltip serves the layer until the
    // preference is turned off.
    if (fTooltip == nullptr)
        fTooltip = CFloatPanelTooltip::CreateAndSleep(this);
    fTooltip->ShowTooltipAtPos(p);
}

void CLayerControls::UpdatePopup()
{
    if (fPopup == nullptr || GetRenderer() == nullptr)
        return;
    // The popup merely reports that it is finished. Deleting it here, after its evaluation has
    // returned, avoids destroying it inside one of its own calls.
    fPopup->EvaluateState(GetRenderer()->GetDragTracker());
    if (fPopup->GetState() == kCPopupStateFinished) {
        DeletePopup();
        SetShouldRefresh();
    }
}

void CLayerControls::UpdateFloatPanels(double now)
{
    if (fHelper != nullptr) {
        fHelper->EvaluateState(now);
        if (fHelper->GetState() == CFloatPanelHelper::kFinished) {
            DeleteHelper();
            // Cleared together with the panel, so the stored text describes a helper that exists.
            fHelperText = AKString();
            SetShouldRefresh();
        }
    }
    if (fTooltip == nullptr)
        return;
    // Turned off from elsewhere (the preferences): the pointer's next move
    // would not reach the layer any more.
    if (!QVPrefs::sShared.GetGeneralShowTooltips()) {
        DeleteTooltip();
        SetShouldRefresh();
        return;
    }
    fTooltip->EvaluateState(now);
}

// --- Lock and zoom buttons ---

void CLayerControls::UpdateZoomButtonsVisibility()
{
    LRenderer const* const renderer = GetRenderer();
    if (renderer == nullptr)
        return;
    bool zoomable = false;
    bool rotatable = false;
    if (renderer->GetMasterMode() <= 0) {
        LGeoConstraint const constraint = renderer->GetConstraints().GetLayerConstraint();
        zoomable = constraint.zoomMode < 2;
        rotatable = constraint.rotationMode < 2;
    }
    fZoomIn->SetVisible(zoomable);
    fZoomOut->SetVisible(zoomable);
    fRotateLeft->SetVisible(rotatable);
    fRotateRight->SetVisible(rotatable);
    fZoomDefault->SetVisible(zoomable || rotatable);
}

void CLayerControls::HideLockables(double opacity, bool hide)
{
    // The comparison is strict, so a threshold of 0 selects nothing, which is the unlocked state.
    for (CLockable const& lockable : fLockables)
        if (lockable.lockKind < fLockThreshold) {
            lockable.panel->SetOpacity(opacity);
            if (hide)
                lockable.panel->SetVisible(false);
        }
}

// Brings the buttons in line with the renderer's current master mode, for both the beginning and
// the end of a lock. A mode of 0 or less means unlocked.
void CLayerControls::DoAnimatedLockUnlockLayer()
{
    int const mode = GetRenderer() != nullptr ? GetRenderer()->GetMasterMode() : 0;
    if (mode <= 0) {
        // A fade still running would go on lowering the opacity of buttons that are about to
        // return, so it is stopped before they are restored.
        KillAnimationOfID(kLAnimationShowHideID);
        fLockThreshold = 0;
        for (CLockable const& lockable : fLockables) {
            lockable.panel->SetOpacity(kCLayerControlsButtonOpacity);
            lockable.panel->SetVisible(true);
        }
        // Must follow the loop, which has just made every lockable visible, including zoom and
        // rotation buttons that the constraints may forbid.
        UpdateZoomButtonsVisibility();
        SetShouldRefresh();
        return;
    }
    if (fLayerSlates != nullptr)
        fLayerSlates->DoAnimatedHidePalletTests();
    // Two calls are needed because LowOpenDrawer does not handle the supplies drawer.
    fDrawers[kCDrawerSupplies]->DoAnimatedDrawerClose();
    LowOpenDrawer(nullptr, false);
    // Mode 1 keeps the panic button and the supplies opener; other positive modes keep the
    // supplies opener alone. The threshold must be set before the fade, whose steps read it.
    fLockThreshold = mode == 1 ? kLockKindPanic : kLockKindSupplies;
    auto* const fade = new LAnimationShowHide(this, false, kCLayerControlsButtonOpacity, 0.0, kCLayerControlsLockFade);
    // If no animation can run, the buttons are hidden at once, since no final message would come
    // to do it.
    if (!StartAnimation(fade, true))
        HideLockables(kCLayerControlsButtonOpacity, true);
    SetShouldRefresh();
}

void CLayerControls::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    if (animation->GetID() != kLAnimationShowHideID || message->code != kLAnimationHideMessage) {
        LLayerControls::ListenToAnimation(animation, message);
        return;
    }
    // At the end the buttons are made invisible and their normal opacity is put back, so showing
    // them later needs no leftover fade value undone. Earlier steps change the opacity alone.
    if (animation->IsDead())
        HideLockables(kCLayerControlsButtonOpacity, true);
    else
        HideLockables(message->x, false);
    SetShouldRefresh();
}

void CLayerControls::ListenToRenderer(LMessage const* message)
{
    switch (message->code) {
    case kLRendConstraintsChanged:
        UpdateZoomButtonsVisibility();
        break;
    // Begin and end messages share one handler because it reads the mode from the renderer and
    // does not rely on which message came.
    case kLRendMasterExclusiveBegan:
    case kLRendMasterExclusiveEnded:
    case kLRendMasterLockBegan:
    case kLRendMasterLockEnded:
        DoAnimatedLockUnlockLayer();
        break;
    default:
        break;
    }
}

// --- Messages of the buttons ---

void CLayerControls::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    // Sorts messages by sender first and by code second. A known sender returns even when its code
    // is not used, so its message cannot fall through to the zoom handling below.
    unsigned int const code = message->code;
    if (from == fPanic) {
        // Disruptive: a double click only.
        if (code == kLButtonMsgDoubleTap && fRenderer != nullptr)
            fRenderer->GetCommands().StopAllPlayers();
        return;
    }
    if (from == fOpeners[kCDrawerSupplies]) {
        // Asks for open, not toggle: a click on the opener does not close the drawer.
        if (code == kLButtonMsgRelease)
            fDrawers[kCDrawerSupplies]->DoAnimatedDrawerOpenOrClose(1);
        return;
    }
    for (CDrawerKind kind : kRightHandDrawers)
        if (from == fOpeners[kind]) {
            if (code == kLButtonMsgRelease)
                LowOpenDrawer(fDrawers[kind], false);
            return;
        }
    // Sent by a drag opener during a drag, and so the drawer is opened with the request to close
    // again afterwards.
    if (code == kCLayerControlsDragOpenerReady) {
        if (from == fSoundsDragOpener)
            LowOpenDrawer(fDrawers[kCDrawerSounds], true);
        else if (from == fPlayersDragOpener)
            LowOpenDrawer(fDrawers[kCDrawerPlayers], true);
        return;
    }
    // What remains acts on the slates layer.
    if (fLayerSlates == nullptr)
        return;
    if (from == fZoomDefault) {
        if (code == kLButtonMsgRelease)
            fLayerSlates->DoAnimatedZoomDefault();
        return;
    }
    // The layer zooms or turns while the button is held.
    bool const start = code == kLButtonMsgHit || code == kLButtonMsgIn;
    // Leaving the held button stops the movement just as releasing it does, and coming back starts
    // it again. Without the stop on leaving, the view would go on turning with the pointer
    // elsewhere.
    bool const stop = code == kLButtonMsgOut || code == kLButtonMsgRelease;
    if (!start && !stop)
        return;
    if (from == fZoomIn)
        start ? fLayerSlates->StartAnimationZoomIn() : fLayerSlates->StopAnimationZoomIn();
    else if (from == fZoomOut)
        start ? fLayerSlates->StartAnimationZoomOut() : fLayerSlates->StopAnimationZoomOut();
    else if (from == fRotateLeft)
        start ? fLayerSlates->StartAnimationRotateLeft() : fLayerSlates->StopAnimationRotateLeft();
    else if (from == fRotateRight)
        start ? fLayerSlates->StartAnimationRotateRight() : fLayerSlates->StopAnimationRotateRight();
}

// --- Every frame ---

void CLayerControls::UpdateWarnings(bool clipped, double load, double now)
{
    // A new event moves the deadline, so a brief clip stays visible for the hold time and repeated
    // clips keep the picture lit without flicker.
    if (clipped)
        fClipUntil = now + kCLayerControlsWarningHold;
    if (load > kCLayerControlsOverloadLoad)
        fOverloadUntil = now + kCLayerControlsWarningHold;
    bool changed = fClipWarning->SetVisible(now <= fClipUntil);
    // The call stands before the "or" so that it runs even when the first picture has already
    // changed; the other way round it would be skipped.
    changed = fOverloadWarning->SetVisible(now <= fOverloadUntil) || changed;
    if (changed)
        SetShouldRefresh();
}

// Bit 0 of the selector's mode follows the commands drawer. It is written only when it differs, as
// this runs on each tick.
void CLayerControls::UpdateSelectMode()
{
    if (fSelector == nullptr)
        return;
    bool const opened = IsDrawerCommandsOpened();
    if (((fSelector->GetTreeSelectMode() & 1u) != 0) != opened)
        fSelector->SetTreeSelectMode(1, opened);
}

// Three looks: blinking while a recording is paused, steady while it runs, dark otherwise.
// Blinking is switched off before the steady state is set.
void CLayerControls::UpdateRecorderBlink(bool recording, bool paused)
{
    if (recording && paused) {
        fRecorderBlink->SetBlinking(true);
    } else {
        fRecorderBlink->SetBlinking(false);
        fRecorderBlink->SetPermanent(recording);
    }
}

void CLayerControls::UpdateLoadingBlink(bool loading) { fLoadingBlink->SetBlinking(loading); }

// The tick polls sources that send this layer no message. Without an audio source of the expected
// class, clipping counts as false and the number of meters as 0.
void CLayerControls::ListenToWatcher(LScheduleEvent const& event)
{
    auto* const source = dynamic_cast<QVAudioSource*>(fAudioSource);
    UpdateWarnings(source != nullptr && source->IsClipping(), QVDocumentMgr::sShared.GetLoad(), event.time);
    UpdateSelectMode();
    unsigned int const channels = source != nullptr ? source->GetMeterCount() : 0;
    // The supplies drawer takes its width from its content, so a new number of channels calls for
    // a refresh of the layer.
    if (channels != fChannelCount) {
        fChannelCount = channels;
        ForceRefresh(false);
    }
    // The stamp spares the update on ticks where the recorder did not change. The stored one
    // starts as the null stamp, so the first real stamp is taken as a change.
    if (fRecorder != nullptr && fRecorder->GetChangeStamp() != fRecorderStamp) {
        fRecorderStamp = fRecorder->GetChangeStamp();
        UpdateRecorderBlink(fRecorder->IsRecording(), fRecorder->IsPaused());
    }
    QVProviderMgr const& providers = QVProviderMgr::sShared;
    // The same scheme for loading sounds: the count is read when the stamp moves, and the blink
    // goes on for as long as that count was not 0.
    if (providers.GetLoadStamp() != fLoadingStamp) {
        fLoadingStamp = providers.GetLoadStamp();
        UpdateLoadingBlink(providers.GetLoadingCount() != 0);
    }
    // Popup and floating panels are evaluated here because their ends are noticed by polling;
    // without this tick, finished panels would stay in memory.
    UpdatePopup();
    UpdateFloatPanels(event.time);
}

// --- Settings ---

void CLayerControls::ApplyUserSettingsToPanel()
{
    if (fRenderer == nullptr)
        return;
    AKDictionary const settings = fRenderer->GetUserSettings(AKString(kCLayerControlsSettingsKey));
    // Closed is the starting value, so a document without stored settings opens with the supplies
    // drawer shut.
    bool opened = false;
    if (!settings.IsEmpty())
        AKValueGetasBool(settings.GetValue(AKString(kCLayerControlsKeySupplies)), &opened, true);
    fDrawers[kCDrawerSupplies]->SetDrawerOpened(opened ? 1 : 0);
}

void CLayerControls::GrabUserSettingsFromPanel() const
{
    if (fRenderer == nullptr)
        return;
    AKDictionary settings;
    // Just the supplies drawer is remembered. The key must stay the one ApplyUserSettingsToPanel
    // reads, or the state would be lost on reopening.
    settings.SetValue(AKString(kCLayerControlsKeySupplies), AKValueSetasBool(IsDrawerSuppliesOpened()));
    fRenderer->SetUserSettings(AKString(kCLayerControlsSettingsKey), settings, false);
}
