#pragma once

// Runs an external program and waits for it to end.

// Runs the tool at toolPath (a full path, Mac Roman text) with the arguments:
// with splitArguments the text is split at blanks outside double quotes (the
// quotes removed), otherwise it is one single argument. With an output
// callback the tool's standard output is read until it ends and handed over,
// every byte of it, in pieces of at most 256 bytes, each as a NUL-terminated
// text. Returns the tool's exit status (the signal number when a signal ended
// it), or -1 for a null path or argument text (nothing is run) and for a tool
// that could not be started. Blocks the calling thread.
int JCMacOSExecuteTool(char const* toolPath, char const* arguments, bool splitArguments,
                       void (*output)(void* userData, char const* text), void* userData);
