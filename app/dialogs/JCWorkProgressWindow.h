#pragma once

// The progress of long work on the message thread (a document's open), told
// through AKWorkProgress: once the work has run half a second, a window in
// the alerts' style shows what runs, a bar of how far it has come and a
// "Cancel" button (Escape presses it), modal to the program's windows. At
// each step told, the program's windows are kept live by running the
// toolkit's queue for a few milliseconds at most every 40 ms (so the work
// costs a tenth more at most); "Cancel" makes the work stop at its next
// step. The window goes with the listener. Message thread only; without a
// display nothing shows and the work runs through.

#include "foundation/system/AKWorkProgressListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class JCModalReturn;

class JCWorkProgressWindow : public AKWorkProgressListener
{
public:
    static constexpr double kShowAfterMilliSec = 500.0;

    // `message`: what the work does, as the window says it.
    explicit JCWorkProgressWindow(juce::String const& message);
    ~JCWorkProgressWindow() override;
    JCWorkProgressWindow(JCWorkProgressWindow const&) = delete;
    JCWorkProgressWindow& operator=(JCWorkProgressWindow const&) = delete;

    bool OnWorkProgress(double fraction) override;

private:
    void Show();

    juce::String mMessage;
    double mStart;
    double mLastRun = 0.0;
    // The bar's value: 0-1, or -1 while the length is unknown.
    double mProgress = 0.0;
    bool mCancelled = false;
    bool mCanShow;
    std::unique_ptr<JCModalReturn> mBack;
    std::unique_ptr<juce::AlertWindow> mWindow;
};
