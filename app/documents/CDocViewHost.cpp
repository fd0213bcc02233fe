// The bridge's defaults, and this layer's own document view: the stand-in
// renderer bridge.

#include "app/documents/CDocViewBridge.h"
#include "app/documents/CRendererBridgeStandIn.h"

// Leaves both out-parameters unwritten, so a caller may rely on them only after a true result.
bool CDocViewBridge::GetMenuCommandInfo(int, bool*, bool*) { return false; }

bool CDocViewBridge::DoMenuCommand(int) { return false; }

bool CDocViewBridge::DoKeyPressedOrReleased(bool, int, juce::ModifierKeys) { return false; }

void CDocViewBridge::NotifyGandlerListeners(AKTreeActionParam const&) {}

int CDocViewBridge::MakeViewsOfLoadedTree() { return 0; }

void CDocViewBridge::ApplyUserSettingsToRenderer(AKDictionary const&) {}

// Adds no key, so whatever the caller already put in the dictionary stays as it was.
void CDocViewBridge::GrabUserSettingsFromRenderer(AKDictionary*) const {}

bool CDocViewBridge::RevealPanelInRenderer(AKNodeID) { return false; }

juce::Component* CDocViewCreateHost(CDocument* document, CDocWindow* window)
{
    // Returned as a plain component: the bridge is a separate base class, so a caller reaches it
    // by a cast across the two, such as dynamic_cast.
    return new CRendererBridgeStandIn(document, window);
}
