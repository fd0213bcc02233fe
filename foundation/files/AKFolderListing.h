#pragma once

// One folder's entries as the file system holds them: each name is read in
// its own bytes and carried as engine path text (bytes that are not UTF-8 as
// the path escapes), so that any name listed can be opened again.

#include <vector>

#include "foundation/files/AKFilePath.h"

struct AKFolderEntry {
    AKFilePath path;  // folders in directory syntax
    bool isFolder = false;
};

class AKFolderListing
{
public:
    // The folders and regular files of the folder (links followed; names
    // starting with "." left out unless withHidden; "." and ".." never), in
    // no set order. kAKErrorCantFindDirectory (not logged) when the folder
    // cannot be opened; entries is emptied first in every case.
    static int List(AKFilePath const& folder, std::vector<AKFolderEntry>& entries, bool withHidden = false);
};
