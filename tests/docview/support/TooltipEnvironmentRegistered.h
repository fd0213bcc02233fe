#pragma once

// Sets up the handler with the tooltip services (TooltipEnvironment) once for a whole test program: the test
// files that include this header share the one instance and so can share
// one program.
#include "tests/docview/support/DocviewEnvironments.h"

#include <gtest/gtest.h>

inline ::testing::Environment* const kTooltipEnvironmentRegistration =
    ::testing::AddGlobalTestEnvironment(new TooltipEnvironment());
