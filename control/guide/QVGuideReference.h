#pragma once

// QVGuideReference: the reference part of the user's guide, written as HTML
// from the program's own tables, so that it lists what the program does
// today: the commands with their shortcuts, the words of the OSC messages
// and the parameter keys they take, the script functions and the C-style
// interface (read from its header, with the comments it carries).
//
// The guide's prose is a hand-written HTML template holding one marker per
// table, "<!-- @GUIDE:<name>@ -->" for COMMANDS, OSC, SCRIPTS and CSTYLE;
// Build replaces each with its table. The command and parameter tables must
// be built first (QVCommands::BuildCommandInfoList,
// QVParams::BuildParamInfoList). Main thread only.

#include <string>

class QVGuideReference
{
public:
    // Every command shown in a menu, by family: its label and shortcut.
    static std::string CommandsTable();
    // The OSC address, its sections with their keys, and the parameter keys
    // of the groups the sections take.
    static std::string OscTable();
    // Every script function, in registration order.
    static std::string ScriptsTable();
    // The functions and error codes of the C-style interface, read from the
    // text of its header.
    static std::string CStyleTable(std::string const& header);

    // The template with every marker replaced. 0, or -1 when a marker is
    // missing from the template (`out` then holds what was replaced).
    static int Build(std::string const& text, std::string const& cstyleHeader, std::string* out);

    // The shortcut as a person presses it on this system ("Ctrl+Shift+R",
    // "F2", "Delete"); empty for a command without keystroke.
    static std::string ShortcutText(std::string const& words);
    // The text with &, <, > and " escaped.
    static std::string Escape(std::string const& text);
};
