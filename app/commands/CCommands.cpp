/*
 * Keeps one ready-made toolkit info per engine command and copies it out on request.
 * PrepareOptimizedCommandInfos walks the engine's table and turns each shortcut text into key
 * presses; SetupCommandInfo then finds an entry by its distance from the first ID. Both work on
 * the one array behind Infos, so before it is filled, and again after
 * ReleaseOptimizedCommandInfos, a lookup ends in the unknown-command info.
 */
#include "app/commands/CCommands.h"

#include "app/toolkit/JCKeyCodeRecorder.h"
#include "app/toolkit/JCStrings.h"
#include "control/commands/QVCommandShortcut.h"
#include "control/commands/QVCommands.h"

namespace {

// Entry index = ID - kQVCommandIDFirst once prepared.
juce::Array<juce::ApplicationCommandInfo>& Infos()
{
    static juce::Array<juce::ApplicationCommandInfo> sCommandInfos;
    return sCommandInfos;
}

juce::ApplicationCommandInfo PlainInfo(int id, juce::String const& name)
{
    juce::ApplicationCommandInfo info(id);
    info.shortName = name;
    info.description = {};
    info.categoryName = {};
    // Zero flags alone would mean an enabled command; setActive(false) then adds the disabled
    // flag.
    info.flags = 0;
    info.setActive(false);
    return info;
}

}  // namespace

juce::KeyPress CCommands::KeyPressFromShortcutText(juce::String const& text)
{
    QVCommandShortcut const shortcut = QVCommandShortcut::Parse(JC2AKString(text));
    int modifiers = 0;
    if (shortcut.mModifiers & kQVShortcutModifierCommand)
        modifiers |= juce::ModifierKeys::commandModifier;
    if (shortcut.mModifiers & kQVShortcutModifierShift)
        modifiers |= juce::ModifierKeys::shiftModifier;
    if (shortcut.mModifiers & kQVShortcutModifierAlt)
        modifiers |= juce::ModifierKeys::altModifier;
    switch (shortcut.mKeyKind) {
    case kQVShortcutKeyCharacter:
        // The unsigned cast keeps a character above 127 from becoming a negative key code where
        // char is signed. The final 0 names no typed character, so the key press matches by key
        // code and modifiers.
        return juce::KeyPress(static_cast<unsigned char>(shortcut.mCharacter), juce::ModifierKeys(modifiers), 0);
    case kQVShortcutKeyFunction:
        // Function keys count from 1: F1 adds 0 to F1Key and F5 adds 4, which needs the toolkit's
        // codes to be consecutive.
        return juce::KeyPress(juce::KeyPress::F1Key + static_cast<int>(shortcut.mFunctionKey) - 1,
                              juce::ModifierKeys(modifiers), 0);
    case kQVShortcutKeyForwardDelete:
        return juce::KeyPress(juce::KeyPress::deleteKey, juce::ModifierKeys(modifiers), 0);
    case kQVShortcutKeyNone:
        break;
    }
    return {};
}

juce::Array<juce::KeyPress> CCommands::KeyPressesFromShortcutText(juce::String const& text)
{
    juce::Array<juce::KeyPress> keys;
    juce::KeyPress const key = KeyPressFromShortcutText(text);
    if (!key.isValid())
        return keys;
    keys.add(key);
    int const code = key.getKeyCode();
    // The toolkit reports the keypad's minus on X11 as the soft hyphen
    // (XK_hyphen): it stands for the minus of the main keyboard.
    constexpr int kKeypadMinusCode = 0xAD;
    if (code == '-')
        keys.add(juce::KeyPress(kKeypadMinusCode, key.getModifiers(), 0));
    // Codes outside printable ASCII, such as function keys and delete, must be turned away before
    // the cast to char below, which would cut them down to some other character.
    char plain = 0;
    char shifted = 0;
    // Letters: the toolkit matches either case.
    if (code < 0x21 || code > 0x7E || juce::CharacterFunctions::isLetter(static_cast<juce::juce_wchar>(code)) ||
        !JCKeyCharacters(static_cast<char>(code), &plain, &shifted) || plain == shifted)
        return keys;
    // With Command and "+", plain is '=' and shifted is '+', so the result is '+', '+' with Shift,
    // and '='. With Command, Shift and ".", it is '.' and then '>', both with Shift. With Command
    // and "-", it is '-' and the keypad code: no Shift is held, so '_' is not added.
    juce::ModifierKeys const modifiers = key.getModifiers();
    juce::ModifierKeys const withShift = modifiers.withFlags(juce::ModifierKeys::shiftModifier);
    if (code == shifted) {
        if (!modifiers.isShiftDown())
            keys.add(juce::KeyPress(shifted, withShift, 0));
        keys.add(juce::KeyPress(plain, modifiers, 0));
    } else if (modifiers.isShiftDown()) {
        keys.add(juce::KeyPress(shifted, modifiers, 0));
    }
    return keys;
}

void CCommands::PrepareOptimizedCommandInfos()
{
    juce::Array<juce::ApplicationCommandInfo>& infos = Infos();
    if (!infos.isEmpty())
        return;
    infos.ensureStorageAllocated(static_cast<int>(kQVCommandCount));
    // One entry goes in for each ID, with or without a shortcut, since a skipped one would shift
    // all later entries: 8193 lands at index 0 and 8300 at 107.
    for (int id = kQVCommandIDFirst; id <= kQVCommandIDLast; ++id) {
        QVCommandInfo const* entry = QVCommands::GetByID(id);
        juce::ApplicationCommandInfo info = PlainInfo(id, AK2JCString(entry->GetMenuLabel()));
        info.defaultKeypresses.addArray(KeyPressesFromShortcutText(AK2JCString(entry->GetShortcutText())));
        infos.add(info);
    }
}

void CCommands::ReleaseOptimizedCommandInfos()
{
    juce::Array<juce::ApplicationCommandInfo>& infos = Infos();
    for (juce::ApplicationCommandInfo& info : infos)
        info.defaultKeypresses.clear();
    infos.clear();
}

bool CCommands::SetupCommandInfo(int id, juce::ApplicationCommandInfo& info, bool force)
{
    // An info filled by SetupCommandUnknown has a short name too, so a later call without force
    // keeps it and returns true.
    if (!force && info.shortName.isNotEmpty())
        return true;
    juce::Array<juce::ApplicationCommandInfo> const& infos = Infos();
    int const index = id - kQVCommandIDFirst;
    // Catches IDs on both sides: with the full table of 108 entries, 8192 gives -1 and 8301 gives
    // 108, one past the end.
    if (index < 0 || index >= infos.size()) {
        SetupCommandUnknown(id, info);
        return false;
    }
    juce::ApplicationCommandInfo const& entry = infos.getReference(index);
    info.commandID = entry.commandID;
    info.shortName = entry.shortName;
    info.description = entry.description;
    info.categoryName = entry.categoryName;
    info.defaultKeypresses = entry.defaultKeypresses;
    info.flags = entry.flags;
    return true;
}

void CCommands::SetupCommandUnknown(int id, juce::ApplicationCommandInfo& info)
{
    info.commandID = id;
    info.shortName = "<Unknown Command #" + juce::String(id) + ">";
    info.description = {};
    info.categoryName = {};
    info.defaultKeypresses.clear();
    info.flags = 0;
    info.setActive(false);
    info.setTicked(false);
}

// Leaves commandID as the caller set it. A key given as 'S' with Shift is stored as 's' with
// Shift.
void CCommands::SetupCommandInfoRaw(juce::ApplicationCommandInfo& info, juce::String const& name, int key,
                                    juce::ModifierKeys modifiers)
{
    info.shortName = name;
    info.description = {};
    info.categoryName = {};
    info.flags = 0;
    info.defaultKeypresses.clear();
    if (key != 0)
        info.defaultKeypresses.add(juce::KeyPress(
            static_cast<int>(juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(key))), modifiers, 0));
    info.setActive(false);
    info.setTicked(false);
}
