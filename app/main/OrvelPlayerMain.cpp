// The program's entry point: the application object on the toolkit's
// message loop. The toolkit needs an X display; without one the program says
// so in one line and ends with status 1, before the toolkit starts. The
// document windows show the document view library's renderer bridge: its
// factory is installed before the first window opens.

#include "app/documents/CDocViewFactory.h"
#include "app/shell/CApplication.h"
#include "foundation/system/AKBrokenPipes.h"
#include "insp/host/CInspViewFactory.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace {

bool HasXDisplay()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    return true;
}

juce::JUCEApplicationBase* juce_CreateApplication() { return new CApplication(); }

}  // namespace

int main(int argc, char* argv[])
{
    // Before any thread starts: a sound server that closes its socket must
    // not end the program (AKBrokenPipes.h).
    AKSurviveBrokenPipes();
    if (!HasXDisplay()) {
        std::fputs("Orvel-Player: no X display\n", stderr);
        return 1;
    }
    static CInspViewFactory sDocViewFactory;
    CDocViewFactory::Install(&sDocViewFactory);
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    // The documents named are read from the arguments as they are. The
    // toolkit reads its arguments as UTF-8 and overruns its string on bytes
    // that are not: it is given the program's own path alone.
    CApplication::SetRawArguments(argc, argv);
    char const* toolkitArguments[] = {argc > 0 ? argv[0] : "Orvel-Player", nullptr};
    int const status = juce::JUCEApplicationBase::main(1, toolkitArguments);
    CDocViewFactory::Install(nullptr);
    return status;
}
