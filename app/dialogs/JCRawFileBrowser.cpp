#include "app/dialogs/JCRawFileBrowser.h"

#include <algorithm>

#include "app/dialogs/JCModalReturn.h"
#include "app/shell/CAppLookAndFeel.h"
#include "app/toolkit/JCStrings.h"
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

JCRawFileBrowser::JCRawFileBrowser(juce::StringArray const& types, bool multiple)
    : mTypes(types), mMultiple(multiple), mList("files", this), mOpen(JCLocalised("Open")),
      mCancel(JCLocalised("Cancel"))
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
    mUp->onClick = [this] {
        if (mParents.size() > 1)
            SetRoot(mParents[1]);
    };
    addAndMakeVisible(mList);
    mList.setMultipleSelectionEnabled(multiple);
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
    mName.onTextChange = [this] { UpdateButtons(); };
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
    stopTimer();
    // Keys already typed into the field stay as they are.
    if (!mName.hasKeyboardFocus(false))
        mName.grabKeyboardFocus();
}

bool JCRawFileBrowser::SetRoot(AKFilePath const& folder)
{
    AKFilePath root(folder);
    root.ForceDirectorySyntax();
    std::vector<AKFolderEntry> entries;
    if (AKFolderListing::List(root, entries) != 0)
        return false;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](AKFolderEntry const& e) { return !e.isFolder && !IsOfTheTypes(e.path, mTypes); }),
                  entries.end());
    std::sort(entries.begin(), entries.end(), [](AKFolderEntry const& a, AKFolderEntry const& b) {
        if (a.isFolder != b.isFolder)
            return a.isFolder;
        int const order = ShownName(a).compareNatural(ShownName(b));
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

void JCRawFileBrowser::SetFileName(juce::String const& name) { mName.setText(name, true); }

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
    std::vector<int> files;
    for (int row : SelectedRows()) {
        if (!GetRow(row).isFolder)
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
    if (typed.isEmpty())
        return false;
    AKFilePath named(JC2AKPathText(typed));
    if (!named.IsAbsolute() && !named.MakeAbsolute(mRoot))
        return false;
    named.SimplifyPath();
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
    bool folder = false;
    std::vector<int> const rows = SelectedRows();
    AKFilePath path;
    if (rows.size() == 1 && GetRow(rows[0]).isFolder && mName.getText().trim().isEmpty())
        folder = true;
    else if (bool isFolder = false; Resolve(mName.getText().trim(), &path, &isFolder) && isFolder)
        folder = true;
    mOpen.setEnabled(folder || !GetChosenFiles().IsEmpty());
}

void JCRawFileBrowser::Take()
{
    AKFilePathArray const chosen = GetChosenFiles();
    if (!chosen.IsEmpty()) {
        if (onDone)
            onDone(chosen);
        return;
    }
    // "Open" on a folder shows it.
    AKFilePath path;
    bool isFolder = false;
    std::vector<int> const rows = SelectedRows();
    if (Resolve(mName.getText().trim(), &path, &isFolder) && isFolder) {
        if (SetRoot(path))
            mName.clear();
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
        SetRoot(entry.path);
        return;
    }
    if (onDone)
        onDone(AKFilePathArray{entry.path});
}

void JCRawFileBrowser::ReturnInField()
{
    juce::String const typed = mName.getText().trim();
    AKFilePath path;
    bool isFolder = false;
    if (!mName.isReadOnly() && Resolve(typed, &path, &isFolder) && isFolder) {
        if (SetRoot(path))
            mName.clear();
        return;
    }
    Take();
}

void JCRawFileBrowser::listBoxItemDoubleClicked(int row, juce::MouseEvent const&) { TakeRow(row); }

void JCRawFileBrowser::returnKeyPressed(int lastRowSelected)
{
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
        : juce::DialogWindow(title, juce::Colours::lightgrey, true, true)
    {
        setUsingNativeTitleBar(kJCAppUseNativeWindows);
        setContentNonOwned(&browser, false);
        setResizable(true, false);
        setResizeLimits(360, 300, 4000, 4000);
        centreWithSize(600, 500);
        // The browser's name field takes the focus the window gets.
        setWantsKeyboardFocus(false);
    }

    void closeButtonPressed() override { exitModalState(0); }
};

}  // namespace

bool JCRawBrowseForFilesToOpen(AKFilePathArray* paths, juce::String const& title, juce::StringArray const& types,
                               bool multiple)
{
    if (paths != nullptr)
        paths->Clear();
    JCRawFileBrowser browser(types, multiple);
    browser.SetRoot(JC2AKFilePath(juce::File::getSpecialLocation(juce::File::userHomeDirectory), true));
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
    if (result == 0 || taken.IsEmpty())
        return false;
    if (paths != nullptr)
        *paths = taken;
    return true;
}
