/*
 * Starts a program with posix_spawn, feeds its standard output to a callback when there is one,
 * and returns how it ended. The steps depend on their order: arguments, pipe, spawn, closing the
 * parent's write end, reading to the end, and only then waiting for the child. The callback runs
 * on the calling thread between reads.
 */
#include "app/toolkit/JCExecuteTool.h"

#include "foundation/system/AKLog.h"
#include "foundation/text/AKArgs.h"
#include "foundation/text/AKStringEncoding.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr size_t kPieceSize = 256;

std::string SystemText(AKString const& text)
{
    return AKStringCopyWithEncoding(text, kAKStringEncodingMacRoman, kAKStringEncodingUTF8).StdString();
}

// The exit status of the ended child, or the signal that ended it.
int WaitForExit(pid_t child)
{
    int status = 0;
    pid_t ended = 0;
    // A signal handled by this process can interrupt the wait; without the retry the child's
    // status would be lost.
    do {
        ended = waitpid(child, &status, 0);
    } while (ended < 0 && errno == EINTR);
    if (ended < 0)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return WTERMSIG(status);
    return -1;
}

// Hands the bytes over in NUL-terminated pieces of at most kPieceSize bytes.
void Deliver(char const* bytes, size_t count, void (*output)(void*, char const*), void* userData)
{
    // One byte more than a piece, for the closing NUL. 600 bytes go out as 256, 256 and 88; cuts
    // fall by byte count, so a line or a UTF-8 character can span two pieces.
    char piece[kPieceSize + 1];
    for (size_t offset = 0; offset < count; offset += kPieceSize) {
        size_t const length = count - offset < kPieceSize ? count - offset : kPieceSize;
        std::memcpy(piece, bytes + offset, length);
        piece[length] = '\0';
        output(userData, piece);
    }
}

}  // namespace

int JCMacOSExecuteTool(char const* toolPath, char const* arguments, bool splitArguments,
                       void (*output)(void* userData, char const* text), void* userData)
{
    if (toolPath == nullptr || arguments == nullptr)
        return -1;

    std::vector<std::string> args;
    args.push_back(SystemText(AKString(toolPath)));
    if (splitArguments) {
        AKArgs const split(arguments, true);
        for (unsigned int i = 0; i < split.Count(); ++i)
            args.push_back(SystemText(split.GetArg(i)));
    } else {
        args.push_back(SystemText(AKString(arguments)));
    }
    // These pointers lead into the strings of args, which must therefore stay unchanged until the
    // spawn is done.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        // Close-on-exec: only the child's standard output keeps the write end.
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return AKLogError(-1, "Can't make a pipe to read the tool \"%s\"", toolPath);
        }
        // The duplicate made in the child does not inherit close-on-exec, so it survives the start
        // of the tool.
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    }
    pid_t child = 0;
    int const spawned = posix_spawn(&child, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held its own write end, the read loop below would never see the end of the
    // output.
    if (output != nullptr)
        close(pipeEnds[1]);
    if (spawned != 0) {
        if (output != nullptr)
            close(pipeEnds[0]);
        // posix_spawn returns the error number itself, so errno is not consulted here.
        return AKLogError(-1, "Can't launch the tool \"%s\" (%s)", toolPath, std::strerror(spawned));
    }

    if (output != nullptr) {
        char buffer[4096];
        for (;;) {
            ssize_t const got = read(pipeEnds[0], buffer, sizeof(buffer));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            Deliver(buffer, static_cast<size_t>(got), output, userData);
        }
        close(pipeEnds[0]);
    }
    // Waiting comes after reading: a tool that fills the pipe would block, and a parent already
    // waiting would never empty it.
    return WaitForExit(child);
}
