#pragma once

// Fixtures of the shared-scale tests: message codes as text and a scalable
// that records what it hears, so that tests compare orders of messages.

#include "widgets/panels/LMessage.h"
#include "widgets/scales/LScalable.h"
#include "widgets/scales/LSharedScale.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

inline std::string LCodeText(unsigned int code)
{
    return std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// Records "<name>:<code>" into a log shared with other listeners.
class LRecordingScalable : public LScalable
{
public:
    LRecordingScalable(std::vector<std::string>* log, std::string name, LSharedScale* scale = nullptr)
        : LScalable(scale), fLog(log), fName(std::move(name))
    {}
    void ListenToSharedScale(LScalable*, LSharedScale*, LMessage const* message) override
    {
        fLog->push_back(fName + ":" + LCodeText(message->code));
        if (onListen)
            onListen();
    }
    std::function<void()> onListen;

private:
    std::vector<std::string>* fLog;
    std::string fName;
};
