#pragma once

// The progress of long work on the message thread (a document's open, the
// file layer's wait for another program to let a file go), told through
// AKWorkProgress: once the work has run half a second, a window in
// the alerts' style shows what runs, a bar of how far it has come and a
// "Cancel" button (Escape presses it), modal to the program's windows. At
// each step told, the program's windows are kept live by running the
// toolkit's queue for a few milliseconds at most every 40 ms (so the work
// costs a tenth more at most); "Cancel" makes the work stop at its next
// step, and so does the program's loop told to end while the window shows
// (the display gone: the toolkit's handler stops the loop), which the
// program then leaves through its shut-down. The window goes with the
// listener. Message thread only; without a display nothing shows and the
// work runs through.
//
// The bar shows the fraction of the whole work done, and nothing else
// sets it: only the work, through OnWorkProgress (AKWorkProgressTell), on
// the message thread, while this listener is installed (AKWorkProgressScope)
// and before it is cancelled. Every door that shows this window (the open
// of a document, the read of the sounds of a drop or of New Sequences With
// Sounds, the file layer's wait) tells 0 first, as the scope installs the
// listener, and 1 last, at its end: the bar starts empty, a step of unknown
// length leaves it as it was, and it is full only at the end.
//
// While the toolkit's queue runs inside the work, the work's state is half
// made (an open's document is registered and its sounds listed before its
// objects are made): nothing but the work may change it, nor act on what
// it will hold. The window being modal is what keeps the rest out, so that
// every door runs once the work is done or cancelled:
// - the person's clicks, keys and drops on the other windows are refused
//   by the toolkit (the menus, Loaded Sounds and its purge, Open, Close,
//   Quit, scripts); keys go to this window;
// - what the toolkit's modality does not stop waits or is refused while a
//   modal window shows: a window manager's close of a window (quit, a
//   document's close), the end requests (SIGINT, SIGTERM), the lower
//   layers' notices; a close of this window cancels the work;
// - OSC and MIDI act on the active document only, which an opened
//   document becomes once its open has succeeded (the document manager
//   refuses it before, its window brought to the front or not): they act at
//   once on the document active before, and never wait for the work;
// - the idle passes run: they describe and load the sounds listed and tell
//   the tracks made so far (each whole: the work tells its progress between
//   two objects), and keep the other documents' marks and views; the
//   frames and paints of every view run too, the opened document's among
//   them (its view makes its slates a few at a time and tells its progress
//   between two batches, outside its drawing context's use and its
//   notices, so that it is whole there).
//
// For the end-to-end tests of that rule, the one hold of a work: when the
// environment variable ORVEL_TEST_HOLD_WORK names a file, the work's first
// step past seven tenths of it (for an open, among its views' making: its
// objects made, some of its slates) shows this window at once and waits
// there, the windows live, while that file exists or until it is cancelled.
// A test then acts on the program while the work is surely half made,
// however fast or loaded the machine, and removes the file to let it end.
// A number the file starts with moves the hold's point: 0 holds the work's
// first step, its start, the bar empty; 1 holds its last step, the bar
// drawn at its end. The log says where the work is held
// ("# WORK: Held at"). Without the variable a step costs nothing more.

#include "foundation/system/AKWorkProgressListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class JCModalReturn;
class JCWorkProgressBar;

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

    // The wait of the file layer for another program to let a file go
    // (AKWorkProgressNewWait): shown as long work on the message thread,
    // nothing elsewhere.
    static std::unique_ptr<AKWorkProgressListener> NewForWait(char const* fileName);

private:
    void Show();
    // Shows the window when it does not yet, and the fraction on its bar.
    void ShowProgress(double fraction);
    // Runs the toolkit's queue for `milliSec`; false once the window is gone
    // (Cancel, Escape, a close): the work is to stop.
    bool RunWindows(int milliSec);

    juce::String mMessage;
    double mStart;
    double mLastRun = 0.0;
    bool mCancelled = false;
    bool mCanShow;
    std::unique_ptr<JCModalReturn> mBack;
    // Shown by the window, which does not own it: it outlives the window.
    std::unique_ptr<JCWorkProgressBar> mBar;
    std::unique_ptr<juce::AlertWindow> mWindow;
};
