#pragma once

// What a file-system entry is, in words for the person. Files of the system
// are regular files: a named pipe or a device named as a document or a
// settings file is refused with its kind (AKFile's opens), never opened and
// waited on.

#include "foundation/files/AKFilePath.h"

// "a regular file", "a folder", "a named pipe (FIFO)", "a character
// device", "a block device", "a socket" or "a special file", of a st_mode.
char const* AKFileKindText(unsigned int mode);

// The words of the entry at the path (links followed) when it is neither a
// regular file nor a folder; null otherwise, a missing entry included. The
// entry is only looked at, never opened.
char const* AKFileSpecialKindAt(AKFilePath const& path);
