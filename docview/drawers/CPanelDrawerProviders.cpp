/*
 * Lists the loaded sounds with their colour, error mark and loading progress, and accepts sound
 * files dropped from the system. WatchWhileOpen compares the manager's list and load stamps and
 * the view's tag setting with the last ones seen, then has LowUpdateList either rebuild the rows
 * or only move their progress. Rows are remembered by provider ID in fRowIDs; dragging and
 * double-clicking go through RowProvider to find the provider again.
 */
#include "docview/drawers/CPanelDrawerProviders.h"

#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"
#include "docview/host/CViewCommands.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/drawers/CSimpleList.h"
#include "docview/host/CRenderer.h"
#include "engine/documents/QVDocumentMgr.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/text/AKTextForms.h"
#include "foundation/values/AKStamps.h"
#include "foundation/values/AKValueTyped.h"
#include "widgets/controls/LSimpleBlink.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/drawers/LDrawer.h"
#include "widgets/layout/LAutoResizer.h"

char const* const kCPanelDrawerProvidersIndicatorStyle = "DrawerProvButCloseBlink";

namespace {

CListDrawerSetup const kSetup = {"Sounds", "DrawerProvButAdd", "DrawerProvButClose", 78, 79, 80};

}  // namespace

CPanelDrawerProviders::CPanelDrawerProviders(LDrawerForLayer* drawer)
    : CListDrawer(drawer, kSetup), fListStamp(kAKNullStampSync), fLoadStamp(kAKNullStampSync)
{
    fIndicator = new LSimpleBlink(this, AKString(kCPanelDrawerProvidersIndicatorStyle));
    // Must be set before the first fill, which passes it on to the list.
    fTagsShown = ShowsTags();
    LowUpdateList(true);
}

// Tags follow the regions mode of the window's own view; without a document renderer there are
// none.
bool CPanelDrawerProviders::ShowsTags() const
{
    CRenderer const* const renderer = GetDocRenderer();
    return renderer != nullptr && (renderer->GetViewModes() & kCRendererViewRegions) != 0;
}

// With full set, rows and fRowIDs are replaced together; otherwise only the progress values are
// sent. The subtitle and the blinking indicator are brought up to date either way, because memory
// use and the loader can change while the rows stay the same.
void CPanelDrawerProviders::LowUpdateList(bool full)
{
    QVProviderMgr const& manager = QVProviderMgr::sShared;
    ATArray<QVProvider*> const& providers = manager.GetSortedProviders();
    CSimpleList* const list = GetList();
    if (!providers.IsEmpty()) {
        if (full) {
            CSimpleListRowArray rows;
            rows.Reserve(providers.Count());
            fRowIDs.Clear();
            for (QVProvider const* provider : providers) {
                CSimpleListRow row;
                row.name = provider->GetShortName();
                row.tagColor = provider->GetColor();
                row.warned = provider->GetError() != kQVProviderErrorNone;
                row.progress = provider->LoadingProgress();
                rows.Push(row);
                fRowIDs.Push(provider->GetID());
            }
            list->SetShowLeftTags(fTagsShown);
            list->SwapList(&rows);
        } else {
            // Values carry no IDs and are matched to rows by position, so this path is meant for a
            // list unchanged since the last full update.
            CSimpleListProgressArray values;
            values.Reserve(providers.Count());
            for (QVProvider const* provider : providers)
                values.Push(provider->LoadingProgress());
            list->SetProgresses(values);
        }
    } else if (full) {
        // The IDs are emptied along with the visible list, so no row number can lead to a provider
        // listed earlier.
        fRowIDs.Clear();
        list->ResetList();
    }

    char memory[kAKStrSetasMaxLen];
    // Gives the count, then the memory in use: with two sounds the text starts "2 Items / ".
    AKString subtitle = CountText(manager.GetProviders().Count());
    subtitle.Append(" / ");
    subtitle.Append(strSetasMemory(memory, static_cast<long long>(manager.GetMemory())));
    GetSubtitle()->SetText(subtitle);
    fIndicator->SetBlinking(manager.IsLoaderRunning());
}

void CPanelDrawerProviders::WatchWhileOpen()
{
    QVProviderMgr const& manager = QVProviderMgr::sShared;
    unsigned int const listStamp = manager.GetListStamp();
    unsigned int const loadStamp = manager.GetLoadStamp();
    bool const tags = ShowsTags();
    bool const listChanged = listStamp != fListStamp;
    bool const loadChanged = loadStamp != fLoadStamp;
    // Both stamps are stored before a branch is chosen. A change of tags rebuilds everything, so
    // list or load changes found in the same frame are covered by it and need no second pass.
    fListStamp = listStamp;
    fLoadStamp = loadStamp;
    if (tags != fTagsShown) {
        fTagsShown = tags;
        LowUpdateList(true);
    } else if (listChanged || loadChanged) {
        // A moved list stamp asks for a full rebuild; a moved load stamp alone refreshes only the
        // progress, which spares rebuilding the rows during a load.
        LowUpdateList(listChanged);
    } else {
        // The indicator follows the loader even in frames where neither stamp moved.
        fIndicator->SetBlinking(manager.IsLoaderRunning());
    }
}

// Looks the provider up afresh at each use instead of keeping a pointer, so the callers must be
// ready for null.
QVProvider* CPanelDrawerProviders::RowProvider(int row) const
{
    if (row < 0 || row >= int(fRowIDs.Count()))
        return nullptr;
    return QVProviderMgr::sShared.GetProviderByID(fRowIDs[unsigned(row)]);
}

bool CPanelDrawerProviders::MakeRowDragSource(int row, LDragSource* source, LDragCopyKind* kind) const
{
    QVProvider const* const provider = RowProvider(row);
    // A sound with an error cannot be dragged out; a double click on its row offers a replacement
    // instead.
    if (provider == nullptr || provider->GetError() != kQVProviderErrorNone)
        return false;
    *source = MakeDragSource(kLDragSourceTypeProvider, provider->GetID(), provider->GetNameAndInfoString());
    *kind = kLDragCopyAlways;
    return true;
}

void CPanelDrawerProviders::DoAction() { CViewCommands(nullptr).ChooseAndLoadSounds(); }

void CPanelDrawerProviders::DoRowDoubleClick(int row)
{
    QVProvider const* const provider = RowProvider(row);
    // The reverse of the drag's test: a sound without an error ignores the double click.
    if (provider == nullptr || provider->GetError() == kQVProviderErrorNone)
        return;
    AKString oldPath;
    // The sound to replace is named by its ID in place of a path: ID 7 gives "#7".
    oldPath.Assignf("#%u", static_cast<unsigned int>(provider->GetID()));
    CViewCommands(QVDocumentMgr::sShared.GetActiveDocument()).ReplaceSound(AKFilePath(oldPath));
}

bool CPanelDrawerProviders::DoDragCatchSelf(AKString const& type) const
{
    return type == AKString(kLDragSourceTypeSystemFiles);
}

bool CPanelDrawerProviders::ListenToDragSource(LPanel*, LDragMode mode, bool, AGPoint const&, LDragSource const& drag,
                                               AKString& hint)
{
    // Only the drop itself passes this point; the other drag modes have had their hint and drawer
    // movement handled inside the call.
    if (!IsDropToPerform(drag, mode, "Load", hint))
        return false;
    AKFilePathArray paths;
    if (!AKValueGetasAKFilePathArray(drag.GetParameters().GetValue(AKString(kLDragSourceFilePaths)), &paths))
        return false;
    // LoadSounds answers 0 on success, which becomes true for an accepted drop.
    return CViewCommands(QVDocumentMgr::sShared.GetActiveDocument()).LoadSounds(paths) == 0;
}

// Places the 8 × 8 indicator with its right edge at 238, which is 12 short of the reference's 250,
// and keeps it tied to the top right corner.
void CPanelDrawerProviders::LayoutMore(LAutoResizer const& resizer)
{
    resizer.SetBounds(fIndicator, 230, 442, 8, 8, kLAutoResizeTop | kLAutoResizeRight);
}
