#pragma once

// JackPortsWait: runs orvel_jack_ports_wait (JackPortsWaitMain.cpp), which
// waits in a process of its own until ports are on the test's JACK server
// and links are made: one process for a whole wait, where a poll of the
// listing program started a shell and a client at every look. The caller
// stays free to run its message loop, or to give up when the server it
// waits on ends.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class JackPortsWait
{
public:
    // Starts the wait of up to `seconds` for every condition: a port's full
    // name, or "PORT=PART" for a link of the port to a port whose name holds
    // PART. `server` names the server; empty, JACK_DEFAULT_SERVER's.
    JackPortsWait(double seconds, std::vector<std::string> const& conditions, std::string const& server = std::string())
    {
        // The build puts the helper beside the test programs.
        std::string const helper =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orvel_jack_ports_wait").string();
        std::vector<std::string> arguments = {helper};
        if (!server.empty())
            arguments.insert(arguments.end(), {"--server", server});
        arguments.push_back(std::to_string(seconds));
        arguments.insert(arguments.end(), conditions.begin(), conditions.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&mPid, helper.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            mPid = -1;
    }
    ~JackPortsWait()
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    JackPortsWait(JackPortsWait const&) = delete;
    JackPortsWait& operator=(JackPortsWait const&) = delete;

    // Whether the wait is over (it always is when the helper did not start).
    bool Ended()
    {
        int status = 0;
        if (mPid > 0 && waitpid(mPid, &status, WNOHANG) == mPid) {
            mPid = -1;
            mHeld = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        return mPid <= 0;
    }

    // Whether every condition held before the time ran out; false until the
    // wait is over.
    bool Held() const { return mHeld; }

    // Waits for the end, calling `between` meanwhile (a short wait of its
    // own, or a turn of the caller's message loop); whether every condition
    // held.
    template <class Between>
    bool Wait(Between&& between)
    {
        while (!Ended())
            between();
        return mHeld;
    }
    bool Wait()
    {
        return Wait([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    }

private:
    pid_t mPid = -1;
    bool mHeld = false;
};
