#pragma once

// Animators: small objects, owned by value by a panel or layer, that start
// one kind of animation on a host, follow its messages and draw its visual
// effect. The running animation belongs to the host; the animator only
// points to it and forgets it when it sees its end (the animation is dead
// by then) or at Stop(). The owner's ListenToAnimation passes every message
// to Animate() and refreshes when an animator answers true.

#include "foundation/containers/ATArray.h"
#include "foundation/geometry/AGRect.h"
#include "graphics/gl/AGLImage.h"
#include "widgets/animations/LAnimationSkate.h"
#include "widgets/animations/LAnimationTimedFunc.h"
#include "widgets/panels/LMessage.h"
#include "widgets/schedule/LTimedFunc.h"

class AGLContext;
class AGLPath;
class LAppearenceCenter;
class LPanel;

// A white frame fading out in 0.5 s: sine ease out from 1 to 0.
extern LTimedFunc const kLTimedFuncReveal;

constexpr LAnimID kLAnimatorRevealID = LFourCC("APRi");
constexpr unsigned int kLAnimatorRevealMessage = LFourCC("APRm");
constexpr LAnimID kLAnimatorHiliteID = LFourCC("APHi");
constexpr unsigned int kLAnimatorHiliteMessage = LFourCC("APHm");
constexpr LAnimID kLAnimatorDragHiliteID = LFourCC("ALHi");
constexpr unsigned int kLAnimatorDragHiliteMessage = LFourCC("ALHm");
constexpr LAnimID kLAnimatorDropAbortID = LFourCC("ALAi");
constexpr unsigned int kLAnimatorDropAbortMessage = LFourCC("ALAm");
constexpr unsigned int kLAnimatorDropAbortFrames = 5;

// The common part of the animators built on a timed function.
class LAnimatorTimed
{
public:
    LAnimatorTimed(LAnimated* host, LAnimID id, unsigned int messageCode);

    // True when its animation is the sender and the message its code; a dead
    // animation is then forgotten.
    bool Animate(LAnimation* animation, LMessage const* message);
    // The host kills the running animation.
    void Stop();
    bool IsRunning() const { return fAnimation != nullptr; }
    // The running function's value; 0 when idle.
    double CurrentOpacity() const;
    LAnimationTimedFunc* GetAnimation() const { return fAnimation; }

protected:
    // False while running; otherwise the function is started on the host,
    // replacing another animation of the identifier (false when refused).
    bool StartFunc(LTimedFunc const& func);
    // Told when the animation is forgotten at its end.
    virtual void ForgetSelf() {}
    virtual ~LAnimatorTimed() = default;

private:
    LAnimated* fHost;
    LAnimationTimedFunc* fAnimation = nullptr;
    LAnimID fID;
    unsigned int fMessageCode;
};

// Frames a panel that has just been revealed.
class LAnimatorRevealPanel : public LAnimatorTimed
{
public:
    explicit LAnimatorRevealPanel(LAnimated* host);
    bool Start();
    // A white frame (width 2) inside r, or the path fitted into it.
    void Draw(AGLContext const& context, AGRect const& r) const;
    void Draw(AGLContext const& context, AGRect const& r, AGLPath const& path) const;
};

// A white frame fading from opaque to clear every 1.4 s until stopped.
class LAnimatorHilitePanel : public LAnimatorTimed
{
public:
    explicit LAnimatorHilitePanel(LAnimated* host);
    bool Start();
    // A white frame (width 1) inside r, or the path fitted into it.
    void Draw(AGLContext const& context, AGRect const& r) const;
    void Draw(AGLContext const& context, AGRect const& r, AGLPath const& path) const;
};

// A pulsing square under a drag over the slates layer, of the same size on
// screen whatever the layer's zoom.
class LAnimatorLayerDragHilite : public LAnimatorTimed
{
public:
    // layer: the panel the square is drawn in; host: its animated part.
    LAnimatorLayerDragHilite(LPanel const* layer, LAnimated* host);
    bool Start();
    void Draw(AGLContext const& context) const;

    // In layer coordinates, set by the layer's owner.
    void SetCentre(AGPoint const& centre) { fCentre = centre; }
    AGPoint const& GetCentre() const { return fCentre; }

private:
    void ForgetSelf() override { fCentre = kAGNullPoint; }

    LPanel const* fLayer;
    AGPoint fCentre = kAGNullPoint;
};

// The icon of an aborted drop: it grows and fades while its five frames
// cross-fade in order, in 0.4 s.
class LAnimatorLayerDropAbort : public LAnimatorTimed
{
public:
    explicit LAnimatorLayerDropAbort(LAnimated* host);
    // "IconDropAbort00.png" to "IconDropAbort04.png"; a missing one stays
    // empty and draws nothing.
    void ReloadImages(LAppearenceCenter const& center);
    bool Start(AGPoint const& p);
    void Draw(AGLContext const& context) const;

    AGPoint const& GetPoint() const { return fPoint; }
    AGLImage const& GetImage(unsigned int index) const { return fImages[index]; }
    // Frame j of n at progress v: a cosine bump that passes over the frames
    // in order.
    static double LowComputeOpacity(unsigned int j, unsigned int n, double v);

private:
    void ForgetSelf() override { fPoint = kAGNullPoint; }

    AGPoint fPoint = kAGNullPoint;
    AGLImage fImages[kLAnimatorDropAbortFrames];
};

// The outlines of deleted slates, shrinking, turning a little and fading in
// 0.2 s.
class LAnimatorLayerDestroySlates
{
public:
    explicit LAnimatorLayerDestroySlates(LAnimated* host);

    // False for no places; while running the places join the running
    // animation, otherwise a new one starts (false when refused).
    bool StartOrContinue(ATArray<LGeoPlace> const& places);
    bool Animate(LAnimation* animation, LMessage const* message);
    void Draw(AGLContext const& context) const;

    bool IsRunning() const { return fAnimation != nullptr; }
    LAnimationDestroySlates* GetAnimation() const { return fAnimation; }

private:
    LAnimated* fHost;
    LAnimationDestroySlates* fAnimation = nullptr;
};
