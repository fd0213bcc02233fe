#pragma once

// Opens a file or a folder as the desktop would on a double click, through
// the system's opener ("xdg-open", found on PATH): a folder in the file
// browser, an HTML page in the web browser. Unlike
// juce::Process::openDocument, which answers true whenever it could fork, it
// tells a missing opener and an opener that failed.

#include <juce_core/juce_core.h>

// False when the path is missing, when no opener is on PATH, or when the
// opener ended with a failure status within a short wait; true when it
// succeeded or is still running after that wait (a browser it started in the
// foreground). Message thread; waits at most about a second and a half.
// On a failure, *failure (when given) tells the person what went wrong,
// naming the path.
bool JCOpenWithSystem(juce::File const& path, juce::String* failure = nullptr);
