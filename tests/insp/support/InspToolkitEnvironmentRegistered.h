#pragma once

// Keeps the toolkit up for a whole test program (InspToolkitEnvironment): the
// test files that include this header share the one instance and so can share
// one program.
#include "tests/insp/support/InspToolkitEnvironment.h"

#include <gtest/gtest.h>

inline ::testing::Environment* const kInspToolkitEnvironmentRegistration =
    ::testing::AddGlobalTestEnvironment(new InspToolkitEnvironment());
