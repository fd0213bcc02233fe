#pragma once

// LRendPisterDragToSys: dragging a file out of a renderer to the system.
// A panel asks during a touch; after that event, when it was a down, the
// host's callback starts the system's drag, and the file is written only
// when the system asks for it (CompleteDragFileToSystem, from inside the
// callback). A request made during any other event is dropped.

#include "foundation/files/AKFilePath.h"
#include "foundation/text/AKString.h"
#include "widgets/dragdrop/LDragSource.h"
#include "widgets/events/LKeyEvent.h"

class LDragFileToSystemPerformer;
class LPanel;
class LRenderer;

// The host's callback: its user data and the file kind; the result is not
// used.
typedef bool (*LDragFileToSystemCallback)(void* userData, char const* fileKind);

class LRendPisterDragToSys
{
public:
    explicit LRendPisterDragToSys(LRenderer* renderer) : fRenderer(renderer) {}

    void SetupCallbackToDragFileToSystem(LDragFileToSystemCallback callback, void* userData);
    bool StartDragFileToSystemRequested(LDragFileToSystemPerformer* performer, LDragSource const& drag,
                                        AKString const& fileKind);
    // After the event of the request: starts the host's drag for a down,
    // drops the request otherwise.
    void StartDragFileToSystemEffective(LTouchState state);
    // While the host's callback runs: the performer writes the file.
    void CompleteDragFileToSystem(AKFilePath const& path);
    void NotifyPanelIsDeleted(LPanel const* p);

    bool HasCallback() const { return fCallback != nullptr; }
    // 0 idle, 1 requested, 2 started.
    int GetState() const { return fState; }
    LRenderer* GetRenderer() const { return fRenderer; }

private:
    void Reset();

    LRenderer* fRenderer;
    LDragFileToSystemCallback fCallback = nullptr;
    void* fUserData = nullptr;
    int fState = 0;
    AKString fFileKind;
    LDragFileToSystemPerformer* fPerformer = nullptr;
    // The performer as a panel, taken at the request.
    LPanel const* fPerformerPanel = nullptr;
    LDragSource fSource;
};
