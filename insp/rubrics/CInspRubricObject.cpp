/*
 * Holds the title-bar click handling, a block that shows only a message, and the block for one
 * object or several tracks. The object block resolves the selection in SetCurrentTreeSel;
 * RefreshAllDatas then fills the fields from the single object or, failing that, shows a
 * multiple-value text for the tracks. OnIdlingCallback compares two stamps saved by the last
 * refresh and refreshes again when either differs. User changes reach the object through
 * comboBoxChanged and textEditorChanged.
 */
#include "insp/rubrics/CInspRubricObject.h"

#include "app/documents/CDocument.h"
#include "app/toolkit/JCStrings.h"
#include "docview/host/CViewCommands.h"
#include "engine/environment/QVLocale.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/tracks/QVObjectTrack.h"
#include "insp/view/CInspView.h"

namespace {

juce::String Loc(char const* text) { return juce::String(QVLocaleGetString(text)); }

juce::String const kMultipleValue("<Multiple Value>");

}  // namespace

// Returns true when the click was on one of the two title buttons, even without a document to act
// on, so that on false a caller can go on to its own buttons.
bool CInspRubricHeadButtonClicked(CInspRubric& rubric, juce::Button* button)
{
    CInspHeadTitle& head = rubric.GetHeadTitle();
    auto* const document = dynamic_cast<CDocument*>(rubric.GetDocument());
    if (button == &head.getCloseButton()) {
        // The window hides its column; a column outside a window hides itself.
        auto* const view = rubric.findParentComponentOfClass<CInspView>();
        if (document != nullptr)
            document->DoCmd_DocumentShowDialogOrView(kCDocumentViewInspector, 0);
        if (view != nullptr && view->isVisible())
            view->OpenView(false);
        return true;
    }
    if (button == &head.getRevealButton()) {
        if (document != nullptr)
            document->RevealCurrentSelectionInRenderer();
        return true;
    }
    return false;
}

// --- Empty ---

CInspRubricEmpty::CInspRubricEmpty(QVDocument* document)
    : CInspRubric(document, Loc("Inspector"), kCInspHeadHasClose | kCInspHeadHasReveal)
{
    LowSetupLabel(mMessage, {}, juce::Justification::centred, juce::Colours::grey);
}

void CInspRubricEmpty::SetCurrentTreeSel(AKTreeSel const& selection)
{
    mActive = false;
    mSelectedNodes = selection.CountNodes();
}

void CInspRubricEmpty::RefreshAllDatas()
{
    // Counts 0 and 1 share the first text; from 2 on the second is shown.
    mMessage.setText(mSelectedNodes < 2 ? Loc("Select an Object to Inspect") : Loc("<Multiple Selection>"),
                     juce::dontSendNotification);
}

void CInspRubricEmpty::resized()
{
    CInspRubric::resized();
    LowResizer().SetBounds(&mMessage, 12, 40, 216, 24, 7);
}

// --- Object ---

CInspRubricObject::CInspRubricObject(QVDocument* document)
    : CInspRubricObjectT<QVObjectPoolable>(document, {}, kCInspHeadHasClose | kCInspHeadHasReveal)
{
    // Item IDs start at 1 because a juce::ComboBox keeps 0 for no selection. The item index
    // therefore equals the value itself, which LowRefreshObject and comboBoxChanged rely on: label
    // 0 has ID 1 and index 0.
    for (unsigned int i = 0; i <= kQVColorLabelMax; ++i) {
        AKString name;
        QVObjectGetUIColorLabel(i, &name);
        mColorCombo.addItem(AK2JCString(name), static_cast<int>(i) + 1);
    }
    for (unsigned int key = 0; key <= kQVStarterKeyMax; ++key) {
        AKString name;
        QVObjectGetUIStarterKeyName(key, &name);
        mKeyCombo.addItem(AK2JCString(name), static_cast<int>(key) + 1);
    }
    // The items stand in the order of the behavior values, as the index is what gets stored:
    // picking "Push & Back" stores 2.
    mBehaviorCombo.setItemList(1, Loc("Push"), Loc("Toggle"), Loc("Push & Back"), Loc("Toggle & Back"),
                               Loc("Back & Repeat"));
    LowSetupLabel(mNameLabel, Loc("Name"));
    LowSetupEditor(mNameField);
    LowSetupLabel(mIDLabel, Loc("ID"));
    LowSetupEditor(mIDField);
    // LowSetupEditor makes a field editable, so one that only displays is disabled after it.
    mIDField.setEnabled(false);
    LowSetupLabel(mDurationLabel, Loc("Duration"));
    LowSetupEditor(mDurationField);
    mDurationField.setEnabled(false);
    LowSetupLabel(mColorLabel, Loc("Color Label"));
    LowSetupCombo(mColorCombo);
    LowSetupLabel(mStarterLabel, Loc("Starter Key"));
    LowSetupCombo(mKeyCombo);
    LowSetupCombo(mBehaviorCombo);
}

void CInspRubricObject::resized()
{
    CInspRubric::resized();
    JCAutoResizer const r = LowResizer();
    r.SetBounds(&mNameLabel, 12, 40, 100, 24, 3);
    r.SetBounds(&mNameField, 124, 40, 104, 24, 7);
    r.SetBounds(&mIDLabel, 12, 72, 100, 24, 3);
    r.SetBounds(&mIDField, 124, 72, 104, 24, 7);
    r.SetBounds(&mDurationLabel, 12, 104, 100, 24, 3);
    r.SetBounds(&mDurationField, 124, 104, 104, 24, 7);
    // Lies in the same place as the duration line. LowRefreshObject shows the duration for a
    // sequence or a track and the color for a player, and LowRefreshTracks hides the color, so the
    // two are not shown together.
    r.SetBounds(&mColorLabel, 12, 104, 100, 24, 3);
    r.SetBounds(&mColorCombo, 124, 104, 104, 24, 7);
    r.SetBounds(&mStarterLabel, 12, 136, 100, 24, 3);
    r.SetBounds(&mKeyCombo, 124, 136, 40, 24, 3);
    // Key and behavior share one control column: 124 + 40, a gap of 4, then 168 + 60 = 228, the
    // right edge of the fields above.
    r.SetBounds(&mBehaviorCombo, 168, 136, 60, 24, 7);
}

void CInspRubricObject::SetCurrentTreeSel(AKTreeSel const& selection)
{
    CInspRubricObjectT<QVObjectPoolable>::SetCurrentTreeSel(selection);
    QVObjectTrackArray tracks;
    QVTreeSel_ResolveSequenceAndTracks(selection, &tracks, true);
    mTracks.Hold(selection.GetTree(), tracks);
}

void CInspRubricObject::RefreshAllDatas()
{
    // The single object comes first and the tracks only without one; with neither, the fields stay
    // as they are.
    if (QVObjectPoolable* const object = GetObject())
        LowRefreshObject(object);
    else if (!mTracks.IsEmpty())
        LowRefreshTracks();
}

void CInspRubricObject::LowRefreshObject(QVObjectPoolable* object)
{
    bool mayRename = false;
    AKString const name = object->GetFLDynamicName(false, &mayRename);
    // The name can be typed only when the object reports that it may be renamed; textEditorChanged
    // asks again before it renames.
    JCInspLineEnabled(mNameLabel, mNameField, mayRename, {});
    // A name shows its own characters, typed or made from a file's name.
    LowSetEditorText(mNameField, AK2JCString(name));
    // The ID and Duration fields are read-only; their labels read as every
    // other line's (several tracks shown before greyed them).
    mIDLabel.setEnabled(true);
    mIDField.setEnabled(false);
    LowSetEditorValue(mIDField, static_cast<double>(object->NodeOwnerID()));
    mDurationLabel.setEnabled(true);
    mDurationField.setEnabled(false);

    // The class decides which lines appear; an object of none of the three classes below keeps
    // only name and ID.
    bool showDuration = false;
    bool showColor = false;
    bool showStarter = false;
    if (auto* const sequence = dynamic_cast<QVObjectSequence*>(object)) {
        AKTimeIntv const intv = sequence->GetFLFullIntv();
        // The length of the interval: one from 2.5 to 10 reads 7.5.
        LowSetEditorValue(mDurationField, intv.end - intv.beg);
        // No notification is sent, since comboBoxChanged would write the shown value straight back
        // to the object.
        mKeyCombo.setSelectedItemIndex(static_cast<int>(sequence->GetUIStarterKey()), juce::dontSendNotification);
        mBehaviorCombo.setSelectedItemIndex(static_cast<int>(sequence->GetUIStarterBehavior()),
                                            juce::dontSendNotification);
        JCInspLineEnabled(mStarterLabel, mKeyCombo, true);
        mBehaviorCombo.setEnabled(sequence->GetUIStarterKey() != 0);
        showDuration = showStarter = true;
    } else if (auto* const track = dynamic_cast<QVObjectTrack*>(object)) {
        AKTimeIntv const intv = track->GetTrackTimeIntv();
        LowSetEditorValue(mDurationField, intv.end - intv.beg);
        showDuration = true;
    } else if (auto* const player = dynamic_cast<QVObjectZlayer*>(object)) {
        bool const isSub = QVPlayableKindIsSub(player->GetKind());
        QVObjectPoolable const* source = player;
        // A sub player shows the settings of its owning cursor, greyed; with no owner the three
        // combos fall back to item 0.
        if (isSub)
            source = player->GetFLOwningCursor();
        unsigned int const color = source != nullptr ? source->GetUIColorLabel() : 0;
        unsigned int const key = source != nullptr ? source->GetUIStarterKey() : 0;
        unsigned int const behavior = source != nullptr ? source->GetUIStarterBehavior() : 0;
        mColorCombo.setSelectedItemIndex(static_cast<int>(color), juce::dontSendNotification);
        mKeyCombo.setSelectedItemIndex(static_cast<int>(key), juce::dontSendNotification);
        mBehaviorCombo.setSelectedItemIndex(static_cast<int>(behavior), juce::dontSendNotification);
        JCInspLineEnabled(mColorLabel, mColorCombo, !isSub);
        JCInspLineEnabled(mStarterLabel, mKeyCombo, !isSub);
        mBehaviorCombo.setEnabled(!isSub && player->GetUIStarterKey() != 0);
        showColor = showStarter = true;
    }
    JCInspLineVisible(mDurationLabel, mDurationField, showDuration);
    JCInspLineVisible(mColorLabel, mColorCombo, showColor);
    JCInspLineVisible(mStarterLabel, mKeyCombo, mBehaviorCombo, showStarter);
    // The stamps of the state just shown; if either were not saved, the idle step would go on
    // refreshing after a change.
    mObjectStamp = object->GetStamp(kAKObjectStampRevised);
    mUIStamp = object->GetUIStamp();
}

void CInspRubricObject::LowRefreshTracks()
{
    JCInspLineEnabled(mNameLabel, mNameField, false, kMultipleValue);
    JCInspLineEnabled(mIDLabel, mIDField, false, kMultipleValue);
    JCInspLineEnabled(mDurationLabel, mDurationField, false, kMultipleValue);
    // Hidden here because a player shown before may have left these lines visible.
    JCInspLineVisible(mColorLabel, mColorCombo, false);
    JCInspLineVisible(mStarterLabel, mKeyCombo, mBehaviorCombo, false);
}

void CInspRubricObject::OnIdlingCallback()
{
    QVObjectPoolable* const object = GetObject();
    if (object == nullptr)
        return;
    unsigned int const objectStamp = object->GetStamp(kAKObjectStampRevised);
    unsigned int const uiStamp = object->GetUIStamp();
    // Either stamp is enough. A refresh during typing leaves the name field alone, as
    // LowSetEditorText skips a field being typed in.
    if (objectStamp != mObjectStamp || uiStamp != mUIStamp)
        RefreshAllDatas();
}

void CInspRubricObject::comboBoxChanged(juce::ComboBox* combo)
{
    QVObjectPoolable* const object = GetObject();
    if (object == nullptr)
        return;
    int const index = combo->getSelectedItemIndex();
    // The index is -1 when no item is selected; cast to unsigned it would reach the object as
    // 4294967295.
    if (index < 0)
        return;
    auto const value = static_cast<unsigned int>(index);
    if (combo == &mColorCombo)
        object->SetUserUIColorLabel(value);
    else if (combo == &mKeyCombo)
        object->SetUserUIStarterKey(value);
    else if (combo == &mBehaviorCombo)
        object->SetUserUIStarterBehavior(value);
}

void CInspRubricObject::textEditorChanged(juce::TextEditor* editor, bool)
{
    QVObjectPoolable* const object = GetObject();
    if (object == nullptr)
        return;
    if (editor == &mNameField) {
        bool mayRename = false;
        AKString const defaultName = object->GetFLDynamicName(true, &mayRename);
        if (mayRename) {
            // Text left as shown keeps the name it shows, whatever its
            // bytes; typed text keeps every character it holds.
            bool shownMayRename = false;
            AKString const shown = object->GetFLDynamicName(false, &shownMayRename);
            AKString name = mNameField.getText() == AK2JCString(shown) ? shown : JC2AKPathText(mNameField.getText());
            // A name equal to the default goes to Rename as an empty string, not as a copy of the
            // default.
            if (name == defaultName)
                name = AKString();
            CViewCommands(GetDocument()).Rename(object, name);
        }
    }
    // Runs even when nothing was renamed: the field still counts as being committed, so a refused
    // text gives way to the object's name.
    RefreshAllDatas();
}
