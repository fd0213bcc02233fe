#include "tests/support/ShippedResources.h"

#include <cstdlib>
#include <string>

void UseShippedResources()
{
    if (char const* data = std::getenv("ORVEL_TEST_DATA"))
        setenv("ORVEL_RESOURCES_DIR", (std::string(data) + "/../../resources").c_str(), 1);
    else
        setenv("ORVEL_RESOURCES_DIR", ORVEL_SOURCE_RESOURCES_DIR, 1);
}
