#pragma once

// The application's mouse event record, and exact modifier-key tests.
//
// Modifier flags are the toolkit's (juce::ModifierKeys): shift, control, alt
// and command; on Linux the toolkit folds command into control. The exact
// tests look at the keys only, never at the mouse buttons, and fail when any
// other key is held: with shift and alt held, isModifiersExactOR(shift,
// command) is false and isModifiersExactOR(shift, alt) is true.

#include <juce_gui_basics/juce_gui_basics.h>

// The keyboard bits of a modifier set.
constexpr unsigned int kJCModifierKeysMask = 0x0F;

// The kind of a mouse event.
enum JCMouseState : unsigned int {
    kJCMouseStateEnter = 1,
    kJCMouseStateMove = 2,
    kJCMouseStateExit = 3,
    kJCMouseStateDown = 4,
    kJCMouseStateDrag = 5,
    kJCMouseStateUp = 6,
    kJCMouseStateDoubleClick = 7,
};

// The toolkit event (a whole copy) with its kind; made on the stack for one
// dispatch. The toolkit's event class is final: the copy is held, not derived.
class JCMouseEvent
{
public:
    JCMouseEvent(juce::MouseEvent const& event, JCMouseState state) : mEvent(event), mState(state) {}

    juce::MouseEvent const& getEvent() const { return mEvent; }
    JCMouseState getState() const { return mState; }

    // The event's most used fields.
    juce::Point<int> getPosition() const { return mEvent.getPosition(); }
    juce::ModifierKeys const& getModifiers() const { return mEvent.mods; }
    int getNumberOfClicks() const { return mEvent.getNumberOfClicks(); }

    // Whether the buttons held right now are exactly the left, or the right one.
    bool isGlobalLeftDown() const;
    bool isGlobalRightDown() const;

    // With k the event's key bits: k is a, b, or both together.
    bool isModifiersExactOR(unsigned int a, unsigned int b) const;
    // Exactly one of a and b equals k: always false when a equals b.
    bool isModifiersExactXOR(unsigned int a, unsigned int b) const;
    // k is a and b together.
    bool isModifiersExactAND(unsigned int a, unsigned int b) const;

private:
    juce::MouseEvent const mEvent;
    JCMouseState const mState;
};

// The three tests on the keys of a given modifier set.
bool JCIsModifiersExactOR(unsigned int modifiers, unsigned int a, unsigned int b);
bool JCIsModifiersExactXOR(unsigned int modifiers, unsigned int a, unsigned int b);
bool JCIsModifiersExactAND(unsigned int modifiers, unsigned int a, unsigned int b);

// The same on the toolkit's current modifier state, for keyboard handlers
// without a mouse event.
bool JCKeyIsModifiersExactOR(unsigned int a, unsigned int b);
bool JCKeyIsModifiersExactXOR(unsigned int a, unsigned int b);
bool JCKeyIsModifiersExactAND(unsigned int a, unsigned int b);
