#include "app/dialogs/JCWorkProgressWindow.h"

#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCModalReturn.h"
#include "app/toolkit/JCComponentDump.h"
#include "app/toolkit/JCStrings.h"

#include <cstdlib>

namespace {

constexpr double kRunEveryMilliSec = 40.0;
constexpr int kRunForMilliSec = 4;
constexpr int kCancelCode = 1;
// The tests' hold: where the work waits, and how long each wait for the
// file's removal runs the queue.
constexpr double kHoldPastFraction = 0.7;
constexpr int kHoldRunMilliSec = 50;

double Now() { return juce::Time::getMillisecondCounterHiRes(); }

// Whether the tests hold the work at a step of that fraction: it lies past
// the hold's point and the file named by ORVEL_TEST_HOLD_WORK exists.
bool IsHeldAt(double fraction)
{
    static juce::File const hold = [] {
        char const* const path = std::getenv("ORVEL_TEST_HOLD_WORK");
        return path != nullptr && *path == '/' ? juce::File(path) : juce::File();
    }();
    return fraction >= kHoldPastFraction && hold != juce::File() && hold.exists();
}

}  // namespace

JCWorkProgressWindow::JCWorkProgressWindow(juce::String const& message) : mMessage(message), mStart(Now())
{
    juce::MessageManager* const messages = juce::MessageManager::getInstanceWithoutCreating();
    mCanShow = messages != nullptr && messages->isThisTheMessageThread() &&
               juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

JCWorkProgressWindow::~JCWorkProgressWindow()
{
    if (mWindow != nullptr && mWindow->isCurrentlyModal(false))
        mWindow->exitModalState(0);
    mWindow.reset();
    mBack.reset();
}

void JCWorkProgressWindow::Show()
{
    mBack = std::make_unique<JCModalReturn>();
    juce::JUCEApplicationBase* const application = juce::JUCEApplicationBase::getInstance();
    juce::String const title = application != nullptr ? application->getApplicationName() : juce::String();
    auto* const window = new JCAlertWindow(title, mMessage, juce::MessageBoxIconType::NoIcon, nullptr);
    mWindow.reset(window);
    window->setEscapeKeyCancels(false);
    window->addProgressBarComponent(mProgress);
    window->addButton(JCLocalised("Cancel"), kCancelCode, juce::KeyPress(juce::KeyPress::escapeKey),
                      juce::KeyPress(juce::KeyPress::returnKey));
    window->setVisible(true);
    window->enterModalState(true, nullptr, false);
}

bool JCWorkProgressWindow::OnWorkProgress(double fraction)
{
    if (mCancelled)
        return false;
    if (mCanShow && IsHeldAt(fraction)) {
        mProgress = fraction;
        if (mWindow == nullptr)
            Show();
        while (RunWindows(kHoldRunMilliSec) && IsHeldAt(fraction)) {
        }
        return !mCancelled;
    }
    double const now = Now();
    if (!mCanShow || now - mStart < kShowAfterMilliSec || now - mLastRun < kRunEveryMilliSec)
        return true;
    mProgress = fraction;
    if (mWindow == nullptr)
        Show();
    return RunWindows(kRunForMilliSec);
}

bool JCWorkProgressWindow::RunWindows(int milliSec)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliSec);
    // An open at the start runs before the program's loop, which writes the
    // windows' dump for the tests: written here too.
    JCComponentDumpTick();
    mLastRun = Now();
    // The window's button ends its modal state: the work is to stop.
    if (mWindow != nullptr && !mWindow->isCurrentlyModal(false))
        mCancelled = true;
    return !mCancelled;
}
