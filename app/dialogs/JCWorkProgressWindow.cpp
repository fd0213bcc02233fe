#include "app/dialogs/JCWorkProgressWindow.h"

#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCModalReturn.h"
#include "app/dialogs/JCWorkProgressBar.h"
#include "app/toolkit/JCComponentDump.h"
#include "app/toolkit/JCStrings.h"
#include "foundation/system/AKLog.h"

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

// Whether the tests hold the work at a step of that fraction: the file
// named by ORVEL_TEST_HOLD_WORK exists and the fraction lies past the hold's
// point, the number the file starts with when it is one (0: the work's
// start, its bar empty; 1: its last step, its bar at its end), else seven
// tenths.
bool IsHeldAt(double fraction)
{
    static juce::File const hold = [] {
        char const* const path = std::getenv("ORVEL_TEST_HOLD_WORK");
        return path != nullptr && *path == '/' ? juce::File(path) : juce::File();
    }();
    if (hold == juce::File() || !hold.existsAsFile())
        return false;
    juce::String const text = hold.loadFileAsString().trim();
    bool const number = text.isNotEmpty() && text.containsOnly("0123456789.");
    return fraction >= (number ? text.getDoubleValue() : kHoldPastFraction);
}

}  // namespace

JCWorkProgressWindow::JCWorkProgressWindow(juce::String const& message) : mMessage(message), mStart(Now())
{
    juce::MessageManager* const messages = juce::MessageManager::getInstanceWithoutCreating();
    mCanShow = messages != nullptr && messages->isThisTheMessageThread() &&
               juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

std::unique_ptr<AKWorkProgressListener> JCWorkProgressWindow::NewForWait(char const* fileName)
{
    juce::MessageManager* const messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || !messages->isThisTheMessageThread())
        return nullptr;
    return std::make_unique<JCWorkProgressWindow>(JCLocalised("Waiting for another program to let go of") + " \"" +
                                                  juce::String::fromUTF8(fileName) + "\"...");
}

JCWorkProgressWindow::~JCWorkProgressWindow()
{
    if (mWindow != nullptr && mWindow->isCurrentlyModal(false))
        mWindow->exitModalState(0);
    mWindow.reset();
    mBar.reset();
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
    // As wide as the toolkit lays out its own bars: four fifths of the window.
    mBar = std::make_unique<JCWorkProgressBar>();
    mBar->setSize(300, 22);
    window->addCustomComponent(mBar.get());
    mBar->setSize(window->proportionOfWidth(0.8f), 22);
    window->addButton(JCLocalised("Cancel"), kCancelCode, juce::KeyPress(juce::KeyPress::escapeKey),
                      juce::KeyPress(juce::KeyPress::returnKey));
    // Shown by its entry into the modal state: modal as it shows, and so
    // kept above the windows it blocks from its map.
    window->enterModalState(true, nullptr, false);
}

bool JCWorkProgressWindow::OnWorkProgress(double fraction)
{
    if (mCancelled)
        return false;
    if (mCanShow && IsHeldAt(fraction)) {
        ShowProgress(fraction);
        // What the tests wait for: the work is held, its bar told.
        AKLog("# WORK: Held at %.2f of the work.\n", fraction);
        while (RunWindows(kHoldRunMilliSec) && IsHeldAt(fraction)) {
        }
        return !mCancelled;
    }
    double const now = Now();
    // The end is drawn whenever it comes: the bar is full as the work's
    // result is about to show.
    bool const end = fraction >= 1.0;
    if (!mCanShow || now - mStart < kShowAfterMilliSec || (!end && now - mLastRun < kRunEveryMilliSec))
        return true;
    ShowProgress(fraction);
    if (end)
        mBar->PaintNow();
    return RunWindows(kRunForMilliSec);
}

void JCWorkProgressWindow::ShowProgress(double fraction)
{
    if (mWindow == nullptr)
        Show();
    mBar->SetProgress(fraction);
}

bool JCWorkProgressWindow::RunWindows(int milliSec)
{
    // The program's loop told to end (its display gone): nobody sees the work
    // any more, and the program ends once it returns.
    if (!juce::MessageManager::getInstance()->runDispatchLoopUntil(milliSec) && !mCancelled) {
        AKLog("# WORK: Stopped: the program is ending.\n");
        mCancelled = true;
    }
    // An open at the start runs before the program's loop, which writes the
    // windows' dump for the tests: written here too.
    JCComponentDumpTick();
    mLastRun = Now();
    // The window's button ends its modal state: the work is to stop.
    if (mWindow != nullptr && !mWindow->isCurrentlyModal(false))
        mCancelled = true;
    return !mCancelled;
}
