#include "app/dialogs/JCRawFileBrowser.h"

#include <algorithm>

#include "app/dialogs/JCModalReturn.h"
#include "app/shell/CAppLookAndFeel.h"
#include "app/dialogs/JCAlertWindow.h"
#include "app/toolkit/JCStrings.h"
#include "app/toolkit/JCSystem.h"
#include "app/toolkit/JCWindowOnDesktop.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/files/AKFileUtils.h"

namespace {

// The name a row shows: a file's name, a folder's own name.
juce::String ShownName(AKFolderEntry const& entry)
{
    return AK2JCString(entry.isFolder ? entry.path.LastComponent() : entry.path.FileName());
}

// A folder as the folder box shows it: without its last "/", but for the
// root.
juce::String ShownFolder(AKFilePath const& folder)
{
    juce::String shown = AK2JCString(folder.String());
    if (shown.length() > 1 && shown.endsWithChar('/'))
        shown = shown.dropLastCharacters(1);
    return shown;
}

bool IsOfTheTypes(AKFilePath const& path, juce::StringArray const& types)
{
    if (types.isEmpty())
        return true;
    for (juce::String const& type : types) {
        if (path.HasExtension(JC2AKPathText(type)))
            return true;
    }
    return false;
}

// A character folded for ordering and finding: the base letter of the
// accented Latin ones, lower case.
juce::juce_wchar FoldedChar(juce::juce_wchar c)
{
    // U+00C0 to U+00FF, then U+0100 to U+017F; "*" keeps the character.
    static char const kLatin1[] = "aaaaaaaceeeeiiiidnooooo*ouuuuytsaaaaaaaceeeeiiiidnooooo*ouuuuyty";
    static char const kExtendedA[] =
        "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkkllllllllllnnnnnnnnnoooooo"
        "oorrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
    if (c >= 0xC0 && c <= 0xFF && kLatin1[c - 0xC0] != '*')
        return static_cast<juce::juce_wchar>(kLatin1[c - 0xC0]);
    if (c >= 0x100 && c <= 0x17F)
        return static_cast<juce::juce_wchar>(kExtendedA[c - 0x100]);
    if (c >= 'A' && c <= 'Z')
        return c + ('a' - 'A');
    return c < 0x80 ? c : juce::CharacterFunctions::toLowerCase(c);
}

// A name folded so: "Étude" and "etude" fold alike.
juce::String Folded(juce::String const& name)
{
    juce::String folded;
    folded.preallocateBytes(name.getNumBytesAsUTF8() + 8);
    for (juce::juce_wchar c : name)
        folded += juce::String::charToString(FoldedChar(c));
    return folded;
}

// Whether a typed text is a path to go to rather than a name in the folder
// shown: it holds a "/" or starts at the home folder.
bool IsTypedPath(juce::String const& typed) { return typed.containsChar('/') || typed.startsWithChar('~'); }

juce::String ActionVerb(JCRawBrowseMode mode)
{
    switch (mode) {
    case JCRawBrowseMode::kSaveFile:
        return JCLocalised("Save");
    case JCRawBrowseMode::kSaveFolder:
        return JCLocalised("Choose");
    default:
        return JCLocalised("Open");
    }
}

}  // namespace

// A row: the folder or file icon and the shown name. Clicks go to the list's
// row under it, which chooses the rows.
class JCRawFileBrowser::ItemComponent : public juce::Component
{
public:
    ItemComponent() { setInterceptsMouseClicks(false, false); }

    void Set(AKFolderEntry const& entry, bool selected)
    {
        juce::String const name = ShownName(entry);
        if (name == mName && entry.isFolder == mFolder && selected == mSelected)
            return;
        mName = name;
        mFolder = entry.isFolder;
        mSelected = selected;
        setTitle(mName);
        repaint();
    }

    void paint(juce::Graphics& g) override
    {
        if (mSelected)
            g.fillAll(findColour(juce::DirectoryContentsDisplayComponent::highlightColourId));
        int const height = getHeight();
        juce::Drawable const* const icon =
            mFolder ? getLookAndFeel().getDefaultFolderImage() : getLookAndFeel().getDefaultDocumentFileImage();
        if (icon != nullptr)
            icon->drawWithin(g, juce::Rectangle<float>(2.0f, 2.0f, height - 4.0f, height - 4.0f),
                             juce::RectanglePlacement::centred, 1.0f);
        g.setColour(findColour(mSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                         : juce::DirectoryContentsDisplayComponent::textColourId));
        g.setFont(static_cast<float>(height) * 0.7f);
        g.drawFittedText(mName, height + 4, 0, getWidth() - height - 6, height, juce::Justification::centredLeft, 1);
    }

private:
    juce::String mName;
    bool mFolder = false;
    bool mSelected = false;
};

// Typing, pasting, cutting and deleting all pass through the insertion at
// the caret; undo and redo come by a key or the field's menu.
void JCRawFileBrowser::NameTextEditor::insertTextAtCaret(juce::String const& text)
{
    juce::TextEditor::insertTextAtCaret(text);
    Edited();
}

bool JCRawFileBrowser::NameTextEditor::keyPressed(juce::KeyPress const& key)
{
    if (onKey && onKey(key))
        return true;
    // Return may end the browser and so the field.
    juce::Component::BailOutChecker const checker(this);
    bool const used = juce::TextEditor::keyPressed(key);
    if (!checker.shouldBailOut())
        Edited();
    return used;
}

void JCRawFileBrowser::NameTextEditor::performPopupMenuAction(int item)
{
    juce::TextEditor::performPopupMenuAction(item);
    Edited();
}

void JCRawFileBrowser::NameTextEditor::Edited()
{
    if (onEdit)
        onEdit();
}

JCRawFileBrowser::JCRawFileBrowser(juce::StringArray const& types, bool multiple, JCRawBrowseMode mode)
    : mTypes(types),
      mMultiple(multiple && (mode == JCRawBrowseMode::kOpenFiles || mode == JCRawBrowseMode::kChooseFolders)),
      mMode(mode), mList("files", this), mOpen(ActionVerb(mode)), mCancel(JCLocalised("Cancel"))
{
    addAndMakeVisible(mFolders);
    mFolders.setEditableText(false);
    mFolders.onChange = [this] {
        int const index = mFolders.getSelectedId() - 1;
        if (index > 0 && index < static_cast<int>(mParents.size()))
            SetRoot(mParents[static_cast<std::size_t>(index)]);
    };
    mUp.reset(getLookAndFeel().createFileBrowserGoUpButton());
    addAndMakeVisible(*mUp);
    // The keys stay in the field, with what was typed there.
    mUp->setWantsKeyboardFocus(false);
    mUp->onClick = [this] { GoUp(); };
    addAndMakeVisible(mList);
    mList.onKey = [this](juce::KeyPress const& key) { return BrowserKey(key, false); };
    mList.setMultipleSelectionEnabled(mMultiple);
    mList.setRowHeight(22);
    addAndMakeVisible(mNameLabel);
    mNameLabel.setText(JCLocalised("file:"), juce::dontSendNotification);
    mNameLabel.attachToComponent(&mName, true);
    addAndMakeVisible(mName);
    mName.setExplicitFocusOrder(1);
    mName.onReturnKey = [this] { ReturnInField(); };
    mName.onEscapeKey = [this] {
        if (onDone)
            onDone({});
    };
    // The buttons follow the field at once, so that a click right after
    // the keys takes what they typed; the toolkit's later notice still
    // covers text set from outside (an accessibility client).
    mName.onEdit = [this] { UpdateButtons(); };
    mName.onTextChange = [this] { UpdateButtons(); };
    mName.onKey = [this](juce::KeyPress const& key) { return BrowserKey(key, true); };
    if (mMode == JCRawBrowseMode::kSaveFile || mMode == JCRawBrowseMode::kSaveFolder) {
        mNewFolder.setButtonText(JCLocalised("New Folder"));
        addAndMakeVisible(mNewFolder);
        mNewFolder.onClick = [this] { AskForNewFolder(); };
    }
    addAndMakeVisible(mOpen);
    mOpen.onClick = [this] { Take(); };
    addAndMakeVisible(mCancel);
    mCancel.onClick = [this] {
        if (onDone)
            onDone({});
    };
    UpdateButtons();
    // The name field takes the keys once the browser shows.
    startTimer(20);
}

JCRawFileBrowser::~JCRawFileBrowser()
{
    stopTimer();
    mList.setModel(nullptr);
}

void JCRawFileBrowser::timerCallback()
{
    if (!isShowing())
        return;
    // Keys already typed into the field stay as they are. A window manager
    // maps and focuses the window on its own time, after the toolkit asked
    // for the focus: asked again until the window holds it (for a while).
    juce::ComponentPeer* const peer = getPeer();
    bool const held = mName.hasKeyboardFocus(false) && peer != nullptr && peer->isFocused();
    if (held || ++mFocusAsks > kFocusAsks) {
        stopTimer();
        return;
    }
    if (peer != nullptr && !peer->isFocused())
        getTopLevelComponent()->toFront(true);
    if (!mName.hasKeyboardFocus(false))
        mName.grabKeyboardFocus();
}

bool JCRawFileBrowser::SetRoot(AKFilePath const& folder)
{
    AKFilePath root(folder);
    root.ForceDirectorySyntax();
    std::vector<AKFolderEntry> entries;
    if (AKFolderListing::List(root, entries, mShowsHidden) != 0)
        return false;
    bool const foldersOnly = ListsFolders();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](AKFolderEntry const& e) {
                                     return !e.isFolder && (foldersOnly || !IsOfTheTypes(e.path, mTypes));
                                 }),
                  entries.end());
    std::sort(entries.begin(), entries.end(), [](AKFolderEntry const& a, AKFolderEntry const& b) {
        if (a.isFolder != b.isFolder)
            return a.isFolder;
        juce::String const nameA = ShownName(a);
        juce::String const nameB = ShownName(b);
        int order = Folded(nameA).compareNatural(Folded(nameB));
        if (order == 0)
            order = nameA.compareNatural(nameB);
        return order != 0 ? order < 0 : a.path < b.path;
    });
    mRoot = root;
    mEntries = std::move(entries);
    mParents.clear();
    for (AKFilePath parent(mRoot); !parent.IsEmpty();) {
        mParents.push_back(parent);
        if (parent.String() == AKString("/"))
            break;
        parent.RemoveLastComponent();
    }
    mFolders.clear(juce::dontSendNotification);
    for (std::size_t i = 0; i < mParents.size(); ++i)
        mFolders.addItem(ShownFolder(mParents[i]), static_cast<int>(i) + 1);
    mFolders.setSelectedId(1, juce::dontSendNotification);
    mList.deselectAllRows();
    mList.updateContent();
    mList.scrollToEnsureRowIsOnscreen(0);
    mList.repaint();
    UpdateButtons();
    return true;
}

bool JCRawFileBrowser::GoUp()
{
    if (mParents.size() < 2)
        return false;
    return SetRoot(mParents[1]);
}

void JCRawFileBrowser::GoInto(AKFilePath const& folder)
{
    if (!SetRoot(folder))
        return;
    if (mMode == JCRawBrowseMode::kSaveFile && mProposed.isNotEmpty())
        OfferProposedName();
    else
        ClearName();
}

void JCRawFileBrowser::OfferProposedName()
{
    SetFileName(mProposed);
    // Chosen but for the extension, so that what is typed replaces the
    // name and the extension stays.
    int const dot = mProposed.lastIndexOfChar('.');
    mName.setHighlightedRegion({0, dot > 0 ? dot : mProposed.length()});
}

void JCRawFileBrowser::SetShowsHidden(bool shows)
{
    if (shows == mShowsHidden)
        return;
    mShowsHidden = shows;
    SetRoot(mRoot);
}

bool JCRawFileBrowser::FindRow(juce::String const& start)
{
    juce::String const wanted = Folded(start);
    for (int row = 0; row < GetNumRows(); ++row) {
        if (Folded(ShownName(GetRow(row))).startsWith(wanted)) {
            mList.selectRow(row);
            mList.scrollToEnsureRowIsOnscreen(row);
            return true;
        }
    }
    return false;
}

bool JCRawFileBrowser::MakeFolder(juce::String const& name)
{
    juce::String const given = name.trim();
    AKFilePath folder(mRoot);
    if (given.isEmpty() || given.containsChar('/') || given == "." || given == "..") {
        JCBeep();
        return false;
    }
    folder.SetFileName(JC2AKPathText(given));
    folder.ForceDirectorySyntax();
    if (AKFileUtils::DirExists(folder) || !AKFileUtils::CreateDir(folder) || !SetRoot(folder)) {
        JCBeep();
        return false;
    }
    // A save browser keeps the name typed, to save it in the new folder.
    if (mMode != JCRawBrowseMode::kSaveFile)
        ClearName();
    UpdateButtons();
    return true;
}

void JCRawFileBrowser::AskForNewFolder()
{
    juce::String name;
    bool accepted = false;
    {
        JCModalReturn const back;
        JCAlertWindow dialog(JCLocalised("New Folder"), JCLocalised("Name of the new folder:"),
                             juce::MessageBoxIconType::QuestionIcon, this);
        dialog.addTextEditor("name", JCLocalised("untitled folder"));
        dialog.addButton(JCLocalised("Cancel"), 0, juce::KeyPress(juce::KeyPress::escapeKey));
        dialog.addButton(JCLocalised("Create"), 1, juce::KeyPress(juce::KeyPress::returnKey));
        // The keys go to the name, chosen whole, so that typing replaces it.
        if (juce::TextEditor* const field = dialog.getTextEditor("name")) {
            field->setExplicitFocusOrder(1);
            field->selectAll();
        }
        accepted = dialog.runModalLoop() == 1;
        name = dialog.getTextEditorContents("name");
    }
    if (accepted)
        MakeFolder(name);
    mName.grabKeyboardFocus();
}

bool JCRawFileBrowser::BrowserKey(juce::KeyPress const& key, bool inField)
{
    juce::ModifierKeys const modifiers = key.getModifiers();
    if (key.isKeyCode(juce::KeyPress::upKey) && modifiers.isAltDown()) {
        GoUp();
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::backspaceKey) && !modifiers.isAnyModifierKeyDown() &&
        (!inField || mName.getText().isEmpty())) {
        GoUp();
        return true;
    }
    if (key == juce::KeyPress('h', juce::ModifierKeys::commandModifier, 0)) {
        SetShowsHidden(!mShowsHidden);
        return true;
    }
    if (inField)
        return false;
    // Letters typed in the list find a row; a pause starts a new search.
    juce::juce_wchar const typed = key.getTextCharacter();
    if (typed < ' ' || modifiers.isCommandDown() || modifiers.isAltDown() || modifiers.isCtrlDown())
        return false;
    juce::uint32 const now = juce::Time::getMillisecondCounter();
    if (now - mFindTime > 1000)
        mFindText.clear();
    mFindTime = now;
    mFindText += juce::String::charToString(typed);
    if (!FindRow(mFindText))
        JCBeep();
    return true;
}

void JCRawFileBrowser::ClearName()
{
    mName.clear();
    UpdateButtons();
}

void JCRawFileBrowser::SetFileName(juce::String const& name)
{
    mName.setText(name, true);
    UpdateButtons();
}

void JCRawFileBrowser::SetStartFile(AKFilePath const& file)
{
    mStart = file;
    mProposed = AK2JCString(file.FileName());
    if (mMode == JCRawBrowseMode::kSaveFile)
        OfferProposedName();
    else
        SetFileName(mProposed);
}

juce::String JCRawFileBrowser::GetFileName() const { return mName.getText(); }

void JCRawFileBrowser::SelectRows(int first, int last)
{
    if (!mMultiple)
        last = first;
    mList.selectRangeOfRows(first, last, true);
}

std::vector<int> JCRawFileBrowser::SelectedRows() const
{
    std::vector<int> rows;
    juce::SparseSet<int> const selected = mList.getSelectedRows();
    for (int i = 0; i < selected.size(); ++i) {
        int const row = selected[i];
        if (row >= 0 && row < GetNumRows())
            rows.push_back(row);
    }
    return rows;
}

juce::Component* JCRawFileBrowser::refreshComponentForRow(int row, bool selected, juce::Component* existing)
{
    auto* item = dynamic_cast<ItemComponent*>(existing);
    if (row < 0 || row >= GetNumRows()) {
        delete existing;
        return nullptr;
    }
    if (item == nullptr) {
        delete existing;
        item = new ItemComponent();
    }
    item->Set(GetRow(row), selected);
    return item;
}

void JCRawFileBrowser::selectedRowsChanged(int)
{
    // The rows the field names: files, or in a folder browser its folders.
    std::vector<int> files;
    for (int row : SelectedRows()) {
        if (GetRow(row).isFolder == ListsFolders())
            files.push_back(row);
    }
    // Several files chosen are read from the list: the field shows their
    // names and takes no typing while they are.
    if (files.size() > 1) {
        juce::StringArray names;
        for (int row : files)
            names.add(ShownName(GetRow(row)));
        mName.setReadOnly(true);
        mName.setText(names.joinIntoString(", "), false);
    } else {
        mName.setReadOnly(false);
        if (files.size() == 1)
            mName.setText(ShownName(GetRow(files[0])), false);
    }
    UpdateButtons();
}

bool JCRawFileBrowser::Resolve(juce::String const& typed, AKFilePath* path, bool* isFolder) const
{
    AKFilePath named;
    if (!Named(typed, &named))
        return false;
    if (AKFileUtils::DirExists(named)) {
        named.ForceDirectorySyntax();
        *path = named;
        *isFolder = true;
        return true;
    }
    named.ForceFileSyntax();
    if (!AKFileUtils::FileExists(named))
        return false;
    *path = named;
    *isFolder = false;
    return true;
}

bool JCRawFileBrowser::Named(juce::String const& typed, AKFilePath* path) const
{
    if (typed.isEmpty())
        return false;
    // "~" and "~/..." start at the user's home folder.
    juce::String text = typed;
    if (text == "~" || text.startsWith("~/"))
        text = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName() + "/" +
               text.substring(text == "~" ? 1 : 2);
    AKFilePath named(JC2AKPathText(text));
    if (!named.IsAbsolute() && !named.MakeAbsolute(mRoot))
        return false;
    named.SimplifyPath();
    *path = named;
    return true;
}

int JCRawFileBrowser::RowShownInField() const
{
    std::vector<int> const rows = SelectedRows();
    if (rows.size() != 1 || GetRow(rows[0]).isFolder != ListsFolders())
        return -1;
    juce::String const typed = mName.getText().trim();
    return typed == ShownName(GetRow(rows[0])) ? rows[0] : -1;
}

AKFilePathArray JCRawFileBrowser::GetChosenFolders() const
{
    AKFilePathArray chosen;
    std::vector<int> const rows = SelectedRows();
    if (rows.size() > 1) {
        for (int row : rows)
            chosen.Push(GetRow(row).path);
        return chosen;
    }
    if (int const row = RowShownInField(); row >= 0) {
        chosen.Push(GetRow(row).path);
        return chosen;
    }
    juce::String const typed = mName.getText().trim();
    if (typed.isEmpty()) {
        chosen.Push(mRoot);
        return chosen;
    }
    AKFilePath path;
    bool isFolder = false;
    if (Resolve(typed, &path, &isFolder) && isFolder)
        chosen.Push(path);
    return chosen;
}

bool JCRawFileBrowser::GetSaveTarget(AKFilePath* path) const
{
    bool const folder = mMode == JCRawBrowseMode::kSaveFolder;
    AKFilePath target;
    AKFilePath startFolder(mStart);
    startFolder.RemoveFileName();
    juce::String const typed = mName.getText().trim();
    if (int const row = RowShownInField(); row >= 0) {
        target = GetRow(row).path;
    } else if (!mStart.IsEmpty() && startFolder == mRoot && typed == AK2JCString(mStart.FileName())) {
        target = mStart;
    } else if (!folder && !mStart.IsEmpty() && typed == mProposed) {
        // The proposed name in another folder keeps its own bytes.
        target = mRoot;
        target.SetFileName(mStart.FileName());
    } else if (typed.isEmpty() && folder) {
        target = mRoot;
    } else if (!folder && typed.endsWithChar('/')) {
        // A folder's name is never a file's.
        return false;
    } else if (!Named(typed, &target)) {
        return false;
    }
    if (folder) {
        // A folder there, or a new one in a folder that is there.
        target.ForceDirectorySyntax();
        AKFilePath parent(target);
        parent.RemoveLastComponent();
        AKFilePath asFile(target);
        asFile.ForceFileSyntax();
        if (!AKFileUtils::DirExists(target) && (AKFileUtils::FileExists(asFile) || !AKFileUtils::DirExists(parent)))
            return false;
    } else {
        // A file goes into a folder that is there, under a name that is not
        // a folder's.
        target.ForceFileSyntax();
        AKFilePath parent(target);
        parent.RemoveFileName();
        if (target.FileName().IsEmpty() || AKFileUtils::DirExists(target) || !AKFileUtils::DirExists(parent))
            return false;
        // The name saved is the name asked about: with its extension.
        if (!IsOfTheTypes(target, mTypes)) {
            target.AddExtension(JC2AKPathText(mTypes[0]));
            if (AKFileUtils::DirExists(target))
                return false;
        }
    }
    *path = target;
    return true;
}

AKFilePathArray JCRawFileBrowser::GetChosenFiles() const
{
    AKFilePathArray chosen;
    std::vector<int> files;
    for (int row : SelectedRows()) {
        if (!GetRow(row).isFolder)
            files.push_back(row);
    }
    if (files.size() > 1) {
        for (int row : files)
            chosen.Push(GetRow(row).path);
        return chosen;
    }
    juce::String const typed = mName.getText().trim();
    // The field shows the chosen file's name: the file is taken by its path,
    // as the shown name may have lost bytes.
    if (files.size() == 1 && (typed.isEmpty() || typed == ShownName(GetRow(files[0])))) {
        chosen.Push(GetRow(files[0]).path);
        return chosen;
    }
    AKFilePath path;
    bool isFolder = false;
    if (Resolve(typed, &path, &isFolder) && !isFolder)
        chosen.Push(path);
    return chosen;
}

void JCRawFileBrowser::UpdateButtons()
{
    AKFilePath target;
    switch (mMode) {
    case JCRawBrowseMode::kChooseFolders:
        mOpen.setEnabled(!GetChosenFolders().IsEmpty());
        return;
    case JCRawBrowseMode::kSaveFolder:
        mOpen.setEnabled(GetSaveTarget(&target));
        return;
    case JCRawBrowseMode::kSaveFile: {
        bool isFolder = false;
        mOpen.setEnabled(GetSaveTarget(&target) || (Resolve(mName.getText().trim(), &target, &isFolder) && isFolder));
        return;
    }
    case JCRawBrowseMode::kOpenFiles:
        break;
    }
    bool folder = false;
    std::vector<int> const rows = SelectedRows();
    AKFilePath path;
    if (rows.size() == 1 && GetRow(rows[0]).isFolder && mName.getText().trim().isEmpty())
        folder = true;
    else if (bool isFolder = false; Resolve(mName.getText().trim(), &path, &isFolder) && isFolder)
        folder = true;
    mOpen.setEnabled(folder || !GetChosenFiles().IsEmpty());
}

bool JCRawFileBrowser::AgreesToReplace(AKFilePath const& path)
{
    // A folder saved into replaces nothing.
    if (path.HasDirectorySyntax() || !AKFileUtils::FileExists(path))
        return true;
    juce::String const message = JCLocalised("There's already a file called:") + " " + AK2JCString(path.String()) +
                                 "\n\n" + JCLocalised("Are you sure you want to overwrite it?");
    return JCAlertCustom(message, JCLocalised("Overwrite"), JCLocalised("Cancel"), {},
                         JCLocalised("File already exists"), true, this) == kJCAlertFirstButton;
}

void JCRawFileBrowser::Finish(AKFilePathArray const& taken)
{
    if (onDone)
        onDone(taken);
}

void JCRawFileBrowser::TakeToSave()
{
    // A folder typed is shown, as in the open browser.
    AKFilePath path;
    bool isFolder = false;
    juce::String const typed = mName.getText().trim();
    bool const elsewhere = IsTypedPath(typed);
    if (mMode == JCRawBrowseMode::kSaveFile || elsewhere) {
        if (RowShownInField() < 0 && Resolve(typed, &path, &isFolder) && isFolder &&
            (mMode == JCRawBrowseMode::kSaveFile || path != mRoot)) {
            GoInto(path);
            return;
        }
    }
    if (!GetSaveTarget(&path)) {
        JCBeep();
        return;
    }
    if (AgreesToReplace(path))
        Finish(AKFilePathArray{path});
}

void JCRawFileBrowser::TakeFolders()
{
    AKFilePathArray const chosen = GetChosenFolders();
    if (chosen.IsEmpty()) {
        JCBeep();
        return;
    }
    Finish(chosen);
}

void JCRawFileBrowser::Take()
{
    if (mMode == JCRawBrowseMode::kSaveFile || mMode == JCRawBrowseMode::kSaveFolder) {
        TakeToSave();
        return;
    }
    if (mMode == JCRawBrowseMode::kChooseFolders) {
        TakeFolders();
        return;
    }
    AKFilePathArray const chosen = GetChosenFiles();
    if (!chosen.IsEmpty()) {
        Finish(chosen);
        return;
    }
    // "Open" on a folder shows it.
    AKFilePath path;
    bool isFolder = false;
    std::vector<int> const rows = SelectedRows();
    if (Resolve(mName.getText().trim(), &path, &isFolder) && isFolder) {
        if (SetRoot(path))
            ClearName();
    } else if (rows.size() == 1 && GetRow(rows[0]).isFolder) {
        SetRoot(GetRow(rows[0]).path);
    }
}

void JCRawFileBrowser::TakeRow(int row)
{
    if (row < 0 || row >= GetNumRows())
        return;
    AKFolderEntry const entry = GetRow(row);
    if (entry.isFolder) {
        // A folder browser's field named the folder gone into; a save
        // browser's keeps the name to save.
        if (SetRoot(entry.path) && ListsFolders())
            ClearName();
        return;
    }
    if (mMode == JCRawBrowseMode::kSaveFile) {
        if (AgreesToReplace(entry.path))
            Finish(AKFilePathArray{entry.path});
        return;
    }
    Finish(AKFilePathArray{entry.path});
}

void JCRawFileBrowser::ReturnInField()
{
    juce::String const typed = mName.getText().trim();
    if (mMode == JCRawBrowseMode::kSaveFile && !mName.isReadOnly() && RowShownInField() < 0 && IsTypedPath(typed)) {
        // A typed path shows its folder, with its name in the field: the
        // next Return (or "Save") saves there.
        AKFilePath path;
        bool isFolder = false;
        if (Resolve(typed, &path, &isFolder) && isFolder) {
            GoInto(path);
            return;
        }
        if (typed.endsWithChar('/')) {
            // A folder that is not there.
            JCBeep();
            return;
        }
        AKFilePath folder;
        if (Named(typed, &folder)) {
            folder.ForceFileSyntax();
            juce::String const name = AK2JCString(folder.FileName());
            folder.RemoveFileName();
            if (!name.isEmpty() && SetRoot(folder)) {
                SetFileName(name);
                return;
            }
        }
        JCBeep();
        return;
    }
    if (mMode != JCRawBrowseMode::kOpenFiles) {
        // A folder browser chooses the folder named in the one shown; a
        // typed path to another folder is shown first.
        AKFilePath path;
        bool isFolder = false;
        if (ListsFolders() && !mName.isReadOnly() && RowShownInField() < 0 && IsTypedPath(typed) &&
            Resolve(typed, &path, &isFolder) && isFolder && path != mRoot) {
            if (SetRoot(path))
                ClearName();
            return;
        }
        Take();
        return;
    }
    AKFilePath path;
    bool isFolder = false;
    if (!mName.isReadOnly() && Resolve(typed, &path, &isFolder) && isFolder) {
        if (SetRoot(path))
            ClearName();
        return;
    }
    Take();
}

bool JCRawFileBrowser::keyPressed(juce::KeyPress const& key)
{
    // Return where no control takes it (the list with no row chosen) does
    // what the button does, as in the toolkit's choosers: a folder browser
    // then chooses the folder shown.
    if (!key.isKeyCode(juce::KeyPress::returnKey) || key.getModifiers().isAnyModifierKeyDown())
        return BrowserKey(key, true);
    if (mOpen.isEnabled())
        Take();
    return true;
}

void JCRawFileBrowser::listBoxItemDoubleClicked(int row, juce::MouseEvent const&) { TakeRow(row); }

void JCRawFileBrowser::returnKeyPressed(int lastRowSelected)
{
    // Return on folders chosen in a folder browser chooses them.
    if (ListsFolders()) {
        Take();
        return;
    }
    if (SelectedRows().size() > 1)
        Take();
    else
        TakeRow(lastRowSelected);
}

void JCRawFileBrowser::resized()
{
    juce::Rectangle<int> area = getLocalBounds().reduced(8);
    juce::Rectangle<int> top = area.removeFromTop(26);
    mUp->setBounds(top.removeFromRight(30));
    top.removeFromRight(4);
    mFolders.setBounds(top);
    area.removeFromTop(6);
    juce::Rectangle<int> buttons = area.removeFromBottom(28);
    if (mNewFolder.isVisible())
        mNewFolder.setBounds(buttons.removeFromLeft(110));
    mCancel.setBounds(buttons.removeFromRight(90));
    buttons.removeFromRight(8);
    mOpen.setBounds(buttons.removeFromRight(90));
    area.removeFromBottom(8);
    juce::Rectangle<int> name = area.removeFromBottom(24);
    name.removeFromLeft(50);
    mName.setBounds(name);
    area.removeFromBottom(6);
    mList.setBounds(area);
}

namespace {

// The modal window around a browser; closing it cancels.
class RawBrowserWindow : public juce::DialogWindow
{
public:
    RawBrowserWindow(juce::String const& title, JCRawFileBrowser& browser)
        : juce::DialogWindow(title, juce::Colours::lightgrey, true, false)
    {
        // Set up whole before it goes on the desktop (see
        // JCWindowOnDesktop.h).
        setUsingNativeTitleBar(kJCAppUseNativeWindows);
        setContentNonOwned(&browser, false);
        setResizable(true, false);
        setResizeLimits(360, 300, 4000, 4000);
        // The browser's name field takes the focus the window gets.
        setWantsKeyboardFocus(false);
        // Mapped at its size: a window that grows once shown shows what lay
        // under its new part until it is drawn there.
        setSize(600, 500);
        JCPutOnDesktopOnceInFront(*this);
        centreWithSize(600, 500);
    }

    void closeButtonPressed() override { exitModalState(0); }
};

}  // namespace

namespace {

AKFilePath HomeFolder() { return JC2AKFilePath(juce::File::getSpecialLocation(juce::File::userHomeDirectory), true); }

// Runs the browser in a modal window; the paths taken, empty when cancelled.
AKFilePathArray RunBrowser(JCRawFileBrowser& browser, juce::String const& title)
{
    AKFilePathArray taken;
    int result = 0;
    {
        JCModalReturn const back;
        RawBrowserWindow window(title, browser);
        browser.onDone = [&](AKFilePathArray const& chosen) {
            taken = chosen;
            window.exitModalState(chosen.IsEmpty() ? 0 : 1);
        };
        window.setVisible(true);
        result = window.runModalLoop();
        window.setVisible(false);
        window.clearContentComponent();
    }
    if (result == 0)
        taken.Clear();
    return taken;
}

}  // namespace

bool JCRawBrowseForFilesToOpen(AKFilePathArray* paths, juce::String const& title, juce::StringArray const& types,
                               bool multiple, AKFilePath const& start)
{
    if (paths != nullptr)
        paths->Clear();
    JCRawFileBrowser browser(types, multiple);
    if (!start.IsAbsolute() || !browser.SetRoot(start))
        browser.SetRoot(HomeFolder());
    AKFilePathArray const taken = RunBrowser(browser, title);
    if (taken.IsEmpty())
        return false;
    if (paths != nullptr)
        *paths = taken;
    return true;
}

bool JCRawBrowseForFolders(AKFilePathArray* paths, juce::String const& title, bool multiple, AKFilePath const& start)
{
    if (paths != nullptr)
        paths->Clear();
    JCRawFileBrowser browser({}, multiple, JCRawBrowseMode::kChooseFolders);
    if (!start.IsAbsolute() || !browser.SetRoot(start))
        browser.SetRoot(HomeFolder());
    AKFilePathArray const taken = RunBrowser(browser, title);
    if (taken.IsEmpty())
        return false;
    if (paths != nullptr)
        *paths = taken;
    return true;
}

bool JCRawBrowseForSave(AKFilePath* path, juce::String const& title, juce::StringArray const& types, bool folder)
{
    AKFilePath const start = path != nullptr ? *path : AKFilePath();
    if (path != nullptr)
        path->Clear();
    JCRawFileBrowser browser(types, false, folder ? JCRawBrowseMode::kSaveFolder : JCRawBrowseMode::kSaveFile);
    // A folder to save into starts in it; a file, in its folder with its
    // name in the field.
    AKFilePath from(start);
    if (!folder && start.IsAbsolute() && start.HasFileSyntax())
        from.RemoveFileName();
    if (!start.IsAbsolute() || !browser.SetRoot(from))
        browser.SetRoot(HomeFolder());
    if (!folder && !start.IsEmpty())
        browser.SetStartFile(start);
    AKFilePathArray const taken = RunBrowser(browser, title);
    if (taken.IsEmpty())
        return false;
    if (path != nullptr)
        *path = taken[0];
    return true;
}
