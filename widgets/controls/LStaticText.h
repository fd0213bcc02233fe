#pragma once

// LStaticText: one line of text drawn into a cached texture, aligned in its
// bounds by the record; LStaticTextNum: a number shown through a number
// formatter (without one, printed with "%lf").

#include "graphics/gl/AGLImageCache.h"
#include "graphics/gl/AGLPath.h"
#include "graphics/text/AGFont.h"
#include "widgets/appearance/LAppearStaticText.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/panels/LPanel.h"

class AGContext;
class LNumberFormater;

class LStaticText : public LPanel, public LAppearenceClient
{
public:
    LStaticText(LPanel* parent, AKString const& style);

    // True when the text changed.
    virtual bool SetText(AKString const& text);
    virtual void SetTextColor(AGColor color);
    virtual void SetFont(AGFont const& font);
    virtual void SetFont(AKString const& name, double size);
    void ListenToAppearenceChanged() override;

    // Width and height of the text in the font, measured on the first call
    // after a change; (0, 0) for an empty text.
    AGSize GetTextExtent() const;
    AKString const& GetText() const { return fText; }
    AGFont const& GetFont() const { return fFont; }
    LAppearStaticText const& GetAppearStaticText() const { return fAppearence; }
    AGLImageCache const& GetContentCache() const { return fCache; }

    void ResizePanelSelf() override;
    void VisibleOrEnabledStateHasChangedSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;

private:
    static void DrawContent(AGContext const& context, double scale, AGRect const& bounds, void const* self);
    void ContentChanged();

    AKString fText;
    LAppearStaticText fAppearence;
    AGFont fFont;
    AGLPath fBorderPath;
    AGLImageCache fCache;
    mutable AGSize fTextExtent = AGSize{0.0, 0.0};
};

class LStaticTextNum : public LStaticText
{
public:
    LStaticTextNum(LPanel* parent, AKString const& style);
    ~LStaticTextNum() override;

    // False when equal to the value; otherwise what SetText answers.
    virtual bool SetValue(double value);
    // A standard formatter of that printf format.
    virtual void SetNumberFormater(AKString const& format);
    // Takes ownership (null allowed) and deletes the previous one.
    virtual void SetNumberFormater(LNumberFormater* formatter);

    double GetValue() const { return fValue; }

private:
    bool RebuildText();

    double fValue = 0.0;
    LNumberFormater* fFormatter = nullptr;
};
