/*
 * Compares the sequence's players with the panels it holds, rebuilds all panels on any difference
 * and stacks them from the top edge down. SynchronizeWithPlayers does the comparing, at
 * construction and after command results. PanelHeight serves both the layout and the total, so the
 * two agree. ResizePanelSelf keeps the total it laid out, and ListenToWatcher forces a new layout
 * when the present total differs.
 */
#include "docview/players/CPanelSequencePlayers.h"

#include "docview/players/CPanelCrsMain.h"
#include "docview/players/CPanelCrsPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "widgets/slates/LSlate.h"

namespace {

// A negative expected height means the panel has no wish and gets the standard height; 0 is a real
// height and is kept.
double PanelHeight(CPanelCrsMain const* panel)
{
    double const h = panel->GetPanelExpectedSize().height;
    return h >= 0.0 ? h : kCPanelCrsHeight;
}

}  // namespace

CPanelSequencePlayers::CPanelSequencePlayers(LPanelForSlate* slate, QVObjectSequence* sequence)
    : LPanelForSlate(slate, 0), LWatcher(0.0), fSequence(sequence)
{
    SynchronizeWithPlayers();
}

ATArray<CPanelCrsPlayable*> CPanelSequencePlayers::GetStrips() const
{
    ATArray<CPanelCrsPlayable*> strips;
    for (CPanelCrsMain const* panel : fPanels)
        strips.Push(panel->GetMainStrip());
    return strips;
}

double CPanelSequencePlayers::GetPanelsHeight() const { return PanelsHeight(); }

bool CPanelSequencePlayers::SynchronizeWithPlayers()
{
    QVObjectPlayableArray const& players = fSequence->GetFLSubPlayers();
    bool same = players.Count() == fPanels.Count();
    // The node ID too: a player deleted and another made at its address
    // must not keep the old panel.
    for (unsigned int i = 0; same && i < players.Count(); ++i)
        same = fPanels[i]->GetPlayer() == players[i] && fPanels[i]->GetPlayerID() == players[i]->GetID();
    if (same)
        return false;
    // Going from the end, each panel leaves the array right after its deletion, with no others to
    // shift.
    while (!fPanels.IsEmpty()) {
        delete fPanels[fPanels.Count() - 1];
        fPanels.Remove(fPanels.Count() - 1);
    }
    for (unsigned int i = 0; i < players.Count(); ++i)
        fPanels.Push(new CPanelCrsMain(this, players[i]));
    ForceRefresh(false);
    return true;
}

double CPanelSequencePlayers::PanelsHeight() const
{
    double height = 0.0;
    for (CPanelCrsMain const* panel : fPanels)
        height += PanelHeight(panel);
    return height;
}

void CPanelSequencePlayers::ResizePanelSelf()
{
    AGRect const bounds = GetLocalBounds();
    double top = bounds.y2;
    for (CPanelCrsMain* panel : fPanels) {
        // With y2 at 200 and heights of 80 and 50, the panels take 120 to 200 and 70 to 120.
        double const h = PanelHeight(panel);
        panel->SetBounds(AGRect{bounds.x1, top - h, bounds.x2, top});
        // A panel that falls out of the slate is not drawn.
        panel->SetVisible(top - h >= bounds.y1 - 2.0);
        top -= h;
    }
    fLaidOutHeight = PanelsHeight();
}

void CPanelSequencePlayers::ListenToGandler(AKTreeActionParam const&) { SynchronizeWithPlayers(); }

void CPanelSequencePlayers::ListenToWatcher(LScheduleEvent const&)
{
    // A group opening or closing changes a panel's height step by step.
    if (PanelsHeight() != fLaidOutHeight)
        ForceRefresh(false);
}
