#pragma once

// AKLogErrorCatcher: keeps the first error a call logs on this thread while
// the catcher lives, so that the user interface can tell a person why a
// command it ran was refused (the command handler logs its reason and
// returns only a code). Errors logged while errors are muted (expected
// failures of probing calls) are not kept; the log sink, if any, still gets
// every line. Catchers nest: an inner one catches in place of the outer.
// Thread-confined: each catcher sees its own thread's errors only.

#include <string>

class AKLogErrorCatcher
{
public:
    AKLogErrorCatcher();
    ~AKLogErrorCatcher();
    AKLogErrorCatcher(AKLogErrorCatcher const&) = delete;
    AKLogErrorCatcher& operator=(AKLogErrorCatcher const&) = delete;

    bool HasError() const { return mStatus != 0; }
    // The code of the first error kept, 0 when none.
    int GetStatus() const { return mStatus; }
    // Its message as formatted, without the line's prefix nor full stop
    // ("Wrong result: track <Strings> would hold ...").
    std::string const& GetMessage() const { return mMessage; }

    // Called by the log for each error logged on this thread (not muted).
    static void CatchOnThisThread(int status, char const* message);

private:
    AKLogErrorCatcher* mOuter;
    int mStatus = 0;
    std::string mMessage;
};

// Whether a catcher lives on this thread (the log formats the message only
// then, when no sink would).
bool AKLogErrorCatcherIsActive();
