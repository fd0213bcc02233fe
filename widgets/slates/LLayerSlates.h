#pragma once

// LLayerSlates: the board of a document window's slates, 100000 x 100000
// layer units that the user pans, zooms and turns under the window. Its
// place puts the layer point `anchor` at the view's centre (`origin`, half
// the viewed size); the slates are its children, kept in z-order by proof.
// It reports every navigation to its delegate with the 'LU..' messages and
// plays the layer's part of the exclusive master mode. Abstract: the owner
// draws the background.

#include "foundation/geometry/AGRect.h"
#include "widgets/animations/LAnimatorLayerGotoAndRevealPanel.h"
#include "widgets/geometry/LGeoPlace.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LAnimated.h"

#include <array>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class LPanelForSlate;
class LSlate;

// Layer messages: pans, zooms (and animated place changes), gotos and
// rotations each start, step and finish; taps carry their layer position.
constexpr unsigned int kLLayerPanStart = LFourCC("LUOS");
constexpr unsigned int kLLayerPanStep = LFourCC("LUOC");
constexpr unsigned int kLLayerPanFinish = LFourCC("LUOF");
constexpr unsigned int kLLayerZoomStart = LFourCC("LUZS");
constexpr unsigned int kLLayerZoomStep = LFourCC("LUZC");
constexpr unsigned int kLLayerZoomFinish = LFourCC("LUZF");
constexpr unsigned int kLLayerGotoStart = LFourCC("LUGS");
constexpr unsigned int kLLayerGotoStep = LFourCC("LUGC");
constexpr unsigned int kLLayerGotoFinish = LFourCC("LUGF");
constexpr unsigned int kLLayerRotateStart = LFourCC("LURS");
constexpr unsigned int kLLayerRotateStep = LFourCC("LURC");
constexpr unsigned int kLLayerRotateFinish = LFourCC("LURF");
constexpr unsigned int kLLayerTap = LFourCC("LUJT");
constexpr unsigned int kLLayerLongPress = LFourCC("LULT");
constexpr unsigned int kLLayerDoubleTap = LFourCC("LUDT");

// Every animated change of the layer's place shares one identifier; the
// message tells the kind.
constexpr LAnimID kLLayerPlaceID = LFourCC("ALYi");
constexpr unsigned int kLLayerZoomMessage = LFourCC("ALZm");
constexpr unsigned int kLLayerRotateMessage = LFourCC("ALRm");
// The goto's message is the one the goto-and-reveal animator follows.
constexpr unsigned int kLLayerGotoMessage = kLAnimatorGotoMessage;

// Radians per second of the continuous rotations: a third of a turn.
constexpr double kAnimRotaSpeed = 2.0943951023931953;

class LLayerSlates : public LPanel, public LAnimated, public LGotoAndRevealLayer
{
public:
    LLayerSlates(LMainPanel* parent, unsigned int options);

    LSlate* FindSlateByID(int id) const;
    unsigned int GetSlateCount() const { return GetChildren().Count(); }
    LSlate* GetSlate(unsigned int index) const;

    virtual bool BringSlateToFront(LSlate* slate);
    virtual bool SendSlateToBack(LSlate* slate);
    virtual void UpdateSlatesOrder();
    virtual bool SetLayerViewedSize(AGSize const& size, bool relayout);
    virtual bool SetLayerPlace(LGeoPlace const& place);
    virtual bool SetLayerCenter(AGPoint const& anchor);
    virtual bool SetLayerZoomCoeff(double zoom);
    virtual bool SetLayerRotation(double rotation);
    virtual void SaveCurrentLayerPlace();
    // 2 animates to the last saved place (at the present view's centre),
    // 1 sets it, others only drop it.
    virtual bool RestorePreviousLayerPlace(unsigned int mode);
    virtual bool DoAnimatedSetLayerPlace(LGeoPlace const& place);
    bool DoAnimatedGoto(AGPoint const& point) override;
    virtual bool DoAnimatedZoomIn();
    virtual bool DoAnimatedZoomOut();
    virtual bool DoAnimatedZoomDefault();
    virtual bool StartAnimationZoomIn();
    virtual bool StopAnimationZoomIn();
    virtual bool StartAnimationZoomOut();
    virtual bool StopAnimationZoomOut();
    virtual bool StartAnimationRotateLeft();
    virtual bool StopAnimationRotateLeft();
    virtual bool StartAnimationRotateRight();
    virtual bool StopAnimationRotateRight();
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;

    bool DoAnimatedLayerSkate(AGPoint const& speed);
    bool DoAnimatedLayerConstrainedIfNecessary(int direction);
    // Brings the slate of that user into view and frames it.
    bool DoAnimatedGotoAndRevealPanel(int userID) { return fGotoAndReveal.MetaStart(userID); }

    LGeoPlace const& GetLayerPlace() const { return fPlace; }
    AGSize const& GetLayerViewedSize() const { return fViewedSize; }
    // Whether panning, wheel navigation and gotos are allowed now.
    bool IsNavigationAllowed() const;

    // The first panel of that user ID (see LPanelForSlate): found among
    // the panels built, building nothing.
    LPanelForSlate* FindPanelForSlateByUserID(int userID, bool skipSlates = false) const;
    // The same panel once built: a slate whose content holds the user ID
    // unbuilt builds it first. For the callers that need the panel itself
    // (a reveal, a command on it).
    LPanelForSlate* EnsurePanelForSlateByUserID(int userID, bool skipSlates);

    // LGotoAndRevealLayer
    LGotoAndRevealPanel* EnsurePanelForSlateByUserID(int userID) override;
    LRenderer* GetGotoRenderer() const override { return GetRenderer(); }
    LGeoConstraint GetLayerConstraint() const override;
    // Anchor +- half the viewed size / zoom, rotation ignored.
    AGRect GetCurrentViewedBounds() const override;

    void ListenToRenderer(LMessage const* message) override;
    void ResizePanelSelf() override;
    void DrawChildrenSelf(AGLContext const& context, AGRect const& dirty, bool dimDisabled) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;
    bool DoWheelCatchSelf(AGPoint const&) const override { return true; }
    void DoWheelEventSelf(LWheelEvent const& event) override;

    // How many slates the last frame drew with their content.
    unsigned int GetShownSlateCount() const { return static_cast<unsigned int>(fContentShown.size()); }

private:
    bool StartLayerAnimation(LGeoPlace const& to, double duration, unsigned int code, bool eased);
    bool StartLayerSpeed(LGeoPlace const& speeds, unsigned int code);
    bool CanZoom() const;
    bool CanRotate() const;
    void RenewTransform();
    // After a change of place: the transform renewed and a refresh asked.
    // Passes the answer through.
    bool PlaceChanged(bool changed);
    void BeginExclusive(int userID);
    void EndExclusive(int userID);
    void RefitExclusive();
    void Notify(unsigned int code) { NotifyDelegate(LMessage(code)); }
    void Notify(unsigned int code, AGPoint const& p) { NotifyDelegate(LMessage(code, p)); }

    AGSize fViewedSize = kAGNullSize;
    LGeoPlace fPlace;
    std::vector<LGeoPlace> fSavedPlaces;
    AGPoint fCentreAtPress = kAGNullPoint;
    bool fExclusiveLarger = false;
    double fLastViewedWidth = 0.0;
    // A slate's place and outline in the window: slates of one key stand
    // exactly on one another.
    struct StackKey {
        std::array<double, 10> values;
        bool operator==(StackKey const& other) const { return values == other.values; }
    };
    struct StackKeyHash {
        size_t operator()(StackKey const& key) const;
    };
    static StackKey StackKeyOf(LSlate const& slate);

    // Working room of DrawChildrenSelf, kept between frames.
    mutable std::vector<LSlate const*> fDrawCovers;
    // The front slate in view of each place and outline.
    mutable std::unordered_map<StackKey, LSlate const*, StackKeyHash> fDrawStacks;
    mutable std::vector<char> fDrawHow;
    // The slates whose content the last frame drew: one that is no longer
    // drawn lets go of its content's pictures.
    mutable std::unordered_set<LPanel const*> fContentShown;
    mutable std::unordered_set<LPanel const*> fContentShownNow;
    LAnimatorLayerGotoAndRevealPanel fGotoAndReveal{this};
};
