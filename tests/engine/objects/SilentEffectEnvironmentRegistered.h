#pragma once

// Sets up the sequence environment with the silent effect (SilentEffectEnvironment) once for a whole test program: the
// test files that include this header share the one instance and so can share one program.
#include "tests/engine/objects/SilentEffectFixtures.h"

#include <gtest/gtest.h>

inline ::testing::Environment* const kSilentEffectEnvironmentRegistration =
    ::testing::AddGlobalTestEnvironment(new SilentEffectEnvironment());
