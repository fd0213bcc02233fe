#pragma once

// CUtilWindow: a tool window beside the document windows (the console, the
// loaded sounds, the current bounces). It carries the application menu bar
// and the application commands, is listed in the Window menu while visible,
// and is hidden rather than deleted when closed (close button, Command-W,
// Escape). The application's and the document's keys work from it as from
// the active document's window (CFloatingCommandTarget). CUtilWindowMgr lists every utility window and deletes the ones
// left at shut-down, newest first. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/commands/CFloatingCommandTarget.h"

#include <vector>

class CUtilWindow : public juce::DocumentWindow, public CFloatingCommandTarget
{
public:
    // Hidden until shown; registered with the manager.
    CUtilWindow(juce::String const& title, bool resizable);
    // The same with an owned content component, the window sized and
    // centred on the screen.
    CUtilWindow(juce::Component* content, juce::String const& title, int width, int height, bool resizable);
    ~CUtilWindow() override;

    // true: visible, in front, with the keyboard focus; false: hidden.
    void Show(bool show);

    void visibilityChanged() override;
    void closeButtonPressed() override;
    bool keyPressed(juce::KeyPress const& key) override;

protected:
    // Close hides the window.
    bool CloseFloatingWindow() override;
    bool HasFloatingWindowToClose() const override { return true; }

private:
    void FinishSetup(bool resizable);
};

class CUtilWindowMgr
{
public:
    static CUtilWindowMgr sShared;

    CUtilWindowMgr() { mWindows.reserve(32); }
    CUtilWindowMgr(CUtilWindowMgr const&) = delete;
    CUtilWindowMgr& operator=(CUtilWindowMgr const&) = delete;

    void AddWindow(CUtilWindow* window);
    void RemoveWindow(CUtilWindow* window);
    std::size_t CountWindows() const { return mWindows.size(); }

    // CloseAndDeleteAllWindows.
    void Terminate() { CloseAndDeleteAllWindows(); }
    // Deletes the windows, the last one first.
    void CloseAndDeleteAllWindows();

private:
    std::vector<CUtilWindow*> mWindows;
};
