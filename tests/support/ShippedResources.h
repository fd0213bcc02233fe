#pragma once

// The program's own resources folder (styles, pictures, tooltip texts) for
// a test program: ctest names the tests' data folder in ORVEL_TEST_DATA, and
// the resources stand two folders above it. Without that variable (a
// program run by hand) the usual look-up is left as it is.

#include <cstdlib>
#include <string>

inline void UseShippedResources()
{
    if (char const* data = std::getenv("ORVEL_TEST_DATA"))
        setenv("ORVEL_RESOURCES_DIR", (std::string(data) + "/../../resources").c_str(), 1);
}
