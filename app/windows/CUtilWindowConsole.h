#pragma once

// CUtilWindowConsole: the console window, which shows every log line of the
// program when the console preference is on. Lines logged on the main
// thread are appended at once; lines of other threads wait in a text stack
// of fixed capacity until the next idle pass, in the order they came (a
// line that no longer fits is dropped, so logging threads never allocate).
// The stack is guarded by a busy flag taken with one atomic test-and-set; a
// side that finds it taken sleeps 10 µs and tries again. The view keeps
// fewer than 50000 characters: a line that would reach that limit first
// removes the oldest 25000 characters (or as many as the line has, when
// more).

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/toolkit/JCIdlingCenter.h"
#include "app/windows/CUtilWindow.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

class CUtilWindowConsole : public CUtilWindow, public JCIdlingClient
{
public:
    static constexpr int kTextLimit = 50000;
    static constexpr int kTextCut = 25000;
    // Bytes of the text stack: the pending lines and one terminating zero.
    static constexpr std::size_t kStackCapacity = 32720;

    // Titled with the application's name and "Console"; placed in the
    // bottom-right corner of the screen at 35 % of its size, shown at once,
    // flushed on every idle pass.
    CUtilWindowConsole();
    ~CUtilWindowConsole() override;

    // Any thread; engine text (Mac Roman). Empty text is ignored.
    void LogMessage(char const* text);
    // Empties the view; stacked lines stay stacked.
    void Clear();
    // Shows the stacked lines.
    void idlingCallback() override;

    juce::String GetText() const { return mTextView.getText(); }
    // The bytes held by the text stack, its terminating zero included (0
    // when empty). Any thread.
    std::size_t GetStackedBytes() const { return mStackUsed.load(std::memory_order_relaxed); }

private:
    void FillTextStack(char const* text);
    void FlushTextStack();
    void AppendTextToConsole(char const* text);
    void TakeBusyFlag();
    void ReleaseBusyFlag();

    juce::TextEditor mTextView;
    // Pending text of other threads as one C string. Written only while the
    // busy flag is held; the used size is also read outside it as a hint.
    std::unique_ptr<char[]> mStack;
    std::atomic<std::size_t> mStackUsed{0};
    std::atomic_flag mBusy = ATOMIC_FLAG_INIT;
    // The main thread's copy of the stacked text, appended after the flag is
    // released; reserved once.
    std::string mFlushed;
};
