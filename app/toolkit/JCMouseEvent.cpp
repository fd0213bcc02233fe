/*
 * Tests modifier keys by comparing the masked key bits for equality, so an extra key held makes a
 * test fail. The event's methods take the bits from the stored event, the JCKey functions from the
 * toolkit's current state, and both end in the same three comparisons.
 */
#include "app/toolkit/JCMouseEvent.h"

#include "app/toolkit/JCSystem.h"

namespace {

unsigned int KeyBits(juce::ModifierKeys const& modifiers)
{
    // The raw flags also carry the mouse buttons; the mask drops them.
    return static_cast<unsigned int>(modifiers.getRawFlags()) & kJCModifierKeysMask;
}

unsigned int CurrentKeyBits() { return KeyBits(juce::ModifierKeys::getCurrentModifiers()); }

}  // namespace

bool JCIsModifiersExactOR(unsigned int modifiers, unsigned int a, unsigned int b)
{
    unsigned int const k = modifiers & kJCModifierKeysMask;
    // With a = 1 and b = 4, k = 5 passes as both together, while k = 7 fails. No keys held (k = 0)
    // passes only if a or b is 0.
    return k == a || k == b || k == (a | b);
}

bool JCIsModifiersExactXOR(unsigned int modifiers, unsigned int a, unsigned int b)
{
    unsigned int const k = modifiers & kJCModifierKeysMask;
    // With a = 1 and b = 4, k = 1 passes, but k = 5 equals neither and fails.
    return (k == a) != (k == b);
}

bool JCIsModifiersExactAND(unsigned int modifiers, unsigned int a, unsigned int b)
{
    return (modifiers & kJCModifierKeysMask) == (a | b);
}

bool JCMouseEvent::isGlobalLeftDown() const { return JCGetCurrentMouseButtonStateLeft(); }

bool JCMouseEvent::isGlobalRightDown() const { return JCGetCurrentMouseButtonStateRight(); }

bool JCMouseEvent::isModifiersExactOR(unsigned int a, unsigned int b) const
{
    return JCIsModifiersExactOR(KeyBits(mEvent.mods), a, b);
}

bool JCMouseEvent::isModifiersExactXOR(unsigned int a, unsigned int b) const
{
    return JCIsModifiersExactXOR(KeyBits(mEvent.mods), a, b);
}

bool JCMouseEvent::isModifiersExactAND(unsigned int a, unsigned int b) const
{
    return JCIsModifiersExactAND(KeyBits(mEvent.mods), a, b);
}

bool JCKeyIsModifiersExactOR(unsigned int a, unsigned int b) { return JCIsModifiersExactOR(CurrentKeyBits(), a, b); }

bool JCKeyIsModifiersExactXOR(unsigned int a, unsigned int b) { return JCIsModifiersExactXOR(CurrentKeyBits(), a, b); }

bool JCKeyIsModifiersExactAND(unsigned int a, unsigned int b) { return JCIsModifiersExactAND(CurrentKeyBits(), a, b); }
