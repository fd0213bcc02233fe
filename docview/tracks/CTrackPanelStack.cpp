/*
 * Keeps a list of track panels in step with the sequence's tracks and divides the slate's height
 * between them and the players' strips. Construction, command results and watcher events all lead
 * to SynchronizeTrackPanels, which rebuilds the list only when it differs and then asks the slate
 * to refresh. LayoutInSlate computes the track height and remembers the strips' wish;
 * LayoutTrackPanels places panels with that height, and the watcher compares that wish with the
 * current one to notice changed strips.
 */
#include "docview/tracks/CTrackPanelStack.h"

#include "docview/players/CPanelCrsPlayable.h"
#include "docview/players/CPanelSequencePlayers.h"
#include "docview/tracks/CTrackPanel.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "graphics/rulebars/AGRulebarStyle.h"

#include <algorithm>

CSlateContentTracks::CSlateContentTracks(CSlateSequence* slate, QVObjectSequence* sequence)
    : CSlateContentPlaceholder(slate), LWatcher(0.0), fSequenceSlate(slate), fSequence(sequence),
      fAmplitude(std::make_unique<LSharedScale>(
          kLScaleVertical, AGRulebarStyle(AKString("Amplitude"), AKString(""), kAGRulebarFormatDecimal, 2, 0.01, 0.0),
          nullptr))
{
    // The scale gets its range before the first panels are made, since they are handed a pointer
    // to it.
    AGInterval const range{-kCTrackAmplitudeRange, kCTrackAmplitudeRange};
    fAmplitude->SetFullInterval(range);
    fAmplitude->SetPageInterval(range);
    SynchronizeTrackPanels();
}

CSlateContentTracks::~CSlateContentTracks()
{
    for (CPanelSeqTrack* panel : fPanels)
        delete panel;
    fPanels.clear();
}

bool CSlateContentTracks::SynchronizeTrackPanels()
{
    if (fSequence == nullptr || fSequenceSlate == nullptr)
        return false;
    QVObjectTrackArray const& tracks = fSequence->GetFLSubTracks();
    // Comparing counts first keeps the indexing below in range; the loop then also catches a mere
    // change of order.
    bool same = tracks.Count() == fPanels.size();
    for (unsigned int i = 0; same && i < tracks.Count(); ++i)
        same = fPanels[i]->GetTrack() == tracks[i];
    if (same)
        return false;
    std::vector<CPanelSeqTrack*> panels;
    panels.reserve(tracks.Count());
    for (unsigned int i = 0; i < tracks.Count(); ++i) {
        CPanelSeqTrack* kept = nullptr;
        // Taken by reference so that a claimed slot can be nulled: it is then neither matched
        // twice nor deleted below. Going from tracks A, B, C to C, A, D reuses the panels of C and
        // A, makes one for D and deletes B's.
        for (CPanelSeqTrack*& panel : fPanels)
            if (panel != nullptr && panel->GetTrack() == tracks[i]) {
                kept = panel;
                panel = nullptr;
                break;
            }
        if (kept == nullptr)
            kept = new CPanelSeqTrack(this, fSequenceSlate, tracks[i], &fSequenceSlate->GetSharedScale(),
                                      fAmplitude.get());
        panels.push_back(kept);
    }
    for (CPanelSeqTrack* gone : fPanels)
        delete gone;
    // Replaced before the refresh and layout below, which must not walk the panels just deleted.
    fPanels = std::move(panels);
    // The slate lays the tracks and the strips out again.
    if (LPanel* const slate = GetParent())
        slate->ForceRefresh(false);
    LayoutTrackPanels();
    SetShouldRefresh();
    return true;
}

void CSlateContentTracks::UpdateWhileLoadingProviders(bool finished)
{
    for (CPanelSeqTrack* panel : fPanels)
        panel->UpdateWhileLoadingProviders(finished);
}

void CSlateContentTracks::ListenToChangelingParam(AKNodeID id, unsigned int parameter)
{
    for (CPanelSeqTrack* panel : fPanels)
        panel->ListenToChangelingParam(id, parameter);
}

namespace {

// The heights the strips of the players wish, together.
double StripsWish(LPanel const* strips)
{
    // Stays 0 when the strips are null or of another type, as the cast then gives null.
    double wished = 0.0;
    if (auto const* players = dynamic_cast<CPanelSequencePlayers const*>(strips))
        for (unsigned int i = 0; i < players->GetStrips().Count(); ++i)
            wished += std::max(0.0, players->GetStrips()[i]->GetPanelExpectedSize().height);
    return wished;
}

}  // namespace

void CSlateContentTracks::LayoutInSlate(LPanel* strips, AGRect const& area)
{
    double const available = std::max(0.0, area.y2 - area.y1);
    fStripsWish = StripsWish(strips);
    double const count = double(fPanels.size());
    // Negative when the strips wish more than there is; the clamp below then gives the minimum
    // height.
    double const share = count > 0.0 ? (available - fStripsWish) / count : 0.0;
    fTrackHeight = std::clamp(share, kCTrackPanelMinimumHeight, kCTrackPanelDefaultHeight);
    // With 400 available and a wish of 100, 5 tracks get 60 each and leave 100; 2 tracks stop at
    // 80 and leave 240; 20 tracks are raised to 20, fill all 400 and leave the strips nothing.
    double const height = std::min(available, fTrackHeight * count);
    SetBounds(AGRect{area.x1, area.y2 - height, area.x2, area.y2});
    // Needed even if the bounds stay the same: 5 tracks of 60 and 10 of 30 both take 300, but
    // their panels differ.
    LayoutTrackPanels();
    if (strips != nullptr)
        strips->SetBounds(AGRect{area.x1, area.y1, area.x2, area.y2 - height});
}

void CSlateContentTracks::LayoutTrackPanels()
{
    AGRect const bounds = GetLocalBounds();
    // Y runs up, so the first track starts at y2 and each next one lies lower; a panel may
    // overhang the bottom by 2 units and still show.
    double top = bounds.y2;
    for (CPanelSeqTrack* panel : fPanels) {
        panel->SetBounds(AGRect{bounds.x1, top - fTrackHeight, bounds.x2, top});
        // A track that falls out of the slate is not drawn.
        panel->SetVisible(top - fTrackHeight >= bounds.y1 - 2.0);
        top -= fTrackHeight;
    }
}

void CSlateContentTracks::ResizePanelSelf()
{
    CSlateContentPlaceholder::ResizePanelSelf();
    LayoutTrackPanels();
}

void CSlateContentTracks::ListenToGandler(AKTreeActionParam const&) { SynchronizeTrackPanels(); }

void CSlateContentTracks::ListenToWatcher(LScheduleEvent const&)
{
    // A changed list has already asked the slate for a refresh, so the strips need no check this
    // time.
    if (SynchronizeTrackPanels())
        return;
    // Strips added or removed: the tracks' share changes.
    LPanel* const slate = GetParent();
    // The slate's first child is taken as the strips. Exact comparison works because both sums
    // come from StripsWish, and LayoutInSlate stores the new one.
    if (slate != nullptr && !slate->GetChildren().IsEmpty() && StripsWish(slate->GetChildren()[0]) != fStripsWish)
        slate->ForceRefresh(false);
}
