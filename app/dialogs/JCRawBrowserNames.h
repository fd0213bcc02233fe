#pragma once

// How the program's own browser shows and filters its rows, shared by its
// window (JCRawFileBrowser.cpp), what it takes (JCRawBrowserChoice.cpp) and its
// "New Folder" (JCRawBrowserNewFolder.cpp).

#include <juce_core/juce_core.h>

#include "app/toolkit/JCStrings.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/files/AKFolderListing.h"

// The name a row shows: a file's name, a folder's own name.
inline juce::String JCRawShownName(AKFolderEntry const& entry)
{
    return AK2JCString(entry.isFolder ? entry.path.LastComponent() : entry.path.FileName());
}

// A folder as the folder box shows it: without its last "/", but for the
// root.
inline juce::String JCRawShownFolder(AKFilePath const& folder)
{
    juce::String shown = AK2JCString(folder.String());
    if (shown.length() > 1 && shown.endsWithChar('/'))
        shown = shown.dropLastCharacters(1);
    return shown;
}

// Whether the path has one of the extensions (ASCII case ignored); an empty
// list allows every path.
inline bool JCRawIsOfTheTypes(AKFilePath const& path, juce::StringArray const& types)
{
    if (types.isEmpty())
        return true;
    for (juce::String const& type : types) {
        if (path.HasExtension(JC2AKPathText(type)))
            return true;
    }
    return false;
}
