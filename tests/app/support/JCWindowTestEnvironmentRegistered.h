#pragma once

// Sets up one toolkit and a temporary HOME (JCWindowTestEnvironment) once for a whole test program: the test
// files that include this header share the one instance and so can share
// one program.
#include "tests/app/support/JCWindowTestEnvironment.h"

#include <gtest/gtest.h>

inline ::testing::Environment* const kJCWindowTestEnvironmentRegistration =
    ::testing::AddGlobalTestEnvironment(new JCWindowTestEnvironment());
