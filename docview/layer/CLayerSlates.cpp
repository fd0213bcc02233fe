/*
 * Keeps a layer of slates in step with the document tree, one for each player and one for each
 * sequence that has children. Command notices arrive in ListenToGandler, which matches slates to
 * objects, restores a saved stacking order, and places and reveals new slates. Watcher ticks drive
 * the sound loading refresh, the slates out of sight and the release of content long unseen.
 * Touches and slate messages drive the rubber band and the joint move of selected slates, both
 * through the renderer's tree selector. Cached values such as the slates' box and the grid step
 * stay in use until something marks them stale.
 */
#include "docview/layer/CLayerSlates.h"

#include "audio/providers/QVProviderMgr.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CDropCommands.h"
#include "docview/layer/CSlate.h"
#include "docview/layer/CSlateFollow.h"
#include "docview/layer/CSlatePlacement.h"
#include "widgets/geometry/LViewLayerPlace.h"
#include "docview/panels/CMainPanel.h"
#include "engine/documents/QVDocument.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/values/AKStamps.h"
#include "foundation/values/AKValueTyped.h"
#include "graphics/geometry/AGGeometry.h"
#include "graphics/geometry/AGRectRotated.h"
#include "graphics/gl/AGLContext.h"
#include "tree/nodes/AKNode.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/renderer/LRendConstraints.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

// The layer's place and stacking order are saved under these names, so a changed name would no
// longer find what existing documents hold.
char const* const kCLayerSettingsKey = "Layer";
char const* const kCLayerKeyOrder = "Order";

namespace {

constexpr AGPoint kLayerDefaultCentre = {50000.0, 50000.0};

// The preference is read once and then kept, since the grid is drawn often. A new value in the
// preferences shows only after ForgetGridStep has cleared the flag.
bool sGridStepRead = false;
double sGridStep = 0.0;

double GridStep()
{
    if (!sGridStepRead) {
        sGridStep = QVPrefs::sShared.GetGuiBackgroundGridStep();
        sGridStepRead = true;
    }
    return sGridStep;
}

AGRect Normalised(AGRect const& r)
{
    // The band can be dragged past its fixed corner, which swaps its edges: {80, 120, 60, 140}
    // becomes {60, 120, 80, 140}.
    return AGRect{std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
}

bool HasChildren(QVObjectPoolable const* object)
{
    // A null object, or one without a node, counts as having no children.
    AKNode const* node = object != nullptr ? object->GetNodeOwner() : nullptr;
    return node != nullptr && node->CountChildren() > 0;
}

// Matches the slates against the objects by node ID. The surviving slates
// keep their order; removed ones are deleted (last first) after their places
// were collected; new ones are made by `make`. Answers whether anything
// changed.
template <class Slate, class Make>
bool Synchronize(ATArray<Slate*>* slates, QVObjectPoolableArray const& objects, bool skipEmpty, Make make,
                 ATArray<LGeoPlace>* removedPlaces, std::vector<CSlateObject*>* created)
{
    // Matched entries are set to null in this copy, so what is left at the end are the slates
    // whose object is gone. With slates A, B, C and objects A, C, D, the kept ones are A and C, B
    // is removed and D gets a new slate.
    std::vector<Slate*> candidates(slates->begin(), slates->end());
    std::vector<Slate*> kept;
    std::vector<QVObjectPoolable*> fresh;
    size_t start = 0;
    for (QVObjectPoolable* object : objects) {
        if (object == nullptr || (skipEmpty && !HasChildren(object)))
            continue;
        AKNodeID const id = object->GetID();
        Slate* found = nullptr;
        // The search starts just after the last match, so a list in unchanged order is matched at
        // the first try for each object, not by a full scan. The modulo wraps round to slates that
        // moved forward. An object whose ID is not above 0 matches nothing and gets a new slate.
        for (size_t k = 0; k < candidates.size() && id > 0; ++k) {
            size_t const i = (start + k) % candidates.size();
            if (candidates[i] != nullptr && candidates[i]->GetObjectID() == id) {
                found = candidates[i];
                candidates[i] = nullptr;
                start = i + 1;
                break;
            }
        }
        if (found != nullptr)
            kept.push_back(found);
        else
            fresh.push_back(object);
    }
    // Compared before the array is rebuilt below, since afterwards the old order is lost. A
    // smaller count already means a change, and it also keeps the loop's index within both lists.
    bool orderChanged = kept.size() != slates->Count();
    for (size_t i = 0; i < kept.size() && !orderChanged; ++i)
        orderChanged = (*slates)[static_cast<unsigned int>(i)] != kept[i];
    bool removedAny = false;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        if (*it == nullptr)
            continue;
        // The place must be read before the delete; the caller uses it to animate the slate's
        // disappearance.
        removedPlaces->Push((*it)->GetSlatePlace());
        delete *it;
        removedAny = true;
    }
    // Until this point the array still holds pointers to deleted slates, so nothing between the
    // deletes and here may walk it. Kept slates go back in the order of the objects, and the new
    // ones follow.
    slates->Clear();
    for (Slate* slate : kept)
        slates->Push(slate);
    for (QVObjectPoolable* object : fresh) {
        Slate* const slate = make(object);
        slates->Push(slate);
        created->push_back(slate);
    }
    return !fresh.empty() || removedAny || orderChanged;
}

}  // namespace

// The parent must not be null. With a renderer that is not a CRenderer, fRenderer and fSelector
// are null, and the methods that use them test for that. The null stamps of players and sequences
// make the first synchronisation run.
CLayerSlates::CLayerSlates(CMainPanel* parent)
    : LLayerSlates(parent, 1), LWatcher(0.0), fRenderer(dynamic_cast<CRenderer*>(parent->GetRenderer())),
      fSelector(fRenderer != nullptr ? &fRenderer->GetTreeSelector() : nullptr), fPlayersStamp(kAKNullStampSync),
      fSequencesStamp(kAKNullStampSync), fLoadingStamp(QVProviderMgr::sShared.GetLoadStamp())
{
    // The loading stamp starts at the sounds' present state: the tiles drawn
    // first already show it, and only a later load needs them again.
    SetTooltipID(kCLayerTooltipID);
    // Being its own delegate sends the layer's own taps and gestures to ListenToNotifier, which
    // tells them from slate messages by the sender.
    SetDelegateSelf(true);
    if (fRenderer != nullptr)
        fRenderer->SetLayers(&fAnswers);
}

// The layer lives as long as its renderer, which deletes it last (from its
// widget base, when the document renderer is gone already): the installed
// answers are never asked after this.
CLayerSlates::~CLayerSlates() = default;

// True also proves that fSelector is not null; the band and the joint move rely on this.
bool CLayerSlates::IsSelecting() const { return fSelector != nullptr && fSelector->GetTreeSelectMode() != 0; }

bool CLayerSlates::SelectionIsExclusiveSequence() const
{
    if (fSelector == nullptr || fRenderer == nullptr || !fSelector->IsUniqueSequenceSelected())
        return false;
    // The first object exists because a unique selected sequence was checked just above.
    AKObject const* const sequence = fSelector->GetCurrentTreeSel().GetObjects()[0];
    return static_cast<int>(sequence->GetID()) == fRenderer->GetConstraints().GetExclusiveSlateID();
}

// --- Tree ---

void CLayerSlates::SetupNewSlates(std::vector<CSlateObject*> const& created, size_t first)
{
    LRenderer* const renderer = GetRenderer();
    // Players and sequences share one list of created slates, so `first` skips those set up
    // already: after two new players, the sequences begin at 2.
    for (size_t i = first; i < created.size(); ++i) {
        CSlateObject* const slate = created[i];
        slate->SetDelegate(this);
        // In exclusive mode one slate has the view to itself, so a slate made meanwhile is hidden
        // unless it is that one.
        if (renderer != nullptr && renderer->GetConstraints().GetMasterMode() == kLMasterModeExclusive &&
            renderer->GetConstraints().GetExclusiveSlateID() != slate->GetUserID())
            slate->DoAnimatedSlateShowHide(false);
    }
}

QVTreeHandler* CLayerSlates::TreeHandler() const
{
    return fRenderer != nullptr ? QVTreeHandlerOfDocument(fRenderer->GetDocument()) : nullptr;
}

bool CLayerSlates::SynchronizePlayers(ATArray<LGeoPlace>* removed, std::vector<CSlateObject*>* created)
{
    QVTreeHandler* const handler = TreeHandler();
    if (handler == nullptr)
        return false;
    unsigned int const stamp = handler->GetFolderCursorStamp();
    // An unchanged folder stamp means the same players, and the matching is skipped.
    if (stamp == fPlayersStamp)
        return false;
    fPlayersStamp = stamp;
    size_t const first = created->size();
    // Players get a slate whether or not they have children, hence the false; sequences pass true.
    bool const changed = Synchronize(
        &fPlayerSlates, handler->GetFLPlayers(), false,
        [this](QVObjectPoolable* object) { return new CSlateCursor(this, static_cast<QVObjectPlayable*>(object)); },
        removed, created);
    SetupNewSlates(*created, first);
    return changed;
}

bool CLayerSlates::SynchronizeSequences(ATArray<LGeoPlace>* removed, std::vector<CSlateObject*>* created)
{
    QVTreeHandler* const handler = TreeHandler();
    if (handler == nullptr)
        return false;
    // The folder's stamp follows its own children only: a sequence that got
    // its first child or lost its last one is found by comparing which
    // sequences have children with the slates there are.
    unsigned int const stamp = handler->GetFolderSequenceStamp();
    // The stamp is tested first, so the walk over the sequences runs only when the stamp alone
    // cannot show a change.
    if (stamp == fSequencesStamp && !SequencesWithChildrenDiffer(handler->GetFLSequences()))
        return false;
    fSequencesStamp = stamp;
    size_t const first = created->size();
    bool const changed = Synchronize(
        &fSequenceSlates, handler->GetFLSequences(), true,
        [this](QVObjectPoolable* object) { return new CSlateSequence(this, static_cast<QVObjectSequence*>(object)); },
        removed, created);
    SetupNewSlates(*created, first);
    return changed;
}

bool CLayerSlates::SequencesWithChildrenDiffer(QVObjectPoolableArray const& sequences) const
{
    // `count` is the number of sequences with children met so far, and also the slate expected for
    // the next one. With slates for A and C and a folder of A, B, C, an empty B is skipped and
    // nothing differs; once B has a child it meets C's slate and the answer is true. The last line
    // catches slates left over at the end.
    unsigned int count = 0;
    for (QVObjectPoolable* sequence : sequences) {
        if (sequence == nullptr || !HasChildren(sequence))
            continue;
        if (count >= fSequenceSlates.Count() || fSequenceSlates[count]->GetObject() != sequence)
            return true;
        ++count;
    }
    return count != fSequenceSlates.Count();
}

bool CLayerSlates::MakeSlatesAhead(unsigned int most, double* fraction)
{
    *fraction = 1.0;
    QVTreeHandler* const handler = TreeHandler();
    // A start with sequence slates already there has nothing to prepare. Later calls pass this
    // test because fAheadAt is then above 0.
    if (handler == nullptr || (fAheadAt == 0 && !fSequenceSlates.IsEmpty()))
        return true;
    std::vector<CSlateObject*> created;
    if (fAheadAt == 0) {
        // The players' slates first, as the full refresh makes them: the
        // stacking order is the same.
        ATArray<LGeoPlace> removed;
        SynchronizePlayers(&removed, &created);
        fMadeAhead = true;
    }
    QVObjectPoolableArray const& sequences = handler->GetFLSequences();
    size_t const first = created.size();
    // Only slates made count against `most`; empty sequences are passed over for free. With ten
    // filled sequences and a limit of 4, the calls stop at 0.4 and 0.8 and the third one finishes.
    // A limit of 0 would make no progress.
    for (; fAheadAt < sequences.Count() && most > 0; ++fAheadAt) {
        QVObjectPoolable* const object = sequences[static_cast<unsigned int>(fAheadAt)];
        if (object == nullptr || !HasChildren(object))
            continue;
        CSlateSequence* const slate = new CSlateSequence(this, static_cast<QVObjectSequence*>(object));
        fSequenceSlates.Push(slate);
        created.push_back(slate);
        --most;
    }
    SetupNewSlates(created, first);
    // ListenToGandler would find these slates already matching and see no change; the flag makes
    // it order them and renew the box all the same.
    fMadeAhead = true;
    if (fAheadAt < sequences.Count()) {
        *fraction = static_cast<double>(fAheadAt) / static_cast<double>(sequences.Count());
        return false;
    }
    return true;
}

void CLayerSlates::ListenToGandler(AKTreeActionParam const& param)
{
    unsigned int const structural = kAKTreeActionCreated | kAKTreeActionDeleted | kAKTreeActionLinked;
    // An ID of -1 stands for a general refresh rather than one command. It synchronises whatever
    // the result flags say, while a command must have created, deleted or linked something.
    bool const general = param.GetCommandID() == -1;
    if (!general && (param.GetResultFlags() & structural) == 0)
        return;
    ATArray<LGeoPlace> removed;
    std::vector<CSlateObject*> created;
    // Players come before sequences, which settles the stacking of new slates. In the next
    // statement the call stands first in the condition, so that a change among the players cannot
    // short-circuit it away.
    bool changed = SynchronizePlayers(&removed, &created);
    // Sequence slates build their content when seen, whether a document
    // opened, a command made them or the history brought them back; a
    // command's new slates are revealed at once. Those made ahead are kept,
    // and ordered here.
    changed = SynchronizeSequences(&removed, &created) || changed || fMadeAhead;
    fMadeAhead = false;
    // The next run of MakeSlatesAhead starts from the first sequence again.
    fAheadAt = 0;
    // The sleeping slates are looked over again: some may be gone.
    fUnseenMoving.clear();
    // fUnseenMoving holds bare pointers, and the synchronisation above may have deleted their
    // slates. With the stamp reset, the next UpdateUnseenSlates builds the list anew.
    fUnseenStateStamp = kAKNullStampSync;
    if (changed) {
        // A saved order waits for a general refresh, when the document's slates exist, and is used
        // once; a command before that leaves it pending.
        if (general && !fPendingOrder.IsEmpty()) {
            ApplySlatesOrder(fPendingOrder);
            fPendingOrder.Clear();
        }
        UpdateSlatesOrder();
        MarkSlatesBox();
    }
    // Placing, revealing and the removal animation belong to what a command made or took away, so
    // a general refresh ends here.
    if (general)
        return;
    // Placed before the overlap test below, which needs the slates' final frames.
    fPlacement.PlaceNewSlates(created);
    // Only the new slates in view flash: thousands brought back by the
    // history, most of them out of sight, would each run an animation.
    AGRect const viewed = AGRectRotatedGetBoundsBox(GetCurrentViewedBounds(), GetLayerPlace().rotation);
    for (CSlateObject* slate : created)
        if (AGGeometry::AreRectsOverlapping(CSlatePlacement::FrameOf(*slate), viewed))
            slate->DoAnimatedRevealPanel();
    // The slates themselves are gone by now; the animation works from their collected places.
    if (!removed.IsEmpty())
        fDestroyer.StartOrContinue(removed);
}

AKStringArray CLayerSlates::GetSlatesOrder() const
{
    AKStringArray order;
    for (unsigned int i = 0; i < GetSlateCount(); ++i) {
        LSlate const* slate = GetSlate(i);
        // The index is the slate's rank in its own array, not a node ID. A cast to the wrong kind
        // gives null, which is not found, so at most one of the two searches succeeds. If the
        // second player lies behind the first sequence, the order reads "P1", "S0".
        unsigned int const player =
            fPlayerSlates.FindItemIndex(dynamic_cast<CSlateCursor*>(const_cast<LSlate*>(slate)));
        unsigned int const sequence =
            fSequenceSlates.FindItemIndex(dynamic_cast<CSlateSequence*>(const_cast<LSlate*>(slate)));
        if (player != ATArray<CSlateCursor*>::kNotFound)
            order.Push(AKString("P" + std::to_string(player)));
        else if (sequence != ATArray<CSlateSequence*>::kNotFound)
            order.Push(AKString("S" + std::to_string(sequence)));
    }
    return order;
}

// Slates named in the order go behind the others, in that order; the others
// (made since, or a document that kept no order) keep theirs, in front.
void CLayerSlates::ApplySlatesOrder(AKStringArray const& order)
{
    // Collects the named slates first, from back to front, so that unusable names drop out before
    // the children are touched.
    std::vector<LPanel*> named;
    for (AKString const& name : order) {
        std::string const text = name.StdString();
        // Accepts P or S followed by one to nine digits. The length limit keeps std::stoul from
        // overflowing, as 999999999 fits even a 32-bit unsigned long; "P", "X3" and "P1a" are
        // skipped.
        if (text.size() < 2 || (text[0] != 'P' && text[0] != 'S') ||
            text.find_first_not_of("0123456789", 1) != std::string::npos || text.size() > 10)
            continue;
        unsigned long const rank = std::stoul(text.substr(1));
        LPanel* slate = nullptr;
        if (text[0] == 'P' && rank < fPlayerSlates.Count())
            slate = fPlayerSlates[static_cast<unsigned int>(rank)];
        else if (text[0] == 'S' && rank < fSequenceSlates.Count())
            slate = fSequenceSlates[static_cast<unsigned int>(rank)];
        // A slate named twice keeps its first position, since the new order must hold each child
        // once.
        if (slate != nullptr && std::find(named.begin(), named.end(), slate) == named.end())
            named.push_back(slate);
    }
    if (named.empty())
        return;
    ATArray<LPanel*> sorted;
    for (LPanel* slate : named)
        sorted.Push(slate);
    // All children go into the new order, not only the slates: with children P0, S0, S1 and the
    // names S1, P0, the result is S1, P0, S0.
    for (LPanel* child : GetChildren()) {
        if (std::find(named.begin(), named.end(), child) == named.end())
            sorted.Push(child);
    }
    SetChildrenOrder(sorted);
}

AGRect CLayerSlates::GetCurrentSlatesBox() const
{
    // Computed on demand and kept until MarkSlatesBox makes it stale, so whatever changes a
    // slate's frame or visibility has to call that.
    if (fSlatesBoxValid)
        return fSlatesBox;
    AGRect box = kAGNullRect;
    bool any = false;
    for (unsigned int i = 0; i < GetSlateCount(); ++i) {
        LSlate const* slate = GetSlate(i);
        if (slate == nullptr || !slate->IsVisible())
            continue;
        AGRect const r = slate->GetFrameInParent();
        // Frames without width or height are left out, as they would stretch the box to a point
        // where nothing is seen.
        if (r.x2 <= r.x1 || r.y2 <= r.y1)
            continue;
        // The first frame is taken as it is, so the null rectangle never joins the union: {0, 0,
        // 10, 10} and {20, -5, 30, 5} give {0, -5, 30, 10}. With no visible slate the result stays
        // the null rectangle.
        box =
            any ? AGRect{std::min(box.x1, r.x1), std::min(box.y1, r.y1), std::max(box.x2, r.x2), std::max(box.y2, r.y2)}
                : r;
        any = true;
    }
    fSlatesBox = box;
    fSlatesBoxValid = true;
    return fSlatesBox;
}

// --- Settings ---

void CLayerSlates::ApplyUserSettingsToPanel()
{
    if (fRenderer == nullptr)
        return;
    AKDictionary const settings = fRenderer->GetUserSettings(AKString(kCLayerSettingsKey));
    // The default centre, a zoom of 1 and no rotation are handed over for a document without a
    // saved place.
    LViewLayerPlace const place = LViewLayerPlaceFromSettings(settings, LViewLayerPlace{kLayerDefaultCentre, 1.0, 0.0});
    SetLayerCenter(place.centre);
    SetLayerZoomCoeff(place.zoom);
    SetLayerRotation(place.rotation);
    // The slates are made after the settings are applied, when the
    // document opens: their order waits for them.
    fPendingOrder.Clear();
    AKValueGetasAKStringArray(settings.GetValue(AKString(kCLayerKeyOrder)), &fPendingOrder);
    // When slates exist already, the order is applied now and then cleared, so that a later
    // general refresh does not undo the user's restacking.
    if (GetSlateCount() > 0 && !fPendingOrder.IsEmpty()) {
        ApplySlatesOrder(fPendingOrder);
        UpdateSlatesOrder();
        fPendingOrder.Clear();
    }
}

void CLayerSlates::GrabUserSettingsFromPanel() const
{
    if (fRenderer == nullptr)
        return;
    LGeoPlace const& place = GetLayerPlace();
    // The layer's anchor is stored as the centre, the value ApplyUserSettingsToPanel gives back to
    // SetLayerCenter; the two methods must stay mirror images.
    AKDictionary settings = LViewLayerPlaceToSettings(LViewLayerPlace{place.anchor, place.zoom, place.rotation});
    settings.SetValue(AKString(kCLayerKeyOrder), AKValueSetasAKStringArray(GetSlatesOrder()));
    fRenderer->SetUserSettings(AKString(kCLayerSettingsKey), settings, false);
}

// --- Renderer's questions ---

bool CLayerSlates::DoAnimatedRevealSlate(AKNodeID id) { return DoAnimatedGotoAndRevealPanel(static_cast<int>(id)); }

// Null when the sequence has no slate, which is also the case while it has no children. Callers
// must test for it.
CSlateSequence* CLayerSlates::FindSequenceSlate(AKNodeID id) const
{
    for (CSlateSequence* slate : fSequenceSlates) {
        if (slate->GetObjectID() == id)
            return slate;
    }
    return nullptr;
}

double CLayerSlates::GetCurrentViewedDuration(AKNodeID id) const
{
    CSlateSequence const* slate = FindSequenceSlate(id);
    // Without a slate nothing is in view, and the duration is 0.
    if (slate == nullptr)
        return 0.0;
    AKTimeIntv const page = slate->GetCurrentViewedTimeInterval();
    return page.end - page.beg;
}

bool CLayerSlates::IncrementInspextRubricTab(AKNodeID id, int delta)
{
    CSlateSequence* slate = FindSequenceSlate(id);
    return slate != nullptr && slate->IncrementInspextRubricTab(delta);
}

// The renderer holds these answers through SetLayers and asks its questions here; each call goes
// straight to the layer.
AGPoint CLayerSlatesAnswers::GetLayerCenter() const { return fLayer->GetLayerCenter(); }
void CLayerSlatesAnswers::DoAnimatedZoomDefault() { fLayer->DoAnimatedZoomDefault(); }
void CLayerSlatesAnswers::DoAnimatedZoomIn() { fLayer->DoAnimatedZoomIn(); }
void CLayerSlatesAnswers::DoAnimatedZoomOut() { fLayer->DoAnimatedZoomOut(); }
bool CLayerSlatesAnswers::DoAnimatedRevealPanel(AKNodeID id) { return fLayer->DoAnimatedRevealSlate(id); }
LSlate* CLayerSlatesAnswers::FindSequenceSlate(AKNodeID id) const { return fLayer->FindSequenceSlate(id); }
double CLayerSlatesAnswers::GetCurrentViewedDuration(AKNodeID id) const { return fLayer->GetCurrentViewedDuration(id); }
bool CLayerSlatesAnswers::IncrementInspextRubricTab(AKNodeID id, int delta)
{
    return fLayer->IncrementInspextRubricTab(id, delta);
}

// --- Messages ---

void CLayerSlates::ListenToRenderer(LMessage const* message)
{
    if (message->code == kLRendMasterExclusiveBegan) {
        // The sequence locked to fit stays selected (the lock is undone
        // through it); anything else selected is hidden now.
        if (fSelector != nullptr && !SelectionIsExclusiveSequence())
            fSelector->DoDeselect(false);
        // The focused player is dropped in either case, even when the sequence stays selected.
        if (fRenderer != nullptr)
            fRenderer->SetFocusedPlayerID(kAKNullNodeID);
    } else if (message->code == kLRendMasterLockBegan) {
        // Unlike the exclusive mode, the lock makes no exception: any selection goes.
        if (fSelector != nullptr)
            fSelector->DoDeselect(false);
    }
    // Passed on last, so the base class reacts to the mode when the selection is already settled.
    LLayerSlates::ListenToRenderer(message);
}

void CLayerSlates::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    if (from == static_cast<LNotifier*>(this)) {
        switch (message->code) {
        case kLLayerTap:
            // A tap on the empty layer clears both the selection and the focused player.
            if (fSelector != nullptr)
                fSelector->DoDeselectAuto();
            if (fRenderer != nullptr)
                fRenderer->SetFocusedPlayerID(kAKNullNodeID);
            break;
        case kLLayerLongPress:
            if (IsSelecting()) {
                AGPoint const p{message->x, message->y};
                fBandActive = true;
                // The band starts as a 20 by 20 square: x1 and y1 stay fixed while x2 and y2
                // follow the pointer. From a press at (100, 100) it is {80, 120, 100, 100}; a drag
                // to (160, 40) makes it span {80, 40, 160, 120}.
                fBandCurrent = AGRect{p.x - 20.0, p.y + 20.0, p.x, p.y};
                fBandPrevious = fBandCurrent;
                fSelector->DoDeselectAuto();
                SetShouldRefresh();
            }
            break;
        case kLLayerPanFinish:
        case kLLayerGotoFinish:
        case kLLayerRotateFinish:
        case kLLayerZoomFinish:
            // The layer's place is saved with the document, so a finished gesture counts as a
            // change to it. The steps in between do not.
            SetDocumentModified(1);
            break;
        default:
            break;
        }
        return;
    }
    // Beyond this point the messages are those of slates; other senders are ignored.
    if (dynamic_cast<LSlate*>(from) == nullptr)
        return;
    switch (message->code) {
    case kLSlateMoveStep:
        // For a move step, the message's x and y are the distance moved since the last step, not a
        // position.
        MoveSelectedWith(static_cast<LSlate*>(static_cast<LPanel*>(dynamic_cast<LSlate*>(from))),
                         AGPoint{message->x, message->y});
        MarkSlatesBox();
        break;
    case kLSlateMoveFinish:
    case kLSlateResizeFinish:
    case kLSlateScaleFinish:
    case kLSlateHideFinish:
    case kLSlateShowStart:
    case kLSlateResizeStep:
    case kLSlateScaleStep:
        // These messages change a slate's frame or its visibility, on which the box depends. The
        // box is only marked here and computed again when next asked for.
        MarkSlatesBox();
        break;
    default:
        break;
    }
}

void CLayerSlates::MoveSelectedWith(LSlate* moved, AGPoint const& delta)
{
    auto* object = dynamic_cast<CSlateObject*>(moved);
    // The other slates follow only in selection mode and only when the dragged one is itself
    // selected; dragging an unselected slate moves it alone.
    if (object == nullptr || !IsSelecting() || (delta.x == 0.0 && delta.y == 0.0))
        return;
    if (object->GetObject() == nullptr || !fSelector->LowIsObjectSelected(object->GetObject(), false))
        return;
    auto follow = [&](CSlateObject* slate) {
        // The dragged slate has made this step already, so it is skipped, or it would move twice.
        if (slate == object || slate->GetObject() == nullptr ||
            !fSelector->LowIsObjectSelected(slate->GetObject(), false))
            return;
        AGPoint const origin = slate->GetSlatePlace().origin;
        slate->SetSlateOrigin(AGPoint{origin.x + delta.x, origin.y + delta.y});
    };
    for (CSlateCursor* slate : fPlayerSlates)
        follow(slate);
    for (CSlateSequence* slate : fSequenceSlates)
        follow(slate);
}

void CLayerSlates::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    // An animation taken by the highlight or the destroyer needs only a redraw; others belong to
    // the base class.
    if (fDragHilite.Animate(animation, message) || fDestroyer.Animate(animation, message)) {
        SetShouldRefresh();
        return;
    }
    LLayerSlates::ListenToAnimation(animation, message);
}

// --- Rubber band ---

void CLayerSlates::RetestSlate(CSlateObject* slate, AGRect const& previous, AGRect const& current)
{
    LGeoPlace const& place = slate->GetSlatePlace();
    // The slate's frame before rotation: the anchor, scaled by the zoom, reaches equally far to
    // both sides of the origin. Origin (100, 100), anchor (30, 20) and zoom 2 give {40, 60, 160,
    // 140}.
    AGRect const frame{place.origin.x - place.anchor.x * place.zoom, place.origin.y - place.anchor.y * place.zoom,
                       place.origin.x + place.anchor.x * place.zoom, place.origin.y + place.anchor.y * place.zoom};
    AGRect const box = slate->GetFrameInParent();
    auto inside = [&](AGRect const& band) {
        // The cheap test of bounding boxes comes first and rules out most slates. The rotated test
        // then decides, since the box of a turned slate has empty corners that the band may touch.
        return AGGeometry::AreRectsOverlapping(box, band) && AGRectRotatedIsSect(frame, place.rotation, band, 0.0);
    };
    // Acts only when the slate passes into or out of the band. A slate that stays inside during
    // many drag steps is therefore not selected anew at each one.
    if (inside(previous) != inside(current) && IsSelecting() && slate->GetObject() != nullptr)
        fSelector->LowDoObjectSelect(slate->GetObject(), false, 2);
}

void CLayerSlates::RetestBand(AGRect const& previous, AGRect const& current)
{
    AGRect const a = Normalised(previous);
    AGRect const b = Normalised(current);
    // A drag event that leaves the band as it was costs no test of the slates.
    if (a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2)
        return;
    for (CSlateCursor* slate : fPlayerSlates)
        RetestSlate(slate, a, b);
    for (CSlateSequence* slate : fSequenceSlates)
        RetestSlate(slate, a, b);
}

void CLayerSlates::DoTouchEventSelf(LTouchEvent const& event)
{
    // While the band is active its touches do not reach the base class, so the layer does not take
    // the same drag as a gesture of its own.
    if (!fBandActive) {
        LLayerSlates::DoTouchEventSelf(event);
        return;
    }
    switch (event.state) {
    case kLTouchDrag:
        fBandCurrent.x2 = event.localPosition.x;
        fBandCurrent.y2 = event.localPosition.y;
        // Must come before fBandPrevious is overwritten, because the selection follows from the
        // difference between the two bands.
        RetestBand(fBandPrevious, fBandCurrent);
        fBandPrevious = fBandCurrent;
        SetShouldRefresh();
        break;
    case kLTouchUp:
    case kLTouchAbort:
        // Release and abort end the band alike; the selection made so far is kept in both cases.
        fBandActive = false;
        fBandPrevious = kAGNullRect;
        fBandCurrent = kAGNullRect;
        SetShouldRefresh();
        break;
    default:
        break;
    }
}

unsigned int CLayerSlates::CountBuiltSequenceSlates() const
{
    unsigned int built = 0;
    // Content is built when a slate is first seen, so this count can be well below the number of
    // slates.
    for (CSlateSequence const* slate : fSequenceSlates)
        built += slate->IsSlateContentBuilt() ? 1 : 0;
    return built;
}

// --- Loading ---

void CLayerSlates::ListenToWatcher(LScheduleEvent const& event)
{
    QVProviderMgr const& providers = QVProviderMgr::sShared;
    UpdateLoadingRefresh(providers.GetLoadStamp(), providers.GetLoadingCount() != 0, event.time);
    UpdateUnseenSlates(QVObjectPlayable::GetAnyStateStamp());
    // The sweep goes through all the sequence slates, so it runs once per release period rather
    // than at every tick.
    if (event.time >= fNextReleaseSweep) {
        fNextReleaseSweep = event.time + kCLayerReleasePeriod;
        for (CSlateSequence* slate : fSequenceSlates)
            slate->ReleaseContentIfLongUnseen();
    }
}

unsigned int CLayerSlates::UpdateUnseenSlates(unsigned int anyStateStamp)
{
    // A slate that fell asleep while its player moves is found too.
    unsigned int const generation = LWatcher::GetSleepGeneration();
    // The list of slates to step is rebuilt only when some player's state or some watcher's sleep
    // has changed; on other ticks the old list is used, and the cost depends on its length alone.
    if (anyStateStamp != fUnseenStateStamp || generation != fUnseenSleepGeneration) {
        fUnseenStateStamp = anyStateStamp;
        fUnseenSleepGeneration = generation;
        fUnseenMoving.clear();
        // A stopped player moves the page only when following does not
        // wait for play.
        bool const stoppedFollows = !QVPrefs::sShared.GetPlayerFollowOnlyWhenPlay();
        for (CSlateSequence* slate : fSequenceSlates) {
            // Slates that are awake are passed over, as they run their own frames.
            QVObjectSequence const* const sequence = slate->IsWatcherAsleep() ? slate->GetSequence() : nullptr;
            QVObjectPlayable const* const player = sequence != nullptr ? sequence->GetPlayableFollow(nullptr) : nullptr;
            // Worth stepping when a stopped player may move the page too, when a zoom that follows
            // was requested, or when the player is moving.
            if (player != nullptr && (stoppedFollows || slate->IsFollowZoomRequested() || CSlateFollowIsMoving(player)))
                fUnseenMoving.push_back(slate);
        }
    }
    unsigned int stepped = 0;
    for (size_t i = 0; i < fUnseenMoving.size();) {
        CSlateSequence* const slate = fUnseenMoving[i];
        // A slate that has woken since is dropped without a frame here, so it is not stepped
        // twice.
        bool const goOn = slate->IsWatcherAsleep() && slate->DoUnseenFrame();
        ++stepped;
        if (goOn) {
            ++i;
        } else {
            // The last entry fills the gap and the index stays, so the moved slate still gets its
            // turn in this pass: from A, B, C, dropping B leaves A, C and goes on with C. The
            // order of the list does not matter.
            fUnseenMoving[i] = fUnseenMoving.back();
            fUnseenMoving.pop_back();
        }
    }
    return stepped;
}

bool CLayerSlates::UpdateLoadingRefresh(unsigned int loadStamp, bool loading, double now)
{
    // The same stamp means that no sound has loaded since the last look.
    if (loadStamp == fLoadingStamp)
        return false;
    fLoadingStamp = loadStamp;
    if (loading) {
        // While sounds are still loading, refreshes are spaced by the period. A change seen when
        // nothing loads any more skips this wait, so the finished state is drawn at once.
        if (now < fNextLoadingRefresh)
            return false;
        fNextLoadingRefresh = now + kCLayerLoadingRefreshPeriod;
    }
    for (CSlateSequence* slate : fSequenceSlates)
        slate->UpdateWhileLoadingProviders(!loading);
    return true;
}

// --- Drops ---

bool CLayerSlates::ListenToDragSource(LPanel*, LDragMode mode, bool copying, AGPoint const& point,
                                      LDragSource const& drag, AKString& hint)
{
    AKString const& type = drag.GetType();
    // Sorts the drag into one of five kinds. The hint is set for every mode, so it is there while
    // the pointer still moves; an unknown type is refused before the highlight is touched.
    bool const object = type == AKString(kLDragSourceTypeObjectCursor) ||
                        type == AKString(kLDragSourceTypeObjectAtomic) || type == AKString(kLDragSourceTypeObjectTrack);
    bool const part = type == AKString(kLDragSourceTypeTrackPart);
    bool const model = type == AKString(kLDragSourceTypeCursorModel);
    bool const provider = type == AKString(kLDragSourceTypeProvider);
    bool const files = type == AKString(kLDragSourceTypeSystemFiles);
    if (object)
        hint = copying ? AKString("Copy") : AKString("Move");
    else if (part)
        hint = copying ? AKString("Copy") : AKString("Extract");
    else if (model || provider)
        hint = AKString("Add");
    else if (files)
        hint = AKString("Load");
    else
        return false;

    switch (mode) {
    case kLDragEnter:
        // Entering again while the highlight runs does not restart its animation.
        if (!fDragHilite.IsRunning())
            fDragHilite.Start();
        SetShouldRefresh();
        return false;
    case kLDragLeave:
        fDragHilite.Stop();
        SetShouldRefresh();
        return false;
    case kLDragDrop:
        break;
    default:
        return false;
    }
    // Stopped before the checks below, so the highlight ends even when the drop is refused.
    fDragHilite.Stop();
    SetShouldRefresh();
    if (fRenderer == nullptr)
        return false;
    CRenderer* const renderer = fRenderer;
    if (object) {
        // The object may have been deleted during the drag, and then the drop is refused before
        // RunDropCommand is entered.
        if (LDragSourceExtractParameterObject(drag, renderer->GetDocument()->GetTree()) == nullptr)
            return false;
        // The null target stands for the empty layer; drops on it never cluster.
        return renderer->RunDropCommand(point, false,
                                        [&] { return CDropAssociateObject(renderer, drag, nullptr, false, copying); });
    }
    // A new sequence hangs right of the pointer, its left edge just left
    // of it, whatever the slate's size and scale.
    return renderer->RunDropCommand(point, true, [&] {
        // The kind was settled above, so what remains after these three tests is a drop of system
        // files.
        if (part)
            return CDropTrackParts(renderer, drag, nullptr, copying);
        if (model)
            return CDropPasteModel(renderer, drag, nullptr);
        if (provider)
            return CDropNewSequenceWithSound(renderer, drag, nullptr);
        return CDropNewSequencesWithFiles(renderer, drag);
    });
}

// --- Drawing ---

void CLayerSlates::ForgetGridStep() { sGridStepRead = false; }

// Builds the grid as one continuous line, so a single DrawLines call draws it. The horizontals run
// in alternate directions from the lowest y to the highest, then the verticals from right to left.
// A box of {3, 4, 27, 18} with step 10 widens to {0, 0, 30, 20}: three horizontals and four
// verticals, 14 points.
void CLayerSlates::BuildGridPoints(AGRect const& viewed, double rotation, double step, std::vector<AGPoint>* points)
{
    points->clear();
    // Written as a negation so that NaN is refused together with zero and negative steps.
    if (!(step > 0.0) || !std::isfinite(step))
        return;
    AGRect const box = AGRectRotatedGetBoundsBox(viewed, rotation);
    // Edges are rounded outwards to multiples of the step. The grid thus covers the view and stays
    // fixed to the layer while the view moves.
    double const x1 = std::floor(box.x1 / step) * step;
    double const y1 = std::floor(box.y1 / step) * step;
    double const x2 = std::ceil(box.x2 / step) * step;
    double const y2 = std::ceil(box.y2 / step) * step;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    // The quotient is whole but for rounding errors; rounding to the nearest keeps a 2.9999 from
    // losing a line.
    long const rows = std::lround((y2 - y1) / step);
    long const columns = std::lround((x2 - x1) / step);
    // A step far smaller than the view would make millions of lines.
    if (rows < 0 || columns < 0 || rows + columns > 100000)
        return;
    points->reserve(static_cast<size_t>(2 * (rows + columns) + 10));
    bool leftToRight = true;
    for (long i = 0; i <= rows; ++i) {
        // Computed from the index rather than by adding up steps, so errors do not build up across
        // the grid.
        double const y = y1 + i * step;
        points->push_back(AGPoint{leftToRight ? x1 : x2, y});
        points->push_back(AGPoint{leftToRight ? x2 : x1, y});
        leftToRight = !leftToRight;
    }
    // The verticals start where the last horizontal ended (the top edge), so
    // the joins stay on the box's edges.
    bool bottomToTop = false;
    for (long i = 0; i <= columns; ++i) {
        // Starts at the right edge. If the last horizontal ended on the left, the join runs back
        // along that same line and adds no stray diagonal.
        double const x = x2 - i * step;
        points->push_back(AGPoint{x, bottomToTop ? y1 : y2});
        points->push_back(AGPoint{x, bottomToTop ? y2 : y1});
        bottomToTop = !bottomToTop;
    }
}

void CLayerSlates::DrawPanelSelf(AGLContext const& context) const
{
    LRenderer const* renderer = GetRenderer();
    bool const exclusive = renderer != nullptr && renderer->GetConstraints().GetMasterMode() == kLMasterModeExclusive;
    // The exclusive mode shows one slate alone, so the grid is left out even when the preference
    // asks for it.
    if (QVPrefs::sShared.GetGuiShowBackgroundGrid() && !exclusive) {
        std::vector<AGPoint> points;
        BuildGridPoints(GetCurrentViewedBounds(), GetLayerPlace().rotation, GridStep(), &points);
        if (!points.empty()) {
            AGPointArray array;
            for (AGPoint const& p : points)
                array.Push(p);
            // Pen and brush are set on a copy, since the context given is const and used again
            // below.
            AGLContext copy(context);
            copy.brush.SetStyleNone();
            copy.pen.SetStyleSolid(kCLayerGridColor, 1.0);
            copy.DrawLines(array, false);
        }
    }
    if (fDestroyer.IsRunning())
        fDestroyer.Draw(context);
    if (fDragHilite.IsRunning())
        fDragHilite.Draw(context);
}

void CLayerSlates::DrawPanelPostSelf(AGLContext const& context) const
{
    // Drawn in the later pass rather than in DrawPanelSelf, so that the slates do not cover the
    // band.
    if (!fBandActive)
        return;
    AGLContext copy(context);
    copy.brush.SetStyleNone();
    copy.pen.SetStyleSolid(kCLayerRubberBandColor, 1.0);
    // The stored band keeps its fixed corner first, whichever way it was dragged, so its edges are
    // put in order only for drawing.
    copy.DrawRect(Normalised(fBandCurrent));
}
