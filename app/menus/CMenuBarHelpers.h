#pragma once

// CMenuBarHelpers: the generated parts of the menus: the recent documents
// (at most 10, most recent first), the open windows listed in the Window
// menu, and the scripts of the scripts folder listed in the Scripts menu.
// One shared instance, CMenuBarHelpers::sShared. Changes to the recent and
// window lists request a menu refresh from the application; a document
// window coming or going also shows or hides the main window. Main thread
// only.

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "foundation/files/AKFilePath.h"

class QVDocument;

// Item IDs of the generated items.
constexpr int kCMenuItemRecentClear = 8222;
constexpr int kCMenuItemRecentFirst = 12288;
constexpr int kCMenuItemWindowFirst = 12299;
constexpr int kCMenuItemScriptFirst = 12310;
constexpr int kCMenuRecentFilesMax = 10;
constexpr int kCMenuWindowsMax = 10;
constexpr int kCMenuScriptsMax = 40;

class CMenuBarHelpers
{
public:
    static CMenuBarHelpers sShared;

    CMenuBarHelpers();
    CMenuBarHelpers(CMenuBarHelpers const&) = delete;
    CMenuBarHelpers& operator=(CMenuBarHelpers const&) = delete;

    // --- Recent documents ---

    // Restores the list from one path per line: lines that are no absolute
    // path are skipped, repeated ones and those past the tenth path dropped.
    // A path is kept with every byte of its name: one that is not UTF-8 (or
    // holds U+F8FF) is written as the engine's path text, which reads back
    // as the same path.
    void SetMenuRecentFilesFromString(juce::String const& text);
    // One full path per line, most recent first.
    juce::String GetMenuRecentFilesAsString() const;
    // Puts the document's file at the front (an entry already listed moves
    // up); nothing for a document without a file path.
    void AddToMenuRecentFiles(QVDocument const* document);
    void ClearMenuRecentFiles();
    // The path of that entry; the empty path outside the list.
    AKFilePath GetFromMenuRecentFiles(int index) const;
    int CountMenuRecentFiles() const { return static_cast<int>(mRecentFiles.Count()); }

    // --- Windows ---

    // Appends a window not listed yet; a listed window changes nothing.
    void AddToMenuWindows(juce::DocumentWindow* window);
    void RemoveFromMenuWindows(juce::DocumentWindow* window);
    // That entry, null outside the list.
    juce::DocumentWindow* GetFromMenuWindows(int index) const;
    juce::Array<juce::DocumentWindow*> const& GetMenuWindows() const { return mWindows; }

    // --- Scripts ---

    // The path of that entry of the last built Scripts menu; the empty path
    // outside the list.
    AKFilePath GetFromMenuScripts(int index) const;

    // --- Menus ---

    // One item per listed document whose file exists (ID 12288 + its index,
    // so a missing file leaves a gap), then "Clear Menu" when any was added.
    juce::PopupMenu BuildMenuRecentFiles() const;
    // Walks the scripts folder and its sub-folders for ".js" files (a
    // missing folder keeps the previous list), keeps the first 40 in path
    // order, sorts them by file name and adds one item each (ID 12310 + its
    // index, the name without extension), after a separator when asked.
    void BuildMenuScripts(juce::PopupMenu* menu, bool separatorFirst);
    // The same over an explicit folder (the scripts folder in the program).
    void BuildMenuScriptsFromFolder(juce::PopupMenu* menu, bool separatorFirst, AKFilePath const& folder);
    // One item per window for the first ten (ID 12299 + its index, the
    // window's title), after a separator when asked.
    void BuildMenuWindows(juce::PopupMenu* menu, bool separatorFirst) const;

private:
    static void RequestMenuRefresh();
    // A change of the recent documents: the menus and the settings file.
    void RecentFilesChanged();
    static void WindowsChanged();

    // Most recent first, at most kCMenuRecentFilesMax.
    AKFilePathArray mRecentFiles;
    juce::Array<juce::DocumentWindow*> mWindows;
    AKFilePathArray mScripts;
};
