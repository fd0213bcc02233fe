/*
 * Gives a focused button a shared key listener that turns plain Space into a click and offers
 * plain Return up the parent chain, while other keys and modified ones pass on.
 */
#include "app/toolkit/JCButtonKeys.h"

JCButtonKeys& JCButtonKeys::Shared()
{
    static JCButtonKeys keys;
    return keys;
}

void JCButtonKeys::Install(juce::Button& button)
{
    button.setWantsKeyboardFocus(true);
    // Taken off before being added, so repeated installs still leave one registration.
    button.removeKeyListener(&Shared());
    button.addKeyListener(&Shared());
}

bool JCButtonKeys::keyPressed(juce::KeyPress const& key, juce::Component* originator)
{
    auto* const button = dynamic_cast<juce::Button*>(originator);
    if (button == nullptr || key.getModifiers().isAnyModifierKeyDown())
        return false;
    if (key.isKeyCode(juce::KeyPress::spaceKey)) {
        if (button->isEnabled())
            button->triggerClick();
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::returnKey)) {
        // The window's own keys (an alert's default button) come first; a
        // dialog's default button takes Return through its shortcut.
        for (juce::Component* parent = button->getParentComponent(); parent != nullptr;
             parent = parent->getParentComponent())
            if (parent->keyPressed(key))
                return true;
        // Consumed even when no parent took it, otherwise the toolkit button's own Return handling
        // would click it.
        return true;
    }
    return false;
}
