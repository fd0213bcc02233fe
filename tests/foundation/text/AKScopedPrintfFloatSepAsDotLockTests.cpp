// Formatting numbers with a dot on a thread of the program's global locale
// makes no locale: making one takes the C library's locale lock, which a
// thread of the audio device or of the JACK client must never take (a thread
// ended while it holds it leaves every later key press of the program
// waiting). The C library's locale makers are counted here.

#include "foundation/text/AKScopedPrintfFloatSepAsDot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <dlfcn.h>
#include <locale.h>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<int> sLocalesMade{0};

}  // namespace

extern "C" locale_t newlocale(int mask, char const* name, locale_t base)
{
    using Maker = locale_t (*)(int, char const*, locale_t);
    static Maker const real = reinterpret_cast<Maker>(dlsym(RTLD_NEXT, "newlocale"));
    sLocalesMade.fetch_add(1);
    return real(mask, name, base);
}

extern "C" locale_t duplocale(locale_t base)
{
    using Copier = locale_t (*)(locale_t);
    static Copier const real = reinterpret_cast<Copier>(dlsym(RTLD_NEXT, "duplocale"));
    sLocalesMade.fetch_add(1);
    return real(base);
}

namespace {

std::string Print15()
{
    char text[16];
    std::snprintf(text, sizeof(text), "%.1f", 1.5);
    return text;
}

TEST(AKScopedPrintfFloatSepAsDotLocks, ThreadsOnTheGlobalCommaLocaleMakeNoLocale)
{
    AKScopedPrintfFloatSepAsDot::Prepare();
    std::string const previous = std::setlocale(LC_ALL, nullptr);
    char const* comma = nullptr;
    for (char const* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name) != nullptr && Print15() == "1,5") {
            comma = name;
            break;
        }
    }
    ASSERT_NE(comma, nullptr) << "no locale with a decimal comma is installed (the install script makes de_DE.UTF-8)";

    int const before = sLocalesMade.load();
    std::vector<std::thread> threads;
    std::atomic<int> dots{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&dots] {
            for (int i = 0; i < 100; ++i) {
                AKScopedPrintfFloatSepAsDot dot;
                if (dot.IsSwitched() && Print15() == "1.5")
                    dots.fetch_add(1);
            }
            EXPECT_EQ(Print15(), "1,5") << "each scope gives the thread its locale back";
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(dots.load(), 400);
    EXPECT_EQ(sLocalesMade.load(), before) << "a locale was made while numbers were formatted";

    // A thread with a locale of its own still gets a copy of it with a dot.
    locale_t const own = newlocale(LC_ALL_MASK, comma, (locale_t)0);
    ASSERT_NE(own, (locale_t)0);
    locale_t const was = uselocale(own);
    {
        AKScopedPrintfFloatSepAsDot dot;
        EXPECT_TRUE(dot.IsSwitched());
        EXPECT_EQ(Print15(), "1.5");
    }
    EXPECT_EQ(Print15(), "1,5");
    uselocale(was);
    freelocale(own);
    std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace
