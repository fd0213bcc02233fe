#include "app/toolkit/JCXDisplayLoss.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <atomic>

namespace {

std::atomic<bool> sLost{false};

// Called by Xlib in place of exit(), after the error handler (the toolkit's,
// for every connection: it stops the toolkit's loop); Xlib marks the
// connection dead on return.
void NoteLoss(::Display*, void*) { sLost.store(true); }

}  // namespace

void JCXSurviveDisplayLoss(_XDisplay* display)
{
    if (display != nullptr)
        XSetIOErrorExitHandler(display, &NoteLoss, nullptr);
}

void JCXSurviveToolkitDisplayLoss()
{
    juce::XWindowSystem* const system = juce::XWindowSystem::getInstance();
    JCXSurviveDisplayLoss(system != nullptr ? system->getDisplay() : nullptr);
}

bool JCXIsDisplayLost() { return sLost.load(); }
