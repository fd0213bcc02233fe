/*
 * Reaches the selector through two checked casts, the document's and its bridge's; a null pointer
 * or another type at either step gives null.
 */
#include "insp/view/CInspTreeSelectorLookup.h"

#include "app/documents/CDocument.h"
#include "docview/selection/CTreeSelector.h"
#include "viewhost/bridge/CRendererBridge.h"

CTreeSelector* CInspFindTreeSelector(QVDocument* document)
{
    auto* const windowDocument = dynamic_cast<CDocument*>(document);
    auto* const bridge =
        windowDocument != nullptr ? dynamic_cast<CRendererBridge*>(windowDocument->GetRendererBridge()) : nullptr;
    return bridge != nullptr ? &bridge->GetRendererTreeSelector() : nullptr;
}
