/*
 * Carries out the command handler's requests with the toolkit's dialogs and the application's own
 * commands, turning engine strings into toolkit strings on the way. Quitting and the standard
 * windows go through CApplication::sShared, which may be null; the alerts and choosers do not need
 * it. No state is kept between calls: answers go back through return values and the caller's
 * pointers.
 */
#include "app/shell/CGandlerLibext.h"

#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCFileChoosers.h"
#include "app/dialogs/JCWorkProgressWindow.h"
#include "app/documents/CDocument.h"
#include "app/shell/CApplication.h"
#include "app/toolkit/JCStrings.h"

namespace {

// The pointer must have been stored as a juce::Component pointer: a cast from void* cannot adjust
// the address of another base class. Null stays null.
juce::Component const* HostWindow(void* window) { return static_cast<juce::Component const*>(window); }

}  // namespace

QVDocument* CGandlerLibext::DoDocumentNew(unsigned int documentType, unsigned int flags)
{
    return new CDocument(documentType, flags);
}

int CGandlerLibext::DoApplicationQuit(unsigned int flags, bool* cancelled)
{
    // The 0 returned says nothing about the outcome: a refused quit shows only in *cancelled.
    // Without the application *cancelled is not written, so the caller sets it beforehand.
    if (CApplication::sShared != nullptr)
        CApplication::sShared->AttemptQuit(flags, cancelled);
    return 0;
}

void CGandlerLibext::DoAlertMessage(AKString const& text) { JCAlertMessage(AK2JCString(text)); }

bool CGandlerLibext::DoAlertOkCancel(AKString const& text) { return JCAlertAskOkCancel(AK2JCString(text)); }

bool CGandlerLibext::DoDialogSaveFile(AKFilePath* path, AKString const& title, AKString const& extension, void* window)
{
    return JCDialogSaveFile(path, AK2JCString(title), AK2JCString(extension), HostWindow(window));
}

bool CGandlerLibext::DoDialogOpenSoundFiles(AKFilePathArray* paths, AKString const& title, bool multiple)
{
    return JCDialogOpenSoundFiles(paths, AK2JCString(title), multiple);
}

bool CGandlerLibext::DoDialogChooseDirectory(AKFilePath* path, AKString const& title)
{
    if (JCDialogChooseDirectory(path, AK2JCString(title)))
        return true;
    *path = AKFilePath();
    return false;
}

int CGandlerLibext::DoDialogStandard(int dialogID)
{
    CApplication* app = CApplication::sShared;
    // Tested before the application, so a wrong number is reported even when there is none. The
    // test relies on the dialog numbers being consecutive: 8 passes, 9 is unknown.
    if (dialogID < kQVGandlerDialogPreferences || dialogID > kQVGandlerDialogAudioPluginPresets)
        return kQVGandlerDialogUnknown;
    if (app == nullptr)
        return 0;
    switch (dialogID) {
    case kQVGandlerDialogPreferences:
        app->DoCmd_ApplicationShowPreferences();
        break;
    case kQVGandlerDialogAudioMidiSetup:
        app->DoCmd_ApplicationShowPrefAudioSetup();
        break;
    case kQVGandlerDialogRecordSetup:
        app->DoCmd_ApplicationShowPrefRecordSetup();
        break;
    case kQVGandlerDialogLoadedSounds:
        app->DoCmd_ApplicationShowProviders();
        break;
    case kQVGandlerDialogCurrentBounces:
        app->DoCmd_ApplicationShowBouncers();
        break;
    case kQVGandlerDialogCustomPlayers:
        app->DoCmd_ApplicationShowCursorModels();
        break;
    case kQVGandlerDialogAudioPlugins:
        app->DoCmd_ApplicationShowPlugins();
        break;
    // After the range test and the seven cases above, only kQVGandlerDialogAudioPluginPresets
    // arrives here. A number added inside the range needs its own case, or it opens the plugin
    // presets.
    default:
        app->DoCmd_ApplicationShowPluginPresets();
        break;
    }
    return 0;
}

std::unique_ptr<AKWorkProgressListener> CGandlerLibext::DoWorkProgressNew(AKString const& message)
{
    return std::make_unique<JCWorkProgressWindow>(AK2JCString(message));
}
