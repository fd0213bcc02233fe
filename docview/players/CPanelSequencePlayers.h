#pragma once

// CPanelSequencePlayers: the content of a sequence's slate while it shows
// only its players: one player panel (the player's strip, and for an opened
// multi-player its subs' strips and pad map) per player, one under the other
// in the sequence's order, from the top of its bounds down; a panel below
// its bottom is hidden. It wishes no size: the slate lays it out. It
// follows command results (the players' panels are rebuilt when the players
// of the sequence change) and, every frame, the panels' heights while a
// group opens or closes.
//
// Message thread only.

#include "docview/panels/CGandlerListener.h"
#include "foundation/containers/ATArray.h"
#include "widgets/schedule/LWatcher.h"
#include "widgets/slates/LPanelForSlate.h"

class CPanelCrsMain;
class CPanelCrsPlayable;
class QVObjectSequence;

class CPanelSequencePlayers : public LPanelForSlate, public LWatcher, public CGandlerListener
{
public:
    CPanelSequencePlayers(LPanelForSlate* slate, QVObjectSequence* sequence);

    ATArray<CPanelCrsMain*> const& GetPlayerPanels() const { return fPanels; }
    // The players' own strips, in order.
    ATArray<CPanelCrsPlayable*> GetStrips() const;
    // The height the players' panels take together.
    double GetPanelsHeight() const;
    // Rebuilds the panels when the players changed; whether it did.
    bool SynchronizeWithPlayers();

    AGSize GetPanelExpectedSizeSelf() const override { return AGSize{-1.0, -1.0}; }
    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const&) const override {}
    void ListenToGandler(AKTreeActionParam const& param) override;
    void ListenToWatcher(LScheduleEvent const& event) override;

private:
    double PanelsHeight() const;

    QVObjectSequence* fSequence;
    ATArray<CPanelCrsMain*> fPanels;
    double fLaidOutHeight = -1.0;
};
