/*
 * Keeps a button's state, pictures, text and pushed flag, draws them and turns touches into
 * delegate messages. The setters, the appearance listener and the touch handler change the fields
 * first and then go through ContentChanged, which drops the cached text image and asks for a
 * redraw. DrawPanelSelf paints in a fixed order: halo, background, picture, text, pushed mask,
 * border. Only the text goes through fCache, which calls back DrawContent. The kinds at the end
 * supply the state count and the state that follows a click.
 */
#include "widgets/controls/LButton.h"

#include "graphics/cairo/AGContext.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/appearance/LAppearenceCenter.h"
#include "widgets/controls/LControlResources.h"
#include "widgets/controls/LControlSupport.h"
#include "widgets/events/LTouchEvent.h"

#include <algorithm>

namespace {

// The pushed look of "PushedExpanded" buttons.
constexpr double kPushedExpansion = 1.4;
constexpr AGImageQuality kPictureQuality = 3;
constexpr AGImageQuality kContentQuality = 4;

// The upper bound matches the three places of fPictures; the lower one keeps fCount - 1 from
// wrapping round to a huge unsigned value.
unsigned int ClampCount(unsigned int count) { return std::clamp(count, 1u, 3u); }

// Raises dark components more than bright ones: 0 gives 96, 100 gives 156 and 255 gives 249.
unsigned int Lighten(unsigned int c) { return std::min(255u, static_cast<unsigned int>(c * 0.6 + 96.0)); }

// Halves a component, rounding to nearest: 255 gives 128 and 101 gives 51.
unsigned int Dim(unsigned int c) { return std::min(255u, static_cast<unsigned int>(c * 0.5 + 0.5)); }

}  // namespace

// The record is built with the same clamped count as fCount, so picture names and fPictures are
// indexed alike by state.
LButton::LButton(LPanel* parent, unsigned int count, AKString const& style)
    : LPanel(parent, 0), LAppearenceClient(fAppearence, style), fCount(ClampCount(count)),
      fFont(AKString("Lucida Grande"), 16.0), fAppearence(ClampCount(count)), fInLayer(LControlIsLayerPanel(parent)),
      fCache(&LButton::DrawContent, kContentQuality, AKString("Button"))
{
    UpdatePanelFromAppearence();
}

// Needed after a change to anything DrawContent reads: the text, the font, the state, the pushed
// flag or the record. A redraw alone could show the old cached text.
void LButton::ContentChanged()
{
    fCache.Invalidate();
    SetShouldRefresh();
}

bool LButton::SetState(unsigned int state)
{
    // An excessive state is clamped before the comparison: on a toggle already in state 1, asking
    // for 5 gives 1 and returns false, with no redraw.
    if (!LControlSetPictureState(&fState, state, fCount))
        return false;
    ContentChanged();
    return true;
}

void LButton::SetPicture(AGLPicture const& picture, unsigned int index)
{
    if (LControlSetPictureAt(fPictures, fAppearence.fPictureNames, fCount, index, picture))
        ContentChanged();
}

void LButton::SetPictureName(AKString const& name, unsigned int index)
{
    if (LControlLoadPictureAt(*this, fPictures, fAppearence.fPictureNames, fCount, index, name))
        ContentChanged();
}

void LButton::SetButtonText(AKString const& text)
{
    if (text == fText)
        return;
    fText = text;
    ContentChanged();
}

void LButton::SetFont(AGFont const& font)
{
    if (LControlSetFont(&fAppearence, &fFont, font))
        ContentChanged();
}

void LButton::SetFont(AKString const& name, double size)
{
    if (LControlSetFont(&fAppearence, &fFont, name, size))
        ContentChanged();
}

void LButton::ListenToAppearenceChanged()
{
    // The pictures are loaded again from the names in the record, which the picture setters keep
    // up to date. An empty name clears its picture.
    for (unsigned int i = 0; i < fCount; ++i)
        LControlLoadPicture(*this, fAppearence.fPictureNames[i], &fPictures[i]);
    LControlLoadPicture(*this, fAppearence.fPushedMaskPictureName, &fPushedMask);
    LControlSetFontFromRecord(&fAppearence, &fFont);
    LControlBuildBorderPath(*this, &fBorderPath, GetLocalBounds(), fAppearence);
    ContentChanged();
}

void LButton::ResizePanelSelf()
{
    // The path is built for given bounds, so it has to follow the size; the cached text image was
    // laid out for the old size as well.
    LControlBuildBorderPath(*this, &fBorderPath, GetLocalBounds(), fAppearence);
    fCache.Invalidate();
}

// Drops the text image once the button or a panel above it is hidden; the next draw has to make it
// again.
void LButton::VisibleOrEnabledStateHasChangedSelf()
{
    if (!IsVisibleInChain())
        fCache.Invalidate();
}

// Pushed wins over dimming, so a held button is lightened from the full colour in whatever state
// it is. Alpha is left as the record has it.
AGColor LButton::ComputeTextColor() const
{
    AGColor color = fAppearence.fNormalFillColor;
    if (fPushed) {
        color.SetRed(Lighten(color.GetRed()));
        color.SetGreen(Lighten(color.GetGreen()));
        color.SetBlue(Lighten(color.GetBlue()));
    } else if (fState + 1 != fCount) {
        color.SetRed(Dim(color.GetRed()));
        color.SetGreen(Dim(color.GetGreen()));
        color.SetBlue(Dim(color.GetBlue()));
    }
    return color;
}

// --- Drawing ---

void LButton::DrawPanelSelf(AGLContext const& context) const
{
    AGRect const& bounds = GetLocalBounds();
    AGColor const back = fAppearence.fNormalBackColor;
    // A button that is not big enough gets its background and border only.
    if (IsBigEnough()) {
        AGLPicture const& picture = fPictures[fState];
        // An image and a path exclude each other because a picture has one kind; text may be added
        // to either.
        bool const image = picture.GetKind() == kAGLPictureKindImage && !picture.IsEmpty();
        bool const path = picture.GetKind() == kAGLPictureKindPath && !picture.IsEmpty();
        bool const text = !fText.IsEmpty() && fFont.IsValid();
        // With no picture and no usable text, the halo, background and pushed mask are all
        // skipped, and only the border may follow.
        if (image || path || text) {
            // The expanded rectangle reaches past the bounds on all sides: 100 by 40 becomes 140
            // by 56 about the same centre.
            AGRect const r =
                fPushed && fAppearence.fPushedExpanded ? LRectScaledAboutCentre(bounds, kPushedExpansion) : bounds;
            // The halo has to come before the background, which then covers its middle. The
            // negative inset makes it wider on each side: with a width of 3, a 100 by 40 button
            // gets a 106 by 46 halo.
            if (fInLayer) {
                if (LAppearenceCenter const* center = AppearCenter()) {
                    AGColor halo;
                    double width = 0.0;
                    center->GetMainBackgroundAureolaColor(&halo, &width);
                    LControlFillPathIn(context, fBorderPath, LRectInset(bounds, -width, -width), false, halo);
                }
            }
            LControlFillPath(context, fBorderPath, back);
            if (image)
                context.DrawPicture(picture, fPushed ? r : bounds, true, kPictureQuality);
            if (path) {
                // A path picture is filled with the text colour in the
                // content area.
                double const inset = fAppearence.fContentInset;
                // The context is const and shared with the drawing that follows, so brush and pen
                // are changed on a copy.
                AGLContext copy(context);
                copy.brush.SetStyleSolid(ComputeTextColor());
                copy.pen = kAGNullPen;
                copy.DrawPicture(picture, LRectInset(fPushed ? r : bounds, inset, inset), true, kPictureQuality);
            }
            // The text gets the plain bounds even while pushed and expanded, because DrawContent
            // enlarges the font instead.
            if (text)
                fCache.Draw(context, bounds, this);
            // Comes after the picture and text so that it lies over them. Without a mask image,
            // the border shape is filled with the mask colour, fitted into the same rectangle.
            if (fPushed) {
                if (fPushedMask.GetKind() == kAGLPictureKindImage && !fPushedMask.IsEmpty())
                    context.DrawPicture(fPushedMask, r, true, kPictureQuality);
                else
                    LControlFillPathIn(context, fBorderPath, r, true, fAppearence.fPushedMaskColor);
            }
        }
    } else {
        LControlFillPath(context, fBorderPath, back);
    }
    if (LControlDrawsBorder(fAppearence, *this))
        LControlStrokePath(context, fBorderPath, fAppearence.fBorderColor, fAppearence.fBorderSize);
}

// The callback given to fCache in the constructor; self is the button that DrawPanelSelf passes.
// It runs when the cache needs a new image, so it must depend only on fields whose changes
// invalidate the cache.
void LButton::DrawContent(AGContext const& context, double, AGRect const& bounds, void const* self)
{
    LButton const* button = static_cast<LButton const*>(self);
    if (button->fText.IsEmpty())
        return;
    AGContext copy(context);
    copy.pen = kAGNullPen;
    copy.brush.SetStyleSolid(button->ComputeTextColor());
    double const inset = button->fAppearence.fContentInset;
    AGRect const area = LRectInset(bounds, inset, inset);
    if (button->fPushed && button->fAppearence.fPushedExpanded) {
        AGFont larger(button->fFont);
        // Works on a copy so that fFont keeps its normal size: 16 is drawn at 22.4 while pushed.
        larger.SetSize(button->fFont.GetSize() * kPushedExpansion);
        copy.DrawText(button->fText, larger, area, 0, 0);
    } else {
        copy.DrawText(button->fText, button->fFont, area, 0, 0);
    }
}

// --- Touches ---

bool LButton::ContainsLocalPoint(AGPoint const& p) const
{
    // A fully rounded button is tested against its outline, so its cut corners do not count. The
    // other shapes use the whole rectangle, edges included.
    if (fAppearence.fBorderShape == kLAppearShapeFullyRounded)
        return fBorderPath.IsPointInPath(p, kAGBrushFillModeNonZero);
    AGRect const& b = GetLocalBounds();
    return p.x >= b.x1 && p.x <= b.x2 && p.y >= b.y1 && p.y <= b.y2;
}

bool LButton::DoTouchCatchSelf(AGPoint const& local, unsigned int, LKeyModifier, LTouchEventRequire*) const
{
    // Only the fully rounded shape refuses a touch here; any other shape takes whatever point it
    // is handed.
    if (fAppearence.fBorderShape == kLAppearShapeFullyRounded)
        return fBorderPath.IsPointInPath(local, kAGBrushFillModeNonZero);
    return true;
}

void LButton::DoTouchEventSelf(LTouchEvent const& event)
{
    switch (event.state) {
    case kLTouchDown:
    case kLTouchDrag: {
        bool const inside = ContainsLocalPoint(event.localPosition);
        // Messages are sent only when the pushed flag changes. Going down inside, moving about,
        // leaving and coming back gives hit, out, in, and nothing for the moves between.
        if (inside == fPushed)
            return;
        fPushed = inside;
        ContentChanged();
        unsigned int const code = event.state == kLTouchDown ? kLButtonMsgHit
                                  : fPushed                  ? kLButtonMsgIn
                                                             : kLButtonMsgOut;
        NotifyDelegate(LMessage(code));
        return;
    }
    case kLTouchUp:
    case kLTouchAbort: {
        bool const wasPushed = fPushed;
        // Cleared before the delegate is told, so a delegate that asks IsPushed during the release
        // message gets false.
        fPushed = false;
        if (wasPushed) {
            // A touch that ends outside the button has already cleared the flag, so it changes no
            // state and sends no release. The kind's answer is clamped because fState indexes
            // fPictures.
            if ((GetOptions() & kLButtonOptionKeepState) == 0)
                fState = std::min(ComputeNewStateAfterTap(fState), fCount - 1);
            NotifyDelegate(LMessage(kLButtonMsgRelease, static_cast<double>(fState)));
        }
        ContentChanged();
        return;
    }
    case kLTouchRepeatedClick:
        NotifyDelegate(LMessage(kLButtonMsgDoubleTap));
        return;
    default:
        return;
    }
}

// --- Kinds ---

LButtonPush::LButtonPush(LPanel* parent, AKString const& style) : LButton(parent, 1, style) {}

unsigned int LButtonPush::ComputeNewStateAfterTap(unsigned int) const { return 0; }

LButtonToggle::LButtonToggle(LPanel* parent, AKString const& style) : LButton(parent, 2, style) {}

unsigned int LButtonToggle::ComputeNewStateAfterTap(unsigned int state) const { return state == 0 ? 1 : 0; }

LButtonThreeStates::LButtonThreeStates(LPanel* parent, AKString const& style) : LButton(parent, 3, style) {}

unsigned int LButtonThreeStates::ComputeNewStateAfterTap(unsigned int state) const
{
    // The sequence from 2 is 1, 0, 1, 0: no click leads back to 2.
    return state == 0 || state == 2 ? 1 : 0;
}
