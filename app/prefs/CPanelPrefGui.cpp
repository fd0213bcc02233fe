/*
 * Carries the drawing preferences between mPrefs and the controls of two dialog pages. RefreshAll
 * shows the stored values; GrabDatasFromPanel stores a whole page at once, holding numbers to
 * their ranges. Controls that act at once go through the listener callbacks, which take the page
 * first and then refresh the open documents, so that these redraw from the new values. As a taking
 * covers the whole page, a frame rate typed but not yet stored goes in with a change of the scale
 * combo.
 */
#include "app/prefs/CPanelPrefGui.h"

#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCEasyCtrlSetup.h"
#include "app/toolkit/JCStrings.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/preferences/QVPrefs.h"

namespace {

// The row number ties these texts to mSwitches, to the setters in GrabDatasFromPanel and to the
// states in RefreshAll: a row moved here must move in both, or a switch edits another preference.
char const* const kGuiTexts[CPanelPrefGui::kSwitchCount] = {
    "Show Background Grid",          "Snap Slates To Grid",
    "Show Sequence Overview",        "Show Multi-Player Map (For 3 Sub-Players at Least)",
    "Show Controller Modifier Keys", "Show Objects ID",
};
// Row 4 of kGuiTexts, the one buttonClicked passes over; it has to follow that row when the table
// changes.
constexpr int kRowSimpleHelpers = 4;

}  // namespace

// --- Graphics ---

CPanelPrefGui::CPanelPrefGui(QVPrefs& prefs) : CPanelPrefSwitches(prefs, kGuiTexts) {}

juce::String CPanelPrefGui::GetTabName() const { return JCLocalised("Graphics"); }

void CPanelPrefGui::GrabDatasFromPanel() const
{
    mPrefs.SetGuiShowBackgroundGrid(mSwitches[0].getToggleState());
    // The preference is a number but the switch has two states: nonzero shows as on, and a switch
    // left on stores 1.
    mPrefs.SetGuiSlateConstraint(mSwitches[1].getToggleState() ? 1u : 0u);
    mPrefs.SetGuiShowSeqOverview(mSwitches[2].getToggleState());
    mPrefs.SetGuiShowMultiPlayerMap(mSwitches[3].getToggleState());
    mPrefs.SetGuiShowSimpleHelpers(mSwitches[4].getToggleState());
    mPrefs.SetGuiShowObjectID(mSwitches[5].getToggleState());
}

void CPanelPrefGui::RefreshAll()
{
    bool const states[kSwitchCount] = {
        mPrefs.GetGuiShowBackgroundGrid(), mPrefs.GetGuiSlateConstraint() != 0, mPrefs.GetGuiShowSeqOverview(),
        mPrefs.GetGuiShowMultiPlayerMap(), mPrefs.GetGuiShowSimpleHelpers(),    mPrefs.GetGuiShowObjectID(),
    };
    ShowSwitches(states);
}

void CPanelPrefGui::buttonClicked(juce::Button* button)
{
    if (button == &mSwitches[kRowSimpleHelpers])
        return;
    GrabDatasFromPanel();
    QVDocumentMgr::sShared.ForceRefreshAllDocuments();
}

void CPanelPrefGui::resized() { PlaceSwitches(JCAutoResizer(kCPanelPrefPageReference, getLocalBounds())); }

// --- Rendering ---

CPanelPrefRender::CPanelPrefRender(QVPrefs& prefs)
    : CPanelPref(prefs), mFramesField(kJCTextEditFormat_IntegerPositive, 3)
{
    mScaleLabel.setText(JCLocalised("Global Scale Factor"), juce::dontSendNotification);
    addAndMakeVisible(mScaleLabel);
    mScaleCombo.setItemList(1, JCLocalised("x 1"), JCLocalised("x 1.5"), JCLocalised("x 2"));
    JCEasyCtrlSetup(this, mScaleCombo, juce::String());
    mFramesLabel.setText(JCLocalised("Frames per Seconds") + " *", juce::dontSendNotification);
    addAndMakeVisible(mFramesLabel);
    JCEasyCtrlSetup(this, mFramesField, juce::String(), false);
    SetupSwitch(mGaugesSwitch, "Show Gauges");
    SetupNote(mNote, "* " + JCLocalised("Will be applied on newly created or opened documents."));
}

juce::String CPanelPrefRender::GetTabName() const { return JCLocalised("Rendering"); }

void CPanelPrefRender::GrabDatasFromPanel() const
{
    int const index = mScaleCombo.getSelectedItemIndex();
    // A combo without a selection gives -1, which is stored as 2, the "x 2" entry.
    mPrefs.SetGuiMainScaleFactorMode(index >= 0 && index <= 2 ? static_cast<unsigned int>(index) : 2u);
    double const frames = mFramesField.TakeValue();
    // Held to 1 to 200 before the cast, since converting a negative or too large double to
    // unsigned is undefined: 0 gives 1, 59.9 gives 59, 500 gives 200.
    mPrefs.SetGuiFramesPerSecond(frames <= 1.0 ? 1u : frames >= 200.0 ? 200u : static_cast<unsigned int>(frames));
    mPrefs.SetGuiShowFPSGauges(mGaugesSwitch.getToggleState());
}

void CPanelPrefRender::RefreshAll()
{
    // Silent, or the refresh would come back through comboBoxChanged, take the page and refresh
    // the open documents.
    mScaleCombo.setSelectedItemIndex(static_cast<int>(mPrefs.GetGuiMainScaleFactorMode()), juce::dontSendNotification);
    mFramesField.ShowValue(mPrefs.GetGuiFramesPerSecond());
    mGaugesSwitch.setToggleState(mPrefs.GetGuiShowFPSGauges(), juce::dontSendNotification);
}

void CPanelPrefRender::buttonClicked(juce::Button* button)
{
    if (button != &mGaugesSwitch)
        return;
    GrabDatasFromPanel();
    QVDocumentMgr::sShared.ForceRefreshAllDocuments();
}

void CPanelPrefRender::comboBoxChanged(juce::ComboBox*)
{
    GrabDatasFromPanel();
    QVDocumentMgr::sShared.ForceRefreshAllDocuments();
}

void CPanelPrefRender::resized()
{
    JCAutoResizer const layout(kCPanelPrefPageReference, getLocalBounds());
    layout.SetBounds(&mScaleLabel, 20, 32, 168, 24, kCPanelPrefFixed);
    layout.SetBounds(&mScaleCombo, 190, 32, 80, 24, kCPanelPrefFixed);
    layout.SetBounds(&mFramesLabel, 20, 64, 168, 24, kCPanelPrefFixed);
    layout.SetBounds(&mFramesField, 190, 64, 80, 24, kCPanelPrefFixed);
    layout.SetBounds(&mGaugesSwitch, 20, 96, 420, 24, kCPanelPrefStretch);
    layout.SetBounds(&mNote, 20, 144, 460, 24, kCPanelPrefStretch);
}
