#pragma once

// CPanelDrawerCursors: the players drawer. It lists the built-in player
// models ("Single Player", then "Player x 1" to "Player x 10") and after
// them the user's custom players, in their stored order. A row dragged out
// creates a player from its model where it is dropped. A multi-player
// dropped on the drawer becomes a new custom player, named after the
// multi-player, or "My " and its dynamic name when it has none. Its Edit
// button (double click) opens the custom players dialog.
//
// Message thread only.

#include "docview/drawers/CListDrawer.h"
#include "foundation/containers/ATArray.h"
#include "tree/selection/AKTreeSelModel.h"
#include "widgets/dragdrop/LDropTarget.h"

// The built-in rows: one single player and multi-players of 1 to 10 subs.
constexpr unsigned int kCPanelDrawerCursorsBuiltInRows = 11;

class CPanelDrawerCursors : public CListDrawer, public LDropTarget
{
public:
    explicit CPanelDrawerCursors(LDrawerForLayer* drawer);

    bool DoDragCatchSelf(AKString const& type) const override;
    bool ListenToDragSource(LPanel* source, LDragMode mode, bool copying, AGPoint const& point, LDragSource const& drag,
                            AKString& hint) override;

    // The rows again from the models, and the subtitle.
    void LowUpdateList();

    // The model ID of each row, as last listed (0 for a missing model).
    ATArray<AKModelID> const& GetRowModelIDs() const { return fRowIDs; }

protected:
    bool MakeRowDragSource(int row, LDragSource* source, LDragCopyKind* kind) const override;
    void DoAction() override;
    void WatchWhileOpen() override;

private:
    ATArray<AKModelID> fRowIDs;
    ATArray<AKString> fRowNames;
    unsigned int fModelsStamp;
};
