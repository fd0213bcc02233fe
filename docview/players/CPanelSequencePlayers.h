#pragma once

// CPanelSequencePlayers: the content of a sequence's slate while it shows
// only the strips of the sequence's players, one under the other in the
// sequence's order (a multi-player by its main strip), from the top of the
// slate down. It wishes no size: the slate keeps its default or stored one,
// and strips below its bottom are hidden. It follows command results: when
// the players of the sequence change, the strips are rebuilt.
//
// Message thread only.

#include "docview/panels/CGandlerListener.h"
#include "foundation/containers/ATArray.h"
#include "widgets/slates/LPanelForSlate.h"

class CPanelCrsPlayable;
class QVObjectSequence;

class CPanelSequencePlayers : public LPanelForSlate, public CGandlerListener
{
public:
    CPanelSequencePlayers(LPanelForSlate* slate, QVObjectSequence* sequence);

    ATArray<CPanelCrsPlayable*> const& GetStrips() const { return fStrips; }
    // Rebuilds the strips when the players changed; whether it did.
    bool SynchronizeWithPlayers();

    AGSize GetPanelExpectedSizeSelf() const override { return AGSize{-1.0, -1.0}; }
    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const&) const override {}
    void ListenToGandler(AKTreeActionParam const& param) override;

private:
    QVObjectSequence* fSequence;
    ATArray<CPanelCrsPlayable*> fStrips;
};
