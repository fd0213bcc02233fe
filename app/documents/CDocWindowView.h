#pragma once

// CDocWindowView: the content of a document window: the document's view,
// the inspector column on the left and the MIDI inspector strip at the
// bottom (both hidden at first), all three made by the installed
// CDocViewFactory; and the command target of the view's commands, which the
// view itself answers first. Keys go to the document's view while it has the
// focus (not those a side view passed on); Escape leaves
// full screen when the view does not use it. Main thread only.

#include "app/commands/CViewCommandTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AKDictionary;
class AKTreeActionParam;
class CDocMidiViewLink;
class CDocViewBridge;
class CDocWindow;
class CDocument;
struct QVMidiResult;

// Visibility modes of the side views: hide, show, and from 2 on toggle.
constexpr unsigned int kCDocViewHide = 0;
constexpr unsigned int kCDocViewShow = 1;
constexpr unsigned int kCDocViewToggle = 2;

class CDocWindowView : public juce::Component, public CViewCommandTarget
{
public:
    // The inspector column's width and the MIDI inspector strip's height.
    static constexpr int kInspectorWidth = 280;
    static constexpr int kInspectorMidiHeight = 302;

    CDocWindowView(CDocument* document, CDocWindow* window);
    ~CDocWindowView() override;

    // The layout: the document's view fills what the visible side views
    // leave, with a 1-pixel margin around each, except in full screen with
    // both side views hidden.
    void UpdateSizeOfSubViews();

    bool IsInspectorViewVisible() const;
    bool IsInspectorMidiViewVisible() const;
    bool IsInstantHelpViewVisible() const { return false; }
    void DoInspectorViewVisible(unsigned int mode);
    void DoInspectorMidiViewVisible(unsigned int mode);
    void DoInstantHelpViewVisible(unsigned int) {}

    // To the document's view, then to the side views.
    void NotifyGandlerListeners(AKTreeActionParam const& action);
    // To the MIDI inspector's link, which ignores it while hidden (MIDI
    // input thread).
    void NotifyMidiViewNeedsUpdate(QVMidiResult const& result);
    void ApplyUserSettingsToWindow(AKDictionary const& settings);
    void GrabUserSettingsFromWindow(AKDictionary* settings) const;

    juce::Component* GetRendererComponent() const { return mRenderer.get(); }
    CDocViewBridge* GetRendererBridge() const { return mBridge; }
    juce::Component* GetInspectorView() const { return mInspector.get(); }
    juce::Component* GetInspectorMidiView() const { return mInspectorMidi.get(); }

    void paint(juce::Graphics&) override {}
    void resized() override { UpdateSizeOfSubViews(); }
    bool keyPressed(juce::KeyPress const& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void modifierKeysChanged(juce::ModifierKeys const&) override {}

    QVGandlerParam const& GetCurrentGandlerParamForCommandTarget() const override;
    AKTreeSel const& GetCurrentTreeSelForCommandTarget() const override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info) override;
    bool perform(InvocationInfo const& info) override;

private:
    // Whether a visibility mode asks for the side view to show, from its
    // current state.
    static bool WantedVisibility(unsigned int mode, bool current);

    CDocWindow* mWindow;
    std::unique_ptr<juce::Component> mRenderer;
    CDocViewBridge* mBridge;
    std::unique_ptr<juce::Component> mInspector;
    std::unique_ptr<juce::Component> mInspectorMidi;
    // The MIDI strip's link when it has one (read on the MIDI input thread).
    CDocMidiViewLink* mMidiLink = nullptr;
};
