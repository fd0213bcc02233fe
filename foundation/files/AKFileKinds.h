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

#include <sys/types.h>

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

// How long an open for writing waits for a reader's lease to be given back.
constexpr int kAKLeaseBreakWaitMilliSec = 5000;

// openat(2) without blocking (the caller gives O_NONBLOCK) that waits out a
// lease break. A file leased by a reader (this program's file watch leases
// the files of its playing sounds, other programs may lease theirs) is
// opened for writing only once the reader gave the lease back: the system
// asks it to at the first open, which fails at once with EWOULDBLOCK under
// O_NONBLOCK. Every open of the file layer that may write an existing file
// passes here. (A save's rename over a file breaks no lease: the reader
// keeps the file it opened. A file with several names is written in place.)
//
// Who may wait, and for how long: any thread but an audio block's (which
// never opens a file), at most kAKLeaseBreakWaitMilliSec, the open tried
// again every millisecond. The program's own watch answers within moments;
// another program may never answer, and the system would hold the writer
// until /proc/sys/fs/lease-break-time (45 s by default), so the wait ends
// first: -1, errno EWOULDBLOCK, which the alerts name as another program
// holding the file. On the message thread the wait is long work shown as
// such: within a listener's scope it tells that listener (its Cancel ends
// the wait: -1, errno ECANCELED); without one it asks the host for a
// listener of its own (AKWorkProgressNewWait, naming the file), so that the
// windows stay live and the wait shows after half a second. An open that
// needs no wait costs one system call.
int AKFileOpenAtPastLeaseBreak(int folder, char const* path, int flags, mode_t mode = 0);

// Whether a thread of this process is in AKFileOpenAtPastLeaseBreak now.
// Between its tries the file has no writer, so a read lease asked for then
// is granted, and breaks again at its next try: the program's own leases
// are not asked for meanwhile, or a writer trying slowly (the message
// thread drawing its windows between tries) would never get through.
bool AKFileWriterOpensPastLeases();

// What a person reads of a write's failure when a reader held the file: the
// errno of AKFileOpenAtPastLeaseBreak (EWOULDBLOCK, ECANCELED) in words;
// null for any other reason.
char const* AKFileHeldByReaderText(int reason);
