#pragma once

// CPanelCrsPlayable: the strip of controls of one playable inside a slate:
// its title handle, the transport (to begin, rewind, play with its rotor,
// forward, to end, stop, loops) with the current time, speed and volume,
// mute and solo, the attached plug-in's name with show and bypass buttons,
// the follow button, and the in-slate parameters column. It serves four
// kinds of playable, decided at construction: a sequence played as a whole
// (a cluster), a multi-player, a standalone single-player and a sub of a
// multi-player (standalone or sub follows the object's link kind).
//
// Every control calls the playable's user operations directly, through a
// table of links that finds the playable by its node ID whenever a control
// acts or a frame refreshes, so the strip keeps no pointer to it and a
// playable taken out of the tree leaves the strip idle. Nothing here is
// undoable. Only drops onto the strip run commands. The strip follows the
// object's state, user-interface and plug-in stamps on every frame, so
// changes made elsewhere (the inspector, OSC, MIDI, scripts) show on the
// next frame.
//
//   'THOC' sent to its delegate when the title's triangle was tapped
//
// The blocks come from the slate's column table: title, play, speed,
// volume, then the parameters column.
//
// Message thread only.

#include "docview/panels/CGandlerListener.h"
#include "engine/objects/QVPlayableViewState.h"
#include "docview/players/CPlayerWidgetLinks.h"
#include "graphics/gl/AGLImage.h"
#include "tree/nodes/AKNodeID.h"
#include "widgets/dragdrop/LDropTarget.h"
#include "widgets/schedule/LWatcher.h"
#include "widgets/slates/LPanelForSlate.h"

class CPanelInspextPlayable;
class CRenderer;
class CSlateObject;
class CSlateSequence;
class CSmartButtonRotor;
class CSmartTitleHandle;
class CTreeSelector;
class LButtonPush;
class LButtonThreeStates;
class LButtonToggle;
class LConstrainedMultiResizer;
class LNumericBox;
class LSeparator;
class LSimpleHilite;
class LSliderLinear;
class LStaticPicture;
class LStaticText;
class LStaticTextNum;

constexpr double kCPanelCrsHeight = 50.0;
constexpr double kCPanelCrsSubHeight = 38.0;
// Grey at alpha 0x60: the handle of a cluster's title.
constexpr unsigned int kClusterHandleTitleColor = 0x60808080u;
constexpr unsigned int kCPanelCrsMsgOpenClose = LFourCC("THOC");
constexpr unsigned int kCPanelCrsTooltip = 35;

class CPanelCrsPlayable : public LPanelForSlate,
                          public LDelegate,
                          public LDropTarget,
                          public LWatcher,
                          public CGandlerListener
{
public:
    // The playable is never null.
    CPanelCrsPlayable(LPanelForSlate* parent, QVObjectPlayable* playable);
    ~CPanelCrsPlayable() override;

    // Turns the title's triangle, animated or at once.
    void SetTitleHandleOpened(bool opened, bool animated);
    // Flashes the follow button once.
    bool DoAnimatedHiliteFollowButton();

    // The playable now under the strip's node ID, or null once it left the
    // tree.
    QVObjectPlayable* GetPlayable() const { return fLinks.FindPlayable(); }
    AKNodeID GetPlayableID() const { return fPlayableID; }
    bool IsCluster() const { return fIsCluster; }
    bool IsMultiPlayer() const { return fIsMulti; }
    bool IsSinglePlayer() const { return fIsSingle; }
    bool IsStandalone() const { return fIsStandalone; }
    bool IsSub() const { return fIsSub; }
    // The title without node ID prefix or starter key.
    AKString GetDisplayName() const;

    // The widgets, for the owners and the tests.
    struct Widgets {
        LSeparator* titleSeparator;
        CSmartTitleHandle* title;
        LStaticText* pluginName;
        LButtonPush* pluginShow;
        LButtonToggle* pluginBypass;
        LSimpleHilite* followHilite;
        LButtonToggle* follow;
        LStaticPicture* followSide;
        LSeparator* playSeparator;
        LButtonPush* toBegin;
        LButtonToggle* rewind;
        LButtonThreeStates* play;
        CSmartButtonRotor* rotor;
        LButtonToggle* forward;
        LButtonPush* toEnd;
        LButtonPush* stop;
        LStaticTextNum* time;
        LButtonToggle* loopLeft;
        LButtonToggle* loopRight;
        LSeparator* volumeSeparator;
        LNumericBox* volumeBox;
        LSliderLinear* volumeSlider;
        LStaticTextNum* volumeText;
        LButtonToggle* mute;
        LButtonToggle* solo;
        LSeparator* speedSeparator;
        LNumericBox* speedBox;
        LSliderLinear* speedSlider;
        LStaticTextNum* speedText;
        LButtonToggle* reverse;
        LButtonPush* slower;
        LButtonPush* faster;
        CPanelInspextPlayable* inspext;
        LSeparator* rightSeparator;
        LSeparator* topSeparator;
    };
    Widgets const& GetWidgets() const { return fW; }

    // One frame's refresh from the object's stamps (the watcher's work).
    void DoFrameRefresh();

    AGSize GetPanelExpectedSizeSelf() const override;
    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    void DrawPanelPostSelf(AGLContext const& context) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;
    bool DoDragCatchSelf(AKString const& type) const override;
    void ListenToGandler(AKTreeActionParam const& param) override;
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;
    bool ListenToDragSource(LPanel* source, LDragMode mode, bool copying, AGPoint const& point, LDragSource const& drag,
                            AKString& hint) override;
    void ListenToWatcher(LScheduleEvent const& event) override;

private:
    void BuildWidgets(QVObjectPlayable* playable);
    void BuildLinks();
    void LowSynchronizeWithPlayableKind();
    void LowSynchronizeWithPlayableName();
    void LowSynchronizeWithPluginName();
    void LayoutTitleBlock(AGRect const& block);
    void LayoutPlayBlock(AGRect const& block);
    void LayoutSpeedBlock(AGRect const& block);
    void LayoutVolumeBlock(AGRect const& block);
    void LayoutInspextBlock(AGRect const& block);
    void ApplyFocusRule();
    // A tap on the strip or on its title pill: selects the object (as the
    // selector's modifiers say) and, without modifiers, gives it the keys.
    void TapSelect(LKeyModifier modifiers);
    void StartDraggingObject();
    bool DropObject(LDragMode mode, bool copying, LDragSource const& drag, AKString& hint);
    bool DropPlugin(LDragMode mode, LDragSource const& drag, AKString& hint);
    LConstrainedMultiResizer const& Columns() const;
    // The multi-player of a sub, else the object itself.
    QVObjectPlayable* UIObject() const;
    bool IsFocusMarked() const;

    CRenderer* fRenderer;
    CTreeSelector* fSelector;
    CSlateObject* fSlateObject;
    CSlateSequence* fSlateSequence;
    AKNodeID fPlayableID;
    CPlayerWidgetLinks fLinks;
    unsigned int fRevisionStamp = kAKNullStampSync;
    QVPlayableViewState fState;
    unsigned int fUIStamp = kAKNullStampSync;
    bool fIsCluster = false;
    bool fIsMulti = false;
    bool fIsSingle = false;
    bool fIsStandalone = false;
    bool fIsSub = false;
    Widgets fW{};
    AGLImage fOverlay;
};
