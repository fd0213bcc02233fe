#pragma once

// CFloatPanelPopupCmd: the row of command icons that pops up just above
// the point where the drag of a sequence, a multi-player, a single player
// or a track began. Dropping the dragged object on an icon runs that
// command on it; going far away with the drag, or ending it elsewhere,
// fades the row out. The control layer creates it, evaluates it every frame
// and deletes it once it reports state 0.
//
// States: 3 shown and not hovered, 2 hovered by the drag, 1 hiding,
// 0 finished.
//
// Message thread only.

#include "control/commands/QVCommands.h"
#include "engine/objects/QVObjectPoolable.h"
#include "graphics/gl/AGLPicture.h"
#include "tree/nodes/AKNodeID.h"
#include "widgets/animations/LAnimatorTimed.h"
#include "widgets/dragdrop/LDropTarget.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LAnimated.h"
#include "widgets/tips/LFloatingTip.h"

#include <memory>
#include <vector>

class CRenderer;
class QVGandlerParam;
class LRendPisterDragger;

constexpr int kCPopupStateFinished = 0;
constexpr int kCPopupStateHiding = 1;
constexpr int kCPopupStateHovered = 2;
constexpr int kCPopupStateShown = 3;

// Geometry, in the popup's own units.
constexpr double kCPopupSlotWidth = 60.0;
constexpr double kCPopupMargin = 16.0;
constexpr double kCPopupHeight = 68.0;
// How far the drag may go from both corners before the popup fades.
constexpr double kCPopupLeaveDistance = 300.0;
constexpr AGColor kCPopupShadowColor = AGColor(0xa0141414u);
constexpr AGColor kCPopupBackColor = AGColor(0xdc8c3c3cu);

class CFloatPanelPopupCmd : public LPanel, public LDropTarget, public LAnimated
{
public:
    // Null without object; otherwise the popup, placed and fading in.
    static CFloatPanelPopupCmd* CreateAndShow(LPanel* parent, QVObjectPoolable* object, AKString const& type,
                                              AGPoint const& windowPoint);
    ~CFloatPanelPopupCmd() override;

    // The commands offered for an object dragged as the type.
    static std::vector<QVCommandInfo const*> ComputeCommandList(QVObjectPoolable const* object, AKString const& type);
    // Runs a command on a dragged object: true when it ran without error.
    // To Fit on a sequence dragged as "Sequence" locks the view to it.
    static bool ExecuteCommand(int commandID, CRenderer* renderer, QVObjectPoolable* object, AKString const& type);
    // The parameter a command runs with on the dragged object: paste and the
    // additions target it, bounce covers the sequence's time selection (its
    // whole interval without one) into an automatic file, a sequence dragged
    // as "Cluster" stands for its players, anything else is the object.
    static void BuildCommandParam(int commandID, CRenderer* renderer, QVObjectPoolable* object, AKString const& type,
                                  QVGandlerParam* param);
    // The bounds for a popup of that width around the point of the parent
    // (centred 34 above it), kept 16 units inside the view when it can be.
    static AGRect ComputePlace(AGPoint const& p, double width, AGSize const& view);

    AGSize GetPanelExpectedSize() const;
    // Every frame, while shown and not hovered: hides once the drag is over
    // or more than 300 units away from both corners.
    void EvaluateState(LRendPisterDragger const& dragger);
    void StartAnimationShowHide(bool show);

    int GetState() const { return fState; }
    int GetHoveredSlot() const { return fHovered; }
    LFloatingTip const& GetTip() const { return fTip; }
    // The label of the command chosen, kept to grow and fade with the popup.
    std::vector<QVCommandInfo const*> const& GetCommands() const { return fCommands; }
    // The slot under a local x; -1 for none.
    int SlotAt(double x) const;

    bool DoDragCatchSelf(AKString const& type) const override;
    bool ListenToDragSource(LPanel* source, LDragMode mode, bool copying, AGPoint const& point, LDragSource const& drag,
                            AKString& hint) override;
    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    void DrawPanelPostSelf(AGLContext const& context) const override;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;

private:
    CFloatPanelPopupCmd(LPanel* parent, CRenderer* renderer, QVObjectPoolable* object, AKString const& type);
    void LoadIcons();
    AGRect IconRect(int slot, bool hovered) const;
    void ShowTipOfSlot();

    CRenderer* fRenderer;
    AKNodeID fObjectID;
    AKString fType;
    std::vector<QVCommandInfo const*> fCommands;
    int fState = kCPopupStateShown;
    int fHovered = -1;
    AGPoint fLastDragPosition = kAGNullPoint;
    std::vector<AGLPicture> fIcons;
    double fHideRamp = 1.0;
    LFloatingTip fTip{this, 1};
    std::unique_ptr<AGLImage> fDetached;
    AGSize fDetachedSize{0.0, 0.0};
    LAnimatorHilitePanel fHilite{this};
};
