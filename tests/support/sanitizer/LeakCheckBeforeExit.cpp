// In the sanitizer builds every test program looks for leaks when its tests
// are done, while its threads (the toolkit's, the GL driver's) are idle,
// rather than at exit, when libraries tear their threads down under the
// leak checker's feet. What is still reachable then is not a leak.

#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

namespace {

class LeakCheckBeforeExit : public ::testing::Environment
{
public:
    void TearDown() override { __lsan_do_leak_check(); }
};

::testing::Environment* const kLeakCheck = ::testing::AddGlobalTestEnvironment(new LeakCheckBeforeExit());

}  // namespace
