#include "app/dialogs/JCModalChildProcess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/toolkit/JCSystem.h"
#include "app/toolkit/JCXEventQueue.h"
#include "foundation/system/AKLog.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The exit status of a status from waitpid.
int ExitStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// The modal component that blocks the program's windows while the child
// runs: it has no window, so the input it takes goes nowhere; it polls the
// child and leaves the modal state once the child ended and its output was
// read whole.
class ChildWait : public juce::Component, private juce::Timer
{
public:
    ChildWait(pid_t child, int output, std::string* text) : mChild(child), mOutput(output), mText(text) {}

    ~ChildWait() override { stopTimer(); }

    // Waits; true with the exit status once the child ended.
    bool Wait(int* exitStatus)
    {
        startTimer(10);
        // Without a window it can take no keyboard focus.
        enterModalState(false);
        runModalLoop();
        stopTimer();
        if (!mEnded)
            return false;
        *exitStatus = ExitStatus(mStatus);
        return true;
    }

    // A click or a key on a blocked window.
    void inputAttemptWhenModal() override { JCBeep(); }

private:
    void timerCallback() override
    {
        ReadOutput();
        if (!mEnded) {
            pid_t const ended = waitpid(mChild, &mStatus, WNOHANG);
            mEnded = ended == mChild;
        }
        if (!mEnded || !mOutputClosed)
            return;
        // Input that reached the program while the child ran is handed out
        // while the windows are still blocked: left in Xlib's queue, it would
        // act once they are not (a Ctrl+W closing the document a Save As is
        // for). A few rounds at most: a pointer moving goes on sending.
        if (JCHasReceivedXEvents() && ++mDrains <= kDrains) {
            JCDispatchQueuedXEvents();
            return;
        }
        exitModalState(0);
    }

    // Reads what the child wrote so far: it would stop once the pipe is
    // full.
    void ReadOutput()
    {
        char buffer[4096];
        while (!mOutputClosed) {
            ssize_t const got = read(mOutput, buffer, sizeof(buffer));
            if (got > 0) {
                mText->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                mOutputClosed = true;
            } else if (errno == EAGAIN) {
                return;
            }
        }
    }

    pid_t mChild;
    int mOutput;
    std::string* mText;
    int mStatus = 0;
    bool mEnded = false;
    bool mOutputClosed = false;
    int mDrains = 0;
    static constexpr int kDrains = 20;
};

}  // namespace

JCModalChildProcess::End JCModalChildProcess::Run(std::string const& program, std::vector<std::string> const& arguments,
                                                  std::string* output, int* exitStatus)
{
    output->clear();
    *exitStatus = -1;
    // Made before the fork: the child of a threaded program may only make
    // async-signal-safe calls.
    std::vector<std::string> args;
    args.push_back(program);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        AKLogError(-1, "Can't make a pipe to read \"%s\"", program.c_str());
        return End::kNotStarted;
    }
    pid_t const parent = getpid();
    pid_t const child = fork();
    if (child == 0) {
        // Ended with this program, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        dup2(pipeEnds[1], STDOUT_FILENO);
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        AKLogError(-1, "Can't start \"%s\" (%s)", program.c_str(), std::strerror(errno));
        return End::kNotStarted;
    }
    fcntl(pipeEnds[0], F_SETFL, fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    bool ended = false;
    {
        ChildWait wait(child, pipeEnds[0], output);
        ended = wait.Wait(exitStatus);
    }
    close(pipeEnds[0]);
    if (!ended) {
        // The main loop quit first: the chooser goes with the program.
        kill(child, SIGTERM);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return End::kLoopQuit;
    }
    // exec failed: nothing ran.
    return *exitStatus == 127 ? End::kNotStarted : End::kEnded;
}
