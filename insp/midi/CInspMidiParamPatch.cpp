/*
 * Shows one MIDI mapping as a row of controls and writes each user change back into the patch it
 * points at. ReadPatch copies the patch under its patcher's lock, and RefreshAllDatas fills the
 * controls from that copy. Edits come in through the listener callbacks, which do nothing while no
 * patch is set. Requests posted in the atomic mRequest wait for OnIdlingCallback, which also ends
 * learning once its deadline passes. The value column is laid out once from the template, so a
 * later SetPatch changes the values shown but not the kind of controls.
 */
#include "insp/midi/CInspMidiParamPatch.h"

#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCEasyCtrlSetup.h"
#include "app/toolkit/JCStrings.h"
#include "control/midi/QVMidiParamTemplate.h"
#include "control/midi/QVMidiPatcher.h"
#include "engine/params/QVParamInfo.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/system/AKSys.h"
#include "insp/midi/CInspMidiTexts.h"

#include <cmath>
#include <mutex>

juce::Colour const kCInspMidiColorBackModeLearn = juce::Colour(255, 0, 0).withAlpha(0.25f);
juce::Colour const kCInspMidiColorBackEnabled = juce::Colour(0, 255, 0).withAlpha(0.25f);
juce::Colour const kCInspMidiColorBackDisabled = juce::Colours::black.withAlpha(0.1f);

namespace {

// Microseconds become seconds, the unit of kLearnLingerSeconds: 2500000 gives 2.5.
double ApplicationClockSeconds() { return AKSys::GetCurrentApplicationTimeMicroSec() * 1e-6; }
bool ToolkitAltDown() { return juce::ModifierKeys::getCurrentModifiers().isAltDown(); }

// The reference row the controls are placed on.
constexpr int kRowReferenceWidth = 1000;
constexpr int kRowReferenceHeight = 28;
constexpr unsigned int kAnchorLeftTop = kJCAnchorLeft | kJCAnchorTop;
constexpr unsigned int kAnchorRightTop = kJCAnchorRight | kJCAnchorTop;

}  // namespace

// The learning deadline is both set and tested with this clock, so a replacement must keep one
// time base. It is called without a null check, unlike sIsAltDown.
double (*CInspMidiParamPatch::sClockSeconds)() = ApplicationClockSeconds;
bool (*CInspMidiParamPatch::sIsAltDown)() = ToolkitAltDown;

// The template may be null, which leaves the name empty. Its pointer is kept, so a template must
// outlive the row.
CInspMidiParamPatch::CInspMidiParamPatch(QVDocument*, QVMidiParamTemplate const* tmpl)
    : mTemplate(tmpl), mNumber(kJCTextEditFormat_IntegerPositive, 3), mRange(kJCTextEditFormat_Float, 0)
{
    CInspMidiTexts const& texts = CInspMidiTexts::Get();
    mName.setText(tmpl != nullptr ? AK2JCString(tmpl->mDisplayName) : juce::String(), juce::dontSendNotification);
    JCEasyCtrlSetup(this, mName, juce::Colours::black, juce::Justification::centredLeft);

    // JUCE reserves item id 0 for no selection, hence i + 1. The patch stores the item's index,
    // not its id, so the texts must stay in the order of the message types.
    for (int i = 0; i < kCInspMidiTypeCount; ++i)
        mType.addItem(texts.mTypes[i], i + 1);
    JCEasyCtrlSetup(this, mType, juce::String());
    // "Any" takes index 0, so each channel's index equals its number: channel 5 has id 6, index 5,
    // and is stored as 5.
    mChannel.addItem(texts.mAny, 1);
    for (int channel = 1; channel <= 16; ++channel)
        mChannel.addItem(juce::String(channel), channel + 1);
    JCEasyCtrlSetup(this, mChannel, juce::String());
    JCEasyCtrlSetup(this, mNumber, juce::String(), false);

    mExtendLabel.setText(texts.mExtendTo, juce::dontSendNotification);
    JCEasyCtrlSetup(this, mExtendLabel, juce::Colours::black, juce::Justification::centredRight);
    mRange.addListener(this);
    addAndMakeVisible(mRange);
    mLearn.setButtonText(texts.mLearn);
    mReset.setButtonText(texts.mReset);
    mLearn.addListener(this);
    mReset.addListener(this);
    addAndMakeVisible(mLearn);
    // Reset starts hidden because it shares Learn's place; RefreshAllDatas shows one or the other.
    addChildComponent(mReset);
    LowSetupValueColumn();
}

CInspMidiParamPatch::~CInspMidiParamPatch()
{
    mRange.removeListener(this);
    mNumber.removeListener(this);
}

// Picks what the value column holds: the extend list when the template has extra numbers, the
// behaviour list for an action or a flag, otherwise the value range. The controls not picked stay
// hidden but remain children, since RefreshAllDatas sets them all.
void CInspMidiParamPatch::LowSetupValueColumn()
{
    CInspMidiTexts const& texts = CInspMidiTexts::Get();
    unsigned int const extra = mTemplate != nullptr ? mTemplate->mExtraNumbers : 0;
    uint32_t const type = mTemplate != nullptr ? mTemplate->mParamType : kQVMidiParamType_Action;
    uint32_t const paramID = mTemplate != nullptr ? mTemplate->mParamID : 0;
    if (extra > 0) {
        for (unsigned int i = 0; i < extra; ++i) {
            // With three extra numbers the list reads A, B, C for preset calls and 1, 2, 3
            // otherwise. Either way the stored value is the index, so the first item stores 0.
            juce::String const item = paramID == kQVPrmID_PresetCall
                                          ? juce::String::charToString(static_cast<juce::juce_wchar>('A' + i))
                                          : juce::String(i + 1);
            mExtend.addItem(item, static_cast<int>(i) + 1);
        }
        JCEasyCtrlSetup(this, mExtend, juce::String());
        addChildComponent(mBehavior);
        mRange.setVisible(false);
        return;
    }
    mExtendLabel.setVisible(false);
    addChildComponent(mExtend);
    if (type == kQVMidiParamType_Action || type == kQVMidiParamType_Flag) {
        mBehavior.addItem(texts.mBehaviors[0], 1);
        if (type == kQVMidiParamType_Flag)
            mBehavior.addItem(texts.mBehaviors[1], 2);
        if (paramID == kQVPrmID_Play) {
            for (int i = 2; i < kCInspMidiBehaviorCount; ++i)
                mBehavior.addItem(texts.mBehaviors[i], i + 1);
        }
        JCEasyCtrlSetup(this, mBehavior, juce::String());
        mRange.setVisible(false);
        return;
    }
    addChildComponent(mBehavior);
}

void CInspMidiParamPatch::SetPatch(QVMidiParamPatch* patch)
{
    // Setting the same patch again keeps a pending end of learning. For another patch it must go,
    // or the old deadline would switch off learning there. The controls are not refreshed here:
    // the caller has to ask for that.
    if (patch != mPatch) {
        mRequest.store(kCInspMidiRequestNone);
        mLearnDeadline = 0.0;
    }
    mPatch = patch;
}

void CInspMidiParamPatch::RequestRefresh()
{
    // Only an idle row takes the refresh. Overwriting request 2 or 3 would lose the automatic end
    // of learning, and both of those refresh the row themselves when served.
    int expected = kCInspMidiRequestNone;
    mRequest.compare_exchange_strong(expected, kCInspMidiRequestRefresh);
}

QVMidiParamPatch CInspMidiParamPatch::ReadPatch() const
{
    if (mPatch == nullptr)
        return QVMidiParamPatch();
    if (QVMidiPatcher* const patcher = mPatch->GetPatcher()) {
        // The returned copy is made before the guard releases the lock, so the caller never holds
        // a half-written match.
        std::lock_guard<std::recursive_mutex> lock(patcher->GetLock());
        return *mPatch;
    }
    return *mPatch;
}

void CInspMidiParamPatch::LowSetField(JCTextEditor& field, double value)
{
    field.setValueLow(value, false);
    // Keeps the text as the field shows it, not the number. If 0.3333 appears as 0.33, then 0.33
    // is remembered, and leaving the field untouched keeps 0.3333 in the patch.
    mWritten[&field] = field.getText();
}

bool CInspMidiParamPatch::LowIsEdited(juce::TextEditor const& field) const
{
    auto const written = mWritten.find(&field);
    // A field the row has not written yet counts as edited; a text typed back to what was shown
    // does not.
    return written == mWritten.end() || written->second != field.getText();
}

void CInspMidiParamPatch::RefreshAllDatas()
{
    if (mPatch == nullptr)
        return;
    repaint();
    // One copy serves the whole refresh, so the controls agree with each other even if the MIDI
    // thread learns a message meanwhile.
    QVMidiParamPatch const patch = ReadPatch();
    mType.setSelectedItemIndex(static_cast<int>(patch.GetMatchMidiType()), juce::dontSendNotification);
    mChannel.setSelectedItemIndex(static_cast<int>(patch.GetMatchMidiChannel()), juce::dontSendNotification);
    LowSetField(mNumber, patch.GetMatchMidiNumber());
    mExtend.setSelectedItemIndex(static_cast<int>(patch.GetMatchMidiNumMore()), juce::dontSendNotification);
    LowSetField(mRange.getFromField(), patch.GetDestValueBeg());
    LowSetField(mRange.getToField(), patch.GetDestValueEnd());
    mBehavior.setSelectedItemIndex(static_cast<int>(patch.GetDestBehavior()), juce::dontSendNotification);

    bool const enabled = patch.IsEnabled();
    // The type list and the buttons need only an enabled patch, since they are how a mapping
    // begins. The other controls wait until a message type is chosen.
    bool const mapped = enabled && patch.GetMatchMidiType() != kQVMidiMessageType_None;
    mType.setEnabled(enabled);
    mLearn.setEnabled(enabled);
    mReset.setEnabled(enabled);
    for (juce::Component* control :
         std::initializer_list<juce::Component*>{&mName, &mChannel, &mNumber, &mExtendLabel, &mExtend, &mBehavior})
        control->setEnabled(mapped);
    mRange.setEnabled(mapped);
    mRange.getFromField().setEnabled(mapped);
    mRange.getToField().setEnabled(mapped);

    // Alt is sampled only here, so pressing or releasing it shows at the row's next refresh.
    bool const alt = IsAltDown();
    mLearn.setVisible(!alt);
    mReset.setVisible(alt);
    mLearn.setButtonText(patch.IsModeLearn() ? CInspMidiTexts::Get().mOk : CInspMidiTexts::Get().mLearn);
}

void CInspMidiParamPatch::OnIdlingCallback()
{
    if (mPatch == nullptr) {
        mRequest.store(kCInspMidiRequestNone);
        return;
    }
    switch (mRequest.load()) {
    case kCInspMidiRequestRefresh:
        // Cleared before the refresh, so a request posted while it runs is kept for the next idle
        // step.
        mRequest.store(kCInspMidiRequestNone);
        RefreshAllDatas();
        break;
    case kCInspMidiRequestEndLearn:
        if (sClockSeconds() >= mLearnDeadline) {
            mRequest.store(kCInspMidiRequestNone);
            mLearnDeadline = 0.0;
            // Learning goes off before the refresh, so the button text and the background already
            // show the new state.
            mPatch->SetModeLearn(false);
            RefreshAllDatas();
        }
        break;
    case kCInspMidiRequestLearned:
        // The user may have ended learning since the message came in; then there is nothing left
        // to time.
        if (ReadPatch().IsModeLearn() && QVPrefs::sShared.GetMidiLearnAutoDisable()) {
            // Each learned message restarts the wait: one served at 10.0 s sets the deadline to
            // 10.8, and another served at 10.5 moves it to 11.3.
            mLearnDeadline = sClockSeconds() + kLearnLingerSeconds;
            mRequest.store(kCInspMidiRequestEndLearn);
        } else {
            mRequest.store(kCInspMidiRequestNone);
        }
        RefreshAllDatas();
        break;
    default:
        break;
    }
}

void CInspMidiParamPatch::paint(juce::Graphics& g)
{
    if (mPatch == nullptr)
        return;
    QVMidiParamPatch const patch = ReadPatch();
    // Learning is tested first, so its colour wins over the one of a mapped row.
    if (patch.IsModeLearn())
        g.fillAll(kCInspMidiColorBackModeLearn);
    else if (patch.IsEnabled() && patch.GetMatchMidiType() != kQVMidiMessageType_None)
        g.fillAll(kCInspMidiColorBackEnabled);
    else
        g.fillAll(kCInspMidiColorBackDisabled);
}

void CInspMidiParamPatch::resized()
{
    // Range, behaviour, and the extend label with its list all cover the same column, 392 to 548,
    // because only one of the three is visible. Learn and Reset share a place for the same reason.
    JCAutoResizer const resizer(juce::Rectangle<int>(0, 0, kRowReferenceWidth, kRowReferenceHeight), getLocalBounds());
    resizer.SetBounds(&mName, 12, 2, 116, 24, kAnchorLeftTop);
    resizer.SetBounds(&mType, 132, 2, 116, 24, kAnchorLeftTop);
    resizer.SetBounds(&mChannel, 252, 2, 56, 24, kAnchorLeftTop);
    resizer.SetBounds(&mNumber, 312, 2, 56, 24, kAnchorLeftTop);
    resizer.SetBounds(&mRange, 392, 2, 156, 24, kAnchorLeftTop);
    resizer.SetBounds(&mBehavior, 392, 2, 156, 24, kAnchorLeftTop);
    resizer.SetBounds(&mExtendLabel, 392, 2, 85, 24, kAnchorLeftTop);
    resizer.SetBounds(&mExtend, 481, 2, 67, 24, kAnchorLeftTop);
    resizer.SetBounds(&mLearn, 892, 2, 76, 24, kAnchorRightTop);
    resizer.SetBounds(&mReset, 892, 2, 76, 24, kAnchorRightTop);
}

void CInspMidiParamPatch::buttonClicked(juce::Button* button)
{
    if (mPatch == nullptr)
        return;
    if (button == &mLearn) {
        // A pending end of learning belongs to the learning now switched.
        mRequest.store(kCInspMidiRequestNone);
        mLearnDeadline = 0.0;
        // One button both starts and ends learning, so the new state is the opposite of the one
        // read from the patch.
        mPatch->SetModeLearn(!ReadPatch().IsModeLearn());
    } else if (button == &mReset) {
        mRequest.store(kCInspMidiRequestNone);
        mLearnDeadline = 0.0;
        mPatch->Clear();
    } else {
        return;
    }
    RefreshAllDatas();
}

void CInspMidiParamPatch::comboBoxChanged(juce::ComboBox* combo)
{
    if (mPatch == nullptr || combo == nullptr)
        return;
    int const index = combo->getSelectedItemIndex();
    // With no item selected the index is -1, which the cast below would turn into 4294967295.
    if (index < 0)
        return;
    auto const value = static_cast<uint32_t>(index);
    if (combo == &mType) {
        mPatch->SetMatchMidiType(value);
        // The type decides which controls are enabled and the row's colour, so it alone needs a
        // refresh here.
        RefreshAllDatas();
    } else if (combo == &mChannel) {
        mPatch->SetMatchMidiChannel(value);
    } else if (combo == &mExtend) {
        mPatch->SetMatchMidiNumMore(value);
    } else if (combo == &mBehavior) {
        mPatch->SetDestBehavior(value);
    }
}

void CInspMidiParamPatch::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (LowIsEdited(editor))
        textEditorChanged(&editor, true);
    else
        RefreshAllDatas();
}

void CInspMidiParamPatch::textEditorFocusLost(juce::TextEditor& editor)
{
    // A commit by Return ends in a refresh that records the new text, so losing the focus
    // afterwards does not commit it a second time.
    if (LowIsEdited(editor))
        textEditorChanged(&editor, false);
}

// Not JUCE's textEditorTextChanged, so it does not run on each keystroke: the two handlers above
// call it for edited texts.
void CInspMidiParamPatch::textEditorChanged(juce::TextEditor* editor, bool)
{
    if (mPatch == nullptr || editor == nullptr)
        return;
    if (editor == &mNumber) {
        // The field's own reading judges the text and rounds it to the
        // nearest whole number, as every whole-number field does.
        double typed = 0.0;
        if (!JCTextEditor::readValueOfFormat(kJCTextEditFormat_IntegerPositive, mNumber.getText(), &typed)) {
            // An unreadable text is dropped and the patch's number is shown again.
            RefreshAllDatas();
            return;
        }
        // Limited before the cast, because converting a double beyond the range of uint32_t is
        // undefined: 5000000000 becomes 4294967295.
        mPatch->SetMatchMidiNumber(typed >= 4294967295.0 ? 4294967295u : uint32_t(typed));
    } else if (editor == &mRange.getFromField()) {
        mPatch->SetDestValueBeg(mRange.getFromField().getValueLow());
    } else if (editor == &mRange.getToField()) {
        mPatch->SetDestValueEnd(mRange.getToField().getValueLow());
    } else {
        return;
    }
    // The setters limit the value: the field shows what was stored.
    RefreshAllDatas();
}
