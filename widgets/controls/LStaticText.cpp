/*
 * Draws text through an image cache, whose callback DrawContent paints the background and the
 * text; the border is stroked over the result. A change of text, font or appearance goes through
 * ContentChanged, which drops both the cached drawing and the measured extent, while a new colour
 * or size drops the drawing alone. The numeric variant formats its value and hands the string to
 * SetText, so it follows the same path.
 */
#include "widgets/controls/LStaticText.h"

#include "graphics/cairo/AGContext.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/controls/LControlSupport.h"
#include "widgets/controls/LNumberFormater.h"

// --- LStaticText ---

LStaticText::LStaticText(LPanel* parent, AKString const& style)
    : LPanel(parent, 0), LAppearenceClient(fAppearence, style), fFont(AKString("Lucida Grande"), 16.0),
      fCache(&LStaticText::DrawContent, 4, AKString("StaticText"))
{
    UpdatePanelFromAppearence();
}

void LStaticText::ContentChanged()
{
    fCache.Invalidate();
    // A zero extent means not measured yet; GetTextExtent fills it in when next asked.
    fTextExtent = AGSize{0.0, 0.0};
    SetShouldRefresh();
}

bool LStaticText::SetText(AKString const& text)
{
    if (text == fText)
        return false;
    fText = text;
    ContentChanged();
    return true;
}

void LStaticText::SetTextColor(AGColor color)
{
    if (color == fAppearence.fNormalFillColor)
        return;
    fAppearence.fNormalFillColor = color;
    // Colour does not alter the measured size, so fTextExtent stays valid and ContentChanged is
    // not needed.
    fCache.Invalidate();
    SetShouldRefresh();
}

void LStaticText::SetFont(AGFont const& font)
{
    if (LControlSetFont(&fAppearence, &fFont, font))
        ContentChanged();
}

void LStaticText::SetFont(AKString const& name, double size)
{
    if (LControlSetFont(&fAppearence, &fFont, name, size))
        ContentChanged();
}

void LStaticText::ListenToAppearenceChanged()
{
    LControlSetFontFromRecord(&fAppearence, &fFont);
    LControlBuildBorderPath(*this, &fBorderPath, GetLocalBounds(), fAppearence);
    ContentChanged();
}

AGSize LStaticText::GetTextExtent() const
{
    // Both sides must be zero for a measurement. An empty text skips it and returns the zeros that
    // ContentChanged left.
    if (!fText.IsEmpty() && fTextExtent.width == 0.0 && fTextExtent.height == 0.0)
        fTextExtent = fFont.GetTextExtent(fText);
    return fTextExtent;
}

void LStaticText::ResizePanelSelf()
{
    LControlBuildBorderPath(*this, &fBorderPath, GetLocalBounds(), fAppearence);
    fCache.Invalidate();
}

void LStaticText::VisibleOrEnabledStateHasChangedSelf()
{
    // The cached drawing is dropped on hiding, so the first draw after showing again paints it
    // anew.
    if (!IsVisibleInChain())
        fCache.Invalidate();
}

void LStaticText::DrawPanelSelf(AGLContext const& context) const
{
    // A panel that is too small gets a plain fill without the cache, and neither text nor border.
    if (!IsBigEnough()) {
        LControlFillPath(context, fBorderPath, fAppearence.fNormalBackColor);
        return;
    }
    fCache.Draw(context, GetLocalBounds(), this);
    if (LControlDrawsBorder(fAppearence, *this))
        LControlStrokePath(context, fBorderPath, fAppearence.fBorderColor, fAppearence.fBorderSize);
}

void LStaticText::DrawContent(AGContext const& context, double, AGRect const& bounds, void const* self)
{
    // The pointer is the one DrawPanelSelf gives to fCache.Draw. It must start out as an
    // LStaticText pointer, because a cast back from void does not adjust for the several bases.
    LStaticText const* text = static_cast<LStaticText const*>(self);
    LAppearStaticText const& look = text->fAppearence;
    AGContext copy(context);
    copy.pen = kAGNullPen;
    if (LColorShows(look.fNormalBackColor)) {
        copy.brush.SetStyleSolid(look.fNormalBackColor);
        copy.DrawRoundedRect(bounds, look.GetBorderRounding());
    }
    if (text->fText.IsEmpty())
        return;
    copy.brush.SetStyleSolid(look.fNormalFillColor);
    double const inset = look.fContentInset;
    copy.DrawText(text->fText, text->fFont, LRectInset(bounds, inset, inset), look.fTextAlignHor, look.fTextAlignVer);
}

// --- LStaticTextNum ---

LStaticTextNum::LStaticTextNum(LPanel* parent, AKString const& style) : LStaticText(parent, style) {}

LStaticTextNum::~LStaticTextNum() { delete fFormatter; }

bool LStaticTextNum::RebuildText()
{
    // SetText compares strings, so two values that format alike give false: with "%.2lf", 1.001
    // and 1.002 both read 1.00. The new fValue is kept all the same.
    return SetText(fFormatter != nullptr ? fFormatter->GetFormatted(fValue) : LFormatValueDefault(fValue));
}

bool LStaticTextNum::SetValue(double value)
{
    if (value == fValue)
        return false;
    fValue = value;
    return RebuildText();
}

void LStaticTextNum::SetNumberFormater(AKString const& format)
{
    SetNumberFormater(new LNumberFormaterStandard(format));
}

void LStaticTextNum::SetNumberFormater(LNumberFormater* formatter)
{
    // Setting the current formatter again must not delete it. The text is rebuilt even then, which
    // picks up settings changed inside the formatter.
    if (formatter != fFormatter) {
        delete fFormatter;
        fFormatter = formatter;
    }
    RebuildText();
}
