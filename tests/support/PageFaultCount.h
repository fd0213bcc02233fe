#pragma once

#include "tests/support/SanitizedBuild.h"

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
constexpr bool kPageFaultsAreCountable = !kSanitizedBuild;
