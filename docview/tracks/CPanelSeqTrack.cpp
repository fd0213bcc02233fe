/*
 * Shows one track as cached waveform tiles with its players and hilites drawn over them, and
 * routes touches and drops to the code that carries them out. Changes in the tree, routing, scale,
 * size or sounds lead to InvalidateCache, and the next draw has fCache call back into
 * LowDrawContent for the tiles it lacks. Players, selection and hilites are drawn on every frame
 * and need just a refresh. The gesture handlers report through messages the panel sends to itself,
 * which ListenToNotifier turns into selection, help texts and commands. Track and sequence are
 * looked up through links at each use.
 */
#include "docview/tracks/CPanelSeqTrack.h"

#include "audio/providers/QVProvider.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/host/CRenderer.h"
#include "docview/tracks/CTrackGeometry.h"
#include "docview/tracks/CTrackIntvShape.h"
#include "docview/tracks/QVFoundPlayableArray.h"
#include "docview/tracks/CTrackLane.h"
#include "docview/tracks/CTrackTouchDrops.h"
#include "engine/audio/QVAudioSource.h"
#include "engine/documents/QVDocument.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVPlayableConstants.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/tracks/QVTrackZoneArray.h"
#include "foundation/values/AKValueTyped.h"
#include "graphics/gl/AGLContext.h"
#include "tree/AKTree.h"
#include "widgets/appearance/LAppearenceCenter.h"
#include "widgets/layout/LDrawHelpers.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/scales/LSandwichScroller.h"
#include "widgets/scales/LSharedScale.h"
#include "widgets/services/LWidgetServices.h"

#include <chrono>
#include <cmath>

char const* const kCTrackOverlayPicture = "WaveformOverlay.png";
char const* const kCTrackMarkerPicture = "IconZoneMarker.png";

namespace {

constexpr unsigned int kMsgPanelHilite = kLAnimatorHiliteMessage;

constexpr unsigned int kPanelOptions = 3;
constexpr AGImageQuality kCacheQuality = kAGImageQualityHigh;

bool TypeIs(LDragSource const& drag, char const* type) { return drag.GetType() == AKString(type); }

}  // namespace

// The link is resolved on each call and may give null, so callers test the result before using it.
QVObjectTrack* CPanelSeqTrack::GetTrack() const { return fTrack.Find(); }

QVObjectSequence* CPanelSeqTrack::GetSequence() const { return fSequence.Find(); }

CPanelSeqTrack::CPanelSeqTrack(LPanel* parent, CSlateSequence* slate, QVObjectTrack* track, LSharedScale* time,
                               LSharedScale* amplitude)
    : LPanelScalable(parent, time, amplitude, kPanelOptions), LAnimated(parent->GetRenderer()), LWatcher(0.0),
      fRenderer(dynamic_cast<CRenderer*>(parent->GetRenderer())), fSlate(slate), fTrack(track),
      fCache(&CPanelSeqTrack::DrawContentProc, kCacheQuality, kAGOrientationHorizontal), fMarkerHandler(this),
      fScrubHandler(this, true), fPanelHilite(this), fInsertHilite(this)
{
    // The cast in the initializer list gives null for a renderer of another class. The selector is
    // then not taken from it, and later code tests both pointers.
    if (fRenderer != nullptr)
        fSelector = &fRenderer->GetTreeSelector();
    if (track != nullptr) {
        fSequence = QVObjectLink<QVObjectSequence>(dynamic_cast<QVObjectSequence*>(track->GetFLParentSequence()));
        // The state the first tiles are drawn with: the first frame then
        // renders them once, not twice.
        fLastRouteState =
            CTrackRouteState(track->GetUserRouteMixIn(), track->GetUserRouteFillOut(), track->GetUserTrackGain());
    }
    // Makes the panel a listener of its own messages; ListenToNotifier ignores messages from other
    // senders.
    AddNotifierSelf(true);
    LowBuildResources();
}

// Stops the animations while the hilite members still exist, since members are destroyed after
// this body.
CPanelSeqTrack::~CPanelSeqTrack() { KillAnimations(); }

// Without an appearance centre the pictures are not loaded here; drawing then skips an empty
// overlay and passes a null marker image.
void CPanelSeqTrack::LowBuildResources()
{
    if (LAppearenceCenter const* center = AppearCenter()) {
        center->GetImageFromResources(AKString(kCTrackOverlayPicture), &fOverlayPicture);
        center->GetImageFromResources(AKString(kCTrackMarkerPicture), &fMarkerPicture);
    }
    // The marker picture is drawn into the tiles, so tiles made with the former picture have to
    // go.
    InvalidateCache(false);
    SetShouldRefresh();
}

bool CPanelSeqTrack::IsViewMode(unsigned int bits) const
{
    // Every bit of the mask must be set. With view modes 4, a mask of 6 gives false.
    return fRenderer != nullptr && (fRenderer->GetViewModes() & bits) == bits;
}

bool CPanelSeqTrack::IsTreeSelectMode() const { return GetTouchTreeSelectMode() != 0; }

bool CPanelSeqTrack::AreTouchMarkersShown() const { return IsViewMode(kCRendererViewMarkers); }

unsigned int CPanelSeqTrack::GetTouchTreeSelectMode() const
{
    return fSelector != nullptr ? fSelector->GetTreeSelectMode() : 0;
}

bool CPanelSeqTrack::CanTouchExportToSystem() const
{
    return fRenderer != nullptr && fRenderer->GetDragToSysTracker().HasCallback();
}

CViewCommands CPanelSeqTrack::Commands() const
{
    return fRenderer != nullptr ? fRenderer->GetCommands() : CViewCommands(nullptr);
}

// The cache is invalidated through this method alone, so that tiles and fTileSounds stay in step.
// If the tiles went but their stamp stayed, UpdateWhileLoadingProviders would judge by tiles that
// no longer exist.
void CPanelSeqTrack::InvalidateCache(bool scrolled)
{
    ++fInvalidations;
    fCache.Invalidate(scrolled);
    // Scrolled, the tiles stay and keep the sounds they were drawn with.
    if (!scrolled)
        fTileSounds = kNoTileSounds;
}

// --- Loading, focus, hilite ---

void CPanelSeqTrack::UpdateWhileLoadingProviders(bool done)
{
    // Tiles drawn with the sounds as they are now stay: the loads of other
    // sounds, or their end, change nothing in them.
    QVObjectTrack const* const track = GetTrack();
    // Three cases: no tile drawn since the last invalidation, tiles drawn under different stamps,
    // or one stamp shared by all. Only the last, when equal to the current stamp, proves the tiles
    // up to date.
    unsigned long long const drawn = fTileSounds;
    if (drawn != kNoTileSounds && drawn != kMixedTileSounds && drawn == CTrackSoundsStamp(track))
        return;
    // At the end of loading the tiles are dropped without a search, since no provider need be in
    // the loading state any more.
    if (done) {
        InvalidateCache(false);
        SetShouldRefresh();
        return;
    }
    if (track == nullptr || GetScaleX() == nullptr)
        return;
    AGInterval const page = GetScaleX()->GetPageInterval();
    CTrackZoneHints hints;
    // The page is in map units and the zones in seconds, hence the division. A page without zones
    // has nothing to redraw.
    if (!CTrackFindTileZones(track, AKTimeIntv{page.beg / kCTrackSecondToMapUnit, page.end / kCTrackSecondToMapUnit},
                             &hints))
        return;
    QVTrackZoneArray const& zones = track->GetTrackZones();
    // Both hints are inclusive. One loading provider on the page is enough to drop the tiles;
    // sounds loading for zones outside it cause no redraw.
    for (unsigned int i = hints.first; i <= hints.last; ++i) {
        QVProvider const* const provider = zones[i].GetProvider();
        if (provider != nullptr && provider->GetState() == kQVProviderStateLoading) {
            InvalidateCache(false);
            SetShouldRefresh();
            return;
        }
    }
}

void CPanelSeqTrack::ListenToChangelingParam(AKNodeID id, unsigned int parameter)
{
    if (parameter != kCTrackParamFadio)
        return;
    // The fade in focus is drawn over the tiles on each frame, so a refresh is enough and the
    // cache stays.
    fFadeFocusID = id;
    SetShouldRefresh();
}

void CPanelSeqTrack::StartAnimationHilitePanel()
{
    // A running hilite is not restarted, and a panel that is hidden, itself or through a parent,
    // starts none.
    if (!IsVisibleInChain() || fPanelHilite.IsRunning())
        return;
    fPanelHilite.Start();
    SetShouldRefresh();
}

// --- Drawing ---

unsigned long long CPanelSeqTrack::sTileDrawTotal = 0;

// Gives 0 when the renderer, its document or an audio source of the expected class is absent.
unsigned int CPanelSeqTrack::LowOutputChannelCount() const
{
    QVDocument const* const document = fRenderer != nullptr ? fRenderer->GetDocument() : nullptr;
    auto const* source = document != nullptr ? dynamic_cast<QVAudioSource const*>(document->GetAudioSource()) : nullptr;
    return source != nullptr ? source->GetMeterCount() : 0;
}

// Joins the track's options with those of the renderer, so the renderer can add a bit but not
// clear one. Tiles and overlays both use this value, which keeps their lanes aligned.
unsigned int CPanelSeqTrack::LowRouteBits() const
{
    QVObjectTrack const* const track = GetTrack();
    unsigned int bits = track != nullptr ? track->GetUserRouteOptions() : 0;
    if (fRenderer != nullptr)
        bits |= fRenderer->GetGuiRouteOptions();
    return bits;
}

// The cache takes a plain function, so the panel travels as userData: it is the this pointer that
// DrawWaveform hands to fCache.Draw.
void CPanelSeqTrack::DrawContentProc(AGContext const& context, double, AGRect const& bounds, AGRect const& content,
                                     void const* userData)
{
    static_cast<CPanelSeqTrack const*>(userData)->LowDrawContent(context, bounds, content);
}

void CPanelSeqTrack::LowDrawContent(AGContext const& context, AGRect const& pixel, AGRect const& map) const
{
    ++fTileDraws;
    ++sTileDrawTotal;
    // The first tile after an invalidation records the sounds stamp, and a later tile with another
    // stamp turns the record to mixed. Tiles drawn under stamps 7, 7 and 9 leave 7, 7 and then
    // mixed, which lasts until the tiles are dropped.
    unsigned long long const sounds = CTrackSoundsStamp(GetTrack());
    if (fTileSounds == kNoTileSounds)
        fTileSounds = sounds;
    else if (fTileSounds != sounds)
        fTileSounds = kMixedTileSounds;
    CTrackTileInputs inputs;
    inputs.track = GetTrack();
    inputs.viewModes = fRenderer != nullptr ? fRenderer->GetViewModes() : 0;
    inputs.routeBits = LowRouteBits();
    inputs.outputChannels = LowOutputChannelCount();
    // An empty picture is passed as null, so the tile code can tell that there is no image.
    inputs.markerImage = fMarkerPicture.IsEmpty() ? nullptr : &fMarkerPicture;
    CTrackWaveformDrawTile(context, pixel, map, inputs, &fZoneHints);
}

bool CPanelSeqTrack::IsHighDefinitionWaveform()
{
    // The preference is read on the first call and shared by all panels; a later change has no
    // effect while the program runs.
    static bool const highDefinition = QVPrefs::sShared.GetGuiShowWaveformHD();
    return highDefinition;
}

void CPanelSeqTrack::LowUpdateImageCacheScale() const
{
    bool const highDefinition = IsHighDefinitionWaveform();
    double const onScreen = GetWindowBounds().x2 - GetWindowBounds().x1;
    double const own = GetLocalBounds().x2 - GetLocalBounds().x1;
    // Before the panel has a size there is no ratio to compute, and this return avoids the
    // division by zero. The test is negated so that NaN also returns.
    if (!(onScreen > 0.0) || !(own > 0.0))
        return;
    // The ratio is the panel's width in the window over its own width, that is, how much it is
    // magnified. 500 on screen for 1000 of its own gives 0.5. A result that is not positive leaves
    // the cache's scale as it was.
    double const scale = CTrackImageScaleForRatio(onScreen / own, highDefinition);
    if (scale > 0.0)
        fCache.SetImageScale(scale);
}

void CPanelSeqTrack::LowDrawAllChannelsOverlays(AGLContext const& context) const
{
    QVObjectTrack const* const track = GetTrack();
    if (fOverlayPicture.IsEmpty() || track == nullptr)
        return;
    // The overlay is laid over each lane at draw time and is not part of the tiles.
    for (CTrackLane const& lane : CTrackLanesLayout(track->GetChannelCount(), LowRouteBits(), GetLocalBounds()))
        context.DrawImage(fOverlayPicture, lane.rect, false, kCacheQuality);
}

void CPanelSeqTrack::DrawWaveform(AGLContext const& context) const
{
    LRenderer const* const renderer = GetRenderer();
    // Taken before the draw, because drawing fills the cache and the answer afterwards would be
    // different.
    bool const renders = !fCache.HasTiles();
    // When other panels have used up the frame's rendering time, this one paints a plain ground
    // and asks for another frame. Without OweFrame the ground could stay until something else
    // caused a redraw.
    if (renders && renderer != nullptr && renderer->IsFrameRenderBudgetSpent()) {
        // The ground its tiles start from, until a next frame draws them.
        AGLContext ground(context);
        ground.brush.SetStyleSolid(kCTrackBackgroundColor);
        ground.pen = kAGNullPen;
        ground.DrawRect(GetLocalBounds());
        renderer->OweFrame();
        return;
    }
    // The steady clock is used because a change of the system time must not distort the measured
    // cost.
    auto const start = std::chrono::steady_clock::now();
    fCache.Draw(context, GetLocalBounds(), GetPageMapBounds(), this);
    // Only a draw that began without tiles is charged to the budget; one that reuses them is not.
    if (renders && renderer != nullptr)
        renderer->SpendFrameRenderBudget(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void CPanelSeqTrack::DrawPanelSelf(AGLContext const& context) const
{
    // The scale must be set before the waveform, because new tiles are rendered at it. The rest is
    // in stacking order: waveform, overlays, players, scrub and then the insertion line on top.
    LowUpdateImageCacheScale();
    DrawWaveform(context);
    LowDrawAllChannelsOverlays(context);
    QVObjectSequence const* const sequence = GetSequence();
    if (sequence == nullptr)
        return;
    // A player deleted since its fade came into focus.
    QVDocument const* const document = fRenderer != nullptr ? fRenderer->GetDocument() : nullptr;
    AKTree const* const tree = document != nullptr ? document->GetTree() : nullptr;
    // The stored id outlives its player, so it is looked up in the tree on each draw and reset
    // when the node is gone.
    if (fFadeFocusID != kAKNullNodeID && (tree == nullptr || tree->GetNode(fFadeFocusID) == nullptr))
        fFadeFocusID = kAKNullNodeID;
    QVObjectTrack const* const track = GetTrack();
    bool const selected = fSelector != nullptr && track != nullptr && fSelector->LowIsObjectSelected(track, true);
    CPanelSeqTrackHelpers::DrawAttachedPlayableIntvs(sequence, context, GetLocalBounds(), GetPageMapBounds(), selected,
                                                     fFadeFocusID);
    if (fScrubHandler.IsBusy())
        fScrubHandler.Draw(context);
    if (fInsertHilite.IsRunning())
        fInsertHilite.Draw(context, GetLocalBounds(), GetPageMapBounds());
}

void CPanelSeqTrack::DrawPanelPostSelf(AGLContext const& context) const
{
    QVObjectTrack const* const track = GetTrack();
    // Applies when the track is selected as a whole but its part is not; a selected part is passed
    // to the drawing of the intervals in DrawPanelSelf. In the regions view mode the fill is left
    // out and the outline remains.
    if (fSelector != nullptr && track != nullptr && fSelector->LowIsObjectSelected(track, false) &&
        !fSelector->LowIsObjectSelected(track, true)) {
        if (!IsViewMode(kCRendererViewRegions))
            LDrawHelpers::DrawPanelSelectedFilled(context, this, GetLocalBounds());
        LDrawHelpers::DrawPanelSelectedStroked(context, this, GetLocalBounds());
    }
    if (fPanelHilite.IsRunning())
        fPanelHilite.Draw(context, GetLocalBounds());
}

// --- Change tracking ---

void CPanelSeqTrack::ResizePanelSelf()
{
    LPanelScalable::ResizePanelSelf();
    // The tiles were rendered for the former size, so none are kept.
    InvalidateCache(false);
}

void CPanelSeqTrack::VisibleOrEnabledStateHasChangedSelf()
{
    LPanelScalable::VisibleOrEnabledStateHasChangedSelf();
    // A hidden panel drops its tiles, and they are rendered afresh when it is shown again.
    if (!IsVisibleInChain())
        InvalidateCache(false);
}

void CPanelSeqTrack::ListenToGandler(AKTreeActionParam const& param)
{
    QVObjectTrack const* const track = GetTrack();
    if (track == nullptr)
        return;
    unsigned int const revision = track->GetRevisedStamp();
    // Tree changes that leave the track's revision as it was keep the tiles, except for command
    // -1, which drops them whatever the stamp says.
    if (revision != fLastRevisionStamp || param.GetCommandID() == -1) {
        fLastRevisionStamp = revision;
        InvalidateCache(false);
        SetShouldRefresh();
    }
    // The scrub handler hears of each tree change, even when the track's revision is the same.
    if (fScrubHandler.IsBusy())
        fScrubHandler.SignalTreeHasChanged();
}

void CPanelSeqTrack::ListenToWatcher(LScheduleEvent const&)
{
    QVObjectTrack const* const track = GetTrack();
    if (track == nullptr || track->GetTrackStamp() == fLastStateStamp)
        return;
    // Stored before the route state is compared, so a change that does not concern the drawing is
    // examined once and not on every call.
    fLastStateStamp = track->GetTrackStamp();
    unsigned int const state =
        CTrackRouteState(track->GetUserRouteMixIn(), track->GetUserRouteFillOut(), track->GetUserTrackGain());
    // The track's stamp can move for reasons the tiles do not show. Only a different combination
    // of mix-in, fill-out and gain makes them outdated.
    if (state == fLastRouteState)
        return;
    fLastRouteState = state;
    InvalidateCache(false);
    SetShouldRefresh();
}

void CPanelSeqTrack::ListenToSharedScale(LScalable* sender, LSharedScale*, LMessage const* message)
{
    switch (message->code) {
    case kLScaleMessagePageSize:
    case kLScaleMessageEnded:
    case kLScaleMessageFull:
    case kLScaleMessagePagePosition:
        // A new page position counts as a scroll and keeps the tiles. The other three messages
        // drop them.
        InvalidateCache(message->code == kLScaleMessagePagePosition);
        SetShouldRefresh();
        break;
    case kLScaleMessageTap:
        // Only a tap that comes from the panel's own scroller is passed on to the delegate.
        if (fScroller != nullptr && sender == static_cast<LScalable*>(fScroller))
            NotifyDelegate(LMessage(kLScaleMessageTap));
        break;
    default:
        break;
    }
}

void CPanelSeqTrack::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    bool used = false;
    // The message code picks the animator, which then says whether the animation was its own. A
    // message that neither used causes no redraw.
    if (message->code == kCTrackInsertHiliteMessage)
        used = fInsertHilite.Animate(animation, message);
    else if (message->code == kMsgPanelHilite)
        used = fPanelHilite.Animate(animation, message);
    if (used)
        SetShouldRefresh();
}

// --- Messages of the gestures ---

void CPanelSeqTrack::Help(char const* text, bool clear) const
{
    if (fRenderer != nullptr)
        fRenderer->ShowCurrentUsefullKeyModifiers(AKString(text), clear);
}

char const* CPanelSeqTrack::SelectionHelp() const
{
    return CanTouchExportToSystem() ? "Shift:Selection; Cmd:Fine; Alt:Extract; CmdAlt:Export; Esc:Abort"
                                    : "Shift:Selection; Cmd:Fine; Alt:Extract; Esc:Abort";
}

void CPanelSeqTrack::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    QVObjectTrack* const track = GetTrack();
    if (from != this || track == nullptr)
        return;
    // Outside the tree selection mode the cases below leave the selection alone, but still show
    // their help and record marker moves.
    bool const selecting = IsTreeSelectMode() && fSelector != nullptr;
    switch (message->code) {
    case kLScaleMessageTap:
        if (selecting) {
            fSelector->DoDeselectAuto();
            fSelector->LowDoObjectSelect(track, false, 2);
        }
        Help("Shift:Selection", true);
        break;
    case kCTrackMsgMarkerStart:
        Help("Cmd:Fine; Alt:Locally; Shift:Elastic; Esc:Abort", false);
        break;
    case kCTrackMsgMarkerFinish:
        // The move is recorded when the gesture finishes, not for each step of the drag.
        CTrackRecordMarkerMove(Commands(), track);
        break;
    case kCTrackMsgPartDrag:
    case kCTrackMsgPartExport:
        // Dragging a part that is not selected replaces the selection with it. If it is already
        // selected, the selection is kept as it is.
        if (selecting && !fSelector->LowIsObjectSelected(track, true)) {
            fSelector->DoDeselect(false);
            fSelector->LowDoObjectSelect(track, true, 1);
        }
        Help(message->code == kCTrackMsgPartDrag ? "Alt:Copy; Esc:Abort" : "Esc:Abort", false);
        break;
    case kCTrackMsgSelectionFinish:
        if (!selecting)
            break;
        // A selection gesture that ends without a span has selected nothing, so the part is
        // deselected.
        if (QVObjectSequence const* const sequence = GetSequence();
            sequence != nullptr && sequence->GetUserSpan() > 0.0)
            fSelector->LowDoObjectSelect(track, true, 1);
        else
            fSelector->DoDeselect(true);
        break;
    case kCTrackMsgSelectionStart:
        if (selecting) {
            fSelector->DoDeselectAuto();
            // Read after the automatic deselection and before the part is selected on the next
            // line; read later, it would no longer tell the former state. The tap case depends on
            // it.
            fPartSelectedAtStart = fSelector->LowIsObjectSelected(track, true);
            fSelector->LowDoObjectSelect(track, true, 1);
        }
        Help(SelectionHelp(), false);
        break;
    case kCTrackMsgSelectionTap:
        if (selecting) {
            // The start has already selected the part. One that was selected before gets a second
            // call here, with 0 in place of the 1 passed at the start, so a tap works as a toggle.
            // The flag is then cleared for the next gesture.
            if (fPartSelectedAtStart)
                fSelector->LowDoObjectSelect(track, true, 0);
            fPartSelectedAtStart = false;
        }
        Help(SelectionHelp(), true);
        break;
    default:
        break;
    }
}

// --- Touches and tooltips ---

bool CPanelSeqTrack::DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                                      LTouchEventRequire* require) const
{
    // Markers come first, and the scrub handler is asked only when no marker takes the touch.
    // DoTouchEventSelf keeps the same order, so events reach the handler that caught them.
    return fMarkerHandler.Catch(local, clicks, mods, require) || fScrubHandler.Catch(local, clicks, mods, require);
}

void CPanelSeqTrack::DoTouchEventSelf(LTouchEvent const& event)
{
    if (!fMarkerHandler.Touch(event))
        fScrubHandler.Touch(event);
}

unsigned int CPanelSeqTrack::GetTooltipID(AGPoint const& local) const
{
    if (GetTrack() == nullptr)
        return 0;
    // Markers are tested before players, in the order in which touches are caught, so the tooltip
    // describes what a touch would reach.
    if (fMarkerHandler.FindMarkerAtPos(local, nullptr, nullptr))
        return kCTrackTooltipMarker;
    QVObjectPlayable* found = nullptr;
    if (!fScrubHandler.FindPlayableAtPos(local, &found, nullptr) || found == nullptr)
        return kCTrackTooltipNothing;
    // Each test compares against the whole mask, so a kind made of several bits needs all of them.
    // The first match wins, which makes the order of the tests count.
    QVPlayableKind const bits = found->GetKind();
    if ((bits & kQVPlayableKindSequence) == kQVPlayableKindSequence)
        return kCTrackTooltipSequence;
    if ((bits & kQVPlayableKindCursor) == kQVPlayableKindCursor)
        return kCTrackTooltipMulti;
    if ((bits & kQVPlayableKindAtomicStandalone) == kQVPlayableKindAtomicStandalone)
        return kCTrackTooltipSingle;
    if ((bits & kQVPlayableKindAtomicSub) == kQVPlayableKindAtomicSub)
        return kCTrackTooltipSub;
    return 0;
}

// --- Drops ---

bool CPanelSeqTrack::DoDragCatchSelf(AKString const& type) const
{
    for (char const* accepted : {kLDragSourceTypeTrackPart, kLDragSourceTypeProvider, kLDragSourceTypeCursorModel,
                                 kLDragSourceTypeObjectCursor, kLDragSourceTypeObjectAtomic})
        if (type == AKString(accepted))
            return true;
    return false;
}

// Moves, starts or stops the insertion line for one drag message. The position is set before Start
// so that the line does not first appear at an old time.
void CPanelSeqTrack::TrackInsertHilite(LDragMode mode, AGPoint const& point)
{
    fInsertHilite.SetCurrentLocalPos(point);
    if (mode == kLDragEnter && !fInsertHilite.IsRunning())
        fInsertHilite.Start();
    else if (mode == kLDragLeave || mode == kLDragDrop)
        fInsertHilite.Stop();
    SetShouldRefresh();
}

bool CPanelSeqTrack::ListenToDragSource(LPanel*, LDragMode mode, bool copying, AGPoint const& point,
                                        LDragSource const& drag, AKString& hint)
{
    if (!DoDragCatchSelf(drag.GetType()))
        return false;
    // The hint is filled for each accepted type, whatever the mode. The return value is true only
    // for a drop that was carried out.
    hint = CTrackDropLabel(drag.GetType(), copying);
    QVObjectTrack* const track = GetTrack();

    // A sound is dropped on the track as a whole, so the panel is hilited and no insertion time is
    // worked out.
    if (TypeIs(drag, kLDragSourceTypeProvider)) {
        if (mode == kLDragEnter)
            StartAnimationHilitePanel();
        else if (mode == kLDragLeave || mode == kLDragDrop)
            fPanelHilite.Stop();
        SetShouldRefresh();
        // The mode is tested first, so hovering does not carry out the drop.
        return mode == kLDragDrop && CTrackDropSound(Commands(), drag, track);
    }

    bool const part = TypeIs(drag, kLDragSourceTypeTrackPart);
    if (part && mode == kLDragEnter)
        Help("Alt:Copy; Cmd:NoMagnet; Esc:Abort", false);
    else if (part && mode == kLDragLeave)
        Help("Alt:Copy; Esc:Abort", false);
    // Before the drop only the line and its time are updated; false says that nothing was taken.
    if (mode != kLDragDrop) {
        TrackInsertHilite(mode, point);
        return false;
    }
    // The time the hilite showed, then the hilite goes.
    double const time = fInsertHilite.GetCurrentInsertTime();
    // Recomputes the time from the drop point and stops the hilite, so it must follow the read
    // above. The drop thus goes to the time the user last saw.
    TrackInsertHilite(mode, point);
    if (part)
        return CTrackDropTrackPart(Commands(), drag, track, time);
    if (TypeIs(drag, kLDragSourceTypeCursorModel))
        return CTrackDropModel(Commands(), drag, track, time);
    // What remains are the two object types, since DoDragCatchSelf let through five and the other
    // three have returned. This is the only drop here that is told whether to copy.
    return CTrackDropObject(Commands(), drag, track, time, copying);
}
