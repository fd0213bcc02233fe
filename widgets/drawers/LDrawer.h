#pragma once

// LDrawer: a panel that slides out of a window edge to show tools and
// slides back when closed. Its openness (1 open, 0 closed) pushes it back
// by its whole size against its open direction; opening and closing are
// short animations whose length follows the drawer's size. It glows while
// something is dragged over it, and an owner that opened it for a drag can
// have it close again when the drag leaves.
//
// LDrawerForLayer: a drawer on the controls layer that keeps its content
// within the layer's visible part while the drawer pokes out of it.

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "graphics/gl/AGLPath.h"
#include "widgets/appearance/LAppearTimedIndicator.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/dragdrop/LDragSource.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LAnimated.h"

class LLayerControls;

// Drawer messages: opening (sent when it starts) and closed (at the end).
constexpr unsigned int kLDrawerOpens = LFourCC("DUOP");
constexpr unsigned int kLDrawerClosed = LFourCC("DUCL");

constexpr LAnimID kLDrawerSlideID = LFourCC("ADPi");
constexpr unsigned int kLDrawerOpenMessage = LFourCC("AD1m");
constexpr unsigned int kLDrawerCloseMessage = LFourCC("AD0m");
constexpr LAnimID kLDrawerHiliteID = LFourCC("ADHi");
constexpr unsigned int kLDrawerHiliteMessage = LFourCC("ADHm");

// The border is a rounded rectangle.
constexpr unsigned int kLDrawerOptionRounded = 0x100;
// Panel option 0x2: no frame, only the background.
constexpr unsigned int kLDrawerOptionNoFrame = 0x2;

// Points per second of a slide, and its bounds in seconds.
constexpr double kLDrawerSlideSpeed = 2400.0;
constexpr double kLDrawerSlideMin = 0.05;
constexpr double kLDrawerSlideMax = 0.18;

class LDrawer : public LPanel, public LAnimated, public LAppearenceClient
{
public:
    // Starts closed and hidden.
    LDrawer(LPanel* parent, AGPoint const& openDirection, unsigned int options, AKString const& style);

    // Each component's sign; (0, 0) becomes (-1, 0).
    virtual bool SetOpenDirection(AGPoint const& direction);
    // 0 closed, 1 open, more toggles; at once, with the message.
    virtual bool SetDrawerOpened(unsigned int mode);
    virtual bool DoAnimatedDrawerOpen();
    virtual bool DoAnimatedDrawerClose();
    // 0 closes, 1 opens, more toggles.
    virtual bool DoAnimatedDrawerOpenOrClose(unsigned int mode);
    virtual bool DoAnimatedDrawerHilite(bool on);
    // Enter hilites, leave unhilites (and closes a drawer opened for the
    // drag), drop unhilites and keeps it open.
    virtual void DoAnimateDrawerWhileDraggingSource(LDragMode mode);
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;
    void ListenToAppearenceChanged() override;

    bool SetBounds(AGRect const& bounds) override;
    bool SetOptions(unsigned int options) override;
    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    void DrawPanelPostSelf(AGLContext const& context) const override;
    // Every touch, wheel and drag stops here: nothing below the drawer
    // hears them.
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const&) override {}
    bool DoWheelCatchSelf(AGPoint const&) const override { return true; }
    bool DoDragCatchSelf(AKString const&) const override { return true; }

    // Set by the owner that opened the drawer for a drag in progress.
    void SetReCloseAfterDrag(bool on) { fReCloseAfterDrag = on; }

    AGPoint const& GetOpenDirection() const { return fOpenDirection; }
    bool IsDrawerOpened() const { return fOpened; }
    bool IsReCloseAfterDrag() const { return fReCloseAfterDrag; }
    double GetOpenness() const { return fOpenness; }
    bool IsHiliteOn() const { return fHiliteOn; }
    double GetHiliteValue() const { return fHiliteValue; }
    // The length along the open direction / 2400, within 0.05..0.18 s.
    double GetSlideDuration() const;

protected:
    // The rectangle the only child gets.
    virtual AGRect GetContentRect() const { return GetLocalBounds(); }

private:
    bool SetOpenness(double openness);
    void RenewTransform();
    bool StartSlide(double target, unsigned int code);
    void Tell(unsigned int code);

    AGPoint fOpenDirection;
    bool fOpened = false;
    bool fReCloseAfterDrag = false;
    double fOpenness = 0.0;
    LAppearDrawer fAppear;
    AGLPath fBorderPath;
    bool fHiliteOn = false;
    double fHiliteValue = 0.0;
};

class LDrawerForLayer : public LDrawer
{
public:
    LDrawerForLayer(LLayerControls* layer, AGPoint const& openDirection, unsigned int options, AKString const& style);

protected:
    // The local bounds less the part of the open drawer outside the layer.
    AGRect GetContentRect() const override;

private:
    LLayerControls* fLayer;
};
