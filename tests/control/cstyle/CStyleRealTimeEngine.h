#pragma once

// The library started through its C-style interface in real time, with no
// idling of its own (the test's host thread pulls the blocks), once for the
// test program. The registration belongs to the including file, so each
// file that includes this header runs in a program of its own, with an
// engine no other file's tests have used.
#include "control/cstyle/QVUniversalProcs.h"

#include <gtest/gtest.h>

class CStyleRealTimeEngine : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(_QX_initialize("RealTime=1;HostIdle=0;", &IgnoreLog), 0); }
    void TearDown() override { EXPECT_EQ(_QX_terminate(), 0); }

private:
    static void IgnoreLog(char const*) {}
};

namespace {
::testing::Environment* const kCStyleRealTimeEngineRegistration =
    ::testing::AddGlobalTestEnvironment(new CStyleRealTimeEngine());
}  // namespace
