#pragma once

// CApplication: the program's one application object. It starts the engine
// and the user interface in a fixed order, runs the 50 ms main-loop timer
// (idle passes of the engine and of the toolkit, menu refreshes), decides
// whether the program may quit, and shuts everything down in a fixed order.
// It owns the look and feels, the command manager, the toolkit property file
// ("Orvel-Player-Caches.xml"), the main window with the application menu bar
// and the console window.
//
// This platform sends no open-document events: paths starting with "/" on
// the command line are kept and opened in order when start-up completes, at
// the fourth tick; a document the system asks to open meanwhile
// (anotherInstanceStarted) waits in one slot, a later request replacing an
// earlier one.
//
// Everything runs on the message thread, except LogMessage, which the log
// layer may call from any thread.

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/shell/CAppLookAndFeel.h"
#include "app/shell/JCSettingsFile.h"
#include "app/shell/CTooltipServices.h"
#include "app/shell/CWidgetServices.h"
#include "foundation/files/AKFilePath.h"

#include <memory>

class CAppMainWindow;
class CCommonMenuBar;
class CUtilWindowConsole;
class QVDocument;

// The flag of quits and document operations that may ask the user.
constexpr unsigned int kCAppFlagInteractive = 0x1000;

// Key of the recent documents in the toolkit property file.
extern char const kRecentFilesSettings[];
// The toolkit property file in the settings folder.
extern char const kCAppCachesFileName[];
// The user's guide, shipped in the bundle's archives and copied into the
// Documentation folder at every start.
extern char const kCAppGuideFileName[];

class CApplication : public juce::JUCEApplication, public juce::Timer
{
public:
    // Set by the constructor, cleared by the destructor.
    static CApplication* sShared;

    static constexpr int kTimerPeriodMilliSec = 50;
    // Ticks before start-up completes.
    static constexpr int kStartupTicks = 4;
    // Ticks between two menu refresh checks.
    static constexpr int kMenuRefreshTicks = 4;

    CApplication();
    ~CApplication() override;

    CApplication(CApplication const&) = delete;
    CApplication& operator=(CApplication const&) = delete;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    // The program's own arguments as the system gave them (any bytes), set
    // by the entry point before the toolkit starts: the documents named on
    // the command line are read from them, each a path of its own. Without
    // them (an application object started by a test) the toolkit's command
    // line is split instead.
    static void SetRawArguments(int argc, char const* const* argv);
    void initialise(juce::String const& commandLine) override;
    // Every end of the program that runs its static destructors passes
    // here, on the message thread, once: a quit (menu, keys, scripts, remote
    // controls, the main window's close), an end request answered, a
    // display that goes away (JCXDisplayLoss.h; the program then ends with
    // status 1). Only here are the engine's and the shell's managers ended
    // and the settings written, before the toolkit's statics go: a manager
    // still holding toolkit objects at the static destructors is a fault.
    // A second end request ends the process by its signal, running nothing.
    void shutdown() override;
    void anotherInstanceStarted(juce::String const& commandLine) override;
    void systemRequestedQuit() override;
    void suspended() override {}
    void resumed() override;
    void timerCallback() override;

    // --- State ---

    // The toolkit property file while the command manager is ready; null
    // otherwise.
    JCSettingsFile* GetAppUserSettings() const;
    // The main window's menu-bar model; null without a main window.
    CCommonMenuBar* GetAppMenuBar() const;
    CAppMainWindow* GetMainWindow() const { return mMainWindow.get(); }
    CAppLookAndFeel& GetLookAndFeel() { return mLookAndFeel; }
    CAppLookAndFeelSmall& GetLookAndFeelSmall() { return mLookAndFeelSmall; }
    // The command manager while it is ready; null otherwise.
    juce::ApplicationCommandManager* GetCommandManager() const;
    // The shared application's ready command manager, or null.
    static juce::ApplicationCommandManager* GetCommandManagerIfReady();

    // Silent commands are inactive in every target and do nothing.
    void SetCommandManagerSilent(bool silent);
    bool IsCommandManagerSilent() const { return mCommandsSilent; }
    // Requests a menu refresh: requests between two checks of the timer give
    // one commandStatusChanged.
    void UpdateMenuBarCommands() { ++mMenuRefreshRequests; }

    bool HasConsoleWindow() const { return mConsole != nullptr; }
    CUtilWindowConsole* GetConsoleWindow() const { return mConsole; }
    bool IsConsoleVisible() const;

    // The document manager's active document, or null.
    QVDocument* GetActiveDocument() const;
    // The active document's window (the document's host window), or null.
    juce::DocumentWindow* GetActiveDocWindow() const;

    // Shows the main window, with its menu bar, while no document window is
    // open, and hides it otherwise.
    void UpdateMainWindowVisibility();

    bool IsStartupComplete() const { return mStartupCountdown == 0; }
    AKFilePath const& GetLastScriptPath() const { return mLastScriptPath; }

    // The log sink: the console when it exists, and the standard error when
    // the environment variable ORVEL_LOG_TO_STDERR is set (for tests).
    static void LogMessage(char const* text);

    // Quits unless refused: refused (cancelled) while a quit runs or a modal
    // component shows. An interactive quit asks first when bounces run;
    // then every document closes, from the last one, a cancelled close
    // stopping the quit. Bounces still running when the quit goes on are
    // cancelled (a quit from a script or a remote control asks nothing).
    void AttemptQuit(unsigned int flags, bool* cancelled);
    // Asks each modified document, from the last, whether to save it;
    // false as soon as one answer keeps its document (nothing closed yet).
    static bool AskToSaveAllDocuments(unsigned int flags);
    // Cancels the bounces not finished yet, as the program is quitting:
    // their partial files are removed, and the cancellation logged.
    static void CancelBouncesForQuit();
    // Answers a polite request to end the program (SIGINT, SIGTERM) as a
    // person's quit, once no dialog shows; the modified documents are kept
    // in the user folder's "Unsaved Documents" until the questions are
    // answered (CApplicationEnd.cpp).
    void AnswerEndRequest();
    // Tells the person of documents kept there by an end the questions never
    // came back from.
    void TellOfKeptDocuments();
    // Writes the preferences when a setting changed since they were last
    // written and no dialog shows: a setting changed by a menu, a key, a
    // script or a remote control is on disk within a tick, as one confirmed
    // with a dialog's Ok is, whichever way the program ends afterwards.
    void SaveChangedPreferences();

    void DebugPrintStandardKeyCodes() {}

    // --- Application commands ---

    void DoCmd_ApplicationShowAbout();
    // The about box's text: version, notices, contributors, libraries, and
    // the sound-file extensions the readers recognise now, counted first.
    juce::String BuildAboutText();
    void DoCmd_ApplicationShowAppHome();
    void DoCmd_ApplicationShowWebHelp();
    void DoCmd_ApplicationShowWebSite();
    void DoCmd_ApplicationShowPreferences();
    void DoCmd_ApplicationShowPrefAudioSetup();
    void DoCmd_ApplicationShowPrefRecordSetup();
    void DoCmd_ApplicationShowProviders();
    void DoCmd_ApplicationShowBouncers();
    void DoCmd_ApplicationShowCursorModels();
    void DoCmd_ApplicationShowPlugins();
    void DoCmd_ApplicationShowPluginPresets();
    void DoCmd_ApplicationShowMiscTest();
    void DoCmd_ApplicationShowConsole();
    void DoCmd_ApplicationClearConsole();
    void DoCmd_DocumentOpenDialog();
    void DoCmd_DocumentOpenRecent(int index);
    void DoCmd_DocumentOpenRecentClear();
    void DoCmd_DocumentShowWindowInMenu(int index);
    void DoCmd_DocumentShowProperties(QVDocument* document);
    void DoCmd_ApplicationLaunchScriptInMenu(int index);
    void DoCmd_ApplicationLaunchScriptDialog();
    void DoCmd_ApplicationLaunchLastScript();

    // --- Settings file and user folders ---

    // Opens the toolkit property file and restores the recent documents.
    void LoadJuceApplicationCaches();
    // Stores the recent documents, saves the file when it changed and closes
    // it. Nothing when it is not open.
    void SaveJuceApplicationCaches();
    // Writes the recent documents now, when the list changed: a program
    // that ends without quitting keeps them.
    void SaveRecentDocuments();
    // Tells the person once, at start, when a settings file could not be
    // saved (the folder cannot be written, a folder stands in its place).
    void CheckSettingsCanBeSaved();
    // Creates the user folders, refreshes the documentation, installs the
    // example script with a new scripts folder and, on the run that creates
    // the program's folder, takes over older settings files.
    void CopyArchiveFilesToAppSupport();

private:
    void initialiseComplete();
    // Shows what the lower layers left for the person (AKUserNotices) in one
    // alert, once no other alert or dialog is up.
    static void ShowUserNotices();
    // Opens a document path through the engine, interactively.
    static void OpenDocumentPath(juce::String const& path);
    static void OpenDocumentPath(AKFilePath const& path);
    // The documents named in the command line.
    void TakeCommandLinePaths(juce::String const& commandLine);
    // Runs a script file through the engine.
    static void LaunchScript(AKFilePath const& path);
    void InstallLogSink();

    std::unique_ptr<juce::ApplicationCommandManager> mCommandManager;
    // The toolkit property file, at its path in the settings folder.
    std::unique_ptr<JCSettingsFile> mProperties;
    std::unique_ptr<CAppMainWindow> mMainWindow;
    CAppLookAndFeel mLookAndFeel;
    CAppLookAndFeelSmall mLookAndFeelSmall;
    // Installed for the widget layer from start-up to shut-down.
    CWidgetServices mWidgetServices;
    CTooltipServices mTooltipServices;
    AKFilePath mLastScriptPath;
    bool mCommandManagerReady = false;
    bool mCommandsSilent = false;
    // Documents named on the command line, opened when start-up completes.
    AKFilePathArray mCommandLinePaths;
    // The document the system asked to open before start-up completed.
    juce::String mPendingOpenPath;
    int mStartupCountdown = kStartupTicks;
    bool mAnsweringEndRequest = false;
    int mMenuRefreshRequests = 0;
    int mMenuRefreshTick = 0;
    // When the main-loop timer last ran (seconds, monotonic): a tick that
    // comes late tells how long the message thread was held.
    double mLastTickTime = 0.0;
    // Deleted by the utility windows' manager at shut-down.
    CUtilWindowConsole* mConsole = nullptr;
    juce::String mApplicationName;
    juce::String mApplicationVersion;

    static bool sWasAppActive;
    static bool sIsQuitting;
};
