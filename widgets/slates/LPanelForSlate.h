#pragma once

// LPanelForSlate: the base of every panel that lives on a slate (the slate
// itself is one: the root of its content). It knows its slate, carries the
// user ID its owner gives it (the object the panel shows), can ask its slate
// to take the size its content would like, with a short animated resize,
// and can be hilited or revealed with a white frame.
//
// LSlateListener: panels of a slate that hear what the slate reports.

#include "foundation/geometry/AGRect.h"
#include "widgets/animations/LAnimatorLayerGotoAndRevealPanel.h"
#include "widgets/animations/LAnimatorTimed.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LAnimated.h"

class LLayerSlates;
class LSlate;

// The animated resize of a panel to its expected size.
constexpr LAnimID kLPanelResizeID = LFourCC("APSi");
constexpr unsigned int kLPanelResizeMessage = LFourCC("APSm");
constexpr double kLPanelResizeDuration = 0.1;

class LSlateListener
{
public:
    virtual ~LSlateListener() = default;
    virtual void ListenToSlate(LSlate* slate, LMessage const* message);
};

class LPanelForSlate : public LPanel, public LAnimated, public LSlateListener, public LGotoAndRevealPanel
{
public:
    // A panel on the layer (the slate itself).
    LPanelForSlate(LLayerSlates* layer, LSlate* slate, unsigned int options);
    // A content panel inside another one, of the same slate.
    LPanelForSlate(LPanelForSlate* parent, unsigned int options);

    LSlate* GetSlate() const { return fSlate; }
    int GetUserID() const { return fUserID; }
    void SetUserID(int id) { fUserID = id; }

    // The size reached by a running resize animation, else the wish.
    AGSize GetPanelExpectedSize() const;
    bool IsAnimatedPanelResize(AGSize* out) const;

    virtual void UpdateSlateOwnerWithExpectedSize();
    // Animates the slate to the size this panel wishes; false when there
    // is nothing to change.
    virtual bool DoAnimatedUpdatePanelWithExpectedSize();
    virtual bool StartAnimationHilitePanel();
    virtual void StopAnimationHilitePanel();
    bool DoAnimatedRevealPanel() override;
    // The size the content would like; a negative component: no wish.
    virtual AGSize GetPanelExpectedSizeSelf() const = 0;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;

    void DrawPanelSelf(AGLContext const& context) const override;
    void DrawPanelPostSelf(AGLContext const& context) const override;

    // LGotoAndRevealPanel
    bool HasSlate() const override { return fSlate != nullptr; }
    AGPoint GetSlateOrigin() const override;

    // Depth first, children in order: the first panel of that user ID;
    // with skipSlates a slate is not returned but its content is searched.
    // Null for ID 0. Only panels already built are found: nothing is built
    // (see LLayerSlates::EnsurePanelForSlateByUserID).
    static LPanelForSlate* FindPanelForSlateByUserID(LPanel const* root, int id, bool skipSlates);

    LAnimatorRevealPanel const& GetRevealAnimator() const { return fReveal; }
    LAnimatorHilitePanel const& GetHiliteAnimator() const { return fHilite; }

private:
    LSlate* fSlate;
    int fUserID = 0;
    AGSize fExpectedSize = kAGNullSize;
    // While the end of a resize animation updates the slate.
    bool fResizeEnding = false;
    LAnimatorRevealPanel fReveal{this};
    LAnimatorHilitePanel fHilite{this};
};
