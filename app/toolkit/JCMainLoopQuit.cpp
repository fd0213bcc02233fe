#include "app/toolkit/JCMainLoopQuit.h"

#include <juce_events/juce_events.h>
// clang-format off
#include <juce_events/native/juce_linux_EventLoopInternal.h>
// clang-format on

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Kept for the life of the process; watched by the toolkit's loop from the
// first quit on. Reading it takes the wake-up.
int WakeDescriptor()
{
    static int const sDescriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return sDescriptor;
}

void WakeMainLoop()
{
    int const descriptor = WakeDescriptor();
    if (descriptor < 0)
        return;
    std::vector<int> const watched = juce::LinuxEventLoopInternal::getRegisteredFds();
    if (std::find(watched.begin(), watched.end(), descriptor) == watched.end()) {
        juce::LinuxEventLoop::registerFdCallback(descriptor, [](int fd) {
            std::uint64_t count = 0;
            [[maybe_unused]] ssize_t const got = read(fd, &count, sizeof count);
        });
    }
    std::uint64_t const one = 1;
    [[maybe_unused]] ssize_t const put = write(descriptor, &one, sizeof one);
}

}  // namespace

void JCRequestMainLoopQuit()
{
    juce::JUCEApplicationBase::quit();
    WakeMainLoop();
}
