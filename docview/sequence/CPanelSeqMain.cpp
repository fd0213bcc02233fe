/*
 * Shows one sequence as a stack of panels: title, track combos, overview, rulebar, cluster and
 * player panels. Content can be built late and released again; until it is built, the panel
 * reports an estimated height so that its slate already has a fitting size. Command results arrive
 * in ListenToGandler, which compares stamps of the sequence and brings the child panels in line
 * with the tree only where something changed. Messages of the children arrive in ListenToNotifier
 * and become selection, opening or drags. The open and selected states live in the tree selector,
 * and the time scale belongs to the slate and is shared with the combos.
 */
#include "docview/sequence/CPanelSeqMain.h"

#include "docview/controls/CSmartTitleHandle.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CSlate.h"
#include "docview/players/CPanelCrsMain.h"
#include "docview/players/CPanelCrsPlayable.h"
#include "docview/players/CPanelInspext.h"
#include "docview/selection/CTreeSelector.h"
#include "docview/sequence/CPanelSeqPresetsBlock.h"
#include "docview/sequence/CPanelSeqOverview.h"
#include "docview/sequence/CSequencePanelObjects.h"
#include "docview/sequence/CSequencePanelSync.h"
#include "docview/sequence/CPanelSeqCombo.h"
#include "docview/tracks/CPanelSeqTrack.h"
#include "docview/tracks/CPistorTrackScrubPlayable.h"
#include "control/handler/QVGandler.h"
#include "docview/host/CViewCommands.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVLocale.h"
#include "engine/handler/QVTreeHandler.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeSel.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVPlayableConstants.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/tracks/QVObjectTrack.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKStamps.h"
#include "foundation/values/AKValueTyped.h"
#include "widgets/controls/LSeparator.h"
#include "widgets/dragdrop/LDragSource.h"
#include "widgets/layout/LAutoResizer.h"
#include "widgets/layout/LConstrainedMultiResizer.h"
#include "widgets/scales/LRulebar.h"
#include "widgets/scales/LSharedScale.h"
#include "widgets/services/LWidgetServices.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned int kAnchorsTop = kLAutoResizeLeft | kLAutoResizeTop;
constexpr unsigned int kAnchorsTopWide = kLAutoResizeLeft | kLAutoResizeTop | kLAutoResizeRight;
constexpr unsigned int kTitleDragOut = 0x1000;
constexpr unsigned int kRulebarNoBorder = 0x2;
constexpr double kReferenceWidth = 400.0;
constexpr double kTitleBand = 21.0;
constexpr double kRulebarHeight = 17.0;
constexpr double kOverviewStripHeight = 11.0;
// Turns seconds into scale units: a sequence that ends at 2.5 s ends at 250 on the scale.
constexpr double kMapUnitsPerSecond = 100.0;
// A sequence volume this close to 0 dB counts as 0 dB.
constexpr double kVolumeTolerance = 1e-6;

// Sums expected heights; -1 as soon as one has no wish.
template <class Panel>
double SumExpectedHeights(std::vector<Panel*> const& panels)
{
    double sum = 0.0;
    for (Panel const* panel : panels) {
        double const h = panel->GetPanelExpectedSize().height;
        if (h < 0.0)
            return -1.0;
        sum += h;
    }
    return sum;
}

// Copies the pointers only. The objects stay with the array's owner, and the vector is meant for
// the length of one call.
template <class Object, class Array>
std::vector<Object*> ToVector(Array const& array)
{
    std::vector<Object*> out;
    out.reserve(array.Count());
    for (unsigned int i = 0; i < array.Count(); ++i)
        out.push_back(array[i]);
    return out;
}

}  // namespace

QVObjectSequence* CPanelSeqMain::GetSequence() const { return fSequence.Find(); }

// Without a sequence only the chrome is made, and BuildContent later does nothing. With one, the
// full interval is set even when the content waits, so the shared scale is right before any child
// exists.
CPanelSeqMain::CPanelSeqMain(CSlateSequence* slate, QVObjectSequence* sequence, bool buildContent)
    : LPanelForSlate(slate, 0), fSlate(slate), fSequence(sequence), fLastRevisionStamp(kAKNullStampSync),
      fLastSubLinksStamp(kAKNullStampSync), fScale(&slate->GetSharedScale())
{
    fRenderer = dynamic_cast<CRenderer*>(GetRenderer());
    fSelector = fRenderer != nullptr ? &fRenderer->GetTreeSelector() : nullptr;
    SetUserID(static_cast<int>(fSequence.GetNodeID()));

    fScale->SetPageMinimumSize(kCSeqPanelPageMinimum);
    fScale->SetPageMaximumSize(kCSeqPanelPageMaximum);
    AttachScaleX(fScale);
    SetTooltipID(kCSeqPanelTooltip);

    if (sequence == nullptr) {
        BuildChrome();
        return;
    }
    LowSynchronizeFullInterval();
    if (buildContent)
        BuildContent();
}

void CPanelSeqMain::BuildChrome()
{
    // The title stands for the whole chrome: the four panels are made and deleted together, so
    // testing one is enough here and in ReleaseChrome.
    if (fTitle != nullptr)
        return;
    fTitle = new CSmartTitleHandle(this, AKString("SlateSeqTitle"));
    fRulebar = new LRulebar(this, fScale, AKString("SlateSeqRulebar"));
    fSeparator = new LSeparator(this, AKString("BaseStyleSepLine"));
    fInspector = new CPanelInspextControl(this);
    fTitle->SetOption(kTitleDragOut, true);
    fTitle->SetSlatePanel(fSlate);
    fRulebar->SetOption(kRulebarNoBorder, true);
    AddNotifier(fTitle);
    AddNotifier(fInspector);
    fTitle->SetTooltipID(kCSeqPanelTooltipTitle);
    fRulebar->SetTooltipID(kCSeqPanelTooltipRulebar);
    // Needs the title made above; without it the call returns and the handle would stay without
    // text.
    LowSynchronizeWithName();
}

void CPanelSeqMain::ReleaseChrome()
{
    if (fTitle == nullptr)
        return;
    // The notifiers are removed while their objects still exist. The pointers are set to null
    // below, because BuildChrome, LowSynchronizeWithName and the destructor take a null title as
    // no chrome.
    RemoveNotifier(fTitle);
    RemoveNotifier(fInspector);
    delete fInspector;
    delete fSeparator;
    delete fRulebar;
    delete fTitle;
    fInspector = nullptr;
    fSeparator = nullptr;
    fRulebar = nullptr;
    fTitle = nullptr;
}

void CPanelSeqMain::BuildContent()
{
    QVObjectSequence const* const sequence = GetSequence();
    if (fContentBuilt || sequence == nullptr)
        return;
    // Set before the steps below, because GetPanelExpectedSizeSelf looks at it: with the flag
    // still false, the slate would be sized by the estimate instead of by the panels just made.
    fContentBuilt = true;
    // The chrome first: the panels keep the order they had when the panel
    // made them all at once.
    BuildChrome();
    // The false means no reveal animation: content that is built appears at once, while tracks and
    // players added later by a command slide in.
    LowSynchronizeWithSequenceSubTracks(false);
    LowSynchronizeWithAttachedCursors(false);
    LowSynchronizeOverview();
    LowSynchronizeCluster();
    // Lays out the new children here, since ResizePanelSelf did nothing while the panel was empty
    // and the slate's size may well stay the same when the estimate was right.
    ResizePanelSelf();
    UpdateSlateOwnerWithExpectedSize();
    ForceRefresh(false);
}

// The counterpart of BuildContent. It leaves the vectors empty and the pointers null, so a later
// BuildContent finds no old panel to match and makes them all anew from the tree as it then is.
// The sequence link and the scale stay, and ListenToGandler goes on with the estimated size.
void CPanelSeqMain::ReleaseContent()
{
    if (!fContentBuilt)
        return;
    fContentBuilt = false;
    for (CPanelSeqCombo* combo : fCombos) {
        // Another delegate may have taken the track panel over since it was added, so the notifier
        // is removed only while it is still this panel.
        if (combo->GetTrackPanel() != nullptr && combo->GetTrackPanel()->GetDelegate() == this)
            RemoveNotifier(combo->GetTrackPanel());
        delete combo;
    }
    fCombos.clear();
    for (CPanelCrsMain* panel : fPlayers)
        delete panel;
    fPlayers.clear();
    if (fCluster != nullptr) {
        // Messages are cut off before the delete. The presets block goes along with the cluster,
        // as LowSynchronizeCluster makes and removes them as a pair.
        RemoveNotifier(fCluster);
        delete fPresets;
        delete fCluster;
        fPresets = nullptr;
        fCluster = nullptr;
    }
    delete fOverview;
    delete fOverviewSeparator;
    fOverview = nullptr;
    fOverviewSeparator = nullptr;
    ReleaseChrome();
    ResizePanelSelf();
}

CPanelSeqMain::~CPanelSeqMain()
{
    // The children outlive this part of the panel: none may call it back.
    if (fTitle != nullptr) {
        RemoveNotifier(fTitle);
        RemoveNotifier(fInspector);
    }
    if (fCluster != nullptr)
        RemoveNotifier(fCluster);
    for (CPanelSeqCombo* combo : fCombos)
        if (combo->GetTrackPanel() != nullptr && combo->GetTrackPanel()->GetDelegate() == this)
            RemoveNotifier(combo->GetTrackPanel());
    // Undoes the AttachScaleX of the constructor. The scale belongs to the slate and is not
    // deleted here.
    DetachScaleX();
}

// True when the sequence has a setting of its own that the cluster should show: solo, mute, a
// plugin, a preset or a volume off 0 dB. A volume of -6 dB needs it, a rest of 1e-7 from rounding
// does not. The number of players is judged by the callers.
bool CPanelSeqMain::IsClusterNeeded() const
{
    QVObjectSequence const* const sequence = GetSequence();
    if (sequence == nullptr)
        return false;
    return sequence->IsUserSolo() || sequence->IsUserMute() || sequence->GetPluginInstance() != nullptr ||
           sequence->GetPresetsBlock().HasSomePreset() || std::fabs(sequence->GetUserVolume()) > kVolumeTolerance;
}

bool CPanelSeqMain::IsSequenceOpened() const
{
    QVObjectSequence const* const sequence = GetSequence();
    return fSelector != nullptr && sequence != nullptr && fSelector->IsObjectOpened(sequence);
}

// Does nothing without a title, which is the usual case for content not built yet. BuildChrome
// calls it again once the handle exists, so a name changed in between is not lost.
void CPanelSeqMain::LowSynchronizeWithName()
{
    QVObjectSequence const* const sequence = GetSequence();
    if (sequence == nullptr || fTitle == nullptr)
        return;
    AKString name;
    if (QVPrefs::sShared.GetGuiShowObjectID())
        name.Assignf("%03d / ", static_cast<int>(fSequence.GetNodeID()));
    name += sequence->GetFLDynamicName(false, nullptr);
    fTitle->SetText(name);
}

void CPanelSeqMain::LowSynchronizeFullInterval()
{
    QVObjectSequence const* const sequence = GetSequence();
    if (sequence == nullptr)
        return;
    AKTimeIntv const full = sequence->GetFLFullIntv();
    // A page that showed the whole sequence keeps showing it whole when the
    // sequence grows or shrinks (a silence appended, a paste, their undo);
    // a page zoomed into a part stays where it is. No sender: the page
    // follows the tracks, it is no change of the user's.
    AGInterval const before = fScale->GetFullInterval();
    // Page and full interval must both be read before SetFullInterval changes them. With a full
    // interval of 0 to 400 and a page of 0 to 400, growth to 6 s shows 0 to 600; a page of 100 to
    // 200 stays. The slack grows with the length, so rounding in a long sequence doesn't make a
    // whole page look zoomed.
    AGInterval const page = fScale->GetPageInterval();
    double const slack = 1e-9 * std::max(1.0, before.end - before.beg);
    bool const whole = page.beg <= before.beg + slack && page.end >= before.end - slack;
    // The setter stands first in the condition because it must run for a zoomed page too; with the
    // test of whole first, it would be skipped and the scale would keep the old length.
    if (fScale->SetFullInterval(AGInterval{full.beg * kMapUnitsPerSecond, full.end * kMapUnitsPerSecond}) && whole)
        fScale->DoZoomToFit(nullptr, true);
}

// Makes or deletes the overview with its separator to follow the preference, and does nothing when
// they already agree. After the build it runs only on the refresh command, as a preference changes
// no stamp of the sequence.
void CPanelSeqMain::LowSynchronizeOverview()
{
    bool const wanted = QVPrefs::sShared.GetGuiShowSeqOverview();
    if (wanted && fOverview == nullptr) {
        fOverview = new CPanelSeqOverview(this, fScale, GetSequence());
        fOverviewSeparator = new LSeparator(this, AKString("BaseStyleSepLine"));
        fOverview->SetTooltipID(kCSeqOverviewTooltip);
        ForceRefresh(false);
    } else if (!wanted && fOverview != nullptr) {
        delete fOverview;
        delete fOverviewSeparator;
        fOverview = nullptr;
        fOverviewSeparator = nullptr;
    }
}

// Matches the combos with the tracks shown. The helper hands back the panels without a track in
// old and the tracks without a panel in fresh, and leaves a null slot in fCombos where a new panel
// belongs. The slots are then filled in the order of fresh. Combos that still match are kept, and
// with them their scales and scrollers.
void CPanelSeqMain::LowSynchronizeWithSequenceSubTracks(bool animated)
{
    QVObjectSequence const* const sequence = GetSequence();
    if (sequence == nullptr)
        return;
    std::vector<QVObjectTrack*> fresh;
    std::vector<CPanelSeqCombo*> old;
    // Pointer and ID must both match. The combo finds its track by ID, so a track that is gone
    // gives null and its combo is replaced.
    auto const same = [](CPanelSeqCombo const* combo, QVObjectTrack const* track) {
        return combo->GetTrack() == track && combo->GetTrackID() == track->GetID();
    };
    if (!CSynchronizePanelsWithObjects(fCombos, ToVector<QVObjectTrack>(CSeqPanelTracksShown(*sequence)), &fresh, &old,
                                       same))
        return;
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        delete *it;
    std::size_t next = 0;
    for (CPanelSeqCombo*& slot : fCombos) {
        if (slot != nullptr)
            continue;
        slot = new CPanelSeqCombo(this, fresh[next++], fScale);
        // Lets the track panel's part drag and export messages reach ListenToNotifier.
        AddNotifier(slot->GetTrackPanel());
        if (animated)
            slot->DoAnimatedRevealPanel();
    }
}

// Works like the track version, with null slots filled from fresh, but adds no notifier: no
// message of a player panel is handled here.
void CPanelSeqMain::LowSynchronizeWithAttachedCursors(bool animated)
{
    QVObjectSequence const* const sequence = GetSequence();
    if (sequence == nullptr)
        return;
    std::vector<QVObjectPlayable*> fresh;
    std::vector<CPanelCrsMain*> old;
    auto const same = [](CPanelCrsMain const* panel, QVObjectPlayable const* player) {
        return panel->GetPlayer() == player && panel->GetPlayerID() == player->GetID();
    };
    if (!CSynchronizePanelsWithObjects(fPlayers, ToVector<QVObjectPlayable>(CSeqPanelPlayersShown(*sequence)), &fresh,
                                       &old, same))
        return;
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        delete *it;
    std::size_t next = 0;
    for (CPanelCrsMain*& slot : fPlayers) {
        if (slot != nullptr)
            continue;
        slot = new CPanelCrsMain(this, fresh[next++]);
        if (animated)
            slot->DoAnimatedRevealPanel();
    }
    // The presets block draws over the strips that slide under it.
    if (fPresets != nullptr)
        fPresets->BringToFront();
}

// Making and removing follow different limits. The cluster appears with more than one player or a
// setting of the sequence's own, but goes only when no player is left and no setting needs it. So
// going from two players to one keeps it, while a panel built with one player and no such setting
// starts without it.
void CPanelSeqMain::LowSynchronizeCluster()
{
    QVObjectSequence* const sequence = GetSequence();
    if (sequence == nullptr)
        return;
    bool const needed = IsClusterNeeded();
    unsigned int const players = CSeqPanelPlayersShown(*sequence).Count();
    if (fCluster == nullptr && (players > 1 || needed)) {
        fCluster = new CPanelCrsPlayable(this, sequence);
        fPresets = new CPanelSeqPresetsBlock(this, sequence);
        // Set without animation, so a new cluster starts with its triangle in the right state
        // instead of turning to it.
        fCluster->SetTitleHandleOpened(IsSequenceOpened(), false);
        AddNotifier(fCluster);
    } else if (fCluster != nullptr && !needed && players == 0) {
        RemoveNotifier(fCluster);
        delete fPresets;
        delete fCluster;
        fPresets = nullptr;
        fCluster = nullptr;
    }
}

void CPanelSeqMain::UpdateWhileLoadingProviders(bool done)
{
    for (CPanelSeqCombo* combo : fCombos)
        combo->UpdateWhileLoadingProviders(done);
}

bool CPanelSeqMain::IncrementInspextRubricTab(int delta)
{
    // Without chrome there is no inspector, and the answer is false.
    return fInspector != nullptr && fInspector->IncrementInspextRubricTab(delta);
}

void CPanelSeqMain::ListenToChangelingParam(AKNodeID id, unsigned int parameter)
{
    for (CPanelSeqCombo* combo : fCombos)
        combo->ListenToChangelingParam(id, parameter);
}

bool CPanelSeqMain::DoAnimatedHiliteFollowButton(AKNodeID id)
{
    // An ID of 0 or less never matches, so a player panel whose link is empty can't be picked by
    // accident.
    for (CPanelCrsMain* panel : fPlayers)
        if (id > 0 && panel->GetPlayerID() == id)
            return panel->DoAnimatedHiliteFollowButton();
    return false;
}

// The selector changes the state first; false means the sequence already was as asked, and then
// nothing animates and the players' subs are left alone too. The handle, the height and the order
// of slates all follow the state read back afterwards. With withSubs, the player panels are opened
// or closed to match the sequence, not toggled one by one.
bool CPanelSeqMain::DoAnimatedShowOrHideCursors(unsigned int mode, bool withSubs)
{
    QVObjectSequence* const sequence = GetSequence();
    if (fSelector == nullptr || sequence == nullptr || !fSelector->LowDoObjectOpen(sequence, mode))
        return false;
    bool const opened = IsSequenceOpened();
    if (fCluster != nullptr)
        fCluster->SetTitleHandleOpened(opened, true);
    DoAnimatedUpdatePanelWithExpectedSize();
    // The players it opened show over the slates it grows onto.
    if (opened && GetSlate() != nullptr)
        GetSlate()->BringToFrontByHand();
    if (withSubs)
        for (CPanelCrsMain* panel : fPlayers)
            panel->DoAnimatedShowOrHideAtomics(opened ? 1 : 0);
    return true;
}

// Mirrors the wishes of the panels BuildContent makes: the combos' (open or
// closed), the cluster's, the player panels' (a multi-player's open group
// with its subs), and the overview's.
double CPanelSeqMain::EstimatedContentHeight() const
{
    QVObjectSequence const* const sequence = GetSequence();
    if (sequence == nullptr)
        return kCSeqPanelEmptyTracksHeight + kCSeqPanelChromeHeight;
    auto const opened = [this](QVObjectPoolable const* object) {
        return fSelector != nullptr && fSelector->IsObjectOpened(object);
    };
    // One open and two closed tracks give 80 + 38 + 38 = 156. The empty height below is a minimum,
    // so a sequence with few or no tracks still gets that room.
    double tracks = 0.0;
    for (QVObjectTrack const* track : CSeqPanelTracksShown(*sequence))
        tracks += opened(track) ? kCTrackComboHeightOpened : kCTrackComboHeightClosed;
    double height = std::max(kCSeqPanelEmptyTracksHeight, tracks);
    height += QVPrefs::sShared.GetGuiShowSeqOverview() ? kCSeqPanelChromeHeight + kCSeqPanelOverviewHeight
                                                       : kCSeqPanelChromeHeight;
    QVObjectPlayableArray const& players = CSeqPanelPlayersShown(*sequence);
    // The same test that makes the cluster in LowSynchronizeCluster. If one changes, the other
    // must too, or the slate changes height at the moment its content is built.
    bool const cluster = players.Count() > 1 || IsClusterNeeded();
    if (cluster)
        height += kCPanelCrsHeight;
    // Without a cluster there is no triangle to close the players with, so they always count; with
    // one they count only while the sequence is open. GetPanelExpectedSizeSelf follows the same
    // rule.
    if (!cluster || IsSequenceOpened()) {
        for (QVObjectPlayable const* player : players) {
            auto const* multi = dynamic_cast<QVObjectCursor const*>(player);
            // The sub height is for an atomic player that is neither a multi-player nor of a
            // standalone kind; the others take the full height.
            bool const sub = multi == nullptr && player->IsKindOfT<QVObjectAtomic>() &&
                             !QVPlayableKindIsStandalone(player->GetKind());
            height += sub ? kCPanelCrsSubHeight : kCPanelCrsHeight;
            // An open multi-player with three subs adds its own height and three sub heights; a
            // closed one adds its own height alone.
            QVObjectPlayableArray const* const subs = CCrsPanelSubsShown(*player);
            if (subs != nullptr && opened(player))
                height += kCPanelCrsSubHeight * subs->Count();
        }
    }
    return height;
}

// Before the build it gives the estimate, after it the sum of the real panels, both plus 1. The
// two must stay equal for the same tree. The width of -1 leaves the width to the slate.
AGSize CPanelSeqMain::GetPanelExpectedSizeSelf() const
{
    if (!fContentBuilt)
        return AGSize{-1.0, EstimatedContentHeight() + 1.0};
    double height = std::max(kCSeqPanelEmptyTracksHeight, SumExpectedHeights(fCombos));
    height += fOverview != nullptr ? kCSeqPanelChromeHeight + kCSeqPanelOverviewHeight : kCSeqPanelChromeHeight;
    if (fCluster != nullptr)
        height += fCluster->GetPanelExpectedSize().height;
    if (fCluster == nullptr || IsSequenceOpened())
        height += SumExpectedHeights(fPlayers);
    return AGSize{-1.0, height + 1.0};
}

void CPanelSeqMain::ResizePanelSelf()
{
    // Unbuilt, the panel holds nothing to lay out: a slate made out of
    // sight reads no column of its layout (BuildContent lays it out).
    if (GetChildren().IsEmpty())
        return;
    AGRect const& bounds = GetLocalBounds();
    double const height = bounds.y2 - bounds.y1;
    AGRect const reference{0.0, 0.0, kReferenceWidth, height};
    // Both resizers work on a reference as high as the panel, so heights are not scaled. The
    // second one, with the hide option, places the panels whose number or height changes: combos,
    // cluster, presets and players.
    LAutoResizer const a(reference, bounds, 0);
    LAutoResizer const b(reference, bounds, kLAutoResizerHideOutside);
    LConstrainedMultiResizer const& columns = fSlate->GetColumns();
    AGRect const r03 = columns.GetSubBlockBounds(bounds, 0, 3);
    AGRect const r2 = columns.GetSubBlockBounds(bounds, 2);
    AGRect const r4 = columns.GetSubBlockBounds(bounds, 4);
    double const x03 = r03.x1 - bounds.x1;
    double const w03 = r03.x2 - r03.x1;

    // Here c is the lower edge of what has been placed so far, and the layout runs from high y to
    // low. At a height of 300, c starts at 279 and the title lies from 282 to 297; a closed combo
    // then takes 241 to 279. The combos' expected heights already follow the open state, so the
    // rows below move with them.
    double c = height - kTitleBand;
    a.SetBounds(fTitle, -7.0, c + 3.0, kReferenceWidth + 5.0, 15.0, kAnchorsTopWide);
    for (CPanelSeqCombo* combo : fCombos) {
        double const d = combo->GetPanelExpectedSize().height;
        c -= d;
        b.SetBounds(combo, 0.0, c, kReferenceWidth, d, kAnchorsTopWide);
    }
    // Keeps the same room for no tracks that GetPanelExpectedSizeSelf counts, so the rows below
    // don't slide into the title.
    if (fCombos.empty())
        c -= kCSeqPanelEmptyTracksHeight;
    if (fOverview != nullptr) {
        c -= 1.0;
        a.SetBounds(fOverviewSeparator, x03, c, w03, 1.0, kAnchorsTop);
        c -= kOverviewStripHeight;
        a.SetBounds(fOverview, x03, c, w03, kOverviewStripHeight, kAnchorsTop);
    }
    c -= 1.0;
    a.SetBounds(fSeparator, x03, c, w03, 1.0, kAnchorsTop);
    // From here h carries the lower edge on in place of c. With c at 240 after the separator, the
    // rulebar takes 223 to 240, and the cluster and players follow below 223.
    double h = c - kRulebarHeight;
    a.SetBounds(fRulebar, x03, h, w03, kRulebarHeight, kAnchorsTop);
    double const r4w = r4.x2 - r4.x1;
    // The inspector spans the rows beside it: 17 for the rulebar and 1 for the separator make 18,
    // and the overview with its own separator adds 11 + 1 for 30. A change of those heights must
    // be made here too.
    a.SetBounds(fInspector, r4.x1 - bounds.x1, h, r4w, fOverview != nullptr ? 30.0 : 18.0, kAnchorsTop);
    if (fInspector != nullptr)
        fInspector->SetVisible(r4w > kCSeqPanelInspectorMinWidth);
    if (fCluster != nullptr) {
        double const m = fCluster->GetPanelExpectedSize().height;
        h -= m;
        b.SetBounds(fCluster, 0.0, h, kReferenceWidth, m, kAnchorsTopWide);
        // The presets block shares the cluster's row but lies over column 2 only.
        b.SetBounds(fPresets, r2.x1 - bounds.x1, h, r2.x2 - r2.x1, m, kAnchorsTop);
    }
    for (CPanelCrsMain* panel : fPlayers) {
        double const m = panel->GetPanelExpectedSize().height;
        h -= m;
        b.SetBounds(panel, 0.0, h, kReferenceWidth, m, kAnchorsTopWide);
    }
}

// Runs after each command result and does as little as the stamps allow. The revision stamp covers
// the name and a redraw; the sub-links stamp covers tracks and players, which may mean new panels.
// The refresh command forces both even with equal stamps. The full interval is brought up to date
// each time, before any zoom below uses it.
void CPanelSeqMain::ListenToGandler(AKTreeActionParam const& param)
{
    QVObjectSequence const* const sequence = GetSequence();
    if (sequence == nullptr)
        return;
    int const command = param.GetCommandID();
    bool const refresh = command == kCSeqPanelRefreshCommand;
    LowSynchronizeFullInterval();
    unsigned int const revision = sequence->GetRevisedStamp();
    if (revision != fLastRevisionStamp || refresh) {
        fLastRevisionStamp = revision;
        LowSynchronizeWithName();
        SetShouldRefresh();
    }
    unsigned int const links = sequence->PoolableStampSubLinks();
    if (!fContentBuilt) {
        // Only the size the content would take follows; the content is
        // made from the tree as it is when it is built.
        if (links != fLastSubLinksStamp || refresh) {
            // Only the size is updated, as there are no panels to match. The stamp is still
            // stored, so the next result with the same links doesn't size the slate again.
            fLastSubLinksStamp = links;
            UpdateSlateOwnerWithExpectedSize();
        }
        if (command == kCSeqPanelReinitTrackCommand)
            fScale->DoZoomToFit(this, true);
        return;
    }
    if (links != fLastSubLinksStamp || refresh) {
        fLastSubLinksStamp = links;
        if (refresh)
            LowSynchronizeOverview();
        // A refresh rebuilds without the reveal animation; a change by a command shows its new
        // panels sliding in. The cluster comes after them.
        LowSynchronizeWithSequenceSubTracks(!refresh);
        LowSynchronizeWithAttachedCursors(!refresh);
        LowSynchronizeCluster();
        // When the slate keeps its size, the resize that would lay out and redraw the panels may
        // not come, for example when one closed track replaces another. The refresh is then forced
        // here.
        AGSize const before = GetSlate() != nullptr ? GetSlate()->GetSlateSize() : kAGNullSize;
        UpdateSlateOwnerWithExpectedSize();
        AGSize const after = GetSlate() != nullptr ? GetSlate()->GetSlateSize() : kAGNullSize;
        if (before.width == after.width && before.height == after.height)
            ForceRefresh(false);
    }
    // Passes this panel as sender, unlike LowSynchronizeFullInterval, which passes null. A sender
    // is what makes ListenToSharedScale count a page change as the user's and mark the document
    // modified.
    if (command == kCSeqPanelReinitTrackCommand)
        fScale->DoZoomToFit(this, true);
}

void CPanelSeqMain::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    // The part messages come from the track panels and are taken without a check of the sender,
    // since the drag is built from the selection and this sequence. The title and cluster messages
    // are checked, as their codes are shared with other panels' handles.
    switch (message->code) {
    case kCTrackMsgPartDrag:
        StartTrackPartDrag(AGPoint{message->x, message->y}, false);
        return;
    case kCTrackMsgPartExport:
        StartTrackPartDrag(AGPoint{message->x, message->y}, true);
        return;
    case kCSmartTitleMsgTap:
        if (from != fTitle || fSelector == nullptr)
            return;
        // After a plain tap the selection is empty, so mode 2 selects the sequence; with shift or
        // command it adds the sequence or takes it out. The sequence is looked up only after the
        // deselect.
        fSelector->DoDeselectAuto();
        if (QVObjectSequence* const sequence = GetSequence();
            sequence != nullptr && fSelector->GetTreeSelectMode() != 0)
            fSelector->LowDoObjectSelect(sequence, false, 2);
        return;
    case kCPanelCrsMsgOpenClose:
        // The null test matters when there is no cluster: a null sender would otherwise equal the
        // null fCluster and pass.
        if (from == nullptr || from != static_cast<LNotifier*>(fCluster))
            return;
        // The modifiers must be exactly Alt to take the players' subs along; Alt together with
        // another key toggles the sequence alone.
        DoAnimatedShowOrHideCursors(2, LKeyGetCurrentModifiers() == kLModifierAlt);
        SetDocumentModified(1);
        return;
    case kCSmartTitleMsgStartDrag:
        if (from != fTitle || fRenderer == nullptr || fRenderer->GetMasterMode() == 2)
            return;
        StartSequenceDrag();
        return;
    default:
        return;
    }
}

void CPanelSeqMain::ListenToSharedScale(LScalable* sender, LSharedScale*, LMessage const* message)
{
    // A page restored from the document's view settings (no sender) is no
    // change of the user's.
    if (message != nullptr && message->code == kLScaleMessageEnded && sender != nullptr)
        SetDocumentModified(1);
}

// Starts a drag of the part under the sequence's time selection, within the program or, with
// toSystem, as an aiff file. In a select mode the selected tracks go along, without one all tracks
// of the sequence. The time range is not put into the drag here; PerformDragFileToSystem reads it
// from the sequence when the file is written.
void CPanelSeqMain::StartTrackPartDrag(AGPoint const& at, bool toSystem)
{
    QVObjectSequence const* const sequence = GetSequence();
    if (fRenderer == nullptr || fSelector == nullptr || sequence == nullptr)
        return;
    QVObjectTrackArray tracks;
    if (fSelector->GetTreeSelectMode() != 0) {
        // The selection may belong to another sequence. Its tracks are dropped then, or the drag
        // would carry this sequence's ID with tracks that are not its own.
        if (QVTreeSel_ResolveSequenceAndTracks(fSelector->GetCurrentTreeSel(), &tracks, true) != sequence)
            tracks.Clear();
    } else {
        tracks = sequence->GetFLSubTracks();
    }
    AKDictionary parameters;
    // The ID names the sequence, while the tracks follow as parameter objects below.
    // PerformDragFileToSystem checks the type and reads both back.
    parameters.SetValue(AKString(kLDragSourceKeyType), AKValueSetasAKString(AKString(kLDragSourceTypeTrackPart)));
    parameters.SetValue(AKString(kLDragSourceKeyID), AKValueSetasSInt(static_cast<long long>(fSequence.GetNodeID())));
    LDragSource source(sequence->GetFLDynamicName(false, nullptr), parameters);
    ATObjectArray<AKObject> objects;
    for (unsigned int i = 0; i < tracks.Count(); ++i)
        objects.Push(tracks[i]);
    LDragSourcePushParameterObjects(&source, objects);
    if (toSystem)
        fRenderer->StartDragFileToSystem(this, source, AKString("aiff"));
    else
        fRenderer->StartDragAndDrop(this, at, source, 0);
}

namespace {

// Writes the tracks' part over the sequence's time selection as the view
// shows it into the file; the status of the bounce.
int ExportTrackPart(QVObjectSequence const* sequence, QVDocument* document, ATObjectArray<AKObject> const& tracks,
                    AKFilePath const& path)
{
    // The bounce puts a file it cannot write where asked somewhere else:
    // the system would then get nothing at the path it waits on.
    AKFilePath const folder(path.Path());
    if (folder.IsEmpty() || !AKFileUtils::DirIsWritable(folder))
        return AKLogError(kAKErrorCantFindFile, "Track part drag: no folder to write \"%s\" in", path.c_str());
    // The part the person sees: a selection set to begin before the tracks
    // (through the parameter table, or read so from a file) gives no
    // silence before them, which the view never shows.
    AKTreeSel selection(document->GetTree());
    // The tracks come first and the time range is added to them, which together describe the part
    // to bounce.
    selection.InitWithObjects(tracks);
    selection.SetTimeSel(sequence->GetShownTimeSel());
    // The system takes exactly this file as soon as this returns: the
    // bounce runs inside the call even when the engine plays in real time.
    int const status = CViewCommands(document).BounceTrackPart(selection, path);
    if (status != 0)
        AKLogError(status, "Track part drag: the bounce to \"%s\" failed", path.c_str());
    return status;
}

}  // namespace

// Called to write the file of a drag begun by StartTrackPartDrag. Sequence and tracks are resolved
// again from the drag through the tree, because either may have changed since the drag began; a
// drag of another type or another sequence is ignored without a message. Only a failed bounce is
// shown to the user.
void CPanelSeqMain::PerformDragFileToSystem(LDragSource const& drag, AKFilePath const& path)
{
    QVObjectSequence const* const sequence = GetSequence();
    if (fRenderer == nullptr || sequence == nullptr || drag.GetType() != AKString(kLDragSourceTypeTrackPart))
        return;
    QVDocument* const document = fRenderer->GetDocument();
    AKTree* const tree = document != nullptr ? document->GetTree() : nullptr;
    if (tree == nullptr || LDragSourceExtractParameterObjectT<QVObjectSequence>(drag, tree) != sequence)
        return;
    ATObjectArray<AKObject> objects;
    if (!LDragSourceExtractParameterObjects(drag, tree, &objects, 0))
        return;
    ATObjectArray<AKObject> tracks;
    for (AKObject* object : objects)
        if (object != nullptr && object->IsKindOfT<QVObjectTrack>())
            tracks.Push(object);
    // The range is the one shown now. An empty range, such as 2 s to 2 s, or a reversed one writes
    // no file, and written this way the test turns away a NaN as well.
    AKTimeIntv const shown = sequence->GetShownTimeSel();
    if (!(shown.end > shown.beg) || tracks.IsEmpty())
        return;
    int const status = ExportTrackPart(sequence, document, tracks, path);
    if (status == 0)
        return;
    // The system holds the drag already: no file is left for it to take,
    // and the user learns why nothing was dropped.
    AKString text(QVLocaleGetString("The track part could not be exported."));
    text.Appendf("\n\n(Error %d %s)", status, AKGetStatusRawName(status));
    QVGandler::sShared.GetLibext().DoAlertMessage(text);
}

// Needs fRenderer, which ListenToNotifier has checked before the call; a new caller must do the
// same. As with the track part, the sequence travels as type and node ID, but under its own type,
// so a receiver can tell a whole sequence from a part of its tracks.
void CPanelSeqMain::StartSequenceDrag()
{
    QVObjectSequence const* const sequence = GetSequence();
    if (sequence == nullptr || fTitle == nullptr)
        return;
    AKDictionary parameters;
    parameters.SetValue(AKString(kLDragSourceKeyType), AKValueSetasAKString(AKString(kLDragSourceTypeObjectSequence)));
    parameters.SetValue(AKString(kLDragSourceKeyID), AKValueSetasSInt(static_cast<long long>(fSequence.GetNodeID())));
    LDragSource const source(sequence->GetFLDynamicName(false, nullptr), parameters);
    fRenderer->StartDragAndDrop(this, fTitle->GetDragSourceWindowPos(), source, 0);
}
