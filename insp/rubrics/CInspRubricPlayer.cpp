/*
 * Shows the parameters of the inspected player and sends edits back to it through a table that
 * links fields and buttons to QVPlayerControl values. The constructor fills the table; after that
 * LinkedPlayer points it at the current player before a refresh, an idle pass, a click or a typed
 * value uses it. Values are read through Shown and written through Act on the link found for the
 * touched component. The state stamp and the Alt state are kept between calls, so idling refreshes
 * the whole block when either changes and otherwise just the time of a running player.
 */
#include "insp/rubrics/CInspRubricPlayer.h"

#include "app/toolkit/JCStrings.h"
#include "engine/environment/QVLocale.h"
#include "engine/objects/QVPlayableViewState.h"
#include "engine/params/QVParamInfo.h"

namespace {

juce::String Loc(char const* text) { return juce::String(QVLocaleGetString(text)); }
juce::String GuiName(QVParamInfo const& info) { return AK2JCString(info.GuiNameWithUnit()); }

bool ToolkitAltDown() { return juce::ModifierKeys::getCurrentModifiers().isAltDown(); }

}  // namespace

// May be set to null, which OnIdlingCallback reads as Alt being up.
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
    // Both rows start hidden because the kind of player is not known yet; RefreshAllDatas shows
    // one of them for a multi-player.
    JCInspLineVisible(mPeekLabel, mPeekButton, false);
    JCInspLineVisible(mPokeLabel, mPokeButton, false);
    LowSetupChildrenFloatPrecision();
    // Comes after the common precision setup so that the speed field keeps its own six decimals.
    mSpeedField.setFloatPrecision(6);
    BuildLinks();
}

// The table is searched both ways: by control in Shown, and by component when a button or field
// reports a change. A new control needs a row here, or its edits find no link and its shown value
// stays 0.
void CInspRubricPlayer::BuildLinks()
{
    using C = QVPlayerControl;
    std::pair<juce::Component*, QVPlayerControl> const rows[] = {
        {&mTimeField, C::Time},         {&mSpanField, C::Span},           {&mLoopToggle, C::Loop},
        {&mVolumeField, C::Volume},     {&mPanoraField, C::Panora},       {&mFadioField, C::Fadio},
        {&mMuteToggle, C::Mute},        {&mSoloToggle, C::Solo},          {&mSpeedField, C::Speed},
        {&mSpeedWowField, C::SpeedWow}, {&mSpeedSubxField, C::SpeedSubx}, {&mPhaseField, C::Phase},
        {&mPeekButton, C::PeekPhases},  {&mPokeButton, C::PokePhases}};
    for (auto const& row : rows)
        mLinks.Add(row.first, row.second);
}

// Call this before using mLinks. Both node ID and tree are compared, since the same ID in another
// tree means another player. Without a player the links keep their former target, so callers have
// to stop on null.
QVObjectZlayer* CInspRubricPlayer::LinkedPlayer()
{
    QVObjectZlayer* const player = GetObject();
    if (player != nullptr && (player->GetID() != mLinks.GetNodeID() || GetObjectTree() != mLinks.GetTree()))
        mLinks.Retarget(GetObjectTree(), player->GetID());
    return player;
}

double CInspRubricPlayer::Shown(QVPlayerControl control) const
{
    // A control without a link shows 0.
    double value = 0.0;
    if (QVPlayerLink const* link = mLinks.Find(control))
        link->Read(&value);
    return value;
}

void CInspRubricPlayer::resized()
{
    CInspRubric::resized();
    JCAutoResizer const r = LowResizer();
    juce::Component* const lines[][2] = {
        {&mTimeLabel, &mTimeField},         {&mSpanLabel, &mSpanField},           {&mLoopLabel, &mLoopToggle},
        {&mVolumeLabel, &mVolumeField},     {&mPanoraLabel, &mPanoraField},       {&mFadioLabel, &mFadioField},
        {&mMuteLabel, &mMuteToggle},        {&mSoloLabel, &mSoloToggle},          {&mSpeedLabel, &mSpeedField},
        {&mSpeedWowLabel, &mSpeedWowField}, {&mSpeedSubxLabel, &mSpeedSubxField}, {&mPhaseLabel, &mPhaseField}};
    // The twelve rows step by 32 from 40, so the last one, Phase, lies at 40 + 11 * 32 = 392. The
    // two button rows below use that same place, which works because RefreshAllDatas shows just
    // one of the three at a time.
    int y = 40;
    for (auto const& line : lines) {
        r.SetBounds(line[0], 12, y, 100, 24, 3);
        r.SetBounds(line[1], 124, y, 104, 24, 7);
        y += 32;
    }
    r.SetBounds(&mPeekLabel, 12, 392, 100, 24, 3);
    r.SetBounds(&mPeekButton, 124, 394, 104, 24, 7);
    r.SetBounds(&mPokeLabel, 12, 392, 100, 24, 3);
    r.SetBounds(&mPokeButton, 124, 394, 104, 24, 7);
}

void CInspRubricPlayer::RefreshAllDatas()
{
    QVObjectZlayer* const player = LinkedPlayer();
    if (player == nullptr)
        return;
    QVPlayableKind const kind = player->GetKind();
    // Exactly one of the three flags is true: the cursor kinds count as multi-player, and whatever
    // is neither multi nor sub is standalone.
    bool const multi = QVPlayableKindIsCursor(kind);
    bool const sub = !multi && QVPlayableKindIsSub(kind);
    bool const standalone = !multi && !sub;

    LowSetEditorValue(mTimeField, Shown(QVPlayerControl::Time));
    // A line that does not apply gets its fixed text here, and its value is then not written, as
    // that would replace the text.
    JCInspLineEnabled(mSpanLabel, mSpanField, multi, "0");
    if (multi)
        LowSetEditorValue(mSpanField, Shown(QVPlayerControl::Span));
    JCInspLineEnabled(mLoopLabel, mLoopToggle, !sub, true);
    // Set without notification, so that showing the state does not come back as a click and act on
    // the player.
    if (!sub)
        mLoopToggle.setToggleState(Shown(QVPlayerControl::Loop) != 0.0, juce::dontSendNotification);
    LowSetEditorValue(mVolumeField, Shown(QVPlayerControl::Volume));
    LowSetEditorValue(mPanoraField, Shown(QVPlayerControl::Panora));
    JCInspLineEnabled(mFadioLabel, mFadioField, !standalone, "0");
    if (!standalone)
        LowSetEditorValue(mFadioField, Shown(QVPlayerControl::Fadio));
    mMuteToggle.setToggleState(Shown(QVPlayerControl::Mute) != 0.0, juce::dontSendNotification);
    mSoloToggle.setToggleState(Shown(QVPlayerControl::Solo) != 0.0, juce::dontSendNotification);
    LowSetEditorValue(mSpeedField, Shown(QVPlayerControl::Speed));
    LowSetEditorValue(mSpeedWowField, Shown(QVPlayerControl::SpeedWow));
    JCInspLineEnabled(mSpeedSubxLabel, mSpeedSubxField, multi, "1");
    if (multi)
        LowSetEditorValue(mSpeedSubxField, Shown(QVPlayerControl::SpeedSubx));
    // Phase is hidden for a multi-player, editable for a sub, and shown disabled as 0 for a
    // standalone player.
    JCInspLineVisible(mPhaseLabel, mPhaseField, !multi);
    JCInspLineEnabled(mPhaseLabel, mPhaseField, sub, "0");
    if (sub)
        LowSetEditorValue(mPhaseField, Shown(QVPlayerControl::Phase));
    JCInspLineVisible(mPeekLabel, mPeekButton, multi && mAltDown);
    JCInspLineVisible(mPokeLabel, mPokeButton, multi && !mAltDown);
    // Marks this state as shown, so the next idle pass does not refresh for it again.
    mStateStamp = player->GetStateStamp();
}

void CInspRubricPlayer::OnIdlingCallback()
{
    QVObjectZlayer* const player = LinkedPlayer();
    if (player == nullptr)
        return;
    unsigned int const stamp = player->GetStateStamp();
    bool const stampChanged = stamp != mStateStamp;
    // Stored before the Alt check, so one refresh answers both a new stamp and a changed Alt key.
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
    // With an unchanged stamp the playhead may still have moved, so the time alone is rewritten.
    if (QVPlayableViewIsRunning(*player))
        LowSetEditorValue(mTimeField, Shown(QVPlayerControl::Time));
}

void CInspRubricPlayer::buttonClicked(juce::Button* button)
{
    if (LinkedPlayer() == nullptr)
        return;
    // A toggle passes its new state as 1 or 0. The block is not refreshed here; a changed state
    // stamp brings that on the next idle pass.
    if (QVPlayerLink const* link = mLinks.Find(button))
        link->Act(button->getToggleState() ? 1.0 : 0.0);
}

void CInspRubricPlayer::textEditorChanged(juce::TextEditor* editor, bool)
{
    if (LinkedPlayer() == nullptr)
        return;
    auto* const field = dynamic_cast<JCTextEditor*>(editor);
    QVPlayerLink const* const link = mLinks.Find(editor);
    // The value is sent only when the editor is one of the linked fields. If nothing was changed,
    // the refresh replaces the typed text with the player's present value.
    bool const changed = field != nullptr && link != nullptr && link->Act(field->getValueLow());
    if (!changed)
        RefreshAllDatas();
}
