#include "docview/players/CPanelSequencePlayers.h"

#include "docview/players/CPanelCrsPlayable.h"
#include "engine/objects/QVObjectSequence.h"

CPanelSequencePlayers::CPanelSequencePlayers(LPanelForSlate* slate, QVObjectSequence* sequence)
    : LPanelForSlate(slate, 0), fSequence(sequence)
{
    SynchronizeWithPlayers();
}

bool CPanelSequencePlayers::SynchronizeWithPlayers()
{
    QVObjectPlayableArray const& players = fSequence->GetFLSubPlayers();
    bool same = players.Count() == fStrips.Count();
    // The node ID too: a player deleted and another made at its address
    // must not keep the old strip.
    for (unsigned int i = 0; same && i < players.Count(); ++i)
        same = fStrips[i]->GetPlayable() == players[i] && fStrips[i]->GetPlayableID() == players[i]->GetID();
    if (same)
        return false;
    while (!fStrips.IsEmpty()) {
        delete fStrips[fStrips.Count() - 1];
        fStrips.Remove(fStrips.Count() - 1);
    }
    for (unsigned int i = 0; i < players.Count(); ++i)
        fStrips.Push(new CPanelCrsPlayable(this, players[i]));
    ForceRefresh(false);
    return true;
}

void CPanelSequencePlayers::ResizePanelSelf()
{
    AGRect const bounds = GetLocalBounds();
    double top = bounds.y2;
    for (CPanelCrsPlayable* strip : fStrips) {
        double const h = strip->GetPanelExpectedSize().height;
        strip->SetBounds(AGRect{bounds.x1, top - h, bounds.x2, top});
        // A strip that falls out of the slate is not drawn.
        strip->SetVisible(top - h >= bounds.y1 - 2.0);
        top -= h;
    }
}

void CPanelSequencePlayers::ListenToGandler(AKTreeActionParam const&) { SynchronizeWithPlayers(); }
