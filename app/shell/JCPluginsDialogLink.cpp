/*
 * Passes loading news to at most one listener: setting another replaces it, and an empty function
 * makes the calls do nothing.
 */
#include "app/shell/JCPluginsDialogLink.h"

namespace {
std::function<void(bool, juce::String const&)>& Listener()
{
    static std::function<void(bool, juce::String const&)> sListener;
    return sListener;
}
}  // namespace

void TellDialogPluginsManagerIsLoading(bool isLoading, juce::String const& fileName)
{
    if (Listener())
        Listener()(isLoading, fileName);
}

void JCSetPluginsDialogLoadingListener(std::function<void(bool, juce::String const&)> listener)
{
    Listener() = std::move(listener);
}
