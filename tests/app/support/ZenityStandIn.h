#pragma once

// A stand-in for the desktop's file chooser (zenity) in the end-to-end
// tests: a small script, first on the program's PATH, that records each
// call's arguments and answers what the test says, as zenity does (its
// standard output, then its exit status). Until the test answers it waits,
// as a person would with the chooser open, so the test can act on the
// program meanwhile.

#include "tests/app/support/ProgramHarness.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

class ZenityStandIn
{
public:
    // Writes the script into the folder; the program's environment finds it.
    void Install(std::filesystem::path const& folder, std::map<std::string, std::string>* environment)
    {
        mCalls = folder / "zenity-calls";
        std::filesystem::path const bin = folder / "zenity-bin";
        std::filesystem::create_directories(mCalls);
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "zenity") << R"sh(#!/bin/bash
# Records its arguments (NUL after each) in the next call's folder, then
# waits for the test's answer: what to print, then the exit status.
calls=${ORVEL_TEST_ZENITY_CALLS:?}
n=0
while ! mkdir "$calls/$n" 2>/dev/null; do n=$((n + 1)); done
echo $$ > "$calls/$n/pid"
printf '%s\0' "$@" > "$calls/$n/args.part" && mv "$calls/$n/args.part" "$calls/$n/args"
while [ ! -e "$calls/$n/status" ]; do sleep 0.02; done
cat "$calls/$n/output"
exit "$(cat "$calls/$n/status")"
)sh";
        chmod((bin / "zenity").c_str(), 0755);
        char const* const path = std::getenv("PATH");
        (*environment)["PATH"] = bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
        (*environment)["ORVEL_TEST_ZENITY_CALLS"] = mCalls.string();
    }

    // The calls made so far.
    int Calls() const
    {
        int count = 0;
        while (std::filesystem::exists(mCalls / std::to_string(count) / "args"))
            ++count;
        return count;
    }

    // Waits for call n (from 0); its arguments.
    bool WaitForCall(int n, std::vector<std::string>* args, std::chrono::seconds limit = std::chrono::seconds(60)) const
    {
        std::filesystem::path const file = mCalls / std::to_string(n) / "args";
        if (!ProgramHarness::WaitFor([&] { return std::filesystem::exists(file); }, limit))
            return false;
        std::string const text = ProgramHarness::ReadText(file.string());
        args->clear();
        for (std::size_t start = 0; start < text.size();) {
            std::size_t const end = text.find('\0', start);
            args->push_back(text.substr(start, end - start));
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return true;
    }

    // Answers call n: what zenity would print, and its exit status (0 for
    // a choice, 1 for Cancel).
    void Answer(int n, std::string const& output, int status = 0) const
    {
        std::filesystem::path const call = mCalls / std::to_string(n);
        std::ofstream(call / "output", std::ios::binary) << output;
        std::ofstream(call / "status.part") << status;
        std::filesystem::rename(call / "status.part", call / "status");
    }

    // The process of call n.
    pid_t Pid(int n) const
    {
        return static_cast<pid_t>(
            std::atoi(ProgramHarness::ReadText((mCalls / std::to_string(n) / "pid").string()).c_str()));
    }

    // The value of an argument "--name=value" of a call, or "?" without it.
    static std::string Value(std::vector<std::string> const& args, std::string const& name)
    {
        for (std::string const& arg : args)
            if (arg.rfind(name + "=", 0) == 0)
                return arg.substr(name.size() + 1);
        return "?";
    }

private:
    std::filesystem::path mCalls;
};
