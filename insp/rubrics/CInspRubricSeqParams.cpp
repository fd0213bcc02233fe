/*
 * Two inspector blocks share one cycle here. RefreshAllDatas copies the object into the controls
 * and records a stamp, the idle callback refreshes when the object's stamp has moved, and the
 * control callbacks send edits back to the object. Each of these fetches the object again with
 * GetObject and returns at once when there is none. The plug-in block also mirrors the manager's
 * sorted list of plug-ins, with a stamp of its own, and switches its controls between a listed and
 * an unlisted plug-in.
 */
#include "insp/rubrics/CInspRubricSeqParams.h"

#include "app/shell/CApplication.h"
#include "app/toolkit/JCStrings.h"
#include "audio/plugins/QVPluginInstance.h"
#include "audio/plugins/QVPluginMgr.h"
#include "docview/host/CViewCommands.h"
#include "engine/environment/QVLocale.h"
#include "engine/objects/QVPlayerControlInfo.h"
#include "engine/params/QVParamInfo.h"

namespace {

juce::String Loc(char const* text) { return juce::String(QVLocaleGetString(text)); }

}  // namespace

// --- Sequence parameters ---

CInspRubricSeqParams::CInspRubricSeqParams(QVDocument* document)
    : CInspRubricObjectT<QVObjectSequence>(document, Loc("Parameters"), 0)
{
    // Name and unit come from the parameter's descriptor, not from a text kept here. The recall
    // duration further down takes the name alone.
    LowSetupLabel(mVolumeLabel, AK2JCString(kQVPrm_Volume.GuiNameWithUnit()));
    LowSetupEditor(mVolumeField);
    LowSetupLabel(mPanoraLabel, AK2JCString(kQVPrm_Panora.GuiNameWithUnit()));
    LowSetupEditor(mPanoraField);
    LowSetupLabel(mMuteLabel, AK2JCString(kQVPrm_Mute.GuiNameWithUnit()));
    LowSetupButton(mMuteToggle);
    LowSetupLabel(mSoloLabel, AK2JCString(kQVPrm_Solo.GuiNameWithUnit()));
    LowSetupButton(mSoloToggle);
    LowSetupLabel(mPresetDurLabel, AK2JCString(kQVPrm_PresetDur.GetGuiName()));
    LowSetupEditor(mPresetDurField);
    LowSetupChildrenFloatPrecision();
}

void CInspRubricSeqParams::resized()
{
    CInspRubric::resized();
    JCAutoResizer const r = LowResizer();
    juce::Component* const lines[][2] = {{&mVolumeLabel, &mVolumeField},
                                         {&mPanoraLabel, &mPanoraField},
                                         {&mMuteLabel, &mMuteToggle},
                                         {&mSoloLabel, &mSoloToggle},
                                         {&mPresetDurLabel, &mPresetDurField}};
    // Lines are 32 apart, a 24 high control and a gap of 8. The five lines start at 40, 72, 104,
    // 136 and 168, so the last one ends at 192, within the 212 of GetExpectedHeight.
    int y = 40;
    for (auto const& line : lines) {
        r.SetBounds(line[0], 12, y, 100, 24, 3);
        r.SetBounds(line[1], 124, y, 104, 24, 7);
        y += 32;
    }
}

void CInspRubricSeqParams::RefreshAllDatas()
{
    QVObjectSequence* const object = GetObject();
    if (object == nullptr)
        return;
    // The values as their controls show them, as the strip reads them.
    auto shown = [object](QVPlayerControl control) { return QVPlayerControlGetInfo(control).read(*object); };
    LowSetEditorValue(mVolumeField, shown(QVPlayerControl::Volume));
    LowSetEditorValue(mPanoraField, shown(QVPlayerControl::Panora));
    // With a notification, setting the toggle would run buttonClicked and send the value just read
    // back to the sequence as if the user had clicked.
    mMuteToggle.setToggleState(shown(QVPlayerControl::Mute) != 0.0, juce::dontSendNotification);
    mSoloToggle.setToggleState(shown(QVPlayerControl::Solo) != 0.0, juce::dontSendNotification);
    // The recall duration is not one of the player controls: it is read from the presets block
    // here and written by SetUserPresetDur in textEditorChanged.
    LowSetEditorValue(mPresetDurField, object->GetPresetsBlock().GetRecallDuration());
    mStateStamp = object->GetStateStamp();
}

// Changes made elsewhere are found by polling the stamp, so they show at the next idle call. While
// the stamp stands still, text being typed is not overwritten from here.
void CInspRubricSeqParams::OnIdlingCallback()
{
    QVObjectSequence* const object = GetObject();
    if (object != nullptr && object->GetStateStamp() != mStateStamp)
        RefreshAllDatas();
}

void CInspRubricSeqParams::buttonClicked(juce::Button* button)
{
    QVObjectSequence* const object = GetObject();
    if (object == nullptr)
        return;
    // JUCE flips a toggle button before it reports the click, so this is the state the user asks
    // for, not the one before.
    unsigned int const state = button->getToggleState() ? 1 : 0;
    if (button == &mMuteToggle)
        QVPlayerControlAct(*object, QVPlayerControl::Mute, state);
    else if (button == &mSoloToggle)
        QVPlayerControlAct(*object, QVPlayerControl::Solo, state);
}

// Each field goes to its own setter, and the setter's answer decides what follows. When it reports
// a change, the idle check is left to bring the display up to date. When it reports none, the
// refresh puts the sequence's value back in place of the typed text.
void CInspRubricSeqParams::textEditorChanged(juce::TextEditor* editor, bool)
{
    QVObjectSequence* const object = GetObject();
    if (object == nullptr)
        return;
    bool changed = false;
    if (editor == &mVolumeField)
        changed = QVPlayerControlAct(*object, QVPlayerControl::Volume, mVolumeField.getValueLow());
    else if (editor == &mPanoraField)
        changed = QVPlayerControlAct(*object, QVPlayerControl::Panora, mPanoraField.getValueLow());
    else if (editor == &mPresetDurField)
        changed = object->SetUserPresetDur(mPresetDurField.getValueLow());
    if (!changed)
        RefreshAllDatas();
}

// --- Plug-in ---

CInspRubricPlugin::CInspRubricPlugin(QVDocument* document)
    : CInspRubricObjectT<QVObjectPlayable>(document, Loc("Plugin"), 0),
      mHasConsole(CApplication::sShared != nullptr && CApplication::sShared->HasConsoleWindow())
{
    LowSetupLabel(mPluginLabel, Loc("Plugin"));
    LowBuildPopupPlugins();
    LowSetupCombo(mPluginCombo);
    // Stays hidden until a refresh finds that the object's plug-in is not in the list.
    LowSetupLabel(mMissingLabel, {}, juce::Justification::centredLeft, juce::Colours::red);
    mMissingLabel.setVisible(false);
    LowSetupLabel(mBypassLabel, Loc("Bypass"));
    LowSetupButton(mBypassToggle);
    // This label has no text, but JCInspLineEnabled works on a label and a control together, so
    // the button's line needs one.
    LowSetupLabel(mShowWindowLabel, {});
    mShowWindowButton.setButtonText(Loc("Show Window"));
    LowSetupButton(mShowWindowButton);
    mResetButton.setButtonText(Loc("Reset"));
    LowSetupButton(mResetButton);
    mResetButton.setVisible(false);
    LowSetupLabel(mLogInfoLabel, {});
    mLogInfoButton.setButtonText(Loc("Log Info To Console"));
    LowSetupButton(mLogInfoButton);
}

void CInspRubricPlugin::resized()
{
    CInspRubric::resized();
    JCAutoResizer const r = LowResizer();
    r.SetBounds(&mPluginLabel, 12, 40, 100, 24, 3);
    r.SetBounds(&mPluginCombo, 124, 40, 104, 24, 7);
    // Shares its rectangle with the combo, as the Reset button does with Show Window below. The
    // refresh shows one of each pair and hides the other, so the two pairs must keep equal bounds.
    r.SetBounds(&mMissingLabel, 124, 40, 104, 24, 7);
    r.SetBounds(&mBypassLabel, 12, 72, 100, 24, 3);
    r.SetBounds(&mBypassToggle, 124, 72, 104, 24, 7);
    r.SetBounds(&mShowWindowLabel, 12, 104, 100, 24, 3);
    r.SetBounds(&mShowWindowButton, 124, 104, 104, 24, 7);
    r.SetBounds(&mResetButton, 124, 104, 104, 24, 7);
    r.SetBounds(&mLogInfoLabel, 12, 138, 100, 24, 3);
    r.SetBounds(&mLogInfoButton, 124, 138, 104, 24, 7);
}

// Fills the combo so that row i is entry i of the sorted list. The refresh and comboBoxChanged
// both turn a row into a plug-in by that rule, so no row may be added, skipped or sorted here.
// Item IDs are i + 1 because JUCE keeps 0 for no selection: entry 0 has ID 1.
void CInspRubricPlugin::LowBuildPopupPlugins()
{
    QVPluginDescArray const& descs = QVPluginMgr::sShared.GetSortedPluginDescs();
    if (descs.IsEmpty()) {
        mPluginCombo.clear(juce::dontSendNotification);
        mPluginCombo.setTextWhenNoChoicesAvailable(Loc("n/a"));
        mPluginCombo.setEnabled(false);
    } else {
        mPluginCombo.clear(juce::dontSendNotification);
        for (unsigned int i = 0; i < descs.Count(); ++i)
            mPluginCombo.addItem(AK2JCString(descs[i].GetName()), static_cast<int>(i) + 1);
        mPluginCombo.setSelectedItemIndex(0, juce::dontSendNotification);
        mPluginCombo.setEnabled(true);
    }
    // Recorded for an empty list too, so that a refresh does not rebuild the combo until the list
    // changes.
    mListStamp = QVPluginMgr::sShared.GetPluginListStamp();
}

void CInspRubricPlugin::RefreshAllDatas()
{
    QVObjectPlayable* const object = GetObject();
    if (object == nullptr)
        return;
    // Must come before the lookup: the index found below counts in the current list, and a combo
    // filled from an older list could show another plug-in at that row.
    if (QVPluginMgr::sShared.GetPluginListStamp() != mListStamp)
        LowBuildPopupPlugins();
    QVPluginDescUID const uid = object->GetPluginUID();
    // A null UID skips the lookup and keeps row 0. The code below takes row 0 as having no plug-in
    // to act on, and enables the bypass, window and log lines only for other rows.
    unsigned int index = 0;
    if (uid != kQVNullPluginDescUID) {
        QVPluginMgr::sShared.GetSortedPluginDescs().FindDescByUID(uid, &index);
        // An index at or past the count is read as a plug-in that the object names but the list
        // lacks. With 5 entries, 0 to 4 are rows and 5 would be taken as missing.
        if (index >= QVPluginMgr::sShared.GetSortedPluginDescs().Count()) {
            mPluginCombo.setVisible(false);
            mShowWindowButton.setVisible(false);
            mLogInfoButton.setVisible(false);
            mResetButton.setVisible(true);
            // The temporary string that owns the UTF-8 bytes lives until the end of the whole
            // statement, so the pointer is still good while the text is formatted.
            mMissingLabel.setText(JCStringFormatted("? %s", AK2JCString(object->GetPluginName()).toRawUTF8()),
                                  juce::dontSendNotification);
            mMissingLabel.setVisible(true);
            JCInspLineEnabled(mBypassLabel, mBypassToggle, false, false);
            // This early way out has to record the stamp as well, or the idle callback would
            // refresh again on each call for as long as the plug-in is missing.
            mPluginStamp = object->GetPluginStamp();
            return;
        }
    }
    // Brings back what the missing case hid, since the same controls may have shown a missing
    // plug-in at the last refresh.
    mPluginCombo.setVisible(true);
    mShowWindowButton.setVisible(true);
    mLogInfoButton.setVisible(true);
    mMissingLabel.setVisible(false);
    mResetButton.setVisible(false);
    JCInspLineEnabled(mBypassLabel, mBypassToggle, index != 0, false);
    JCInspLineEnabled(mShowWindowLabel, mShowWindowButton, index != 0);
    JCInspLineEnabled(mLogInfoLabel, mLogInfoButton, index != 0 && mHasConsole);
    // Set without a notification, because comboBoxChanged would otherwise issue a Plug command for
    // what the object already has.
    mPluginCombo.setSelectedItemIndex(static_cast<int>(index), juce::dontSendNotification);
    mBypassToggle.setToggleState(object->IsPluginBypass(), juce::dontSendNotification);
    mPluginStamp = object->GetPluginStamp();
}

void CInspRubricPlugin::OnIdlingCallback()
{
    QVObjectPlayable* const object = GetObject();
    if (object != nullptr && object->GetPluginStamp() != mPluginStamp)
        RefreshAllDatas();
}

void CInspRubricPlugin::comboBoxChanged(juce::ComboBox* combo)
{
    QVObjectPlayable* const object = GetObject();
    if (object == nullptr || combo != &mPluginCombo)
        return;
    int const index = mPluginCombo.getSelectedItemIndex();
    QVPluginDescArray const& descs = QVPluginMgr::sShared.GetSortedPluginDescs();
    // The row comes from the combo but is used on the manager's present list, so both ends are
    // checked: -1 means no selection, and the list may be shorter than when the combo was filled.
    if (index < 0 || static_cast<unsigned int>(index) >= descs.Count())
        return;
    CViewCommands(GetDocument()).Plug(object, descs[static_cast<unsigned int>(index)].GetUID());
}

void CInspRubricPlugin::buttonClicked(juce::Button* button)
{
    QVObjectPlayable* const object = GetObject();
    if (object == nullptr)
        return;
    if (button == &mBypassToggle) {
        // Bypass is set straight on the object, while plugging and unplugging go through
        // CViewCommands.
        object->SetPluginBypass(mBypassToggle.getToggleState() ? 1 : 0);
    } else if (button == &mShowWindowButton) {
        object->ShowPluginWindow(true);
    } else if (button == &mResetButton) {
        CViewCommands(GetDocument()).Unplug(object);
    } else if (button == &mLogInfoButton) {
        // The instance is looked up at the moment of the click, and without one nothing is logged.
        if (QVPluginInstance* const instance = object->GetPluginInstance())
            instance->LogInfoAndParameters();
    }
}
