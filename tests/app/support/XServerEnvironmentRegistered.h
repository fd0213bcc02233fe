#pragma once

// Sets up an X server of the program's own (XServerEnvironment) once for a whole test program: the test
// files that include this header share the one instance and so can share
// one program.
#include "tests/app/support/XvfbServer.h"

#include <gtest/gtest.h>

inline ::testing::Environment* const kXServerEnvironmentRegistration =
    ::testing::AddGlobalTestEnvironment(new XServerEnvironment());
