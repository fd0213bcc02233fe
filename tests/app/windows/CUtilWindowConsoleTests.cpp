// The console window on the test display: its placement, lines of other
// threads stacked until the next idle pass (in order, before later lines of
// the main thread), the stack's fixed capacity, and eight threads logging
// at once while the main thread logs and flushes.

#include "app/windows/CUtilWindowConsole.h"

#include "app/toolkit/JCIdlingCenter.h"
#include "app/toolkit/JCWindowOnScreen.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Text of that many bytes in lines of 100 (a long unbroken line is slow to
// lay out), each made of the letter.
std::string Lines(std::size_t count, char letter)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += (i % 100 == 99) ? '\n' : letter;
    return text;
}

class CUtilWindowConsoleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        mConsole = new CUtilWindowConsole();
    }
    void TearDown() override { CUtilWindowMgr::sShared.Terminate(); }

    // One pass of the toolkit idling centre, as the application's timer runs it.
    void IdlePass()
    {
        mClock += 0.05;
        JCIdlingCenter::sShared.doGlobalIdlingAt(mClock);
    }
    // Logs the line from a thread of its own, which ends before this returns.
    void LogFromWorker(std::string const& line)
    {
        std::thread worker([this, line] { mConsole->LogMessage(line.c_str()); });
        worker.join();
    }

    CUtilWindowConsole* mConsole = nullptr;
    double mClock = 1000.0;
};

TEST_F(CUtilWindowConsoleTest, TheConsoleOpensInTheBottomRightCornerAtAThirdOfTheScreen)
{
    EXPECT_TRUE(mConsole->getName().endsWith(" Console"));
    EXPECT_TRUE(mConsole->isVisible());
    EXPECT_TRUE(mConsole->isResizable());
    juce::Rectangle<int> const screen = JCWindowOnScreen::GetParentScreenBounds(mConsole);
    EXPECT_EQ(mConsole->getBounds(), JCWindowOnScreen::CornerBounds(screen, 0.35, 0.35, 12, 400, 200));
    EXPECT_GE(mConsole->getWidth(), 400);
    EXPECT_EQ(mConsole->getConstrainer()->getMinimumWidth(), 400);
    EXPECT_EQ(mConsole->getConstrainer()->getMinimumHeight(), 200);
    EXPECT_TRUE(mConsole->isIdlingRegistered());

    auto* view = dynamic_cast<juce::TextEditor*>(mConsole->getContentComponent());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_TRUE(view->isMultiLine());
    // Engine text is Mac Roman: 0x8E is an e with an acute accent.
    mConsole->LogMessage("caf\x8E\n");
    mConsole->LogMessage("");
    mConsole->LogMessage(nullptr);
    EXPECT_EQ(mConsole->GetText(), juce::String(juce::CharPointer_UTF8("caf\xC3\xA9\n")));
}

TEST_F(CUtilWindowConsoleTest, LinesOfOtherThreadsWaitForTheNextIdlePassOrTheNextMainThreadLine)
{
    LogFromWorker("# worker 1\n");
    LogFromWorker("# worker 2\n");
    EXPECT_TRUE(mConsole->GetText().isEmpty());
    mConsole->LogMessage("# main\n");
    EXPECT_EQ(mConsole->GetText(), "# worker 1\n# worker 2\n# main\n");

    LogFromWorker("# worker 3\n");
    EXPECT_EQ(mConsole->GetText(), "# worker 1\n# worker 2\n# main\n");
    IdlePass();
    EXPECT_EQ(mConsole->GetText(), "# worker 1\n# worker 2\n# main\n# worker 3\n");
    EXPECT_EQ(mConsole->GetStackedBytes(), 0u);

    // Clearing leaves stacked lines alone: they show at the next idle pass.
    LogFromWorker("# stacked\n");
    mConsole->Clear();
    EXPECT_TRUE(mConsole->GetText().isEmpty());
    IdlePass();
    EXPECT_EQ(mConsole->GetText(), "# stacked\n");

    // A hidden console keeps collecting.
    mConsole->Show(false);
    LogFromWorker("# hidden\n");
    IdlePass();
    EXPECT_EQ(mConsole->GetText(), "# stacked\n# hidden\n");
}

TEST_F(CUtilWindowConsoleTest, ALineOfAnotherThreadThatNoLongerFitsTheStackIsDropped)
{
    std::size_t const capacity = CUtilWindowConsole::kStackCapacity;
    std::string const first = Lines(20000, 'a');
    LogFromWorker(first);
    EXPECT_EQ(mConsole->GetStackedBytes(), 20001u);
    // Its length, its zero byte and the stacked bytes reach the capacity: dropped.
    LogFromWorker(Lines(capacity - 20001 - 1, 'b'));
    EXPECT_EQ(mConsole->GetStackedBytes(), 20001u);
    // One byte shorter fits.
    std::string const second = Lines(capacity - 20001 - 2, 'c');
    LogFromWorker(second);
    EXPECT_EQ(mConsole->GetStackedBytes(), capacity - 2);
    // The main thread's lines are never dropped, and come after the stacked ones.
    std::string const third = Lines(5000, 'm');
    mConsole->LogMessage(third.c_str());
    EXPECT_EQ(mConsole->GetStackedBytes(), 0u);
    EXPECT_EQ(mConsole->GetText(), juce::String(first + second + third));

    // After the flush the stack takes lines again.
    LogFromWorker("# again\n");
    IdlePass();
    EXPECT_EQ(mConsole->GetText(), juce::String(first + second + third + "# again\n"));
}

TEST_F(CUtilWindowConsoleTest, EightLoggingThreadsKeepTheirOrderBeforeLaterMainThreadLines)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([this, t] {
            for (int i = 0; i < kLines; ++i) {
                char line[32];
                std::snprintf(line, sizeof(line), "w%d %03d\n", t, i);
                mConsole->LogMessage(line);
            }
        });
    }
    // Meanwhile the main thread logs and runs idle passes.
    for (int i = 0; i < kLines; ++i) {
        char line[32];
        std::snprintf(line, sizeof(line), "main %03d\n", i);
        mConsole->LogMessage(line);
        if (i % 10 == 0)
            IdlePass();
    }
    for (std::thread& worker : workers)
        worker.join();
    mConsole->LogMessage("main last\n");

    juce::StringArray lines;
    lines.addLines(mConsole->GetText().trimEnd());
    ASSERT_EQ(lines.size(), kThreads * kLines + kLines + 1) << "no line is lost";
    EXPECT_EQ(lines[lines.size() - 1], "main last") << "a worker's lines come before later main-thread lines";
    std::vector<int> next(kThreads + 1, 0);
    for (juce::String const& line : lines) {
        int const source = line.startsWith("main") ? kThreads : line.substring(1, 2).getIntValue();
        if (line == "main last")
            continue;
        int const index = line.fromLastOccurrenceOf(" ", false, false).getIntValue();
        EXPECT_EQ(index, next[static_cast<std::size_t>(source)]) << line;
        next[static_cast<std::size_t>(source)] = index + 1;
    }
}

}  // namespace
