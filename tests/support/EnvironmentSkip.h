#pragma once

// A test that needs something of the machine (a tool, a server, a display, a
// locale, a plug-in package) and does not find it. On a developer's machine
// it is skipped with the reason. Under continuous integration (CI=true) the
// install script has put every such thing in place, so a missing one means
// the run would pass without testing what it claims to: the test fails.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

inline bool OrvelTestsRunUnderCI()
{
    char const* const ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

// Returns from the calling test function, as GTEST_SKIP and GTEST_FAIL do;
// the reason is streamed after it.
#define ORVEL_SKIP_FOR_ENVIRONMENT()                                                                                   \
    return ::testing::internal::AssertHelper(                                                                          \
               OrvelTestsRunUnderCI() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip,   \
               __FILE__, __LINE__, OrvelTestsRunUnderCI() ? "Missing here, and required under CI=true" : "Skipped") =  \
               ::testing::Message()
