#include "app/toolkit/JCComboBox.h"

void JCComboBox::setItemList(int firstItemId, juce::String const& t1, juce::String const& t2, juce::String const& t3,
                             juce::String const& t4, juce::String const& t5, juce::String const& t6,
                             juce::String const& t7, juce::String const& t8)
{
    clear(juce::dontSendNotification);
    mNextItemId = firstItemId;
    for (juce::String const* text : {&t1, &t2, &t3, &t4, &t5, &t6, &t7, &t8}) {
        if (text->isEmpty())
            break;
        addItem(*text, mNextItemId++);
    }
}

bool JCComboBox::setSelectedItemText(juce::String const& text)
{
    for (int i = 0; i < getNumItems(); ++i) {
        if (getItemText(i) == text) {
            setSelectedItemIndex(i, juce::sendNotificationAsync);
            return true;
        }
    }
    return false;
}

namespace {

// Selects its item, telling the box's listeners, as soon as the popup
// triggers it. The popup's own result, which comes later through the
// toolkit's queue, is then none: it would select the item again after a
// listener that puts the box back (a command popup) and run it twice.
class JCComboChoice : public juce::PopupMenu::CustomCallback
{
public:
    JCComboChoice(juce::ComboBox& box, int itemId) : mBox(&box), mItemId(itemId) {}

    bool menuItemTriggered() override
    {
        if (mBox == nullptr)
            return false;
        // Hidden first, and the keys given back to the box's window and the
        // box, as the popup's own result does before the toolkit's message
        // would tell the listeners (one that opens a dialog in place gives
        // it the keys). That result is then none: it would close any menu
        // opened by a click made meanwhile (File > Save). The popup stops
        // being modal only after the listeners: ended before them, a
        // listener's own modal loop (an alert, a chooser) would run the
        // message that deletes it while it is still in this call.
        // The popup is the modal window entered last.
        juce::Component* const popup = juce::Component::getCurrentlyModalComponent(0);
        if (popup != nullptr && popup != mBox->getTopLevelComponent() && !popup->isParentOf(mBox.getComponent()))
            popup->setVisible(false);
        if (mBox != nullptr)
            if (juce::Component* const window = mBox->getTopLevelComponent())
                window->toFront(true);
        if (mBox != nullptr && mBox->isShowing() && mBox->getWantsKeyboardFocus())
            mBox->grabKeyboardFocus();
        if (mBox != nullptr)
            mBox->setSelectedId(mItemId, juce::sendNotificationSync);
        // Ended once the listeners are done: the box then has no popup for
        // its late result to close, nor a menu opened meanwhile.
        if (mBox != nullptr)
            mBox->hidePopup();
        return false;
    }

private:
    juce::Component::SafePointer<juce::ComboBox> mBox;
    int mItemId;
};

}  // namespace

void JCComboBox::showPopup()
{
    if (onItemsOffered)
        onItemsOffered();
    // Items may have been added since the last popup: each gets its own.
    for (juce::PopupMenu::MenuItemIterator items(*getRootMenu(), true); items.next();) {
        juce::PopupMenu::Item& item = items.getItem();
        if (item.itemID != 0)
            item.customCallback = new JCComboChoice(*this, item.itemID);
    }
    juce::ComboBox::showPopup();
}

bool JCComboBox::keyPressed(juce::KeyPress const& key)
{
    int delta = 0;
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)
        delta = -1;
    else if (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)
        delta = 1;
    if (delta == 0)
        return juce::ComboBox::keyPressed(key);
    if (onItemsOffered)
        onItemsOffered();
    // As the toolkit nudges, to the next enabled item, but told at once.
    for (int i = getSelectedItemIndex() + delta; i >= 0 && i < getNumItems(); i += delta) {
        if (isItemEnabled(getItemId(i))) {
            setSelectedId(getItemId(i), juce::sendNotificationSync);
            break;
        }
    }
    return true;
}

JCPopupMenu::Item const* JCPopupMenu::findItemByID(int itemId) const
{
    for (MenuItemIterator items(*this, false); items.next();) {
        if (items.getItem().itemID == itemId)
            return &items.getItem();
    }
    return nullptr;
}
