#pragma once

// One toolkit for a test program that opens windows (run it under
// xvfb-run), with HOME in a temporary folder so that nothing the toolkit
// writes reaches the user's own. Tests call JC_SKIP_WITHOUT_DISPLAY() first.

#include "tests/support/EnvironmentSkip.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>

class JCWindowTestEnvironment : public ::testing::Environment
{
public:
    // The toolkit installs a forgiving X error handler only in a toolkit
    // application; in a test program Xlib's default one ends the process at
    // the first error, such as window-manager properties a bare X server lacks.
    static void IgnoreXErrors()
    {
        using Handler = int (*)(void*, void*);
        using SetHandler = Handler (*)(Handler);
        void* const x11 = dlopen("libX11.so.6", RTLD_LAZY);
        if (x11 == nullptr)
            return;
        if (auto setHandler = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            setHandler([](void*, void*) { return 0; });
    }

    void SetUp() override
    {
        sHome = juce::File::createTempFile("home");
        ASSERT_TRUE(sHome.createDirectory());
        setenv("HOME", sHome.getFullPathName().toRawUTF8(), 1);
        if (std::getenv("DISPLAY") != nullptr) {
            IgnoreXErrors();
            sToolkit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }
    }
    void TearDown() override
    {
        sToolkit.reset();
        sHome.deleteRecursively();
    }

    static bool HasDisplay() { return sToolkit != nullptr; }

private:
    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> sToolkit;
    static inline juce::File sHome;
};

#define JC_SKIP_WITHOUT_DISPLAY()                                                                                      \
    do {                                                                                                               \
        if (!JCWindowTestEnvironment::HasDisplay())                                                                    \
            ORVEL_SKIP_FOR_ENVIRONMENT() << "windows need an X display: run under xvfb-run";                           \
    } while (false)
