#pragma once

// LRenderer: the root of one panel tree, one per document window. It owns
// the main panel, the appearance centre of its panels (styles, named paths
// and images made for this window's OpenGL context) and the four event
// trackers (touch, wheel, drag and drop, drag to the system), and it is the only entry point of the widget layer:
// the host feeds it size changes and input, calls its frame schedule from a
// timer, repaints when it asks for a refresh, and lets it draw into an
// OpenGL context. Window coordinates have y growing upwards.
//
// The GL pictures of the appearance centre belong to the host's OpenGL
// context: it must be current when the renderer is destroyed and when the
// appearance is reloaded.
//
// Redraw is all or nothing: a refresh request within 40 units of the view
// sets one flag, and the next frame repaints the whole view.

#include "foundation/containers/ATArray.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/geometry/AGRect.h"
#include "widgets/appearance/LAppearenceCenter.h"
#include "widgets/dragdrop/LRendPisterDragToSys.h"
#include "widgets/dragdrop/LRendPisterDragger.h"
#include "widgets/events/LRendPisterTouch.h"
#include "widgets/events/LRendPisterWheel.h"
#include "widgets/panels/LMessage.h"
#include "widgets/renderer/LRendConstraints.h"

#include <unordered_map>
#include <vector>

class AGLContext;
class LAnimated;
class LAnimation;
class LMainPanel;
class LPanel;
class LWatcher;

// Refresh requests this far outside the view still count.
constexpr double kLRendererRefreshMargin = 40.0;

class LRenderer
{
public:
    // withMainPanel false: the subclass makes its own main panel.
    LRenderer(unsigned int options, bool withMainPanel);
    virtual ~LRenderer();
    LRenderer(LRenderer const&) = delete;
    LRenderer& operator=(LRenderer const&) = delete;

    // --- Host hooks (the document view overrides them) ---

    virtual void SetOptions(unsigned int options) { fOptions = options; }
    virtual void SetDocumentModified(unsigned int flags);
    virtual void SetDocumentNeedsUpdateMenuBar();
    // Clamped to [1, 4]; false when unchanged.
    virtual bool SetMainScaleFactor(double factor, bool refresh);
    // False when the size is unchanged; otherwise the main panel takes
    // {0, 0, width, height}.
    virtual bool ResizeRenderer(AGRect const& rect);
    virtual void DrawRenderer(AGLContext const& context) const;
    // Sets the flag when r overlaps the view grown by 40 units.
    virtual void SetShouldRefresh(AGRect const& rect);
    virtual void SetShouldRefresh() { fShouldRefresh = true; }
    // Pointer movement without a button (enter 1, move 2, exit 3).
    virtual void DoMouseMove(LTouchState state, LKeyModifier mods, AGPoint p, double time);
    // 4 down, 6 drag, 8 up, 10 repeated click, with the host's click count.
    virtual void DoTouchEvent(LTouchState state, unsigned int clicks, LKeyModifier mods, AGPoint p, double time);
    virtual bool DoTouchEventPassToPanel(LPanel* panel);
    virtual bool AbortCurrentDraggingEvent();
    virtual void DoWheelEvent(AGPoint delta, bool smooth, LKeyModifier mods, AGPoint p, double time);
    virtual bool StartDragAndDrop(LPanel* source, AGPoint at, LDragSource const& drag, LDragCopyKind kind);
    // A drag ended without an accepted drop.
    virtual void DoDragEventDropAborted(AGPoint const& p);
    virtual bool StartDragFileToSystem(LDragFileToSystemPerformer* performer, LDragSource const& drag,
                                       AKString const& fileKind);
    // A key for the tree; true when it was handled. Base: false.
    virtual bool DoKeyPressedOrReleased(LKeyEvent const& event);
    // Shows which modifier keys do what (the host's hint line). Base: nothing.
    virtual void ShowCurrentUsefullKeyModifiers(AKString const& hint, bool clear);
    // Reads the styles and paths again, drops every cached picture and
    // refreshes every client panel from the reloaded styles; true.
    virtual bool ReloadAndUpdateAppearence();
    virtual void NotifyAllPanels(LMessage const* message, bool refresh);
    // One frame: the trackers' timed work, the watchers, the animations,
    // then the deletion of what ended. The caller repaints when the
    // should-refresh flag is set afterwards.
    virtual void DoScheduleAll(double now, LKeyModifier mods);

    void NotifyAllPanels(LMessage const& message, bool refresh) { NotifyAllPanels(&message, refresh); }
    bool SetOption(unsigned int bits, bool on);
    // The host calls it when files dragged from the system enter the view.
    bool StartDragFilesFromSystem(AKFilePathArray const& paths, AGPoint p);
    // Every panel constructor with a parent and every panel destructor.
    void NotifyPanelIsCreatedOrDeleted(LPanel const* panel, bool created);

    // --- State ---

    LMainPanel* GetMainPanel() const { return fMainPanel; }
    AGRect const& GetRendererBounds() const { return fRendererBounds; }
    AGRect const& GetRefreshArea() const { return fRefreshArea; }
    double GetMainScaleFactor() const { return fMainScaleFactor; }
    unsigned int GetOptions() const { return fOptions; }
    bool IsShouldRefresh() const { return fShouldRefresh; }

    // --- Work put off to later frames ---
    // What a frame meets for the first time (a slate to build, the tiles of
    // a waveform to render off-screen) shares one budget of time per frame:
    // once it is spent, a panel with such work still to do draws without
    // it and owes the next frame, which the host asks for as for any
    // change. A frame that meets many new panels at once then holds the
    // message thread for about the budget, and the frames that follow
    // share the rest, the main loop taking its turns between them. The
    // first such work of a frame is always done: every frame moves on.
    // The host that draws again when asked sets the budget (0, the
    // default: none, each frame does all); the spending is the drawing
    // code's, reset by DrawRenderer.
    void SetFrameRenderBudget(double seconds) { fFrameRenderBudget = seconds; }
    bool IsFrameRenderBudgetSpent() const
    {
        return fFrameRenderBudget > 0.0 && fFrameRenderSeconds >= fFrameRenderBudget;
    }
    void SpendFrameRenderBudget(double seconds) const { fFrameRenderSeconds += seconds; }
    double GetFrameRenderSpent() const { return fFrameRenderSeconds; }
    void OweFrame() const { fFrameOwed = true; }
    AGPoint GetLastDownPoint() const { return fLastDownPoint; }
    // The geometry constraints and the master mode of this window's
    // slates; the frames-per-second gauge is drawn only while the master
    // mode is off.
    LRendConstraints& GetConstraints() { return fConstraints; }
    LRendConstraints const& GetConstraints() const { return fConstraints; }
    int GetMasterMode() const { return fConstraints.GetMasterMode(); }

    LAppearenceCenter& GetAppearCenter() { return fAppearCenter; }
    LRendPisterTouch& GetTouchTracker() { return fTouch; }
    LRendPisterWheel& GetWheelTracker() { return fWheel; }
    LRendPisterDragger& GetDragTracker() { return fDragger; }
    LRendPisterDragToSys& GetDragToSysTracker() { return fDragToSys; }

    // --- For the panels and animations ---

    // Called by the LMainPanel constructor.
    void LowSetMainPanel(LMainPanel* panel) { fMainPanel = panel; }
    // Deleted at the end of the next schedule pass.
    void LowDeferDeletion(LAnimation* animation);
    // An animated panel that was idle got an animation: the schedule steps
    // it from now on (in this pass when it comes after the host being
    // stepped), until it is idle again.
    void LowWakeAnimated(LAnimated* animated);
    // How many animated panels the next schedule pass steps: those with
    // animations, once the lists are made.
    size_t GetAwakeAnimatedCount() const { return fAwakeAnimated.size(); }

protected:
    // Extra gauges of a subclass, drawn after the frames-per-second gauge.
    void LowDrawMoreGauges(AGLContext const& context) const;
    void LowDrawFpsGauges(AGLContext const& context) const;

private:
    struct Scheduled {
        LPanel* panel;
        LWatcher* watcher;
        LAnimated* animated;
    };
    // Where a panel stands in the scheduled lists (-1: absent).
    struct ScheduledSlots {
        int watcher = -1;
        int animated = -1;
    };

    bool IsDragToSystemBusy() const { return fDragToSys.GetState() != 0; }
    void RebuildScheduledLists();
    void RenewAwakeWatchers();
    void ForgetScheduledPanel(LPanel const* panel);
    void rCollectScheduled(LPanel* panel);
    void rNotifyAllPanels(LPanel* panel, LMessage const* message);

    LMainPanel* fMainPanel = nullptr;
    AGRect fRendererBounds = kAGNullRect;
    AGRect fRefreshArea = kAGNullRect;
    double fMainScaleFactor = 1.0;
    unsigned int fOptions;
    // Cleared by drawing, which is const; set again when the frame owes
    // content to the next.
    mutable bool fShouldRefresh = false;
    double fFrameRenderBudget = 0.0;
    mutable double fFrameRenderSeconds = 0.0;
    mutable bool fFrameOwed = false;
    mutable double fLastGaugeTime = 0.0;
    mutable bool fGaugeToggle = false;
    AGPoint fLastDownPoint = kAGNullPoint;
    LAppearenceCenter fAppearCenter;
    LRendPisterTouch fTouch;
    LRendPisterWheel fWheel;
    LRendPisterDragger fDragger;
    LRendPisterDragToSys fDragToSys;
    LRendConstraints fConstraints{this};
    bool fScheduledListsValid = true;
    ATArray<Scheduled> fWatchers;
    // The places in fWatchers of the watchers awake, in tree order, and the
    // sleep generation they were taken at: a sleeping one costs the frame
    // nothing.
    std::vector<unsigned int> fAwakeWatchers;
    unsigned int fAwakeWatchersGeneration = 0;
    ATArray<Scheduled> fAnimated;
    // The places in fAnimated of the hosts with animations, in tree order:
    // an idle host costs the frame nothing. While the animations run, the
    // cursor is the place being stepped.
    std::vector<unsigned int> fAwakeAnimated;
    size_t fAwakeCursor = 0;
    // Set while the watchers and animations run. Outside it the lists are
    // only read after a rebuild, so a deleted panel simply empties them.
    bool fSchedulePassRunning = false;
    // Made on the first deletion inside a pass, so that each deleted panel
    // finds its entries without scanning the lists.
    std::unordered_map<LPanel const*, ScheduledSlots> fScheduledIndex;
    ATArray<LAnimation*> fDeferredDeletions;
};
