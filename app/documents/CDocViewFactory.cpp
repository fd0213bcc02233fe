#include "app/documents/CDocViewFactory.h"

#include "app/documents/CDocViewBridge.h"

namespace {

CDocViewFactory* sInstalled = nullptr;

// The side views' panels until the inspectors fill them.
class CDocSidePanel : public juce::Component
{
public:
    explicit CDocSidePanel(juce::String const& name) { setName(name); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xffe4e4e4)); }
};

}  // namespace

CDocViewFactory& CDocViewFactory::Get()
{
    // Built on the first call and kept until exit, so Get works before any Install and again after
    // Install(nullptr).
    static CDocViewPlainFactory sPlain;
    return sInstalled != nullptr ? *sInstalled : sPlain;
}

void CDocViewFactory::Install(CDocViewFactory* factory) { sInstalled = factory; }

juce::Component* CDocViewPlainFactory::CreateDocumentView(CDocument* document, CDocWindow* window)
{
    return CDocViewCreateHost(document, window);
}

juce::Component* CDocViewPlainFactory::CreateInspectorView(CDocument*, CDocWindow*)
{
    return new CDocSidePanel("Inspector");
}

juce::Component* CDocViewPlainFactory::CreateInspectorMidiView(CDocument*, CDocWindow*)
{
    return new CDocSidePanel("MidiInspector");
}
