#pragma once

// LRendPisterDragger: drag and drop between the panels of one renderer.
// While a drag runs it receives every mouse event instead of the touch
// tracker: it shows the label in a floating tip that glides to the
// pointer, keeps the drop target under the pointer informed (enter, over,
// leave, drop) and switches the copy cursor.

#include "foundation/files/AKFilePath.h"
#include "widgets/dragdrop/LDragSource.h"
#include "widgets/events/LKeyEvent.h"
#include "widgets/tips/LFloatingTip.h"

class AGLContext;
class LDropTarget;
class LPanel;
class LRenderer;

// The tip's font, at 18 × the renderer's main scale factor.
extern char const* const kTipFontName;

class LRendPisterDragger
{
public:
    explicit LRendPisterDragger(LRenderer* renderer);
    LRendPisterDragger(LRendPisterDragger const&) = delete;
    LRendPisterDragger& operator=(LRendPisterDragger const&) = delete;

    // The first panel of the hit chain at p that catches the type decides:
    // it as a drop target, or null when it is not one.
    static LDropTarget* FindDropTargetPanel(LPanel const* root, AGPoint p, AKString const& type);

    // position: the pointer; at: where the tip starts (it glides from there).
    bool StartDragAndDrop(LPanel* source, AGPoint position, AGPoint at, LDragSource const& drag, LDragCopyKind kind);
    // A drag of type "SystemFiles" carrying the paths under "FilePaths".
    bool StartDragFilesFromSystem(AKFilePathArray const& paths, AGPoint p);
    void TreatEvent(LDropTarget* target, LTouchState state, LKeyModifier mods, AGPoint p, AGRect const& bounds);
    void DoSchedule(double now, LKeyModifier mods);
    // Tells the target "leave" and swallows events until the release.
    bool AbortCurrentDragging();
    void DrawDraggingStuff(AGLContext const& context) const;
    void NotifyPanelIsDeleted(LPanel const* p);

    bool IsActive() const { return fActive; }
    bool IsEnded() const { return fEnded; }
    LDragCopyKind GetCopyKind() const { return fCopyKind; }
    AGPoint GetPosition() const { return fPosition; }
    AGPoint GetOffset() const { return fOffset; }
    LDropTarget* GetTarget() const { return fTarget; }
    LPanel* GetSourcePanel() const { return fSourcePanel; }
    LDragSource const& GetSource() const { return fSource; }
    LFloatingTip const& GetTip() const { return fTip; }

private:
    bool LowNotifyDropTarget(LDragMode mode);
    void SetTarget(LDropTarget* target);
    // The state of a drag that starts: fSource is set, the tip shows its label.
    void LowBeginDrag(LPanel* source, LDragCopyKind kind, AGPoint position, AGPoint offset);
    bool UpdateCopying(LKeyModifier mods);
    void DropAborted();
    void Reset();

    LRenderer* fRenderer;
    bool fActive = false;
    bool fEnded = false;
    LPanel* fSourcePanel = nullptr;
    LDragSource fSource;
    LDragCopyKind fCopyKind = kLDragCopyWithAlt;
    bool fCopying = false;
    LFloatingTip fTip;
    AGPoint fPosition = kAGNullPoint;
    AGPoint fOffset = kAGNullPoint;
    LDropTarget* fTarget = nullptr;
    // The target as a panel, taken when it became the target: a panel being
    // deleted can no longer be cast.
    LPanel* fTargetPanel = nullptr;
};
