#pragma once

// A program of the desktop (its file chooser) run as a dialog of this one:
// while it runs, every window of this program is blocked as under the
// program's own modal dialogs (a modal component of no window takes the
// input, so quitting and closing are refused and shortcuts do nothing), its
// standard output is read as it comes, and it ends with this program: the
// kernel sends it SIGTERM when the program's main thread ends (a crash or
// SIGKILL included), and it is ended when the main loop quits before it.
// The program's working folder is left as it is. Message thread only.

#include <string>
#include <vector>

class JCModalChildProcess
{
public:
    enum class End { kEnded, kNotStarted, kLoopQuit };

    // Runs the program (a full path) with the arguments, given as bytes,
    // and waits for it. kEnded with its standard output and exit status (128
    // and the signal's number when a signal ended it); kLoopQuit when the
    // main loop quit first (it was ended then).
    static End Run(std::string const& program, std::vector<std::string> const& arguments, std::string* output,
                   int* exitStatus);
};
