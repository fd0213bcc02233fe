#pragma once

// CPanelSeqPresetUnit: the disc under one preset button of a sequence's
// presets block. It shows whether the preset holds settings (shade and
// letter), the progress of a running recall (a ring growing clockwise from
// the top) and short animations: the ring of a recall that moved on or
// ended fading out, a red ring confirming a save, a white ring blinking
// when a recall had nothing to move. The disc is drawn off-screen into an
// image cache and shown as one texture. Message thread only.

#include "engine/objects/QVObjectLink.h"
#include "foundation/geometry/AGRect.h"
#include "graphics/gl/AGLImageCache.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LAnimated.h"

class AGContext;
class AGFont;
class QVObjectSequence;
class QVPresetsBlock;

constexpr LAnimID kCPresetUnitAnimID = LFourCC("APUi");
constexpr unsigned int kCPresetUnitAnimMsg = LFourCC("APUm");

// What a unit animates.
constexpr unsigned int kCPresetUnitAnimNone = 0;
constexpr unsigned int kCPresetUnitAnimHideCurrent = 1;   // the recall moved to another preset
constexpr unsigned int kCPresetUnitAnimHideComplete = 2;  // the recall ended
constexpr unsigned int kCPresetUnitAnimConfirmSave = 3;
constexpr unsigned int kCPresetUnitAnimBlinkWarning = 4;

// Seconds: the blink takes a little longer so that its on, off, on shows.
constexpr double kCPresetUnitAnimDuration = 0.15;
constexpr double kCPresetUnitBlinkDuration = 0.2;

constexpr AGColor kCPresetUnitBackColorEmpty = AGColor(0xFF323232u);
constexpr AGColor kCPresetUnitBackColorStored = AGColor(0xFF3C3C3Cu);
// Empty presets' letters: a mid grey, readable on the dark disc yet
// quieter than a stored preset's white.
constexpr AGColor kCPresetUnitLetterColorEmpty = AGColor(0xFF8C8C8Cu);
constexpr AGColor kCPresetUnitLetterColorStored = AGColor(0xFFFFFFFFu);
constexpr AGColor kCPresetUnitRecallColor = AGColor(0xFFFFFFFFu);
constexpr AGColor kCPresetUnitSavedColor = AGColor(0xFF0000FFu);
// The disc and ring lie this far inside the unit.
constexpr double kCPresetUnitInset = 2.0;
constexpr double kCPresetUnitRingWidth = 2.0;

class CPanelSeqPresetUnit : public LPanel, public LAnimated
{
public:
    // The ring as drawn now: nothing when not shown; a full circle for a
    // progress of 1 or more, else an arc of progress x 2pi clockwise from
    // the top.
    struct Ring {
        bool shown = false;
        double progress = 0.0;
        AGColor color;
    };

    // The unit shows preset index of the block of the sequence the link
    // finds (none while the sequence is gone).
    CPanelSeqPresetUnit(LPanel* parent, QVObjectLink<QVObjectSequence> const& sequence, unsigned int index);

    // The preset or the recall changed: draw the disc again.
    void UpdatePresetState();

    void DoAnimatedHideCurrentProgress();
    void DoAnimatedHideCompleteProgress();
    void DoAnimatedConfirmPresetSave();
    void DoAnimatedBlinkWarning();

    unsigned int GetAnimationKind() const { return fAnimKind; }
    bool IsStored() const;
    bool IsRecalling() const;
    Ring ComputeRing() const;

    // The disc in the off-screen bounds {0, 0, w, h}.
    void LowDrawContent(AGContext const& context, AGRect const& bounds) const;
    static AGFont const& DefaultFont();
    // The letters' horizontal shifts, A to J.
    static double LetterOffsetX(unsigned int index);

    void ResizePanelSelf() override;
    void VisibleOrEnabledStateHasChangedSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;

private:
    void LowDoAnimation(unsigned int kind);
    QVPresetsBlock const* FindBlock() const;

    QVObjectLink<QVObjectSequence> fSequence;
    unsigned int fIndex;
    AGLImageCache fCache;
    unsigned int fAnimKind = kCPresetUnitAnimNone;
    double fAnimProgress = 0.0;
    // The recall's progress when this unit last showed it: the ring that
    // fades when the recall moves to another preset starts from there.
    double fLastRecallProgress = 0.0;
};
