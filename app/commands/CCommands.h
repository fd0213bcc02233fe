#pragma once

// CCommands: the engine's command table (IDs 8193 to 8300) as toolkit
// command infos, built once at start-up: the menu label as the short name,
// the default key press read from the shortcut words (QVCommandShortcut),
// no description or category, inactive. Command targets start every
// getCommandInfo with a copy of the entry and set the state themselves.
//
// Keys use the toolkit's symbols: Command is the toolkit's command modifier
// (Ctrl on this platform), Option its Alt modifier, "DEL" the toolkit's
// delete key, "F1" to "F16" its function keys. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class CCommands
{
public:
    // Fills the infos from the engine table (which must be built) when they
    // are empty; nothing otherwise.
    static void PrepareOptimizedCommandInfos();
    // Empties every entry's key presses, then the infos.
    static void ReleaseOptimizedCommandInfos();

    // Copies the entry of `id` into `info`: with force false, an info that
    // already has a short name is left as it is (true). An ID without an
    // entry gets the unknown-command info (false).
    static bool SetupCommandInfo(int id, juce::ApplicationCommandInfo& info, bool force);
    // "<Unknown Command #id>", no key press, inactive, not ticked.
    static void SetupCommandUnknown(int id, juce::ApplicationCommandInfo& info);
    // A plain info: `name`, one default key press of `key` (lower-cased) with
    // `modifiers` unless `key` is 0; inactive, not ticked.
    static void SetupCommandInfoRaw(juce::ApplicationCommandInfo& info, juce::String const& name, int key,
                                    juce::ModifierKeys modifiers);

    // The default key press of an engine shortcut text ("S SHIFT"); an
    // invalid key press when the text names no key.
    static juce::KeyPress KeyPressFromShortcutText(juce::String const& text);
    // Every key press that gives the shortcut, that one first (the menus
    // show it). The toolkit reports a key as the character it types with
    // the modifiers held, Shift among them: a symbol typed with Shift ("+")
    // is also taken with Shift held and as its key without Shift ("="), and
    // a symbol key named with Shift (". SHIFT") also as the character that
    // Shift makes of it (">"). US layout, as the key codes.
    static juce::Array<juce::KeyPress> KeyPressesFromShortcutText(juce::String const& text);

    CCommands() = delete;
};
