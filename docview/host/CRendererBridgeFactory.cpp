/*
 * Builds the bridge component that shows a document in its window.
 */
#include "docview/host/CRendererBridgeFactory.h"

#include "docview/host/CRendererBridge.h"

juce::Component* CRendererBridgeFactory::CreateDocumentView(CDocument* document, CDocWindow* window)
{
    return new CRendererBridge(document, window);
}
