#pragma once

// The raw key code of the latest key-down event: the position of the key on a
// US keyboard, in the 16-bit virtual key codes the system's documents and
// preferences use (0x00 the A key, 0x35 Escape, 0x7E the up arrow). The
// toolkit gives characters and its own key codes: a small table maps them
// back to key positions (a shifted symbol maps to its key: "!" is the 1
// key). Keys the table lacks store kJCRawKeyCodeNone. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

constexpr unsigned int kJCRawKeyCodeNone = 0xFFFF;

// The stored code: 0 until the first key-down.
unsigned int JCGetCurrentKeyEventRawKeyCode();
// Stores the code of a key-down event; key-up events store nothing.
void JCStoreKeyEventRawKeyCode(juce::KeyPress const& key);
// The US-layout code of a toolkit key code, or kJCRawKeyCodeNone.
unsigned int JCRawKeyCodeFromToolkitKeyCode(int keyCode);
// The two characters of the US-layout key that types `c`: without Shift
// and with it ("=" and "+" for either of them); false when no printable
// key types it.
bool JCKeyCharacters(char c, char* plain, char* shifted);

// Stores the code of every key press before the components see it: a key
// listener that follows the keyboard focus (and sits on the top-level
// windows), as key presses travel from the focused component upwards and a
// component's key listeners hear a key before the component itself. The
// application starts it after the toolkit and stops it before the toolkit
// shuts down.
class JCKeyCodeRecorder : private juce::FocusChangeListener, private juce::KeyListener
{
public:
    static void Start();
    static void Stop();
    static bool IsRunning();

    JCKeyCodeRecorder(JCKeyCodeRecorder const&) = delete;
    JCKeyCodeRecorder& operator=(JCKeyCodeRecorder const&) = delete;
    ~JCKeyCodeRecorder() override;

private:
    JCKeyCodeRecorder();

    void globalFocusChanged(juce::Component* focused) override;
    bool keyPressed(juce::KeyPress const& key, juce::Component* origin) override;

    void Follow(juce::Component* focused);
    void Detach();

    juce::Array<juce::Component::SafePointer<juce::Component>> mTargets;
};
