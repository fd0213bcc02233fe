/*
 * Shows one player as a main strip and, for a multi-player, one strip per sub kept in step with
 * the tree. The player is held by node ID and looked up at each use, so it can turn null between
 * calls. Command results reach ListenToGandler, which compares a stamp, has the strips matched to
 * the subs and then passes the new expected size on to the slate. The main strip's open/close
 * message reaches ListenToNotifier, which toggles the group. The expected size and the layout both
 * add up the strips' own wished heights, so they have to change together.
 */
#include "docview/players/CPanelCrsMain.h"

#include "docview/host/CRenderer.h"
#include "docview/layer/CSlate.h"
#include "docview/players/CPanelCrsMapController.h"
#include "docview/players/CPanelCrsPlayable.h"
#include "docview/players/CPanelCrsSubOrder.h"
#include "docview/selection/CTreeSelector.h"
#include "docview/sequence/CSequencePanelObjects.h"
#include "engine/objects/QVPlayerLink.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/values/AKStamps.h"
#include "widgets/controls/LSeparator.h"
#include "widgets/layout/LAutoResizer.h"
#include "widgets/layout/LConstrainedMultiResizer.h"

#include <algorithm>

namespace {

constexpr double kReferenceWidth = 600.0;
constexpr unsigned int kStretchedTop = kLAutoResizeLeft | kLAutoResizeRight | kLAutoResizeTop;

}  // namespace

// fSelector is built from fRenderer, so the two must stay declared in that order. Without a
// CRenderer both are null and the group counts as closed.
CPanelCrsMain::CPanelCrsMain(LPanelForSlate* parent, QVObjectPlayable* player)
    : LPanelForSlate(parent, 0), fRenderer(dynamic_cast<CRenderer*>(GetRenderer())),
      fSelector(fRenderer != nullptr ? &fRenderer->GetTreeSelector() : nullptr),
      fSlateObject(dynamic_cast<CSlateObject*>(GetSlate())), fPlayer(player),
      fIsMulti(player != nullptr && player->IsKindOfT<QVObjectCursor>()), fSubLinksStamp(kAKNullStampSync),
      fSeparator(nullptr), fMainStrip(nullptr)
{
    SetUserID(fPlayer.GetNodeID());
    fMainStrip = new CPanelCrsPlayable(this, player);
    fMainStrip->SetTitleHandleOpened(IsOpened(), false);
    fMainStrip->SetDelegate(this);
    fSeparator = new LSeparator(this, AKString("SlateCursSepMainLine"));
    SetTooltipID(kCPanelCrsMainTooltip);
    if (QVObjectCursor const* const multi = Multi()) {
        // Taking the stamp now keeps the first command that leaves the subs alone from comparing
        // the strips again.
        fSubLinksStamp = multi->PoolableStampSubLinks();
        LowSynchronizeWithSubPlayables(false);
        LowSynchronizeMapController();
    }
}

QVObjectPlayable* CPanelCrsMain::GetPlayer() const { return fPlayer.Find(); }

QVObjectCursor* CPanelCrsMain::Multi() const { return fIsMulti ? fPlayer.FindAs<QVObjectCursor>() : nullptr; }

bool CPanelCrsMain::IsOpened() const
{
    QVObjectCursor const* const multi = Multi();
    return multi != nullptr && fSelector != nullptr && fSelector->IsObjectOpened(multi);
}

bool CPanelCrsMain::DoAnimatedShowOrHideAtomics(unsigned int mode)
{
    QVObjectCursor* const multi = Multi();
    if (multi == nullptr || fSelector == nullptr)
        return false;
    if (!fSelector->LowDoObjectOpen(multi, mode))
        return false;
    // The state is read afresh, since after a toggle only the selector knows which way the flag
    // went.
    fMainStrip->SetTitleHandleOpened(IsOpened(), true);
    DoAnimatedUpdatePanelWithExpectedSize();
    // The subs it opened show over the slates it grows onto.
    if (IsOpened() && GetSlate() != nullptr)
        GetSlate()->BringToFrontByHand();
    return true;
}

bool CPanelCrsMain::DoAnimatedHiliteFollowButton() { return fMainStrip->DoAnimatedHiliteFollowButton(); }

AGSize CPanelCrsMain::GetPanelExpectedSizeSelf() const
{
    // The size can be asked for before the main strip exists; -1 in both directions states no
    // wish.
    if (fMainStrip == nullptr)
        return AGSize{-1.0, -1.0};
    AGSize const main = fMainStrip->GetPanelExpectedSize();
    if (!fIsMulti)
        return main;
    double height = main.height;
    if (IsOpened()) {
        double sum = 0.0;
        for (CPanelCrsPlayable const* strip : fSubStrips) {
            double const h = strip->GetPanelExpectedSize().height;
            // One strip without a wish voids the total: with a main strip of 50 and subs of 30 and
            // -1 the panel reports -1, not 79.
            if (h < 0.0) {
                sum = -1.0;
                break;
            }
            sum += h;
        }
        if (sum < 0.0)
            return AGSize{-1.0, -1.0};
        height += sum;
    }
    // A main strip of 50 over two opened subs of 30 gives 110, and 50 when closed. The clamp turns
    // a closed group's main strip without a wish into 0.
    return AGSize{-1.0, std::max(0.0, height)};
}

bool CPanelCrsMain::LowSynchronizeWithSubPlayables(bool animated)
{
    QVObjectCursor const* const multi = Multi();
    if (multi == nullptr)
        return false;
    QVObjectPlayableArray const& subs = *CCrsPanelSubsShown(*multi);
    std::vector<AKNodeID> stripIDs;
    stripIDs.reserve(fSubStrips.size());
    for (CPanelCrsPlayable const* strip : fSubStrips)
        stripIDs.push_back(strip->GetPlayableID());
    std::vector<AKNodeID> subIDs;
    subIDs.reserve(subs.Count());
    // A null sub still takes a slot, so that an index into the plan also fits the array of subs.
    for (unsigned int i = 0; i < subs.Count(); ++i)
        subIDs.push_back(subs[i] != nullptr ? subs[i]->GetID() : kAKNullNodeID);

    // The plan is used by index. With strips A, B, C and subs C, A, D, taken is 2, 0, -1 and
    // leftOver is 1: B is deleted, C and A are kept, and D gets a new strip.
    CPanelCrsSubOrder const plan = CPanelCrsPlanSubOrder(stripIDs, subIDs);
    if (!plan.changed)
        return false;
    // The deleted pointers stay in fSubStrips until the vector is replaced below, so until then
    // only the slots named in taken may be read.
    for (size_t k = plan.leftOver.size(); k-- > 0;)
        delete fSubStrips[plan.leftOver[k]];
    std::vector<CPanelCrsPlayable*> strips;
    strips.reserve(plan.taken.size());
    for (size_t i = 0; i < plan.taken.size(); ++i) {
        if (plan.taken[i] >= 0) {
            strips.push_back(fSubStrips[size_t(plan.taken[i])]);
            continue;
        }
        auto* strip = new CPanelCrsPlayable(this, subs[unsigned(i)]);
        if (animated)
            strip->DoAnimatedRevealPanel();
        strips.push_back(strip);
    }
    fSubStrips = std::move(strips);
    // Strips made just now would otherwise lie over the pad map.
    if (fMap != nullptr)
        fMap->BringToFront();
    ForceRefresh(false);
    return true;
}

bool CPanelCrsMain::LowSynchronizeMapController()
{
    QVObjectCursor* const multi = Multi();
    if (multi == nullptr)
        return false;
    bool const wanted = QVPrefs::sShared.GetGuiShowMultiPlayerMap();
    if (wanted && fMap == nullptr) {
        fMap = new CPanelCrsMapController(this, multi);
        fMap->SetTooltipID(kCPanelCrsMapTooltip);
        ForceRefresh(false);
        return true;
    }
    if (!wanted && fMap != nullptr) {
        delete fMap;
        // The layout and the strip update test this pointer before they use the map.
        fMap = nullptr;
        return true;
    }
    return false;
}

void CPanelCrsMain::ListenToGandler(AKTreeActionParam const& param)
{
    QVObjectCursor const* const multi = Multi();
    if (multi == nullptr)
        return;
    // Command ID -1 is the whole-document refresh. It goes on even when the stamp is equal, and it
    // is the one result that reads the map preference again.
    bool const refresh = param.GetCommandID() == -1;
    unsigned int const stamp = multi->PoolableStampSubLinks();
    if (stamp == fSubLinksStamp && !refresh)
        return;
    fSubLinksStamp = stamp;
    if (LowSynchronizeWithSubPlayables(!refresh))
        UpdateSlateOwnerWithExpectedSize();
    if (refresh)
        LowSynchronizeMapController();
    SetShouldRefresh();
}

void CPanelCrsMain::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    if (from != fMainStrip || message == nullptr || message->code != kCPanelCrsMsgOpenClose)
        return;
    // The opened flag is saved with the document.
    if (DoAnimatedShowOrHideAtomics(2))
        SetDocumentModified(1);
}

void CPanelCrsMain::ResizePanelSelf()
{
    // A layout asked for while the children are still being made waits.
    if (fMainStrip == nullptr || fSeparator == nullptr)
        return;
    AGRect const& local = GetLocalBounds();
    double const H = local.y2 - local.y1;
    // The frame has the panel's own height and a nominal width that each strip fills, so the
    // anchors stretch the strips sideways and leave their heights alone.
    LAutoResizer const resizer(AGRect{0.0, 0.0, kReferenceWidth, H}, local, kLAutoResizerHideOutside);

    // The separator parts the attached players of a sequence panel.
    resizer.SetBounds(static_cast<LPanel*>(fSeparator), 0.0, H, kReferenceWidth, 1.0, kStretchedTop);
    QVObjectPlayable const* const player = GetPlayer();
    if (player == nullptr || player->GetFLOwningSequence() == nullptr)
        fSeparator->SetVisible(false);

    // y counts upward from the bottom, so the stack starts at H and goes down. With H 110 and
    // strips of 50, 30 and 30 the lower edges are 60, 30 and 0.
    double y = H;
    double const h0 = fMainStrip->GetPanelExpectedSize().height;
    y -= h0;
    resizer.SetBounds(fMainStrip, 0.0, y, kReferenceWidth, h0, kStretchedTop);
    // Runs for a closed group too: with H 50 the first sub of 30 lands at -30, outside the panel,
    // and the resizer hides it.
    for (CPanelCrsPlayable* strip : fSubStrips) {
        double const h = strip->GetPanelExpectedSize().height;
        y -= h;
        resizer.SetBounds(strip, 0.0, y, kReferenceWidth, h, kStretchedTop);
    }
    LayoutMapController();
}

void CPanelCrsMain::LayoutMapController()
{
    if (fMap == nullptr)
        return;
    AGRect const& local = GetLocalBounds();
    // Without a slate object the panel's whole width serves as the column.
    AGRect column = local;
    if (fSlateObject != nullptr)
        column = fSlateObject->GetColumns().GetSubBlockBounds(local, 1);
    double const wb = column.x2 - column.x1;
    // Takes the constant and not the main strip's expected height, so the two have to agree or the
    // map will overlap the strip or leave a gap.
    double const top = local.y2 - kCPanelCrsMainStripHeight;
    double const a = top - local.y1;
    // A column 200 wide with 160 below the main strip gives a side of 160. With only 80 below it
    // the side is 110, which reaches under the panel's bottom, so the map is hidden; a closed
    // group ends the same way.
    double const side = std::max(kCPanelCrsMapMinSide, std::min(wb, a));
    // In a column narrower than the side, x falls to the left of it: a width of 90 and a side of
    // 110 start the square 10 before the column.
    double const x = column.x1 + (wb - side) / 2.0;
    // Laid out where it is computed, and hidden when it reaches out of the
    // panel (a group too low for a square of the smallest side).
    LAutoResizer const resizer(local, local, kLAutoResizerHideOutside);
    resizer.SetBounds(fMap,
                      AGRect{x + kCPanelCrsMapMargin, top - side + kCPanelCrsMapMargin, x + side - kCPanelCrsMapMargin,
                             top - kCPanelCrsMapMargin},
                      kLAutoResizeLeft | kLAutoResizeTop);
}
