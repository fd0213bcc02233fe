#pragma once

// CRendererBridgeFactory: the document view of this library for the
// application's document windows. The document's view is the renderer
// bridge; the side views stay the application's plain panels. The program
// installs one at start (CDocViewFactory::Install); the first view it makes
// starts the glyph fonts of the views' texts. Main thread only.

#include "app/documents/CDocViewFactory.h"

class CRendererBridgeFactory : public CDocViewPlainFactory
{
public:
    juce::Component* CreateDocumentView(CDocument* document, CDocWindow* window) override;
};
