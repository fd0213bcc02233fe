#pragma once

// The browser of the open choosers: a folder's files listed by their own
// bytes. The toolkit's browser reads names as UTF-8 and cannot hold other
// bytes, so a file named in Latin-1 or with invalid UTF-8 would be missing
// or could not be opened. Here each entry is an engine path (bytes that are
// not UTF-8 as the path escapes), shown through the one display function
// (a replacement character for such a byte) and opened by its path, never
// by the text shown.
//
// The name field takes the keys as soon as the browser shows: a name or a
// path typed there, then Return or "Open", opens that file; a folder typed
// is shown instead. Several files chosen in the list are opened together.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "foundation/files/AKFilePath.h"
#include "foundation/files/AKFolderListing.h"

class JCRawFileBrowser : public juce::Component, private juce::ListBoxModel, private juce::Timer
{
public:
    // types: file extensions without dots (ASCII case ignored); empty lists
    // every file.
    JCRawFileBrowser(juce::StringArray const& types, bool multiple);
    ~JCRawFileBrowser() override;

    JCRawFileBrowser(JCRawFileBrowser const&) = delete;
    JCRawFileBrowser& operator=(JCRawFileBrowser const&) = delete;

    // Shows the folder (any syntax); false, with the folder shown before
    // kept, when it cannot be listed.
    bool SetRoot(AKFilePath const& folder);
    AKFilePath const& GetRoot() const { return mRoot; }
    // The name field's text.
    void SetFileName(juce::String const& name);
    juce::String GetFileName() const;

    // The rows listed: folders first, then the files of the allowed types,
    // each in the order of their shown names.
    int GetNumRows() const { return static_cast<int>(mEntries.size()); }
    AKFolderEntry const& GetRow(int row) const { return mEntries[static_cast<std::size_t>(row)]; }
    // Chooses the rows first to last (one row when multiple is off).
    void SelectRows(int first, int last);

    // The files "Open" takes now: the files chosen in the list, else the
    // file the name field names (relative to the folder shown). Empty when
    // there is none.
    AKFilePathArray GetChosenFiles() const;

    // Called with the files taken ("Open", Return, a double click) or an
    // empty array when cancelled.
    std::function<void(AKFilePathArray const&)> onDone;

    void resized() override;

private:
    class ItemComponent;

    int getNumRows() override { return GetNumRows(); }
    void paintListBoxItem(int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void listBoxItemDoubleClicked(int row, juce::MouseEvent const&) override;
    void returnKeyPressed(int lastRowSelected) override;
    void timerCallback() override;

    // The file or folder a typed text names; false when it names none.
    bool Resolve(juce::String const& typed, AKFilePath* path, bool* isFolder) const;
    // Takes the chosen files, or shows the folder named.
    void Take();
    void TakeRow(int row);
    void ReturnInField();
    void UpdateButtons();
    std::vector<int> SelectedRows() const;

    juce::StringArray mTypes;
    bool mMultiple;
    AKFilePath mRoot;
    std::vector<AKFolderEntry> mEntries;
    std::vector<AKFilePath> mParents;  // the combo's items: the folder, then each folder above

    juce::ComboBox mFolders;
    std::unique_ptr<juce::Button> mUp;
    juce::ListBox mList;
    juce::Label mNameLabel;
    juce::TextEditor mName;
    juce::TextButton mOpen;
    juce::TextButton mCancel;
};

// Runs a modal window of the browser titled title, in the user's home
// folder; true with the files taken in *paths, false (and *paths emptied)
// when cancelled.
bool JCRawBrowseForFilesToOpen(AKFilePathArray* paths, juce::String const& title, juce::StringArray const& types,
                               bool multiple);
