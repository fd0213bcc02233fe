#pragma once

// The JACK client library writes its failures to the standard error, several
// lines at each try to reach a server. The program says once that it has no
// sound output (a notice and a log line) and tries again every few seconds:
// the library's own lines are kept out of the terminal.

// Routes the library's error and information lines to nothing. Safe to call
// any number of times; does nothing when the library is not installed.
void CJackLibraryKeepQuiet();
