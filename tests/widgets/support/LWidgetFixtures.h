/*
 * Stands between the widget code and its surroundings, so that a test can set every input and read
 * back what happened. The fake services install themselves on construction and answer from plain
 * fields. Panels answer the catch hooks from their public switches and store the events they are
 * then given, while the delegate stores messages in order of arrival. Build the services before
 * the renderer and let them outlive it.
 */
#pragma once

// Fixtures of the widget tests: fake services with a clock the test moves,
// a panel that records what reaches it and fills its bounds with a colour,
// and a delegate that records messages.

#include "foundation/text/AKString.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/events/LWheelEvent.h"
#include "widgets/panels/LPanel.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/services/LWidgetServices.h"

#include <functional>
#include <string>
#include <vector>

class LFakeServices : public LWidgetServices
{
public:
    LFakeServices() { Install(this); }
    // Installs null whatever was installed before, so keep only one such object alive at a time.
    ~LFakeServices() override { Install(nullptr); }

    unsigned int GetCurrentModifiers() const override { return modifiers; }
    void SetSystemCursorDefault() const override { cursors.push_back("arrow"); }
    void SetSystemCursorDragCopy() const override { cursors.push_back("copy"); }
    bool GetPrefShowFPSGauges() const override { return showFPS; }
    double GetCurrentTime() const override { return now; }

    double now = 100.0;
    unsigned int modifiers = 0;
    bool showFPS = false;
    // Mutable because the cursor setters are const overrides yet have to record their calls.
    mutable std::vector<std::string> cursors;
};

// A panel that fills its local bounds with its colour (none when 0), counts
// its hooks and catches what it is told to.
class LTestPanel : public LPanel
{
public:
    LTestPanel(LPanel* parent, AGRect const& bounds, AGColor color = AGColor(0), unsigned int options = 0)
        : LPanel(parent, options), color(color)
    {
        SetBounds(bounds);
        // Setting the bounds above can reach ResizePanelSelf; starting again from zero leaves only
        // the resizes made after construction.
        resizes = 0;
    }

    void DrawPanelSelf(AGLContext const& context) const override
    {
        // Counted before the colour test, so a panel without colour still reports its draws and
        // the tint it got.
        ++draws;
        lastTint = context.tint;
        if (color.value == 0)
            return;
        // Brush and pen are changed on a copy, which leaves the caller's context as it was.
        AGLContext copy(context);
        copy.brush.SetStyleSolid(color);
        copy.pen = kAGNullPen;
        copy.DrawRect(GetLocalBounds());
    }
    void ResizePanelSelf() override { ++resizes; }
    void VisibleOrEnabledStateHasChangedSelf() override { ++chainChanges; }
    // The requirement is written even when the touch is declined.
    bool DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier, LTouchEventRequire* r) const override
    {
        *r = require;
        return catchesTouch;
    }
    void DoTouchEventSelf(LTouchEvent const& event) override
    {
        // Stored before the callback runs, so onTouch already finds the event at the end of
        // touches.
        touches.push_back(event);
        if (onTouch)
            onTouch(event);
    }
    bool DoWheelCatchSelf(AGPoint const&) const override { return catchesWheel; }
    void DoWheelEventSelf(LWheelEvent const& event) override { wheels.push_back(event); }
    bool DoDragCatchSelf(AKString const& type) const override
    {
        // With dragType left empty the panel refuses every drag, even one whose type is empty too.
        return !dragType.empty() && type == AKString(dragType);
    }

    std::vector<LTouchState> TouchStates() const
    {
        std::vector<LTouchState> states;
        for (LTouchEvent const& e : touches)
            states.push_back(e.state);
        return states;
    }

    AGColor color;
    mutable int draws = 0;
    mutable double lastTint = 0.0;
    int resizes = 0;
    int chainChanges = 0;
    bool catchesTouch = false;
    LTouchEventRequire require = 0;
    bool catchesWheel = false;
    std::string dragType;
    std::vector<LTouchEvent> touches;
    std::vector<LWheelEvent> wheels;
    std::function<void(LTouchEvent const&)> onTouch;
};

// A renderer of the given size with its main panel.
class LTestRenderer : public LRenderer
{
public:
    explicit LTestRenderer(double width = 400.0, double height = 300.0) : LRenderer(0, true)
    {
        ResizeRenderer(AGRect{0.0, 0.0, width, height});
    }
    void DoDragEventDropAborted(AGPoint const& p) override { aborted.push_back(p); }
    LPanel* Main() const { return GetMainPanel(); }

    std::vector<AGPoint> aborted;
};

struct LRecordedMessage {
    // Not owned: compare it freely, but follow it only while the notifier lives.
    LNotifier* from;
    unsigned int code;
    double x;
    double y;
};

class LRecordingDelegate : public LDelegate
{
public:
    void ListenToNotifier(LNotifier* from, LMessage const* m) override
    {
        // The fields are copied out, so a record doesn't depend on the message object after the
        // call.
        messages.push_back(LRecordedMessage{from, m->code, m->x, m->y});
    }
    std::vector<LRecordedMessage> messages;
};
