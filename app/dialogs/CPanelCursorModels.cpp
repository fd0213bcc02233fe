/*
 * Lists the models of a manager in a table and edits that manager directly, so a rename or removal
 * takes effect before the dialog is closed. The constructor first copies the manager's state into
 * mBackup; Cancel reads that copy back, while Ok saves the current state. The table keeps no list
 * of its own: its rows are looked up in the manager by index. Selection changes and successful
 * edits lead to UpdateButtons, which brings the name field and buttons in line with the selected
 * rows.
 */
#include "app/dialogs/CPanelCursorModels.h"

#include "app/dialogs/CAppDialogs.h"
#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCStrings.h"
#include "tree/selection/AKTreeSelModelMgr.h"

namespace {

// Listed in the header's menu, fixed otherwise: no resizing, dragging or sorting.
constexpr int kColumnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::appearsOnColumnMenu;

}  // namespace

CPanelCursorModels::CPanelCursorModels(AKTreeSelModelMgr& manager)
    : mManager(manager), mTable(this, kCPanelCursorModelsTableStyle), mRename(JCLocalised("Rename")),
      mRemove(JCLocalised("Remove")), mCancel(JCLocalised("Cancel")), mOk(JCLocalised("Ok"))
{
    // The copy has to be taken before any control can edit the manager, since it is what Cancel
    // restores.
    mManager.WriteToDictionary(&mBackup);
    juce::TableHeaderComponent& header = mTable.getHeader();
    // Default, minimum and maximum width are equal, which holds the column at 360.
    header.addColumn(JCLocalised("Name"), kColumnName, 360, 360, 360, kColumnFlags);
    header.addColumn(JCLocalised("Date Created"), kColumnDate, 140, 140, 140, kColumnFlags);
    mTable.setModel(this);
    addAndMakeVisible(mTable);

    mNameField.setInputRestrictions(kCPanelCursorModelsNameLength);
    mNameField.setTextToShowWhenEmpty(juce::String(), juce::Colours::grey);
    mNameField.setReadOnly(false);
    // Escape goes on to the window's shortcuts; Return still renames.
    mNameField.setEscapeAndReturnKeysConsumed(false);
    mNameField.addListener(this);
    addAndMakeVisible(mNameField);
    for (juce::TextButton* button : {&mRename, &mRemove, &mCancel, &mOk}) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    mTable.updateAndRepaint(true);
    UpdateButtons();
}

// The shortcuts and the table hold ways back into this panel, so both are cut off before the
// members are destroyed.
CPanelCursorModels::~CPanelCursorModels()
{
    mShortcuts.Forget();
    mTable.setModel(nullptr);
    mNameField.removeListener(this);
}

AKTreeSelModel* CPanelCursorModels::GetModelOfRow(int row) const
{
    ATArray<AKTreeSelModel*> const& models = mManager.GetModels();
    // The sign is tested before the cast: -1, which the table gives for no selection, would
    // otherwise become a huge unsigned index.
    if (row < 0 || static_cast<unsigned int>(row) >= models.Count())
        return nullptr;
    return models[static_cast<unsigned int>(row)];
}

void CPanelCursorModels::UpdateButtons()
{
    int const selected = mTable.getNumSelectedRows();
    bool const one = selected == 1;
    mNameField.setEnabled(one);
    mRename.setEnabled(one);
    mRemove.setEnabled(selected >= 1);
    AKTreeSelModel const* const model = one ? GetModelOfRow(mTable.getSelectedRow()) : nullptr;
    // Text typed but not yet applied is overwritten here, so DoRename reads the field before
    // anything leads to this call.
    mNameField.setText(model != nullptr ? AK2JCString(model->GetModelName()) : juce::String(),
                       juce::dontSendNotification);
}

// --- Table ---

int CPanelCursorModels::getNumRows() { return static_cast<int>(mManager.CountModels()); }

// The date counts seconds and juce::Time takes milliseconds, so 86400 becomes 86400000, one day
// after the start of 1970. The cast comes first to make the product 64 bits wide. The flags ask
// for date and time, no seconds, and the 24-hour clock.
juce::String CPanelCursorModels::FormatDate(unsigned long long date)
{
    return juce::Time(static_cast<juce::int64>(date) * 1000).toString(true, true, false, true);
}

void CPanelCursorModels::getCellContent(int row, int columnId, int*, juce::String* text, juce::Justification*,
                                        juce::Colour*)
{
    AKTreeSelModel const* const model = GetModelOfRow(row);
    if (model == nullptr) {
        *text = juce::String();
        return;
    }
    if (columnId == kColumnName)
        *text = AK2JCString(model->GetModelName());
    else if (columnId == kColumnDate)
        *text = FormatDate(model->GetModelDate());
}

void CPanelCursorModels::selectedRowsChanged(int) { UpdateButtons(); }

// --- Actions ---

void CPanelCursorModels::buttonClicked(juce::Button* button)
{
    if (button == &mRename) {
        DoRename();
    } else if (button == &mRemove) {
        DoRemove();
    } else if (button == &mCancel) {
        // The old state goes back before the dialog ends, so whoever waits for the result finds
        // the manager restored.
        mManager.ReadFromDictionary(mBackup);
        JCEndPanelDialog(*this, 0);
    } else if (button == &mOk) {
        // What Ok confirms is on disk before the dialog goes, not only at quit.
        mManager.SaveToDefaultXmlFile();
        JCEndPanelDialog(*this, 1);
    }
}

void CPanelCursorModels::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (&editor == &mNameField)
        buttonClicked(&mRename);
}

bool CPanelCursorModels::HandleShortcut(juce::KeyPress const& key)
{
    // A key built from its code alone has no modifiers, so Shift or Ctrl with Backspace does not
    // match. The key counts as handled even while Remove is disabled.
    if (key == juce::KeyPress(juce::KeyPress::backspaceKey)) {
        if (mRemove.isEnabled())
            buttonClicked(&mRemove);
        return true;
    }
    if (key == juce::KeyPress(juce::KeyPress::escapeKey)) {
        buttonClicked(&mCancel);
        return true;
    }
    return false;
}

// The panel has no window while it is being constructed, so the shortcuts are attached when its
// place in the component tree changes.
void CPanelCursorModels::parentHierarchyChanged() { mShortcuts.Follow(*this); }

void CPanelCursorModels::DoRename()
{
    int const row = mTable.getSelectedRow();
    AKTreeSelModel* const model = mTable.getNumSelectedRows() == 1 ? GetModelOfRow(row) : nullptr;
    if (model == nullptr)
        return;
    // When the manager refuses the name, the table, the selection and the typed text stay as they
    // are.
    if (!mManager.RenameModel(model, JC2AKPathText(mNameField.getText().trim())))
        return;
    // The redraw drops the selection. The row is then selected again by its number without a
    // notification, so selectedRowsChanged does not run and the second UpdateButtons is needed to
    // enable the controls and show the new name.
    mTable.updateAndRepaint(true);
    UpdateButtons();
    mTable.selectRow(row, juce::dontSendNotification);
    UpdateButtons();
}

void CPanelCursorModels::DoRemove()
{
    // This is a copy of the row numbers. With rows 1 and 3 selected, row 3 goes first and row 1
    // keeps its number; in the other order the model from row 3 would have moved to row 2.
    juce::SparseSet<int> const selected = mTable.getSelectedRows();
    bool removed = false;
    // From the last selected row to the first: the rows before stay in place.
    for (int i = selected.size() - 1; i >= 0; --i)
        removed |= mManager.RemoveModel(GetModelOfRow(selected[i]));
    if (!removed)
        return;
    mTable.updateAndRepaint(true);
    UpdateButtons();
}

// --- Layout ---

void CPanelCursorModels::resized()
{
    JCAutoResizer const layout({0, 0, 500, 400}, getLocalBounds());
    // Within the 500 by 400 design size this leaves a margin of 16 at the left, top and right, and
    // 116 below the table for the name field and buttons.
    layout.SetBounds(&mTable, 16, 16, 468, 268, kJCAnchorLeft | kJCAnchorTop | kJCAnchorRight | kJCAnchorBottom);
    JCPlaceRenameRows(layout, &mNameField, &mRename, &mRemove, &mCancel, &mOk);
}

// --- Dialog ---

bool DoDialogCursorModels()
{
    auto* const panel = new CPanelCursorModels(AKTreeSelModelMgr::sShared);
    panel->setSize(560, 720);

    juce::DialogWindow::LaunchOptions options;
    JCSetPanelDialogOptions(&options, JCLocalised("Custom Players"), nullptr, true);
    // The options take over the panel here, so this function must not delete it.
    options.content.setOwned(panel);
    return JCRunPanelDialog(options, 560, 320) != 0;
}
