#pragma once

// Sets up the library environment of the command handler (GandlerEnvironment) once for a whole test program: the test
// files that include this header share the one instance and so can share
// one program.
#include "tests/control/handler/GandlerFixtures.h"

#include <gtest/gtest.h>

inline ::testing::Environment* const kGandlerEnvironmentRegistration =
    ::testing::AddGlobalTestEnvironment(new GandlerEnvironment());
