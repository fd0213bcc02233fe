#pragma once

// Where a test program finds its files, however it was started: ctest names
// the tests' data folder in ORVEL_TEST_DATA, and a program run by hand from
// its build folder takes the source tree's, named when the tests were built.
// The program's own resources folder (styles, pictures, tooltip texts)
// stands two folders above the data folder.

#include <string>

// The tests' data folder (tests/data of the sources unless ORVEL_TEST_DATA
// names another).
std::string TestDataFolder();
// The program's resources folder beside that data folder.
std::string ShippedResourcesFolder();
// Points ORVEL_RESOURCES_DIR at ShippedResourcesFolder(): the usual look-up
// beside the executable finds nothing in a build folder, and the drawing
// tests would then draw every styled control as an empty box.
void UseShippedResources();
