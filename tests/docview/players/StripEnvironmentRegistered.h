#pragma once

// Sets up the player strips' environment (StripEnvironment) once for a whole test program: the test
// files that include this header share the one instance and so can share
// one program.
#include "tests/docview/players/PlayerStripFixtures.h"

#include <gtest/gtest.h>

inline ::testing::Environment* const kStripEnvironmentRegistration =
    ::testing::AddGlobalTestEnvironment(new StripEnvironment());
