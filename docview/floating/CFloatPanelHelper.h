#pragma once

// CFloatPanelHelper: the modifier-help tag shown at the top of the view
// during a gesture, telling which keys change it: a short description such
// as "Cmd:Fine; Alt:Together; Esc:Cancel" drawn as key icons and words. It
// shows for at least 2 s, stays while the mouse button is held (unless
// made to keep its timing), then waits 0.2 s and fades out over 0.5 s. A
// description is read once per run and its items reused by every later tag
// of the same text.

#include "docview/floating/CAppearFloatPanel.h"
#include "graphics/gl/AGLImageCache.h"
#include "graphics/gl/AGLPath.h"
#include "graphics/gl/AGLPicture.h"
#include "graphics/text/AGFont.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LAnimated.h"
#include "widgets/tips/LHelperItem.h"

class AGContext;

class CFloatPanelHelper : public LPanel, public LAnimated, public LAppearenceClient
{
public:
    enum State { kFinished = 0, kHiding = 1, kShown = 2 };

    // Null, creating nothing, while simple helpers are off in the
    // preferences; otherwise the tag, sized, placed and showing.
    static CFloatPanelHelper* CreateAndShow(LPanel* parent, AKString const& description, bool keepTiming);
    // The items of a description, parsed and measured once per run.
    static LHelperItemArray const& ItemsOf(AKString const& description);

    // The same description asked again: shown afresh for 2 s.
    void ReShow();
    // One frame of the control layer; the layer deletes the tag at state 0.
    void EvaluateState(double now);
    AGSize GetPanelExpectedSize() const;
    void AdjustBounds();
    void StartAnimationShowHide(bool show);

    int GetState() const { return fState; }
    double GetShownUntil() const { return fShownUntil; }
    LHelperItemArray const& GetItems() const { return fItems; }

    void ResizePanelSelf() override;
    void VisibleOrEnabledStateHasChangedSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;
    void ListenToAppearenceChanged() override;

private:
    CFloatPanelHelper(LPanel* parent, LHelperItemArray const& items, bool keepTiming);
    static void DrawContent(AGContext const& context, double scale, AGRect const& bounds, void const* self);
    // Calls back with each icon's index and the x of its 24 x 24 square,
    // and each label with its x; the same walk places both.
    template <class IconFn, class LabelFn>
    void WalkItems(double x, IconFn icon, LabelFn label) const;

    LHelperItemArray fItems;
    bool fKeepTiming;
    int fState = kShown;
    double fShownUntil = 0.0;
    CAppearFloatPanel fAppearence;
    AGFont fFont;
    // Shift, Alt, Cmd, Escape, warning.
    AGLPicture fIcons[5];
    AGLPath fBackground;
    AGLImageCache fCache;
};
