/*
 * Shows the settings of one inspected player as labelled fields and toggles, and writes the user's
 * edits back to it. The constructor prepares the controls, resized places them, and
 * RefreshAllDatas copies the player's values into them, deciding by its kind which lines apply.
 * OnIdlingCallback compares the player's state stamp and the Alt key with the last ones seen to
 * decide when that copy must be repeated. The button and text callbacks carry values the other
 * way. All four fetch the player anew through GetObject and do nothing when it is null.
 */
#include "inspector/rubrics/CInspRubricPlayer.h"

#include "app/toolkit/JCStrings.h"
#include "engine/environment/QVLocale.h"
#include "engine/params/QVParamInfo.h"

namespace {

juce::String Loc(char const* text) { return juce::String(QVLocaleGetString(text)); }
juce::String GuiName(QVParamInfo const& info) { return AK2JCString(info.GuiNameWithUnit()); }

bool ToolkitAltDown() { return juce::ModifierKeys::getCurrentModifiers().isAltDown(); }

// Any of the four transport states counts, so rewinding or scrubbing keeps the shown time moving
// just as playing does.
bool IsRunning(QVObjectPlayable const& node)
{
    return node.IsUserPlay() || node.IsUserRewind() || node.IsUserForward() || node.IsUserScrub();
}

}  // namespace

// A replaceable pointer, so the Alt state can come from elsewhere than the keyboard. The idle
// callback reads a null pointer as Alt not held.
bool (*CInspRubricPlayer::sIsAltDown)() = ToolkitAltDown;

CInspRubricPlayer::CInspRubricPlayer(QVDocument* document)
    : CInspRubricObjectT<QVObjectZlayer>(document, Loc("Parameters"), 0)
{
    LowSetupLabel(mTimeLabel, GuiName(kQVPrm_Time));
    LowSetupEditor(mTimeField);
    LowSetupLabel(mSpanLabel, GuiName(kQVPrm_Span));
    LowSetupEditor(mSpanField);
    LowSetupLabel(mLoopLabel, GuiName(kQVPrm_Loop));
    LowSetupButton(mLoopToggle);
    LowSetupLabel(mVolumeLabel, GuiName(kQVPrm_Volume));
    LowSetupEditor(mVolumeField);
    LowSetupLabel(mPanoraLabel, GuiName(kQVPrm_Panora));
    LowSetupEditor(mPanoraField);
    LowSetupLabel(mFadioLabel, GuiName(kQVPrm_Fadio));
    LowSetupEditor(mFadioField);
    LowSetupLabel(mMuteLabel, GuiName(kQVPrm_Mute));
    LowSetupButton(mMuteToggle);
    LowSetupLabel(mSoloLabel, GuiName(kQVPrm_Solo));
    LowSetupButton(mSoloToggle);
    LowSetupLabel(mSpeedLabel, GuiName(kQVPrm_Speed));
    LowSetupEditor(mSpeedField);
    LowSetupLabel(mSpeedWowLabel, GuiName(kQVPrm_SpeedWow));
    LowSetupEditor(mSpeedWowField);
    LowSetupLabel(mSpeedSubxLabel, GuiName(kQVPrm_SpeedSubx));
    LowSetupEditor(mSpeedSubxField);
    LowSetupLabel(mPhaseLabel, GuiName(kQVPrm_Phase));
    LowSetupEditor(mPhaseField);
    LowSetupLabel(mPeekLabel, Loc("<Alt> for More"), juce::Justification::centredLeft, juce::Colours::grey);
    mPeekButton.setButtonText(AK2JCString(kQVPrm_PeekPhases.GetGuiName()));
    LowSetupButton(mPeekButton);
    LowSetupLabel(mPokeLabel, Loc("<Alt> for More"), juce::Justification::centredLeft, juce::Colours::grey);
    mPokeButton.setButtonText(AK2JCString(kQVPrm_PokePhases.GetGuiName()));
    LowSetupButton(mPokeButton);
    // Both lines start hidden, because which of them applies depends on the player's kind and on
    // Alt, and that is settled only by a refresh.
    JCInspLineVisible(mPeekLabel, mPeekButton, false);
    JCInspLineVisible(mPokeLabel, mPokeButton, false);
    LowSetupChildrenFloatPrecision();
    mSpeedField.setFloatPrecision(6);
}

void CInspRubricPlayer::resized()
{
    CInspRubric::resized();
    JCAutoResizer const r = LowResizer();
    // The order of the pairs is the order on screen, from top to bottom; a new pair pushes the
    // later ones down.
    juce::Component* const lines[][2] = {
        {&mTimeLabel, &mTimeField},         {&mSpanLabel, &mSpanField},           {&mLoopLabel, &mLoopToggle},
        {&mVolumeLabel, &mVolumeField},     {&mPanoraLabel, &mPanoraField},       {&mFadioLabel, &mFadioField},
        {&mMuteLabel, &mMuteToggle},        {&mSoloLabel, &mSoloToggle},          {&mSpeedLabel, &mSpeedField},
        {&mSpeedWowLabel, &mSpeedWowField}, {&mSpeedSubxLabel, &mSpeedSubxField}, {&mPhaseLabel, &mPhaseField}};
    // Each line takes 32 units from 40 on, so the twelfth, the phase, lands at 40 + 11 * 32 = 392.
    int y = 40;
    for (auto const& line : lines) {
        r.SetBounds(line[0], 12, y, 100, 24, 3);
        r.SetBounds(line[1], 124, y, 104, 24, 7);
        y += 32;
    }
    // Peek and poke reuse the place of the phase line at 392. This works because the refresh shows
    // phase only for kinds that are not cursors, and for cursors shows either peek or poke. A
    // further pair in the table above would have to move these four as well.
    r.SetBounds(&mPeekLabel, 12, 392, 100, 24, 3);
    r.SetBounds(&mPeekButton, 124, 394, 104, 24, 7);
    r.SetBounds(&mPokeLabel, 12, 392, 100, 24, 3);
    r.SetBounds(&mPokeButton, 124, 394, 104, 24, 7);
}

void CInspRubricPlayer::RefreshAllDatas()
{
    QVObjectZlayer* const player = GetObject();
    if (player == nullptr)
        return;
    QVPlayableKind const kind = player->GetKind();
    // The kinds fall into three exclusive classes, with the cursor test first. Span and the speed
    // factor need a cursor, loop needs anything but a sub, fadio anything but a standalone player,
    // and the phase value a sub.
    bool const multi = QVPlayableKindIsCursor(kind);
    bool const sub = !multi && QVPlayableKindIsSub(kind);
    bool const standalone = !multi && !sub;

    LowSetEditorValue(mTimeField, player->GetUserTime());
    JCInspLineEnabled(mSpanLabel, mSpanField, multi, "0");
    if (multi)
        LowSetEditorValue(mSpanField, player->GetUserSpan());
    JCInspLineEnabled(mLoopLabel, mLoopToggle, !sub, true);
    // Without a notification the refresh does not come back through buttonClicked as if the user
    // had clicked.
    if (!sub)
        mLoopToggle.setToggleState(player->IsUserLoop(), juce::dontSendNotification);
    LowSetEditorValue(mVolumeField, player->GetUserVolume());
    LowSetEditorValue(mPanoraField, player->GetUserPanora());
    JCInspLineEnabled(mFadioLabel, mFadioField, !standalone, "0");
    if (!standalone)
        LowSetEditorValue(mFadioField, player->GetUserFadio());
    mMuteToggle.setToggleState(player->IsUserMute(), juce::dontSendNotification);
    mSoloToggle.setToggleState(player->IsUserSolo(), juce::dontSendNotification);
    LowSetEditorValue(mSpeedField, player->GetUserSpeed());
    LowSetEditorValue(mSpeedWowField, player->GetUserSpeedWow());
    JCInspLineEnabled(mSpeedSubxLabel, mSpeedSubxField, multi, "1");
    if (multi)
        LowSetEditorValue(mSpeedSubxField, player->GetUserSpeedSubx());
    JCInspLineVisible(mPhaseLabel, mPhaseField, !multi);
    JCInspLineEnabled(mPhaseLabel, mPhaseField, sub, "0");
    if (sub)
        LowSetEditorValue(mPhaseField, player->GetUserPhase());
    JCInspLineVisible(mPeekLabel, mPeekButton, multi && mAltDown);
    JCInspLineVisible(mPokeLabel, mPokeButton, multi && !mAltDown);
    // Records the state just shown, so the next idle pass does not refresh again for it.
    mStateStamp = player->GetStateStamp();
}

void CInspRubricPlayer::OnIdlingCallback()
{
    QVObjectZlayer* const player = GetObject();
    if (player == nullptr)
        return;
    unsigned int const stamp = player->GetStateStamp();
    bool const stampChanged = stamp != mStateStamp;
    // Stored before either return below, so a new stamp and a new Alt state in the same pass cost
    // one refresh, not two.
    mStateStamp = stamp;
    bool const alt = sIsAltDown != nullptr && sIsAltDown();
    if (alt != mAltDown) {
        mAltDown = alt;
        RefreshAllDatas();
        return;
    }
    if (stampChanged) {
        RefreshAllDatas();
        return;
    }
    // No stamp change was seen, but the time still moves while the player or a cursor owning it
    // runs. For a sub at rest inside a running cursor, the first pass finds nothing, the second
    // finds the cursor, and the sub's own time is shown. Only the time field is touched.
    for (QVObjectPlayable const* node = player; node != nullptr; node = node->GetFLOwningCursor()) {
        if (IsRunning(*node)) {
            LowSetEditorValue(mTimeField, player->GetUserTime());
            return;
        }
        // Only a sub follows its owner's transport; a cursor or a standalone player ends the
        // climb.
        if (QVPlayableKindIsCursor(node->GetKind()) || !QVPlayableKindIsSub(node->GetKind()))
            return;
    }
}

void CInspRubricPlayer::buttonClicked(juce::Button* button)
{
    QVObjectZlayer* const player = GetObject();
    if (player == nullptr)
        return;
    // Used by the three toggles only; peek and poke ignore it.
    unsigned int const state = button->getToggleState() ? 1 : 0;
    if (button == &mLoopToggle)
        player->SetUserLoop(state);
    else if (button == &mMuteToggle)
        player->SetUserMute(state);
    else if (button == &mSoloToggle)
        player->SetUserSolo(state);
    else if (button == &mPeekButton)
        player->DoUserPeekPhases();
    else if (button == &mPokeButton)
        player->DoUserPokePhases();
}

void CInspRubricPlayer::textEditorChanged(juce::TextEditor* editor, bool)
{
    QVObjectZlayer* const player = GetObject();
    if (player == nullptr)
        return;
    bool changed = false;
    // Time and span go through one setter, so an edit of either passes the player's current value
    // for the other.
    if (editor == &mTimeField)
        changed = player->LowSetUserTimeAndSpan(mTimeField.getValueLow(), player->GetUserSpan(), false);
    else if (editor == &mSpanField)
        changed = player->LowSetUserTimeAndSpan(player->GetUserTime(), mSpanField.getValueLow(), false);
    else if (editor == &mVolumeField)
        changed = player->SetUserVolume(mVolumeField.getValueLow());
    else if (editor == &mPanoraField)
        changed = player->SetUserPanora(mPanoraField.getValueLow());
    else if (editor == &mFadioField)
        changed = player->SetUserFadio(mFadioField.getValueLow());
    else if (editor == &mSpeedField)
        changed = player->SetUserSpeed(mSpeedField.getValueLow());
    else if (editor == &mSpeedWowField)
        changed = player->SetUserSpeedWow(mSpeedWowField.getValueLow());
    else if (editor == &mSpeedSubxField)
        changed = player->SetUserSpeedSubx(mSpeedSubxField.getValueLow());
    else if (editor == &mPhaseField)
        changed = player->SetUserPhase(mPhaseField.getValueLow());
    // When the setter reports no change, the typed text may differ from what the player holds, so
    // the fields are filled from the player again.
    if (!changed)
        RefreshAllDatas();
}
