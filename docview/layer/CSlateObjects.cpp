/*
 * Runs the two kinds of object slate: one shows a sequence over a time scale, the other a single
 * player. The sequence slate keeps its viewed interval only in its scale, in map units, and
 * converts to seconds where callers or the saved data need it. Each frame, from its own watcher or
 * from the layer while that sleeps, ends in the same follow step, which moves the page and may
 * start a zoom animation. Drops on either slate first set the hint and the hilite, and only the
 * drop itself runs a command.
 */
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CDropCommands.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/layer/CSlateFollow.h"
#include "docview/players/CPanelCrsMain.h"
#include "docview/sequence/CPanelSeqMain.h"
#include "docview/sequence/CSequencePanelObjects.h"
#include "widgets/geometry/LViewLayerPlace.h"
#include "engine/documents/QVDocument.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVPlayableConstants.h"
#include "engine/preferences/QVPrefs.h"
#include "widgets/animations/LAnimationTimedFunc.h"
#include "foundation/values/AKValueTyped.h"

#include <cmath>

namespace {

// The tabs of the in-slate inspector extensions.
constexpr int kInspextRubricCount = 5;

// Enter starts the slate's hilite, leave stops it; a drop stops it too.
// Answers whether the mode is a drop.
bool TrackHilite(LPanelForSlate* slate, LDragMode mode)
{
    switch (mode) {
    case kLDragEnter:
        slate->StartAnimationHilitePanel();
        return false;
    case kLDragLeave:
        slate->StopAnimationHilitePanel();
        return false;
    case kLDragDrop:
        slate->StopAnimationHilitePanel();
        return true;
    default:
        return false;
    }
}

bool TypeIs(LDragSource const& drag, char const* type) { return drag.GetType() == AKString(type); }

}  // namespace

// --- CSlateSequence ---

QVObjectSequence* CSlateSequence::GetSequence() const { return fSequence.Find(); }

// The content pointer starts null because the panel receives this slate and needs its scale, so it
// can be made only in the body, after the members are set up.
CSlateSequence::CSlateSequence(CLayerSlates* layer, QVObjectSequence* sequence)
    : CSlateObject(layer, sequence, 0, kCSlateSequenceSize, AGRect{200.0, 57.0, -1.0, -1.0}, kCSlateSequenceOptions,
                   AKString("SlateSequence")),
      LWatcher(0.0), fSequence(sequence), fContent(nullptr),
      fScale(std::make_unique<LSharedScale>(
          kLScaleHorizontal, AGRulebarStyle(AKString("Time"), AKString("s"), kAGRulebarFormatHMS, 3, 0.01, 0.0),
          nullptr))
{
    // Made once the time scale exists: the strips read the viewed interval.
    fContent = new CPanelSeqMain(this, sequence, false);
    SetSlateSize(kCSlateSequenceSize, -1, +1);
    UpdateThisUIPeerAfterInit();
    UpdateSlateSizeWithExpectedSize();
    // Until the slate is seen its frames come from the layer through DoUnseenFrame, not from its
    // own watcher.
    SetWatcherAsleep(true);
}

// A content that is not a sequence panel counts as built, so nobody tries to build it.
bool CSlateSequence::IsSlateContentBuilt() const
{
    auto const* panel = dynamic_cast<CPanelSeqMain const*>(fContent);
    return panel == nullptr || panel->IsContentBuilt();
}

void CSlateSequence::EnsureSlateContentBuilt()
{
    auto* const panel = dynamic_cast<CPanelSeqMain*>(fContent);
    if (panel == nullptr || panel->IsContentBuilt())
        return;
    panel->BuildContent();
    // The newly built panels have not been told that the slate is out of sight. The qualified call
    // passes this on through the base slate's own version, so that their watchers wait.
    if (!IsSlateSeen())
        LSlate::ListenToSlateSeen(false);
}

// With a limit of 3, the first two unseen sweeps only count and the third releases. A sweep that
// finds the slate seen, or its content not built, starts the count again at 0, so only unbroken
// absence adds up.
bool CSlateSequence::ReleaseContentIfLongUnseen()
{
    auto* const panel = dynamic_cast<CPanelSeqMain*>(fContent);
    if (panel == nullptr || !panel->IsContentBuilt() || IsSlateSeen()) {
        fUnseenSweeps = 0;
        return false;
    }
    if (++fUnseenSweeps < kCSlateReleaseSweeps)
        return false;
    fUnseenSweeps = 0;
    panel->ReleaseContent();
    return true;
}

// Asks the sequence and not the panels, so the answer holds while the content is unbuilt. The ID
// is tested for being positive before it is cast to a node ID.
bool CSlateSequence::HoldsSlateContentFor(int userID) const
{
    QVObjectSequence const* const sequence = GetSequence();
    return sequence != nullptr && userID > 0 && CSeqPanelShowsObject(*sequence, static_cast<AKNodeID>(userID));
}

bool CSlateSequence::DoUnseenFrame()
{
    QVObjectSequence* const sequence = GetSequence();
    if (sequence == nullptr)
        return false;
    // The result is not used here: unlike in ListenToWatcher, a slate out of sight asks for no
    // refresh.
    sequence->UpdateRTPlayableIntvs();
    AGInterval const before = fScale->GetPageInterval();
    DoFollowStep();
    AGInterval const after = fScale->GetPageInterval();
    bool const scrolled = before.beg != after.beg || before.end != after.end;
    // A page that moved in this frame asks for another one, so the easing can reach its target
    // after the player has stopped. A waiting zoom request also keeps the frames coming.
    return scrolled || fFollowZoomRequest || CSlateFollowIsMoving(sequence->GetPlayableFollow(nullptr));
}

// Members are destroyed before the base classes, so whatever is still registered with the scale is
// taken off while the scale exists.
CSlateSequence::~CSlateSequence() { fScale->RemoveAllScalable(); }

AKTimeIntv CSlateSequence::GetCurrentViewedTimeInterval() const
{
    AGInterval const page = fScale->GetPageInterval();
    // A page of 250 to 850 map units is 2.5 to 8.5 seconds.
    return AKTimeIntv{page.beg / kCSlateSecondToMapUnit, page.end / kCSlateSecondToMapUnit};
}

bool CSlateSequence::SetCurrentViewedTimeInterval(AKTimeIntv const& page)
{
    // Keeps NaN and infinite bounds out of the scale; the page shown then stays as it was.
    if (!std::isfinite(page.beg) || !std::isfinite(page.end))
        return false;
    if (!fScale->SetPageInterval(AGInterval{page.beg * kCSlateSecondToMapUnit, page.end * kCSlateSecondToMapUnit}))
        return false;
    SetShouldRefresh();
    return true;
}

void CSlateSequence::UpdateWhileLoadingProviders(bool finished)
{
    ++fLoadingRefreshes;
    if (auto* panel = dynamic_cast<CPanelSeqMain*>(fContent))
        panel->UpdateWhileLoadingProviders(finished);
    SetShouldRefresh();
}

bool CSlateSequence::IncrementInspextRubricTab(int delta)
{
    if (delta == 0)
        return false;
    // The remainder takes the sign of the dividend in C++, so the count is added and the remainder
    // taken again: tab 0 with delta -1 gives -1, then 4; tab 4 with delta 1 gives 0.
    int const tab =
        ((static_cast<int>(fInspextRubric) + delta) % kInspextRubricCount + kInspextRubricCount) % kInspextRubricCount;
    SetCurrentInspextRubric(static_cast<unsigned int>(tab));
    return true;
}

void CSlateSequence::ListenToChangelingParam(AKNodeID id, unsigned int parameter)
{
    // Both fields are set before the panel is told, so that it can already read the new values
    // back from the slate.
    fChangelingID = id;
    fChangelingParam = parameter;
    if (auto* panel = dynamic_cast<CPanelSeqMain*>(fContent))
        panel->ListenToChangelingParam(id, parameter);
    SetShouldRefresh();
}

bool CSlateSequence::IsPlayableFollow(AKNodeID id) const
{
    QVObjectSequence const* const sequence = GetSequence();
    return sequence != nullptr && sequence->GetPlayableFollowID(nullptr) == id;
}

void CSlateSequence::SetPlayableFollow(AKNodeID id, bool zoom)
{
    QVObjectSequence* const sequence = GetSequence();
    if (sequence == nullptr)
        return;
    // Overwrites an earlier request, so following with zoom false also cancels a zoom that has not
    // started yet.
    fFollowZoomRequest = zoom;
    sequence->SetPlayableFollow(id);
    // A sleeping watcher brings no frames, so the layer must look again at which unseen slates
    // need stepping, or the new follow would not move the page.
    if (IsWatcherAsleep() && fLayerSlates != nullptr)
        fLayerSlates->RescanUnseenSlates();
}

void CSlateSequence::SetPlayableFollowToggle(AKNodeID id)
{
    SetPlayableFollow(IsPlayableFollow(id) ? kAKNullNodeID : id, false);
}

// Whether the sequence produced sound in the last audio block (written by the
// audio path, read without a lock).
int CSlateSequence::SlateMiniatureState() const
{
    QVObjectSequence const* const sequence = GetSequence();
    return sequence != nullptr && sequence->GetRTInfo().rtSounding ? 1 : 0;
}

void CSlateSequence::UpdateThisUIPeerFromData(AKDictionary const& data)
{
    CSlateObject::UpdateThisUIPeerFromData(data);
    QVObjectSequence const* const sequence = GetSequence();
    if (sequence == nullptr)
        return;
    // The full interval is the default for both values, and each stored value replaces its own. A
    // stored duration of zero or less is ignored, as it would leave no page to show.
    AKTimeIntv const full = sequence->GetFLFullIntv();
    double time = full.beg;
    double duration = full.end - full.beg;
    if (!data.IsEmpty()) {
        LViewReadFinite(data, kCSlateKeyPageTime, &time);
        double stored = 0.0;
        if (LViewReadFinite(data, kCSlateKeyPageDuration, &stored) && stored > 0.0)
            duration = stored;
    }
    // The full interval goes in first, so the page is set on a scale that already has the
    // sequence's current bounds. A stored time of 10 and duration of 5 become the page 1000 to
    // 1500.
    fScale->SetFullInterval(AGInterval{full.beg * kCSlateSecondToMapUnit, full.end * kCSlateSecondToMapUnit});
    SetCurrentViewedTimeInterval(AKTimeIntv{time, time + duration});
    // Sent whatever the page call returned, since the full interval may have changed as well.
    fScale->NotifyScaleHasChanged(nullptr, LMessage(kLScaleMessagePageSize));
    fScale->NotifyScaleHasChanged(nullptr, LMessage(kLScaleMessageEnded));
}

void CSlateSequence::UpdateDataFromThisUIPeer(AKDictionary* data) const
{
    CSlateObject::UpdateDataFromThisUIPeer(data);
    AKTimeIntv const page = GetCurrentViewedTimeInterval();
    // Stores start and length, not start and end, to match what UpdateThisUIPeerFromData reads.
    data->SetValue(AKString(kCSlateKeyPageTime), AKValueSetasFloat64(page.beg));
    data->SetValue(AKString(kCSlateKeyPageDuration), AKValueSetasFloat64(page.end - page.beg));
}

bool CSlateSequence::ListenToDragSource(LPanel*, LDragMode mode, bool copying, AGPoint const&, LDragSource const& drag,
                                        AKString& hint)
{
    // The type is settled before the hilite is touched, so a drag the slate cannot take leaves
    // without a hint and never starts the animation.
    bool const cluster = TypeIs(drag, kLDragSourceTypeObjectCluster);
    bool const object = TypeIs(drag, kLDragSourceTypeObjectCursor) || TypeIs(drag, kLDragSourceTypeObjectAtomic) ||
                        TypeIs(drag, kLDragSourceTypeObjectTrack);
    bool const model = TypeIs(drag, kLDragSourceTypeCursorModel);
    bool const provider = TypeIs(drag, kLDragSourceTypeProvider);
    if (cluster)
        hint = copying ? AKString("Copy and Merge") : AKString("Move and Merge");
    else if (object)
        hint = copying ? AKString("Copy") : AKString("Move");
    else if (model || provider)
        hint = AKString("Add");
    else
        return false;
    // The hint is already set for enter and hover; these modes still answer false, and only a drop
    // goes on to a command.
    if (!TrackHilite(this, mode) || fRenderer == nullptr)
        return false;
    QVObjectSequence* const sequence = GetSequence();
    if (sequence == nullptr)
        return false;
    // The cluster flag tells the shared command to merge, as the hint announced.
    if (cluster || object)
        return CDropAssociateObject(fRenderer, drag, sequence, cluster, copying);
    if (model)
        return CDropPasteModel(fRenderer, drag, sequence);
    return CDropAddTrackWithSound(fRenderer, drag, sequence);
}

void CSlateSequence::ListenToWatcher(LScheduleEvent const&)
{
    QVObjectSequence* const sequence = GetSequence();
    if (sequence == nullptr)
        return;
    // The intervals are brought up to date before the follow step, which reads the followed
    // player's centre from the same sequence.
    if (sequence->UpdateRTPlayableIntvs())
        SetShouldRefresh();
    DoFollowStep();
}

void CSlateSequence::DoFollowStep()
{
    QVObjectSequence const* const sequence = GetSequence();
    if (sequence == nullptr)
        return;
    double centreSeconds = 0.0;
    QVObjectPlayable const* const player = sequence->GetPlayableFollow(&centreSeconds);
    bool const moving = CSlateFollowIsMoving(player);
    // A zoom request lets a resting player be followed even when the preference limits following
    // to moving ones, but a blocked scale stops it too.
    bool const mayFollow = player != nullptr && !fScale->IsAutoFollowBlocked() &&
                           (fFollowZoomRequest || !QVPrefs::sShared.GetPlayerFollowOnlyWhenPlay() || moving);
    if (!mayFollow) {
        fScale->SetZoomInvariantPos(0.0);
        return;
    }
    AGInterval const page = fScale->GetPageInterval();
    // Time 10 and span 4 give the range 800 to 1200 map units. Without a span there is no range,
    // and the player's own centre is the target.
    double const time = sequence->GetUserTime();
    double const span = sequence->GetUserSpan();
    AGInterval const range = span > 0.0 ? AGInterval{(time - span * 0.5) * kCSlateSecondToMapUnit,
                                                     (time + span * 0.5) * kCSlateSecondToMapUnit}
                                        : kAGNullInterval;
    double const target =
        CSlateFollowTargetStart(page, fScale->GetFullInterval(), range, centreSeconds * kCSlateSecondToMapUnit);
    double const start =
        CSlateFollowEasedStart(page.beg, target, CSlateFollowSpeed(player), page.end - page.beg, GetSlateSize().width);
    bool const scrolled = fScale->SetPagePosition(start);
    if (scrolled)
        fScale->NotifyScaleHasChanged(nullptr, LMessage(kLScaleMessagePagePosition));
    fScale->SetZoomInvariantPos(0.5);
    bool blink = false;
    // The zoom waits for state 0 or a blink. For a resting player whose page must scroll, the
    // state goes 0, 4, 5 and stays at 5 until the page settles; that frame blinks and lets the
    // zoom run. If nothing scrolls, state 0 lets it run at once.
    fFollowState = CSlateFollowNextState(fFollowState, moving, scrolled, &blink);
    if (blink)
        ++fFollowBlinks;
    else if (fFollowState != 0)
        return;
    if (fFollowZoomRequest) {
        DoFollowAnimatedZoom(player);
        // Cleared even when no animation was started, so each request gets one try.
        fFollowZoomRequest = false;
    }
}

void CSlateSequence::DoFollowAnimatedZoom(QVObjectPlayable const* player)
{
    // All bits of the cursor kind must be set; other players are followed without a zoom.
    if ((player->GetKind() & kQVPlayableKindCursor) != kQVPlayableKindCursor)
        return;
    // A player of 10 seconds asks for the coefficient of a 1000-unit page, and 0.3 of that is the
    // target.
    double const target = fScale->GetZoomCoeffForPageSize(player->GetUserSpan() * kCSlateSecondToMapUnit) * 0.3;
    double const current = fScale->ZoomCoeff();
    // Written as a negated comparison so that a NaN coefficient also starts no animation.
    if (!(std::fabs(target - current) > 0.1))
        return;
    LTimedFunc const zoom(0, current, target, 0.2, true);
    StartAnimation(new LAnimationTimedFunc(this, kCSlateFollowZoomAnimID, kCSlateFollowZoomAnimMsg, zoom), true);
}

void CSlateSequence::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    // Animations other than the follow zoom go to the base class, which would otherwise never hear
    // of them.
    if (message->code != kCSlateFollowZoomAnimMsg) {
        CSlateObject::ListenToAnimation(animation, message);
        return;
    }
    // Here the message's x carries the zoom coefficient of the frame. The 0.5 matches the zoom
    // invariant position that DoFollowStep sets while following.
    if (fScale->SetZoomCoeff(message->x, 0.5))
        fScale->NotifyScaleHasChanged(nullptr, LMessage(kLScaleMessagePageSize));
}

// --- CSlateCursor ---

QVObjectPlayable* CSlateCursor::GetPlayer() const { return fPlayer.Find(); }

// The panel can be made in the initialiser list because this slate has no time scale to wait for;
// the base and the player link, declared earlier, are ready by then.
CSlateCursor::CSlateCursor(CLayerSlates* layer, QVObjectPlayable* player)
    : CSlateObject(layer, player, 0, kCSlateCursorSize, AGRect{200.0, 50.0, -1.0, -1.0}, kCSlateCursorOptions,
                   AKString("SlateCursor")),
      fPlayer(player), fContent(new CPanelCrsMain(this, player))
{
    SetSlateSize(kCSlateCursorSize, -1, +1);
    UpdateThisUIPeerAfterInit();
    UpdateSlateSizeWithExpectedSize();
}

bool CSlateCursor::ListenToDragSource(LPanel*, LDragMode mode, bool copying, AGPoint const&, LDragSource const& drag,
                                      AKString& hint)
{
    bool const provider = TypeIs(drag, kLDragSourceTypeProvider);
    bool const part = TypeIs(drag, kLDragSourceTypeTrackPart);
    if (provider)
        hint = AKString("Add");
    else if (part)
        hint = copying ? AKString("Copy") : AKString("Extract");
    else
        return false;
    if (!TrackHilite(this, mode) || fRenderer == nullptr)
        return false;
    // The player is looked up again at the drop, as it may have gone since the slate was made.
    QVObjectPlayable* const player = GetPlayer();
    if (player == nullptr)
        return false;
    // The command uses this local copy and no member of the slate. It captures the locals by
    // reference, so it must run before this function returns.
    CRenderer* const renderer = fRenderer;
    return renderer->RunDropCommand(GetSlatePlace().origin, false, [&] {
        if (provider)
            return CDropNewSequenceWithSound(renderer, drag, player);
        return CDropTrackParts(renderer, drag, player, copying);
    });
}
