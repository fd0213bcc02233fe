#pragma once

// CPanelSeqPresetsBlock: the small panel beside a sequence's own player
// strip that saves (Shift), clears (Shift+Alt) and recalls (a plain click)
// the sequence's presets A to J, one button each with a disc under it
// (CPanelSeqPresetUnit), and sets the recall duration with a slider.
// None of this is an undoable step: it calls the sequence's user setters.
// Once a frame it follows the engine: which presets hold settings, the
// recall duration (also when OSC, MIDI or a script changed it) and the
// running recall, whose progress the engine advances block by block.
// Message thread only.

#include "engine/objects/QVObjectLink.h"
#include "foundation/containers/ATArray.h"
#include "widgets/panels/LMessage.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LWatcher.h"

class CPanelSeqPresetUnit;
class LButtonPush;
class LSliderLinear;
class LStaticTextNum;
class QVObjectSequence;

constexpr unsigned int kCPresetsBlockCount = 10;

// Tooltips of the block, its slider and the slider's value text.
constexpr unsigned int kCPresetsBlockTooltip = 24;
constexpr unsigned int kCPresetsBlockTooltipSlider = 25;
constexpr unsigned int kCPresetsBlockTooltipValue = 26;

// A recall duration up to this applies the preset at once.
constexpr double kCPresetsBlockInstantRecall = 0.01;

extern char const* const kCPresetsBlockModifiersHint;  // "Shift:Save; ShiftAlt:Clear"

class CPanelSeqPresetsBlock : public LPanel, public LDelegate, public LWatcher
{
public:
    CPanelSeqPresetsBlock(LPanel* parent, QVObjectSequence* sequence);
    ~CPanelSeqPresetsBlock() override;

    // The sequence now under the block's node ID, or null once it is gone.
    QVObjectSequence* GetSequence() const;
    LSliderLinear* GetSlider() const { return fSlider; }
    LStaticTextNum* GetSliderText() const { return fSliderText; }
    CPanelSeqPresetUnit* GetUnit(unsigned int i) const { return i < kCPresetsBlockCount ? fUnits[i] : nullptr; }
    LButtonPush* GetButton(unsigned int i) const { return i < kCPresetsBlockCount ? fButtons[i] : nullptr; }
    int GetLastRecallIndex() const { return fLastRecallIndex; }

    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;
    void ListenToWatcher(LScheduleEvent const& event) override;

private:
    void DoButtonReleased(unsigned int index);
    int FindButton(LNotifier const* from) const;

    QVObjectLink<QVObjectSequence> fSequence;
    unsigned int fLastStateStamp;
    unsigned int fLastPresetsStamp;
    int fLastRecallIndex = -1;
    LSliderLinear* fSlider = nullptr;
    LStaticTextNum* fSliderText = nullptr;
    CPanelSeqPresetUnit* fUnits[kCPresetsBlockCount] = {};
    LButtonPush* fButtons[kCPresetsBlockCount] = {};
};
