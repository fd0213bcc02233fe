/*
 * Counts SIGINT and SIGTERM in one atomic, so the second request may be either signal: the handler
 * acts on the count before its own addition, 0 for the first.
 */
#include "foundation/system/AKEndRequests.h"

#include <signal.h>

#include <atomic>
#include <initializer_list>

namespace {

std::atomic<int> sRequests{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free counter");

// The system blocks a signal while its handler runs, so the one raised here takes effect once the
// handler returns.
extern "C" void NoteEndRequest(int signalNumber)
{
    if (sRequests.fetch_add(1) == 0)
        return;
    // A second request: ended now, as the signal ends a program that keeps
    // its default action.
    struct sigaction defaulted = {};
    defaulted.sa_handler = SIG_DFL;
    sigemptyset(&defaulted.sa_mask);
    ::sigaction(signalNumber, &defaulted, nullptr);
    ::raise(signalNumber);
}

}  // namespace

void AKCatchEndRequests()
{
    struct sigaction caught = {};
    caught.sa_handler = &NoteEndRequest;
    sigemptyset(&caught.sa_mask);
    caught.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGINT, SIGTERM})
        ::sigaction(signalNumber, &caught, nullptr);
}

bool AKIsEndRequested() { return sRequests.load() > 0; }

void AKForgetEndRequest() { sRequests.store(0); }
