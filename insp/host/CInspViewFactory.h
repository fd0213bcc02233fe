#pragma once

// CInspViewFactory: the document windows' views with the inspector: the
// renderer bridge as the document's view, the inspector column on its side
// and the MIDI inspector strip along its bottom. The program
// installs one at start (CDocViewFactory::Install). Main thread only.

#include "viewhost/bridge/CRendererBridgeFactory.h"

class CInspViewFactory : public CRendererBridgeFactory
{
public:
    juce::Component* CreateInspectorView(CDocument* document, CDocWindow* window) override;
    juce::Component* CreateInspectorMidiView(CDocument* document, CDocWindow* window) override;
};
