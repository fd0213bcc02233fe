// CPluginWindowView: the presets menu and the preset-name dialog.

#include "foundation/values/AKMemoryBlock.h"
#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCModalReturn.h"
#include "app/plugins/CPluginInstance.h"
#include "app/plugins/CPluginWindowLinks.h"
#include "app/plugins/CPluginWindowView.h"
#include "app/toolkit/JCStrings.h"
#include "engine/environment/QVLocale.h"
#include "audio/plugins/QVPluginPresetMgr.h"

namespace {

// JUCE reports 0 for a menu closed without a choice, so no item may use it. Presets are numbered
// from 3 by their index: item 5 is mPresetNames[2].
enum : int {
    kMenuDismissed = 0,
    kMenuSaveAs = 1,
    kMenuEditPresets = 2,
    kMenuFirstPreset = 3,
};

// Visible texts pass through the engine's localisation, in its 8-bit form.
juce::String Localised(char const* text) { return AK2JCString(AKString(QVLocaleGetString(text))); }

}  // namespace

void CPluginWindowView::LowBuildMenuPreset(juce::PopupMenu* menu)
{
    // Cleared even when no instance is found, so the names match the items of this menu and none
    // remain from an earlier one.
    mPresetNames.Clear();
    if (CPluginInstance* const instance = LowCurrentInstance())
        QVPluginPresetMgr::sShared.GetPresetNamesForPlugin(instance->GetUID(), &mPresetNames, nullptr);
    menu->addItem(kMenuSaveAs, Localised("Save As..."));
    menu->addItem(kMenuEditPresets, Localised("Edit Presets..."));
    if (mPresetNames.IsEmpty())
        return;
    menu->addSeparator();
    for (unsigned int i = 0; i < mPresetNames.Count(); ++i)
        menu->addItem(kMenuFirstPreset + static_cast<int>(i), AK2JCString(mPresetNames[i]));
}

void CPluginWindowView::DoShowInstantMenuPreset()
{
    juce::PopupMenu menu;
    LowBuildMenuPreset(&menu);
    // Returns at once, and the choice comes later. The menu may be local because JUCE copies its
    // items, and forComponent hands the callback a null view if this one has been deleted by then.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&mPresetsButton),
                       juce::ModalCallbackFunction::forComponent(LowMenuPresetCallback, this));
}

void CPluginWindowView::LowMenuPresetCallback(int choice, CPluginWindowView* view)
{
    if (view != nullptr)
        view->DoMenuPresetChoice(choice);
}

void CPluginWindowView::DoMenuPresetChoice(int choice)
{
    if (choice == kMenuDismissed)
        return;
    if (choice == kMenuSaveAs) {
        DoMenuPresetCmdSave();
    } else if (choice == kMenuEditPresets) {
        DoCmd_ApplicationShowPluginPresets();
    } else if (choice >= kMenuFirstPreset) {
        unsigned int const index = static_cast<unsigned int>(choice - kMenuFirstPreset);
        // The names may have been rebuilt or cleared since the menu opened, so the index is
        // checked against the present list.
        if (index >= mPresetNames.Count())
            return;
        // A copy, not a reference, because the array is emptied on the next line before the name
        // is used.
        AKString const name = mPresetNames[index];
        mPresetNames.Clear();
        DoMenuPresetCmdRecall(name);
    }
}

void CPluginWindowView::DoMenuPresetCmdSave()
{
    AKString name;
    if (DoDialogForPresetName(&name))
        DoMenuPresetCmdSaveAs(name);
}

bool CPluginWindowView::DoMenuPresetCmdSaveAs(AKString const& name)
{
    // Looked up only now, after the name dialog: the instance may have gone while it was open.
    CPluginInstance* const instance = LowCurrentInstance();
    AKMemoryBlock state;
    if (instance == nullptr || !instance->GetStateRunningIfStale(&state))
        return false;
    // When the preset is not accepted, the file is left unwritten.
    if (!QVPluginPresetMgr::sShared.AddPreset(instance->GetUID(), name, state, true))
        return false;
    // The preset named in its dialog is kept at once, not only at quit.
    QVPluginPresetMgr::sShared.SaveToDefaultBinFile(true);
    return true;
}

bool CPluginWindowView::DoMenuPresetCmdRecall(AKString const& name)
{
    CPluginInstance* const instance = LowCurrentInstance();
    AKMemoryBlock state;
    // The tests run in order and stop at the first failure, so the instance is given a state only
    // when a preset was found.
    if (instance == nullptr || !QVPluginPresetMgr::sShared.GetPreset(instance->GetUID(), name, &state) ||
        !instance->SetStateInformation(state))
        return false;
    // Reached only once the instance has accepted the state, so a failed recall notes no change.
    instance->NoteChangeInWindow();
    return true;
}

bool CPluginWindowView::DoDialogForPresetName(AKString* name)
{
    // Declared before the dialog, so it is destroyed after it.
    JCModalReturn const back;
    JCAlertWindow dialog(Localised("Add or Replace a Preset"), Localised("Give a name to this new preset:"),
                         juce::MessageBoxIconType::QuestionIcon, this);
    dialog.addTextEditor("text", juce::String());
    // The numbers are what runModalLoop returns: Escape gives 0, Return gives 1, and only 1 counts
    // as accepted.
    dialog.addButton(Localised("Cancel"), 0, juce::KeyPress(juce::KeyPress::escapeKey));
    dialog.addButton(Localised("Add Preset"), 1, juce::KeyPress(juce::KeyPress::returnKey));
    bool const accepted = dialog.runModalLoop() == 1;
    // The text is trimmed first, so a name made only of spaces ends up empty and the function
    // returns false.
    AKString const given = accepted ? JC2AKPathText(dialog.getTextEditorContents("text").trim()) : AKString();
    if (name != nullptr)
        *name = given;
    return accepted && !given.IsEmpty();
}
