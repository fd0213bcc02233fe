// The component that shows a document in its window. For now a plain panel
// that answers no command and takes the keyboard focus, so that the
// window's command keys work.

#include "app/documents/CDocViewBridge.h"

bool CDocViewBridge::GetMenuCommandInfo(int, bool*, bool*) { return false; }

bool CDocViewBridge::DoMenuCommand(int) { return false; }

bool CDocViewBridge::DoKeyPressedOrReleased(bool, int, juce::ModifierKeys) { return false; }

void CDocViewBridge::NotifyGandlerListeners(AKTreeActionParam const&) {}

void CDocViewBridge::ApplyUserSettingsToRenderer(AKDictionary const&) {}

void CDocViewBridge::GrabUserSettingsFromRenderer(AKDictionary*) const {}

bool CDocViewBridge::RevealPanelInRenderer(AKNodeID) { return false; }

namespace {

class CDocViewPlaceholder : public juce::Component, public CDocViewBridge
{
public:
    CDocViewPlaceholder()
    {
        setName("DocumentView");
        setWantsKeyboardFocus(true);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff505050)); }
};

}  // namespace

juce::Component* CDocViewCreateHost(CDocument*, CDocWindow*) { return new CDocViewPlaceholder(); }
