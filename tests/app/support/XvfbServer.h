#pragma once

// An X server of the test's own: Xvfb started on the first free display
// number (-displayfd), so tests that run at the same time never share a
// screen or the keyboard focus. Its settings manager (XSettingsOwner) names
// the desktop's theme to the programs started on it. Stopped (and waited
// for) by the destructor.

#include "tests/app/support/XSettingsOwner.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <string>
#include <thread>

class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer() { Stop(); }

    XvfbServer(XvfbServer const&) = delete;
    XvfbServer& operator=(XvfbServer const&) = delete;

    // Starts the server with one screen of that size; false when it ended
    // without telling its display number. Its start (the keymap compiled by
    // a program of its own among them) took more than 20 s on a loaded
    // machine of two processors: only a server that says nothing for two
    // minutes is taken as hung.
    bool Start(int width = 1280, int height = 1024)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        std::string const screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::string const fd = std::to_string(fds[1]);
        mPid = fork();
        if (mPid == 0) {
            // Ends with the test program, also when that one is aborted.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            // Xvfb's own chatter stays out of the test's output.
            int const null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (mPid < 0) {
            close(fds[0]);
            return false;
        }
        std::string number;
        pollfd wait = {fds[0], POLLIN, 0};
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline) {
            if (poll(&wait, 1, 200) <= 0)
                continue;
            char c = 0;
            ssize_t const got = read(fds[0], &c, 1);
            if (got <= 0 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            Stop();
            return false;
        }
        mDisplay = ":" + number;
        mSettings.Own(mDisplay);
        return true;
    }

    void Stop()
    {
        if (mPid <= 0)
            return;
        // Closed while the server runs: Xlib ends the process that closes a
        // connection to a server that has gone.
        mSettings.Release();
        kill(mPid, SIGTERM);
        int status = 0;
        while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
        }
        mPid = -1;
    }

    // ":N" once started.
    std::string const& Display() const { return mDisplay; }
    // The server's process id while running, else -1.
    pid_t Pid() const { return mPid; }

private:
    pid_t mPid = -1;
    std::string mDisplay;
    XSettingsOwner mSettings;
};

// A test program's own X server, started before the toolkit opens DISPLAY
// and stopped after every test; DISPLAY is unset when it cannot start.
class XServerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (mServer.Start(800, 600))
            setenv("DISPLAY", mServer.Display().c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    void TearDown() override { mServer.Stop(); }

private:
    XvfbServer mServer;
};
