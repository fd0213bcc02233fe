#include "app/windows/CUtilWindowConsole.h"

#include "app/shell/CApplication.h"
#include "app/toolkit/JCStrings.h"
#include "engine/environment/QVLocale.h"
#include "foundation/system/AKSys.h"

#include <algorithm>

namespace {

juce::String ConsoleTitle()
{
    juce::String const name =
        CApplication::sShared != nullptr ? CApplication::sShared->getApplicationName() : juce::String("Orvel-Player");
    return name + " " + juce::String(QVLocaleGetString("Console"));
}

}  // namespace

CUtilWindowConsole::CUtilWindowConsole() : CUtilWindow(ConsoleTitle(), true)
{
    mTextView.setReadOnly(true);
    mTextView.setCaretVisible(false);
    mTextView.setScrollbarsShown(true);
    mTextView.setMultiLine(true, true);
    mTextView.setReturnKeyStartsNewLine(false);
    mTextView.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain));
    mTextView.setColour(juce::TextEditor::outlineColourId, juce::Colours::black.withAlpha(0.8f));
    mTextView.setInputRestrictions(kTextLimit, "");
    setContentNonOwned(&mTextView, false);
    setResizeLimits(400, 200, 8192, 8192);
    juce::Rectangle<int> area(0, 0, 1024, 768);
    if (juce::Displays::Display const* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;
    int const width = std::max(400, area.getWidth() * 35 / 100);
    int const height = std::max(200, area.getHeight() * 35 / 100);
    setBounds(area.getRight() - width, area.getBottom() - height, width, height);
    Show(true);
    giveMeIdling(true);
}

CUtilWindowConsole::~CUtilWindowConsole()
{
    giveMeIdling(false);
    clearContentComponent();
}

void CUtilWindowConsole::LogMessage(char const* text)
{
    if (text == nullptr || text[0] == '\0')
        return;
    if (!AKSys::IsMainThread()) {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        mQueue += text;
        return;
    }
    // Lines queued by other threads came first.
    FlushQueue();
    AppendTextToConsole(AK2JCString(AKString(text)));
}

void CUtilWindowConsole::Clear() { mTextView.clear(); }

void CUtilWindowConsole::idlingCallback() { FlushQueue(); }

void CUtilWindowConsole::FlushQueue()
{
    std::string pending;
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        pending.swap(mQueue);
    }
    if (!pending.empty())
        AppendTextToConsole(AK2JCString(AKString(pending.c_str())));
}

void CUtilWindowConsole::AppendTextToConsole(juce::String const& text)
{
    int const length = text.length();
    if (length == 0)
        return;
    int const held = mTextView.getTotalNumChars();
    if (length + held >= kTextLimit) {
        mTextView.setHighlightedRegion(juce::Range<int>(0, std::max(kTextCut, length)));
        mTextView.insertTextAtCaret(juce::String());
    }
    mTextView.moveCaretToEnd();
    mTextView.insertTextAtCaret(text);
}
