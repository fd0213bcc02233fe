#pragma once

// Sets up the track test environment (TrackTestEnvironment) once for a whole test program: the test
// files that include this header share the one instance and so can share
// one program.
#include "tests/engine/tracks/QVObjectTrackTestFixtures.h"

#include <gtest/gtest.h>

inline ::testing::Environment* const kTrackTestEnvironmentRegistration =
    ::testing::AddGlobalTestEnvironment(new TrackTestEnvironment());
