// The base of the in-slate parameters and the row of tabs.

#include "docview/players/CPanelInspext.h"

#include "docview/host/CRenderer.h"
#include "docview/layer/CSlate.h"
#include "engine/environment/QVLocale.h"
#include "widgets/controls/LSeparator.h"
#include "widgets/controls/LTabbedControl.h"
#include "widgets/layout/LAutoResizer.h"

#include <cmath>

namespace {

constexpr unsigned int kTipControl = 60;
constexpr unsigned int kTipTabs = 61;
// The order is the meaning: a tab's index is its group number, so the names must follow the
// kCInspextGroup constants.
char const* const kTabNames[kCInspextGroupCount] = {"Fade", "Pan", "Wow", "Span", "Phase"};

}  // namespace

unsigned int CInspextRoundGroup(double n)
{
    double const rounded = std::floor(n + 0.5);
    // Written as a negated test so that NaN, which fails each comparison, gives tab 0 as well.
    // Both limits are checked before the cast, since converting an out-of-range double is
    // undefined. So 1.5 gives 2, -3 gives 0 and 9 gives 4.
    if (!(rounded >= 0.0))
        return 0;
    if (rounded >= kCInspextGroupCount)
        return kCInspextGroupCount - 1;
    return static_cast<unsigned int>(rounded);
}

CPanelInspext::CPanelInspext(LPanelForSlate* parent, unsigned int options)
    : LPanelForSlate(parent, options), fRenderer(dynamic_cast<CRenderer*>(LPanel::GetRenderer()))
{}

// --- The row of tabs ---

CPanelInspextControl::CPanelInspextControl(LPanelForSlate* parent)
    : CPanelInspext(parent, 0), fTabs(new LTabbedControl(this))
{
    SetTooltipID(kTipControl);
    fTabs->SetTooltipID(kTipTabs);
    for (char const* name : kTabNames)
        fTabs->AddTab(AKString(QVLocaleGetString(name)));
    for (LSeparator*& separator : fSeparators)
        separator = new LSeparator(this, AKString("BaseStyleSepLine"));
    AddNotifier(fTabs);
    // Starts on the group the slate already holds; later changes arrive through ListenToSlate.
    // Without an object slate the tabs keep their initial state.
    if (auto const* slate = dynamic_cast<CSlateObject const*>(GetSlate()))
        fTabs->SetState(slate->GetCurrentInspextRubric(), false);
}

// Undoes the AddNotifier of the constructor.
CPanelInspextControl::~CPanelInspextControl() { RemoveNotifier(fTabs); }

bool CPanelInspextControl::IncrementInspextRubricTab(int delta) { return fTabs->IncState(delta, true); }

void CPanelInspextControl::ResizePanelSelf()
{
    // In the 100 x 50 reference the tabs leave margins of 3 at the sides and 2 above and below.
    LAutoResizer const r(AGRect{0.0, 0.0, 100.0, 50.0}, GetLocalBounds(), 0);
    r.SetBounds(fTabs, 3.0, 2.0, 94.0, 46.0,
                kLAutoResizeLeft | kLAutoResizeRight | kLAutoResizeTop | kLAutoResizeBottom);
    r.SetBounds(fSeparators[0], kLSeparatorEdgeX1);
    r.SetBounds(fSeparators[1], kLSeparatorEdgeX2);
    r.SetBounds(fSeparators[2], kLSeparatorEdgeY2);
}

bool CPanelInspextControl::DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier,
                                            LTouchEventRequire* require) const
{
    *require = 0;
    return true;
}

void CPanelInspextControl::ListenToSlate(LSlate*, LMessage const* message)
{
    // Brings the tabs in line when the slate's group changes, whoever changed it.
    if (message->code == kCSlateMsgInspextRubric)
        fTabs->SetState(CInspextRoundGroup(message->x), false);
}

void CPanelInspextControl::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    if (from != fTabs || message->code != kLTabbedControlMsgChanged)
        return;
    // On another kind of slate the tab still turns, but no group is stored and the document is not
    // marked.
    auto* const slate = dynamic_cast<CSlateObject*>(GetSlate());
    if (slate == nullptr)
        return;
    slate->SetCurrentInspextRubric(fTabs->GetState());
    // The chosen group is saved with the slate's object, so a change of tab has to mark the
    // document as modified.
    SetDocumentModified(1);
}
