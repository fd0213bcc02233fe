#include "app/dialogs/JCRawFileBrowser.h"

#include <algorithm>

#include "app/dialogs/JCRawBrowserNames.h"
#include "app/dialogs/JCRawNameOrder.h"
#include "app/shell/CAppLookAndFeel.h"
#include "app/toolkit/JCStrings.h"
#include "app/toolkit/JCSystem.h"
#include "app/toolkit/JCWindowOnDesktop.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/files/AKFileUtils.h"

namespace {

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
        juce::String const name = JCRawShownName(entry);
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
    mName.onReturnKey = [this] { Take(); };
    mName.onEscapeKey = [this] {
        if (onDone)
            onDone({});
    };
    // The buttons follow the field at once, so that a click right after
    // the keys takes what they typed; the toolkit's later notice still
    // covers text set from outside (an accessibility client).
    mName.onEdit = [this] {
        mNameFromRows = false;
        UpdateButtons();
    };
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
                                     return !e.isFolder && (foldersOnly || !JCRawIsOfTheTypes(e.path, mTypes));
                                 }),
                  entries.end());
    std::sort(entries.begin(), entries.end(), [](AKFolderEntry const& a, AKFolderEntry const& b) {
        if (a.isFolder != b.isFolder)
            return a.isFolder;
        int const order = JCRawCompareNames(JCRawShownName(a), JCRawShownName(b));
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
        mFolders.addItem(JCRawShownFolder(mParents[i]), static_cast<int>(i) + 1);
    mFolders.setSelectedId(1, juce::dontSendNotification);
    mList.deselectAllRows();
    // The name of a row of the folder left names nothing here.
    if (mNameFromRows) {
        mNameFromRows = false;
        if (mMode == JCRawBrowseMode::kSaveFile && mProposed.isNotEmpty())
            OfferProposedName();
        else
            ClearName();
    }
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
    juce::String const wanted = JCRawFolded(start);
    for (int row = 0; row < GetNumRows(); ++row) {
        if (JCRawFolded(JCRawShownName(GetRow(row))).startsWith(wanted)) {
            mList.selectRow(row);
            mList.scrollToEnsureRowIsOnscreen(row);
            return true;
        }
    }
    return false;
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
    mNameFromRows = false;
    mName.setReadOnly(false);
    mName.clear();
    UpdateButtons();
}

void JCRawFileBrowser::SetFileName(juce::String const& name)
{
    mNameFromRows = false;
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
    std::vector<int> const files = RowsOfTheKindListed();
    // Several files chosen are read from the list: the field shows their
    // names and takes no typing while they are.
    if (files.size() > 1) {
        juce::StringArray names;
        for (int row : files)
            names.add(JCRawShownName(GetRow(row)));
        mName.setReadOnly(true);
        mName.setText(names.joinIntoString(", "), false);
        mNameFromRows = true;
    } else {
        mName.setReadOnly(false);
        if (files.size() == 1) {
            mName.setText(JCRawShownName(GetRow(files[0])), false);
            mNameFromRows = true;
        }
    }
    UpdateButtons();
}

void JCRawFileBrowser::UpdateButtons()
{
    AKFilePath target;
    switch (mMode) {
    case JCRawBrowseMode::kChooseFolders:
        mOpen.setEnabled(!GetChosen().IsEmpty());
        return;
    case JCRawBrowseMode::kSaveFolder:
    case JCRawBrowseMode::kSaveFile:
        mOpen.setEnabled(GetSaveTarget(&target) || MeaningOfField().action == JCTypedMeaning::Action::kGoInto);
        return;
    case JCRawBrowseMode::kOpenFiles:
        break;
    }
    std::vector<int> const rows = SelectedRows();
    bool const folder = (rows.size() == 1 && GetRow(rows[0]).isFolder && mName.getText().trim().isEmpty()) ||
                        MeaningOfField().action == JCTypedMeaning::Action::kGoInto;
    mOpen.setEnabled(folder || !GetChosen().IsEmpty());
}

bool JCRawFileBrowser::AgreesToReplace(AKFilePath const& path) { return JCAgreesToReplace(path, this); }

void JCRawFileBrowser::Finish(AKFilePathArray const& taken)
{
    if (onDone)
        onDone(taken);
}

void JCRawFileBrowser::Act(JCTypedMeaning const& meaning, bool typed)
{
    switch (meaning.action) {
    case JCTypedMeaning::Action::kGoInto:
        if (typed) {
            GoInto(meaning.path);
        } else if (SetRoot(meaning.path) && ListsFolders()) {
            // A folder browser's field named the folder gone into; a save
            // browser's keeps the name typed to save.
            ClearName();
        }
        return;
    case JCTypedMeaning::Action::kOpen:
        Finish(AKFilePathArray{meaning.path});
        return;
    case JCTypedMeaning::Action::kSaveAs: {
        // What is typed is saved by the field's target: the start file's
        // own bytes, the extension added.
        AKFilePath target(meaning.path);
        if (typed && !GetSaveTarget(&target)) {
            JCBeep();
            return;
        }
        if (AgreesToReplace(target))
            Finish(AKFilePathArray{target});
        return;
    }
    case JCTypedMeaning::Action::kRefuse:
        JCBeep();
        return;
    }
}

void JCRawFileBrowser::Take()
{
    std::vector<int> const rows = SelectedRows();
    bool const typedNothing = mName.getText().trim().isEmpty();
    // "Open" on a folder chosen in the list, nothing typed, shows it.
    if (mMode == JCRawBrowseMode::kOpenFiles && typedNothing && rows.size() == 1 && GetRow(rows[0]).isFolder) {
        TakeRow(rows[0]);
        return;
    }
    // The rows chosen, which the field shows: taken by their paths, as
    // their shown names may have lost bytes.
    bool const byRows = mName.isReadOnly() || RowShownInField() >= 0 ||
                        (mMode == JCRawBrowseMode::kOpenFiles && typedNothing && !rows.empty());
    if (!byRows) {
        Act(MeaningOfField(), true);
        return;
    }
    AKFilePathArray chosen;
    AKFilePath target;
    switch (mMode) {
    case JCRawBrowseMode::kOpenFiles:
    case JCRawBrowseMode::kChooseFolders:
        chosen = GetChosen();
        break;
    case JCRawBrowseMode::kSaveFile:
    case JCRawBrowseMode::kSaveFolder:
        if (GetSaveTarget(&target) && AgreesToReplace(target))
            chosen.Push(target);
        else if (!target.IsEmpty())
            return;
        break;
    }
    if (chosen.IsEmpty()) {
        JCBeep();
        return;
    }
    Finish(chosen);
}

void JCRawFileBrowser::TakeRow(int row)
{
    if (row < 0 || row >= GetNumRows())
        return;
    Act(JCTypedMeaning::OfPath(mMode, GetRow(row).path, mRoot, &JCTypedMeaning::KindOnDisk), false);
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
