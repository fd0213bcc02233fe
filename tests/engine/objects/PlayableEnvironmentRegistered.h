#pragma once

// Sets up the playable objects' environment (PlayableEnvironment) once for a whole test program: the test
// files that include this header share the one instance and so can share
// one program.
#include "tests/engine/objects/QVObjectPlayableTestClasses.h"

#include <gtest/gtest.h>

inline ::testing::Environment* const kPlayableEnvironmentRegistration =
    ::testing::AddGlobalTestEnvironment(new PlayableEnvironment());
