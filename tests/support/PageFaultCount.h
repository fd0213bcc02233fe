#pragma once

#include <sys/resource.h>

// The page faults the calling thread has taken so far. A program that
// includes this header also runs in the optimised test set: under the
// sanitizers their own shadow memory takes faults that are not the code's.
inline long ThreadPageFaults()
{
    struct rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Whether page faults counted in this build are the code's own.
constexpr bool kPageFaultsAreCountable =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    false;
#else
    true;
#endif
#else
    true;
#endif
