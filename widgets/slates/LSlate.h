#pragma once

// LSlate: a free-floating board on the slates layer that the user moves,
// resizes, zooms and rotates by hand, shown and hidden with short
// animations. Its place (LGeoPlace) puts its centre, half its size, at an
// origin of the layer; its panel bounds are [0, 0, 2 x anchor]. It reports
// every gesture to its delegate with the 'SU..' messages below, and snaps
// to the renderer's slate constraint after each gesture.

#include "foundation/text/AKString.h"
#include "graphics/gl/AGLImage.h"
#include "graphics/gl/AGLPath.h"
#include "widgets/appearance/LAppearStaticPicture.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/geometry/LGeoPlace.h"
#include "widgets/slates/LPanelForSlate.h"

#include <vector>

class LLayerSlates;
class LAnimationGeoPlace;

// Slate options, besides those of every panel.
constexpr unsigned int kLSlateOptionRoundedBorder = 0x100;
constexpr unsigned int kLSlateOptionCircle = 0x200;
constexpr unsigned int kLSlateOptionTranslucent = 0x400;
constexpr unsigned int kLSlateOptionMovable = 0x800;
constexpr unsigned int kLSlateOptionResizeH = 0x1000;
constexpr unsigned int kLSlateOptionResizeV = 0x2000;
constexpr unsigned int kLSlateOptionScalable = 0x4000;
constexpr unsigned int kLSlateOptionRotatable = 0x8000;
constexpr unsigned int kLSlateOptionDoubleTapHides = 0x20000;

// Slate messages; the step of a move carries the displacement applied,
// taps their local position.
constexpr unsigned int kLSlateBroughtToFront = LFourCC("SUBF");
constexpr unsigned int kLSlateMoveStart = LFourCC("SUMS");
constexpr unsigned int kLSlateMoveStep = LFourCC("SUMC");
constexpr unsigned int kLSlateMoveFinish = LFourCC("SUMF");
constexpr unsigned int kLSlateResizeStart = LFourCC("SURS");
constexpr unsigned int kLSlateResizeStep = LFourCC("SURC");
constexpr unsigned int kLSlateResizeFinish = LFourCC("SURF");
constexpr unsigned int kLSlateScaleStart = LFourCC("SUSS");
constexpr unsigned int kLSlateScaleStep = LFourCC("SUSC");
constexpr unsigned int kLSlateScaleFinish = LFourCC("SUSF");
constexpr unsigned int kLSlateShowStart = LFourCC("SUVS");
constexpr unsigned int kLSlateShowStep = LFourCC("SUVC");
constexpr unsigned int kLSlateShowFinish = LFourCC("SUVF");
constexpr unsigned int kLSlateHideStart = LFourCC("SUHS");
constexpr unsigned int kLSlateHideStep = LFourCC("SUHC");
constexpr unsigned int kLSlateHideFinish = LFourCC("SUHF");
constexpr unsigned int kLSlateTap = LFourCC("SUJT");
constexpr unsigned int kLSlateDoubleTap = LFourCC("SUDT");

// Animations of a slate: every change of place shares one identifier, so a
// new one replaces the running one; the message tells which kind it is.
constexpr LAnimID kLSlatePlaceID = LFourCC("ASPi");
constexpr unsigned int kLSlatePlaceMessage = LFourCC("ASTm");
constexpr unsigned int kLSlateResizeMessage = LFourCC("ASZm");
constexpr unsigned int kLSlateShowMessage = LFourCC("AS1m");
constexpr unsigned int kLSlateHideMessage = LFourCC("AS0m");

// Drag modes of a touch.
constexpr int kLSlateDragNone = 0;
constexpr int kLSlateDragMove = 1;
constexpr int kLSlateDragResizeFirst = 2;
constexpr int kLSlateDragResizeSecond = 3;
constexpr int kLSlateDragRotateScale = 4;

// Below this length (layer units) from the slate's origin a rotate-scale
// touch defines no zoom.
constexpr double kLSlateRotateScaleMinLength = 1e-3;

// {0, 0, 1, 0, 0, 0}: the place of a new slate and between gestures.
constexpr LGeoPlace kLSlateNullPlace = {{0.0, 0.0}, 1.0, 0.0, {0.0, 0.0}};

class LSlate : public LPanelForSlate, public LAppearenceClient
{
public:
    // minimaxBounds: {min width, min height, max width, max height}, 0 for
    // no limit.
    LSlate(LLayerSlates* layer, int proof, AGSize const& defaultSize, AGRect const& minimaxBounds, unsigned int options,
           AKString const& style);

    int GetSlateProof() const { return fProof; }
    LGeoPlace const& GetSlatePlace() const { return fPlace; }
    AGSize GetSlateSize() const { return AGSize{2.0 * fPlace.anchor.x, 2.0 * fPlace.anchor.y}; }
    AGSize const& GetDefaultSize() const { return fDefaultSize; }
    std::vector<LGeoPlace> const& GetSavedPlaces() const { return fSavedPlaces; }
    AGLPath const& GetBorderPath() const { return fBorderPath; }
    AGRect const& GetResizeMarkRect(int which) const { return which == 0 ? fMarkRect1 : fMarkRect2; }
    AGRect const& GetRotateScaleMarkRect() const { return fRotaMarkRect; }
    int GetDragMode() const { return fDragMode; }
    // The size limited by the minimax bounds.
    AGSize LimitSize(AGSize const& size) const;
    // The circle of a circle slate: the largest one centred in the bounds.
    AGRect GetCircleRect() const;
    // Where the content goes: the bounds (the circle of a circle slate)
    // less the resize marks' band on the sides they are on. The slate's
    // first child is its content and gets this rectangle; the size it
    // wishes is the slate's.
    AGRect GetContentRect() const;
    // Whether this slate, drawn at the given opacity, paints its rounded
    // body wholly opaque (nothing drawn before shows through it): false for
    // translucent, round, pictured or turned slates.
    bool IsDrawnOpaque(double opacity) const;
    // Whether the window rectangle lies inside that opaque body, clear of
    // the border's pen and the smoothing of its edges.
    bool CoversWindowRect(AGRect const& rect) const;
    // Whether a slate stacked right under this one, drawn opaque (same place, same
    // size, same outline) shows nothing of its own: its body lies under
    // this one's and its aureola, in the background colour, under this
    // one's aureola of the same shape.
    bool HidesSlateStackedUnder(LSlate const& under) const;

    bool BringToFront() override;
    // Brought to the front by a person's hand (a press on the slate or on
    // a grip of its content): its delegate hears of it. Whether it moved.
    bool BringToFrontByHand();
    bool SendToBack() override;
    bool SetOptions(unsigned int options) override;
    bool SetBounds(AGRect const& bounds) override;

    virtual bool SetSlateProof(int proof);
    virtual void SetBackgroundImage(AGLImage const& image);
    virtual void SetBackgroundImageName(AKString const& name);
    virtual bool SetSlatePlace(LGeoPlace const& place);
    virtual bool SetSlateOrigin(AGPoint const& origin);
    virtual bool SetSlateScale(double zoom);
    virtual bool SetSlateRotation(double rotation);
    virtual bool SetSlateSize(AGSize const& size, int fixedX, int fixedY);
    virtual bool SetDefaultSize(AGSize const& size);
    virtual bool SetMinimaxBounds(AGRect const& bounds);
    virtual void UpdateSlateSizeWithExpectedSize();
    virtual void SaveCurrentSlatePlace();
    // 2 animates to the last saved place, 1 sets it, others only drop it.
    virtual bool RestorePreviousSlatePlace(unsigned int mode);
    virtual bool DoAnimatedSetSlatePlace(LGeoPlace const& place, bool fast);
    // 3: zoom 1.5 upright on screen; 2: zoom 1; 1: zoom 0.5; others zoom 1
    // unrotated. A local point other than {0, 0} keeps its place.
    virtual bool DoAnimatedSlateStature(unsigned int kind, AGPoint const& point);
    virtual bool DoAnimatedSlateResize(AGSize const& size);
    virtual bool DoAnimatedSlateShowHide(bool show);
    virtual bool DoAnimatedSlateShow(AGPoint const& point, bool onlyIfHidden);
    virtual bool DoAnimatedSlateHide(AGPoint const& point);
    virtual int SlateMiniatureState() const { return 0; }
    // A slate may build its content late, once something needs it: the
    // layer about to draw it in view, a reveal of a panel inside it, a
    // command on those panels. EnsureSlateContentBuilt is the one step they
    // all take; finding panels builds nothing. HoldsSlateContentFor answers,
    // from the objects the content shows and without building, whether the
    // content holds (or will hold once built) a panel of that user ID. The
    // base has its content from the start.
    virtual bool IsSlateContentBuilt() const { return true; }
    virtual void EnsureSlateContentBuilt() {}
    virtual bool HoldsSlateContentFor(int userID) const;
    // The layer tells whether the slate's content is seen (drawn in view,
    // not under slates in front) each time that changes; a slate starts
    // unseen. The base puts the watchers of its content to sleep while it
    // is unseen.
    virtual void ListenToSlateSeen(bool seen);
    bool IsSlateSeen() const { return fSeen; }
    void ListenToAppearenceChanged() override;

    void NotifySlateListeners(LMessage const& message) { NotifySlateListeners(&message); }
    void NotifySlateListeners(LMessage const* message);
    bool DoAnimatedSlateConstrainedIfNecessary(bool fast);
    bool DoAnimatedSlateSkate(AGPoint const& speed);
    // Whether a hand gesture may do that now (master mode off, option set,
    // constraint byte below 2).
    bool CanMoveByHand() const;
    bool CanResizeByHand() const;
    bool CanScaleByHand() const;
    bool CanRotateByHand() const;

    void ListenToRenderer(LMessage const* message) override;
    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;
    bool DoWheelCatchSelf(AGPoint const&) const override { return true; }
    bool DoDragCatchSelf(AKString const&) const override { return true; }
    AGSize GetPanelExpectedSizeSelf() const override;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;

private:
    bool StartPlaceAnimation(LGeoPlace const& from, LGeoPlace const& to, double duration, unsigned int code,
                             bool linearZoom, bool eased);
    void ListenToPlaceAnimation(LAnimationGeoPlace const* animation, LMessage const* message);
    void RenewTransform();
    // After a change of place: the transform renewed and a refresh asked.
    // Passes the answer through.
    bool PlaceChanged(bool changed);
    // The handles' shapes are built when first drawn or touched, not when
    // the slate is made: thousands of slates made out of sight build none.
    void RebuildMarks() { fMarksStale = true; }
    void BuildMarksIfStale() const;
    void LayoutMarks();
    void TouchDown(LTouchEvent const& event);
    void TouchDragResize(LTouchEvent const& event);
    void TouchDragRotateScale(LTouchEvent const& event);
    void TouchUp(LTouchEvent const& event);
    void Notify(unsigned int code) { NotifyDelegate(LMessage(code)); }
    void Notify(unsigned int code, AGPoint const& p) { NotifyDelegate(LMessage(code, p)); }

    LLayerSlates* fLayer;
    int fProof;
    LGeoPlace fPlace = kLSlateNullPlace;
    AGSize fDefaultSize;
    AGRect fMinimax;
    std::vector<LGeoPlace> fSavedPlaces;
    LAppearSlate fAppear;
    AKString fBackImageName;
    AGLPath fBorderPath;
    AGLImage fBackImage;
    AGRect fMarkRect1 = kAGNullRect;
    AGRect fMarkRect2 = kAGNullRect;
    mutable AGLPath fMarkPath1;
    mutable AGLPath fMarkPath2;
    AGRect fRotaMarkRect = kAGNullRect;
    mutable AGLPath fRotaMarkPath;
    mutable bool fMarksStale = true;
    int fDragMode = kLSlateDragNone;
    LGeoPlace fPlaceAtPress = kLSlateNullPlace;
    bool fLastWasRotateScale = false;
    AGPoint fHidePoint = kAGNullPoint;
    // The place a hide animation started from, restored at its end.
    LGeoPlace fPlaceBeforeHide = kLSlateNullPlace;
    bool fSettingPlace = false;
    bool fHiding = false;
    bool fSeen = false;
};

// The layer's slates, in drawing order, with lookup by user ID.
class LSlateArray
{
public:
    explicit LSlateArray(ATArray<LPanel*> const& panels) : fPanels(panels) {}
    LSlate* GetSlate(unsigned int index) const;
    // Null for 0 or when no slate has that ID.
    LSlate* FindSlateByID(int id) const;

private:
    ATArray<LPanel*> const& fPanels;
};
