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

JCPopupMenu::Item const* JCPopupMenu::findItemByID(int itemId) const
{
    for (MenuItemIterator items(*this, false); items.next();) {
        if (items.getItem().itemID == itemId)
            return &items.getItem();
    }
    return nullptr;
}
