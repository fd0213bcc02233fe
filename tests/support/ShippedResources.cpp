/*
 * Looks the folders up afresh on each call and keeps no copy.
 */
#include "tests/support/ShippedResources.h"

#include <cstdlib>

std::string TestDataFolder()
{
    char const* data = std::getenv("ORVEL_TEST_DATA");
    // A variable set to nothing counts as unset.
    return data != nullptr && data[0] != '\0' ? std::string(data) : std::string(ORVEL_SOURCE_TEST_DATA_DIR);
}

std::string ShippedResourcesFolder() { return TestDataFolder() + "/../../resources"; }

void UseShippedResources() { setenv("ORVEL_RESOURCES_DIR", ShippedResourcesFolder().c_str(), 1); }
