#pragma once

// The application's combo box and popup menu, with a short fill and two
// look-ups.
//
// The box tells its listeners of a choice made by a person (an item of its
// popup, by click or by keys, or an arrow key on the box) before the click or
// key that made it ends. The toolkit's own message comes only after every
// key and click already waiting, and a Ctrl+S typed right after the choice
// would save the document without it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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

    // Called right before the box offers its items to a person: its popup
    // opening (by click or by keys) and an arrow key stepping through them.
    // An owner whose items are enabled by state that changes without telling
    // it (the pasteboard) sets them there, so that what the person sees and
    // steps to is never older than the key or click that asked for it.
    std::function<void()> onItemsOffered;

    void showPopup() override;
    bool keyPressed(juce::KeyPress const& key) override;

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
