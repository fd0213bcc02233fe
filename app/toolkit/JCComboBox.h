#pragma once

// The application's combo box and popup menu, with a short fill and two
// look-ups.

#include <juce_gui_basics/juce_gui_basics.h>

class JCComboBox : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    // Clears the box (without notification) and adds the texts in order with
    // the IDs firstItemId, firstItemId + 1 ..., stopping at the first empty text.
    void setItemList(int firstItemId, juce::String const& t1, juce::String const& t2 = {}, juce::String const& t3 = {},
                     juce::String const& t4 = {}, juce::String const& t5 = {}, juce::String const& t6 = {},
                     juce::String const& t7 = {}, juce::String const& t8 = {});

    // Selects the first item with exactly that text (letter case counts),
    // notifying asynchronously; false, and the selection left alone, when
    // none matches.
    bool setSelectedItemText(juce::String const& text);

private:
    int mNextItemId = 1;
};

class JCPopupMenu : public juce::PopupMenu
{
public:
    // The first item of the menu's own level with that ID (sub-menus are not
    // searched), or null.
    Item const* findItemByID(int itemId) const;
};
