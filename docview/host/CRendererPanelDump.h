#pragma once

// A test aid of the document view: when the environment variable
// ORVEL_TEST_PANEL_DUMP names a file, the bridge rewrites that file (whole,
// through a temporary file and a rename) after each frame whose panel tree
// differs from the last one written. One line per visible panel, parents
// first: class, node ID (the user ID of a slate's panel, else 0), tooltip
// ID, and the panel's rectangle on the screen, y down:
//   "CMainPanel 0 0 20 40 400 300"
// End-to-end tests read it to find where to click.
//
// That file holds whichever view changed last. Each view also writes the
// same text to a file of its own window (CRendererPanelDumpWindowPath), and
// removes it when it goes: with several document windows open, a test that
// means one of them reads that window's file.

#include <string>

class LPanel;

constexpr char kCRendererPanelDumpVariable[] = "ORVEL_TEST_PANEL_DUMP";

// The dump file of the view in the window of that native handle (on X, the
// window's ID), beside the shared file at `path`.
inline std::string CRendererPanelDumpWindowPath(std::string const& path, unsigned long window)
{
    return path + ".window-" + std::to_string(window);
}

// The dump of the tree under root; the view's top-left corner is at
// (screenX, screenY) and the view is viewHeight tall.
std::string CRendererPanelDumpText(LPanel const* root, int screenX, int screenY, double viewHeight);

// Writes the text to the path when it differs from *last (then updated);
// true when written.
bool CRendererWritePanelDumpIfChanged(std::string const& path, std::string const& text, std::string* last);
