#pragma once

// LPanel: a node of the retained panel tree drawn with OpenGL every frame.
// A panel has a parent, ordered children (owned; the last is on top),
// bounds in its parent's coordinates, a user transform applied before the
// bounds origin, an opacity, visible and enabled flags, option bits and a
// tooltip identifier. Every coordinate space has y growing upwards; window
// coordinates are the view's points from its bottom-left corner.
//
// The transforms, window bounds and scale classes are caches recomputed
// whenever bounds, user transforms or an ancestor change, because every
// frame walks the whole tree.

#include "foundation/containers/ATArray.h"
#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "widgets/events/LKeyEvent.h"
#include "widgets/panels/LMessage.h"

class AGLContext;
class AGLImage;
class LAppearenceCenter;
class LRenderer;
class LTouchEvent;
class LWheelEvent;

// Option bits of every panel; subclasses use the rest of the word.
constexpr unsigned int kLPanelOptionDrawPost = 0x1;
// A panel shown at scale class -1 catches events itself: its children are
// left out of hit chains.
constexpr unsigned int kLPanelOptionMiniatureCatches = 0x4;

// White at alpha 0x50: the outline drawn by rDrawDebugEdges.
constexpr AGColor kDebugPanelEdgesColor = AGColor(0x50ffffffu);

class LPanel : public LNotifier
{
public:
    // A root panel (the renderer is not told).
    LPanel(LRenderer* renderer, unsigned int options);
    // A child, appended as the parent's last child.
    LPanel(LPanel* parent, unsigned int options);
    // Tells the renderer, deletes the children from the last, leaves the
    // parent.
    ~LPanel() override;

    // --- Tree ---

    LRenderer* GetRenderer() const { return fRenderer; }
    // The appearance centre of the panel's renderer; null without one.
    LAppearenceCenter const* AppearCenter() const;
    LPanel* GetParent() const { return fParent; }
    ATArray<LPanel*> const& GetChildren() const { return fChildren; }
    bool IsFirstChild() const;
    bool IsLastChild() const;
    bool IsUniqueChild() const;
    // Moves the panel last (on top) or first; false for a root, an only
    // child or when it is there already.
    virtual bool BringToFront();
    virtual bool SendToBack();
    // Puts the children in that order (a permutation of them, else false);
    // false when unchanged.
    bool SetChildrenOrder(ATArray<LPanel*> const& order);

    // --- Geometry and state ---

    AGRect const& GetBounds() const { return fBounds; }
    AGRect const& GetLocalBounds() const { return fLocalBounds; }
    // False when all four coordinates are unchanged. A size change calls
    // ResizePanelSelf; a panel with x1 >= x2 or y1 >= y2 is never drawn.
    virtual bool SetBounds(AGRect const& bounds);
    bool SetBoundsOrigin(AGPoint const& origin);
    bool SetBoundsSize(AGSize const& size);

    double GetOpacity() const { return fOpacity; }
    // Clamped to [0, 1].
    virtual bool SetOpacity(double opacity);

    bool IsVisible() const { return fVisible; }
    bool IsEnabled() const { return fEnabled; }
    bool IsVisibleInChain() const { return fVisibleInChain; }
    bool IsEnabledInChain() const { return fEnabledInChain; }
    virtual bool SetVisible(bool visible);
    virtual bool SetEnabled(bool enabled);

    unsigned int GetOptions() const { return fOptions; }
    virtual bool SetOptions(unsigned int options);
    bool SetOption(unsigned int bits, bool on);

    virtual void SetTooltipID(unsigned int id) { fTooltipID = id; }
    // Asks the renderer to redraw the window bounds when visible in chain.
    virtual void SetShouldRefresh();

    AGAffineTransform const& GetUserTransform() const { return fUserTransform; }
    virtual bool SetUserTransform(AGAffineTransform const& transform);
    AGAffineTransform const& GetLocalTransform() const { return fLocalTransform; }
    AGAffineTransform const& GetWindowTransform() const { return fWindowTransform; }
    AGAffineTransform const& GetInverseWindowTransform() const { return fInverseWindowTransform; }
    AGRect const& GetFrameInParent() const { return fFrameInParent; }
    AGRect const& GetWindowBounds() const { return fWindowBounds; }
    int GetLocalScaleClass() const { return fLocalScaleClass; }
    int GetWindowScaleClass() const { return fWindowScaleClass; }
    // At least 8 pixels on the shorter side on screen.
    bool IsBigEnough() const { return fBigEnough; }
    bool IsResized() const { return fResized; }

    // Runs the transform update with the parent's window transform.
    void LowUpdateTransforms(bool recursive);
    // False: this panel's transforms and ResizePanelSelf; true: every panel
    // of the subtree once, parents first. Then a refresh.
    void ForceRefresh(bool wholeSubtree);

    // --- Document hooks, forwarded to the renderer ---

    void SetDocumentModified(unsigned int flags);
    void SetDocumentNeedsUpdateMenuBar();

    // --- Animations of the subtree ---

    bool IsSomeAnimationInPanelOrChildren() const;
    void KillAnimationsInPanelAndChildren();

    // --- Hooks ---

    // A message broadcast by the renderer to every panel.
    virtual void ListenToRenderer(LMessage const* message);
    // Lays out the children for a new size.
    virtual void ResizePanelSelf();
    virtual void VisibleOrEnabledStateHasChangedSelf();
    virtual void DrawPanelSelf(AGLContext const& context) const = 0;
    // After the children, with kLPanelOptionDrawPost.
    virtual void DrawPanelPostSelf(AGLContext const& context) const;
    // The children in order, each with rDrawPanel; a container whose
    // children hide one another leaves out those that cannot be seen.
    virtual void DrawChildrenSelf(AGLContext const& context, AGRect const& dirty, bool dimDisabled) const;
    // Lets go of the pictures kept to draw the panel (they are made again
    // at its next drawing). Base: nothing.
    virtual void ReleaseImageCachesSelf() const;
    virtual void DrawDebugEdgesSelf(AGLContext const& context) const;
    virtual bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                                  LTouchEventRequire* require) const;
    virtual void DoTouchEventSelf(LTouchEvent const& event);
    virtual bool DoWheelCatchSelf(AGPoint const& local) const;
    virtual void DoWheelEventSelf(LWheelEvent const& event);
    virtual bool DoDragCatchSelf(AKString const& type) const;
    virtual unsigned int GetTooltipID(AGPoint const& local) const;

    // --- Drawing ---

    // The panel and its subtree; dirty is in window coordinates (an empty
    // one draws everything); a disabled subtree is dimmed once.
    void rDrawPanel(AGLContext const& context, AGRect const& dirty, bool dimDisabled) const;
    // The panel's own drawing only, as rDrawPanel would make it, for a
    // panel whose children are known to be painted over.
    void DrawPanelWithoutChildren(AGLContext const& context, AGRect const& dirty, bool dimDisabled) const;
    void rDrawDebugEdges(AGLContext const& context, AGRect const& dirty) const;
    // Visible with a non-empty size: rDrawPanel draws something.
    bool CanDraw() const;
    // ReleaseImageCachesSelf on the panel and its subtree.
    void rReleaseImageCaches() const;
    // An image of the subtree at factor × the display scale; null for an
    // empty size. The caller deletes it.
    AGLImage* CreateImageOfPanel(double factor) const;

    // --- Hit testing (window points unless said otherwise) ---

    // Whether the point lies in the local bounds, borders included. A panel
    // collapsed by a singular transform contains no point.
    bool ContainsWindowPoint(AGPoint const& p) const;
    // The hit chain, deepest and topmost first, this panel last.
    bool GrabPanelsChainAtPosition(ATArray<LPanel*>* chain, AGPoint const& p) const;
    // The topmost descendant containing p (deep: any depth; else this panel
    // or a direct child); null when this panel is hidden or misses p.
    LPanel* FindSubPanelAtWindowPos(AGPoint const& p, bool deep) const;
    LPanel* FindSubPanelAtLocalPos(AGPoint const& local, bool deep) const;

    // --- Coordinate conversion ---

    AGPoint ConvertCoordinatesForWindow(AGPoint const& local) const;
    AGPoint ConvertCoordinatesFromWindow(AGPoint const& window) const;
    // p in other's local coordinates to this panel's, and back.
    AGPoint ConvertCoordinatesFromPanel(LPanel const* other, AGPoint const& p) const;
    AGPoint ConvertCoordinatesForPanel(LPanel const* other, AGPoint const& p) const;

private:
    void rLowUpdateTransforms(bool recursive, AGAffineTransform const& parentWindow);
    void LowDrawPanel(AGLContext const& context, AGRect const& dirty, bool dimDisabled, bool children) const;
    // Whether this panel and every ancestor are visible (or enabled): the
    // panel's own flag and its chain flag, brought up to date down the tree.
    typedef bool LPanel::*ChainFlag;
    void rLowParentChainStateHasChanged(bool parentChain, ChainFlag own, ChainFlag inChain);
    bool SetChainFlag(bool value, ChainFlag own, ChainFlag inChain);
    void rGrabPanelsChainAtPosition(ATArray<LPanel*>* chain, AGPoint const& p) const;
    LPanel* rFindSubPanel(AGPoint const& p, int depth) const;
    void rClearResized();
    void rForceResize();
    AGAffineTransform const& ParentWindowTransform() const;

    LRenderer* fRenderer;
    LPanel* fParent;
    ATArray<LPanel*> fChildren;
    AGRect fBounds = kAGNullRect;
    AGRect fLocalBounds = kAGNullRect;
    double fOpacity = 1.0;
    unsigned int fOptions;
    unsigned int fTooltipID = 0;
    bool fVisible = true;
    bool fEnabled = true;
    bool fVisibleInChain = true;
    bool fEnabledInChain = true;
    bool fResized = false;
    AGAffineTransform fUserTransform = kAGAffineTransformIdentity;
    AGAffineTransform fLocalTransform = kAGAffineTransformIdentity;
    AGAffineTransform fWindowTransform = kAGAffineTransformIdentity;
    AGAffineTransform fInverseWindowTransform = kAGAffineTransformIdentity;
    AGRect fFrameInParent = kAGNullRect;
    AGRect fWindowBounds = kAGNullRect;
    int fLocalScaleClass = 0;
    int fWindowScaleClass = 0;
    bool fBigEnough = false;
    bool fInvertible = true;
};

// The scale of a transform, sqrt((a² + b² + c² + d²) / 2), and its class:
// -1 below 0.65, 0 below 1.5, 1 from 1.5.
double LTransformScale(AGAffineTransform const& t);
int LTransformScaleClass(AGAffineTransform const& t);
// Whether two rectangles overlap with some area (touching does not count).
bool LRectsOverlap(AGRect const& a, AGRect const& b);

// The root of a renderer's tree: draws nothing, records itself in the
// renderer as its main panel.
class LMainPanel : public LPanel
{
public:
    explicit LMainPanel(LRenderer* renderer);
    void DrawPanelSelf(AGLContext const& context) const override;
};
