#pragma once

// A program run by a test: started with its own environment, its standard
// output and error written to files, waited for with a time limit, and
// killed by the destructor when still running. A program started after
// KeepCoreDumpsIn runs in that folder with core dumps allowed: a crash
// leaves its core there (where the system's core pattern names a file in
// the working folder), and CoreDumpStacks reads its threads' stacks.

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class ProgramProcess
{
public:
    ProgramProcess() = default;
    ~ProgramProcess() { Kill(); }

    ProgramProcess(ProgramProcess const&) = delete;
    ProgramProcess& operator=(ProgramProcess const&) = delete;

    // Runs the program with these arguments and exactly this environment;
    // the output goes to outputPath (standard output and error together).
    bool Start(std::string const& program, std::vector<std::string> const& arguments,
               std::map<std::string, std::string> const& environment, std::string const& outputPath)
    {
        // The program runs in the core folder when there is one: a relative
        // path names a file there.
        mOutputPath = mCoreFolder.empty() || std::filesystem::path(outputPath).is_absolute()
                          ? outputPath
                          : (std::filesystem::path(mCoreFolder) / outputPath).string();
        // Emptied before the program starts, so that no read of Output meanwhile
        // takes an earlier run's text for this one's.
        mOutputText.clear();
        int const out = open(mOutputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::vector<std::string> argStrings = {program};
        argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
        std::vector<std::string> envStrings;
        for (auto const& [key, value] : environment)
            envStrings.push_back(key + "=" + value);
        std::vector<char*> argv;
        for (std::string& s : argStrings)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& s : envStrings)
            envp.push_back(s.data());
        envp.push_back(nullptr);

        mPid = fork();
        if (mPid == 0) {
            // Ends with the test program, also when that one is aborted.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (!mCoreFolder.empty() && chdir(mCoreFolder.c_str()) == 0) {
                struct rlimit limit = {};
                getrlimit(RLIMIT_CORE, &limit);
                limit.rlim_cur = limit.rlim_max;
                setrlimit(RLIMIT_CORE, &limit);
            }
            if (out >= 0) {
                dup2(out, STDOUT_FILENO);
                dup2(out, STDERR_FILENO);
            }
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        if (out >= 0)
            close(out);
        return mPid > 0;
    }

    // Waits until the program ends or the time runs out; true when it ended,
    // with its exit status (128 + the signal when killed by one).
    bool WaitForExit(std::chrono::milliseconds limit, int* exitStatus)
    {
        auto const deadline = std::chrono::steady_clock::now() + limit;
        while (mPid > 0) {
            int status = 0;
            pid_t const done = waitpid(mPid, &status, WNOHANG);
            if (done == mPid) {
                mPid = -1;
                mExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (done < 0 && errno != EINTR)
                return false;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (exitStatus != nullptr)
            *exitStatus = mExitStatus;
        return true;
    }

    // The programs started from now on run in that folder (it exists) and
    // leave a core there when they crash; empty: the test's own folder,
    // with the test's limit on cores.
    void KeepCoreDumpsIn(std::string const& folder) { mCoreFolder = folder; }

    // Every thread's stack in each core file ("core", "core.<pid>") of the
    // folder, as the debugger reads them with the program's symbols; empty
    // when there is none.
    static std::string CoreDumpStacks(std::string const& program, std::string const& folder)
    {
        std::string text;
        std::error_code ignored;
        for (auto const& entry : std::filesystem::directory_iterator(folder, ignored)) {
            if (entry.path().filename().string().rfind("core", 0) != 0)
                continue;
            std::string const command =
                "timeout 120 gdb -batch -nx -ex 'set pagination off' -ex 'thread apply all bt' '" + program + "' '" +
                entry.path().string() + "' 2>&1";
            text += "--- " + entry.path().string() + " ---\n" + CommandOutput(command);
        }
        return text;
    }

    // What a shell command writes (its errors included when it says so).
    static std::string CommandOutput(std::string const& command)
    {
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            size_t read = 0;
            while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
                text.append(buffer, read);
            pclose(pipe);
        }
        return text;
    }

    bool IsRunning() const { return mPid > 0; }
    // The process id while running, else -1.
    pid_t Pid() const { return mPid; }

    // Asks the program to end (SIGTERM), and ends it when it has not
    // within the limit.
    void Terminate(std::chrono::milliseconds limit)
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGTERM);
        if (!WaitForExit(limit, nullptr))
            Kill();
    }

    void Kill()
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGKILL);
        int status = 0;
        while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
        }
        mPid = -1;
    }

    // Every thread's stack of the running program, as the debugger prints
    // them: what a program that does not end in time is waiting on. The
    // debugger stops the program only while it reads the stacks.
    std::string ThreadStacks() const
    {
        if (mPid <= 0)
            return "(the program has ended)\n";
        std::string const command = "timeout 120 gdb -p " + std::to_string(mPid) +
                                    " -batch -nx -ex 'set pagination off' -ex 'thread apply all bt' 2>&1";
        std::string const text = CommandOutput(command);
        return text.empty() ? "(no stacks: the debugger could not run)\n" : text;
    }

    // A failure's account of a program still running past its bound.
    std::string DescribeStillRunning() const { return "\n--- its threads ---\n" + ThreadStacks(); }

    // What the program wrote so far. Waits poll it while the log grows:
    // each call reads only what was written since the one before.
    std::string Output() const
    {
        std::ifstream stream(mOutputPath, std::ios::binary);
        // A file shorter than what was read was written anew: read again.
        stream.seekg(0, std::ios::end);
        if (stream.tellg() < static_cast<std::streamoff>(mOutputText.size()))
            mOutputText.clear();
        stream.seekg(static_cast<std::streamoff>(mOutputText.size()));
        char buffer[16384];
        while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0)
            mOutputText.append(buffer, static_cast<std::size_t>(stream.gcount()));
        return mOutputText;
    }

    // How many times the text shows in what the program wrote so far.
    std::size_t CountInOutput(std::string const& text) const
    {
        std::string const output = Output();
        std::size_t count = 0;
        for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
            ++count;
        return count;
    }

    // The first report of a sanitizer in what the program wrote (its first
    // 20 lines), or nothing: a sanitized program ends with a report when it
    // did something wrong, and it may end with status 0 nonetheless.
    std::string SanitizerReport() const
    {
        static char const* const kMarks[] = {"WARNING: ThreadSanitizer", "ERROR: AddressSanitizer",
                                             "ERROR: LeakSanitizer", "ThreadSanitizer: ", "runtime error: "};
        std::string const text = Output();
        std::size_t start = std::string::npos;
        for (char const* mark : kMarks)
            start = std::min(start, text.find(mark));
        if (start == std::string::npos)
            return {};
        start = text.rfind('\n', start);
        start = start == std::string::npos ? 0 : start + 1;
        std::size_t end = start;
        for (int line = 0; line < 20 && end != std::string::npos; ++line) {
            end = text.find('\n', end);
            if (end != std::string::npos)
                ++end;
        }
        return Symbolized(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }

    // The text with each stack frame that names only its module and offset
    // ("#3 0x7f12 (/usr/lib/libx.so+0x1234)") followed by its function and
    // source line, and those of the calls inlined there, as llvm-symbolizer
    // reads them: the programs the tests start print their reports so (see
    // ProgramHarness::Environment). The text as it was when the symbolizer
    // cannot run.
    static std::string Symbolized(std::string const& text)
    {
        static std::regex const kFrame(R"(^(\s*#[0-9]+ 0x[0-9a-f]+) +\(([^()]+)\+(0x[0-9a-f]+)\)(.*)$)");
        // Each line, and the parts of those that are frames: the number and
        // address, the module, the offset, what follows.
        std::vector<std::string> lines;
        std::vector<std::vector<std::string>> frames;
        std::string requests;
        std::istringstream input(text);
        for (std::string line; std::getline(input, line);) {
            std::smatch match;
            std::vector<std::string> parts;
            if (std::regex_match(line, match, kFrame)) {
                parts = {match[1].str(), match[2].str(), match[3].str(), match[4].str()};
                // A caller's frame holds the return address: the call is
                // the instruction before it.
                unsigned long long offset = std::stoull(parts[2], nullptr, 16);
                if (parts[0].find("#0 ") == std::string::npos && offset > 0)
                    --offset;
                char address[32];
                snprintf(address, sizeof(address), "0x%llx", offset);
                requests += "\"" + parts[1] + "\" " + address + "\n";
            }
            lines.push_back(line);
            frames.push_back(parts);
        }
        if (requests.empty())
            return text;
        char path[] = "/tmp/orvel-frames-XXXXXX";
        int const fd = mkstemp(path);
        if (fd < 0)
            return text;
        bool const written = write(fd, requests.data(), requests.size()) == static_cast<ssize_t>(requests.size());
        close(fd);
        std::string const answer =
            written ? CommandOutput("llvm-symbolizer < " + std::string(path) + " 2>/dev/null") : std::string();
        unlink(path);
        // One block a frame, ended by an empty line: a function line and a
        // source line for the frame's call, then for each call it was
        // inlined in.
        std::vector<std::vector<std::string>> blocks(1);
        std::istringstream output(answer);
        for (std::string line; std::getline(output, line);) {
            if (line.empty())
                blocks.emplace_back();
            else
                blocks.back().push_back(line);
        }
        std::string result;
        std::size_t block = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::vector<std::string> const& frame = frames[i];
            if (frame.empty() || block >= blocks.size() || blocks[block].size() < 2) {
                result += lines[i] + "\n";
                if (!frame.empty())
                    ++block;
                continue;
            }
            std::vector<std::string> const& names = blocks[block++];
            result += frame[0] + " in " + names[0] + " " + names[1] + " (" + frame[1] + "+" + frame[2] + ")" +
                      frame[3] + "\n";
            for (std::size_t n = 2; n + 1 < names.size(); n += 2)
                result += "        inlined in " + names[n] + " " + names[n + 1] + "\n";
        }
        return result;
    }

private:
    pid_t mPid = -1;
    int mExitStatus = -1;
    std::string mOutputPath;
    // What Output has read of the output file, from its start (the file is
    // emptied at each start).
    mutable std::string mOutputText;
    std::string mCoreFolder;
};
