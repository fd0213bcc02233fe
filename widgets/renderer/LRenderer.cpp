/*
 * Runs one window's panel tree. Size changes resize the main panel, input goes to the trackers,
 * and each call of DoScheduleAll gives timed work to the trackers, watchers and animated panels.
 * Input and refresh requests set fShouldRefresh, and DrawRenderer then repaints the whole view and
 * leaves the flag set if a panel owes another frame. The schedule works from flat lists of slots
 * collected from the tree. Creating or deleting a panel makes these lists invalid, and they are
 * rebuilt at the next pass. Deletions during a pass blank entries instead of moving them, because
 * slots are positions.
 */
#include "widgets/renderer/LRenderer.h"

#include "graphics/gl/AGLContext.h"
#include "graphics/text/AGFont.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LAnimated.h"
#include "widgets/schedule/LWatcher.h"
#include "widgets/services/LWidgetServices.h"

#include <algorithm>

LRenderer::LRenderer(unsigned int options, bool withMainPanel)
    : fOptions(options), fTouch(this), fWheel(this), fDragger(this), fDragToSys(this)
{
    fWatchers.Reserve(20);
    fAnimated.Reserve(20);
    fDeferredDeletions.Reserve(8);
    // Loaded before any panel exists: every client reads its style at birth.
    fAppearCenter.InitFromResources();
    // The result is not kept here: the LMainPanel constructor registers itself through
    // LowSetMainPanel.
    if (withMainPanel)
        new LMainPanel(this);
}

LRenderer::~LRenderer()
{
    // The tree goes first, while the trackers and scheduled lists that panel destructors report to
    // still exist. An animation queued for deletion meanwhile is freed by the loop below.
    delete fMainPanel;
    fMainPanel = nullptr;
    for (unsigned int i = fDeferredDeletions.Count(); i-- > 0;)
        delete fDeferredDeletions[i];
    fDeferredDeletions.Clear();
    fAppearCenter.ReleaseResources();
}

void LRenderer::SetDocumentModified(unsigned int) {}

void LRenderer::SetDocumentNeedsUpdateMenuBar() {}

bool LRenderer::SetOption(unsigned int bits, bool on)
{
    // With options 5, switching bits 2 on gives 7; switching bits 4 off gives 1. Several bits may
    // be passed at once.
    unsigned int const options = on ? fOptions | bits : fOptions & ~bits;
    if (options == fOptions)
        return false;
    // Goes through the virtual setter, so an override in the host sees the change.
    SetOptions(options);
    return true;
}

bool LRenderer::SetMainScaleFactor(double factor, bool refresh)
{
    // Clamped before the comparison: asking for 6 when the factor is already 4 counts as no
    // change.
    factor = std::clamp(factor, 1.0, 4.0);
    if (factor == fMainScaleFactor)
        return false;
    fMainScaleFactor = factor;
    if (refresh && fMainPanel != nullptr)
        fMainPanel->ForceRefresh(false);
    return true;
}

bool LRenderer::ResizeRenderer(AGRect const& rect)
{
    double const width = rect.x2 - rect.x1;
    double const height = rect.y2 - rect.y1;
    // The origin of rect is dropped. {100, 50, 900, 650} gives bounds {0, 0, 800, 600} and a
    // refresh area {-40, -40, 840, 640}; moving the view without resizing it returns false.
    AGRect const bounds{0.0, 0.0, width, height};
    if (bounds == fRendererBounds)
        return false;
    fRendererBounds = bounds;
    fRefreshArea = AGRect{-kLRendererRefreshMargin, -kLRendererRefreshMargin, width + kLRendererRefreshMargin,
                          height + kLRendererRefreshMargin};
    if (fMainPanel != nullptr)
        fMainPanel->SetBounds(bounds);
    return true;
}

void LRenderer::SetShouldRefresh(AGRect const& rect)
{
    if (fShouldRefresh)
        return;
    if (LRectsOverlap(rect, fRefreshArea))
        fShouldRefresh = true;
}

// --- Drawing ---

void LRenderer::DrawRenderer(AGLContext const& context) const
{
    // Both values are per frame and must be reset before the panels draw, since they spend the
    // budget and call OweFrame during the walk below.
    fFrameRenderSeconds = 0.0;
    fFrameOwed = false;
    AGLContext copy(context);
    copy.ClearPixels(fAppearCenter.GetMainBackgroundColor());
    if (fMainPanel != nullptr)
        fMainPanel->rDrawPanel(copy, fRendererBounds, true);
    // After the tree, so that what is being dragged lies on top of the panels.
    if (fDragger.IsActive())
        fDragger.DrawDraggingStuff(copy);
    if (LWidgetServices::Get().GetPrefShowFPSGauges() && GetMasterMode() <= 0) {
        LowDrawFpsGauges(copy);
        LowDrawMoreGauges(copy);
    }
    // Replaces the flag rather than adding to it: drawing code that needs another frame must call
    // OweFrame, because a flag set directly during drawing is lost here.
    fShouldRefresh = fFrameOwed;
}

void LRenderer::LowDrawMoreGauges(AGLContext const&) const {}

void LRenderer::LowDrawFpsGauges(AGLContext const& context) const
{
    double const y0 = context.height - 20.0;
    double const now = LGetCurrentTime();
    // Measures the time between two drawings, not the time a drawing takes; a view that is not
    // repainted shows a low rate.
    double const dt = now - fLastGaugeTime;
    fLastGaugeTime = now;
    fGaugeToggle = !fGaugeToggle;

    AGLContext blink(context);
    // The square changes colour at each drawing, so repaints stay visible even when the figure
    // does not move.
    blink.brush.SetStyleSolid(fGaugeToggle ? kAGColorWhite : kAGColorBlack);
    blink.pen = kAGNullPen;
    blink.DrawRect(AGRect{10.0, y0, 18.0, y0 + 8.0});

    // A gap of 0.02 s gives 50. Gaps of a millisecond or less read as 1000, which also avoids
    // dividing by zero, and gaps above 10 s count as 10 s, shown as 0.
    double const fps = dt > 0.001 ? 1.0 / std::min(dt, 10.0) : 1000.0;
    AKString text;
    text.Assignf("fps:%.0lf", fps);
    AGLContext label(context);
    label.brush.SetStyleSolid(kAGColorWhite);
    label.pen = kAGNullPen;
    label.DrawText(text, kAGFontDefaultMini, AGPoint{30.0, y0}, kAGAffineTransformIdentity, 0);

    AGLContext box(context);
    box.brush.SetStyleSolid(kAGColorBlack);
    box.pen.SetStyleSolid(kAGColorWhite, 1.0);
    box.DrawRect(AGRect{73.0, y0 - 1.0, 153.0, y0 + 9.0});
    box.brush.SetStyleSolid(kAGColorWhite);
    box.pen.SetStyleSolid(kAGColorBlack, 1.0);
    // One unit of width per frame per second, stopping at 80: at 50 the bar runs from x 74 to 124.
    box.DrawRect(AGRect{74.0, y0, 74.0 + std::clamp(fps, 0.0, 80.0), y0 + 8.0});
}

// --- Events ---

void LRenderer::DoMouseMove(LTouchState, LKeyModifier, AGPoint, double) {}

void LRenderer::DoTouchEvent(LTouchState state, unsigned int clicks, LKeyModifier mods, AGPoint p, double time)
{
    LScopedEventModifiers const held(mods);
    if (state == kLTouchUp) {
        fLastDownPoint = kAGNullPoint;
    } else if (state == kLTouchDown) {
        fLastDownPoint = p;
    } else if (state == kLTouchDrag && p == fLastDownPoint) {
        // A drag reported at exactly the press point is not movement. It reaches neither the
        // trackers nor the drag-to-system check at the end.
        return;
    }

    // While a drag and drop is active it takes the events and the touch tracker receives none.
    // Once it has ended, it waits for the button to come up and ignores the rest.
    if (fDragger.IsActive()) {
        if (fDragger.IsEnded()) {
            if (state == kLTouchUp)
                fDragger.TreatEvent(nullptr, kLTouchUp, mods, p, fRendererBounds);
        } else {
            // The target is searched again at each event, from the pointer position and the type
            // of the dragged source.
            LDropTarget* target =
                LRendPisterDragger::FindDropTargetPanel(fMainPanel, p, fDragger.GetSource().GetType());
            fDragger.TreatEvent(target, state, mods, p, fRendererBounds);
            // The dragged picture is drawn by DrawRenderer and has to follow the pointer.
            SetShouldRefresh();
        }
    } else if (state == kLTouchDown || state == kLTouchRepeatedClick) {
        LTouchEventRequire require = 0;
        // A panel is searched for on a press or a repeated click; drags and releases go to the
        // tracker without one.
        LPanel* panel = LRendPisterTouch::FindPanelThatCatchTouchEvent(fMainPanel, p, clicks, mods, &require);
        fTouch.TreatEvent(panel, state, clicks, mods, p, time, require);
    } else {
        fTouch.TreatEvent(nullptr, state, clicks, mods, p, time, 0);
    }

    // Checked after the trackers, so that a state reached while a panel handled this event is
    // acted on now and not at the next event.
    if (fDragToSys.GetState() == 1)
        fDragToSys.StartDragFileToSystemEffective(state);
}

bool LRenderer::DoTouchEventPassToPanel(LPanel* panel)
{
    if (IsDragToSystemBusy() || fDragger.IsActive() || !fTouch.IsActive())
        return false;
    return fTouch.AbortCurrentPistingAndPassToPanel(panel);
}

bool LRenderer::AbortCurrentDraggingEvent()
{
    // The dragger is asked only when the touch tracker had nothing to abort.
    if (fTouch.AbortCurrentPisting(false))
        return true;
    return fDragger.AbortCurrentDragging();
}

void LRenderer::DoWheelEvent(AGPoint delta, bool smooth, LKeyModifier mods, AGPoint p, double time)
{
    LScopedEventModifiers const held(mods);
    fWheel.TreatEvent(LRendPisterWheel::FindPanelThatCatchWheelEvent(fMainPanel, p), delta, smooth, mods, p, time);
}

bool LRenderer::StartDragAndDrop(LPanel* source, AGPoint at, LDragSource const& drag, LDragCopyKind kind)
{
    // The abort has a side effect and must stay the last test: if another drag is running, the
    // current touch is left alone.
    if (IsDragToSystemBusy() || fDragger.IsActive() || !fTouch.AbortCurrentPisting(true))
        return false;
    AGPoint const position = fTouch.GetEvent().windowPosition;
    if (fDragger.StartDragAndDrop(source, position, at, drag, kind))
        SetShouldRefresh();
    // True means the touch was given up for the drag; the dragger's own answer decides the refresh
    // alone.
    return true;
}

void LRenderer::DoDragEventDropAborted(AGPoint const&) {}

bool LRenderer::DoKeyPressedOrReleased(LKeyEvent const&) { return false; }

void LRenderer::ShowCurrentUsefullKeyModifiers(AKString const&, bool) {}

bool LRenderer::ReloadAndUpdateAppearence()
{
    fAppearCenter.UpdateAllPanelsFromAppearence(fMainPanel, true);
    return true;
}

bool LRenderer::StartDragFilesFromSystem(AKFilePathArray const& paths, AGPoint p)
{
    // Unlike StartDragAndDrop, an active touch makes this refuse instead of being aborted.
    if (IsDragToSystemBusy() || fDragger.IsActive() || fTouch.IsActive())
        return false;
    fDragger.StartDragFilesFromSystem(paths, p);
    SetShouldRefresh();
    return true;
}

bool LRenderer::StartDragFileToSystem(LDragFileToSystemPerformer* performer, LDragSource const& drag,
                                      AKString const& fileKind)
{
    // Again the abort comes last, so a missing callback or a running drag does not cost the user
    // the current touch.
    if (!fDragToSys.HasCallback() || IsDragToSystemBusy() || fDragger.IsActive() || !fTouch.AbortCurrentPisting(true))
        return false;
    return fDragToSys.StartDragFileToSystemRequested(performer, drag, fileKind);
}

void LRenderer::NotifyAllPanels(LMessage const* message, bool refresh)
{
    if (fMainPanel != nullptr)
        rNotifyAllPanels(fMainPanel, message);
    if (refresh)
        SetShouldRefresh();
}

void LRenderer::rNotifyAllPanels(LPanel* panel, LMessage const* message)
{
    // A panel hears the message before its children. The children are fetched afterwards, so those
    // it adds while listening are reached too.
    panel->ListenToRenderer(message);
    ATArray<LPanel*> const& children = panel->GetChildren();
    for (unsigned int i = 0; i < children.Count(); ++i)
        rNotifyAllPanels(children[i], message);
}

void LRenderer::NotifyPanelIsCreatedOrDeleted(LPanel const* panel, bool created)
{
    // A new panel is not collected here: its constructor is still running, and dynamic_cast would
    // not yet find its derived type. The rebuild waits until the next schedule.
    fScheduledListsValid = false;
    if (created)
        return;
    fTouch.NotifyPanelIsDeleted(panel);
    fWheel.NotifyPanelIsDeleted(panel);
    fDragger.NotifyPanelIsDeleted(panel);
    fDragToSys.NotifyPanelIsDeleted(panel);
    // The panel serves only as a lookup key from here on, as its derived parts may already be
    // destroyed.
    ForgetScheduledPanel(panel);
}

// A panel deleted during a schedule pass must not be visited later in it:
// its entries are cleared, the lists rebuilt at the next pass. Outside a
// pass nothing reads the lists before that rebuild, so they are emptied at
// once: deleting a whole tree costs no scan of the lists per panel.
void LRenderer::ForgetScheduledPanel(LPanel const* panel)
{
    if (!fSchedulePassRunning) {
        fWatchers.Clear();
        fAwakeWatchers.clear();
        fAnimated.Clear();
        fAwakeAnimated.clear();
        fScheduledIndex.clear();
        return;
    }
    // Filled once by a scan of both lists; later deletions in the same pass are then plain
    // lookups.
    if (fScheduledIndex.empty()) {
        fScheduledIndex.reserve(fWatchers.Count() + fAnimated.Count());
        for (unsigned int i = 0; i < fWatchers.Count(); ++i)
            fScheduledIndex[fWatchers[i].panel].watcher = int(i);
        for (unsigned int i = 0; i < fAnimated.Count(); ++i)
            fScheduledIndex[fAnimated[i].panel].animated = int(i);
    }
    auto const found = fScheduledIndex.find(panel);
    // A panel that is neither a watcher nor animated, or that was created after the lists were
    // made, has no entry.
    if (found == fScheduledIndex.end())
        return;
    // Blanked, not removed: fAwakeWatchers, fAwakeAnimated and the slots kept by the hosts are
    // positions, and a removal would shift those that follow.
    if (found->second.watcher >= 0)
        fWatchers[unsigned(found->second.watcher)] = Scheduled{nullptr, nullptr, nullptr};
    if (found->second.animated >= 0)
        fAnimated[unsigned(found->second.animated)] = Scheduled{nullptr, nullptr, nullptr};
    // A panel created later in this pass may get the same address and must not be taken for the
    // deleted one.
    fScheduledIndex.erase(found);
}

// --- The frame ---

void LRenderer::LowDeferDeletion(LAnimation* animation)
{
    // The renderer now owns the animation, so it must be passed once only: a second push would
    // delete it twice.
    if (animation != nullptr)
        fDeferredDeletions.Push(animation);
}

void LRenderer::LowWakeAnimated(LAnimated* animated)
{
    // A host not in the list (a new panel, an animation hosting others) is
    // found by the next rebuild or stepped by its own host.
    int const slot = animated->LowGetScheduleSlot();
    // The host's slot can be stale, since emptying the lists does not reset it. It is trusted only
    // if the entry there points back to this host.
    if (slot < 0 || unsigned(slot) >= fAnimated.Count() || fAnimated[unsigned(slot)].animated != animated)
        return;
    // The list is kept sorted by slot, which is tree order, and holds no slot twice.
    auto const at = std::lower_bound(fAwakeAnimated.begin(), fAwakeAnimated.end(), unsigned(slot));
    if (at != fAwakeAnimated.end() && *at == unsigned(slot))
        return;
    // Taken before the insertion, which invalidates the iterator. With {2, 5, 9} and slot 5 being
    // stepped (cursor 1), waking 3 gives {2, 3, 5, 9} and moves the cursor to 2, still on 5.
    // Waking 7 leaves the cursor alone, and 7 is stepped in this pass.
    size_t const index = size_t(at - fAwakeAnimated.begin());
    fAwakeAnimated.insert(at, unsigned(slot));
    // Before the host being stepped: its first step is in the next frame.
    if (fSchedulePassRunning && index <= fAwakeCursor)
        ++fAwakeCursor;
}

void LRenderer::RebuildScheduledLists()
{
    // Entries that are not null point to living hosts, because a deletion blanks its entry or
    // empties the list. A host no longer in the tree is left with -1, so waking it does nothing.
    for (Scheduled const& entry : fAnimated)
        if (entry.animated != nullptr)
            entry.animated->LowSetScheduleSlot(-1);
    fWatchers.Clear();
    fAwakeWatchers.clear();
    fAnimated.Clear();
    fAwakeAnimated.clear();
    fScheduledIndex.clear();
    if (fMainPanel != nullptr)
        rCollectScheduled(fMainPanel);
    fScheduledListsValid = true;
    RenewAwakeWatchers();
}

void LRenderer::RenewAwakeWatchers()
{
    fAwakeWatchers.clear();
    for (unsigned int i = 0; i < fWatchers.Count(); ++i)
        if (LWatcher const* watcher = fWatchers[i].watcher; watcher != nullptr && !watcher->IsWatcherAsleep())
            fAwakeWatchers.push_back(i);
    // The generation is static in LWatcher, not held per renderer. DoScheduleAll compares it to
    // learn that this list has to be made again.
    fAwakeWatchersGeneration = LWatcher::GetSleepGeneration();
}

void LRenderer::rCollectScheduled(LPanel* panel)
{
    // A panel may be both a watcher and animated, and then stands in both lists.
    if (LWatcher* watcher = dynamic_cast<LWatcher*>(panel))
        fWatchers.Push(Scheduled{panel, watcher, nullptr});
    if (LAnimated* animated = dynamic_cast<LAnimated*>(panel)) {
        // The count before the push is the index the entry is about to get: the third animated
        // panel gets slot 2. Visiting parents before children in rising slots also leaves
        // fAwakeAnimated sorted, as LowWakeAnimated requires.
        animated->LowSetScheduleSlot(int(fAnimated.Count()));
        if (!animated->IsAnimationIdle())
            fAwakeAnimated.push_back(fAnimated.Count());
        fAnimated.Push(Scheduled{panel, nullptr, animated});
    }
    ATArray<LPanel*> const& children = panel->GetChildren();
    for (unsigned int i = 0; i < children.Count(); ++i)
        rCollectScheduled(children[i]);
}

void LRenderer::DoScheduleAll(double now, LKeyModifier mods)
{
    // The trackers run before the lists are checked, so panels they create or delete are taken
    // into account in this same frame.
    if (fTouch.IsActive() && (fTouch.IsWaitingForThreshold() || fTouch.IsDragPausePending() || fTouch.IsAbortable()))
        fTouch.DoSchedule(now, mods);
    if (fWheel.GetCurrentPanel() != nullptr)
        fWheel.DoSchedule(now, mods);
    if (fDragger.IsActive() && !fDragger.IsEnded() &&
        (fDragger.GetCopyKind() == kLDragCopyWithAlt || fDragger.GetOffset() != kAGNullPoint))
        fDragger.DoSchedule(now, mods);

    if (!fScheduledListsValid)
        RebuildScheduledLists();
    // False right after a rebuild, which has already renewed the awake list; this serves a change
    // of sleep with an unchanged tree.
    if (fAwakeWatchersGeneration != LWatcher::GetSleepGeneration())
        RenewAwakeWatchers();
    // By index: a watcher or an animation may create or delete panels (a
    // deleted one leaves a null entry), or put watchers to sleep.
    fSchedulePassRunning = true;
    // The running flag keeps this loop valid: without it, deleting a panel would clear
    // fAwakeWatchers while it is being walked.
    for (unsigned int const slot : fAwakeWatchers) {
        // Tested again because an earlier watcher may have deleted this one or put it to sleep.
        if (LWatcher* watcher = fWatchers[slot].watcher; watcher != nullptr && !watcher->IsWatcherAsleep())
            watcher->DoSchedule(now);
    }
    // Only the hosts with animations, in tree order; one that ends idle
    // (or deleted) leaves the list.
    for (fAwakeCursor = 0; fAwakeCursor < fAwakeAnimated.size();) {
        unsigned int const slot = fAwakeAnimated[fAwakeCursor];
        if (LAnimated* animated = fAnimated[slot].animated)
            animated->DoSchedule(now);
        // Read again from the list, since the step may have deleted its own host and left the
        // local pointer dangling. The cursor still marks this slot even if hosts were woken before
        // it.
        LAnimated const* after = fAnimated[slot].animated;
        if (after == nullptr || after->IsAnimationIdle())
            fAwakeAnimated.erase(fAwakeAnimated.begin() + long(fAwakeCursor));
        else
            ++fAwakeCursor;
    }
    fSchedulePassRunning = false;
    // The index holds positions in the present lists, which the next rebuild replaces.
    fScheduledIndex.clear();

    // Left until the steps are over, so that an animation queued during its own step is not
    // destroyed while its code is running.
    for (unsigned int i = fDeferredDeletions.Count(); i-- > 0;)
        delete fDeferredDeletions[i];
    fDeferredDeletions.Clear();
}
