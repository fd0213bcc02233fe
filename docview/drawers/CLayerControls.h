#pragma once

// CLayerControls: the fixed layer drawn above the layer of slates. It holds
// the buttons around the window's edges (panic, zoom and rotation, the
// openers of six drawers), the six drawers, the clip and overload warnings
// over the panic button and the floating panels (command popup, help tag,
// tooltip), which it creates, drives every frame and deletes. It does not move
// with the layer of slates. It keeps at most one right-hand drawer open,
// holds select-mode bit 1 of the window's selection while the commands
// drawer is open, fades its buttons out while the layer is locked, and
// keeps whether the supplies drawer is open in the document ("Controls").
//
// The drawers' contents and the drop-sensitive openers come from makers
// (CLayerControlsMakers): a drawer whose maker gives nothing stays empty,
// and a missing drag opener is simply left out.
//
// Message thread only. The clip flag, the channel count and the audio
// load are written by the audio thread and read here without a lock: a
// stale value delays a warning by one frame.

#include "docview/host/CRendererLayers.h"
#include "docview/panels/CUserSettingsClient.h"
#include "foundation/containers/ATArray.h"
#include "widgets/controls/LButton.h"
#include "widgets/drawers/LDrawer.h"
#include "widgets/drawers/LLayerControls.h"
#include "widgets/schedule/LWatcher.h"

class CFloatPanelHelper;
class CFloatPanelPopupCmd;
class CFloatPanelTooltip;
class CLayerSlates;
class CMainPanel;
class CRenderer;
class CTreeSelector;
class LSimpleBlink;
class LStaticPicture;
class QVAudioRecorder;
class QVDocumentAudioSource;

extern char const* const kCLayerControlsSettingsKey;  // "Controls"
extern char const* const kCLayerControlsKeySupplies;  // "SuppliesOpened"

// Sent by a drag opener when a drag it recognises has rested on it.
constexpr unsigned int kCLayerControlsDragOpenerReady = LFourCC("DOKK");
// How long a warning stays lit after the event (seconds).
constexpr double kCLayerControlsWarningHold = 0.1;
// The smoothed audio load above which the overload warning lights.
constexpr double kCLayerControlsOverloadLoad = 0.99;
// Opacity of the buttons while shown.
constexpr double kCLayerControlsButtonOpacity = 0.9;
constexpr double kCLayerControlsLockFade = 0.3;

enum CDrawerKind : unsigned int {
    kCDrawerSupplies = 0,
    kCDrawerCommands,
    kCDrawerHelp,
    kCDrawerSounds,
    kCDrawerPlayers,
    kCDrawerPlugins,
    kCDrawerCount
};

// What a drawer's content tells the layer of its size: the supplies drawer
// is as wide as its content wants.
class CDrawerContentSized
{
public:
    virtual ~CDrawerContentSized() = default;
    virtual AGSize GetPanelContentExpectedSize() const = 0;
};

struct CLayerControlsMakers {
    // The content panel of a drawer (a child of the drawer), or null.
    LPanel* (*content)(CDrawerKind kind, LDrawerForLayer* drawer, CLayerSlates* slates);
    // A drop-sensitive opener that recognises the drag types (up to two,
    // the second may be empty) and sends 'DOKK' to its delegate when such a
    // drag has rested on it; null for none.
    LPanel* (*dragOpener)(LPanel* parent, AKString const& style, AKString const& type1, AKString const& type2);
};

// The makers every new control layer uses: the contents of all six
// drawers and the drop-sensitive openers.
CLayerControlsMakers const& CLayerControlsDefaultMakers();

class CLayerControls;

// The renderer's questions: those about the control layer answered here,
// those about the layer of slates passed on to its answers.
class CLayerControlsAnswers : public CRendererLayers
{
public:
    CLayerControlsAnswers(CLayerControls* controls, CRendererLayers* slates) : fControls(controls), fSlates(slates) {}

    bool DoAnimatedCloseNextDrawer() override;
    bool IsCommandsDrawerOpened() const override;
    bool IsSuppliesDrawerOpened() const override;
    void DoAnimatedToggleShowHideCommands() override;
    void DoAnimatedToggleShowHideSupplies() override;
    void ShowTooltipAtPos(AGPoint const& p) override;
    void DoAnimatedShowFloatHelper(AKString const& text, bool flag) override;
    void DoAnimatedDropAborted(AGPoint const& p) override;
    void DoAnimatedShowFloatPopupCmd(QVObjectPoolable* object, AKString const& type, AGPoint const& p) override;
    void GatherControlWindowFrames(std::vector<AGRect>* frames) const override;

    AGPoint GetLayerCenter() const override { return fSlates->GetLayerCenter(); }
    void DoAnimatedZoomDefault() override { fSlates->DoAnimatedZoomDefault(); }
    void DoAnimatedZoomIn() override { fSlates->DoAnimatedZoomIn(); }
    void DoAnimatedZoomOut() override { fSlates->DoAnimatedZoomOut(); }
    bool DoAnimatedRevealPanel(AKNodeID id) override { return fSlates->DoAnimatedRevealPanel(id); }
    LSlate* FindSequenceSlate(AKNodeID id) const override { return fSlates->FindSequenceSlate(id); }
    double GetCurrentViewedDuration(AKNodeID id) const override { return fSlates->GetCurrentViewedDuration(id); }
    bool IncrementInspextRubricTab(AKNodeID id, int delta) override
    {
        return fSlates->IncrementInspextRubricTab(id, delta);
    }

private:
    CLayerControls* fControls;
    CRendererLayers* fSlates;
};

class CLayerControls : public LLayerControls, public LDelegate, public LWatcher, public CUserSettingsClient
{
public:
    struct CLockable {
        LPanel* panel;
        // Hidden while locked when below the lock's threshold: 1 for the
        // layer lock, 2 for a sequence held exclusively.
        unsigned int lockKind;
    };

    // Installs its answers in the renderer.
    CLayerControls(CMainPanel* parent, CLayerSlates* slates);
    ~CLayerControls() override;

    // The makers of the next layers; null restores the default ones.
    static void SetMakers(CLayerControlsMakers const* makers);

    // --- Drawers ---

    bool IsSomeDrawerOpened() const;
    bool IsDrawerCommandsOpened() const { return fDrawers[kCDrawerCommands]->IsDrawerOpened(); }
    bool IsDrawerSuppliesOpened() const { return fDrawers[kCDrawerSupplies]->IsDrawerOpened(); }
    // Closes the right-hand drawers when the commands drawer is open, else
    // opens it alone.
    void DoAnimatedToggleShowHideCommands();
    void DoAnimatedToggleShowHideSupplies();
    // The open right-hand drawers first, then the supplies drawer; false
    // when none was open.
    bool DoAnimatedCloseNextDrawer();
    // Opens one right-hand drawer and closes the others (null closes all);
    // a drawer opened for a drag closes again when the drag leaves it.
    void LowOpenDrawer(LDrawerForLayer* drawer, bool forDrag);

    // --- Floating panels ---

    // Replaces the command popup; nothing for a null object.
    void DoAnimatedShowFloatPopupCmd(QVObjectPoolable* object, AKString const& type, AGPoint const& windowPoint);
    // A new description replaces the help tag; the same one, while its tag
    // is shown, shows it afresh. A tag made to keep its timing goes after
    // its time even while the mouse button is held.
    void DoAnimatedShowFloatHelper(AKString const& text, bool keepTiming);
    // While tooltips are on, the pointer's new place goes to the tooltip,
    // made asleep on first use (the null point hides it); while they are
    // off, the tooltip is deleted.
    void ShowTooltipAtPos(AGPoint const& p);

    // The window frames of what the layer shows over the view: its buttons,
    // openers and open drawers, not the floating panels, which come and go.
    void GatherControlWindowFrames(std::vector<AGRect>* frames) const;

    // --- Lock and zoom buttons ---

    // Fades out the lockables below the master mode's threshold and closes
    // the drawers, or shows them all again when the mode is off.
    void DoAnimatedLockUnlockLayer();
    void UpdateZoomButtonsVisibility();

    // --- Every frame (the watcher reads the engine and calls these) ---

    // Lights the warnings for 0.1 s after a clipped block or an overload.
    void UpdateWarnings(bool clipped, double load, double now);
    // Select-mode bit 1 brought in line with the commands drawer.
    void UpdateSelectMode();
    void UpdateRecorderBlink(bool recording, bool paused);
    void UpdateLoadingBlink(bool loading);
    // The popup evaluated against the drag, and deleted once finished.
    void UpdatePopup();
    // The help tag and the tooltip evaluated with the time; a help tag
    // that has finished is deleted, and a tooltip once tooltips are off.
    void UpdateFloatPanels(double now);

    // --- Parts ---

    LDrawerForLayer* GetDrawer(CDrawerKind kind) const { return kind < kCDrawerCount ? fDrawers[kind] : nullptr; }
    LButtonPush* GetOpener(CDrawerKind kind) const { return kind < kCDrawerCount ? fOpeners[kind] : nullptr; }
    LPanel* GetSoundsDragOpener() const { return fSoundsDragOpener; }
    LPanel* GetPlayersDragOpener() const { return fPlayersDragOpener; }
    LButtonPush* GetPanicButton() const { return fPanic; }
    LButtonPush* GetZoomDefaultButton() const { return fZoomDefault; }
    LButtonPush* GetZoomInButton() const { return fZoomIn; }
    LButtonPush* GetZoomOutButton() const { return fZoomOut; }
    LButtonPush* GetRotateLeftButton() const { return fRotateLeft; }
    LButtonPush* GetRotateRightButton() const { return fRotateRight; }
    LStaticPicture* GetClipWarning() const { return fClipWarning; }
    LStaticPicture* GetOverloadWarning() const { return fOverloadWarning; }
    LSimpleBlink* GetRecorderBlink() const { return fRecorderBlink; }
    LSimpleBlink* GetLoadingBlink() const { return fLoadingBlink; }
    ATArray<CLockable> const& GetLockables() const { return fLockables; }
    CFloatPanelPopupCmd* GetPopup() const { return fPopup; }
    CFloatPanelHelper* GetHelper() const { return fHelper; }
    CFloatPanelTooltip* GetTooltip() const { return fTooltip; }
    AKString const& GetHelperText() const { return fHelperText; }

    // --- Panel ---

    void ListenToRenderer(LMessage const* message) override;
    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const&) const override {}
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;
    void ListenToWatcher(LScheduleEvent const& event) override;
    void ApplyUserSettingsToPanel() override;
    void GrabUserSettingsFromPanel() const override;

private:
    LButtonPush* NewButton(AKString const& style, unsigned int lockKind, unsigned int tooltipID);
    void AddLockable(LPanel* panel, unsigned int lockKind);
    LDrawerForLayer* NewDrawer(CDrawerKind kind, AGPoint const& direction);
    void DeletePopup();
    void DeleteHelper();
    void DeleteTooltip();
    void HideLockables(double opacity, bool hide);

    CRenderer* fRenderer;
    CTreeSelector* fSelector;
    CLayerSlates* fLayerSlates;
    QVDocumentAudioSource* fAudioSource = nullptr;
    unsigned int fChannelCount = 0;
    QVAudioRecorder* fRecorder = nullptr;
    unsigned int fRecorderStamp;
    unsigned int fLoadingStamp;
    ATArray<CLockable> fLockables;

    LButtonPush* fPanic;
    LButtonPush* fOpeners[kCDrawerCount] = {};
    LSimpleBlink* fRecorderBlink;
    LSimpleBlink* fLoadingBlink;
    LPanel* fSoundsDragOpener = nullptr;
    LPanel* fPlayersDragOpener = nullptr;
    LButtonPush* fZoomDefault;
    LButtonPush* fZoomIn;
    LButtonPush* fZoomOut;
    LButtonPush* fRotateLeft;
    LButtonPush* fRotateRight;
    LDrawerForLayer* fDrawers[kCDrawerCount] = {};
    LStaticPicture* fClipWarning;
    LStaticPicture* fOverloadWarning;

    CFloatPanelPopupCmd* fPopup = nullptr;
    CFloatPanelHelper* fHelper = nullptr;
    AKString fHelperText;
    CFloatPanelTooltip* fTooltip = nullptr;

    double fClipUntil = 0.0;
    double fOverloadUntil = 0.0;
    // The lock kinds below this fade out while the lock animation runs.
    unsigned int fLockThreshold = 0;
    CLayerControlsAnswers fAnswers;
};
