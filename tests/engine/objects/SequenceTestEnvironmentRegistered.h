#pragma once

// Sets up the sequence test environment (SequenceTestEnvironment) once for a whole test program: the test
// files that include this header share the one instance and so can share
// one program.
#include "tests/engine/objects/SequenceTestFixtures.h"

#include <gtest/gtest.h>

inline ::testing::Environment* const kSequenceTestEnvironmentRegistration =
    ::testing::AddGlobalTestEnvironment(new SequenceTestEnvironment());
