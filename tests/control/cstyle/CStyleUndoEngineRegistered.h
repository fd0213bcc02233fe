#pragma once

// The library started through its C-style interface, without real time and
// with undo, once for a whole test program: the test files that include
// this header share the one instance and so can share one program.
#include "control/cstyle/QVUniversalProcs.h"

#include <gtest/gtest.h>

class CStyleUndoEngine : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(_QX_initialize("RealTime=0;UndoRedo=1;", &IgnoreLog), 0); }
    void TearDown() override { EXPECT_EQ(_QX_terminate(), 0); }

private:
    static void IgnoreLog(char const*) {}
};

inline ::testing::Environment* const kCStyleUndoEngineRegistration =
    ::testing::AddGlobalTestEnvironment(new CStyleUndoEngine());
