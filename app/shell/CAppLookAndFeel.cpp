#include "app/shell/CAppLookAndFeel.h"

#include "app/shell/CApplication.h"
#include "app/toolkit/JCPopupFocus.h"

CAppLookAndFeel::CAppLookAndFeel() { setUsingNativeAlertWindows(kJCAppUseNativeWindows); }

void CAppLookAndFeel::preparePopupMenuWindow(juce::Component& newWindow)
{
    juce::LookAndFeel_V3::preparePopupMenuWindow(newWindow);
    JCReturnFocusAfterPopup(newWindow);
}

void CAppLookAndFeelSetup(juce::Component* component, int kind)
{
    if (component == nullptr || CApplication::sShared == nullptr)
        return;
    component->setLookAndFeel(kind == 1 ? &CApplication::sShared->GetLookAndFeelSmall()
                                        : &CApplication::sShared->GetLookAndFeel());
}
