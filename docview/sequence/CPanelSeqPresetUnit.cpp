/*
 * Keeps a picture of the disc, letter and ring in an image cache and redraws it only after
 * something marks it stale. State updates and animation messages store what changed, invalidate
 * the cache and ask for a refresh; a resize or hiding only invalidates. On a draw, the cache calls
 * back through DrawContentProc into LowDrawContent, which asks ComputeRing for the ring. Both
 * steps are needed after a change: a refresh alone would show the old picture again.
 */
#include "docview/sequence/CPanelSeqPresetUnit.h"

#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVPresetsBlock.h"
#include "foundation/text/AKString.h"
#include "graphics/brushes/AGPen.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/text/AGFont.h"
#include "widgets/animations/LAnimationTimedFunc.h"
#include "widgets/schedule/LTimedFunc.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Quality 4 renders twice the pixels per unit: the letters stay sharp.
constexpr AGImageQuality kUnitQuality = 4;
// The horizontal shift of each letter A to J, for their optical centre.
constexpr double kLetterOffsetX[] = {0.0, -1.0, -1.0, -0.5, -1.0, -1.0, -1.0, -1.0, -1.0, 0.5};

// The user data must be the unit itself, as DrawPanelSelf hands it to the cache; the cast relies
// on that.
void DrawContentProc(AGContext const& context, double, AGRect const& bounds, void const* userData)
{
    static_cast<CPanelSeqPresetUnit const*>(userData)->LowDrawContent(context, bounds);
}

// Fades a colour by its alpha alone. An alpha of 255 with factor 0.75 gives 191.25, rounded to
// 191. The clamp comes before the cast because converting a negative double to unsigned is
// undefined, and a factor below 0 would produce one.
AGColor WithAlphaScaled(AGColor color, double factor)
{
    double const alpha = std::round(color.GetAlpha() * factor);
    color.SetAlpha(static_cast<unsigned int>(std::clamp(alpha, 0.0, 255.0)));
    return color;
}

}  // namespace

AGFont const& CPanelSeqPresetUnit::DefaultFont()
{
    static AGFont const font("Lucida Grande", 9.0, 0);
    return font;
}

double CPanelSeqPresetUnit::LetterOffsetX(unsigned int index)
{
    // An index beyond the table gets no shift instead of reading past its end.
    return index < sizeof(kLetterOffsetX) / sizeof(kLetterOffsetX[0]) ? kLetterOffsetX[index] : 0.0;
}

CPanelSeqPresetUnit::CPanelSeqPresetUnit(LPanel* parent, QVObjectLink<QVObjectSequence> const& sequence,
                                         unsigned int index)
    : LPanel(parent, 0), LAnimated(parent->GetRenderer()), fSequence(sequence), fIndex(index),
      fCache(static_cast<AGImageDrawProc>(&DrawContentProc), kUnitQuality, AKString("PresetUnit"))
{}

// Looks the sequence up anew on each call, so no block pointer is held after the sequence is gone.
// Callers must check for null.
QVPresetsBlock const* CPanelSeqPresetUnit::FindBlock() const
{
    QVObjectSequence const* const sequence = fSequence.Find();
    return sequence != nullptr ? &sequence->GetPresetsBlock() : nullptr;
}

bool CPanelSeqPresetUnit::IsStored() const
{
    QVPresetsBlock const* const block = FindBlock();
    return block != nullptr && block->IsPresetExists(fIndex);
}

bool CPanelSeqPresetUnit::IsRecalling() const
{
    QVPresetsBlock const* const block = FindBlock();
    // The recall index is signed and negative while no recall runs, hence the cast of fIndex. A
    // preset that no longer holds settings doesn't count as recalling, even if the index still
    // names it.
    return block != nullptr && block->GetRecallIndex() == static_cast<int>(fIndex) && IsStored();
}

void CPanelSeqPresetUnit::UpdatePresetState()
{
    // Must be noted while the recall is still on this unit: once it moves on, the block's progress
    // belongs to another preset and this ring's last length could not be read back.
    if (IsRecalling())
        fLastRecallProgress = FindBlock()->GetRecallProgress();
    fCache.Invalidate();
    SetShouldRefresh();
}

void CPanelSeqPresetUnit::DoAnimatedHideCurrentProgress() { LowDoAnimation(kCPresetUnitAnimHideCurrent); }
void CPanelSeqPresetUnit::DoAnimatedHideCompleteProgress() { LowDoAnimation(kCPresetUnitAnimHideComplete); }
void CPanelSeqPresetUnit::DoAnimatedConfirmPresetSave() { LowDoAnimation(kCPresetUnitAnimConfirmSave); }
void CPanelSeqPresetUnit::DoAnimatedBlinkWarning() { LowDoAnimation(kCPresetUnitAnimBlinkWarning); }

// Runs a progress from 0 to 1 over the duration; ListenToAnimation receives it and ComputeRing
// turns it into a fade or blink. If the animation doesn't start, the former kind and progress
// stay.
void CPanelSeqPresetUnit::LowDoAnimation(unsigned int kind)
{
    double const duration = kind == kCPresetUnitAnimBlinkWarning ? kCPresetUnitBlinkDuration : kCPresetUnitAnimDuration;
    auto* animation =
        new LAnimationTimedFunc(this, kCPresetUnitAnimID, kCPresetUnitAnimMsg, LTimedFunc(0, 0.0, 1.0, duration, true));
    // A running animation of the unit is replaced (its end message comes
    // first, so the new kind is stored after it).
    if (StartAnimation(animation, true)) {
        // Starting from 0 lets a draw before the first animation message show the ring at full
        // strength, not at the end value of the previous animation.
        fAnimKind = kind;
        fAnimProgress = 0.0;
    }
    fCache.Invalidate();
    SetShouldRefresh();
}

void CPanelSeqPresetUnit::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    if (message->code != kCPresetUnitAnimMsg || fAnimKind == kCPresetUnitAnimNone)
        return;
    // Dropping the kind makes ComputeRing return a hidden ring, so the redraw below wipes the last
    // frame of the animation. The progress may stay as it is, since the next start resets it.
    if (animation->IsDead())
        fAnimKind = kCPresetUnitAnimNone;
    else
        fAnimProgress = message->x;
    fCache.Invalidate();
    SetShouldRefresh();
}

// A running recall takes precedence: its length comes from the block and it is neither faded nor
// blinked, though a save confirmation still sets its colour. Without a recall, the animation kind
// decides the length and the animation progress the alpha.
CPanelSeqPresetUnit::Ring CPanelSeqPresetUnit::ComputeRing() const
{
    Ring ring;
    bool const recalling = IsRecalling();
    if (recalling) {
        ring.progress = FindBlock()->GetRecallProgress();
    } else if (fAnimKind == kCPresetUnitAnimNone) {
        return ring;
    } else {
        // Only a recall that moved on keeps a partial ring: one left at 0.4 stays an arc of 0.4
        // while it fades. The other kinds show a full circle.
        ring.progress = fAnimKind == kCPresetUnitAnimHideCurrent ? fLastRecallProgress : 1.0;
    }
    ring.shown = true;
    ring.color = fAnimKind == kCPresetUnitAnimConfirmSave ? kCPresetUnitSavedColor : kCPresetUnitRecallColor;
    if (!recalling) {
        double factor = 1.0 - fAnimProgress;
        if (fAnimKind == kCPresetUnitAnimBlinkWarning) {
            // On, off, on over the animation.
            long const phase = static_cast<long>(std::floor(3.0 * fAnimProgress + 1.0));
            // Progress 0.2 gives phase 1 (on), 0.5 gives 2 (off) and 0.8 gives 3 (on). Exactly 1.0
            // gives phase 4, so the ring ends switched off.
            factor = phase % 2 != 0 ? 1.0 : 0.0;
        }
        ring.color = WithAlphaScaled(ring.color, factor);
    }
    return ring;
}

void CPanelSeqPresetUnit::LowDrawContent(AGContext const& context, AGRect const& bounds) const
{
    // A unit 18 wide leaves a disc 14 wide. At a size of 4 or less in either direction nothing
    // remains, and the check below draws nothing.
    AGRect const r{bounds.x1 + kCPresetUnitInset, bounds.y1 + kCPresetUnitInset, bounds.x2 - kCPresetUnitInset,
                   bounds.y2 - kCPresetUnitInset};
    if (r.x2 <= r.x1 || r.y2 <= r.y1)
        return;
    bool const stored = IsStored();

    // Disc, letter and ring each use their own copy of the context, so the pen and brush of one
    // don't carry over to the next.
    AGContext disc(context);
    disc.pen = kAGNullPen;
    disc.brush.SetStyleSolid(stored ? kCPresetUnitBackColorStored : kCPresetUnitBackColorEmpty);
    disc.DrawEllipseInRect(r);

    AGContext letter(context);
    letter.pen = kAGNullPen;
    letter.brush.SetStyleSolid(stored ? kCPresetUnitLetterColorStored : kCPresetUnitLetterColorEmpty);
    double const dx = LetterOffsetX(fIndex);
    // Index 0 gives A and 9 gives J; the second element ends the string.
    char const text[2] = {static_cast<char>('A' + fIndex), 0};
    // Both sides move by the same shift, so the text box keeps its width.
    letter.DrawText(AKString(text), DefaultFont(), AGRect{r.x1 + dx, r.y1, r.x2 + dx, r.y2}, 0, 0);

    Ring const ring = ComputeRing();
    if (!ring.shown || ring.progress <= 0.0)
        return;
    AGContext stroke(context);
    stroke.brush = kAGNullBrush;
    stroke.pen.SetStyleSolid(ring.color, kCPresetUnitRingWidth);
    // A complete ring is drawn as a closed ellipse, which also covers a progress above 1; only
    // partial rings need the arc below.
    if (ring.progress >= 1.0) {
        stroke.DrawEllipseInRect(r);
        return;
    }
    AGPath arc;
    // The angle pi/2 is the top and the negative sweep runs clockwise: a progress of 0.25 sweeps
    // -pi/2, from the top to the right side.
    arc.AddArc(r, kPi / 2.0, -ring.progress * 2.0 * kPi);
    stroke.DrawPath(arc);
}

// The cached picture was drawn for the old size.
void CPanelSeqPresetUnit::ResizePanelSelf() { fCache.Invalidate(); }

void CPanelSeqPresetUnit::VisibleOrEnabledStateHasChangedSelf()
{
    if (!IsVisibleInChain())
        fCache.Invalidate();
}

void CPanelSeqPresetUnit::DrawPanelSelf(AGLContext const& context) const
{
    if (!IsBigEnough())
        return;
    fCache.Draw(context, GetLocalBounds(), this);
}
