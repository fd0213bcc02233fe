/*
 * Builds the menus afresh each time the toolkit asks for one, so the recent files, windows and
 * scripts are those of that moment. The titles act as keys: getMenuBarNames hands them out and
 * getMenuForIndex compares them with the same constants. A chosen command item runs through the
 * command manager, while a generated item comes back to menuItemSelected as an ID, whose range
 * tells the kind and whose offset tells the entry. The application object does the work in both
 * cases or hands it on.
 */
#include "app/menus/CCommonMenuBar.h"

#include "app/menus/CMenuBarComponent.h"
#include "app/menus/CMenuBarHelpers.h"
#include "app/shell/CAppResources.h"
#include "app/shell/CApplication.h"
#include "app/toolkit/JCStrings.h"
#include "control/commands/QVCommands.h"

namespace {

// Command items of a menu, in order; 0 is a separator.
void AddCommandItems(juce::PopupMenu& menu, juce::ApplicationCommandManager* manager, std::initializer_list<int> items)
{
    // Without a manager only the separators are added, and the toolkit drops one that would open a
    // menu or follow another. A command the manager doesn't know adds no item either.
    for (int id : items) {
        if (id == 0)
            menu.addSeparator();
        else if (manager != nullptr)
            menu.addCommandItem(manager, id);
    }
}

juce::PopupMenu BuildFileMenu(juce::ApplicationCommandManager* manager)
{
    juce::PopupMenu menu;
    AddCommandItems(menu, manager, {kQVCmdID_DocumentNew, kQVCmdID_DocumentOpen});
    // The submenu sits between Open and Close, which is why the commands are added in two calls.
    // Its label is read from the command table, which must hold this ID: the result is used
    // unchecked.
    menu.addSubMenu(AK2JCString(QVCommands::GetByID(kQVCmdID_DocumentOpenRecent)->GetMenuLabel()),
                    CMenuBarHelpers::sShared.BuildMenuRecentFiles(), true);
    AddCommandItems(menu, manager,
                    {0, kQVCmdID_DocumentClose, kQVCmdID_DocumentSave, kQVCmdID_DocumentSaveAs, 0,
                     kQVCmdID_ApplicationShowPreferences, kQVCmdID_ApplicationShowPrefAudioSetup, 0,
                     kQVCmdID_ApplicationLoadSounds, kQVCmdID_ApplicationRetrieveLostSounds,
                     kQVCmdID_ApplicationPurgeUnusedSounds, 0, kQVCmdID_ApplicationQuit});
    return menu;
}

}  // namespace

CCommonMenuBar::CCommonMenuBar(unsigned int mode) : mMode(mode)
{
    // Asked once, here: a model made before the manager is ready never watches it and isn't told
    // of invoked commands, so no title flashes. Its menus can still fill later, as getMenuForIndex
    // asks for the manager again.
    if (juce::ApplicationCommandManager* manager = CApplication::GetCommandManagerIfReady())
        setApplicationCommandManagerToWatch(manager);
}

// The base class ends the watching. Windows keep a plain pointer to the model, so they must be
// detached before it goes.
CCommonMenuBar::~CCommonMenuBar() = default;

void CCommonMenuBar::AttachToWindow(juce::DocumentWindow* window)
{
    if (window == nullptr)
        return;
    // Must come first: it gives the window the model and makes the toolkit's own bar, which is
    // then replaced. Attaching the same model again changes nothing, since the bar found is
    // already a CMenuBarComponent. The window owns the bar, but not the model.
    window->setMenuBar(this);
    // The program's bar in place of the toolkit's, for the end of a
    // shortcut's flash.
    if (dynamic_cast<CMenuBarComponent*>(window->getMenuBarComponent()) == nullptr)
        window->setMenuBarComponent(new CMenuBarComponent(this));
}

void CCommonMenuBar::DetachFromWindow(juce::DocumentWindow* window)
{
    if (window != nullptr && window->getMenuBarComponent() != nullptr)
        window->setMenuBar(nullptr);
}

juce::StringArray CCommonMenuBar::getMenuBarNames()
{
    // The modes are compared as whole values, not as bits: 3 gives no titles.
    if (mMode != kCMenuBarModeApplication && mMode != kCMenuBarModeDocument)
        return {};
    // CMenuBarComponent pairs these names with the bar's children by position. A title added here
    // needs its own branch in getMenuForIndex, or its menu opens empty.
    return {kStrMenu_File,   kStrMenu_Edit,    kStrMenu_View,   kStrMenu_Tools,
            kStrMenu_Tracks, kStrMenu_Scripts, kStrMenu_Window, kStrMenu_Help};
}

// Also called without a menu being opened: CMenuBarComponent builds the menus one after another to
// find the title of an invoked command. Building must therefore stay quick and change nothing.
juce::PopupMenu CCommonMenuBar::getMenuForIndex(int, juce::String const& name)
{
    juce::ApplicationCommandManager* manager = CApplication::GetCommandManagerIfReady();
    juce::PopupMenu menu;
    if (name == kStrMenu_File)
        return BuildFileMenu(manager);
    if (name == kStrMenu_Edit) {
        AddCommandItems(menu, manager,
                        {kQVCmdID_EditUndo, kQVCmdID_EditRedo, 0, kQVCmdID_EditSelectAll, kQVCmdID_EditSelectNone, 0,
                         kQVCmdID_EditCut, kQVCmdID_EditCopy, kQVCmdID_EditPaste, kQVCmdID_EditDuplicate,
                         kQVCmdID_EditDelete});
    } else if (name == kStrMenu_View) {
        AddCommandItems(menu, manager,
                        {kQVCmdID_ViewShowHideCommands, kQVCmdID_ViewShowHideSupplies, kQVCmdID_ViewLockUnlockLayer,
                         kQVCmdID_ViewSequenceToFit, 0, kQVCmdID_ViewZoomDefault, kQVCmdID_ViewZoomIn,
                         kQVCmdID_ViewZoomOut, 0, kQVCmdID_ViewToggleFullScreen, 0, kQVCmdID_ViewShowHideInspector,
                         kQVCmdID_ViewShowHideInspectorMidi, kQVCmdID_ViewShowHideTooltips});
    } else if (name == kStrMenu_Tools) {
        AddCommandItems(menu, manager,
                        {kQVCmdID_SequenceNewWithEmptyTrack, kQVCmdID_SequenceNewWithSounds,
                         kQVCmdID_SequenceNewWithRandom, kQVCmdID_SequenceAddNewCursor, kQVCmdID_SequenceAddNewTrack,
                         kQVCmdID_SequenceGroup, 0, kQVCmdID_CursorNew, kQVCmdID_CursorAddNewAtomic,
                         kQVCmdID_CursorGroup, kQVCmdID_CursorAttach, kQVCmdID_CursorDetach, kQVCmdID_PlayablePlugNone,
                         0, kQVCmdID_DocumentResetAllStartKeys, kQVCmdID_DocumentResetAllMutesAndSolos,
                         kQVCmdID_DocumentStopAllPlayers});
    } else if (name == kStrMenu_Tracks) {
        AddCommandItems(menu, manager,
                        {kQVCmdID_TrackShowHideDualChannels, kQVCmdID_TrackShowHideMarkers,
                         kQVCmdID_TrackShowHideRegions, 0, kQVCmdID_TrackPartExtract, kQVCmdID_TrackPartCrop,
                         kQVCmdID_TrackPartErase, kQVCmdID_TrackPartReverse, kQVCmdID_TrackPartZxperMingle});
    } else if (name == kStrMenu_Scripts) {
        AddCommandItems(menu, manager, {kQVCmdID_ApplicationLaunchScript, kQVCmdID_ApplicationLaunchLastScript});
        CMenuBarHelpers::sShared.BuildMenuScripts(&menu, true);
    } else if (name == kStrMenu_Window) {
        AddCommandItems(menu, manager,
                        {kQVCmdID_ApplicationShowProviders, kQVCmdID_ApplicationShowBouncers,
                         kQVCmdID_ApplicationShowCursorModels, kQVCmdID_ApplicationShowPlugins,
                         kQVCmdID_ApplicationShowPluginPresets});
        // Checked at each build, so the console items follow the console window's presence.
        if (CApplication::sShared != nullptr && CApplication::sShared->HasConsoleWindow())
            AddCommandItems(menu, manager, {0, kQVCmdID_ApplicationShowConsole, kQVCmdID_ApplicationClearConsole});
        CMenuBarHelpers::sShared.BuildMenuWindows(&menu, true);
    } else if (name == kStrMenu_Help) {
        AddCommandItems(menu, manager,
                        {kQVCmdID_ApplicationShowAbout, kQVCmdID_ApplicationShowAppHome,
                         kQVCmdID_ApplicationShowWebHelp, kQVCmdID_ApplicationShowWebSite});
    }
    return menu;
}

void CCommonMenuBar::menuItemSelected(int itemID, int)
{
    CApplication* app = CApplication::sShared;
    if (app == nullptr)
        return;
    // Each range is half open: kCMenuItemRecentFirst + 2 gives index 2, the third entry, and First
    // + Max is already outside. The toolkit reports chosen command items here too, so command IDs
    // must stay out of these ranges, or one choice would act twice.
    if (itemID == kCMenuItemRecentClear)
        app->DoCmd_DocumentOpenRecentClear();
    else if (itemID >= kCMenuItemRecentFirst && itemID < kCMenuItemRecentFirst + kCMenuRecentFilesMax)
        app->DoCmd_DocumentOpenRecent(itemID - kCMenuItemRecentFirst);
    else if (itemID >= kCMenuItemWindowFirst && itemID < kCMenuItemWindowFirst + kCMenuWindowsMax)
        app->DoCmd_DocumentShowWindowInMenu(itemID - kCMenuItemWindowFirst);
    else if (itemID >= kCMenuItemScriptFirst && itemID < kCMenuItemScriptFirst + kCMenuScriptsMax)
        app->DoCmd_ApplicationLaunchScriptInMenu(itemID - kCMenuItemScriptFirst);
}
