/*
 * Wraps a push button in a panel and turns its raw messages into one message that carries the
 * command ID, so a delegate can act without knowing the inner button. The array half files such
 * buttons by their distance from the first command ID and finds them again the same way.
 */
#include "docview/drawers/CCommandButton.h"

CCommandButton::CCommandButton(LPanel* parent, QVCommandInfo const& command, bool fireOnDoubleClick)
    : LPanel(parent, 0), fCommandID(command.GetCommandID()), fFireOnDoubleClick(fireOnDoubleClick),
      fButton(new LButtonPush(this, AKString(fireOnDoubleClick ? "DrawerButCommandDT" : "DrawerButCommand")))
{
    fButton->SetButtonText(command.GetButtonLabel());
    fButton->SetDelegate(this);
}

void CCommandButton::SetVisibleEnabled(bool visible, bool enabled)
{
    SetVisible(visible);
    fButton->SetEnabled(enabled);
}

void CCommandButton::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    if (from != fButton)
        return;
    // One trigger is chosen per button, so a double-click button ignores a plain release and the
    // other kind ignores double taps.
    unsigned int const fires = fFireOnDoubleClick ? kLButtonMsgDoubleTap : kLButtonMsgRelease;
    if (message->code == fires)
        NotifyDelegate(LMessage(kCCommandButtonMsg, static_cast<double>(fCommandID)));
}

void CCommandButton::ResizePanelSelf() { fButton->SetBounds(GetLocalBounds()); }

CCommandButtonArray::CCommandButtonArray()
{
    for (CCommandButton*& slot : fSlots)
        slot = nullptr;
}

CCommandButton* CCommandButtonArray::NewButton(LPanel* parent, LDelegate* listener, QVCommandInfo const& command)
{
    auto* const button = new CCommandButton(parent, command, false);
    if (listener != nullptr)
        button->SetDelegate(listener);
    // The slot is the distance from the first ID: 8195 with a first ID of 8193 gives slot 2. A
    // second button for the same command replaces the first in its slot.
    int const slot = command.GetCommandID() - kQVCommandIDFirst;
    if (slot >= 0 && static_cast<unsigned int>(slot) < kSlotCount)
        fSlots[slot] = button;
    return button;
}

CCommandButton* CCommandButtonArray::GetButton(int commandID) const
{
    int const slot = commandID - kQVCommandIDFirst;
    return slot >= 0 && static_cast<unsigned int>(slot) < kSlotCount ? fSlots[slot] : nullptr;
}
