/*
 * Installs an empty SIGPIPE handler, but only after a query shows the default action still in
 * place.
 */
#include "foundation/system/AKBrokenPipes.h"

#include <signal.h>

namespace {

extern "C" void IgnoreBrokenPipe(int) {}

}  // namespace

void AKSurviveBrokenPipes()
{
    struct sigaction current = {};
    if (::sigaction(SIGPIPE, nullptr, &current) != 0)
        return;
    // With SA_SIGINFO set, the handler is in sa_sigaction, so sa_handler alone would not tell.
    bool const defaulted = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
    if (!defaulted)
        return;
    struct sigaction caught = {};
    caught.sa_handler = &IgnoreBrokenPipe;
    sigemptyset(&caught.sa_mask);
    caught.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &caught, nullptr);
}
