#pragma once

// In-slate parameters: a few more parameters of an object shown directly in
// its slate, beside the main controls.
//   CPanelInspextControl: the row of tabs "Fade", "Pan", "Wow", "Span",
//     "Phase" of a sequence's slate, which chooses the group of parameters
//     every player strip of that slate shows;
//   CPanelInspextPlayable: the parameters column of a player strip, showing
//     the chosen group's controls for its playable (a change of group
//     cross-fades in 0.1 s);
//   CPanelInspextTrack: a track's volume, duration and output routing.
// The chosen group belongs to the slate: saved with its object's
// user-interface data and announced to its panels with 'IXRC'. The controls
// call the objects' user operations directly: nothing here is undoable.
//
// Message thread only.

#include "docview/players/CPlayerWidgetLinks.h"
#include "engine/objects/QVObjectLink.h"
#include "engine/objects/QVPlayableViewState.h"
#include "widgets/schedule/LWatcher.h"
#include "widgets/slates/LPanelForSlate.h"

class CRenderer;
class CSlateSequence;
class LButtonPush;
class LButtonToggle;
class LNumericBox;
class LPopupMenu;
class LSeparator;
class LSliderLinear;
class LStaticText;
class LStaticTextNum;
class LTabbedControl;
class QVObjectPlayable;
class QVObjectTrack;

// The groups (tab indexes).
constexpr unsigned int kCInspextGroupFade = 0;
constexpr unsigned int kCInspextGroupPan = 1;
constexpr unsigned int kCInspextGroupWow = 2;
constexpr unsigned int kCInspextGroupSpan = 3;
constexpr unsigned int kCInspextGroupPhase = 4;
constexpr unsigned int kCInspextGroupCount = 5;

// The cross-fade of two groups.
constexpr LAnimID kCInspextShowHideAnimID = LFourCC("ASHi");
constexpr unsigned int kCInspextShowHideAnimMsg = LFourCC("ASH1");
constexpr double kCInspextShowHideDuration = 0.1;

// The parameter ID of the fade, for the sequence panel's live display.
constexpr unsigned int kCInspextFadioParamID = 31;

// A tab from the number an 'IXRC' carries: floor(n + 0.5), within the tabs.
unsigned int CInspextRoundGroup(double n);

// The base: the owner sizes it.
class CPanelInspext : public LPanelForSlate
{
public:
    CPanelInspext(LPanelForSlate* parent, unsigned int options);
    AGSize GetPanelExpectedSizeSelf() const override { return kAGNullSize; }
    void DrawPanelSelf(AGLContext const&) const override {}

protected:
    CRenderer* fRenderer;
};

class CPanelInspextControl : public CPanelInspext, public LDelegate
{
public:
    explicit CPanelInspextControl(LPanelForSlate* parent);
    ~CPanelInspextControl() override;

    // The tab (current + delta) modulo 5, announced as a choice of the
    // user; whether it changed.
    bool IncrementInspextRubricTab(int delta);
    LTabbedControl* GetTabControl() const { return fTabs; }

    void ResizePanelSelf() override;
    bool DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier, LTouchEventRequire* require) const override;
    bool DoWheelCatchSelf(AGPoint const&) const override { return true; }
    void ListenToSlate(LSlate* slate, LMessage const* message) override;
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;

private:
    LTabbedControl* fTabs;
    LSeparator* fSeparators[3];
};

class CPanelInspextPlayable : public CPanelInspext, public LDelegate, public LWatcher
{
public:
    // The sequence slate when the strip is inside one, else null.
    CPanelInspextPlayable(LPanelForSlate* parent, QVObjectPlayable* playable, CSlateSequence* sequenceSlate);
    ~CPanelInspextPlayable() override;

    // The kinds a group's controls are shown for (by the link kind).
    static bool IsGroupShownFor(unsigned int group, QVObjectPlayable const& playable, bool rephase);

    unsigned int GetShownGroup() const { return fShownGroup; }
    unsigned int GetCurrentGroup() const { return fCurrentGroup; }

    struct Widgets {
        LNumericBox* span;
        LNumericBox* speedSubx;
        LButtonToggle* autoSubx;
        LNumericBox* fadio;
        LNumericBox* panora;
        LNumericBox* phase;
        LButtonPush* rephase;
        LNumericBox* speedWow;
        LSeparator* separator;
    };
    Widgets const& GetWidgets() const { return fW; }

    void ResizePanelSelf() override;
    void ListenToSlate(LSlate* slate, LMessage const* message) override;
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;
    void ListenToWatcher(LScheduleEvent const& event) override;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;

private:
    void LowSetControllerVisibility(unsigned int group, bool visible, double opacity);
    void LowSetControllersVisibility(bool animated);

    void BuildLinks();

    AKNodeID fPlayableID;
    CPlayerWidgetLinks fLinks;
    CSlateSequence* fSequenceSlate;
    unsigned int fShownGroup = 0;
    unsigned int fCurrentGroup = 0;
    double fSubxToSpanRatio = 0.0;
    Widgets fW{};
};

class CPanelInspextTrack : public CPanelInspext, public LDelegate, public LWatcher
{
public:
    CPanelInspextTrack(LPanelForSlate* parent, QVObjectTrack* track);
    ~CPanelInspextTrack() override;

    struct Widgets {
        LStaticText* duration;
        LSliderLinear* volumeSlider;
        LStaticTextNum* volumeText;
        LButtonToggle* mixIn;
        LButtonToggle* fillOut;
        LPopupMenu* routeOffset;
        LSeparator* separators[3];
    };
    Widgets const& GetWidgets() const { return fW; }

    void ResizePanelSelf() override;
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;
    void ListenToWatcher(LScheduleEvent const& event) override;

private:
    // The track now under the panel's node ID, or null once it left the tree.
    QVObjectTrack* Track() const;

    QVObjectLink<QVObjectTrack> fTrack;
    unsigned int fRevisionStamp = kAKNullStampSync;
    unsigned int fStateStamp = kAKNullStampSync;
    Widgets fW{};
};
