// CApplication: the application commands, which belong to no document: the
// about box, the help pages, the utility windows and dialogs, the console,
// opening documents and the menus' recent documents, windows and scripts.
// Commands on documents go through the engine's command handler.

#include "app/shell/CApplication.h"

#include "app/dialogs/CAppDialogs.h"
#include "app/dialogs/CPanelPluginPresets.h"
#include "app/dialogs/CPanelSimulGainMatrix.h"
#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCFileChoosers.h"
#include "app/dialogs/JCModalReturn.h"
#include "app/menus/CMenuBarHelpers.h"
#include "app/toolkit/JCOpenWithSystem.h"
#include "app/toolkit/JCStrings.h"
#include "app/windows/CAppWindows.h"
#include "app/windows/CUtilWindowConsole.h"
#include "audio/soundfiles/QVSoundFileReader.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "engine/environment/QVLocale.h"
#include "engine/environment/QVStandardFolders.h"
#include "foundation/files/AKFileUtils.h"

namespace {

// Held as plain text and put through JCLocalised only when the alert is raised, so the wording
// follows the language in use at that moment.
char const kMissingFolderText[] = "Can't find the application's folder and its documentation!";

// Opens a local folder or file with the system's opener; an alert tells why
// it could not (the path missing, no opener installed, the opener failing).
void OpenWithSystemOrTell(AKFilePath const& path)
{
    // An empty path means the standard folder could not be found. It is caught here because the
    // opener would have nothing to name in its own failure text.
    if (path.IsEmpty()) {
        JCAlertWarning(JCLocalised(kMissingFolderText), 0);
        return;
    }
    // JCOpenWithSystem writes its reason here when it returns false, and the alert shows that text
    // as it comes, without a further lookup by JCLocalised.
    juce::String failure;
    if (!JCOpenWithSystem(AK2JCFilePath(path), &failure))
        JCAlertWarning(failure, 0);
}

// The user's guide in the Documentation folder, where the start copied it.
void ShowGuide()
{
    OpenWithSystemOrTell(QVGetStandardFilePath(kQVStandardFolderDocumentation, AKString(kCAppGuideFileName)));
}

}  // namespace

// Only assembles the text; DoCmd_ApplicationShowAbout puts it in the alert. Sentences and headings
// go through JCLocalised piece by piece, while names, addresses and the first lines are added as
// they stand. A new sentence to be translated needs its own JCLocalised call.
juce::String CApplication::BuildAboutText()
{
    // The name is a juce::String because the toolkit's entry is joined from numbers at run time;
    // the addresses are plain literals.
    struct Library {
        juce::String name;
        char const* address;
    };
    // Built on the first call and kept for later ones. That is sound because the version numbers
    // are macros fixed at compile time: 7, 0 and 5 would give "Juce 7.0.5" on every call.
    static Library const kLibraries[] = {
        // The toolkit's version as its headers give it.
        {"Juce " + juce::String(JUCE_MAJOR_VERSION) + "." + juce::String(JUCE_MINOR_VERSION) + "." +
             juce::String(JUCE_BUILDNUMBER),
         "https://juce.com"},
        {"OpenGL", "https://www.opengl.org"},
        {"SndFile", "https://libsndfile.github.io/libsndfile"},
        {"LibFlac", "https://xiph.org/flac"},
        {"StbOgg", "https://github.com/nothings/stb"},
        {"Lame", "https://lame.sourceforge.io"},
        {"Mad", "https://www.underbit.com/products/mad"},
        {"OscPack", "http://www.rossbencina.com/code/oscpack"},
        {"LibOsc", "https://liblo.sourceforge.net"},
        {"TinyXml", "https://sourceforge.net/projects/tinyxml"},
    };
    static char const* const kContributors[] = {"The audio engine team",  "The interface design team",
                                                "The stage testing team", "The concert diffusion team",
                                                "The documentation team", "The packaging team"};

    juce::String text = "Based on Quorvex " + getApplicationVersion() + "\n";
    text << "64 bits Application / "
         << "64 bits Audio Treatments\n";
    text << "(c) 2010-2025 The Orvel-Player makers. All rights reserved.\n\n ";
    text << JCLocalised("Designed for the diffusion of concert music on stage.") << "\n\n\n";
    text << JCLocalised("Contributors") << "\n";
    for (char const* contributor : kContributors)
        text << "  " << contributor << "\n";
    text << "\n\n";
    text << JCLocalised("Libraries used by this program") << "\n";
    for (Library const& library : kLibraries)
        text << "  " << library.name << "\t\t" << library.address << "\n";
    text << "\n";
    // The list comes from the sound file reader itself, so the box follows what the reader
    // recognises with no second list to maintain. Two extensions "a" and "b" give "2 Recognized
    // Sound File's Extensions / a / b /": the heading ends with the first slash and each extension
    // adds its own after it.
    AKStringArray const& extensions = QVSoundFileReader::GetRecognizedFileExtensions();
    // The cast matches the "%u" in the format: a variable argument is not converted to the type
    // the format expects.
    text << "\n"
         << JCStringFormatted("%u ", static_cast<unsigned int>(extensions.Count()))
         << JCLocalised("Recognized Sound File's Extensions") << " /";
    for (AKString const& extension : extensions)
        text << " " << AK2JCString(extension) << " /";
    text << "\n";
    return text;
}

void CApplication::DoCmd_ApplicationShowAbout() { JCAlertMessage(BuildAboutText()); }

void CApplication::DoCmd_ApplicationShowAppHome() { OpenWithSystemOrTell(QVGetStandardPath(kQVStandardFolderUser)); }

// The program has no web site: its online help and its site are the guide
// shipped with it, opened at its first page.
void CApplication::DoCmd_ApplicationShowWebHelp() { ShowGuide(); }

void CApplication::DoCmd_ApplicationShowWebSite() { ShowGuide(); }

void CApplication::DoCmd_ApplicationShowPreferences() { DoDialogPreferences(); }

void CApplication::DoCmd_ApplicationShowPrefAudioSetup() { DoDialogPrefAudioSetup(); }

void CApplication::DoCmd_ApplicationShowPrefRecordSetup() { DoDialogPrefRecordSetup(); }

void CApplication::DoCmd_ApplicationShowProviders() { DoShowWindowProviders(); }

void CApplication::DoCmd_ApplicationShowBouncers() { DoShowWindowBouncers(); }

void CApplication::DoCmd_ApplicationShowCursorModels() { DoDialogCursorModels(); }

void CApplication::DoCmd_ApplicationShowPlugins() { DoDialogPlugins(false); }

void CApplication::DoCmd_ApplicationShowPluginPresets() { DoDialogPluginPresets(); }

void CApplication::DoCmd_ApplicationShowMiscTest() { DoDialogSimulGainMatrix(true, nullptr); }

void CApplication::DoCmd_ApplicationShowConsole()
{
    // One command both shows and hides, by reversing the present visibility. With no console
    // window it does nothing.
    if (mConsole != nullptr)
        mConsole->Show(!mConsole->isVisible());
}

void CApplication::DoCmd_ApplicationClearConsole()
{
    // Visibility is not tested, so a hidden console is emptied too.
    if (mConsole != nullptr)
        mConsole->Clear();
}

void CApplication::DoCmd_DocumentOpenDialog()
{
    AKFilePathArray paths;
    // A false return, as for a cancelled chooser, ends the command before any document is touched.
    if (!JCDialogOpenFiles(&paths, JCLocalised("Open Document(s)"), "qvd", true))
        return;
    for (AKFilePath const& path : paths) {
        // A new parameter object for each file, so no option set for one document reaches the
        // next. The loop does not look at how an open went: the remaining files are still tried.
        QVGandlerParam param;
        param.WithOptionAsAKFilePath("DocPath", path);
        QVGandler::sShared.DoCmd_DocumentOpen(param, true);
    }
}

void CApplication::DoCmd_DocumentOpenRecent(int index)
{
    // Held as a copy, so the path stays good even if the menu's list changes while the document
    // opens. An empty path stands for an index without an entry, and the command then does
    // nothing.
    AKFilePath const path = CMenuBarHelpers::sShared.GetFromMenuRecentFiles(index);
    if (path.IsEmpty())
        return;
    QVGandlerParam param;
    param.WithOptionAsAKFilePath("DocPath", path);
    QVGandler::sShared.DoCmd_DocumentOpen(param, true);
}

void CApplication::DoCmd_DocumentOpenRecentClear() { CMenuBarHelpers::sShared.ClearMenuRecentFiles(); }

void CApplication::DoCmd_DocumentShowWindowInMenu(int index)
{
    // A null window, for an index that matches none, is passed over. The order of the three calls
    // matters: a hidden window cannot take the keyboard focus, so it is made visible and brought
    // forward before the focus is asked for.
    if (juce::DocumentWindow* window = CMenuBarHelpers::sShared.GetFromMenuWindows(index)) {
        window->setVisible(true);
        JCBringWindowToFront(*window);
        window->grabKeyboardFocus();
    }
}

void CApplication::DoCmd_DocumentShowProperties(QVDocument*) {}

// The common end of the three script commands. It neither checks the path nor remembers it:
// callers pass a path that is not empty, and the one that wants it repeated later stores it in
// mLastScriptPath itself.
void CApplication::LaunchScript(AKFilePath const& path)
{
    QVGandlerParam param;
    param.WithOptionAsAKFilePath("ScriptPath", path);
    QVGandler::sShared.DoCmd_ApplicationLaunchScript(param);
}

void CApplication::DoCmd_ApplicationLaunchScriptInMenu(int index)
{
    // A script started from the menu is not stored in mLastScriptPath, so it does not replace the
    // one chosen in the dialog as the script to repeat.
    AKFilePath const path = CMenuBarHelpers::sShared.GetFromMenuScripts(index);
    if (!path.IsEmpty())
        LaunchScript(path);
}

void CApplication::DoCmd_ApplicationLaunchScriptDialog()
{
    AKFilePath path;
    // Leaving here on a cancel keeps the earlier mLastScriptPath, so the previous script can still
    // be repeated.
    if (!JCDialogOpenFile(&path, JCLocalised("Launch JavaScript"), "js"))
        return;
    LaunchScript(path);
    // Stored whatever became of the launch, so a script that failed can be corrected and run again
    // without choosing it anew. The menu commands are updated after this, when the new path is
    // already in place.
    mLastScriptPath = path;
    UpdateMenuBarCommands();
}

void CApplication::DoCmd_ApplicationLaunchLastScript()
{
    // Empty until a script has been chosen, in which case there is nothing to repeat.
    if (!mLastScriptPath.IsEmpty())
        LaunchScript(mLastScriptPath);
}
