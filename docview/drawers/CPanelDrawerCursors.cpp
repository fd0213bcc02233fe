/*
 * Lists the built-in and custom player models, lets their rows be dragged out, and makes a new
 * model from a player dropped in. LowUpdateList fills fRowIDs, fRowNames and the visible list in
 * one order, so a row number means the same in all three; MakeRowDragSource relies on that. A drop
 * changes only the shared model manager and leaves the rows alone: they are rebuilt when
 * WatchWhileOpen finds that the manager's stamp has moved.
 */
#include "docview/drawers/CPanelDrawerCursors.h"

#include "docview/host/CViewCommands.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/drawers/CSimpleList.h"
#include "docview/host/CRenderer.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVLocale.h"
#include "engine/objects/QVObjectPoolable.h"
#include "foundation/values/AKStamps.h"
#include "tree/selection/AKTreeSelModelMgr.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/drawers/LDrawer.h"

namespace {

CListDrawerSetup const kSetup = {"Players", "DrawerCursButEdit", "DrawerCursButClose", 89, 90, 91};

// Model IDs of the built-in rows: 1 for the single player, k + 1 for k subs.
constexpr AKModelID kSinglePlayerModelID = 1;

// Strips both ends only: "  Solo A\t" gives "Solo A", keeping the inner space. Text made of
// nothing but spaces and tabs gives an empty string, which the drop handler treats as no name.
AKString TrimmedSpacesAndTabs(AKString const& text)
{
    std::string const& s = text.StdString();
    size_t const begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return AKString();
    size_t const end = s.find_last_not_of(" \t");
    return AKString(s.substr(begin, end - begin + 1));
}

// The name the user gave the object, empty when none: a multi-player
// without one answers a stand-in from akmGetName, which its dynamic name (the
// given name when there is one) does not repeat.
AKString GivenName(QVObjectPoolable const* object)
{
    AKString const name = object->akmGetName();
    return object->GetFLDynamicName(false, nullptr) == name ? name : AKString();
}

}  // namespace

CPanelDrawerCursors::CPanelDrawerCursors(LDrawerForLayer* drawer)
    : CListDrawer(drawer, kSetup), fModelsStamp(kAKNullStampSync)
{
    LowUpdateList();
}

// Rebuilds everything from the manager. With 3 custom models the count is 11 + 3, so the subtitle
// reads "14 Items".
void CPanelDrawerCursors::LowUpdateList()
{
    ATArray<AKTreeSelModel*> const& models = AKTreeSelModelMgr::sShared.GetModels();
    unsigned int const count = kCPanelDrawerCursorsBuiltInRows + models.Count();
    fRowIDs.Clear();
    fRowNames.Clear();
    fRowIDs.Reserve(count);
    fRowNames.Reserve(count);
    fRowNames.Push(AKString(QVLocaleGetString("Single Player")));
    fRowIDs.Push(kSinglePlayerModelID);
    // Row k holds the model for k subs, under ID k + 1: row 1 is "Player x 1" with ID 2, and row
    // 10 is "Player x 10" with ID 11.
    for (unsigned int k = 1; k < kCPanelDrawerCursorsBuiltInRows; ++k) {
        AKString name;
        name.Assignf(QVLocaleGetString("%s x %u"), QVLocaleGetString("Player"), k);
        fRowNames.Push(name);
        fRowIDs.Push(AKModelID(k + 1));
    }
    // A null model still gets a row, with the unnamed label and the null ID, so the number of rows
    // matches the count taken above.
    for (AKTreeSelModel const* model : models) {
        bool const named = model != nullptr && !model->GetModelName().IsEmpty();
        fRowNames.Push(named ? model->GetModelName() : AKString(QVLocaleGetString("<Unnamed>")));
        fRowIDs.Push(model != nullptr ? model->GetModelID() : kAKNullModelID);
    }

    CSimpleListRowArray rows;
    rows.Reserve(count);
    for (AKString const& name : fRowNames) {
        CSimpleListRow row;
        row.name = name;
        rows.Push(row);
    }
    GetList()->SwapList(&rows);
    GetSubtitle()->SetText(CountText(count));
}

void CPanelDrawerCursors::WatchWhileOpen()
{
    unsigned int const stamp = AKTreeSelModelMgr::sShared.GetChangeStamp();
    if (stamp == fModelsStamp)
        return;
    // Stored before the rebuild, so the same stamp does not trigger another one on the next frame.
    fModelsStamp = stamp;
    LowUpdateList();
}

bool CPanelDrawerCursors::MakeRowDragSource(int row, LDragSource* source, LDragCopyKind* kind) const
{
    // The negative test has to come before the casts to unsigned below, which would turn -1 into a
    // huge index.
    if (row < 0 || row >= int(fRowIDs.Count()))
        return false;
    *source = MakeDragSource(kLDragSourceTypeCursorModel, fRowIDs[unsigned(row)], fRowNames[unsigned(row)]);
    *kind = kLDragCopyAlways;
    return true;
}

void CPanelDrawerCursors::DoAction() { CViewCommands(nullptr).ShowStandardDialog(kQVGandlerDialogCustomPlayers); }

// Other drag types are turned away here by type alone; whether the dragged object can be used is
// settled only at the drop.
bool CPanelDrawerCursors::DoDragCatchSelf(AKString const& type) const
{
    return type == AKString(kLDragSourceTypeObjectCursor);
}

bool CPanelDrawerCursors::ListenToDragSource(LPanel*, LDragMode mode, bool, AGPoint const&, LDragSource const& drag,
                                             AKString& hint)
{
    // Entering, hovering and leaving end here with false; the rest runs for the drop alone.
    if (!IsDropToPerform(drag, mode, "Retain", hint))
        return false;
    CRenderer* const renderer = GetDocRenderer();
    AKTree* const tree =
        renderer != nullptr && renderer->GetDocument() != nullptr ? renderer->GetDocument()->GetTree() : nullptr;
    // A missing renderer, document or tree leaves the object null, and the drop is refused before
    // anything is created.
    QVObjectPoolable* const object = tree != nullptr ? LDragSourceExtractParameterObject(drag, tree) : nullptr;
    if (object == nullptr)
        return false;
    AKString name = TrimmedSpacesAndTabs(GivenName(object));
    // Tested after trimming, so a name of blanks counts as none: a player whose dynamic name is
    // "Player x 4" becomes "My Player x 4".
    if (name.IsEmpty()) {
        name = AKString(QVLocaleGetString("My"));
        name.Append(" ");
        name.Append(object->GetFLDynamicName(false, nullptr));
    }
    // A failed creation returns before the save, so the stored file is rewritten only when there
    // is a new model.
    if (AKTreeSelModelMgr::sShared.CreateModelWithObject(tree, object, name) == nullptr)
        return false;
    // The new custom player is kept at once, as one confirmed in its dialog.
    AKTreeSelModelMgr::sShared.SaveToDefaultXmlFile();
    return true;
}
