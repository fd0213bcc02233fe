/*
 * Shows log text in a read-only view that the main thread alone fills. LogMessage appends directly
 * on that thread; on another it copies the bytes into a fixed stack under the busy flag.
 * FlushTextStack, run by the idle pass and before each direct append, moves the stack into
 * mFlushed and then into the view.
 */
#include "app/windows/CUtilWindowConsole.h"

#include "app/shell/CApplication.h"
#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCStrings.h"
#include "app/toolkit/JCWindowOnScreen.h"
#include "engine/environment/QVLocale.h"
#include "foundation/system/AKSys.h"

#include <algorithm>
#include <cstring>

namespace {

juce::String ConsoleTitle()
{
    juce::String const name =
        CApplication::sShared != nullptr ? CApplication::sShared->getApplicationName() : juce::String("Orvel-Player");
    return name + " " + juce::String(QVLocaleGetString("Console"));
}

constexpr double kBusyWaitMicroSec = 10;

}  // namespace

CUtilWindowConsole::CUtilWindowConsole() : CUtilWindow(ConsoleTitle(), true), mStack(new char[kStackCapacity])
{
    mStack[0] = '\0';
    // Stacked text stays below this capacity, so the copy made under the flag needs no allocation.
    mFlushed.reserve(kStackCapacity);
    mTextView.setReadOnly(true);
    mTextView.setCaretVisible(false);
    mTextView.setScrollbarsShown(true);
    mTextView.setMultiLine(true, true);
    mTextView.setReturnKeyStartsNewLine(false);
    mTextView.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain));
    mTextView.setColour(juce::TextEditor::outlineColourId, juce::Colours::black.withAlpha(0.8f));
    mTextView.setInputRestrictions(kTextLimit, "");
    setContentNonOwned(&mTextView, false);
    JCWindowOnScreen::SetBoundsWithScreenRatio(this, 0.35, 0.35, kJCAnchorRight | kJCAnchorBottom, 400, 200, true);
    Show(true);
    giveMeIdling(true);
}

CUtilWindowConsole::~CUtilWindowConsole()
{
    // Idle passes stop first, so none reaches a console being taken apart. The view is a member
    // and dies before the base window, hence its removal as content.
    giveMeIdling(false);
    clearContentComponent();
}

void CUtilWindowConsole::LogMessage(char const* text)
{
    if (text == nullptr || text[0] == '\0')
        return;
    if (!AKSys::IsMainThread()) {
        FillTextStack(text);
        return;
    }
    // Lines stacked by other threads came first.
    FlushTextStack();
    AppendTextToConsole(text);
}

void CUtilWindowConsole::Clear() { mTextView.clear(); }

void CUtilWindowConsole::idlingCallback() { FlushTextStack(); }

void CUtilWindowConsole::TakeBusyFlag()
{
    // Acquire here pairs with the release in ReleaseBusyFlag, so each holder sees the bytes and
    // size the previous one wrote.
    while (mBusy.test_and_set(std::memory_order_acquire))
        AKSys::SleepMicroSec(kBusyWaitMicroSec);
}

void CUtilWindowConsole::ReleaseBusyFlag() { mBusy.clear(std::memory_order_release); }

void CUtilWindowConsole::FillTextStack(char const* text)
{
    if (text == nullptr || text[0] == '\0')
        return;
    std::size_t const length = std::strlen(text);
    TakeBusyFlag();
    // The test runs inside the flag, so that two threads cannot both pass it
    // and overflow the stack. A line that does not fit is dropped.
    std::size_t used = mStackUsed.load(std::memory_order_relaxed);
    // An empty stack takes a line of up to 32718 bytes; 32719 plus its zero reaches the capacity
    // and is refused.
    if (length + 1 + used >= kStackCapacity) {
        ReleaseBusyFlag();
        return;
    }
    if (used > 0)
        --used;  // the new text replaces the terminating zero
    // The zero is copied too. After "ab" the used size is 3; "cd" is written from offset 2 and
    // makes it 5, for "abcd" and one zero.
    std::memcpy(mStack.get() + used, text, length + 1);
    mStackUsed.store(used + length + 1, std::memory_order_relaxed);
    ReleaseBusyFlag();
}

void CUtilWindowConsole::FlushTextStack()
{
    // A cheap look without the flag. A line missed here waits for the next flush, and the size is
    // read again once the flag is held.
    if (mStackUsed.load(std::memory_order_relaxed) == 0)
        return;
    // The flag is held only while the bytes are taken: logging threads do not
    // wait for the view's insertion.
    TakeBusyFlag();
    std::size_t const used = mStackUsed.load(std::memory_order_relaxed);
    mFlushed.assign(mStack.get(), used > 0 ? used - 1 : 0);
    mStack[0] = '\0';
    mStackUsed.store(0, std::memory_order_relaxed);
    ReleaseBusyFlag();
    AppendTextToConsole(mFlushed.c_str());
}

void CUtilWindowConsole::AppendTextToConsole(char const* text)
{
    if (text == nullptr || text[0] == '\0')
        return;
    juce::String const converted = AK2JCString(AKString(text));
    int const length = converted.length();
    if (length + mTextView.getTotalNumChars() >= kTextLimit) {
        // Cutting at least the new line's length matters for long lines: with 49000 characters
        // shown and 30000 coming, removing 25000 would leave 54000, while removing 30000 leaves
        // 49000.
        mTextView.setHighlightedRegion(juce::Range<int>(0, std::max(kTextCut, length)));
        mTextView.insertTextAtCaret(juce::String());
    }
    // Drops any selection made in the view, which the insertion would otherwise replace.
    mTextView.moveCaretToEnd();
    mTextView.insertTextAtCaret(converted);
}
