#pragma once

// CPanelDrawerPlugins: the plug-ins drawer. It lists every known audio
// plug-in, the entry that stands for no plug-in first; a row dragged out
// onto a player or a sequence attaches that plug-in (the row of no plug-in
// carries UID 0: the target decides what that means). Its Rescan button
// (double click) opens the audio plug-ins dialog.
//
// Message thread only.

#include "audio/plugins/QVPluginDesc.h"
#include "docview/drawers/CListDrawer.h"
#include "foundation/containers/ATArray.h"

class CPanelDrawerPlugins : public CListDrawer
{
public:
    explicit CPanelDrawerPlugins(LDrawerForLayer* drawer);

    // The rows again from the plug-in list, and the subtitle.
    void LowUpdateList();

    // The UID of each row, as last listed.
    ATArray<QVPluginDescUID> const& GetRowUIDs() const { return fRowUIDs; }

protected:
    bool MakeRowDragSource(int row, LDragSource* source, LDragCopyKind* kind) const override;
    void DoAction() override;
    void WatchWhileOpen() override;

private:
    ATArray<QVPluginDescUID> fRowUIDs;
    ATArray<AKString> fRowNames;
    unsigned int fListStamp;
};
