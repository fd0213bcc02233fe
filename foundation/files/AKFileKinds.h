#pragma once

// What a file-system entry is, in words for the person. Files of the system
// are regular files: a named pipe or a device named as a document or a
// settings file is refused with its kind (AKFile's opens), never opened and
// waited on.
//
// Readers that open a path themselves (the sound readers' libraries) take
// their descriptor from AKFileOpenRegularForRead: only a regular file is
// ever opened by them, so that no read waits on a pipe for a writer, nor
// runs on through an endless device.

#include "foundation/files/AKFilePath.h"

// "a regular file", "a folder", "a named pipe (FIFO)", "a character
// device", "a block device", "a socket" or "a special file", of a st_mode.
char const* AKFileKindText(unsigned int mode);

// The words of the entry at the path (links followed) when it is neither a
// regular file nor a folder; null otherwise, a missing entry included. The
// entry is only looked at, never opened.
char const* AKFileSpecialKindAt(AKFilePath const& path);

// Opens a regular file for reading, never waiting: the entry is looked at
// (links followed) before it is opened without blocking, and looked at again
// through the descriptor, which is then left blocking for plain reads.
// 0 and the descriptor (the caller closes it). -1 otherwise, nothing
// opened and nothing logged: *kind holds the entry's words when it is not a
// regular file (a folder included), else errno tells why (ENOENT missing,
// ELOOP a loop of links, EACCES...).
int AKFileOpenRegularForRead(AKFilePath const& path, int* descriptor, char const** kind);

// The same look without opening: 0 for a regular file; else -1 with *kind
// or errno as above.
int AKFileLookRegular(AKFilePath const& path, char const** kind);
