#pragma once

// The browser of the application's choosers: a folder's files listed by
// their own bytes. The toolkit's browser reads names as UTF-8 and cannot hold other
// bytes, so a file named in Latin-1 or with invalid UTF-8 would be missing
// or could not be opened. Here each entry is an engine path (bytes that are
// not UTF-8 as the path escapes), shown through the one display function
// (a replacement character for such a byte) and opened by its path, never
// by the text shown.
//
// The name field takes the keys as soon as the browser shows. What a text
// typed there means, with Return or the action button alike, is one rule
// (JCTypedMeaning.h): a folder is gone into, a file opened, a name saved as
// (a full path too), a folder chosen. A typed "~" is the user's home folder.
// Several files chosen in the list are opened together. Alt+Up (anywhere)
// and Backspace (in the list, or in an empty field) show the folder above;
// a name the field showed from the rows of the folder left goes with it.
// Letters typed in the list choose the first row whose name starts with
// them, and rows are in the order of their names (JCRawNameOrder.h);
// Ctrl+H shows or hides the names starting with ".".
//
// A save browser ("Save") writes into the folder shown, by its bytes, the
// name typed (or the file chosen in the list), given the first allowed
// extension when it has none of them, after asking before replacing the
// file so named (Cancel there leaves the browser open). A folder gone into
// by name offers the name proposed again. "New Folder" makes a folder in
// the one shown and goes into it, or says why it cannot and asks again with
// the name typed. A folder browser ("Open") lists folders only; a
// save-folder browser ("Choose") takes a folder that may not exist yet.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "app/dialogs/JCRawBrowseMode.h"
#include "app/dialogs/JCTypedMeaning.h"
#include "app/toolkit/JCComboBox.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/files/AKFolderListing.h"

class JCRawFileBrowser : public juce::Component, private juce::ListBoxModel, private juce::Timer
{
public:
    // types: file extensions without dots (ASCII case ignored); empty lists
    // every file. multiple: several files (or folders) may be taken.
    JCRawFileBrowser(juce::StringArray const& types, bool multiple, JCRawBrowseMode mode = JCRawBrowseMode::kOpenFiles);
    ~JCRawFileBrowser() override;

    JCRawFileBrowser(JCRawFileBrowser const&) = delete;
    JCRawFileBrowser& operator=(JCRawFileBrowser const&) = delete;

    // Shows the folder (any syntax); false, with the folder shown before
    // kept, when it cannot be listed.
    bool SetRoot(AKFilePath const& folder);
    // Shows the folder above the one shown, the field left as it is.
    bool GoUp();
    // Makes the folder of that name in the one shown and goes into it;
    // false when it cannot be made, with why in *why (a sentence to show).
    bool MakeFolder(juce::String const& name, juce::String* why = nullptr);
    // Whether names starting with "." are listed (off at first).
    void SetShowsHidden(bool shows);
    bool ShowsHidden() const { return mShowsHidden; }
    // Chooses the first row whose shown name starts with the text, case and
    // accents aside; false when none does.
    bool FindRow(juce::String const& start);
    AKFilePath const& GetRoot() const { return mRoot; }
    // The name field's text.
    void SetFileName(juce::String const& name);
    // A save browser's first name: the file's shown name in the field,
    // saved to by its own bytes while the field and the folder shown are
    // left as they are.
    void SetStartFile(AKFilePath const& file);
    juce::String GetFileName() const;

    // The rows listed: folders first, then the files of the allowed types,
    // each in the order of their shown names.
    int GetNumRows() const { return static_cast<int>(mEntries.size()); }
    AKFolderEntry const& GetRow(int row) const { return mEntries[static_cast<std::size_t>(row)]; }
    // Chooses the rows first to last (one row when multiple is off).
    void SelectRows(int first, int last);

    JCRawBrowseMode GetMode() const { return mMode; }
    bool ListsFolders() const
    {
        return mMode == JCRawBrowseMode::kChooseFolders || mMode == JCRawBrowseMode::kSaveFolder;
    }

    // What "Open" (or a folder browser's "Open") takes now: the files (the
    // folders) chosen in the list, else the file the name field names
    // (relative to the folder shown), or a folder browser's folder it names,
    // else the folder shown. Empty when there is none.
    AKFilePathArray GetChosen() const;
    // Where a save browser writes: the file (or folder) the field names in
    // the folder shown, its folder's bytes kept, a file given the first
    // allowed extension when it has none. False when the field names
    // nothing that can be written (an empty name, a name ending with "/", a
    // folder, a folder that does not exist).
    bool GetSaveTarget(AKFilePath* path) const;

    // Called with the files or folders taken ("Open", "Save", Return, a
    // double click) or an empty array when cancelled.
    std::function<void(AKFilePathArray const&)> onDone;

    void resized() override;
    bool keyPressed(juce::KeyPress const& key) override;

private:
    class ItemComponent;

    // The name field, telling of each edit by the user at once: the
    // toolkit's change notice comes on a later message, and a click handled
    // before it would find the buttons as they were before the keys.
    class NameTextEditor : public juce::TextEditor
    {
    public:
        std::function<void()> onEdit;
        // Asked first for every key; true when it took the key.
        std::function<bool(juce::KeyPress const&)> onKey;

        void insertTextAtCaret(juce::String const& text) override;
        bool keyPressed(juce::KeyPress const& key) override;
        void performPopupMenuAction(int item) override;

    private:
        void Edited();
    };

    // The list, asking the browser first for each key (the toolkit's list
    // takes Alt+Up and Backspace for itself).
    class KeyedListBox : public juce::ListBox
    {
    public:
        using juce::ListBox::ListBox;
        std::function<bool(juce::KeyPress const&)> onKey;
        bool keyPressed(juce::KeyPress const& key) override
        {
            return (onKey && onKey(key)) || juce::ListBox::keyPressed(key);
        }
    };

    int getNumRows() override { return GetNumRows(); }
    void paintListBoxItem(int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void listBoxItemDoubleClicked(int row, juce::MouseEvent const&) override;
    void returnKeyPressed(int lastRowSelected) override;
    void timerCallback() override;

    // The row chosen alone in the list when the field still shows its name,
    // else -1: then it is taken by its path, as the shown name may have lost
    // bytes.
    int RowShownInField() const;
    // The rows chosen of the kind the field names: files, or in a folder
    // browser its folders.
    std::vector<int> RowsOfTheKindListed() const;
    // "Open" (or "Save", "Choose") and Return: the rows chosen, which the
    // field shows, else what the field's text means (JCTypedMeaning.h).
    void Take();
    // A double click or Return on a row.
    void TakeRow(int row);
    // What the field's text means in the folder shown.
    JCTypedMeaning MeaningOfField() const;
    // Does what a text typed (or a row taken) means.
    void Act(JCTypedMeaning const& meaning, bool typed);
    // Shows a folder the user went into by name: a save browser offers its
    // proposed name again, the others empty the field.
    void GoInto(AKFilePath const& folder);
    void OfferProposedName();
    // The keys the browser takes wherever the focus is: going up, hidden
    // names, type-to-find in the list.
    bool BrowserKey(juce::KeyPress const& key, bool inField);
    void AskForNewFolder();
    // Ends the browser with the path, once the user agreed to replace what
    // is there.
    void Finish(AKFilePathArray const& taken);
    bool AgreesToReplace(AKFilePath const& path);
    // Empties the name field (which sends no change) and checks the buttons
    // again.
    void ClearName();
    void UpdateButtons();
    std::vector<int> SelectedRows() const;

    juce::StringArray mTypes;
    bool mMultiple;
    JCRawBrowseMode mMode;
    AKFilePath mRoot;
    AKFilePath mStart;
    // The name a save browser proposes (the start file's), offered again in
    // each folder gone into by name.
    juce::String mProposed;
    // Whether the field shows the names of rows chosen (not typed): they
    // name nothing in another folder.
    bool mNameFromRows = false;
    bool mShowsHidden = false;
    // The letters typed in the list so far, and when the last one came.
    juce::String mFindText;
    juce::uint32 mFindTime = 0;
    std::vector<AKFolderEntry> mEntries;
    std::vector<AKFilePath> mParents;  // the combo's items: the folder, then each folder above

    JCComboBox mFolders;
    std::unique_ptr<juce::Button> mUp;
    KeyedListBox mList;
    juce::Label mNameLabel;
    NameTextEditor mName;
    // Times the focus was asked for since the browser showed (every 20 ms).
    int mFocusAsks = 0;
    static constexpr int kFocusAsks = 100;
    juce::TextButton mNewFolder;
    juce::TextButton mOpen;
    juce::TextButton mCancel;
};

// Runs a modal window of the browser titled title, in the folder start (the
// user's home folder when it cannot be listed); true with the files taken
// in *paths, false (and *paths emptied) when cancelled.
bool JCRawBrowseForFilesToOpen(AKFilePathArray* paths, juce::String const& title, juce::StringArray const& types,
                               bool multiple, AKFilePath const& start = AKFilePath());
// The same for folders (directory syntax).
bool JCRawBrowseForFolders(AKFilePathArray* paths, juce::String const& title, bool multiple,
                           AKFilePath const& start = AKFilePath());
// A file to save (or with folder, a folder to save into): the browser
// starts in the folder of *path with its name in the field (the user's home
// folder when that folder cannot be listed); true with the path taken in
// *path, false (and *path emptied) when cancelled.
bool JCRawBrowseForSave(AKFilePath* path, juce::String const& title, juce::StringArray const& types, bool folder);
// The one question before a save replaces a file: true when nothing is
// there (or the path is a folder's) or the person chose "Overwrite". A sheet
// of over's window when given.
bool JCAgreesToReplace(AKFilePath const& path, juce::Component const* over);
// The user's home folder, in directory syntax.
AKFilePath JCRawHomeFolder();
