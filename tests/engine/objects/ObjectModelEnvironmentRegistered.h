#pragma once

// Sets up the object model's environment (ObjectModelEnvironment) once for a whole test program: the test
// files that include this header share the one instance and so can share
// one program.
#include "tests/engine/objects/ObjectModelTestClasses.h"

#include <gtest/gtest.h>

inline ::testing::Environment* const kObjectModelEnvironmentRegistration =
    ::testing::AddGlobalTestEnvironment(new ObjectModelEnvironment());
