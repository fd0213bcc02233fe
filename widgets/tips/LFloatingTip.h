#pragma once

// LFloatingTip: a one-line label on a coloured shape (a capsule, or a tag
// pointed at one or both ends), drawn on top of a view wherever its owner
// says. It is not a panel. The content is rendered off screen into an
// OpenGL image cache once per change of text, font, colours or shape; every
// frame draws one textured rectangle.

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "graphics/cairo/AGNativeTypes.h"
#include "graphics/gl/AGLImageCache.h"
#include "graphics/text/AGFont.h"

class AGContext;
class AGLContext;
class LPanel;
class LRenderer;

// The shape behind the text: 2 a hexagon pointed at both ends, 3 a tag
// pointed left, 4 a tag pointed right; any other value a near-capsule.
typedef unsigned int LFloatingTipBorder;
constexpr LFloatingTipBorder kLFloatingTipBorderRounded = 0;
constexpr LFloatingTipBorder kLFloatingTipBorderHexagon = 2;
constexpr LFloatingTipBorder kLFloatingTipBorderTagLeft = 3;
constexpr LFloatingTipBorder kLFloatingTipBorderTagRight = 4;

class LFloatingTip
{
public:
    LFloatingTip(LRenderer* renderer, LFloatingTipBorder border);
    // The panel's renderer (none for a null panel).
    LFloatingTip(LPanel* panel, LFloatingTipBorder border);
    ~LFloatingTip();
    LFloatingTip(LFloatingTip const&) = delete;
    LFloatingTip& operator=(LFloatingTip const&) = delete;

    // Each does nothing when the value is unchanged; otherwise it stores it
    // and renders again at the next draw (label and font also resize).
    void SetLabel(AKString const& label);
    void SetFont(AGFont const& font);
    void SetFont(AKString const& name, double size);
    void SetTextColor(AGColor color);
    void SetBackgroundColor(AGColor color);
    void SetBorderShape(LFloatingTipBorder border);

    // The tip centred at the point, exactly its size; nothing when empty.
    // The quality is not used: the tip renders at its own.
    void Draw(AGLContext const& context, AGPoint const& centre, AGImageQuality quality) const;
    void Invalidate();
    // Hands the rendered image to the caller (null when none is held).
    AGLImage* DetachCurrentImage();

    AKString const& GetLabel() const { return fLabel; }
    AGFont const& GetFont() const { return fFont; }
    double GetWidth() const { return fWidth; }
    double GetHeight() const { return fHeight; }
    LRenderer* GetRenderer() const { return fRenderer; }
    // How many times the content was rendered.
    unsigned int GetRenderCount() const { return fRenderCount; }

    // The size for a text: width the multiple of 4 at or above the text
    // width + 1.5 × the font size, height round(1.5 × size); (0, 0) for an
    // empty text or an invalid font.
    static AGSize _LowComputeTextSize(AKString const& text, AGFont const& font);
    // The same rule for a measured text width and a font size.
    static AGSize _LowSizeForTextWidth(double textWidth, double fontSize);
    // Where Draw puts the tip: exactly its size around the centre.
    AGRect GetRectAt(AGPoint const& centre) const;
    // The content in r: the shape stretched onto r, the text centred and
    // moved away from a pointed end.
    void LowDrawContent(AGContext const& context, AGRect const& r) const;

    // "Lucida Grande" 10, style 0.
    static AGFont const& DefaultFont();

private:
    void Resize();

    LRenderer* fRenderer;
    AKString fLabel;
    AGFont fFont;
    double fWidth = 0.0;
    double fHeight = 0.0;
    AGColor fTextColor = AGColor(0xff000000u);
    AGColor fBackgroundColor = AGColor(0xffffffffu);
    LFloatingTipBorder fBorder;
    mutable unsigned int fRenderCount = 0;
    // "FloatingTip", rendered at quality 4 by LowDrawContent.
    AGLImageCache fCache;
};
