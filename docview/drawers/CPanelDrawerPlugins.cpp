/*
 * Shows the plug-in manager's sorted list and turns its rows into drags. LowUpdateList fills the
 * UIDs, the names and the visible rows in a single pass, and MakeRowDragSource uses the row number
 * to index the first two. WatchWhileOpen repeats the pass when the manager's list stamp changes.
 */
#include "docview/drawers/CPanelDrawerPlugins.h"

#include "audio/plugins/QVPluginMgr.h"
#include "docview/host/CViewCommands.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/drawers/CSimpleList.h"
#include "foundation/values/AKStamps.h"
#include "widgets/controls/LStaticText.h"

namespace {

CListDrawerSetup const kSetup = {"Plugins", "DrawerPlugButRescan", "DrawerPlugButClose", 81, 82, 83};

}  // namespace

CPanelDrawerPlugins::CPanelDrawerPlugins(LDrawerForLayer* drawer)
    : CListDrawer(drawer, kSetup), fListStamp(kAKNullStampSync)
{
    LowUpdateList();
}

void CPanelDrawerPlugins::LowUpdateList()
{
    QVPluginDescArray const& descs = QVPluginMgr::sShared.GetSortedPluginDescs();
    fRowUIDs.Clear();
    fRowNames.Clear();
    CSimpleListRowArray rows;
    rows.Reserve(descs.Count());
    for (QVPluginDesc const& desc : descs) {
        CSimpleListRow row;
        row.name = desc.GetName();
        rows.Push(row);
        fRowUIDs.Push(desc.GetUID());
        fRowNames.Push(desc.GetName());
    }
    GetList()->SwapList(&rows);
    // Counts the manager's unsorted list rather than the rows shown, so the subtitle need not
    // equal the number of rows.
    GetSubtitle()->SetText(CountText(QVPluginMgr::sShared.GetPluginDescs().Count()));
}

void CPanelDrawerPlugins::WatchWhileOpen()
{
    unsigned int const stamp = QVPluginMgr::sShared.GetPluginListStamp();
    if (stamp == fListStamp)
        return;
    // Kept before rebuilding, so one change of the list costs one rebuild.
    fListStamp = stamp;
    LowUpdateList();
}

bool CPanelDrawerPlugins::MakeRowDragSource(int row, LDragSource* source, LDragCopyKind* kind) const
{
    // A row with an empty name is refused as well as one out of range, since the name is the
    // drag's label.
    if (row < 0 || row >= int(fRowUIDs.Count()) || fRowNames[unsigned(row)].IsEmpty())
        return false;
    *source = MakeDragSource(kLDragSourceTypeAudioPlugin, fRowUIDs[unsigned(row)], fRowNames[unsigned(row)]);
    *kind = kLDragCopyNever;
    return true;
}

void CPanelDrawerPlugins::DoAction() { CViewCommands(nullptr).ShowStandardDialog(kQVGandlerDialogAudioPlugins); }
