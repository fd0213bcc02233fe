#include "app/toolkit/JCWindowOnDesktop.h"

void JCPutOnDesktopOnce(juce::TopLevelWindow& window)
{
    if (!window.isOnDesktop())
        window.addToDesktop();
}

void JCPutOnDesktopOnceInFront(juce::TopLevelWindow& window)
{
    JCPutOnDesktopOnce(window);
    window.toFront(true);
}

bool JCAnyWindowStaysOnTop()
{
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (juce::Component const* window = desktop.getComponent(i); window != nullptr && window->isAlwaysOnTop())
            return true;
    return false;
}
