#include "docview/sequence/CPanelSeqPresetsBlock.h"

#include "docview/controls/LNumberFormaterVolume.h"
#include "docview/sequence/CPanelSeqPresetUnit.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/values/AKStamps.h"
#include "widgets/controls/LButton.h"
#include "widgets/controls/LSlider.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/layout/LAutoResizer.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/services/LWidgetServices.h"

#include <algorithm>

char const* const kCPresetsBlockModifiersHint = "Shift:Save; ShiftAlt:Clear";

namespace {

// The block is laid out on this reference size.
constexpr AGRect kReference{0.0, 0.0, 140.0, 50.0};
constexpr unsigned int kAnchorsSlider = kLAutoResizeLeft | kLAutoResizeTop | kLAutoResizeRight;
constexpr unsigned int kAnchorsTopLeft = kLAutoResizeLeft | kLAutoResizeTop;
constexpr unsigned int kAnchorsTopCentred = kLAutoResizeHCenter | kLAutoResizeTop;
// The preset squares: each half a square right of the one before, the
// last ending at 130 in the reference.
constexpr double kUnitsLeft = 40.0;
constexpr double kUnitsStep = 8.0;
constexpr double kUnitSize = 18.0;
// Between the duration text and preset A.
constexpr double kTextGap = 3.0;
// Modifier bits that count when comparing what is held; anything else
// the toolkit reports (locks) is ignored.
constexpr unsigned int kModifierKeys = 0xF;

}  // namespace

QVObjectSequence* CPanelSeqPresetsBlock::GetSequence() const { return fSequence.Find(); }

CPanelSeqPresetsBlock::CPanelSeqPresetsBlock(LPanel* parent, QVObjectSequence* sequence)
    : LPanel(parent, 0), LWatcher(0.0), fSequence(sequence), fLastStateStamp(kAKNullStampSync),
      fLastPresetsStamp(kAKNullStampSync)
{
    fSlider = new LSliderLinear(this, AKString("SlateSeqSliPresetDur"));
    fSliderText = new LStaticTextNum(this, AKString("SlateSeqSttPresetDur"));
    fSlider->SetRange(0.0, QVPrefs::sShared.GetPresetRecallMaxDuration());
    fSlider->SetRampPrecision(kLSliderPrecisionStart);
    fSlider->SetLinkedStaticText(fSliderText, new LNumberFormaterDuration(-1));
    fSlider->SetAutoSetterAfterDoubleTab(1, QVPrefs::sShared.GetPresetRecallDefaultDuration(), 0.0);
    AddNotifier(fSlider);
    for (unsigned int i = 0; i < kCPresetsBlockCount; ++i) {
        fUnits[i] = new CPanelSeqPresetUnit(this, fSequence, i);
        fButtons[i] = new LButtonPush(this, AKString("SlateSeqButPreset"));
        AddNotifier(fButtons[i]);
    }
    SetTooltipID(kCPresetsBlockTooltip);
    fSlider->SetTooltipID(kCPresetsBlockTooltipSlider);
    fSliderText->SetTooltipID(kCPresetsBlockTooltipValue);
}

CPanelSeqPresetsBlock::~CPanelSeqPresetsBlock()
{
    // The children outlive this part of the panel: they must not call back.
    RemoveNotifier(fSlider);
    for (LButtonPush* button : fButtons)
        RemoveNotifier(button);
}

void CPanelSeqPresetsBlock::ResizePanelSelf()
{
    LAutoResizer const resizer(kReference, GetLocalBounds(), kLAutoResizerHideOutside);
    resizer.SetBounds(fSlider, 2, 5, 136, 16, kAnchorsSlider);
    resizer.SetBounds(fSliderText, 1, 26, 36, 10, kAnchorsTopLeft);
    // Two rows of five overlapping squares in a zig-zag, even presets
    // above, all ten within the reference width. A block narrower than
    // that (the speed column of a slate at its default size is about 124
    // wide) centres them, so that none falls outside and gets hidden.
    unsigned int const anchors = GetLocalBounds().x2 - GetLocalBounds().x1 < kReference.x2 - kReference.x1
                                     ? kAnchorsTopCentred
                                     : kAnchorsTopLeft;
    // Each round button lies over its unit's disc, not its square: the
    // squares overlap more than the discs do, and a click belongs to the
    // disc under the pointer, not to the neighbour whose square is on top.
    double const inset = kCPresetUnitInset;
    for (unsigned int i = 0; i < kCPresetsBlockCount; ++i) {
        double const x = kUnitsLeft + kUnitsStep * i;
        double const y = i % 2 == 0 ? 28.0 : 19.0;
        resizer.SetBounds(fUnits[i], x, y, kUnitSize, kUnitSize, anchors);
        resizer.SetBounds(fButtons[i], x + inset, y + inset, kUnitSize - 2 * inset, kUnitSize - 2 * inset, anchors);
    }
    // The duration text ends a little left of preset A, wherever the
    // squares were put.
    AGRect text = fSliderText->GetBounds();
    text.x2 = std::min(text.x2, fUnits[0]->GetBounds().x1 - kTextGap);
    if (text.x2 > text.x1)
        fSliderText->SetBounds(text);
}

void CPanelSeqPresetsBlock::DrawPanelSelf(AGLContext const&) const {}

int CPanelSeqPresetsBlock::FindButton(LNotifier const* from) const
{
    for (unsigned int i = 0; i < kCPresetsBlockCount; ++i)
        if (from == fButtons[i])
            return static_cast<int>(i);
    return -1;
}

void CPanelSeqPresetsBlock::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    if (from == fSlider) {
        QVObjectSequence* const sequence = GetSequence();
        if (message->code == kLSliderMsgDrag && sequence != nullptr)
            sequence->SetUserPresetDur(fSlider->GetValue());
        return;
    }
    int const index = FindButton(from);
    if (index < 0)
        return;
    if (message->code == kLButtonMsgHit) {
        if (LRenderer* renderer = GetRenderer())
            renderer->ShowCurrentUsefullKeyModifiers(AKString(kCPresetsBlockModifiersHint), false);
    } else if (message->code == kLButtonMsgRelease) {
        DoButtonReleased(static_cast<unsigned int>(index));
    }
}

void CPanelSeqPresetsBlock::DoButtonReleased(unsigned int index)
{
    QVObjectSequence* const sequence = GetSequence();
    if (sequence == nullptr)
        return;
    unsigned int const mods = LKeyGetCurrentModifiers() & kModifierKeys;
    CPanelSeqPresetUnit* const unit = fUnits[index];
    if (mods == kLModifierShift) {
        if (sequence->DoUserPresetSave(index))
            unit->DoAnimatedConfirmPresetSave();
        return;
    }
    if (mods == (kLModifierShift | kLModifierAlt)) {
        sequence->DoUserPresetClear(index);
        return;
    }
    bool alreadyThere = false;
    bool const recalled = sequence->DoUserPresetRecall(index, &alreadyThere);
    if (alreadyThere) {
        unit->DoAnimatedBlinkWarning();
        return;
    }
    // An instant recall shows its completed ring fading out; an empty
    // preset recalls nothing and shows nothing.
    if (recalled && sequence->GetUserPresetDur() <= kCPresetsBlockInstantRecall)
        unit->DoAnimatedHideCompleteProgress();
}

void CPanelSeqPresetsBlock::ListenToWatcher(LScheduleEvent const&)
{
    QVObjectSequence const* const sequence = GetSequence();
    if (sequence == nullptr)
        return;
    QVPresetsBlock const& block = sequence->GetPresetsBlock();
    unsigned int const presetsStamp = block.GetChangeStamp();
    if (presetsStamp != fLastPresetsStamp) {
        fLastPresetsStamp = presetsStamp;
        for (CPanelSeqPresetUnit* unit : fUnits)
            unit->UpdatePresetState();
    }
    unsigned int const stateStamp = sequence->GetStateStamp();
    if (stateStamp != fLastStateStamp) {
        fLastStateStamp = stateStamp;
        fSlider->SetValue(sequence->GetUserPresetDur());
    }
    int const recall = block.GetRecallIndex();
    if (recall >= 0 && recall < static_cast<int>(kCPresetsBlockCount)) {
        if (recall != fLastRecallIndex) {
            if (fLastRecallIndex >= 0)
                fUnits[fLastRecallIndex]->DoAnimatedHideCurrentProgress();
            fLastRecallIndex = recall;
        }
        fUnits[recall]->UpdatePresetState();
    } else if (recall < 0 && fLastRecallIndex >= 0) {
        fUnits[fLastRecallIndex]->DoAnimatedHideCompleteProgress();
        fLastRecallIndex = -1;
        SetShouldRefresh();
    }
}
