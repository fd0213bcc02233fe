#include "app/windows/CAppWindows.h"

#include "app/dialogs/JCAlerts.h"
#include "app/toolkit/JCStrings.h"
#include "engine/bounce/QVBounceMgr.h"

void DoShowWindowProviders() {}

void DoShowWindowBouncers() {}

void DoShowWindowBouncersAndAlertWhenQuit(bool* cancelled)
{
    bool stay = false;
    if (QVBounceMgr::sShared.IsWorkerRunning()) {
        DoShowWindowBouncers();
        int const answer =
            JCAlertCustom(JCLocalised("Are you sure you want to quit ? Some bounce(s) are currently in "
                                      "progress. If you quit now, those bounce(s) will be lost."),
                          JCLocalised("Don't Quit"), JCLocalised("Quit"), juce::String(), juce::String(), true);
        stay = answer != kJCAlertSecondButton;
    }
    if (cancelled != nullptr)
        *cancelled = stay;
}
