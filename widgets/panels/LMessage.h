#pragma once

// Widget messages and the one-listener notification between a notifier
// (every panel is one) and its delegate.

#include "foundation/geometry/AGRect.h"

// A four-character code (first character in the most significant byte)
// with two numbers. Built on the stack by the sender; never kept.
class LMessage
{
public:
    explicit LMessage(unsigned int code) : code(code), x(0.0), y(0.0) {}
    LMessage(unsigned int code, double value) : code(code), x(value), y(0.0) {}
    LMessage(unsigned int code, AGPoint const& p) : code(code), x(p.x), y(p.y) {}
    virtual ~LMessage() = default;
    LMessage(LMessage const&) = default;
    LMessage& operator=(LMessage const&) = default;

    unsigned int code;
    double x;
    double y;
};

extern LMessage const kLNullMessage;

// A four-character code from its text: LFourCC("RCHC") is 0x52434843.
constexpr unsigned int LFourCC(char const (&s)[5])
{
    return (unsigned int)(unsigned char)s[0] << 24 | (unsigned int)(unsigned char)s[1] << 16 |
           (unsigned int)(unsigned char)s[2] << 8 | (unsigned int)(unsigned char)s[3];
}

class LDelegate;

class LNotifier
{
public:
    LNotifier() = default;
    virtual ~LNotifier() = default;
    LNotifier(LNotifier const&) = delete;
    LNotifier& operator=(LNotifier const&) = delete;

    // Returns the previous delegate. A second delegate over an installed one
    // is refused (the first stays); null removes the present one.
    LDelegate* SetDelegate(LDelegate* delegate);
    LDelegate* GetDelegate() const { return fDelegate; }
    // When set and this notifier is also a delegate, it hears its own
    // messages first.
    void SetDelegateSelf(bool on) { fDelegateSelf = on; }

    void NotifyDelegate(LMessage const* message);
    void NotifyDelegate(LMessage const& message) { NotifyDelegate(&message); }

private:
    friend class LDelegate;

    LDelegate* fDelegate = nullptr;
    bool fDelegateSelf = false;
};

class LDelegate
{
public:
    LDelegate() = default;
    virtual ~LDelegate() = default;
    LDelegate(LDelegate const&) = delete;
    LDelegate& operator=(LDelegate const&) = delete;

    virtual void ListenToNotifier(LNotifier* from, LMessage const* message) = 0;

    // Becomes n's delegate when n has none; leaves another delegate alone.
    void AddNotifier(LNotifier* n);
    // When this delegate is also a notifier, sets its delegate-self flag.
    void AddNotifierSelf(bool on);
    // Clears n's delegate, whatever it was. A delegate that dies before its
    // notifiers must call this first.
    void RemoveNotifier(LNotifier* n);
};
