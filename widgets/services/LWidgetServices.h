#pragma once

// LWidgetServices: what the widget layer asks of the application above it.
// The widgets cannot see the toolkit or the engine, so the application
// installs an object of its own at start-up (mouse and keys from the
// toolkit, cursors, the preferences); tests install fakes. Until then, and
// after Install(nullptr), this base answers with a still mouse, no keys, no
// cursor changes and the preferences' defaults.
//
// Time is not read here by the entry points: they take the time from their
// caller. The animation and watcher starts that need "now" read the clock
// below, which tests replace with a fake one.

#include "foundation/geometry/AGRect.h"

// Modifier bits as the widgets see them; the toolkit folds Command into Ctrl,
// so 0x8 never comes.
constexpr unsigned int kLModifierShift = 0x1;
constexpr unsigned int kLModifierAlt = 0x2;
constexpr unsigned int kLModifierCommand = 0x4;

class LWidgetServices
{
public:
    LWidgetServices() = default;
    virtual ~LWidgetServices() = default;

    LWidgetServices(LWidgetServices const&) = delete;
    LWidgetServices& operator=(LWidgetServices const&) = delete;

    // --- Pointer, keys and cursors ---

    // The mouse position in screen points, y upwards. Base: the origin.
    virtual AGPoint GetCurrentMouseLocation() const;
    // Whether the left button is down now. Base: false.
    virtual bool GetCurrentMouseLeftButtonState() const;
    // The modifier keys held now (kLModifier bits). Base: none.
    virtual unsigned int GetCurrentModifiers() const;
    // The system cursor: the arrow, or the arrow with the copy badge while a
    // drag would copy. Base: nothing.
    virtual void SetSystemCursorDefault() const;
    virtual void SetSystemCursorDragCopy() const;

    // --- Preferences ---

    // "Gui.ShowFPSGauges", read at every frame. Base: false.
    virtual bool GetPrefShowFPSGauges() const;
    // "Gui.BackgroundGridStep", in layer units. Base: 40.
    virtual unsigned int GetPrefBackgroundGridStep() const;
    // "Gui.LayerConstraint" and "Gui.SlateConstraint". Base: 0.
    virtual unsigned int GetPrefLayerConstraint() const;
    virtual unsigned int GetPrefSlateConstraint() const;

    // --- Clock ---

    // Seconds on a steady clock, for the animation and watcher starts that
    // take no time from their caller. Base: the monotonic clock.
    virtual double GetCurrentTime() const;

    // The installed services; null installs the base again. The object
    // stays owned by the caller and must outlive its installation.
    static void Install(LWidgetServices const* services);
    static LWidgetServices const& Get();
};

// While a renderer hands one pointer event (a press, drag, release or wheel
// step) to its panels, the keys that event carries are the keys held: a
// Shift let go just after its click, before the program came to the click
// on a busy machine, still counts for that click. Scopes nest; message
// thread only.
class LScopedEventModifiers
{
public:
    explicit LScopedEventModifiers(unsigned int modifiers);
    ~LScopedEventModifiers();

    LScopedEventModifiers(LScopedEventModifiers const&) = delete;
    LScopedEventModifiers& operator=(LScopedEventModifiers const&) = delete;

    // The keys of the event being handled; false outside any scope.
    static bool GetActive(unsigned int* modifiers);

private:
    bool fOuterActive;
    unsigned int fOuterModifiers;
};

// The names the widgets call, each asking the installed services (the
// modifiers: those of the pointer event being handled, else the services').
inline AGPoint LGetCurrentMouseLocation() { return LWidgetServices::Get().GetCurrentMouseLocation(); }
inline bool LGetCurrentMouseLeftButtonState() { return LWidgetServices::Get().GetCurrentMouseLeftButtonState(); }
inline unsigned int LKeyGetCurrentModifiers()
{
    unsigned int held = 0;
    return LScopedEventModifiers::GetActive(&held) ? held : LWidgetServices::Get().GetCurrentModifiers();
}
inline void LSetSystemCursorDefault() { LWidgetServices::Get().SetSystemCursorDefault(); }
inline void LSetSystemCursorDragCopy() { LWidgetServices::Get().SetSystemCursorDragCopy(); }
inline double LGetCurrentTime() { return LWidgetServices::Get().GetCurrentTime(); }
