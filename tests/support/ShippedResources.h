#pragma once

// The program's own resources folder (styles, pictures, tooltip texts) for
// a test program: ctest names the tests' data folder in ORVEL_TEST_DATA, and
// the resources stand two folders above it. A program run by hand takes the
// source tree's resources folder, named when the tests were built: the usual
// look-up beside the executable finds nothing in a build folder, and the
// drawing tests would then draw every styled control as an empty box.
void UseShippedResources();
