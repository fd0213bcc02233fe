/*
 * Keeps lists of recent documents, windows and scripts, and turns each into menu items whose ID is
 * a fixed base plus the entry's index. An ID minus its base is the index the matching getter
 * takes, so list order and item IDs have to stay in step. Changes to the recent list or the
 * windows end in one notifier each, which passes the news to the application. The scripts list is
 * read from disk when its menu is built, and its getter answers from that last reading.
 */
#include "app/menus/CMenuBarHelpers.h"

#include "app/commands/CCommands.h"
#include "app/shell/CApplication.h"
#include "app/toolkit/JCStrings.h"
#include "control/commands/QVCommands.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVStandardFolders.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/text/AKStringEncoding.h"

CMenuBarHelpers CMenuBarHelpers::sShared;

CMenuBarHelpers::CMenuBarHelpers() { mWindows.ensureStorageAllocated(32); }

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

namespace {

// A line of the settings file: the path's own UTF-8 text; a path that has no
// such text (bytes that are not UTF-8), or that could be read as escapes,
// is written as its engine path text, which the escapes' introducer marks.
juce::String LineOfRecentPath(AKFilePath const& path)
{
    // Toolkit path text without U+F8FF is the path's own UTF-8 (see
    // JCStrings.h).
    juce::String const text = AK2JCPathText(path.String());
    if (!text.containsChar(static_cast<juce::juce_wchar>(kAKPathEscapeCharacter)))
        return text;
    // Read as Mac Roman, each byte gets a character, so even a name that is not UTF-8 becomes
    // valid UTF-8 text for the settings file.
    AKString const raw = AKStringCopyWithEncoding(path.String(), kAKStringEncodingMacRoman, kAKStringEncodingUTF8);
    return juce::String::fromUTF8(raw.c_str(), static_cast<int>(raw.Length()));
}

AKFilePath RecentPathOfLine(juce::String const& line)
{
    // The character that makes the writer choose the engine text also picks the reading here; the
    // two tests must change together, or a saved path reads back as another.
    if (line.containsChar(static_cast<juce::juce_wchar>(kAKPathEscapeCharacter)))
        return AKFilePath(JC2AKString(line));
    return AKFilePath(JC2AKPathText(line));
}

}  // namespace

void CMenuBarHelpers::SetMenuRecentFilesFromString(juce::String const& text)
{
    juce::StringArray lines;
    lines.addLines(text);
    mRecentFiles.Clear();
    for (juce::String const& line : lines) {
        // The prefix test also drops blank lines. Of two equal lines the first wins, which is the
        // more recent position. No change is announced, so restoring the list does not write the
        // settings file again.
        if (!line.startsWith("/") || mRecentFiles.Count() >= static_cast<unsigned int>(kCMenuRecentFilesMax))
            continue;
        AKFilePath const path = RecentPathOfLine(line);
        unsigned int index = 0;
        if (!mRecentFiles.Find(path, &index))
            mRecentFiles.Push(path);
    }
}

juce::String CMenuBarHelpers::GetMenuRecentFilesAsString() const
{
    juce::StringArray lines;
    for (unsigned int i = 0; i < mRecentFiles.Count(); ++i)
        lines.add(LineOfRecentPath(mRecentFiles[i]));
    return lines.joinIntoString("\n");
}

void CMenuBarHelpers::AddToMenuRecentFiles(QVDocument const* document)
{
    if (document == nullptr || !document->GetDocumentFilePath().IsAbsolute())
        return;
    AKFilePath const path = document->GetDocumentFilePath();
    unsigned int index = 0;
    // Taking the old entry out first keeps the path listed once. With ten entries, adding the
    // third again gives nine, then ten, and nothing is cut; a new path gives eleven, and the last
    // one is cut.
    if (mRecentFiles.Find(path, &index))
        mRecentFiles.Remove(index);
    mRecentFiles.Insert(0, path);
    if (mRecentFiles.Count() > static_cast<unsigned int>(kCMenuRecentFilesMax))
        mRecentFiles.SetCount(static_cast<unsigned int>(kCMenuRecentFilesMax));
    RecentFilesChanged();
}

void CMenuBarHelpers::ClearMenuRecentFiles()
{
    if (mRecentFiles.Count() == 0)
        return;
    mRecentFiles.Clear();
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
    if (index < 0 || index >= CountMenuRecentFiles())
        return AKFilePath();
    return mRecentFiles[static_cast<unsigned int>(index)];
}

// --- Windows ---

void CMenuBarHelpers::AddToMenuWindows(juce::DocumentWindow* window)
{
    if (window == nullptr || mWindows.contains(window))
        return;
    mWindows.add(window);
    WindowsChanged();
}

// The list holds plain pointers, and BuildMenuWindows reads each window's name through them, so a
// window has to be removed here before it is deleted.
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
    for (int i = 0; i < CountMenuRecentFiles(); ++i) {
        AKFilePath const& path = mRecentFiles[static_cast<unsigned int>(i)];
        if (!AKFileUtils::FileExists(path))
            continue;
        // The ID uses the list index, not the number of items added: if entry 1 of three is
        // missing, the items are 12288 and 12290, and both still lead to their own path.
        menu.addItem(kCMenuItemRecentFirst + i, AK2JCString(path.String()));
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
    // Zero is the success answer. On any other, the old list stays and the menu is still filled
    // from it.
    if (parser.GrabFilePaths(folder, true) == 0) {
        mScripts = parser.GetFilePaths();
        // The system lists a folder in no stable order: the first 40 in path
        // order are kept, whatever their names.
        mScripts.SortByFilePath();
        if (mScripts.Count() > static_cast<unsigned int>(kCMenuScriptsMax))
            mScripts.SetCount(static_cast<unsigned int>(kCMenuScriptsMax));
        mScripts.SortByFileName();
    }
    // With a null menu the list has still been refreshed by now.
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
    // Ten items take IDs 12299 to 12308, just short of the first script ID, 12310; a limit above
    // eleven would make the two ranges overlap. Windows after the tenth stay in the list without
    // an item.
    for (int i = 0; i < mWindows.size() && i < kCMenuWindowsMax; ++i)
        menu->addItem(kCMenuItemWindowFirst + i, mWindows[i]->getName(), true, false);
}
