#pragma once

// Keeps the toolkit up for a whole test program (JCToolkitEnvironment): the
// test files that include this header share the one instance and so can share
// one program.
#include "tests/app/support/JCToolkitEnvironment.h"

#include <gtest/gtest.h>

inline ::testing::Environment* const kJCToolkitEnvironmentRegistration =
    ::testing::AddGlobalTestEnvironment(new JCToolkitEnvironment());
