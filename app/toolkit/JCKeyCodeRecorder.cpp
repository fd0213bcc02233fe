/*
 * Remembers the raw code of the last key press and translates between key codes, characters and
 * key positions with two tables. While it runs, a single recorder object listens for keys on the
 * top-level windows and on the focused component, and moves its listeners at each focus change. A
 * press heard there is looked up, first among the special keys and then among the printable ones,
 * and the result goes into one variable that the getter reads. Stopping the recorder detaches the
 * listeners but leaves the last code stored.
 */
#include "app/toolkit/JCKeyCodeRecorder.h"

#include <memory>
#include <utility>

namespace {

unsigned int sCurrentKeyEventRawKeyCode = 0;

// The array holds two characters and the terminating zero of the string literals in the table.
struct CharKey {
    char characters[3];  // the key's characters, plain and shifted
    unsigned short code;
};

// The printable keys of a US keyboard.
CharKey const kCharKeys[] = {
    {"aA", 0x00},  {"sS", 0x01}, {"dD", 0x02}, {"fF", 0x03}, {"hH", 0x04}, {"gG", 0x05},  {"zZ", 0x06}, {"xX", 0x07},
    {"cC", 0x08},  {"vV", 0x09}, {"bB", 0x0B}, {"qQ", 0x0C}, {"wW", 0x0D}, {"eE", 0x0E},  {"rR", 0x0F}, {"yY", 0x10},
    {"tT", 0x11},  {"1!", 0x12}, {"2@", 0x13}, {"3#", 0x14}, {"4$", 0x15}, {"6^", 0x16},  {"5%", 0x17}, {"=+", 0x18},
    {"9(", 0x19},  {"7&", 0x1A}, {"-_", 0x1B}, {"8*", 0x1C}, {"0)", 0x1D}, {"]}", 0x1E},  {"oO", 0x1F}, {"uU", 0x20},
    {"[{", 0x21},  {"iI", 0x22}, {"pP", 0x23}, {"lL", 0x25}, {"jJ", 0x26}, {"'\"", 0x27}, {"kK", 0x28}, {";:", 0x29},
    {"\\|", 0x2A}, {",<", 0x2B}, {"/?", 0x2C}, {"nN", 0x2D}, {"mM", 0x2E}, {".>", 0x2F},  {"`~", 0x32},
};

// The toolkit's special keys (its key codes are run-time constants).
std::pair<int, unsigned short> const* SpecialKeys(size_t* count)
{
    using K = juce::KeyPress;
    // A local static is filled on the first call, not during the program's static initialisation,
    // when the toolkit's constants might not be set yet.
    static std::pair<int, unsigned short> const keys[] = {
        {K::returnKey, 0x24},
        {K::tabKey, 0x30},
        {K::spaceKey, 0x31},
        {K::backspaceKey, 0x33},
        {K::escapeKey, 0x35},
        {K::F17Key, 0x40},
        {K::numberPadDecimalPoint, 0x41},
        {K::numberPadMultiply, 0x43},
        {K::numberPadAdd, 0x45},
        {K::numberPadDivide, 0x4B},
        {K::numberPadSubtract, 0x4E},
        {K::F18Key, 0x4F},
        {K::F19Key, 0x50},
        {K::numberPadEquals, 0x51},
        {K::numberPad0, 0x52},
        {K::numberPad1, 0x53},
        {K::numberPad2, 0x54},
        {K::numberPad3, 0x55},
        {K::numberPad4, 0x56},
        {K::numberPad5, 0x57},
        {K::numberPad6, 0x58},
        {K::numberPad7, 0x59},
        {K::F20Key, 0x5A},
        {K::numberPad8, 0x5B},
        {K::numberPad9, 0x5C},
        {K::F5Key, 0x60},
        {K::F6Key, 0x61},
        {K::F7Key, 0x62},
        {K::F3Key, 0x63},
        {K::F8Key, 0x64},
        {K::F9Key, 0x65},
        {K::F11Key, 0x67},
        {K::F13Key, 0x69},
        {K::F16Key, 0x6A},
        {K::F14Key, 0x6B},
        {K::F10Key, 0x6D},
        {K::F12Key, 0x6F},
        {K::F15Key, 0x71},
        {K::insertKey, 0x72},
        {K::homeKey, 0x73},
        {K::pageUpKey, 0x74},
        {K::deleteKey, 0x75},
        {K::F4Key, 0x76},
        {K::endKey, 0x77},
        {K::F2Key, 0x78},
        {K::pageDownKey, 0x79},
        {K::F1Key, 0x7A},
        {K::leftKey, 0x7B},
        {K::rightKey, 0x7C},
        {K::downKey, 0x7D},
        {K::upKey, 0x7E},
    };
    *count = sizeof(keys) / sizeof(keys[0]);
    return keys;
}

std::unique_ptr<JCKeyCodeRecorder>& Recorder()
{
    // Holds the one recorder between Start and Stop; null means none is running.
    static std::unique_ptr<JCKeyCodeRecorder> sRecorder;
    return sRecorder;
}

}  // namespace

unsigned int JCGetCurrentKeyEventRawKeyCode() { return sCurrentKeyEventRawKeyCode; }

void JCStoreKeyEventRawKeyCode(juce::KeyPress const& key)
{
    sCurrentKeyEventRawKeyCode = JCRawKeyCodeFromToolkitKeyCode(key.getKeyCode());
}

unsigned int JCRawKeyCodeFromToolkitKeyCode(int keyCode)
{
    // The special keys are searched first. The space key is found only here, as the character
    // table has no entry for it.
    size_t count = 0;
    std::pair<int, unsigned short> const* special = SpecialKeys(&count);
    for (size_t i = 0; i < count; ++i) {
        if (special[i].first == keyCode)
            return special[i].second;
    }
    // Only codes 0x21 to 0x7E are looked up as characters. Both cases lead to the same key: 'a'
    // and 'A' give 0x00. As 0 is a real key, a failed lookup needs the separate value returned at
    // the end.
    if (keyCode > 0x20 && keyCode < 0x7F) {
        for (CharKey const& key : kCharKeys) {
            if (key.characters[0] == keyCode || key.characters[1] == keyCode)
                return key.code;
        }
    }
    return kJCRawKeyCodeNone;
}

bool JCKeyCharacters(char c, char* plain, char* shifted)
{
    // For '+' the entry "=+" matches on its second character, so plain becomes '=' and shifted
    // '+'. Without a match the two outputs are left untouched.
    for (CharKey const& key : kCharKeys) {
        if (key.characters[0] == c || key.characters[1] == c) {
            *plain = key.characters[0];
            *shifted = key.characters[1];
            return true;
        }
    }
    return false;
}

// --- JCKeyCodeRecorder ---

void JCKeyCodeRecorder::Start()
{
    // A second Start keeps the running recorder, so its listeners are not replaced.
    if (Recorder() == nullptr)
        Recorder().reset(new JCKeyCodeRecorder());
}

// Destroying the recorder detaches its listeners; without a running one this does nothing.
void JCKeyCodeRecorder::Stop() { Recorder().reset(); }

bool JCKeyCodeRecorder::IsRunning() { return Recorder() != nullptr; }

JCKeyCodeRecorder::JCKeyCodeRecorder()
{
    juce::Desktop::getInstance().addFocusChangeListener(this);
    // The component that already has the focus brings no change event, so it is picked up here.
    Follow(juce::Component::getCurrentlyFocusedComponent());
}

JCKeyCodeRecorder::~JCKeyCodeRecorder()
{
    // The focus listener goes first, so that no focus change can attach key listeners again after
    // Detach.
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    Detach();
}

void JCKeyCodeRecorder::globalFocusChanged(juce::Component* focused) { Follow(focused); }

bool JCKeyCodeRecorder::keyPressed(juce::KeyPress const& key, juce::Component*)
{
    JCStoreKeyEventRawKeyCode(key);
    return false;  // only watching: the key goes on to the component
}

void JCKeyCodeRecorder::Follow(juce::Component* focused)
{
    // The list is rebuilt from nothing each time, as windows may have come or gone since the last
    // focus change. A window opened later is picked up at the next one.
    Detach();
    // Without a focused component a key goes to its window.
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        mTargets.add(desktop.getComponent(i));
    // The focused component may itself be a top-level window and then stands in the list twice.
    // The toolkit holds a listener once per component, so a key press is still heard once there.
    if (focused != nullptr)
        mTargets.add(focused);
    // No null check is needed: the pointers were taken just above, from components that still
    // exist.
    for (juce::Component::SafePointer<juce::Component> const& target : mTargets)
        target->addKeyListener(this);
}

void JCKeyCodeRecorder::Detach()
{
    for (juce::Component::SafePointer<juce::Component> const& target : mTargets) {
        // A safe pointer turns null when its component is deleted, and the component's listener
        // list went with it.
        if (target != nullptr)
            target->removeKeyListener(this);
    }
    mTargets.clear();
}
