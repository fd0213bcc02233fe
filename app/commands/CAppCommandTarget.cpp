/*
 * Lists, enables and runs the commands that need no document window. getCommandInfo builds an info
 * in three steps: the table defaults from CCommands, the active and ticked state from
 * GetAppCommandInfo, then the silence of the base class. perform refuses while commands are silent
 * and otherwise hands the ID to PerformAppCommand, which passes it to the engine's handler or to
 * the application object. The two static helpers keep no state and read the shared objects anew at
 * each call.
 */
#include "app/commands/CAppCommandTarget.h"

#include "app/commands/CCommands.h"
#include "app/shell/CApplication.h"
#include "audio/providers/QVProviderMgr.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"

// The array is built on the first call and stays, so callers may hold the reference. The helpers
// below also have cases for IDs that are not listed, such as kQVCmdID_ApplicationShowMiscTest.
juce::Array<juce::CommandID> const& CAppCommandTarget::GetApplicationCommandIDs()
{
    static juce::Array<juce::CommandID> const sIDs = {
        kQVCmdID_DocumentNew,
        kQVCmdID_DocumentOpen,
        kQVCmdID_ApplicationShowPreferences,
        kQVCmdID_ApplicationShowPrefAudioSetup,
        kQVCmdID_ApplicationLoadSounds,
        kQVCmdID_ApplicationRetrieveLostSounds,
        kQVCmdID_ApplicationPurgeUnusedSounds,
        kQVCmdID_ApplicationQuit,
        kQVCmdID_ApplicationLaunchScript,
        kQVCmdID_ApplicationLaunchLastScript,
        kQVCmdID_ApplicationShowProviders,
        kQVCmdID_ApplicationShowBouncers,
        kQVCmdID_ApplicationShowCursorModels,
        kQVCmdID_ApplicationShowPlugins,
        kQVCmdID_ApplicationShowPluginPresets,
        kQVCmdID_ApplicationShowConsole,
        kQVCmdID_ApplicationClearConsole,
        kQVCmdID_ApplicationShowAbout,
        kQVCmdID_ApplicationShowAppHome,
        kQVCmdID_ApplicationShowWebHelp,
        kQVCmdID_ApplicationShowWebSite,
    };
    return sIDs;
}

void CAppCommandTarget::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    commands.addArray(GetApplicationCommandIDs());
}

void CAppCommandTarget::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    // With force false an info that already has a short name is kept; otherwise the inactive table
    // entry is copied in. This comes first because the copy overwrites the flags that hold the
    // active and ticked state.
    CCommands::SetupCommandInfo(commandID, info, false);
    GetAppCommandInfo(commandID, info);
    // Last, because GetAppCommandInfo sets the active state outright and would undo an earlier
    // silencing.
    ApplySilence(info);
}

bool CAppCommandTarget::perform(InvocationInfo const& info)
{
    if (AreCommandsSilent())
        return false;
    return PerformAppCommand(info.commandID);
}

void CAppCommandTarget::GetAppCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    // The test relies on the numeric order of the IDs. One outside the range leaves its info
    // untouched, so a fresh table copy stays inactive; one inside it without a case below ends
    // active and not ticked.
    if (commandID < kQVCmdID_ApplicationLaunchScript || commandID > kQVCmdID_DocumentOpen)
        return;
    CApplication const* app = CApplication::sShared;
    bool active = true;
    bool ticked = false;
    switch (commandID) {
    case kQVCmdID_ApplicationLaunchLastScript:
        active = app != nullptr && !app->GetLastScriptPath().IsEmpty();
        break;
    case kQVCmdID_ApplicationRetrieveLostSounds:
        active = QVProviderMgr::sShared.GetTotalLostSoundCount() > 0;
        break;
    case kQVCmdID_ApplicationPurgeUnusedSounds:
        // Counts providers, not unused sounds: with 3 providers, all in use, the command is still
        // active.
        active = QVProviderMgr::sShared.GetProviders().Count() > 0;
        break;
    case kQVCmdID_ApplicationShowConsole:
        // A hidden console is shown again by the same command: it stays
        // active while the console exists, ticked while it shows.
        active = app != nullptr && app->HasConsoleWindow();
        ticked = app != nullptr && app->IsConsoleVisible();
        break;
    case kQVCmdID_ApplicationShowPrefRecordSetup:
    case kQVCmdID_ApplicationLogInfo:
    case kQVCmdID_ApplicationLogInfoAll:
        active = false;
        break;
    default:
        break;
    }
    info.setActive(active);
    info.setTicked(ticked);
}

// Does not ask whether commands are silent, so a caller tests AreCommandsSilent first, as perform
// does. True means that the ID was recognised, not that the action succeeded: no result of the
// called operations is looked at.
bool CAppCommandTarget::PerformAppCommand(juce::CommandID commandID)
{
    CApplication* app = CApplication::sShared;
    QVGandlerParam param;
    // The commands for the engine's handler do not use app, so they are dealt with before the null
    // test; moved below it, they would be refused while there is no application object.
    switch (commandID) {
    case kQVCmdID_ApplicationLoadSounds:
        QVGandler::sShared.DoCommand(kQVCmdID_ApplicationLoadSounds, param, QVGandlerDoor::kGivenWithDialogs);
        return true;
    case kQVCmdID_ApplicationRetrieveLostSounds:
        QVGandler::sShared.DoCmd_ApplicationRetrieveLostSounds(param, true);
        return true;
    case kQVCmdID_ApplicationPurgeUnusedSounds:
        QVGandler::sShared.DoCmd_ApplicationPurgeUnusedSounds(param, true);
        return true;
    case kQVCmdID_ApplicationQuit:
        QVGandler::sShared.DoCmd_ApplicationQuit(param, true);
        return true;
    case kQVCmdID_DocumentNew:
        QVGandler::sShared.DoCmd_DocumentNew(param, true);
        return true;
    case kQVCmdID_DocumentOpenRecent:
        return true;
    default:
        break;
    }
    // Everything from here on is called through app.
    if (app == nullptr)
        return false;
    switch (commandID) {
    case kQVCmdID_ApplicationLaunchScript:
        app->DoCmd_ApplicationLaunchScriptDialog();
        return true;
    case kQVCmdID_ApplicationLaunchLastScript:
        app->DoCmd_ApplicationLaunchLastScript();
        return true;
    case kQVCmdID_ApplicationShowAbout:
        app->DoCmd_ApplicationShowAbout();
        return true;
    case kQVCmdID_ApplicationShowAppHome:
        app->DoCmd_ApplicationShowAppHome();
        return true;
    case kQVCmdID_ApplicationShowWebHelp:
        app->DoCmd_ApplicationShowWebHelp();
        return true;
    case kQVCmdID_ApplicationShowWebSite:
        app->DoCmd_ApplicationShowWebSite();
        return true;
    case kQVCmdID_ApplicationShowPreferences:
        app->DoCmd_ApplicationShowPreferences();
        return true;
    case kQVCmdID_ApplicationShowPrefAudioSetup:
        app->DoCmd_ApplicationShowPrefAudioSetup();
        return true;
    case kQVCmdID_ApplicationShowProviders:
        app->DoCmd_ApplicationShowProviders();
        return true;
    case kQVCmdID_ApplicationShowBouncers:
        app->DoCmd_ApplicationShowBouncers();
        return true;
    case kQVCmdID_ApplicationShowCursorModels:
        app->DoCmd_ApplicationShowCursorModels();
        return true;
    case kQVCmdID_ApplicationShowPlugins:
        app->DoCmd_ApplicationShowPlugins();
        return true;
    case kQVCmdID_ApplicationShowPluginPresets:
        app->DoCmd_ApplicationShowPluginPresets();
        return true;
    case kQVCmdID_ApplicationShowMiscTest:
        app->DoCmd_ApplicationShowMiscTest();
        return true;
    case kQVCmdID_ApplicationShowConsole:
        app->DoCmd_ApplicationShowConsole();
        return true;
    case kQVCmdID_ApplicationClearConsole:
        app->DoCmd_ApplicationClearConsole();
        return true;
    case kQVCmdID_DocumentOpen:
        app->DoCmd_DocumentOpenDialog();
        return true;
    default:
        return false;
    }
}
