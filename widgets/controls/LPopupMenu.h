#pragma once

// LPopupMenu: a one-line chooser drawn in place. It shows its current item;
// the user presses on it and drags up (later items) or down (earlier ones),
// one item per 12.5 units; Escape brings back the item the drag started
// from. No list is opened.
//
//   'PPTH' a touch goes down (or a wheel gesture begins)
//   'PPDR' the current item changed during a drag (or a wheel gesture)
//   'PPRL' the touch ends, by up or abort (or the wheel gesture ends)
//
// The wheel choice is off unless SetWheelEnabled turns it on; either way
// the menu takes the wheel gestures over it, so nothing behind it scrolls.

#include "foundation/text/AKStringArray.h"
#include "graphics/gl/AGLImageCache.h"
#include "graphics/gl/AGLPath.h"
#include "graphics/text/AGFont.h"
#include "widgets/appearance/LAppearButton.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/panels/LPanel.h"

class AGContext;

constexpr unsigned int kLPopupMenuMsgTouch = LFourCC("PPTH");
constexpr unsigned int kLPopupMenuMsgDrag = LFourCC("PPDR");
constexpr unsigned int kLPopupMenuMsgRelease = LFourCC("PPRL");

class LPopupMenu : public LPanel, public LAppearenceClient
{
public:
    LPopupMenu(LPanel* parent, AKString const& style);

    // The current item becomes the first. No message.
    void SetItems(AKStringArray const& items);
    // Appends without redrawing.
    void AddItem(AKString const& item);
    // False for an index out of the items or equal to the current one.
    bool SetCurrentIndex(unsigned int index);
    void SetTextColor(AGColor color);
    void SetFont(AGFont const& font);
    void SetFont(AKString const& name, double size);
    void SetWheelEnabled(bool on) { fWheelEnabled = on; }

    AKStringArray const& GetItems() const { return fItems; }
    int GetCurrentIndex() const { return fCurrentIndex; }
    // The current item's text, empty when there is none.
    AKString GetCurrentText() const;
    bool IsEditing() const { return fEditing; }

    void ListenToAppearenceChanged() override;
    void ResizePanelSelf() override;
    void VisibleOrEnabledStateHasChangedSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;
    bool DoWheelCatchSelf(AGPoint const& local) const override;
    void DoWheelEventSelf(LWheelEvent const& event) override;

private:
    static void DrawContent(AGContext const& context, double scale, AGRect const& bounds, void const* self);
    void ContentChanged();
    // Moves to base + steps, kept within the items; 'PPDR' when it changed.
    void StepTo(long long index);

    AKStringArray fItems;
    int fCurrentIndex = 0;
    bool fWheelEnabled = false;
    bool fEditing = false;
    int fStartIndex = 0;
    LAppearPopupMenu fAppearence;
    AGFont fFont;
    AGLPath fBorderPath;
    // The side arrows' shape, made by their first drawing.
    mutable AGLPath fArrowPath;
    AGLImageCache fCache;
};
