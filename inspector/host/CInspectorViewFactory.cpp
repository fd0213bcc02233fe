/*
 * Forwards each request for an inspector component to the create function of the matching view,
 * passing document and window on unchanged.
 */
#include "inspector/host/CInspectorViewFactory.h"

#include "inspector/midi/CInspectorMidiView.h"
#include "inspector/view/CInspectorView.h"

juce::Component* CInspectorViewFactory::CreateInspectorView(CDocument* document, CDocWindow* window)
{
    return CInspectorViewCreate(document, window);
}

juce::Component* CInspectorViewFactory::CreateInspectorMidiView(CDocument* document, CDocWindow* window)
{
    return CInspectorMidiViewCreate(document, window);
}
