/*
 * Builds and runs the band of a single track: amplitude scale, track panel, scroller, title handle
 * and inspector. The open state and the selected state are not kept here but read from the tree
 * selector each time, so height, title triangle and selection fill follow the selector. Messages
 * from the title handle come in through ListenToNotifier, which toggles the band or starts a drag;
 * taps on the band itself go to DoTouchEventSelf and change the selection. The track is held by
 * node ID and looked up again at each use, so the methods must cope with a track that is gone.
 */
#include "docview/sequence/CPanelSeqCombo.h"

#include "docview/controls/CSlateContentHelpers.h"
#include "docview/controls/CSmartTitleHandle.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CSlate.h"
#include "docview/players/CPanelInspext.h"
#include "docview/selection/CTreeSelector.h"
#include "docview/tracks/CPanelSeqTrack.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/tracks/QVObjectTrack.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueTyped.h"
#include "graphics/rulebars/AGRulebarStyle.h"
#include "widgets/dragdrop/LDragSource.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/layout/LAutoResizer.h"
#include "widgets/layout/LConstrainedMultiResizer.h"
#include "widgets/layout/LDrawHelpers.h"
#include "widgets/scales/LSandwichScroller.h"
#include "widgets/scales/LSharedScale.h"

namespace {

// Everything is laid out on this reference band, then fitted to the
// columns of sub-blocks 0 to 3.
constexpr AGRect kReference{0.0, 0.0, 480.0, 120.0};
constexpr unsigned int kAnchorsTopLeft = kLAutoResizeLeft | kLAutoResizeTop;
constexpr unsigned int kAnchorsAll = kLAutoResizeLeft | kLAutoResizeTop | kLAutoResizeRight | kLAutoResizeBottom;
// The title's triangle, its fill and the drag out of the slate.
constexpr unsigned int kTitleOptions = 0x1A00;
// The scroller: wheel scroll and zoom, and only the first knob.
constexpr unsigned int kScrollerOptions = 0x300 | kLSandwichScrollerOptionFirstKnobOnly;
// The band draws after its children (the selection fill), and the panel
// option the sequence panel's children share.
constexpr unsigned int kComboOptions = 3;
constexpr double kAmplitudeRange = 1.2;

}  // namespace

QVObjectTrack* CPanelSeqCombo::GetTrack() const { return fTrack.Find(); }

CPanelSeqCombo::CPanelSeqCombo(LPanelForSlate* parent, QVObjectTrack* track, LSharedScale* time)
    : LPanelForSlate(parent, kComboOptions), fTrack(track),
      fAmplitude(new LSharedScale(kLScaleVertical, kAGRulebarStyle_Raw, nullptr))
{
    // The casts give null under another kind of renderer or slate. The selector is then null too,
    // the band counts as closed and can't be selected, and Columns falls back to the shared
    // layout.
    fRenderer = dynamic_cast<CRenderer*>(GetRenderer());
    fSelector = fRenderer != nullptr ? &fRenderer->GetTreeSelector() : nullptr;
    fSlate = dynamic_cast<CSlateSequence*>(GetSlate());
    SetUserID(static_cast<int>(GetTrackID()));
    AGInterval const range{-kAmplitudeRange, kAmplitudeRange};
    fAmplitude->SetFullInterval(range);
    // Page and full interval are the same, so the band starts with the whole range from -1.2 to
    // 1.2 in view.
    fAmplitude->SetPageInterval(range);

    // The bottom part comes first because the scroller takes it as an argument. The track panel
    // needs the amplitude scale, which the initializer list has made by now.
    fScrollerBottom = new LSandwichScrollerBottom(this, time);
    fTrackPanel = new CPanelSeqTrack(this, fSlate, track, time, fAmplitude);
    fScroller = new LSandwichScroller(this, time, fScrollerBottom, AKString("BaseSandwichScroller"));
    fTitle = new CSmartTitleHandle(this, AKString("SlateCursSttTitle"));
    fInspector = new CPanelInspextTrack(this, track);

    fTrackPanel->SetScroller(fScroller);
    fScroller->SetOption(kScrollerOptions, true);
    fTitle->SetOption(kTitleOptions, true);
    fTitle->SetHandleColor(kCTrackComboTitleColor);
    // Reads the open state from the selector, so it must come after fSelector is set. Before that
    // the handle would show a closed track whatever its state.
    fTitle->SetHandleOpened(IsTrackOpened());
    AddNotifier(fTitle);
    SetTooltipID(kCTrackComboTooltip);
    fTitle->SetTooltipID(kCTrackComboTooltipTitle);
    LowSynchronizeWithTrackName();
}

CPanelSeqCombo::~CPanelSeqCombo()
{
    RemoveNotifier(fTitle);
    // Set to null after the delete, so that UpdateWhileLoadingProviders and
    // ListenToChangelingParam pass over it if they are called during the rest of the teardown.
    delete fTrackPanel;
    fTrackPanel = nullptr;
    delete fAmplitude;
}

bool CPanelSeqCombo::IsTrackOpened() const
{
    QVObjectTrack const* const track = GetTrack();
    return fSelector != nullptr && track != nullptr && fSelector->IsObjectOpened(track);
}

// The width of -1 means no wish. The height is 80 for an open track and 38 for a closed one, or
// for one whose track or selector is missing.
AGSize CPanelSeqCombo::GetPanelExpectedSizeSelf() const
{
    return AGSize{-1.0, IsTrackOpened() ? kCTrackComboHeightOpened : kCTrackComboHeightClosed};
}

// The selector changes the state first and returns false when the track already is as asked, so
// nothing animates then. The handle and the height are read from the new state afterwards. Marking
// the document modified is left to the caller.
bool CPanelSeqCombo::DoAnimatedExpandOrReduceTrack(unsigned int mode)
{
    QVObjectTrack* const track = GetTrack();
    if (fSelector == nullptr || track == nullptr || !fSelector->LowDoObjectOpen(track, mode))
        return false;
    fTitle->DoAnimatedHandleOpenOrClose(IsTrackOpened());
    DoAnimatedUpdatePanelWithExpectedSize();
    return true;
}

void CPanelSeqCombo::UpdateWhileLoadingProviders(bool done)
{
    if (fTrackPanel != nullptr)
        fTrackPanel->UpdateWhileLoadingProviders(done);
}

void CPanelSeqCombo::ListenToChangelingParam(AKNodeID id, unsigned int parameter)
{
    if (fTrackPanel != nullptr)
        fTrackPanel->ListenToChangelingParam(id, parameter);
}

LConstrainedMultiResizer const& CPanelSeqCombo::Columns() const
{
    return fSlate != nullptr ? fSlate->GetColumns() : CSlateContentHelpers::GetSetupedConstrainedMultiResizer();
}

// The panels are placed on the 480 by 120 reference band and fitted to the columns 0 to 3. The
// track panel and its scroller cover the same area; the title takes y 104 to 119 of 120. The
// inspector lies outside this fit, in column 4, and is hidden when that column is 40 wide or less.
void CPanelSeqCombo::ResizePanelSelf()
{
    AGRect const& local = GetLocalBounds();
    LConstrainedMultiResizer const& columns = Columns();
    AGRect const r03 = columns.GetSubBlockBounds(local, 0, 3);
    AGRect const r4 = columns.GetSubBlockBounds(local, 4);
    LAutoResizer const resizer(kReference, r03, 0);
    resizer.SetBounds(fTitle, 1, 104, 136, 15, kAnchorsTopLeft);
    resizer.SetBounds(fTrackPanel, 0, 0, 480, 120, kAnchorsAll);
    resizer.SetBounds(fScroller, 0, 0, 480, 120, kAnchorsAll);
    fInspector->SetBounds(r4);
    fInspector->SetVisible(r4.x2 - r4.x1 > kCTrackComboInspectorMinWidth);
}

void CPanelSeqCombo::DrawPanelPostSelf(AGLContext const& context) const
{
    QVObjectTrack const* const track = GetTrack();
    // The fill needs a select mode as well as a selected track. The time flag is false, so the
    // question is about the track itself and not about a time range in it.
    if (fSelector != nullptr && fSelector->GetTreeSelectMode() != 0 && track != nullptr &&
        fSelector->LowIsObjectSelected(track, false))
        LDrawHelpers::DrawPanelSelectedFilled(context, this, fInspector->GetBounds());
    LPanelForSlate::DrawPanelPostSelf(context);
}

bool CPanelSeqCombo::DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier, LTouchEventRequire*) const
{
    return true;
}

// A plain tap first empties the selection, so the toggle that follows always selects, even a track
// that was selected before. With shift or command held the selection stays, and the toggle adds
// this track or takes it out.
void CPanelSeqCombo::DoTouchEventSelf(LTouchEvent const& event)
{
    QVObjectTrack* const track = GetTrack();
    if (!event.HasJustTapped() || fSelector == nullptr || track == nullptr)
        return;
    fSelector->DoDeselectAuto();
    if (fSelector->GetTreeSelectMode() != 0)
        fSelector->LowDoObjectSelect(track, false, 2);
}

void CPanelSeqCombo::LowSynchronizeWithTrackName()
{
    QVObjectTrack const* const track = GetTrack();
    if (track == nullptr)
        return;
    AKString name;
    // With the preference on, track 7 gets the prefix "007 / " before its name.
    if (QVPrefs::sShared.GetGuiShowObjectID())
        name.Assignf("%03d / ", static_cast<int>(GetTrackID()));
    name += track->GetFLDynamicName(false, nullptr);
    fTitle->SetText(name);
}

// A command may have renamed the track, so the title is read again after each result, whatever the
// command was.
void CPanelSeqCombo::ListenToGandler(AKTreeActionParam const&) { LowSynchronizeWithTrackName(); }

void CPanelSeqCombo::StartTrackDrag()
{
    QVObjectTrack const* const track = GetTrack();
    if (fRenderer == nullptr || track == nullptr)
        return;
    // The drag carries the type and the node ID, not the track pointer, so it holds nothing that
    // dies with the track.
    AKDictionary parameters;
    parameters.SetValue(AKString(kLDragSourceKeyType), AKValueSetasAKString(AKString(kLDragSourceTypeObjectTrack)));
    parameters.SetValue(AKString(kLDragSourceKeyID), AKValueSetasSInt(static_cast<long long>(GetTrackID())));
    LDragSource const source(track->GetFLDynamicName(false, nullptr), parameters);
    fRenderer->StartDragAndDrop(this, fTitle->GetDragSourceWindowPos(), source, kLDragCopyWithAlt);
}

void CPanelSeqCombo::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    if (from != fTitle)
        return;
    if (message->code == kCSmartTitleMsgStartDrag) {
        StartTrackDrag();
    } else if (message->code == kCSmartTitleMsgOpenClose) {
        // Mode 2 toggles. The document is marked modified here and not in the method, so a call
        // from elsewhere doesn't mark it.
        DoAnimatedExpandOrReduceTrack(2);
        SetDocumentModified(1);
    }
}
