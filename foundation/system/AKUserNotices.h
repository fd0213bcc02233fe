#pragma once

// What the person at the machine must learn of, though nothing they did
// caused it: a settings file that could not be read and was set aside, a
// resource of the program that is damaged. The lower layers only leave
// notices here (each is logged as well); the host shows them once, in one
// message, when it can (the application, after its start-up and then on
// its main loop). Notices may be added from any thread (a settings file is
// saved on a thread of its own, AKSettingsWrites.h); they are taken on the
// main thread.

#include "foundation/text/AKString.h"
#include "foundation/text/AKStringArray.h"

#include <mutex>

class AKUserNotices
{
public:
    static AKUserNotices sShared;

    AKUserNotices() = default;
    AKUserNotices(AKUserNotices const&) = delete;
    AKUserNotices& operator=(AKUserNotices const&) = delete;

    // One paragraph of plain text, kept until taken.
    void Add(AKString const& text);
    bool IsEmpty() const;
    // The notices kept so far, in their order; none are kept afterwards.
    AKStringArray Take();

private:
    mutable std::mutex mLock;
    AKStringArray mNotices;
};
