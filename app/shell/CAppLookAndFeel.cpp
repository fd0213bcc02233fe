#include "app/shell/CAppLookAndFeel.h"

#include "app/shell/CApplication.h"

CAppLookAndFeel::CAppLookAndFeel() { setUsingNativeAlertWindows(kJCAppUseNativeWindows); }

void CAppLookAndFeelSetup(juce::Component* component, int kind)
{
    if (component == nullptr || CApplication::sShared == nullptr)
        return;
    component->setLookAndFeel(kind == 1 ? &CApplication::sShared->GetLookAndFeelSmall()
                                        : &CApplication::sShared->GetLookAndFeel());
}
