#include "viewhost/bridge/CRendererBridgeFactory.h"

#include "viewhost/bridge/CRendererBridge.h"
#include "graphics/gl/AGLGraphicsMgr.h"

juce::Component* CRendererBridgeFactory::CreateDocumentView(CDocument* document, CDocWindow* window)
{
    // The views draw their texts with the bitmap glyph fonts. A start that
    // shows a document has started them under its splash; else they start
    // with the first view: a run that never shows a document never loads
    // the GL driver for them.
    AGLGraphicsMgr::StartGlyphFonts();
    return new CRendererBridge(document, window);
}
