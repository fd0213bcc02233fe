// CApplication: the main-loop timer, the end of start-up, documents the
// system asks to open, the main window's visibility and quitting.

#include "app/shell/CApplication.h"

#include "app/dialogs/JCAlertWindow.h"
#include "app/documents/CDocument.h"
#include "app/menus/CMenuBarHelpers.h"
#include "app/shell/CAppMainWindow.h"
#include "app/toolkit/JCComponentDump.h"
#include "app/toolkit/JCIdlingCenter.h"
#include "app/toolkit/JCMainLoopQuit.h"
#include "app/toolkit/JCStrings.h"
#include "app/toolkit/JCXEventQueue.h"
#include "app/windows/CAppWindows.h"
#include "app/windows/CUtilWindow.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "engine/bounce/QVBounceMgr.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/system/AKIdlingCenter.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKUserNotices.h"

#include <cstdlib>

namespace {

// A hold of the message thread longer than this is logged, with
// ORVEL_LOG_VIEW_COSTS set as for the view's costs: the person meets it as a
// window that does not answer. Not logged otherwise: a loaded machine would
// fill a performer's console with it.
constexpr double kHeldReportSeconds = 0.25;

bool LogsHolds()
{
    static bool const logs = std::getenv("ORVEL_LOG_VIEW_COSTS") != nullptr;
    return logs;
}

}  // namespace

void CApplication::timerCallback()
{
    double const now = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    double const held = now - mLastTickTime - kTimerPeriodMilliSec / 1000.0;
    if (mLastTickTime > 0.0 && held > kHeldReportSeconds && LogsHolds())
        AKLog("# MAIN THREAD: held %.2lf s\n", held);
    mLastTickTime = now;
    JCDispatchQueuedXEvents();
    if (mStartupCountdown > 0) {
        if (--mStartupCountdown == 0)
            initialiseComplete();
        return;
    }
    AKIdlingCenter::sShared.DoGlobalIdling();
    JCIdlingCenter::sShared.doGlobalIdling();
    // Before an end request is answered: the settings are on disk before
    // a question that a second request may cut short.
    SaveChangedPreferences();
    AnswerEndRequest();
    ShowUserNotices();
    JCComponentDumpTick();

    if (mMenuRefreshTick-- <= 1) {
        mMenuRefreshTick = kMenuRefreshTicks;
        if (mMenuRefreshRequests > 0) {
            if (juce::ApplicationCommandManager* manager = GetCommandManager())
                manager->commandStatusChanged();
            mMenuRefreshRequests = 0;
        }
    }

    bool const active = juce::Process::isForegroundProcess();
    if (active != sWasAppActive) {
        sWasAppActive = active;
        if (active)
            resumed();
        else
            suspended();
    }
}

void CApplication::SaveChangedPreferences()
{
    // A dialog open may hold changes not yet confirmed: its Ok writes them,
    // its Cancel takes them back.
    if (juce::Component::getNumCurrentlyModalComponents() > 0 || !QVPrefs::sShared.HasChangesSinceSave())
        return;
    // Written on the settings' thread; a failure is logged and noted there.
    QVPrefs::sShared.SaveToDefaultXmlFile(false);
}

void CApplication::initialiseComplete()
{
    AKLog("\n");
    AKFilePathArray const paths = mCommandLinePaths;
    mCommandLinePaths.Clear();
    for (unsigned int i = 0; i < paths.Count(); ++i)
        OpenDocumentPath(paths[i]);
    if (mPendingOpenPath.isNotEmpty()) {
        juce::String const path = mPendingOpenPath;
        mPendingOpenPath.clear();
        OpenDocumentPath(path);
    }
    if (QVDocumentMgr::sShared.CountDocuments() == 0 && QVPrefs::sShared.GetGeneralNewDocAtStartup()) {
        QVGandlerParam param;
        QVGandler::sShared.DoCmd_DocumentNew(param, true);
    }
    UpdateMainWindowVisibility();
    TellOfKeptDocuments();
}

void CApplication::ShowUserNotices()
{
    if (AKUserNotices::sShared.IsEmpty() || juce::Component::getNumCurrentlyModalComponents() > 0)
        return;
    juce::StringArray paragraphs;
    // Notices name files: their names show as the files' own.
    for (AKString const& notice : AKUserNotices::sShared.Take())
        paragraphs.add(AK2JCString(notice));
    // An alert, not the console (hidden unless asked for): seen before the show, and it holds nothing up.
    JCAlertWarningWithoutWaiting(paragraphs.joinIntoString("\n\n"));
}

void CApplication::OpenDocumentPath(juce::String const& path)
{
    OpenDocumentPath(JC2AKFilePath(juce::File(path), false));
}

void CApplication::OpenDocumentPath(AKFilePath const& path)
{
    QVGandlerParam param;
    param.WithOptionAsAKFilePath("DocPath", path);
    QVGandler::sShared.DoCmd_DocumentOpen(param, true);
}

void CApplication::anotherInstanceStarted(juce::String const& commandLine)
{
    // The path is opened without the blanks that may lead it: a path
    // starting with a blank would name no file.
    juce::String const text = commandLine.unquoted().trimStart();
    if (!text.startsWith("/"))
        return;
    if (IsStartupComplete())
        OpenDocumentPath(text);
    else
        mPendingOpenPath = text;
}

void CApplication::resumed()
{
    UpdateMainWindowVisibility();
    UpdateMenuBarCommands();
}

void CApplication::UpdateMainWindowVisibility()
{
    if (mMainWindow == nullptr)
        return;
    // Utility windows are not document windows: with only those open the
    // menus stay on the main window.
    bool documentWindowOpen = false;
    for (juce::DocumentWindow* window : CMenuBarHelpers::sShared.GetMenuWindows()) {
        if (window != mMainWindow.get() && dynamic_cast<CUtilWindow*>(window) == nullptr)
            documentWindowOpen = true;
    }
    if (documentWindowOpen) {
        mMainWindow->setVisible(false);
        return;
    }
    if (!mMainWindow->isVisible()) {
        mMainWindow->setVisible(true);
        mMainWindow->toFront(true);
    }
}

// --- Quitting ---

void CApplication::systemRequestedQuit() { AttemptQuit(kCAppFlagInteractive, nullptr); }

void CApplication::AttemptQuit(unsigned int flags, bool* cancelled)
{
    bool stopped = false;
    if (sIsQuitting || juce::Component::getNumCurrentlyModalComponents() > 0) {
        if (cancelled != nullptr)
            *cancelled = true;
        return;
    }
    sIsQuitting = true;
    // A person is asked about running bounces first: quitting loses them,
    // and a "Don't Quit" must leave the documents open. A script or a
    // remote control is never asked (nobody may be there to answer): its
    // quit cancels them.
    bool const interactive = (flags & kCAppFlagInteractive) != 0;
    if (interactive && QVBounceMgr::sShared.IsWorkerRunning())
        DoShowWindowBouncersAndAlertWhenQuit(&stopped);
    // Every question is asked before any document closes: a "Cancel" at
    // the last one must leave every document open. The closes then ask
    // nothing more.
    if (!stopped && interactive)
        stopped = !AskToSaveAllDocuments(flags);
    if (!stopped && QVDocumentMgr::sShared.CountDocuments() > 0)
        QVDocumentMgr::sShared.DoCloseAllDocuments(interactive ? flags | kCDocFlagCloseSilently : flags, &stopped);
    if (!stopped) {
        CancelBouncesForQuit();
        // Not quit() alone: a quit asked for in a pass that ran a modal
        // dialog's loop would never be seen.
        JCRequestMainLoopQuit();
    }
    sIsQuitting = false;
    if (cancelled != nullptr)
        *cancelled = stopped;
}

bool CApplication::AskToSaveAllDocuments(unsigned int flags)
{
    // In the order the closes take: from the last document.
    ATArray<QVDocumentID> const ids = QVDocumentMgr::sShared.GetDocumentIDs();
    for (unsigned int i = ids.Count(); i > 0; --i) {
        auto* const document = dynamic_cast<CDocument*>(QVDocumentMgr::sShared.GetDocumentByID(ids[i - 1]));
        if (document != nullptr && !document->AskToSaveBeforeClosing(flags))
            return false;
    }
    return true;
}

void CApplication::CancelBouncesForQuit()
{
    unsigned int running = 0;
    for (unsigned int i = 0; i < QVBounceMgr::sShared.CountBouncers(); ++i) {
        if (!QVBounceMgr::sShared.GetBouncerAt(i)->IsFinal())
            ++running;
    }
    if (running == 0)
        return;
    // Each job removes what it wrote and logs its cancellation.
    AKLog("# Application Quit: canceling %u unfinished bounce(s).\n", running);
    QVBounceMgr::sShared.AbortAllUncompletedBouncers();
}
