#include "foundation/text/AKScopedPrintfFloatSepAsDot.h"

#include <cstring>
#include <langinfo.h>

namespace {

// The whole "C" locale, made once. A thread on the program's global locale
// (every thread but one that chose its own with uselocale) formats numbers
// through it: making a locale takes the C library's locale lock, which a
// thread of the audio device or of the JACK client must never take, since a
// thread ended meanwhile leaves that lock held for good.
locale_t SharedDotLocale()
{
    static locale_t const sDot = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return sDot;
}

}  // namespace

void AKScopedPrintfFloatSepAsDot::Prepare() { (void)SharedDotLocale(); }

AKScopedPrintfFloatSepAsDot::AKScopedPrintfFloatSepAsDot()
{
    // The thread's current locale decides the separator; nothing to do when
    // it already writes ".", which is the common case and allocates nothing.
    char const* radix = nl_langinfo(RADIXCHAR);
    if (radix != nullptr && std::strcmp(radix, ".") == 0)
        return;

    locale_t current = uselocale((locale_t)0);
    if (current == LC_GLOBAL_LOCALE) {
        locale_t const shared = SharedDotLocale();
        if (shared != (locale_t)0)
            mPreviousLocale = uselocale(shared);
        return;
    }
    // A thread with a locale of its own keeps its other categories: a copy
    // of it with the "C" numeric category. newlocale may consume its base,
    // so it works on a private copy.
    locale_t base = duplocale(current);
    if (base == (locale_t)0)
        return;
    locale_t dot = newlocale(LC_NUMERIC_MASK, "C", base);
    if (dot == (locale_t)0) {
        freelocale(base);
        return;
    }
    mPreviousLocale = uselocale(dot);
    mDotLocale = dot;
}

AKScopedPrintfFloatSepAsDot::~AKScopedPrintfFloatSepAsDot()
{
    if (mPreviousLocale == (locale_t)0)
        return;
    uselocale(mPreviousLocale);
    if (mDotLocale != (locale_t)0)
        freelocale(mDotLocale);
}
