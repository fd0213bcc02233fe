#pragma once

// Where an end-to-end test's wall time goes: with ORVEL_TEST_PHASE_TIMES
// naming a file, each timed step of the harness (a server's start, the
// program's start to its window, its end, a settling pause) appends a line
// "<suite>.<test> <step> <milliseconds>" to it. Without, nothing is timed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

class PhaseTimes
{
public:
    // Adds one step's time.
    static void Add(char const* step, std::chrono::steady_clock::duration spent)
    {
        char const* const file = std::getenv("ORVEL_TEST_PHASE_TIMES");
        if (file == nullptr || *file == '\0')
            return;
        ::testing::TestInfo const* const test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string const name =
            test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : std::string("(none)");
        char line[512];
        int const length =
            std::snprintf(line, sizeof(line), "%s %s %lld\n", name.c_str(), step,
                          static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()));
        int const fd = open(file, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd < 0)
            return;
        // One write a line: lines of tests run at once do not mix.
        ssize_t const written = write(fd, line, static_cast<size_t>(length));
        (void)written;
        close(fd);
    }

    // Times the scope it lives in as that step.
    class Scope
    {
    public:
        explicit Scope(char const* step) : mStep(step), mStart(std::chrono::steady_clock::now()) {}
        ~Scope() { Add(mStep, std::chrono::steady_clock::now() - mStart); }
        Scope(Scope const&) = delete;
        Scope& operator=(Scope const&) = delete;

    private:
        char const* mStep;
        std::chrono::steady_clock::time_point mStart;
    };
};
