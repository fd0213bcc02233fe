#include "foundation/system/AKUserNotices.h"

#include <utility>

AKUserNotices AKUserNotices::sShared;

void AKUserNotices::Add(AKString const& text) { mNotices.Push(text); }

AKStringArray AKUserNotices::Take()
{
    AKStringArray taken;
    std::swap(taken, mNotices);
    return taken;
}
