#pragma once

// CDocViewFactory: where a document window's content view gets its three
// views: the document's view (a component that implements CDocViewBridge),
// the inspector column and the MIDI inspector strip. The application layer
// knows only this interface; the library of the document view and the
// inspectors implements it, and the program's start file installs that
// implementation before the first window opens. Without one installed the
// plain views of this layer are used: the stand-in renderer bridge and two
// empty panels. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class CDocWindow;
class CDocument;

class CDocViewFactory
{
public:
    CDocViewFactory() = default;
    virtual ~CDocViewFactory() = default;

    CDocViewFactory(CDocViewFactory const&) = delete;
    CDocViewFactory& operator=(CDocViewFactory const&) = delete;

    // Each returns a new component owned by the caller, never null. The
    // document's view implements CDocViewBridge.
    virtual juce::Component* CreateDocumentView(CDocument* document, CDocWindow* window) = 0;
    virtual juce::Component* CreateInspectorView(CDocument* document, CDocWindow* window) = 0;
    virtual juce::Component* CreateInspectorMidiView(CDocument* document, CDocWindow* window) = 0;

    // The installed factory, or the plain one of this layer.
    static CDocViewFactory& Get();
    // Installs a factory (not owned; it must outlive every window), or
    // returns to the plain one with null.
    static void Install(CDocViewFactory* factory);
};

// The plain views: the stand-in renderer bridge (CDocViewCreateHost) and
// empty side panels named "Inspector" and "MidiInspector".
class CDocViewPlainFactory : public CDocViewFactory
{
public:
    juce::Component* CreateDocumentView(CDocument* document, CDocWindow* window) override;
    juce::Component* CreateInspectorView(CDocument* document, CDocWindow* window) override;
    juce::Component* CreateInspectorMidiView(CDocument* document, CDocWindow* window) override;
};
