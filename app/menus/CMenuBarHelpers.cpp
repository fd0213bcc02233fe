#include "app/menus/CMenuBarHelpers.h"

#include "app/commands/CCommands.h"
#include "app/shell/CApplication.h"
#include "app/toolkit/JCStrings.h"
#include "control/commands/QVCommands.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVStandardFolders.h"
#include "foundation/files/AKFileUtils.h"

CMenuBarHelpers CMenuBarHelpers::sShared;

CMenuBarHelpers::CMenuBarHelpers()
{
    mRecentFiles.setMaxNumberOfItems(kCMenuRecentFilesMax);
    mWindows.ensureStorageAllocated(32);
}

void CMenuBarHelpers::RequestMenuRefresh()
{
    if (CApplication::sShared != nullptr)
        CApplication::sShared->UpdateMenuBarCommands();
}

void CMenuBarHelpers::WindowsChanged()
{
    RequestMenuRefresh();
    // The main window carries the menus while no document window is open.
    if (CApplication::sShared != nullptr)
        CApplication::sShared->UpdateMainWindowVisibility();
}

// --- Recent documents ---

void CMenuBarHelpers::SetMenuRecentFilesFromString(juce::String const& text)
{
    juce::StringArray lines;
    lines.addLines(text);
    juce::StringArray paths;
    for (juce::String const& line : lines) {
        if (juce::File::isAbsolutePath(line) && paths.size() < kCMenuRecentFilesMax)
            paths.add(line);
    }
    mRecentFiles.setMaxNumberOfItems(kCMenuRecentFilesMax);
    mRecentFiles.restoreFromString(paths.joinIntoString("\n"));
}

juce::String CMenuBarHelpers::GetMenuRecentFilesAsString() const { return mRecentFiles.toString(); }

void CMenuBarHelpers::AddToMenuRecentFiles(QVDocument const* document)
{
    if (document == nullptr || document->GetDocumentFilePath().IsEmpty())
        return;
    juce::File const file = AK2JCFilePath(document->GetDocumentFilePath());
    if (file == juce::File())
        return;
    mRecentFiles.addFile(file);
    RecentFilesChanged();
}

void CMenuBarHelpers::ClearMenuRecentFiles()
{
    if (mRecentFiles.getNumFiles() == 0)
        return;
    mRecentFiles.clear();
    RecentFilesChanged();
}

void CMenuBarHelpers::RecentFilesChanged()
{
    RequestMenuRefresh();
    // Written at once, as a document is saved: a crash keeps the list.
    if (CApplication::sShared != nullptr)
        CApplication::sShared->SaveRecentDocuments();
}

AKFilePath CMenuBarHelpers::GetFromMenuRecentFiles(int index) const
{
    if (index < 0 || index >= mRecentFiles.getNumFiles())
        return AKFilePath();
    return JC2AKFilePath(mRecentFiles.getFile(index), false);
}

// --- Windows ---

void CMenuBarHelpers::AddToMenuWindows(juce::DocumentWindow* window)
{
    if (window == nullptr || mWindows.contains(window))
        return;
    mWindows.add(window);
    WindowsChanged();
}

void CMenuBarHelpers::RemoveFromMenuWindows(juce::DocumentWindow* window)
{
    if (!mWindows.contains(window))
        return;
    mWindows.removeFirstMatchingValue(window);
    WindowsChanged();
}

juce::DocumentWindow* CMenuBarHelpers::GetFromMenuWindows(int index) const
{
    return index >= 0 && index < mWindows.size() ? mWindows[index] : nullptr;
}

// --- Scripts ---

AKFilePath CMenuBarHelpers::GetFromMenuScripts(int index) const
{
    if (index < 0 || static_cast<unsigned int>(index) >= mScripts.Count())
        return AKFilePath();
    return mScripts[static_cast<unsigned int>(index)];
}

// --- Menus ---

juce::PopupMenu CMenuBarHelpers::BuildMenuRecentFiles() const
{
    juce::PopupMenu menu;
    int added = 0;
    for (int i = 0; i < mRecentFiles.getNumFiles(); ++i) {
        juce::File const file = mRecentFiles.getFile(i);
        if (!file.existsAsFile())
            continue;
        menu.addItem(kCMenuItemRecentFirst + i, file.getFullPathName());
        ++added;
    }
    if (added > 0) {
        menu.addSeparator();
        menu.addItem(kCMenuItemRecentClear, AK2JCString(QVCommands::GetByID(kCMenuItemRecentClear)->GetMenuLabel()));
    }
    return menu;
}

void CMenuBarHelpers::BuildMenuScripts(juce::PopupMenu* menu, bool separatorFirst)
{
    BuildMenuScriptsFromFolder(menu, separatorFirst, QVGetStandardPath(kQVStandardFolderScripts));
}

void CMenuBarHelpers::BuildMenuScriptsFromFolder(juce::PopupMenu* menu, bool separatorFirst, AKFilePath const& folder)
{
    AKDirectoryParserForFilesWithExtension parser(AKString("js"));
    if (parser.GrabFilePaths(folder, true) == 0) {
        mScripts = parser.GetFilePaths();
        // The system lists a folder in no stable order: the first 40 in path
        // order are kept, whatever their names.
        mScripts.SortByFilePath();
        if (mScripts.Count() > static_cast<unsigned int>(kCMenuScriptsMax))
            mScripts.SetCount(static_cast<unsigned int>(kCMenuScriptsMax));
        mScripts.SortByFileName();
    }
    if (menu == nullptr || mScripts.Count() == 0)
        return;
    if (separatorFirst)
        menu->addSeparator();
    for (unsigned int i = 0; i < mScripts.Count(); ++i) {
        menu->addItem(kCMenuItemScriptFirst + static_cast<int>(i), AK2JCString(mScripts[i].ShortFileName()));
    }
}

void CMenuBarHelpers::BuildMenuWindows(juce::PopupMenu* menu, bool separatorFirst) const
{
    if (menu == nullptr || mWindows.isEmpty())
        return;
    if (separatorFirst)
        menu->addSeparator();
    for (int i = 0; i < mWindows.size() && i < kCMenuWindowsMax; ++i)
        menu->addItem(kCMenuItemWindowFirst + i, mWindows[i]->getName(), true, false);
}
