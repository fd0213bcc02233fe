/*
 * Edits a private copy of the plug-in search paths and writes it to the preferences when Ok is
 * pressed, so Cancel has nothing to restore. The plus button and dropped folders both end in
 * AddFolders, the minus button in DoPathRemove, and the check boxes in SetRowEnabled. When they
 * change mPaths, UpdateTable redraws the rows, the count and the buttons from it. The table asks
 * refreshComponentForCell for its check boxes, which report clicks back to the panel by row
 * number.
 */
#include "app/dialogs/CPanelPluginSearchPaths.h"

#include "app/dialogs/JCFileChoosers.h"
#include "app/dialogs/JCWindowShortcuts.h"
#include "app/shell/CAppResources.h"
#include "app/toolkit/JCDroppedPaths.h"
#include "app/toolkit/JCStrings.h"
#include "app/toolkit/JCSystem.h"
#include "app/windows/CUtilTableLayout.h"
#include "app/windows/CUtilSoundColumns.h"
#include "audio/plugins/QVPluginMgr.h"
#include "engine/preferences/QVPrefs.h"

#include <memory>

namespace {

constexpr int kColumnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::appearsOnColumnMenu;

// Returns the list by value so that the default constructor can hand it straight to the one taking
// a list.
QVPluginSearchPathArray PathsFromPrefs()
{
    QVPluginSearchPathArray paths;
    QVPluginMgr::sShared.GetSearchPathsFromPrefs(&paths);
    return paths;
}

}  // namespace

// --- Check box cell ---

CCustomTableCheckBox::CCustomTableCheckBox(CPanelPluginSearchPaths& owner) : mOwner(owner)
{
    // A click on the box leaves the keyboard focus where it was.
    mToggle.setWantsKeyboardFocus(false);
    mToggle.addListener(this);
    addAndMakeVisible(mToggle);
}

CCustomTableCheckBox::~CCustomTableCheckBox() { mToggle.removeListener(this); }

// The table reuses boxes for other rows, so the position is set anew on every refresh and must not
// be taken as fixed.
void CCustomTableCheckBox::SetRowAndColumn(int row, int columnId)
{
    mRow = row;
    mColumnId = columnId;
}

void CCustomTableCheckBox::buttonClicked(juce::Button* button)
{
    // The row was stored at the last refresh and is checked against the present list before it is
    // used.
    if (button == &mToggle && mRow >= 0 && mRow < mOwner.getNumRows())
        mOwner.SetRowEnabled(mRow, mToggle.getToggleState());
}

// Leaves 6 at the left and 2 on the other sides: in a cell 32 wide the toggle spans 6 to 30.
void CCustomTableCheckBox::resized() { mToggle.setBounds(6, 2, getWidth() - 8, getHeight() - 4); }

// --- Panel ---

CPanelPluginSearchPaths::CPanelPluginSearchPaths() : CPanelPluginSearchPaths(PathsFromPrefs()) {}

// Works on a copy of the given paths. Folders that arrive by drag and drop pass through
// JCFilterDirPaths.
CPanelPluginSearchPaths::CPanelPluginSearchPaths(QVPluginSearchPathArray const& paths)
    : JCPathsDropTarget(*this, JCFilterDirPaths), mPaths(paths), mTable(this, kCPanelPluginSearchPathsTableStyle),
      mPlus(kJCImage_GenericPlus), mMinus(kJCImage_GenericMinus), mHint(JCLocalised("Drag&Drop Directories Above")),
      mReveal(JCLocalised("Reveal")), mCancel(JCLocalised("Cancel")), mOk(JCLocalised("Ok"))
{
    // Runs before the first UpdateTable, because the type text and the row colour depend on
    // whether a folder exists.
    mPaths.CheckForExistenceOfDirs();
    mTable.setColour(juce::ListBox::outlineColourId, juce::Colours::grey);
    juce::TableHeaderComponent& header = mTable.getHeader();
    header.addColumn(juce::String(), kColumnEnabled, 32, 32, 32, kColumnFlags);
    header.addColumn(JCLocalised("Type"), kColumnType, 80, 80, 80, kColumnFlags);
    // With no upper limit on its width, this is the column that can take the space the two fixed
    // ones leave.
    header.addColumn(JCLocalised("Path"), kColumnPath, 180, 180, -1, kColumnFlags);
    mTable.setModel(this);
    addAndMakeVisible(mTable);

    mHint.setColour(juce::Label::textColourId, juce::Colours::grey);
    mHint.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(mCount);
    addAndMakeVisible(mHint);
    for (juce::Button* button : std::initializer_list<juce::Button*>{&mPlus, &mMinus, &mReveal, &mCancel, &mOk}) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    // Escape acts as a click on Cancel and ends the dialog with 0; the edited copy is dropped with
    // the panel.
    mCancel.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    UpdateTable();
}

// The table is a member and outlives this body, so it must stop using the panel as its model
// first.
CPanelPluginSearchPaths::~CPanelPluginSearchPaths() { mTable.setModel(nullptr); }

void CPanelPluginSearchPaths::SetRowEnabled(int row, bool enabled)
{
    if (row < 0 || static_cast<unsigned int>(row) >= mPaths.Count())
        return;
    mPaths[static_cast<unsigned int>(row)].isEnabled = enabled;
    // The whole table is refreshed because the flag also decides the text colour of the row's
    // other cells.
    UpdateTable();
}

void CPanelPluginSearchPaths::UpdateTable()
{
    // Passing true also clears the selection, so callers that want rows selected must select them
    // afterwards.
    mTable.updateAndRepaint(true);
    mCount.setText(CUtilCellCount(mPaths.Count(), "No Item", "Item", "Items"), juce::dontSendNotification);
    UpdateButtons();
}

void CPanelPluginSearchPaths::UpdateButtons()
{
    bool const selected = mTable.getNumSelectedRows() > 0;
    mMinus.setEnabled(selected);
    mReveal.setEnabled(selected);
}

// --- Editing ---

bool CPanelPluginSearchPaths::AddFolders(AKFilePathArray const& folders)
{
    // An empty list is turned away before mPaths is touched. If nothing could be appended, the
    // table and its selection stay as they are.
    if (folders.IsEmpty() || !mPaths.AppendUserPaths(folders, true))
        return false;
    UpdateTable();
    // Selection comes after UpdateTable, which would clear it. It is made without a notification,
    // so UpdateButtons has to follow.
    SelectRows(folders);
    UpdateButtons();
    return true;
}

void CPanelPluginSearchPaths::DoPathAdd()
{
    AKFilePathArray folders;
    if (JCDialogChooseDirectories(&folders, JCLocalised("Select Plugins Search Paths"), this))
        AddFolders(folders);
}

// Removes the selected user paths and returns how many went; default paths are skipped. With rows
// 0, 2 and 4 selected and row 0 a default, rows 4 and 2 are removed and the result is 2. A beep
// tells the user that nothing was selected or nothing could be removed.
int CPanelPluginSearchPaths::DoPathRemove()
{
    juce::SparseSet<int> const selected = mTable.getSelectedRows();
    if (selected.isEmpty()) {
        JCBeep();
        return 0;
    }
    int removed = 0;
    // From the last selected row to the first: the rows before stay in place.
    for (int i = selected.size() - 1; i >= 0; --i) {
        int const row = selected[i];
        if (row < 0 || static_cast<unsigned int>(row) >= mPaths.Count())
            continue;
        if (!mPaths[static_cast<unsigned int>(row)].isDefault) {
            mPaths.Remove(static_cast<unsigned int>(row));
            ++removed;
        }
    }
    if (removed > 0)
        UpdateTable();
    else
        JCBeep();
    return removed;
}

bool CPanelPluginSearchPaths::DoPathReveal()
{
    int const row = mTable.getSelectedRow();
    // Needs exactly one selected row; with several selected, nothing is opened and the result is
    // false.
    if (mTable.getNumSelectedRows() != 1 || row < 0 || static_cast<unsigned int>(row) >= mPaths.Count())
        return false;
    AK2JCFilePath(mPaths[static_cast<unsigned int>(row)].path).revealToUser();
    return true;
}

void CPanelPluginSearchPaths::SelectRows(AKFilePathArray const& folders)
{
    juce::Array<int> rows;
    for (AKFilePath const& folder : folders) {
        unsigned int index = 0;
        // Folders missing from the list are passed over, and two that match the same entry select
        // its row once.
        if (mPaths.FindByPath(folder, &index))
            rows.addIfNotAlreadyThere(static_cast<int>(index));
    }
    mTable.selectRows(rows, juce::dontSendNotification);
}

// --- Table ---

int CPanelPluginSearchPaths::getNumRows() { return static_cast<int>(mPaths.Count()); }

void CPanelPluginSearchPaths::getCellContent(int row, int columnId, int*, juce::String* text,
                                             juce::Justification* justification, juce::Colour* colour)
{
    *text = juce::String();
    *colour = juce::Colours::grey;
    if (row < 0 || static_cast<unsigned int>(row) >= mPaths.Count())
        return;
    QVPluginSearchPath const& entry = mPaths[static_cast<unsigned int>(row)];
    // A missing folder is reported first, so a default path that does not exist reads "Not Found"
    // and not "Default". An existing but disabled path keeps its type and is drawn grey.
    if (columnId == kColumnType) {
        *text = JCLocalised(!entry.exists ? "Not Found" : (entry.isDefault ? "Default" : "User"));
        *justification = juce::Justification::centred;
    } else if (columnId == kColumnPath) {
        *text = AK2JCString(AKString(entry.path.c_str()));
        *justification = juce::Justification::centredLeft;
    }
    *colour = entry.isEnabled && entry.exists ? juce::Colours::black : juce::Colours::grey;
}

juce::Component* CPanelPluginSearchPaths::refreshComponentForCell(int row, int columnId, bool,
                                                                  juce::Component* existing)
{
    // The table hands over the cell's former component, which must be returned or deleted. Cells
    // outside the check box column have none, so a leftover one is deleted; deleting null does
    // nothing.
    if (columnId != kColumnEnabled) {
        delete existing;
        return nullptr;
    }
    // The cast gives null both for no component and for one of another type; in either case a new
    // box is made.
    auto* box = dynamic_cast<CCustomTableCheckBox*>(existing);
    if (box == nullptr) {
        delete existing;
        box = new CCustomTableCheckBox(*this);
    }
    box->SetRowAndColumn(row, columnId);
    bool const enabled =
        row >= 0 && static_cast<unsigned int>(row) < mPaths.Count() && mPaths[static_cast<unsigned int>(row)].isEnabled;
    // Set without a notification, as this is not a click: otherwise buttonClicked would call
    // SetRowEnabled, which redraws the table and leads back here.
    box->GetToggle().setToggleState(enabled, juce::dontSendNotification);
    return box;
}

void CPanelPluginSearchPaths::selectedRowsChanged(int) { UpdateButtons(); }

void CPanelPluginSearchPaths::buttonClicked(juce::Button* button)
{
    if (button == &mPlus)
        DoPathAdd();
    else if (button == &mMinus)
        DoPathRemove();
    else if (button == &mReveal)
        DoPathReveal();
    else if (button == &mCancel)
        JCEndPanelDialog(*this, 0);
    else if (button == &mOk)
        DoOk();
}

void CPanelPluginSearchPaths::DoOk()
{
    // The paths Ok confirms are in the preferences file before the dialog
    // goes, not only at quit.
    QVPluginMgr::sShared.SetSearchPathsToPrefs(mPaths);
    // Must come after the paths are handed to the preferences, or the file would be written
    // without them.
    QVPrefs::sShared.SaveToDefaultXmlFile(true);
    JCEndPanelDialog(*this, 1);
}

// --- Drops ---

void CPanelPluginSearchPaths::PathsDropped(AKFilePathArray const& paths) { AddFolders(paths); }

// --- Drawing ---

void CPanelPluginSearchPaths::paint(juce::Graphics& g) { PaintDragHighlight(g); }

void CPanelPluginSearchPaths::resized()
{
    JCAutoResizer const layout = CUtilTableWindowLayout(*this, &mTable);
    CUtilPlacePlusMinus(layout, &mPlus, &mMinus);
    // The bottom row from left to right: count 72 to 152, hint 160 to 464, then three buttons of
    // 96 with gaps of 12, ending at 784. The hint is the part placed with the stretching anchors.
    layout.SetBounds(&mCount, 72, 360, 80, 24, kCUtilRowLeft);
    layout.SetBounds(&mHint, 160, 360, 304, 24, kCUtilRowStretch);
    layout.SetBounds(&mReveal, 472, 360, 96, 24, kCUtilRowRight);
    layout.SetBounds(&mCancel, 580, 360, 96, 24, kCUtilRowRight);
    layout.SetBounds(&mOk, 688, 360, 96, 24, kCUtilRowRight);
}

// --- Dialog ---

bool DoDialogPluginSearchPaths(juce::Component const* parent)
{
    // The panel stays owned by this function and is passed on as non-owned. It is declared before
    // the options, so it is destroyed after them, once the modal run has returned.
    auto panel = std::make_unique<CPanelPluginSearchPaths>();
    panel->setSize(1024, 720);

    juce::DialogWindow::LaunchOptions options;
    JCSetPanelDialogOptions(&options, JCLocalised("Plugins Search Paths"), parent, true);
    options.content.setNonOwned(panel.get());
    return JCRunPanelDialog(options, 1024, 320) != 0;
}
