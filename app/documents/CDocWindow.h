#pragma once

// CDocWindow: the window of one document, living exactly as long as it. It
// carries a menu bar of its own (this platform has no system menu bar), the
// document's command target plus full screen and the side views, and the
// document's view as its content. Full screen is the desktop's kiosk mode,
// which one window at a time may hold. The title is the document's name,
// led by "*" while the document has unsaved changes. Its bounds travel
// with the document's view settings under "Window". Main thread only.

#include "app/commands/CDocCommandTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AKDictionary;
class AKTreeActionParam;
class CCommonMenuBar;
class CDocViewBridge;
class CDocWindowView;
class CDocument;
struct QVMidiResult;

// The view settings' key of the window's bounds, and its four integers.
extern char const kDocWindowID[];
extern char const kKey_PosX[];
extern char const kKey_PosY[];
extern char const kKey_Width[];
extern char const kKey_Height[];

class CDocWindow : public juce::DocumentWindow, public CDocCommandTarget
{
public:
    // Three quarters of the screen at its top left, at least this size.
    static constexpr int kMinimumWidth = 640;
    static constexpr int kMinimumHeight = 320;

    // Hidden until the document is made or opened.
    explicit CDocWindow(CDocument* document);
    ~CDocWindow() override;

    CDocWindowView* GetDocWindowView() const { return mView; }
    CDocViewBridge* GetRendererBridge() const;

    // Enters full screen only while no window holds the kiosk mode; leaves
    // it only when this window holds it, then comes to the front.
    void SetFullScreen(bool fullScreen);
    bool IsFullScreen() const;
    bool CanFullScreen() const { return true; }
    void DoToggleFullScreen() { SetFullScreen(!IsFullScreen()); }

    // The title: the document's name, with the edited mark while edited.
    void SetDocumentTitle(juce::String const& name);
    void SetEditedMark(bool edited);

    void NotifyGandlerListeners(AKTreeActionParam const& action);
    void NotifyMidiViewNeedsUpdate(QVMidiResult const& result);
    // The bounds the view settings keep: the window's content, below its
    // menu bar, in screen pixels (what the placement helpers place).
    juce::Rectangle<int> GetContentBounds() const;
    // Steps the window down and right while another document's window
    // stands at the same place.
    void CascadeFromOtherDocWindows();
    // "Window" when it holds a non-empty dictionary: each of its four keys
    // present replaces that part of the current bounds, kept on screen;
    // then the view's own settings.
    void ApplyUserSettingsToDocWindow(AKDictionary const& settings);
    // The view's settings, then "Window" with the current bounds.
    void GrabUserSettingsFromDocWindow(AKDictionary* settings) const;

    void broughtToFront() override;
    void closeButtonPressed() override;
    // The window passes the keyboard focus on to the document's view, so
    // that the view's command keys work after a click on the title bar or a
    // choice in the Window menu.
    void focusGained(FocusChangeType cause) override;

    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info) override;
    bool perform(InvocationInfo const& info) override;

private:
    void UpdateTitle();

    CDocument* mDocument;
    std::unique_ptr<CCommonMenuBar> mMenuBar;
    CDocWindowView* mView = nullptr;
    juce::String mTitle;
    bool mEdited = false;
};
