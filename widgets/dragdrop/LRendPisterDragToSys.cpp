/*
 * Takes a file drag through three steps: a request is recorded, the end of the event starts the
 * host's callback, and a completion has the performer write the file. fState guards the order, and
 * Reset returns to idle while keeping the callback and its user data.
 */
#include "widgets/dragdrop/LRendPisterDragToSys.h"

#include "widgets/dragdrop/LDropTarget.h"
#include "widgets/panels/LPanel.h"

void LRendPisterDragToSys::SetupCallbackToDragFileToSystem(LDragFileToSystemCallback callback, void* userData)
{
    fCallback = callback;
    fUserData = userData;
}

void LRendPisterDragToSys::Reset()
{
    fState = 0;
    fFileKind.Clear();
    fPerformer = nullptr;
    fPerformerPanel = nullptr;
    fSource.Clear();
}

bool LRendPisterDragToSys::StartDragFileToSystemRequested(LDragFileToSystemPerformer* performer,
                                                          LDragSource const& drag, AKString const& fileKind)
{
    // One request is held at a time; another is refused until Reset has run.
    if (fCallback == nullptr || fState != 0)
        return false;
    fState = 1;
    fFileKind = fileKind;
    fPerformer = performer;
    // This is null for a performer that is no panel, and NotifyPanelIsDeleted then has nothing to
    // match.
    fPerformerPanel = dynamic_cast<LPanel const*>(performer);
    fSource = drag;
    return true;
}

void LRendPisterDragToSys::StartDragFileToSystemEffective(LTouchState state)
{
    if (fState != 1)
        return;
    if (state == kLTouchDown && fCallback != nullptr) {
        // The state must change before the call, since a completion arriving inside it is ignored
        // in any other state.
        fState = 2;
        // The host runs the system's drag inside the call; the kind is
        // copied because the drag may complete (and reset) meanwhile.
        AKString const kind(fFileKind);
        fCallback(fUserData, kind.c_str());
    }
    Reset();
}

void LRendPisterDragToSys::CompleteDragFileToSystem(AKFilePath const& path)
{
    if (fState != 2)
        return;
    if (fPerformer != nullptr)
        fPerformer->PerformDragFileToSystem(fSource, path);
    Reset();
}

void LRendPisterDragToSys::NotifyPanelIsDeleted(LPanel const* p)
{
    if (p != nullptr && p == fPerformerPanel) {
        // The state is left alone, so a later completion writes nothing but still resets.
        fPerformer = nullptr;
        fPerformerPanel = nullptr;
    }
}
