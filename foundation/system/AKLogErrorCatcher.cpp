/*
 * A thread-local pointer holds the innermost catcher, which alone receives errors; each destructor
 * puts the outer one back, so catchers must be destroyed in reverse order of creation.
 */
#include "foundation/system/AKLogErrorCatcher.h"

namespace {

thread_local AKLogErrorCatcher* tCatcher = nullptr;

}  // namespace

AKLogErrorCatcher::AKLogErrorCatcher() : mOuter(tCatcher) { tCatcher = this; }

AKLogErrorCatcher::~AKLogErrorCatcher() { tCatcher = mOuter; }

bool AKLogErrorCatcherIsActive() { return tCatcher != nullptr; }

void AKLogErrorCatcher::CatchOnThisThread(int status, char const* message)
{
    AKLogErrorCatcher* const catcher = tCatcher;
    if (catcher == nullptr || catcher->mStatus != 0 || status >= 0)
        return;
    catcher->mStatus = status;
    catcher->mMessage = message != nullptr ? message : "";
}
