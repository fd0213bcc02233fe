#pragma once

// LScalable: the mixin through which a panel attaches to a horizontal (X)
// and a vertical (Y) shared scale and hears their messages. The unique
// scale is the one attached when only one is. A scalable is listed at most
// once in a scale; neither owns the other.

#include "foundation/geometry/AGRect.h"

class LMessage;
class LSharedScale;

class LScalable
{
public:
    LScalable() = default;
    // Attached as X when horizontal, else as Y.
    explicit LScalable(LSharedScale* scale);
    // Each one given, X first.
    LScalable(LSharedScale* x, LSharedScale* y);
    // Detaches X, then Y.
    virtual ~LScalable();
    LScalable(LScalable const&) = delete;
    LScalable& operator=(LScalable const&) = delete;

    // False when s is the present X scale, is vertical, or lists this
    // scalable already; otherwise leaves the old scale for s (null detaches).
    virtual bool AttachScaleX(LSharedScale* s);
    virtual bool DetachScaleX();
    virtual bool AttachScaleY(LSharedScale* s);
    virtual bool DetachScaleY();
    // By the scale's orientation; false for null.
    virtual bool AttachScale(LSharedScale* s);
    // Detaches the unique scale, whichever side holds it.
    virtual bool DetachScale();
    // A change of one of the scales, told by sender.
    virtual void ListenToSharedScale(LScalable* sender, LSharedScale* scale, LMessage const* message) = 0;

    LSharedScale* GetScaleX() const { return fScaleX; }
    LSharedScale* GetScaleY() const { return fScaleY; }
    LSharedScale* GetScale() const { return fScale; }

    // Read-outs; false, the null interval or 0 when detached.
    bool ScaleXIsScrollable() const { return IsScrollable(fScaleX); }
    bool ScaleYIsScrollable() const { return IsScrollable(fScaleY); }
    bool ScaleIsScrollable() const { return IsScrollable(fScale); }
    AGInterval const& ScaleXFullInterval() const { return FullInterval(fScaleX); }
    AGInterval const& ScaleYFullInterval() const { return FullInterval(fScaleY); }
    AGInterval const& ScaleFullInterval() const { return FullInterval(fScale); }
    AGInterval const& ScaleXPageInterval() const { return PageInterval(fScaleX); }
    AGInterval const& ScaleYPageInterval() const { return PageInterval(fScaleY); }
    AGInterval const& ScalePageInterval() const { return PageInterval(fScale); }
    double ScaleXPagePosition() const { return PageInterval(fScaleX).beg; }
    double ScaleYPagePosition() const { return PageInterval(fScaleY).beg; }
    double ScalePagePosition() const { return PageInterval(fScale).beg; }
    double ScaleXPageSize() const { return PageSize(fScaleX); }
    double ScaleYPageSize() const { return PageSize(fScaleY); }
    double ScalePageSize() const { return PageSize(fScale); }
    AGInterval ScaleXNormalizedPageInterval() const { return NormalizedPageInterval(fScaleX); }
    AGInterval ScaleYNormalizedPageInterval() const { return NormalizedPageInterval(fScaleY); }
    AGInterval ScaleNormalizedPageInterval() const { return NormalizedPageInterval(fScale); }

private:
    static bool IsScrollable(LSharedScale const* s);
    static AGInterval const& FullInterval(LSharedScale const* s);
    static AGInterval const& PageInterval(LSharedScale const* s);
    static double PageSize(LSharedScale const* s);
    static AGInterval NormalizedPageInterval(LSharedScale const* s);
    bool LowAttach(LSharedScale** side, LSharedScale* s);
    void UpdateUniqueScale();

    LSharedScale* fScaleX = nullptr;
    LSharedScale* fScaleY = nullptr;
    LSharedScale* fScale = nullptr;
};
