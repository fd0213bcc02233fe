#pragma once

// A test aid of the toolkit windows, beside the document view's panel dump:
// when the environment variable ORVEL_TEST_PANEL_DUMP names a file, the
// application rewrites that path with ".toolkit" appended (whole, through a
// temporary file and a rename) after each main-loop tick whose text differs
// from the last one written. One line per showing component of every
// window on the desktop, parents first: its class, its rectangle on the
// screen and its texts in double quotes (a label's, a button's with "[x]"
// for a ticked toggle, a text field's then its tooltip when it has one
// (why it refused a text), a combo box's shown text then each
// item, a table's cells row by row, a menu item's or a menu bar title's
// text):
//   "JCLabel 14 90 100 24 "Name""
// End-to-end tests read it to find and check the side views' controls.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

// The dump of the component and every visible component below it (nothing
// when the component itself is hidden).
std::string JCComponentDumpText(juce::Component const& root);

// The dump of every showing window on the desktop, in desktop order.
std::string JCComponentDumpDesktopText();

// Once per main-loop tick: writes the desktop's dump when the variable is
// set and the text changed. Main thread only.
void JCComponentDumpTick();
