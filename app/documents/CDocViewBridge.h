#pragma once

// CDocViewBridge: what a document window asks of the component that shows
// its document (the OpenGL view of the document's panels): menu commands,
// keys, command results, view settings, the selection the commands act on,
// and revealing objects. The component is made by CDocViewFactory and
// implements this interface beside juce::Component; every default answers
// "not mine", so a host that knows nothing of a call changes nothing.
// Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include "tree/nodes/AKNodeID.h"

class AKDictionary;
class AKTreeActionParam;
class AKTreeSel;
class CDocWindow;
class CDocument;
class QVGandlerParam;

class CDocViewBridge
{
public:
    CDocViewBridge() = default;
    virtual ~CDocViewBridge() = default;

    CDocViewBridge(CDocViewBridge const&) = delete;
    CDocViewBridge& operator=(CDocViewBridge const&) = delete;

    // Whether the view's master mode (locked editing) is on.
    virtual bool IsMasterModeLocked() const { return false; }
    // Whether the view handles the menu command, and then its state.
    virtual bool GetMenuCommandInfo(int commandID, bool* active, bool* ticked);
    // Performs a menu command of the view; false when it is not its own.
    virtual bool DoMenuCommand(int commandID);
    // A key press (pressed) or the releases of the held keys that are up
    // again (not pressed); whether the view used the key.
    virtual bool DoKeyPressedOrReleased(bool pressed, int keyCode, juce::ModifierKeys modifiers);
    // A command result for the view's panels.
    virtual void NotifyGandlerListeners(AKTreeActionParam const& action);
    // What the view shows of a document just read, made before the full
    // refresh that tells it of the document (QVDocument::MakeViewsOfLoadedTree):
    // 0, or kAKErrorCancelled once its told progress was cancelled.
    virtual int MakeViewsOfLoadedTree();
    // The view's part of the document's view settings.
    virtual void ApplyUserSettingsToRenderer(AKDictionary const& settings);
    virtual void GrabUserSettingsFromRenderer(AKDictionary* settings) const;
    // The command parameter and the selection of the view's current
    // selection; null while nothing can be selected.
    virtual QVGandlerParam const* GetCurrentGandlerParam() const { return nullptr; }
    virtual AKTreeSel const* GetCurrentTreeSel() const { return nullptr; }
    // Animate the view to an object's panel or to the selection; true when
    // done.
    virtual bool RevealPanelInRenderer(AKNodeID id);
    virtual bool RevealCurrentSelectionInRenderer() { return false; }
    virtual void SetCanBeOutlined(bool) {}
    // Re-reads the layer and slate constraints from the preferences.
    virtual void UpdateRendererGeoConstraintsFromQVPrefs() {}
};

// This layer's document view (CRendererBridgeStandIn), owned by the caller;
// the plain CDocViewFactory makes it.
juce::Component* CDocViewCreateHost(CDocument* document, CDocWindow* window);
