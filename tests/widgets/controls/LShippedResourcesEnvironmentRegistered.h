#pragma once

// The renderers of the control tests read the shipped styles file and path
// text (tests/support/ShippedResources.h). Styles the tests name that the
// file does not hold leave the records' defaults. Registered once for a
// whole test program: the control test files share the one instance and so
// can share one program.

#include "tests/support/ShippedResources.h"

#include <gtest/gtest.h>

class LShippedResources : public ::testing::Environment
{
public:
    void SetUp() override { UseShippedResources(); }
};

inline ::testing::Environment* const kLShippedResourcesRegistration =
    ::testing::AddGlobalTestEnvironment(new LShippedResources());
