// CApplication: construction, start-up, shut-down and the shared state.

#include "app/shell/CApplication.h"

#include "app/commands/CCommands.h"
#include "app/devices/CAudioDeviceMgr.h"
#include "app/devices/CAudioOutputNotice.h"
#include "app/devices/CJackConnection.h"
#include "app/dialogs/JCWorkProgressWindow.h"
#include "app/documents/CDocument.h"
#include "app/glview/JCNativeViewDrag.h"
#include "app/menus/CCommonMenuBar.h"
#include "app/plugins/CPluginMgrLibext.h"
#include "app/plugins/CPluginWindowLinks.h"
#include "app/plugins/CPluginWindowMgr.h"
#include "app/shell/CAppMainWindow.h"
#include "app/shell/CAppResources.h"
#include "app/shell/CAppSplashScreen.h"
#include "app/shell/CGandlerLibext.h"
#include "app/shell/CTooltipMgr.h"
#include "app/shell/JCAppUserSettings.h"
#include "app/toolkit/JCXAltKey.h"
#include "app/toolkit/JCXDisplayLoss.h"
#include "app/toolkit/JCXPlaceNotices.h"
#include "app/windows/CUtilWindow.h"
#include "app/windows/CUtilWindowConsole.h"
#include "audio/plugins/QVPluginMgr.h"
#include "audio/plugins/QVPluginPresetMgr.h"
#include "audio/providers/QVProviderMgr.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/midi/QVMidiGandler.h"
#include "control/osc/QVOscGandler.h"
#include "control/osc/QVOscUdpReceiver.h"
#include "control/osc/QVOscUdpSender.h"
#include "engine/bounce/QVBounceMgr.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/params/QVParams.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/files/AKSettingsWrites.h"
#include "foundation/system/AKEndRequests.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKWorkProgressListener.h"
#include "graphics/images/AGGraphicsMgr.h"
#include "tree/selection/AKTreeSelModelMgr.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

CApplication* CApplication::sShared = nullptr;
bool CApplication::sWasAppActive = true;
bool CApplication::sIsQuitting = false;

char const kRecentFilesSettings[] = "RecentFiles";
char const kCAppCachesFileName[] = "Orvel-Player-Caches.xml";
char const kCAppGuideFileName[] = "Orvel-Player-Guide.html";

namespace {

// The console that the log sink feeds; set and cleared on the main thread
// around the sink's installation.
std::atomic<CUtilWindowConsole*> sLogConsole{nullptr};
// Test switch: every log line also goes to the standard error.
bool sLogToStandardError = false;
// The arguments the entry point was given, past the program's own path.
std::vector<std::string> sRawArguments;
bool sHasRawArguments = false;

// The graphics layer's options: font options 7, resource images kept.
constexpr unsigned int kGraphicsOptions = 0x107;

}  // namespace

CApplication::CApplication() : mApplicationName(kQVApplicationName), mApplicationVersion(kQVApplicationVersion)
{
    sShared = this;
}

CApplication::~CApplication()
{
    // The look and feels go with this object: nothing may still use them.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &mLookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    stopTimer();
    if (sShared == this)
        sShared = nullptr;
}

const juce::String CApplication::getApplicationName() { return mApplicationName; }

const juce::String CApplication::getApplicationVersion() { return mApplicationVersion; }

// --- Start-up ---

void CApplication::SetRawArguments(int argc, char const* const* argv)
{
    sRawArguments.clear();
    for (int i = 1; i < argc && argv != nullptr; ++i)
        sRawArguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    sHasRawArguments = true;
}

void CApplication::TakeCommandLinePaths(juce::String const& commandLine)
{
    std::vector<std::string> arguments = sRawArguments;
    if (!sHasRawArguments) {
        juce::StringArray words;
        words.addTokens(commandLine, true);
        arguments.clear();
        for (juce::String const& word : words)
            arguments.push_back(word.unquoted().toStdString());
    }
    // A relative path names a file of the folder the program was started
    // in; words starting with "-" are options, no files. Each path keeps
    // its bytes: a name that is not UTF-8 still names its file.
    std::string workingFolder;
    if (char* const folder = getcwd(nullptr, 0)) {
        workingFolder = folder;
        std::free(folder);
    }
    for (std::string const& argument : arguments) {
        if (argument.empty() || argument[0] == '-')
            continue;
        std::string const path = argument[0] == '/' ? argument : workingFolder + "/" + argument;
        AKString text;
        if (AKEngineTextFromSystemText(path, &text))
            mCommandLinePaths.Push(AKFilePath(text));
    }
}

void CApplication::initialise(juce::String const& commandLine)
{
    TakeCommandLinePaths(commandLine);
    // In place of the toolkit's own SIGINT handler, which quits without a
    // question: both polite end requests take the quit path of a person.
    AKCatchEndRequests();
    // A display that goes away ends the program through shutdown() too.
    JCXSurviveToolkitDisplayLoss();
    sLogToStandardError = std::getenv("ORVEL_LOG_TO_STDERR") != nullptr;
    if (sLogToStandardError)
        InstallLogSink();

    juce::LookAndFeel::setDefaultLookAndFeel(&mLookAndFeel);
    // Typefaces made before are dropped: every text takes its typeface from
    // the program's look and feel.
    juce::Typeface::clearTypefaceCache();
    juce::MouseEvent::setDoubleClickTimeout(600);
    JCXReadAltKeysAsAlt();
    JCXIgnoreUnchangedPlaceNotices();
    CAppShowSplashScreen();

    QVLibEnv::Initialize(false);
    // The settings files are written on a thread of their own from here
    // on: a save never holds the message thread on the disk.
    AKSettingsWrites::sShared.Start();
    // The user folders and the settings taken over from older versions come
    // first, so that the preferences, presets and property file read below
    // are the ones the user will keep.
    CopyArchiveFilesToAppSupport();
    AGGraphicsMgr::Initialize(kGraphicsOptions);
    LWidgetServices::Install(&mWidgetServices);
    LTooltipServices::Install(&mTooltipServices);

    QVPrefs::sShared.LoadFromDefaultXmlFile();
    QVCommands::BuildCommandInfoList();
    QVParams::BuildParamInfoList();
    QVMidiGandler::sShared.InitializeWithCurrentPrefs();
    // What the MIDI input learns shows in the documents' MIDI inspectors.
    QVMidiGandler::sShared.SetMidiViewNotifier(&CDocument::ForwardMidiViewNotice, nullptr);

    QVGandler::sShared.SetQVLibExtendedFunctions(new CGandlerLibext());
    // A write that waits for another program to let its file go shows it.
    AKWorkProgressSetWaitMaker(&JCWorkProgressWindow::NewForWait);
    QVPluginMgr::sShared.SetQVLibExtendedFunctions(new CPluginMgrLibext());
    // A plug-in window reveals its player in the document's view and opens
    // the plug-in presets dialog through the shell.
    JCSetRevealPanelInRendererHandler([](QVDocument* document, AKNodeID nodeID) {
        auto* const own = dynamic_cast<CDocument*>(document);
        return own != nullptr && own->RevealPanelInRenderer(nodeID);
    });
    JCSetShowPluginPresetsHandler([this] { DoCmd_ApplicationShowPluginPresets(); });
    QVOscGandler::sShared.SetQVLibExtendedFunctions(new QVOscUdpSender(), new QVOscUdpReceiver());

    CAppResources::Initialize();
    QVPluginPresetMgr::sShared.LoadFromDefaultBinFile();
    AKTreeSelModelMgr::sShared.LoadFromDefaultXmlFile();
    LoadJuceApplicationCaches();
    CheckSettingsCanBeSaved();

    CCommands::PrepareOptimizedCommandInfos();
    mCommandManager = std::make_unique<juce::ApplicationCommandManager>();
    // Every command is known to the manager from the start, so the menus
    // show each one (disabled where no target takes it) and every default
    // key belongs to its command.
    for (int id = kQVCommandIDFirst; id <= kQVCommandIDLast; ++id) {
        juce::ApplicationCommandInfo info(id);
        CCommands::SetupCommandInfo(id, info, true);
        mCommandManager->registerCommand(info);
    }
    mCommandManagerReady = true;
    JCSetAppUserSettings(GetAppUserSettings());

    mMainWindow = std::make_unique<CAppMainWindow>();
    // The toolkit's own commands come after the program's, whose keys win.
    mCommandManager->registerAllCommandsForTarget(this);
    mMainWindow->setVisible(true);

    if (QVPrefs::sShared.GetGeneralAppUseConsole()) {
        mConsole = new CUtilWindowConsole();
        InstallLogSink();
    }
    QVLibEnv::LogWelcome();

    // A lost sound output is told in a notice that holds nothing up: the
    // program may run unattended, or on purpose without a device.
    CAudioDeviceMgr::sShared.SetOutputNotifier([](juce::String const& message) {
        if (message.isEmpty())
            CAudioOutputNotice::Close();
        else
            CAudioOutputNotice::Show(message);
    });
    CAudioDeviceMgr::sShared.InitializeWithCurrentPrefs();
    QVPluginMgr::sShared.InitializeWithCurrentPrefs();
    QVOscGandler::sShared.ReconnectWithCurrentPrefs(false);
    CTooltipMgr::sShared.Initialize();
    UpdateMainWindowVisibility();
    AKLog("# GRAPHICS: Main Screen Display-Scale:%.2lf\n", gAGDisplayScale);
    startTimer(kTimerPeriodMilliSec);
}

void CApplication::InstallLogSink()
{
    sLogConsole.store(mConsole, std::memory_order_release);
    AKSetCustomLogMessageProc(&CApplication::LogMessage, true);
}

void CApplication::LogMessage(char const* text)
{
    if (text == nullptr)
        return;
    if (sLogToStandardError) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
    if (CUtilWindowConsole* console = sLogConsole.load(std::memory_order_acquire))
        console->LogMessage(text);
}

// --- Shut-down ---

void CApplication::shutdown()
{
    stopTimer();
    if (JCXIsDisplayLost()) {
        AKLog("# Application Quit: the X display went away.\n");
        setApplicationReturnValue(1);
    }
    CAudioDeviceMgr::sShared.Terminate();
    // Every way out of the program comes through here (the quit command
    // from the menu, its keys, scripts and the main window's close, the
    // terminal's interrupt): the JACK client leaves its server's graph
    // before the process ends, so that the server's other programs play on.
    CJackConnection::sShared.Deactivate(CJackConnection::kDeactivateWait);
    CAudioDeviceMgr::sShared.SetOutputNotifier(nullptr);
    CAudioOutputNotice::Close();
    QVMidiGandler::sShared.SetMidiViewNotifier(nullptr, nullptr);
    QVMidiGandler::sShared.Terminate();
    CTooltipMgr::sShared.Terminate();
    QVOscGandler::sShared.Terminate();
    QVBounceMgr::sShared.Terminate();
    CPluginWindowMgr::sShared.Terminate();
    JCSetRevealPanelInRendererHandler({});
    JCSetShowPluginPresetsHandler({});
    QVDocumentMgr::sShared.Terminate();
    QVPluginMgr::sShared.Terminate();
    QVProviderMgr::sShared.Terminate();

    QVPluginPresetMgr::sShared.SaveToDefaultBinFile(true);
    AKTreeSelModelMgr::sShared.SaveToDefaultXmlFile();
    SaveJuceApplicationCaches();
    JCDeleteDragFolders();

    mConsole = nullptr;
    sLogConsole.store(nullptr, std::memory_order_release);
    AKSetCustomLogMessageProc(sLogToStandardError ? &CApplication::LogMessage : nullptr, sLogToStandardError);
    CUtilWindowMgr::sShared.Terminate();

    mMainWindow.reset();
    mCommandManagerReady = false;
    JCSetAppUserSettings(nullptr);
    mCommandManager.reset();

    CCommands::ReleaseOptimizedCommandInfos();
    CAppResources::Terminate();
    QVPrefs::sShared.SaveToDefaultXmlFile(true);
    // Every settings file saved above is on disk before the program goes on
    // ending.
    AKSettingsWrites::sShared.Stop();
    LTooltipServices::Install(nullptr);
    LWidgetServices::Install(nullptr);
    AGGraphicsMgr::Terminate();
    QVLibEnv::Terminate();
    if (sLogToStandardError)
        AKSetCustomLogMessageProc(nullptr, false);
}

// --- State ---

JCSettingsFile* CApplication::GetAppUserSettings() const { return mCommandManagerReady ? mProperties.get() : nullptr; }

CCommonMenuBar* CApplication::GetAppMenuBar() const
{
    return mMainWindow != nullptr ? mMainWindow->GetMenuBar() : nullptr;
}

juce::ApplicationCommandManager* CApplication::GetCommandManager() const
{
    return mCommandManagerReady ? mCommandManager.get() : nullptr;
}

juce::ApplicationCommandManager* CApplication::GetCommandManagerIfReady()
{
    return sShared != nullptr ? sShared->GetCommandManager() : nullptr;
}

void CApplication::SetCommandManagerSilent(bool silent)
{
    mCommandsSilent = silent;
    UpdateMenuBarCommands();
}

bool CApplication::IsConsoleVisible() const { return mConsole != nullptr && mConsole->isVisible(); }

QVDocument* CApplication::GetActiveDocument() const { return QVDocumentMgr::sShared.GetActiveDocument(); }

juce::DocumentWindow* CApplication::GetActiveDocWindow() const
{
    QVDocument* document = GetActiveDocument();
    if (document == nullptr)
        return nullptr;
    return dynamic_cast<juce::DocumentWindow*>(static_cast<juce::Component*>(document->GetUIFrameworkWindowPtr()));
}
