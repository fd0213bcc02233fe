/*
 * Builds the inspector column and the MIDI strip of a document window by delegating to each view's
 * own creation function.
 */
#include "insp/host/CInspViewFactory.h"

#include "insp/midi/CInspMidiView.h"
#include "insp/view/CInspView.h"

juce::Component* CInspViewFactory::CreateInspectorView(CDocument* document, CDocWindow* window)
{
    return CInspViewCreate(document, window);
}

juce::Component* CInspViewFactory::CreateInspectorMidiView(CDocument* document, CDocWindow* window)
{
    return CInspMidiViewCreate(document, window);
}
