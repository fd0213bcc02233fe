#pragma once

// The own bytes of the files of a drop from another program. The toolkit
// hands a drop's files over as text it has read as UTF-8, so a name that is
// not UTF-8 comes out changed; the drop's URI list stays on the window the
// toolkit asked it onto, and is read again here. Main thread only.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// The toolkit's GUI header is left to the source file, which reads it with
// the X declarations.
namespace juce {
class Component;
}

// The paths of a text/uri-list ("file://" URIs, one a line), by their
// bytes, escapes undone, matched line for line against the files the
// toolkit made of the same list. False, with paths emptied, when the list
// is not the one of those files.
bool JCXdndPathsOfUriList(std::string const& uriList, juce::StringArray const& files, std::vector<std::string>* paths);

// The same for the drop under way onto the target's window, its URI list
// read from the window; false without a window, a list, or one of those
// files.
bool JCXdndDroppedPaths(juce::Component const& target, juce::StringArray const& files, std::vector<std::string>* paths);
