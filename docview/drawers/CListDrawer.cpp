/*
 * Provides the common frame of a drawer that shows a list: title, subtitle, action and close
 * buttons, and the list itself. Messages from the buttons and the list arrive in ListenToNotifier,
 * which closes the drawer, starts a row drag or hands over to DoAction and DoRowDoubleClick. A row
 * drag takes its source from MakeRowDragSource and is run by the renderer. Drags coming in pass
 * through IsDropToPerform, which also keeps the drawer's animation informed.
 */
#include "docview/drawers/CListDrawer.h"

#include "docview/drawers/CSimpleList.h"
#include "docview/host/CRenderer.h"
#include "engine/environment/QVLocale.h"
#include "foundation/values/AKValueTyped.h"
#include "widgets/controls/LButton.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/drawers/LDrawer.h"
#include "widgets/layout/LAutoResizer.h"

#include <cmath>

char const* const kCListDrawerTitleStyle = "DrawerSttTitle";
char const* const kCListDrawerSubtitleStyle = "DrawerSttSubTitle";

namespace {

// Anchors: stretch across and keep to the top; keep to the top right;
// stretch both ways.
constexpr unsigned int kAnchorTopStretch = kLAutoResizeLeft | kLAutoResizeTop | kLAutoResizeRight;
constexpr unsigned int kAnchorTopRight = kLAutoResizeTop | kLAutoResizeRight;
constexpr unsigned int kAnchorAll = kLAutoResizeLeft | kLAutoResizeTop | kLAutoResizeRight | kLAutoResizeBottom;

}  // namespace

CListDrawer::CListDrawer(LDrawerForLayer* drawer, CListDrawerSetup const& setup)
    : LPanel(drawer, 0), LWatcher(0.0), fDrawer(drawer)
{
    SetTooltipID(setup.drawerTooltip);
    fTitle = new LStaticText(this, AKString(kCListDrawerTitleStyle));
    fTitle->SetText(AKString(QVLocaleGetString(setup.title)));
    fSubtitle = new LStaticText(this, AKString(kCListDrawerSubtitleStyle));
    fAction = new LButtonPush(this, AKString(setup.actionStyle));
    fAction->SetTooltipID(setup.actionTooltip);
    fClose = new LButtonPush(this, AKString(setup.closeStyle));
    fClose->SetTooltipID(setup.closeTooltip);
    fList = new CSimpleList(this, AKString(""));
    // ListenToNotifier tells senders apart by pointer, so a control added here needs its own
    // branch there and its own RemoveNotifier in the destructor.
    AddNotifier(fAction);
    AddNotifier(fClose);
    AddNotifier(fList);
}

CListDrawer::~CListDrawer()
{
    // The children outlive this part of the object: they must not call back.
    RemoveNotifier(fAction);
    RemoveNotifier(fClose);
    RemoveNotifier(fList);
}

// Null when the renderer is not a CRenderer, so check the result before use, as StartRowDrag does.
CRenderer* CListDrawer::GetDocRenderer() const { return dynamic_cast<CRenderer*>(GetRenderer()); }

// Counts of 0, 1 and 12 give "No Item", "1 Item" and "12 Items", with the words looked up in the
// locale but the number put first in every language.
AKString CListDrawer::CountText(unsigned int count)
{
    AKString text;
    if (count == 0)
        text = AKString(QVLocaleGetString("No Item"));
    else if (count == 1)
        text.Assignf("1 %s", QVLocaleGetString("Item"));
    else
        text.Assignf("%u %s", count, QVLocaleGetString("Items"));
    return text;
}

LDragSource CListDrawer::MakeDragSource(char const* type, unsigned long long id, AKString const& label)
{
    AKDictionary parameters;
    parameters.SetValue(AKString(kLDragSourceKeyType), AKValueSetasAKString(AKString(type)));
    parameters.SetValue(AKString(kLDragSourceKeyID), AKValueSetasUInt(id));
    return LDragSource(label, parameters);
}

// True only for the drop of a recognised type, when the caller has to carry it out. A refused type
// leaves the hint untouched; an accepted one sets it in every mode, even on leave.
bool CListDrawer::IsDropToPerform(LDragSource const& drag, LDragMode mode, char const* hintKey, AKString& hint)
{
    if (!DoDragCatchSelf(drag.GetType()))
        return false;
    hint = AKString(QVLocaleGetString(hintKey));
    switch (mode) {
    case kLDragEnter:
    case kLDragLeave:
        fDrawer->DoAnimateDrawerWhileDraggingSource(mode);
        return false;
    case kLDragDrop:
        fDrawer->DoAnimateDrawerWhileDraggingSource(kLDragDrop);
        return true;
    default:
        return false;
    }
}

bool CListDrawer::StartRowDrag(int row)
{
    LDragSource source;
    // Stays in force unless MakeRowDragSource changes it.
    LDragCopyKind kind = kLDragCopyAlways;
    if (!MakeRowDragSource(row, &source, &kind))
        return false;
    CRenderer* const renderer = GetDocRenderer();
    if (renderer == nullptr)
        return false;
    return renderer->StartDragAndDrop(this, fList->GetDragSourceWindowPos(row), source, kind);
}

void CListDrawer::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    if (message == nullptr)
        return;
    if (from == fList) {
        // The row travels as a floating-point number, so it is rounded to the nearest integer:
        // 2.9999 gives 3, where a plain cast would give 2, and -1 stays -1. No range is checked
        // here.
        int const row = static_cast<int>(std::floor(message->x + 0.5));
        if (message->code == kCSimpleListMsgPress)
            StartRowDrag(row);
        else if (message->code == kCSimpleListMsgDoubleClick)
            DoRowDoubleClick(row);
    } else if (from == fClose && message->code == kLButtonMsgRelease) {
        fDrawer->DoAnimatedDrawerClose();
    } else if (from == fAction && message->code == kLButtonMsgDoubleTap) {
        DoAction();
    }
}

void CListDrawer::ListenToWatcher(LScheduleEvent const&)
{
    // A closed drawer skips the periodic work.
    if (fDrawer->IsDrawerOpened())
        WatchWhileOpen();
}

void CListDrawer::ResizePanelSelf()
{
    // Positions below are for the reference size, with y growing upwards, and the anchors adapt
    // them to the real bounds. The title ends at 4 + 114 = 118, just short of the action button at
    // 120; in a wider panel it stretches while the buttons move right, which keeps that gap.
    LAutoResizer const resizer(AGRect{0.0, 0.0, kCListDrawerReferenceWidth, kCListDrawerReferenceHeight},
                               GetLocalBounds(), 0);
    resizer.SetBounds(fTitle, 4, 461, 114, 30, kAnchorTopStretch);
    resizer.SetBounds(fSubtitle, 4, 441, 114, 20, kAnchorTopStretch);
    resizer.SetBounds(fAction, 120, 438, 56, 56, kAnchorTopRight);
    resizer.SetBounds(fClose, 186, 438, 56, 56, kAnchorTopRight);
    resizer.SetBounds(fList, 2, 0, 248, 432, kAnchorAll);
    // Gets the same resizer, so additional parts are placed in the same reference coordinates.
    LayoutMore(resizer);
}

void CListDrawer::DrawPanelSelf(AGLContext const&) const {}
