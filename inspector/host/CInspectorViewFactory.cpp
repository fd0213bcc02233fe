#include "inspector/host/CInspectorViewFactory.h"

#include "inspector/view/CInspectorView.h"

juce::Component* CInspectorViewFactory::CreateInspectorView(CDocument* document, CDocWindow* window)
{
    return CInspectorViewCreate(document, window);
}
