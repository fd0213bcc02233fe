#pragma once

// CUtilWindowConsole: the console window, which shows every log line of the
// program when the console preference is on. Lines logged on the main
// thread are appended at once; lines of other threads wait in a queue until
// the next idle pass, in the order they came. The view keeps fewer than
// 50000 characters: a line that would reach that limit first removes the
// oldest 25000 characters (or as many as the line has, when more).

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/toolkit/JCIdlingCenter.h"
#include "app/windows/CUtilWindow.h"

#include <mutex>
#include <string>

class CUtilWindowConsole : public CUtilWindow, public JCIdlingClient
{
public:
    static constexpr int kTextLimit = 50000;
    static constexpr int kTextCut = 25000;

    // Titled with the application's name and "Console"; shown at once.
    CUtilWindowConsole();
    ~CUtilWindowConsole() override;

    // Any thread; engine text (Mac Roman). Empty text is ignored.
    void LogMessage(char const* text);
    // Empties the view; queued lines stay queued.
    void Clear();
    // Shows the queued lines.
    void idlingCallback() override;

    juce::String GetText() const { return mTextView.getText(); }

private:
    void FlushQueue();
    void AppendTextToConsole(juce::String const& text);

    juce::TextEditor mTextView;
    std::mutex mQueueMutex;
    std::string mQueue;  // guarded by mQueueMutex
};
