#pragma once

// Stopping a process with SIGSTOP, for a test that needs it to answer
// nothing: a JACK server that does not answer the program, a program held
// while input queues for it.
//
// kill() returns once the signal is pending, not once the process has
// stopped: each of its threads stops only when it next runs. On a loaded
// machine a thread already at work (a server's thread answering a client)
// goes on for a while, and answers requests sent after kill() returned.
// So a stop waits until every thread of the process shows as stopped in
// /proc.

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace ProcessStop {

// The state letter of a /proc stat line ("R", "S", "T"...); empty when
// unreadable (the thread ended meanwhile). The command name in parentheses
// may hold spaces and parentheses: the state follows the last ')'.
inline std::string ThreadState(std::filesystem::path const& statFile)
{
    std::ifstream file(statFile);
    std::stringstream text;
    text << file.rdbuf();
    std::string const line = text.str();
    std::string::size_type const close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
        return {};
    return line.substr(close + 2, 1);
}

// Whether every thread of the process is stopped (by a signal, or by a
// tracer). False when the process is gone or has ended.
inline bool IsStopped(pid_t pid)
{
    if (pid <= 0)
        return false;
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
    if (error)
        return false;
    bool any = false;
    for (std::filesystem::directory_entry const& task : tasks) {
        std::string const state = ThreadState(task.path() / "stat");
        // A thread that ended between the listing and the read stops nothing.
        if (state.empty())
            continue;
        if (state != "T" && state != "t")
            return false;
        any = true;
    }
    return any;
}

// Sends SIGSTOP and waits, up to `bound`, until every thread of the process
// has stopped; whether it has. One that has not by then is let go on
// (SIGCONT): the caller, failing, leaves no process stopped behind.
inline bool StopAndWait(pid_t pid, std::chrono::milliseconds bound = std::chrono::seconds(30))
{
    if (pid <= 0 || kill(pid, SIGSTOP) != 0)
        return false;
    auto const end = std::chrono::steady_clock::now() + bound;
    while (!IsStopped(pid)) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGCONT);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace ProcessStop
