/*
 * Answers a window's requests for its inspector column and MIDI strip, passing document and window
 * on to the matching creation function.
 */
#include "insp/host/CInspectorViewFactory.h"

#include "insp/midi/CInspectorMidiView.h"
#include "insp/view/CInspectorView.h"

juce::Component* CInspectorViewFactory::CreateInspectorView(CDocument* document, CDocWindow* window)
{
    return CInspectorViewCreate(document, window);
}

juce::Component* CInspectorViewFactory::CreateInspectorMidiView(CDocument* document, CDocWindow* window)
{
    return CInspectorMidiViewCreate(document, window);
}
