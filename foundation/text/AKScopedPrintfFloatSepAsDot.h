#pragma once

// AKScopedPrintfFloatSepAsDot: while it lives, the C library's formatted
// output and input on this thread use "." as the decimal separator, whatever
// the locale. A thread on the program's global locale is switched to the "C"
// locale made once by Prepare (no locale is made or freed then, so no lock
// of the C library is taken); a thread with a locale of its own, to a copy
// of it whose numeric category is "C". It switches back on destruction.
// Other threads are not affected. When the thread already uses ".", it does
// nothing.
//
// Stack-only and not copyable; guards may nest.

#include <locale.h>

class AKScopedPrintfFloatSepAsDot
{
public:
    AKScopedPrintfFloatSepAsDot();
    ~AKScopedPrintfFloatSepAsDot();

    AKScopedPrintfFloatSepAsDot(AKScopedPrintfFloatSepAsDot const&) = delete;
    AKScopedPrintfFloatSepAsDot& operator=(AKScopedPrintfFloatSepAsDot const&) = delete;

    // Makes the shared "C" locale; the engine calls it at start, on the main
    // thread, so that no other thread ever makes it.
    static void Prepare();

    // True when the guard switched the thread's locale.
    bool IsSwitched() const { return mPreviousLocale != (locale_t)0; }

private:
    locale_t mPreviousLocale = (locale_t)0;
    locale_t mDotLocale = (locale_t)0;
};
