/*
 * Shows the presets of one plug-in at a time and edits them in the manager by plug-in UID and
 * preset name. The chooser sets mCurrentPlugin, UpdateTable copies that plug-in's names and dates
 * out of the manager, and the table draws from those copies, so they must be reloaded after an
 * edit. The constructor saves the manager's state for Cancel to restore; Ok writes the current
 * state to file.
 */
#include "app/dialogs/CPanelPluginPresets.h"

#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCEasyCtrlSetup.h"
#include "app/toolkit/JCStrings.h"
#include "audio/plugins/QVPluginPresetMgr.h"

namespace {

constexpr int kColumnName = 1;
constexpr int kColumnDate = 2;
// The field's limit comes from the manager's own constant, so the two lengths cannot drift apart.
constexpr int kNameFieldLength = static_cast<int>(kQVPluginPresetNameMaxLength);
// Listed in the header's menu, fixed otherwise: no resizing, dragging or sorting.
constexpr int kColumnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::appearsOnColumnMenu;

}  // namespace

CPanelPluginPresets::CPanelPluginPresets(QVPluginPresetMgr& manager)
    : mManager(manager), mTable(this, kCPanelPluginPresetsTableStyle),
      mMessage(JCLocalised("This preset already exists ! Choose another name.")), mRenameButton(JCLocalised("Rename")),
      mRemoveButton(JCLocalised("Remove")), mCancelButton(JCLocalised("Cancel")), mOkButton(JCLocalised("Ok"))
{
    // Taken before the first edit is possible; Cancel depends on this copy.
    mManager.WriteToDictionary(&mSavedPresets);
    // Without any presets the current plug-in stays the null UID and the table is filled for that.
    if (mManager.GetPluginsThatHavePresets(&mPlugins)) {
        mCurrentPlugin = mPlugins[0].GetUID();
        // Item ids start at 1 because a juce::ComboBox reserves 0 for no selection. The items
        // follow the order of mPlugins, which lets comboBoxChanged use the item index directly:
        // the second plug-in has id 2 and index 1.
        for (unsigned int index = 0; index < mPlugins.Count(); ++index)
            mChooser.addItem(AK2JCString(mPlugins[index].GetName()), static_cast<int>(index) + 1);
    }
    // Without items the chooser reads "No Preset" and is disabled.
    JCEasyCtrlSetup(this, mChooser, JCLocalised("No Preset"));

    juce::TableHeaderComponent& header = mTable.getHeader();
    // A maximum of -1 means no upper limit, so the column may grow from its 360 but not go below
    // 20.
    header.addColumn(JCLocalised("Name"), kColumnName, 360, 20, -1, kColumnFlags);
    header.addColumn(JCLocalised("Date Created"), kColumnDate, 140, 20, -1, kColumnFlags);
    mTable.setModel(this);
    addAndMakeVisible(mTable);

    mNameField.setInputRestrictions(kNameFieldLength);
    // Escape goes on to the window's shortcuts; Return still renames.
    mNameField.setEscapeAndReturnKeysConsumed(false);
    JCEasyCtrlSetup(this, mNameField, juce::String(), false);
    JCEasyCtrlSetup(this, mMessage, juce::Colours::red);
    for (juce::TextButton* button : {&mRenameButton, &mRemoveButton, &mCancelButton, &mOkButton}) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    UpdateTable();
}

// The controls are members and are still alive here, so they are detached from the panel before
// its parts go.
CPanelPluginPresets::~CPanelPluginPresets()
{
    mShortcuts.Forget();
    mTable.setModel(nullptr);
    mChooser.removeListener(this);
    mNameField.removeListener(this);
}

void CPanelPluginPresets::UpdateTable()
{
    // The copies are renewed before the redraw, because getNumRows and getCellContent read them.
    mManager.GetPresetNamesForPlugin(mCurrentPlugin, &mNames, &mDates);
    mTable.updateAndRepaint(true);
    UpdateButtons();
}

void CPanelPluginPresets::UpdateButtons()
{
    int const selected = mTable.getNumSelectedRows();
    bool const one = selected == 1;
    mNameField.setEnabled(one);
    mRenameButton.setEnabled(one);
    mRemoveButton.setEnabled(selected >= 1);
    int const row = mTable.getSelectedRow();
    // The row is checked against the copied names as well, since the selection belongs to the
    // table and not to the list.
    if (one && row >= 0 && static_cast<unsigned int>(row) < mNames.Count())
        mNameField.setText(AK2JCString(mNames[static_cast<unsigned int>(row)]), juce::dontSendNotification);
    else
        mNameField.setText(juce::String(), juce::dontSendNotification);
    // Hiding the message here clears it on the next selection change or reload, so a warning does
    // not outlast the row it was about.
    mMessage.setVisible(false);
}

// --- Table ---

int CPanelPluginPresets::getNumRows() { return static_cast<int>(mNames.Count()); }

void CPanelPluginPresets::getCellContent(int row, int columnId, int*, juce::String* text, juce::Justification*,
                                         juce::Colour*)
{
    if (row < 0 || static_cast<unsigned int>(row) >= mNames.Count())
        return;
    unsigned int const index = static_cast<unsigned int>(row);
    // A row without a matching date leaves the cell's text as it was passed in.
    if (columnId == kColumnName) {
        *text = AK2JCString(mNames[index]);
    } else if (columnId == kColumnDate && index < mDates.Count()) {
        // Widened before multiplying: 5000000 seconds make 5000000000 milliseconds, more than 32
        // bits can hold.
        juce::Time const created(static_cast<juce::int64>(mDates[index]) * 1000);
        *text = created.toString(true, true, false, true);
    }
}

void CPanelPluginPresets::selectedRowsChanged(int) { UpdateButtons(); }

// Harmless with no row selected: the loop in DoRemove then has nothing to do and the table is not
// reloaded.
void CPanelPluginPresets::deleteKeyPressed(int) { DoRemove(); }

// --- Actions ---

void CPanelPluginPresets::buttonClicked(juce::Button* button)
{
    if (button == &mRenameButton)
        DoRename();
    else if (button == &mRemoveButton)
        DoRemove();
    else if (button == &mCancelButton)
        DoCancel();
    else if (button == &mOkButton)
        DoOk();
}

void CPanelPluginPresets::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &mChooser)
        return;
    int const index = mChooser.getSelectedItemIndex();
    // No selected item gives index -1, which maps to the null UID instead of reaching into
    // mPlugins.
    QVPluginDescUID const uid = index >= 0 && static_cast<unsigned int>(index) < mPlugins.Count()
                                    ? mPlugins[static_cast<unsigned int>(index)].GetUID()
                                    : kQVNullPluginDescUID;
    // Choosing the plug-in already shown must not reload the table, as that would drop the
    // selection and any name being typed.
    if (uid == mCurrentPlugin)
        return;
    mCurrentPlugin = uid;
    UpdateTable();
}

void CPanelPluginPresets::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (&editor == &mNameField)
        DoRename();
}

void CPanelPluginPresets::parentHierarchyChanged() { mShortcuts.Follow(*this); }

bool CPanelPluginPresets::HandleShortcut(juce::KeyPress const& key)
{
    // Handled even with nothing to remove, so Backspace does not travel on to other key handlers.
    if (key == juce::KeyPress(juce::KeyPress::backspaceKey)) {
        if (mRemoveButton.isEnabled())
            DoRemove();
        return true;
    }
    if (key == juce::KeyPress(juce::KeyPress::escapeKey)) {
        DoCancel();
        return true;
    }
    return false;
}

void CPanelPluginPresets::DoRename()
{
    // The text is read first because UpdateTable, through UpdateButtons, replaces what the field
    // shows.
    AKString newName = JC2AKPathText(mNameField.getText().trim());
    int const row = mTable.getSelectedRow();
    if (mTable.getNumSelectedRows() != 1 || row < 0 || static_cast<unsigned int>(row) >= mNames.Count())
        return;
    bool exists = false;
    bool const renamed =
        mManager.RenamePreset(mCurrentPlugin, mNames[static_cast<unsigned int>(row)], &newName, &exists);
    // The message stays up after a refused rename, together with the typed name, until
    // UpdateButtons runs again.
    if (exists)
        mMessage.setVisible(true);
    if (!renamed)
        return;
    UpdateTable();
    // The reload may have put the preset on another row, so it is looked up by name and not by its
    // old number. The name was passed to the manager by address, so a form changed there is the
    // one searched for. If it is not found, no row is selected and the field is emptied.
    unsigned int index = 0;
    if (mNames.Find(newName, &index))
        mTable.selectRow(static_cast<int>(index), juce::dontSendNotification);
    // The selection was made silently, so the buttons and the field are brought up to date by
    // hand.
    UpdateButtons();
}

void CPanelPluginPresets::DoRemove()
{
    // The rows index mNames, which does not change until UpdateTable. With A, B and C listed and
    // rows 0 and 2 selected, C is removed and then A, both under their listed names.
    juce::SparseSet<int> const selected = mTable.getSelectedRows();
    bool removed = false;
    // From the last selected row to the first: the names stay as listed.
    for (int i = selected.size() - 1; i >= 0; --i) {
        int const row = selected[i];
        if (row >= 0 && static_cast<unsigned int>(row) < mNames.Count())
            removed |= mManager.RemovePreset(mCurrentPlugin, mNames[static_cast<unsigned int>(row)]);
    }
    if (removed)
        UpdateTable();
}

void CPanelPluginPresets::DoOk()
{
    // What Ok confirms is on disk before the dialog goes, not only at quit.
    mManager.SaveToDefaultBinFile(true);
    JCEndPanelDialog(*this, 1);
}

// Restores the manager in memory before the dialog ends. The panel does not write the file on this
// path.
void CPanelPluginPresets::DoCancel()
{
    mManager.ReadFromDictionary(mSavedPresets);
    JCEndPanelDialog(*this, 0);
}

// --- Layout ---

void CPanelPluginPresets::resized()
{
    JCAutoResizer const layout({0, 0, 500, 400}, getLocalBounds());
    unsigned int const widens = kJCAnchorLeft | kJCAnchorTop | kJCAnchorRight;
    layout.SetBounds(&mChooser, 16, 16, 468, 24, widens);
    // The chooser ends at 40 and the table starts at 48, ending at 284. The table alone has the
    // bottom anchor added to the shared ones, as it is the part meant to take up extra height.
    layout.SetBounds(&mTable, 16, 48, 468, 236, widens | kJCAnchorBottom);
    JCPlaceRenameRows(layout, &mNameField, &mRenameButton, &mRemoveButton, &mCancelButton, &mOkButton);
    // Anchored at the bottom and not at the top, so it keeps its place beside the lower rows when
    // the height changes.
    layout.SetBounds(&mMessage, 16, 332, 252, 24, kJCAnchorLeft | kJCAnchorRight | kJCAnchorBottom);
}

bool DoDialogPluginPresets()
{
    auto* const panel = new CPanelPluginPresets(QVPluginPresetMgr::sShared);
    panel->setSize(560, 720);

    juce::DialogWindow::LaunchOptions options;
    JCSetPanelDialogOptions(&options, JCLocalised("Plugins Preset"), nullptr, true);
    // Ownership of the panel passes to the options, which is why it is created with a plain new.
    options.content.setOwned(panel);
    return JCRunPanelDialog(options, 560, 320) != 0;
}
